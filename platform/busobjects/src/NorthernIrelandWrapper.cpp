#include "busobjects/NorthernIrelandWrapper.h"

#include <utility>

namespace Orba::Tax::Wrappers {

namespace {

struct State {
    NorthernIrelandWrapper::Shown last;
    int shown = 0;
    bool answer = false;
    std::function<void(const NorthernIrelandWrapper::Shown&)> on_show;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

NorthernIrelandWrapper::NorthernIrelandWrapper(long clientNo, long periodNo, int ctapNo) {
    shown_.client_no = clientNo;
    shown_.period_no = periodNo;
    shown_.ctap_no = ctapNo;
}

NorthernIrelandWrapper::~NorthernIrelandWrapper() = default;

bool NorthernIrelandWrapper::ShowNorthernIreland(long window1, long window2) {
    shown_.window1 = window1;
    shown_.window2 = window2;
    S().last = shown_;
    ++S().shown;
    if (S().on_show) S().on_show(S().last);
    return S().answer;
}

const NorthernIrelandWrapper::Shown& NorthernIrelandWrapper::LastShown() { return S().last; }
int NorthernIrelandWrapper::ShownCount() { return S().shown; }
void NorthernIrelandWrapper::SetAnswer(bool answer) { S().answer = answer; }
void NorthernIrelandWrapper::SetOnShow(std::function<void(const Shown&)> onShow) { S().on_show = std::move(onShow); }
void NorthernIrelandWrapper::ForgetShown() { S() = State{}; }

}  // namespace Orba::Tax::Wrappers
