#include "busobjects/RingFenceTradesWrapper.h"

namespace Orba::Tax::Wrappers {

namespace {

struct State {
    RingFenceTradesWrapper::Shown last;
    int shown = 0;
    bool answer = false;
    int live = 0;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

RingFenceTradesWrapper::RingFenceTradesWrapper(long clientNo, long periodNo, int ctapNo) {
    shown_.client_no = clientNo;
    shown_.period_no = periodNo;
    shown_.ctap_no = ctapNo;
    ++S().live;
}

RingFenceTradesWrapper::~RingFenceTradesWrapper() { --S().live; }

void RingFenceTradesWrapper::AddTaxPayable(int ctapNo, const TaxPayableStructWrapper& figures) {
    shown_.tax_payable[ctapNo] = figures;
}

bool RingFenceTradesWrapper::ShowRingFenceTrades(long page, long field, long extra) {
    shown_.page = page;
    shown_.field = field;
    shown_.extra = extra;
    S().last = shown_;
    ++S().shown;
    return S().answer;
}

const RingFenceTradesWrapper::Shown& RingFenceTradesWrapper::LastShown() { return S().last; }
int RingFenceTradesWrapper::ShownCount() { return S().shown; }
void RingFenceTradesWrapper::SetAnswer(bool answer) { S().answer = answer; }
void RingFenceTradesWrapper::ForgetShown() {
    const int live = S().live;
    S() = State{};
    S().live = live;
}
int RingFenceTradesWrapper::LiveCount() { return S().live; }

}  // namespace Orba::Tax::Wrappers
