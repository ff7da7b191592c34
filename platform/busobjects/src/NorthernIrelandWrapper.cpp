#include "busobjects/NorthernIrelandWrapper.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forms/format.h"
#include "forms/forms.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"

namespace Orba::Tax::Wrappers {

namespace {

using W = NorthernIrelandWrapper;

constexpr const char* kTitle = "Northern Ireland Trading (CT600G)";

// Item k's caption; no Northern Ireland column for the items marked false.
struct Item {
    const char* caption;
    bool northern_ireland;
};
constexpr Item kItemTable[W::kItems] = {
    {"Trading profits", true},
    {"Trading losses brought forward", true},
    {"Trading losses brought forward used", false},
    {"Net trading profits", true},
    {"Non-trading profits and gains", false},
    {"Total profits and gains", true},
    {"Losses brought forward against certain investment income", false},
    {"Non-trade deficits brought forward", false},
    {"Profits before other deductions and reliefs", true},
    {"Losses on unquoted shares", true},
    {"Management expenses", true},
    {"UK property business losses", true},
    {"Capital allowances for the management of the business", true},
    {"Non-trade deficits", true},
    {"Carried forward non-trade deficits", true},
    {"Non-trading losses on intangible fixed assets", true},
    {"Trading losses", true},
    {"Trading losses used", false},
    {"Trading losses carried forward", true},
    {"Trading losses carried forward used", false},
    {"Non-trade capital allowances", true},
    {"Total of deductions and reliefs", true},
    {"Profits before qualifying donations and group relief", true},
    {"Qualifying donations", true},
    {"Group relief", true},
    {"Group relief for carried forward losses", true},
    {"Profits chargeable to Corporation Tax", true},
    {"Research and Development credit", true},
    {"Creative tax credit", true},
    {"Research and Development or creative tax credit", true},
    {"Land remediation tax credit", true},
    {"Life assurance company tax credit", false},
    {"Total land remediation and life assurance company tax credit", true},
    {"Capital allowances first-year tax credit", true},
    {"Losses of trades carried on in the UK", true},
    {"Losses of trades carried on wholly outside the UK", false},
};

// The Northern Ireland figures worked out from others: net trading profits, total profits, profits before other
// deductions, the total of deductions and reliefs, the profits before donations and group relief, the chargeable
// profits, and the two credit totals.
constexpr int kWorkedOut[] = {3, 5, 8, 21, 22, 26, 29, 32};
// The deductions and reliefs the total of item 21 adds up.
constexpr int kDeductions[] = {9, 10, 11, 12, 13, 14, 15, 16, 18, 20};

constexpr const char* kFlagCaptions[4] = {"Trading losses carried back", "Back-office activities",
                                          "Pre-commencement assets",
                                          "SME election into the large-company regime"};

fp_DIALOG Dialog() {
    fp_DIALOG d{W::kDialogId, kTitle, {}};
    for (int k = 0; k < W::kItems; ++k) {
        const std::string caption = kItemTable[k].caption;
        d.controls.push_back({W::kCompanyField + k, caption + ": total"});
        if (kItemTable[k].northern_ireland)
            d.controls.push_back({W::kNorthernIrelandField + k, caption + ": Northern Ireland"});
        d.controls.push_back({W::kRestOfUKField + k, caption + ": rest of UK"});
    }
    for (int n = 0; n < 4; ++n) d.controls.push_back({W::kFlagField + n, kFlagCaptions[n]});
    d.controls.push_back({1, "OK"});
    d.controls.push_back({2, "Cancel"});
    return d;
}

const fp_DIALOG_REGISTRATION kScreenDialog{Dialog()};

std::string Pounds(double amount) { return fp::FormatMoney(amount, 2, true); }

class ScreenForm : public fp_FORM {
public:
    ScreenForm() : fp_FORM(W::kDialogId) {
        for (int k = 0; k < W::kItems; ++k) {
            company_[k] = std::make_unique<fp_MONEY_FIELD>(W::kCompanyField + k, 14, 2);
            company_[k]->set_flag_show_currency();
            company_[k]->set_flag_display_only();
            if (kItemTable[k].northern_ireland) {
                northernIreland_[k] = std::make_unique<fp_MONEY_FIELD>(W::kNorthernIrelandField + k, 14, 2);
                northernIreland_[k]->set_flag_show_currency();
                if (W::KeyedNorthernIreland(k))
                    northernIreland_[k]->set_flag_no_negatives();
                else
                    northernIreland_[k]->set_flag_display_only();
            }
            restOfUK_[k] = std::make_unique<fp_MONEY_FIELD>(W::kRestOfUKField + k, 14, 2);
            restOfUK_[k]->set_flag_show_currency();
            restOfUK_[k]->set_flag_display_only();
        }
        for (int n = 0; n < 4; ++n) flags_[n] = std::make_unique<fp_TICK_FIELD>(W::kFlagField + n);
    }

    void Load(const NorthernIrelandFigures& figures) {
        figures_ = figures;
        Show();
    }

    // What the screen holds now: the keyed figures and answers with the others worked out.
    NorthernIrelandFigures Figures() const {
        NorthernIrelandFigures out = figures_;
        for (int k = 0; k < W::kItems; ++k)
            if (W::KeyedNorthernIreland(k)) out.northern_ireland[k] = northernIreland_[k]->get();
        for (int n = 0; n < 4; ++n) out.flags[n] = flags_[n]->get() ? 1 : 0;
        W::WorkOut(&out);
        return out;
    }

    void common_field_exited(long /*field*/, bool /*flag*/) override {
        figures_ = Figures();
        Show();
    }

    long form_exit() override {
        const NorthernIrelandFigures figures = Figures();
        for (int k = 0; k < W::kItems; ++k) {
            if (!W::KeyedNorthernIreland(k)) continue;
            const double ni = figures.northern_ireland[k];
            if (ni < 0) {
                (void)wp_messagebox(kTitle, (northernIreland_[k]->caption() + " cannot be negative.").c_str());
                return W::kNorthernIrelandField + k;
            }
            if (ni > figures.company[k] + 0.005) {
                (void)wp_messagebox(kTitle, (northernIreland_[k]->caption() + " (" + Pounds(ni) +
                                             ") cannot be more than the whole company's " + Pounds(figures.company[k]) +
                                             ".")
                                                .c_str());
                return W::kNorthernIrelandField + k;
            }
        }
        const auto refuse = [](long field, const std::string& text) {
            (void)wp_messagebox(kTitle, text.c_str());
            return field;
        };
        if (figures.flags[0] != 0 && !figures.losses_carried_back)
            return refuse(W::kFlagField, "\"Trading losses carried back\" can only be ticked where the Deductions and "
                                         "Reliefs page says the trading losses include losses carried back (box 280).");
        for (int n : {1, 3})
            if (figures.flags[n] != 0 && !figures.special_circumstances)
                return refuse(W::kFlagField + n, std::string("\"") + kFlagCaptions[n] +
                                                     "\" can only be ticked where Company Information answers "
                                                     "Northern Ireland special circumstances (box 8).");
        if (write_ && !write_(figures)) {
            (void)wp_messagebox(kTitle, "The Northern Ireland figures could not be stored; nothing was changed.");
            return W::kNorthernIrelandField;
        }
        return 0;
    }

    std::function<bool(const NorthernIrelandFigures&)> write_;

private:
    void Show() {
        for (int k = 0; k < W::kItems; ++k) {
            company_[k]->set(figures_.company[k]);
            if (northernIreland_[k]) northernIreland_[k]->set(figures_.northern_ireland[k]);
            restOfUK_[k]->set(figures_.rest_of_uk[k]);
        }
        for (int n = 0; n < 4; ++n) flags_[n]->set(figures_.flags[n] != 0);
    }

    NorthernIrelandFigures figures_;
    std::unique_ptr<fp_MONEY_FIELD> company_[W::kItems];
    std::unique_ptr<fp_MONEY_FIELD> northernIreland_[W::kItems];
    std::unique_ptr<fp_MONEY_FIELD> restOfUK_[W::kItems];
    std::unique_ptr<fp_TICK_FIELD> flags_[4];
};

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

const char* NorthernIrelandWrapper::ItemCaption(int item) {
    return item >= 0 && item < kItems ? kItemTable[item].caption : "";
}

bool NorthernIrelandWrapper::HasNorthernIreland(int item) {
    return item >= 0 && item < kItems && kItemTable[item].northern_ireland;
}

bool NorthernIrelandWrapper::KeyedNorthernIreland(int item) {
    if (!HasNorthernIreland(item)) return false;
    for (int k : kWorkedOut)
        if (k == item) return false;
    return true;
}

void NorthernIrelandWrapper::WorkOut(NorthernIrelandFigures* f) {
    double* ni = f->northern_ireland;
    for (int k = 0; k < kItems; ++k)
        if (!HasNorthernIreland(k)) ni[k] = 0.0;
    // Northern Ireland has trading profits alone: its total profits and its profits before other deductions are
    // its net trading profits.
    ni[3] = ni[0] - ni[1];
    ni[5] = ni[3];
    ni[8] = ni[5];
    ni[21] = 0.0;
    for (int k : kDeductions) ni[21] += ni[k];
    ni[22] = ni[8] - ni[21];
    ni[26] = ni[22] - ni[23] - ni[24] - ni[25];
    ni[29] = ni[27] + ni[28];
    ni[32] = ni[30];
    for (int k = 0; k < kItems; ++k) f->rest_of_uk[k] = f->company[k] - ni[k];
}

NorthernIrelandWrapper::NorthernIrelandWrapper(long clientNo, long periodNo, int ctapNo) {
    shown_.client_no = clientNo;
    shown_.period_no = periodNo;
    shown_.ctap_no = ctapNo;
}

NorthernIrelandWrapper::~NorthernIrelandWrapper() = default;

void NorthernIrelandWrapper::SetRecordAccess(NorthernIrelandRecordAccess access) { access_ = std::move(access); }

bool NorthernIrelandWrapper::ShowNorthernIreland(long window1, long window2) {
    shown_.window1 = window1;
    shown_.window2 = window2;
    S().last = shown_;
    ++S().shown;
    if (S().on_show) {
        S().on_show(S().last);
        return S().answer;
    }
    if (!access_.read || !access_.write) {
        ua::ShowStatus("The Northern Ireland trading screen has no records to show.");
        return false;
    }
    NorthernIrelandFigures stored;
    if (!access_.read(&stored)) {
        (void)wp_messagebox(kTitle, "The Northern Ireland figures could not be read.");
        return false;
    }
    WorkOut(&stored);
    ScreenForm form;
    form.Load(stored);
    form.write_ = access_.write;
    return form.process();
}

const NorthernIrelandWrapper::Shown& NorthernIrelandWrapper::LastShown() { return S().last; }
int NorthernIrelandWrapper::ShownCount() { return S().shown; }
void NorthernIrelandWrapper::SetAnswer(bool answer) { S().answer = answer; }
void NorthernIrelandWrapper::SetOnShow(std::function<void(const Shown&)> onShow) { S().on_show = std::move(onShow); }
void NorthernIrelandWrapper::ForgetShown() { S() = State{}; }

}  // namespace Orba::Tax::Wrappers
