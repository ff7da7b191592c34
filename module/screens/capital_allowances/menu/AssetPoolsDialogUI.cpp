/*
 * Runs the screen on which the general, motor and special-rate pools of each CTAP are kept.
 * OpenMaintainAssetPools settles the trade, has the pools calculated and runs the dialog, which
 * loads the chosen CTAP's pool blocks, lets each field exit change them and then shows every
 * figure again from the blocks. The blocks in the CTAP's result record are the working copy; on a
 * change of CTAP or on OK the figures shown go into period_data_, and only form_exit writes that
 * to storage. The layout has to be settled before the refresh, because laying out a last or
 * non-trading CTAP also clears figures. Limits on the first-year allowance and the AIA are applied
 * as fields are left, and an allowance that differs from its maximum is marked with a star.
 */
#include "screens/capital_allowances/menu/AssetPoolsDialogUI.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "busobjects/AIALimitCalculation.h"
#include "busobjects/MultipleTrade.h"
#include "bustax/btshfunctions.h"
#include "bustax/uistrings.h"
#include "bustax/writeaccess.h"
#include "bustaxdialogs/AIALimitDlg.h"
#include "bustaxperiod/AIALimitTexts.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "computation/PoolRecalculation.h"
#include "computation/capital_allowances/PoolsLastYearFlags.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "forms/FormHelper.h"
#include "forms/format.h"
#include "helpers/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

using namespace poolsform;
using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kTitle = "Maintain Asset Pools";
constexpr const char* kMultipleTitle = "Multiple Trades - Maintain Asset Pools";
// Asked by form_exit when closing the form has itself cut a first-year allowance to its maximum.
constexpr const char* kLimitQuestion =
    "Changes have be made to the WDA and/or FYA values \nas they are greater than the maximum allowed. \nDo you want "
    "to continue?";

// The form's rows: caption and the y of the row, with the main, motor and special-rate pools' fields.
struct Row {
    const char* caption;
    int y;
    // An id of 0 means the pool has no field in that row. The dialog table and OpenForm both skip
    // it, so a row can be given to one pool alone, as "FYA  (50%)" is to the main pool.
    long main, motor, special;
};
// The y values are the layout with no separate AIA rows making room for themselves; MoveBlock
// later shifts whatever lies below them. The caption is also used, with the pool's name added, to
// register the field.
constexpr Row kRows[] = {
    {"Pool B/Fwd", 62, 4112, 4111, 4169},
    {"Transfer from long life pool", 80, 0, 0, 4173},
    {"Additions  (FYA 100%)", 97, 4151, 0, 4174},
    {"Additions  (FYA 50%)", 113, 4124, 0, 0},
    {"Additions  (FYA 40%)", 129, 4146, 0, 0},
    {"Additions AIA FY1", 145, 4190, 0, 4192},
    {"Additions AIA FY2", 161, 4191, 0, 4193},
    {"Additions AIA FY3", 177, 4199, 0, 4200},
    {"Additions AIA", 193, 4171, 0, 4182},
    {"FYA  (100%)", 209, 4152, 0, 4175},
    {"FYA  (50%)", 225, 4122, 0, 0},
    {"FYA  (40%)", 241, 4147, 0, 0},
    {"AIA", 257, 4142, 0, 4180},
    {"Additions (non FYA / AIA)", 273, 4133, 4132, 4187},
    {"Disposals", 289, 4130, 4129, 4186},
    {"Sub-total", 305, 4110, 4109, 4184},
    {"Write off small pool", 321, 1193, 0, 1192},
    {"WDA", 337, 4127, 4126, 4183},
    {"Bal.Charge/(Allow.)", 354, 4105, 4104, 4181},
    {"Pool C/Fwd", 370, 4103, 4102, 4170},
};

// Build creates one field for each id here, in this order, and chooses its kind with the tests
// below. An id that passes none of them and is not a picker, caption or text field becomes a money
// field.
constexpr long kBuildOrder[] = {
    50126, 4159, 4194, 4195, 4203, 4112, 4151, 4124, 4146, 4190, 4191, 4199, 4171, 4153, 4162, 4152, 4106, 4161,
    4122,  4148, 4160, 4147, 4142, 4133, 4130, 4110, 1194, 1193, 4108, 4163, 4127, 4105, 4103, 1190, 4169, 4173,
    4174,  4192, 4193, 4200, 4182, 4177, 4176, 4175, 4180, 4187, 4186, 4184, 1191, 1192, 4178, 4172, 4183, 4181,
    4170,  4165, 4111, 4132, 4129, 4109, 4107, 4164, 4126, 4117, 4104, 4102, 4179, 4154, 50545};

bool IsIn(long id, std::initializer_list<long> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
bool IsTick(long id) { return IsIn(id, {4159, 1194, 1191, 4117, 4154}); }
bool IsButton(long id) { return IsIn(id, {4162, 4161, 4160, 4163, 4164, 4172, 4176}); }
// Markers are short text fields that hold "*" or nothing; SetMarker keeps each in step with its
// "Max" button.
bool IsMarker(long id) { return IsIn(id, {4153, 4106, 4148, 4108, 4107, 4178, 4177}); }
// The sub-total, balancing and carried-forward fields of the three pools. They are worked out from
// the other figures, so Build makes them display-only.
bool IsComputed(long id) { return IsIn(id, {4110, 4109, 4184, 4105, 4104, 4181, 4103, 4102, 4170}); }

fp_DIALOG PoolsDialogTable() {
    fp_DIALOG d{kDialogId, kTitle, {}};
    d.controls.push_back({kPicker, "Corporation Tax Accounting Period:"});
    d.controls.push_back({kOverride, "Override b/f"});
    for (const Row& r : kRows) {
        if (r.main != 0) d.controls.push_back({r.main, std::string(r.caption) + " (General Pool)"});
        if (r.motor != 0) d.controls.push_back({r.motor, std::string(r.caption) + " (Motor Pool)"});
        if (r.special != 0) d.controls.push_back({r.special, std::string(r.caption) + " (Special rate pool)"});
    }
    for (auto [id, caption] : {std::pair<long, const char*>{1194, "Write off small pool (General Pool) tick"},
                               {1191, "Write off small pool (Special rate pool) tick"},
                               {4154, "Merge the asset pools?"},
                               {4117, "All assets in car pool disposed of?"},
                               {4179, "Additions 100% includes"},
                               {4162, "Max. FYA 100% (General Pool)"},
                               {4161, "Max. FYA 50% (General Pool)"},
                               {4160, "Max. FYA 40% (General Pool)"},
                               {4176, "Max. FYA (Special rate pool)"},
                               {4163, "Max. WDA (General Pool)"},
                               {4164, "Max. WDA (Motor Pool)"},
                               {4172, "Max. WDA (Special rate pool)"},
                               {4153, "FYA 100% marker (General Pool)"},
                               {4106, "FYA 50% marker (General Pool)"},
                               {4148, "FYA 40% marker (General Pool)"},
                               {4108, "WDA marker (General Pool)"},
                               {4107, "WDA marker (Motor Pool)"},
                               {4178, "WDA marker (Special rate pool)"},
                               {4177, "FYA marker (Special rate pool)"},
                               {kAIAText, "AIA Limit"}})
        d.controls.push_back({id, caption});
    for (auto [id, caption] : {std::pair<long, const char*>{kPoolsBox, "Pools"},
                               {kAIABox, "AIA Limit"},
                               {kMotorNote, "Motor Pool"},
                               {1186, "Tip"},
                               {1185, "Additions 100%"}})
        d.controls.push_back({id, caption, fp_CONTROL_KIND::Group});
    d.controls.push_back({kMotorNoteText,
                          "The motor pool has been merged into the general pool, so data entry for the motor pool has "
                          "been removed.",
                          fp_CONTROL_KIND::Static});
    d.controls.push_back({4168,
                          "A ' * ' against an allowance field indicates that the WDA/FYA is different to calculated "
                          "maximum.\n \nUse the relevant 'Max WDA/FYA' button to recalculate the maximum allowable "
                          "WDA/FYA",
                          fp_CONTROL_KIND::Static});
    for (auto [id, caption] : {std::pair<long, const char*>{1197, "Additions AIA"},
                               {1237, "FYA  (100%)"},
                               {1189, "AIA"},
                               {1196, "Transfer from long life pool"},
                               {kNonFYAAIACaption, "Additions (non FYA / AIA)"},
                               {kNonFYACaption, "Additions (non FYA)"},
                               {kWriteOffCaption, "Write off small pool"}})
        d.controls.push_back({id, caption, fp_CONTROL_KIND::Static});
    return d;
}
const fp_DIALOG_REGISTRATION kPoolsDialog{PoolsDialogTable()};

// The captions of the moving block that are not fields.
constexpr long kBlockCaptions[] = {1197, 1237, 1199, 1198, 1189, 50127, 50132, 50128, 1195, 50129, 1238, 1239};

// Turns a day number into dd/mm/yyyy, such as 01/04/2017, for the lines of the CTAP picker.
std::string DayText(long day) {
    fpw_DATE d;
    fp_inttodate(day, &d);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.day, d.month, static_cast<int>(d.year));
    return text;
}

// The captions of the rows the CTAP's AIA additions are split over: three, two, or none; the first test that holds
// decides.
std::vector<std::string> AIARowCaptions(int type, long start, long end) {
    using S = UserInterfaceStringGenerator;
    const counted_ptr<CAIALimitCalculation> aia = busobjects::GetAIALimitCalculation();
    // This test has to come before the next one, which uses the last two of the same captions: a
    // CTAP that met both would otherwise get two rows in place of three.
    if (aia->AdditionsAIASplitIntoThree(type, start, end))
        return {S::Get2013String1(), S::Get2013String2(), S::Get2013String3()};
    if (aia->DoesPeriodStraddle1stJan2013AIALimitChangeDate(start, end))
        return {S::Get2013String2(), S::Get2013String3()};
    if (aia->DoesPeriodStraddleApril2014AIALimitChangeDate(type, start, end))
        return {S::Get2014String1(), S::Get2014String2()};
    if (aia->DoesPeriodStraddle1stJan2016AIALimitChangeDate(start, end))
        return {S::Get2016String1(), S::Get2016String2()};
    if (aia->DoesPeriodStraddle1stJan2019AIALimitChangeDate(start, end))
        return {S::Get2019String1(), S::Get2019String2()};
    if (aia->DoesPeriodStraddle1stJan2022AIALimitChangeDate(start, end))
        return {S::Get2022String1(), S::Get2022String2()};
    // No fixed change date applies, so the calculation is asked for a split by financial year. It
    // supplies the two labels, and they are used only when it reports a split.
    std::string first, second;
    if (aia->AdditionsAIASplitTwoFY(type, start, end, first, second))
        return {"Additions AIA " + first, "Additions AIA " + second};
    // An empty list tells SetAIARows to show no separate rows and to let the AIA additions be
    // keyed as one amount.
    return {};
}

// The CTAPs' result records of a chain with their pool blocks, copied as they are, to be put back.
class HeldResultRecords {
public:
    // A null chain holds nothing, which is how the screen uses it when it may write. A record
    // lacking one of its three pool blocks is left out, since all three are copied by value, and
    // PutBack then leaves that record alone.
    explicit HeldResultRecords(ctap_datastruct* first) {
        for (ctap_datastruct* r = first; r != nullptr; r = r->next) {
            if (r->general_pool == nullptr || r->motor_pool == nullptr || r->special_pool == nullptr) continue;
            held_.push_back({r, *r, *r->general_pool, *r->motor_pool, *r->special_pool});
        }
    }
    // The records are written through the pointers taken at construction, so they must still exist
    // at the same addresses. The record is restored before its blocks, because that also restores
    // the pointers through which the blocks are written.
    void PutBack() const {
        for (const Held& h : held_) {
            *h.record = h.copy;  // the chain's links and block pointers are the ones copied
            *h.record->general_pool = h.general;
            *h.record->motor_pool = h.motor;
            *h.record->special_pool = h.special;
        }
    }

private:
    // Copying the record copies only the pointers to its pool blocks, so the contents of the three
    // blocks are held beside it.
    struct Held {
        ctap_datastruct* record;
        ctap_datastruct copy;
        ap_data general, motor, special;
    };
    std::vector<Held> held_;
};

// The trade picked on a company with several trades is the screen's alone. When the screen is left the client
// record's current trade and the period record in `g_PeriodData` are put back as they were before it, so that the
// computation run afterwards works on the company and stores its figures under the company's keys, never under
// the picked trade's.
class CurrentTradeKeeper {
public:
    // Must be created before the trade number is changed, as it takes the current trade and a full
    // copy of the period record at that moment.
    explicit CurrentTradeKeeper(G_CURRENCY* client)
        : client_(client), trade_(client->trade_no), period_(g_PeriodData) {}
    ~CurrentTradeKeeper() {
        // When the trade number ends as it began, nothing is put back, and the period record read
        // for the screen stays in g_PeriodData.
        if (client_->trade_no == trade_) return;
        client_->trade_no = trade_;
        g_PeriodData = period_;
    }
    // A copy would restore the same globals a second time from its own destructor.
    CurrentTradeKeeper(const CurrentTradeKeeper&) = delete;
    CurrentTradeKeeper& operator=(const CurrentTradeKeeper&) = delete;

private:
    G_CURRENCY* client_;
    std::uint32_t trade_;
    PERIOD_DATA period_;
};

// The controls are told apart by address, not by content: pass kMain, kMotor or kSpecial
// themselves, because a copy of either of the first two would select the special-rate pool.
ap_data* BlockOf(ctap_datastruct* r, const PoolControls& c) {
    if (r == nullptr) return nullptr;
    return &c == &kMain ? r->general_pool : &c == &kMotor ? r->motor_pool : r->special_pool;
}

}  // namespace

// Only the fields are created here. The window, the CTAPs' data and the first load wait for
// OpenForm, which process calls. The worked pools are moved in, so the caller's map must not be
// relied on afterwards.
CapitalAllowancesPooledDialog::CapitalAllowancesPooledDialog(G_CURRENCY* client, std::uint32_t periodId,
                                                             long periodStart, PoolsPeriodDataMap worked)
    : fp_FORM(kDialogId),
      client_(client),
      worked_(std::move(worked)),
      period_id_(periodId),
      period_start_(periodStart) {
    Build();
}

// The window exists only if the form was opened; its entry in FormHelper is dropped so that it
// does not outlast the form.
CapitalAllowancesPooledDialog::~CapitalAllowancesPooledDialog() {
    if (fp_formwpid() != nullptr) FormHelper::Forget(fp_formwpid());
}

void CapitalAllowancesPooledDialog::Build() {
    for (long id : kBuildOrder) {
        std::unique_ptr<fp_FIELD> f;
        if (id == kPicker)
            f = std::make_unique<fp_CTAPPICKER_FIELD>(id, static_cast<long>(period_id_), period_start_, false);
        else if (IsTick(id))
            f = std::make_unique<fp_TICK_FIELD>(id);
        else if (IsButton(id))
            f = std::make_unique<fp_BUTTON_FIELD>(id);
        else if (IsMarker(id))
            f = std::make_unique<fp_STRING_FIELD>(id, 3);
        else if (IsIn(id, {kRowCaption1, kRowCaption2, kRowCaption3, kMotorCaption, kSpecialCaption}))
            f = std::make_unique<fp_STRING_FIELD>(id, 60);
        else if (id == kAIAText)
            f = std::make_unique<fp_STRING_FIELD>(id, 1000);
        else
            f = std::make_unique<fp_MONEY_FIELD>(id, 15, 0);
        // These fields are filled by the screen itself. The captions are fields because their text
        // changes with the CTAP.
        if (IsMarker(id) || IsComputed(id) || id == kAIAText || IsIn(id, {kRowCaption1, kRowCaption2, kRowCaption3,
                                                                          kMotorCaption, kSpecialCaption}))
            f->set_flag_display_only();
        fields_.emplace(id, std::move(f));
    }
}

void CapitalAllowancesPooledDialog::OpenForm() {
    // The positions set below and the entries added to period_data_ belong to the first opening,
    // so a second call does nothing.
    if (opened_) return;
    opened_ = true;
    open(true);
    // Choosing another CTAP is not a change to the figures and should not count as one when
    // form_exit asks whether the form's data has changed.
    inhibit_form_data_changed_for_field(kPicker);
    // The resource's layout: the form, its boxes and the rows of the pools.
    HWND w = fp_formwpid();
    FormHelper::SetControlRect(w, 0, {150, 30, 479, 394});
    FormHelper::SetControlRect(w, kPoolsBox, {6, 35, 343, 356});
    FormHelper::SetControlRect(w, kAIABox, {353, 196, 120, 20});
    FormHelper::SetControlRect(w, kAIAText, {357, 206, 112, 8});
    for (const Row& r : kRows) {
        if (r.main != 0) FormHelper::SetControlRect(w, r.main, {128, r.y, 55, 12});
        if (r.motor != 0) FormHelper::SetControlRect(w, r.motor, {205, r.y, 50, 12});
        if (r.special != 0) FormHelper::SetControlRect(w, r.special, {218, r.y, 55, 12});
    }
    for (long id : {4153L, 4106L, 4148L, 4108L}) FormHelper::SetControlRect(w, id, {187, 212, 8, 8});
    FormHelper::SetControlRect(w, 4153, {187, 212, 8, 8});
    FormHelper::SetControlRect(w, 4106, {187, 228, 8, 8});
    FormHelper::SetControlRect(w, 4148, {187, 244, 8, 8});
    FormHelper::SetControlRect(w, 4108, {187, 340, 8, 8});
    FormHelper::SetControlRect(w, 1, {361, 375, 46, 15});
    FormHelper::SetControlRect(w, 2, {416, 375, 48, 15});

    ctap_collection_ = client_->account_period != nullptr ? client_->account_period->GetCTAPCollection() : nullptr;
    // Without an account period there are no CTAPs: the picker stays empty, LoadSelectedCTAP finds
    // no record, and process returns false.
    const int count = ctap_collection_ != nullptr ? ctap_collection_->GetNumberOfCTAPs() : 0;
    std::vector<std::string> lines;
    for (int n = 1; n <= count; ++n) {
        const CCTAP* c = ctap_collection_->Get(static_cast<CTAPNo>(n));
        lines.push_back(std::to_string(n) + ": " + DayText(c->GetStartDate()) + " - " + DayText(c->GetEndDate()));
        // Pools worked out in memory for this run take precedence over stored ones. The stored
        // data of a CTAP is read only when the map has no entry under its number.
        const auto inMemory = worked_.find(n);
        period_data_.emplace(n, inMemory != worked_.end()
                                    ? inMemory->second
                                    : GetPeriodData(client_->client_ref, period_id_, n,
                                                    static_cast<long>(client_->trade_no), count <= 1));
    }
    static_cast<fp_CTAPPICKER_FIELD*>(Field(kPicker))->setCTAPs(lines);
    LoadSelectedCTAP();
}

// Returns false without showing the form when the selected CTAP has no result record or no general
// pool; the caller then sees the same answer as for a cancelled form.
bool CapitalAllowancesPooledDialog::process() {
    OpenForm();
    if (ctap_data_ == nullptr) return false;
    return fp_FORM::process();
}

// Gives 0 for an id that has no field or whose field is not a money field, so a mistyped id goes
// unnoticed here. SetMoney ignores such an id in the same way.
double CapitalAllowancesPooledDialog::Money(long id) const {
    const auto* f = dynamic_cast<const fp_MONEY_FIELD*>(Field(id));
    return f != nullptr ? f->get() : 0;
}
std::string CapitalAllowancesPooledDialog::Marker(long id) const {
    const auto* f = dynamic_cast<const fp_STRING_FIELD*>(Field(id));
    return f != nullptr ? f->get() : std::string();
}
void CapitalAllowancesPooledDialog::SetMoney(long id, double value) {
    if (auto* f = dynamic_cast<fp_MONEY_FIELD*>(Field(id))) f->set(value);
}
void CapitalAllowancesPooledDialog::SetText(long id, const std::string& text) {
    if (auto* f = dynamic_cast<fp_STRING_FIELD*>(Field(id))) f->set(text);
}
// Star and button go together: the button that restores the maximum can be pressed only while the
// allowance differs from it.
void CapitalAllowancesPooledDialog::SetMarker(long id, bool differs, long button) {
    SetText(id, differs ? "*" : "");
    Enable(button, differs);
}
void CapitalAllowancesPooledDialog::Enable(long id, bool on) {
    if (fp_FIELD* f = Field(id)) f->enable(on);
}
void CapitalAllowancesPooledDialog::Show(long id, bool on) { show_field(id, on); }
bool CapitalAllowancesPooledDialog::Ticked(long id) const {
    const auto* f = dynamic_cast<const fp_TICK_FIELD*>(Field(id));
    return f != nullptr && f->get();
}
void CapitalAllowancesPooledDialog::SetTick(long id, bool on) {
    if (auto* f = dynamic_cast<fp_TICK_FIELD*>(Field(id))) f->set(on);
}

// ---- Loading and showing a CTAP ----

void CapitalAllowancesPooledDialog::LoadSelectedCTAP() {
    // The count is read first because the number from the picker is checked against 1 to count
    // before it is used to fetch a CTAP.
    const int count = ctap_collection_ != nullptr ? ctap_collection_->GetNumberOfCTAPs() : 0;
    selected_ctap_ = static_cast<fp_CTAPPICKER_FIELD*>(Field(kPicker))->getSelectedCTAP();
    const CCTAP* ctap = selected_ctap_ >= 1 && selected_ctap_ <= count
                            ? ctap_collection_->Get(static_cast<CTAPNo>(selected_ctap_))
                            : nullptr;
    ctap_data_ = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    // Clearing ctap_data_ is the signal for "nothing to show" that process, field_exit,
    // SaveSelectedCTAP and form_exit test before they touch the pools.
    if (ctap_data_ == nullptr || ctap_data_->general_pool == nullptr) {
        ctap_data_ = nullptr;
        return;
    }
    // With several trades the result record has to be filled with the picked trade's figures
    // first. A single CTAP is read under the value 1, the CTAPs of a longer chain under the value
    // mapped from their number.
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client_->client_ref)) {
        const long code = count <= 1 ? 1
                                     : CCTAPEnumerationSupport::CTAPEnumToDvar1204CTAPPoolsValue(
                                           static_cast<CTAPNo>(selected_ctap_));
        (void)AssetCTAPDataAccess().Read(client_, ctap_data_, static_cast<std::uint16_t>(code),
                                         client_->trade_no);  // a trade without a stored record keeps its blocks
        PoolsLastYearFlags().Update(ctap_collection_, ctap_data_->general_pool->last_yr == 'Y',
                                    client_->trade_ended.GetDay(), static_cast<std::int32_t>(client_->trade_no));
    }
    account_period_ = client_->account_period;
    // Comes after the trade's stored record is read, so the pools held in period_data_ are the
    // ones that stay. The lookup cannot miss: OpenForm made an entry for each number from 1 to
    // count, and the number was checked above.
    LoadScreenPoolsFromPeriodData(period_data_.at(selected_ctap_), ctap_data_);
    // Reset first, so that a CTAP with no earlier accounting period does not keep a figure from an
    // earlier load.
    prev_general_wdvcf_ = 0;
    std::uint32_t previous = 0;
    int previousCTAPs = 0;
    // The number of CTAPs in the previous period also names its last one: with two CTAPs, CTAP 2
    // supplies the general pool's carried-forward value. A count outside 1 to 4 leaves the value
    // at 0.
    if (PreviousAccountingPeriod(client_, &previous, &previousCTAPs) && previousCTAPs >= 1 && previousCTAPs <= 4) {
        const CPeriodData before = GetPeriodData(client_->client_ref, previous, previousCTAPs,
                                                 static_cast<long>(client_->trade_no), previousCTAPs == 1);
        prev_general_wdvcf_ = before.CalculateGPoolWDVCarriedForwards();
    }
    ShowCTAP();
    SizeAIALimitBox();
}

// Settles the brought-forward values of the selected CTAP, then lays out and fills the form. The
// source depends on its place: a later CTAP continues from the record before it, the first one
// from the previous accounting period or from a keyed figure.
void CapitalAllowancesPooledDialog::ShowCTAP() {
    ctap_datastruct* r = ctap_data_;
    ap_data* g = r->general_pool;
    ap_data* m = r->motor_pool;
    ap_data* s = r->special_pool;
    // Cleared for each CTAP; Refresh ticks it again from the motor pool's own flag when that pool
    // is shown.
    SetTick(kAllDisposed, false);
    // Has to run first, because it sets the column flags and may mark the pools as merged, and the
    // steps below depend on both.
    SetColumns();
    if (m->mergeassets == 0) set_focus(kMain.add_fya100);
    SetTick(kOverride, r->override_gp_wdvbf != 0);
    Enable(kMain.bf, r->override_gp_wdvbf != 0);
    // Within one accounting period each pool opens with what the CTAP before it carried forward,
    // replacing the value held. The first-year allowances are then set to their maximum and the
    // pools carried forward again.
    if (r->previous != nullptr) {
        const ctap_datastruct* p = r->previous;
        g->wdv_bf = p->general_pool->wdvcf;
        m->wdv_bf = p->motor_pool->wdvcf;
        s->wdv_bf = p->special_pool->wdvcf;
        g->fya = CalculateFYA(g, true);
        g->fya40 = CalculateFYA40(g, true);
        g->fya100 = CalculateFYA100(g, true);
        CarryForwardPools(g, m, s);
        // Once merged, the motor pool's figures count in the general pool: with 10,000 and 3,000
        // carried forward by the CTAP before, the general pool opens at 13,000.
        if (g->mergeassets == 1) {
            g->wdv_bf += m->wdv_bf, g->add += m->add, g->disp += m->disp;
            g->wda += m->wda, g->bchg += m->bchg, g->wdvcf += m->wdvcf;
        }
    } else {
        std::uint32_t previous = 0;
        int previousCTAPs = 0;
        if (PreviousAccountingPeriod(client_, &previous, &previousCTAPs)) {
            // The previous period's closing value is used unless the user has chosen to override
            // it; the tick was set from the record above.
            if (!Ticked(kOverride)) g->wdv_bf = prev_general_wdvcf_;
        } else {
            // No earlier period: the b/f is keyed, ticked as kept (or where a b/f is held).
            const bool overridden = r->override_gp_wdvbf != 0 || g->wdv_bf != 0;
            SetTick(kOverride, overridden);
            r->override_gp_wdvbf = overridden ? 1 : 0;
        }
    }
    // LayOut may move or clear amounts in the pool blocks for a last or non-trading CTAP, so it
    // must run before Refresh copies the blocks to the fields.
    LayOut();
    Refresh();
}

// ---- Layout ----

void CapitalAllowancesPooledDialog::SetColumns() {
    ctap_datastruct* r = ctap_data_;
    const long start = r->ctap_start.GetDay();
    const long end = r->ctap_end.GetDay();
    // The special-rate pool is shown when the CTAP ends on or after this date. The write-off rows
    // and the transfer test starting dates against the same one.
    show_special_pool_ = end >= CBusinessTaxLegislationDates::GetDate(34) ? 1 : 0;
    Show(kMotorNote, false);
    Show(kMotorNoteText, false);
    // The motor pool keeps its own column only in a CTAP that starts before the cut-off date and
    // has not been merged. A CTAP starting on that date or later has both pools flagged as merged
    // here, whether or not the user ever ticked the merge.
    if (start < CDatesDEvu::MAPoolsCutOffDate && r->motor_pool->mergeassets == 0) {
        show_motor_pool_ = 1;
    } else {
        show_motor_pool_ = 0;
        const bool noteShown = end < CDatesDEvu::CutoffDate();
        Show(kMotorNote, noteShown);
        Show(kMotorNoteText, noteShown);
        r->general_pool->mergeassets = 1;
        r->motor_pool->mergeassets = 1;
    }
    // The flag is kept on the first record of the chain, whichever CTAP is on show, and is worked
    // out again each time one is shown.
    ctap_datastruct* first = client_->ctap_data;
    if (first != nullptr) first->merge_cut_off = 0;
    // The merge is offered only in a CTAP that the cut-off date falls into: it starts before the
    // date and ends on it or later. Once merged, the tick is shown as set and cannot be changed.
    const bool offered = end >= CDatesDEvu::MAPoolsCutOffDate && start < CDatesDEvu::MAPoolsCutOffDate;
    if (offered) {
        if (first != nullptr) first->merge_cut_off = 1;
        SetTick(kMerge, r->motor_pool->mergeassets == 1);
        Enable(kMerge, r->motor_pool->mergeassets != 1);
    } else {
        Show(kMerge, false);
    }
}

// Works from general to particular: everything is enabled, then the steps below hide, disable or
// clear what the CTAP does not use. A step moved earlier can be undone by a later one.
void CapitalAllowancesPooledDialog::LayOut() {
    const ctap_datastruct* r = ctap_data_;
    // Controls keep the state given to them for the CTAP shown before, so the fields for entry are
    // enabled again before the rules of this CTAP close some of them.
    for (long id : {kOverride, kMain.bf, kMain.add, kMain.disp, kMain.wda, kMain.add_fya100, kAddFYA50, kAddFYA40,
                    kMain.fya100, kFYA50, kFYA40, kSpecial.add, kSpecial.disp, kSpecial.wda, kSpecial.add_fya100,
                    kSpecial.fya100, kMotor.add, kMotor.disp, kMotor.wda})
        Enable(id, true);
    SetAIARows();
    const bool motor = show_motor_pool_ != 0;
    if (motor) SetText(kMotorCaption, "Motor Pool");
    for (long id : {kMotorCaption, kMotor.bf, kMotor.add, kMotor.disp, kMotor.sub, kMotor.wda_marker, kMotor.wda_button,
                    kMotor.wda, kAllDisposed, kMotor.bchg, kMotor.cf, kMerge})
        Show(id, motor);
    // Only the first CTAP of the chain can override its brought-forward value; a later one always
    // continues from the record before it.
    Enable(kOverride, r->previous == nullptr);
    SetTick(kMerge, r->motor_pool->mergeassets != 0);
    SetSpecialSection();
    SetWriteOffAndFYARows();
    SetTransfer();
    SetTitleAndHeading();
    for (long id : {kMain.sub, kMain.bchg, kMain.cf}) Enable(id, false);
    if (!Ticked(kOverride)) Enable(kMain.bf, false);
    if (show_special_pool_)
        for (long id : {kSpecial.sub, kSpecial.bf, kSpecial.bchg, kSpecial.cf}) Enable(id, false);
    else if (motor)
        for (long id : {kMotor.bf, kMotor.sub, kMotor.bchg, kMotor.cf}) Enable(id, false);
    // Comes last, since both layouts disable and zero fields that the steps above have enabled. A
    // CTAP that cannot be found is treated as not trading.
    const CCTAP* ctap = ctap_collection_->Get(static_cast<CTAPNo>(selected_ctap_));
    if (ctap != nullptr && ctap->GetIsTrading()) {
        if (r->general_pool->last_yr != 0) LastYearLayout();
    } else {
        NonTradingLayout();
    }
}

// Shows the separate AIA rows the CTAP needs, if there are any, with their captions, and moves the
// rest of the form to suit.
void CapitalAllowancesPooledDialog::SetAIARows() {
    const ctap_datastruct* r = ctap_data_;
    const std::vector<std::string> texts = AIARowCaptions(static_cast<int>(client_->business_type),
                                                          r->ctap_start.GetDay(), r->ctap_end.GetDay());
    const int rows = static_cast<int>(texts.size());
    const long captions[3] = {kRowCaption1, kRowCaption2, kRowCaption3};
    const long mainRows[3] = {kMain.row1, kMain.row2, kMain.row3};
    const long specialRows[3] = {kSpecial.row1, kSpecial.row2, kSpecial.row3};
    if (rows >= 2) {
        // The row flags must still describe the form as it stands when this is called, because
        // MoveBlock works out the distance from them. They are updated only at the end.
        MoveBlock(rows);
        for (int i = 0; i < 3; ++i) {
            const bool used = i < rows;
            SetText(captions[i], used ? texts[std::size_t(i)] : std::string());
            Show(captions[i], used);
            Show(mainRows[i], used);
            Show(specialRows[i], used);
            Enable(mainRows[i], used);
            Enable(specialRows[i], used);
        }
        // With separate rows the two totals are display only; AIARowCheck fills them with the sum
        // of the rows.
        for (long id : {kMain.add_aia, kSpecial.add_aia}) Show(id, true), Enable(id, false);
        two_aia_rows_ = rows == 2 ? 1 : 0;
        three_aia_rows_ = rows == 3 ? 1 : 0;
        return;
    }
    MoveBlock(1);
    for (int i = 0; i < 3; ++i) {
        SetText(captions[i], "");
        Show(captions[i], false);
        Show(mainRows[i], false);
    }
    // Without separate rows the total itself is where the AIA additions are keyed.
    Enable(kMain.add_aia, true);
    if (show_special_pool_) {
        for (long id : specialRows) Show(id, false);
        Enable(kSpecial.add_aia, true);
    }
    two_aia_rows_ = 0;
    three_aia_rows_ = 0;
}

// Lists what lies below the AIA rows, down to the form's two closing buttons, so that it can be
// moved as one block. Pool columns are included only while shown, so the column flags must be set
// first.
std::vector<long> CapitalAllowancesPooledDialog::BlockControls() const {
    std::vector<long> ids = {4162, 4161, 4160, 4163, 4171, 4152, 4122, 4147, 4142,
                             4133, 4130, 4110, 1194, 1193, 4127, 4105, 4103};
    ids.insert(ids.end(), std::begin(kBlockCaptions), std::end(kBlockCaptions));
    if (show_special_pool_)
        ids.insert(ids.end(), {4176, 4172, 4182, 4175, 4180, 4187, 4186, 4184, 1191, 1192, 4183, 4181, 4170, 4177, 4178});
    if (show_motor_pool_) ids.insert(ids.end(), {4164, 4132, 4129, 4109, 4154, 4117, 4126, 4104, 4102, 4107});
    ids.insert(ids.end(), {4106, 4148, 4153, 4108, 1, 2});
    return ids;
}

void CapitalAllowancesPooledDialog::MoveBlock(int rows) {
    // No rows (target 1) take no room; each row shown takes one row's height.
    const int now = three_aia_rows_ ? 3 : two_aia_rows_ ? 2 : 0;
    if (rows == 1) rows = 0;
    // The distance is relative to the present layout, so a call that asks for the rows already
    // shown must do nothing; otherwise the block would drift with every CTAP chosen.
    if (rows == now) return;
    // Going from two rows to three moves the block down by one row height, and going from three
    // rows to none moves it up by three.
    const int amount = std::abs(rows - now) * kAIARowHeight;
    HWND w = fp_formwpid();
    const std::vector<long> ids = BlockControls();
    if (rows < now) {
        FormHelper::MoveFieldsUp(w, ids, amount);
        FormHelper::ShrinkForm(w, amount);
        FormHelper::ShrinkControl(w, kPoolsBox, amount);
    } else {
        FormHelper::MoveFieldsDown(w, ids, amount);
        FormHelper::ExpandForm(w, amount);
        FormHelper::ExpandControl(w, kPoolsBox, amount);
    }
}

void CapitalAllowancesPooledDialog::SetSpecialSection() {
    // Without the special-rate pool the AIA rows of the general pool disappear too, along with the
    // AIA limit box.
    const bool on = show_special_pool_ != 0;
    if (on) SetText(kSpecialCaption, "Special rate pool");
    for (long id : {kSpecialCaption, kSpecial.bf, 1196L, kNonFYAAIACaption, kTransfer, kSpecial.add_fya100,
                    kSpecial.add_aia, kSpecial.fya100_marker, kSpecial.fya100_button, kSpecial.fya100, kSpecial.aia,
                    kSpecial.add, kSpecial.disp, kSpecial.sub, kSpecial.write_off_tick, kSpecial.write_off,
                    kSpecial.wda_marker, kSpecial.wda_button, kSpecial.wda, kSpecial.bchg, kSpecial.cf, kMain.aia,
                    kMain.add_aia, 1237L, kAIABox, kAIAText, 1197L, 1189L})
        Show(id, on);
    // The two captions share one row, and one of them is always showing: the one that mentions the
    // AIA goes with the special-rate pool.
    Show(kNonFYACaption, !on);
    // SetAIARows has run before this and may have shown its rows in both columns, so they are
    // hidden again here.
    if (!on)
        for (long id : {kSpecial.row1, kSpecial.row2, kSpecial.row3, kMain.row1, kMain.row2, kMain.row3, kRowCaption1,
                        kRowCaption2, kRowCaption3})
            Show(id, false);
}

void CapitalAllowancesPooledDialog::SetWriteOffAndFYARows() {
    const CCTAP* ctap = ctap_collection_->Get(static_cast<CTAPNo>(selected_ctap_));
    const long start = ctap->GetStartDate();
    const long end = ctap->GetEndDate();
    // CTAPs starting on or after this date have the small-pool write-off, and their 50% first-year
    // fields are closed. Earlier CTAPs lose the write-off rows and keep the first-year fields as
    // LayOut enabled them.
    if (start >= CBusinessTaxLegislationDates::GetDate(34)) {
        auto inWindow = [](long d) {
            return d >= CDatesDEvu::CA2009LTDStartDate && d <= CDatesDEvu::CA2009LTDEndDate;
        };
        // The 40% fields are open when the first or the last day of the CTAP lies in the window;
        // both ends of the window count as inside.
        const bool fya40 = inWindow(start) || inWindow(end);
        Enable(kAddFYA40, fya40);
        Enable(kFYA40, fya40);
        Enable(kAddFYA50, false);
        Enable(kFYA50, false);
        for (const PoolControls* c : {&kMain, &kSpecial}) {
            Show(c->write_off_tick, true);
            Enable(c->write_off_tick, true);
            Show(c->write_off, true);
            // The amount can be changed only once there is a write-off. Ticking the box creates
            // one, and SmallPoolWriteOff then enables the field.
            Enable(c->write_off, BlockOf(ctap_data_, *c)->write_off_small_pool_value != 0);
        }
    } else {
        for (long id : {kMain.write_off_tick, kMain.write_off, kSpecial.write_off_tick, kSpecial.write_off,
                        kWriteOffCaption})
            Show(id, false);
    }
}

// Allows the transfer from the long-life pool only in the accounting period in which the change of
// rules is met. The field is closed first and opened by either of the two tests below.
void CapitalAllowancesPooledDialog::SetTransfer() {
    Enable(kTransfer, false);
    const long date34 = CBusinessTaxLegislationDates::GetDate(34);
    // The accounting period's start is tested here, not the CTAP's, so all the CTAPs of one period
    // get the same answer.
    const long start = account_period_ != nullptr ? account_period_->GetStartDate() : client_->period_start.GetDay();
    if (start == date34) Enable(kTransfer, true);
    if (start > date34) {
        // A period starting after the date still takes the transfer if it is the first one to do
        // so: the period before it started earlier than the date, or there is none on record.
        std::uint32_t previous = 0;
        int ctaps = 0;
        const bool hasPrevious = PreviousAccountingPeriod(client_, &previous, &ctaps);
        const long previousStart =
            hasPrevious ? CDatesDataAccess::GetPeriodStart(client_->client_ref,
                                                           CDatesDataAccess::GetPeriodEndDate(previous))
                        : 0;
        if (!hasPrevious || previousStart < date34) Enable(kTransfer, true);
    }
    if (ctap_data_->general_pool->last_yr != 0) {
        Enable(kSpecial.aia, false);
        Enable(kSpecial.fya100, false);
        SetMoney(kSpecial.cf, 0);
    }
}

// A company with one trade keeps the plain title. With several, the pools box names the trade
// being worked on, or ends after the dash when the trade is not found.
void CapitalAllowancesPooledDialog::SetTitleAndHeading() {
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client_->client_ref)) return;
    set_title(kMultipleTitle);
    CMultipleTrade trade;
    const std::string name = CMultipleTrade::FindTrade(client_->client_ref, static_cast<long>(client_->trade_no), &trade)
                                 ? trade.GetName()
                                 : std::string();
    set_control_text(kPoolsBox, "Pools - " + name);
}

void CapitalAllowancesPooledDialog::LastYearLayout() {
    ap_data* g = ctap_data_->general_pool;
    // No AIA or first-year allowance is given in the trade's last year: the additions that would have had one stay
    // in their pool as additions, which the balancing figure then relieves, rather than dropping out of it.
    g->add += g->add_aia + g->add_fya + g->add_fya40 + g->add_fya100;
    // Both the field and the pool member are zeroed: Refresh fills the fields from the members,
    // and SaveSelectedCTAP reads the fields back. Additions of 1,000 with 5,000 for AIA and 2,000
    // at 100% have become 8,000 above, and zeroing the sources stops a second pass from adding
    // them again.
    for (long id : {kMain.wda, kMain.add_fya100, kAddFYA50, kAddFYA40, kMain.fya100, kFYA50, kFYA40, kMain.row1,
                    kMain.row2, kMain.row3, kMain.add_aia, kMain.aia}) {
        Enable(id, false);
        SetMoney(id, 0);
    }
    g->wda = g->add_fya = g->add_fya40 = g->add_fya100 = g->fya = g->fya40 = g->fya100 = 0;
    g->add_aia_fy1 = g->add_aia_fy2 = g->add_aia_fy3 = g->add_aia = g->aia = 0;
    for (long id : {kMain.fya100_marker, kFYA50Marker, kFYA40Marker, kMain.wda_marker}) SetText(id, ""), Enable(id, false);
    for (long id : {kMain.fya100_button, kFYA50Button, kFYA40Button, kMain.wda_button}) Enable(id, false);
    if (show_special_pool_) {
        ap_data* s = ctap_data_->special_pool;
        // The special-rate pool has no 50% or 40% additions, so only its AIA and 100% additions
        // move into the ordinary ones.
        s->add += s->add_aia + s->add_fya100;
        for (long id : {kSpecial.wda, kSpecial.add_fya100, kSpecial.fya100, kSpecial.row1, kSpecial.row2,
                        kSpecial.row3, kSpecial.add_aia, kSpecial.aia})
            Enable(id, false), SetMoney(id, 0);
        s->wda = s->add_fya100 = s->fya100 = s->add_aia_fy1 = s->add_aia_fy2 = s->add_aia_fy3 = s->add_aia = s->aia = 0;
        for (long id : {kSpecial.fya100_marker, kSpecial.wda_marker}) SetText(id, ""), Enable(id, false);
        for (long id : {kSpecial.fya100_button, kSpecial.wda_button}) Enable(id, false);
    }
    if (show_motor_pool_) {
        Enable(kMotor.wda, false);
        SetMoney(kMotor.wda, 0);
        ctap_data_->motor_pool->wda = 0;
        SetText(kMotor.wda_marker, "");
        Enable(kMotor.wda_marker, false);
    }
    Enable(kPooled100, false);
    SetMoney(kPooled100, 0);
    ctap_data_->pooled_additions_100 = 0;
}

// Empties the pools of a CTAP in which the company does not trade: nothing is brought forward,
// added, disposed of or written off.
void CapitalAllowancesPooledDialog::NonTradingLayout() {
    // Has to come first. It moves the AIA and first-year additions into the ordinary additions,
    // which are then zeroed below; in the other order they would stay in the pool.
    LastYearLayout();
    Enable(kOverride, false);
    ap_data* g = ctap_data_->general_pool;
    for (long id : {kMain.bf, kMain.add, kMain.disp, kMain.write_off}) Enable(id, false), SetMoney(id, 0);
    g->wdv_bf = g->add = g->disp = g->write_off_small_pool_value = 0;
    SetTick(kMain.write_off_tick, false);
    Enable(kMain.write_off_tick, false);
    if (show_special_pool_) {
        ap_data* s = ctap_data_->special_pool;
        for (long id : {kSpecial.bf, kTransfer, kSpecial.add, kSpecial.disp, kSpecial.write_off})
            Enable(id, false), SetMoney(id, 0);
        s->wdv_bf = s->fromLLP = s->add = s->disp = s->write_off_small_pool_value = 0;
        SetTick(kSpecial.write_off_tick, false);
        Enable(kSpecial.write_off_tick, false);
    }
    if (show_motor_pool_) {
        ap_data* m = ctap_data_->motor_pool;
        for (long id : {kMotor.bf, kMotor.add, kMotor.disp}) Enable(id, false), SetMoney(id, 0);
        m->wdv_bf = m->add = m->disp = 0;
    }
    // Works the closing figures out again from the emptied blocks. A pool that is not on show is
    // passed as null and was not emptied above.
    CarryForwardPools(g, show_motor_pool_ ? ctap_data_->motor_pool : nullptr,
                      show_special_pool_ ? ctap_data_->special_pool : nullptr);
}

void CapitalAllowancesPooledDialog::SizeAIALimitBox() {
    if (!show_special_pool_) return;
    const ctap_datastruct* r = ctap_data_;
    const std::string text = AIALimitNarrative::GetNarrative(AIALimit(), static_cast<int>(client_->business_type),
                                                             r->ctap_start.GetDay(), r->ctap_end.GetDay());
    SetText(kAIAText, text);
    // Each line of the narrative takes 15 units, so a text with two line breaks needs 45.
    const int height = 15 * static_cast<int>(std::count(text.begin(), text.end(), '\n') + 1);
    // The box grows only when a CTAP's text needs more than the tallest so far, and it is not made
    // smaller again for a shorter one.
    if (aia_box_height_ < height) {
        aia_box_height_ = height;
        FormHelper::ExpandControl(fp_formwpid(), kAIABox, height);
        FormHelper::ExpandControl(fp_formwpid(), kAIAText, height);
    }
}

// ---- Refresh ----

void CapitalAllowancesPooledDialog::RefreshPool(const PoolControls& c, ap_data* p, int type) {
    // Carries one pool forward and copies its block to the fields. The block is the source, so a
    // figure typed into a field survives this only if the field's exit has put it into the block.
    const ctap_datastruct* r = ctap_data_;
    const int businessType = static_cast<int>(client_->business_type);
    // Done before any field is set, so that the balancing and carried-forward figures shown below
    // match the amounts beside them.
    if (type == 3) CarryForwardSpecialPool(p);
    else CarryForwardPool(p, type);
    SetMoney(c.bf, p->wdv_bf);
    SetMoney(c.add, p->add);
    SetMoney(c.disp, p->disp);
    SetMoney(c.sub, CCapitalAllowancesShared::CalculateSubTotal(p));
    SetMoney(c.wda, p->wda);
    // Type 2 has no first-year allowance, AIA or write-off rows, and its controls for them are not
    // touched.
    if (type != 2) {
        SetMoney(c.add_fya100, p->add_fya100);
        SetMoney(c.fya100, p->fya100);
        SetMoney(c.aia, p->aia);
        SetMoney(c.add_aia, p->add_aia);
        SetMoney(c.row1, p->add_aia_fy1);
        SetMoney(c.row2, p->add_aia_fy2);
        SetMoney(c.row3, p->add_aia_fy3);
        // Only a write-off that exists is shown here. Taking one away, with its tick and field, is
        // left to SmallPoolWriteOff.
        if (p->write_off_small_pool_value != 0) {
            Enable(c.write_off, true);
            SetMoney(c.write_off, p->write_off_small_pool_value);
            SetTick(c.write_off_tick, true);
        }
        // Both sides are rounded before they are compared, so a difference that rounding removes
        // does not bring up a star.
        SetMarker(c.fya100_marker,
                  BTSHFunctions::round(Money(c.fya100)) != BTSHFunctions::round(CalculateFYA100(p, true)),
                  c.fya100_button);
    }
    // The special-rate maximum also depends on the type of business; the other pools share one
    // calculation.
    const double most = type == 3 ? GetSpecialPoolWDA(p, r, businessType) : GetPoolWDARounded(p, r);
    SetMarker(c.wda_marker, BTSHFunctions::round(Money(c.wda)) != BTSHFunctions::round(most), c.wda_button);
    SetMoney(c.bchg, p->bchg);
    SetMoney(c.cf, p->wdvcf);
}

void CapitalAllowancesPooledDialog::Refresh() {
    ctap_datastruct* r = ctap_data_;
    // A merged motor pool is skipped, because its figures are in the general pool.
    if (show_motor_pool_ && r->motor_pool->mergeassets == 0) RefreshPool(kMotor, r->motor_pool, kPoolTypeMotor);
    if (show_motor_pool_) SetTick(kAllDisposed, r->motor_pool->alldisp != 0);
    ap_data* g = r->general_pool;
    SetMoney(kAddFYA50, g->add_fya);
    SetMoney(kAddFYA40, g->add_fya40);
    SetMoney(kFYA50, g->fya);
    SetMoney(kFYA40, g->fya40);
    RefreshPool(kMain, g, kPoolTypeGeneral);
    // The 50% and 40% allowances exist in the general pool alone, so their markers are set here
    // and not in RefreshPool.
    SetMarker(kFYA50Marker, BTSHFunctions::round(Money(kFYA50)) != BTSHFunctions::round(CalculateFYA(g, true)),
              kFYA50Button);
    SetMarker(kFYA40Marker, BTSHFunctions::round(Money(kFYA40)) != BTSHFunctions::round(CalculateFYA40(g, true)),
              kFYA40Button);
    if (show_special_pool_) {
        SetMoney(kTransfer, r->special_pool->fromLLP);
        RefreshPool(kSpecial, r->special_pool, 3);
    }
    SetMoney(kPooled100, r->pooled_additions_100);
}

// ---- Field exits ----

long CapitalAllowancesPooledDialog::field_exit(long field, unsigned long* /*key*/, int exit_code, bool& /*flag*/) {
    if (ctap_data_ == nullptr) return 0;
    // The field OK leaves is taken and checked as when any other exit leaves it, so that the figure keyed last is
    // kept, or refused and the form kept open on it; the CTAP picker changes nothing then.
    if (exit_code == FP_EXIT_FORM && field == kPicker) return 0;
    // The answer is the field to stay in, or 0 to move on. The record is tested again before the
    // refresh because choosing another CTAP may have found one with nothing to show.
    const long stay = Dispatch(field, exit_code);
    if (ctap_data_ != nullptr) Refresh();
    return stay;
}

// Gives the maximum WDA of the general pool or of the special-rate pool; the motor pool is not
// reached through this.
double CapitalAllowancesPooledDialog::PoolWDA(bool main) const {
    return main ? GetPoolWDARounded(ctap_data_->general_pool, ctap_data_)
                : GetSpecialPoolWDA(ctap_data_->special_pool, ctap_data_, client_->business_type);
}

long CapitalAllowancesPooledDialog::Dispatch(long field, int exitCode) {
    ap_data* g = ctap_data_->general_pool;
    ap_data* m = ctap_data_->motor_pool;
    ap_data* s = ctap_data_->special_pool;
    const bool pushed = exitCode == FP_EXIT_PUSHED;
    // Takes an amount that feeds the WDA. An unchanged figure does nothing, so that merely passing
    // through the field does not replace a WDA the user has keyed. A changed one sets the WDA back
    // to the pool's maximum.
    auto takeAmount = [&](long id, double& member, ap_data* pool, bool main) {
        if (Money(id) == member) return;
        member = Money(id);
        pool->wda = main ? GetPoolWDARounded(pool, ctap_data_) : PoolWDA(false);
    };
    switch (field) {
        // The WDA is worked out again only when the value differs from the previous period's
        // closing one, which is the sign of a real override.
        case 4112:
            g->wdv_bf = Money(field);
            if (Money(field) != prev_general_wdvcf_) g->wda = GetPoolWDARounded(g, ctap_data_);
            break;
        case kOverride:
            if (!pushed) break;
            // Taking the tick off restores the previous period's closing value and the WDA that
            // follows from it. Setting it only opens the field; the value stays until another is
            // keyed.
            if (!Ticked(kOverride)) {
                Enable(kMain.bf, false);
                SetMoney(kMain.bf, prev_general_wdvcf_);
                g->wdv_bf = prev_general_wdvcf_;
                g->wda = GetPoolWDARounded(g, ctap_data_);
                ctap_data_->override_gp_wdvbf = 0;
            } else {
                Enable(kMain.bf, true);
                ctap_data_->override_gp_wdvbf = 1;
            }
            break;
        // This figure is held on the CTAP's record and not in a pool, so no allowance is worked
        // out again.
        case kPooled100: ctap_data_->pooled_additions_100 = Money(field); break;
        case 4133: takeAmount(field, g->add, g, true); break;
        case 4130: takeAmount(field, g->disp, g, true); break;
        case 4132: takeAmount(field, m->add, m, true); break;
        case 4129: takeAmount(field, m->disp, m, true); break;
        case 4187: takeAmount(field, s->add, s, false); break;
        case 4186: takeAmount(field, s->disp, s, false); break;
        case kAddFYA50:
        case kAddFYA40:
        case 4151:
        case 4174: {
            const bool main = field != 4174;
            ap_data* p = main ? g : s;
            double& member = field == kAddFYA50 ? p->add_fya : field == kAddFYA40 ? p->add_fya40 : p->add_fya100;
            // As with the other amounts, an unchanged figure leaves a first-year allowance that
            // was keyed below the maximum as it is.
            if (Money(field) == member) break;
            member = Money(field);
            // New additions claim their full allowance at once. The WDA is set after that, so that
            // it is worked out with the new allowance in place.
            MaxFYA(field == kAddFYA50 ? kFYA50Button : field == kAddFYA40 ? kFYA40Button
                                                      : main             ? kMain.fya100_button
                                                                         : kSpecial.fya100_button);
            p->wda = PoolWDA(main);
            break;
        }
        case 4152:
        case 4122:
        case 4147:
        case 4175: FYACheck(field, exitCode); break;
        case 4127:
        case 4126:
        case 4183: WDACheck(field); break;
        case 4162:
        case 4161:
        case 4160:
        case 4176:
            // Only pressing the button claims the maximum; leaving it in another way changes
            // nothing. The form is marked as changed because the amount was not typed.
            if (pushed) MaxFYA(field), set_form_data_changed(true);
            break;
        case 4163:
        case 4164:
        case 4172:
            if (pushed) MaxWDA(field), set_form_data_changed(true);
            break;
        // The transfer from the long-life pool joins the special-rate pool as its additions do.
        case kTransfer: takeAmount(field, s->fromLLP, s, false); break;
        case 4142: return AIACheck(true);
        case 4180: return AIACheck(false);
        case 4171: AdditionsAIACheck(true); break;
        case 4182: AdditionsAIACheck(false); break;
        case 4190:
        case 4191:
        case 4199:
        case 4192:
        case 4193:
        // The AIA checks return a field id when the amount is refused or cut, and passing it on
        // keeps the cursor there.
        case 4200: return AIARowCheck(field);
        case 1193: WriteOffAmount(true); break;
        case 1192: WriteOffAmount(false); break;
        case 1194:
            if (pushed) SmallPoolWriteOff(true);
            break;
        case 1191:
            if (pushed) SmallPoolWriteOff(false);
            break;
        case kAllDisposed: m->alldisp = Ticked(kAllDisposed) ? 1 : 0; break;
        case kMerge: Merge(exitCode); break;
        case kPicker:
            if (exitCode == FP_EXIT_CHOICE) {
                const int chosen = static_cast<fp_CTAPPICKER_FIELD*>(Field(kPicker))->getSelectedCTAP();
                if (chosen != selected_ctap_) {
                    // The CTAP left is saved as it was shown; the picker then shows the new one.
                    static_cast<fp_CTAPPICKER_FIELD*>(Field(kPicker))->setSelectedCTAP(selected_ctap_);
                    // Has to run before the load, which overwrites both the fields that the save
                    // reads and the CTAP number it stores under.
                    SaveSelectedCTAP();
                    static_cast<fp_CTAPPICKER_FIELD*>(Field(kPicker))->setSelectedCTAP(chosen);
                    LoadSelectedCTAP();
                }
            }
            break;
        default: break;
    }
    return 0;
}

// Takes a keyed first-year allowance and holds it at or below the maximum. Against a maximum of
// 4,000, keying 4,500 is cut to 4,000 without a star, while 3,000 is kept and gets a star and an
// enabled button.
void CapitalAllowancesPooledDialog::FYACheck(long field, int exitCode) {
    const bool special = field == kSpecial.fya100;
    ap_data* p = special ? ctap_data_->special_pool : ctap_data_->general_pool;
    double& member = field == kFYA50 ? p->fya : field == kFYA40 ? p->fya40 : p->fya100;
    const long marker = field == kFYA50 ? kFYA50Marker : field == kFYA40 ? kFYA40Marker
                        : special       ? kSpecial.fya100_marker
                                        : kMain.fya100_marker;
    const long button = field == kFYA50 ? kFYA50Button : field == kFYA40 ? kFYA40Button
                        : special       ? kSpecial.fya100_button
                                        : kMain.fya100_button;
    if (Money(field) == member) return;
    member = Money(field);
    const double raw = field == kFYA50 ? CalculateFYA(p, false) : field == kFYA40 ? CalculateFYA40(p, false)
                                                                                  : CalculateFYA100(p, false);
    const double most = kqround(raw, 0, 0);
    if (Money(field) > most) {
        // Only a cut made while the form is closing is remembered, since the user would otherwise
        // not see it. form_exit then asks whether to go on, and can return to this field.
        if (exitCode == FP_EXIT_FORM) {
            limit_exceeded_ = 1;
            exceeded_field_ = static_cast<std::int32_t>(field);
        }
        SetMoney(field, most);
        member = most;
        SetText(marker, "");
        Enable(button, false);
        set_form_data_changed(true);
    } else if (most > Money(field)) {
        SetText(marker, "*");
        Enable(button, true);
    }
    // A changed first-year allowance sets the WDA back to its maximum, which replaces a smaller
    // WDA keyed earlier.
    p->wda = PoolWDA(!special);
}

void CapitalAllowancesPooledDialog::WDACheck(long field) {
    ap_data* p = field == kMain.wda ? ctap_data_->general_pool
                 : field == kMotor.wda ? ctap_data_->motor_pool
                                       : ctap_data_->special_pool;
    const PoolControls& c = field == kMain.wda ? kMain : field == kMotor.wda ? kMotor : kSpecial;
    // An unchanged figure is left alone. A changed one is kept as keyed and not cut here; the star
    // shows that it differs from the maximum, in either direction.
    if (Money(field) == p->wda) return;
    p->wda = Money(field);
    const double most = kqround(field == kMain.wda    ? GetPoolWDARounded(p, ctap_data_)
                                : field == kMotor.wda ? GetPoolWDA(p, ctap_data_)
                                                      : GetSpecialPoolWDA(p, ctap_data_, client_->business_type),
                                0, 0);
    SetMarker(c.wda_marker, most != Money(field), c.wda_button);
}

// Claims the full first-year allowance belonging to a "Max" button. It is called when the button
// is pressed and also when the additions change, so it must not depend on the button having been
// used.
void CapitalAllowancesPooledDialog::MaxFYA(long button) {
    const bool special = button == kSpecial.fya100_button;
    ap_data* p = special ? ctap_data_->special_pool : ctap_data_->general_pool;
    const long field = button == kFYA50Button ? kFYA50 : button == kFYA40Button ? kFYA40
                       : special            ? kSpecial.fya100
                                            : kMain.fya100;
    const long marker = button == kFYA50Button ? kFYA50Marker : button == kFYA40Button ? kFYA40Marker
                        : special             ? kSpecial.fya100_marker
                                              : kMain.fya100_marker;
    const double most = button == kFYA50Button ? CalculateFYA(p, true)
                        : button == kFYA40Button ? CalculateFYA40(p, true)
                                                 : CalculateFYA100(p, true);
    SetMoney(field, most);
    SetText(marker, "");
    Enable(button, false);
    (button == kFYA50Button ? p->fya : button == kFYA40Button ? p->fya40 : p->fya100) = most;
    // Set after the allowance is stored in the pool, because the WDA is worked out from the pool
    // and not from the fields.
    p->wda = PoolWDA(!special);
}

void CapitalAllowancesPooledDialog::MaxWDA(long button) {
    const PoolControls& c = button == kMain.wda_button ? kMain : button == kMotor.wda_button ? kMotor : kSpecial;
    ap_data* p = BlockOf(ctap_data_, c);
    SetMoney(c.wda, &c == &kSpecial ? GetSpecialPoolWDA(p, ctap_data_, client_->business_type)
                                    : GetPoolWDARounded(p, ctap_data_));
    SetText(c.wda_marker, "");
    Enable(button, false);
    // The pool takes the value as the field holds it, so the two agree when they are compared or
    // saved.
    p->wda = Money(c.wda);
}

// ---- AIA ----

double CapitalAllowancesPooledDialog::AIALimit() const {
    return CCapitalAllowancesShared::GetAIALimit(client_, ctap_data_);
}
// AIA already claimed on short-life assets in this CTAP; it uses up the same limit as the pools
// do.
double CapitalAllowancesPooledDialog::ShortLifeAIA() const {
    return CCapitalAllowancesShared::GetAIAClaimedForShortLifeAssets(client_, selected_ctap_, 0);
}

// Checks a keyed AIA twice: against the pool's own AIA additions, where too much is refused, and
// against the limit shared by the pools and the short-life assets, where it is cut.
long CapitalAllowancesPooledDialog::AIACheck(bool main) {
    const PoolControls& c = main ? kMain : kSpecial;
    const PoolControls& other = main ? kSpecial : kMain;
    ap_data* p = BlockOf(ctap_data_, c);
    // Kept so that the CTAP's AIA used can be moved by the difference alone; it also includes
    // claims from outside this pool.
    const double before = p->aia;
    // The allowance is claimed on the pool's AIA additions and cannot be more than they are: refused, naming both
    // figures, and the cursor stays in the field.
    if (kqdoubcmp(Money(c.aia), Money(c.add_aia)) > 0) {
        const char* pool = main ? "General Pool" : "Special rate pool";
        wp_messagebox(CStringTableDEvu::GetString(547).c_str(),
                      ("The AIA (" + std::string(pool) + ") of " + fp::FormatMoney(Money(c.aia)) +
                       " is more than the additions of " + fp::FormatMoney(Money(c.add_aia)) +
                       " it is claimed on (Additions AIA, " + pool + ").\nPlease amend the AIA or its additions.")
                          .c_str());
        return c.aia;
    }
    const double limit = AIALimit();
    const double shortLife = ShortLifeAIA();
    const double available = limit - shortLife;
    p->aia = Money(c.aia);
    // With a limit of 200,000 and 20,000 on short-life assets, 180,000 is left for both pools. If
    // the other pool has 100,000 and 90,000 is keyed here, 80,000 is kept.
    if (Money(kSpecial.aia) + Money(kMain.aia) > available) {
        wp_messagebox(CStringTableDEvu::GetString(547).c_str(),
                      AIALimitWarning::GetWarning(limit, available, shortLife, Money(other.aia)).c_str());
        p->aia = std::max(0.0, available - Money(other.aia));
    }
    // The additions keyed stay as they are: what they hold above the AIA goes into the pool.
    p->add_aia = Money(c.add_aia);
    // The CTAP's AIA used follows what the pool keeps.
    ctap_data_->aia_used += p->aia - before;
    return 0;
}

// Takes the AIA additions of a pool and claims the AIA on all of them. A smaller claim can be
// keyed afterwards in the AIA field.
void CapitalAllowancesPooledDialog::AdditionsAIACheck(bool main) {
    const PoolControls& c = main ? kMain : kSpecial;
    const PoolControls& other = main ? kSpecial : kMain;
    ap_data* p = BlockOf(ctap_data_, c);
    const double before = p->aia;
    const double limit = AIALimit();
    const double shortLife = ShortLifeAIA();
    const double available = limit - shortLife;
    if (Money(other.add_aia) + Money(c.add_aia) > available) {
        // What the other pool leaves of the limit: with 200,000 available and 150,000 in the other
        // pool, 80,000 keyed here is cut to 50,000. It can be negative, so 0 is the least that is
        // kept.
        const double remainder = available - Money(other.add_aia);
        wp_messagebox(CStringTableDEvu::GetString(547).c_str(),
                      AIALimitWarning::GetWarning(limit, remainder, shortLife, Money(other.add_aia)).c_str());
        const double kept = std::max(0.0, remainder);
        SetMoney(c.add_aia, kept);
        // The AIA field is not set in this branch; it gets the new figure when field_exit
        // refreshes the form from the pool.
        p->add_aia = p->aia = kept;
    } else {
        p->add_aia = Money(c.add_aia);
        p->aia = p->add_aia;
        SetMoney(c.aia, Money(c.add_aia));
    }
    // Moved by the difference, so that leaving the field again with the same amount adds nothing.
    ctap_data_->aia_used += p->aia - before;
}

// Checks one of the separate AIA rows against its own part of the CTAP and against the whole
// limit, then rebuilds the totals.
long CapitalAllowancesPooledDialog::AIARowCheck(long field) {
    // The order matters: positions 0 to 2 are the general pool and 3 to 5 the special-rate pool,
    // with the same part of the CTAP three places apart. kSpecial.row2 is at position 4, which
    // gives window 1 and, as its partner, position 1, kMain.row2.
    const long rows[6] = {kMain.row1, kMain.row2, kMain.row3, kSpecial.row1, kSpecial.row2, kSpecial.row3};
    const int index = static_cast<int>(std::find(std::begin(rows), std::end(rows), field) - std::begin(rows));
    const int window = index % 3;
    const bool main = index < 3;
    const long otherSame = rows[(index + 3) % 6];
    const ctap_datastruct* r = ctap_data_;
    const int type = static_cast<int>(client_->business_type);
    const double limit = AIALimit();
    const AIADetails details = busobjects::GetAIALimitCalculation()->GetAIADetails(type, r->ctap_start.GetDay(),
                                                                                   r->ctap_end.GetDay());
    // A window's own limit applies only where it is lower than the CTAP's limit; a row without a
    // window is held to the whole limit.
    double windowLimit = limit;
    if (window < static_cast<int>(details.windows.size()))
        windowLimit = std::min(limit, details.windows[std::size_t(window)].spending_limit);
    const double shortLife = ShortLifeAIA();
    double others = 0;
    for (int i = 0; i < 6; ++i)
        if (i != index) others += Money(rows[i]);
    const double remaining = std::max(0.0, limit - (shortLife + others));
    // With a limit of 100,000, a window limit of 60,000, 10,000 on short-life assets and 30,000 in
    // the other rows, of which 20,000 is in the same window, the cap is the smaller of 40,000 and
    // 60,000. Keying 45,000 is then cut to 40,000.
    const double cap = std::min(windowLimit - Money(otherSame), remaining);
    const bool cut = Money(field) > cap;
    // The cap is negative when the other pool's row already exceeds the window limit; the row then
    // becomes 0.
    if (cut) SetMoney(field, std::max(0.0, cap));
    ap_data* g = ctap_data_->general_pool;
    ap_data* s = ctap_data_->special_pool;
    // The totals cannot be keyed while separate rows are shown, so they are rebuilt here from the
    // fields after any cut.
    SetMoney(kMain.add_aia, Money(kMain.row1) + Money(kMain.row2) + Money(kMain.row3));
    SetMoney(kSpecial.add_aia, Money(kSpecial.row1) + Money(kSpecial.row2) + Money(kSpecial.row3));
    g->add_aia = Money(kMain.add_aia), g->add_aia_fy1 = Money(kMain.row1), g->add_aia_fy2 = Money(kMain.row2),
    g->add_aia_fy3 = Money(kMain.row3);
    s->add_aia = Money(kSpecial.add_aia), s->add_aia_fy1 = Money(kSpecial.row1), s->add_aia_fy2 = Money(kSpecial.row2),
    s->add_aia_fy3 = Money(kSpecial.row3);
    if (cut) {
        const double otherRows = others - Money(otherSame);
        wp_messagebox(CStringTableDEvu::GetString(547).c_str(),
                      AIALimitWarning::GetFYWarning(index + 1, type, r->ctap_start.GetDay(), r->ctap_end.GetDay(),
                                                    limit, windowLimit, std::min(windowLimit, remaining), shortLife,
                                                    Money(otherSame), otherRows)
                          .c_str());
    }
    // Runs on the new totals and sets the pool's AIA and the CTAP's AIA used from them, so the
    // totals must be in place first.
    AdditionsAIACheck(main);
    return cut ? field : 0;
}

// ---- Small-pool write-off and merge ----

double CapitalAllowancesPooledDialog::CarriedForwardFromFields(bool main) const {
    // Works out the closing value from the fields as shown, not from the pool block, so every
    // field it reads must be set before it is called. With 10,000 brought forward, additions of
    // 2,000, disposals of 1,000 and a WDA of 1,980 it gives 9,020.
    if (main)
        return Money(kMain.bf) + Money(kMain.add) - Money(kMain.disp) - Money(kMain.write_off) - Money(kMain.wda) +
               Money(kAddFYA50) + Money(kAddFYA40) + Money(kMain.add_fya100) + Money(kMain.add_aia) - Money(kFYA50) -
               Money(kMain.fya100) - Money(kFYA40) - Money(kMain.aia);
    return Money(kSpecial.bf) + Money(kTransfer) + Money(kSpecial.add) - Money(kSpecial.disp) -
           Money(kSpecial.write_off) - Money(kSpecial.wda) + Money(kSpecial.add_fya100) + Money(kSpecial.add_aia) -
           Money(kSpecial.fya100) - Money(kSpecial.aia);
}

// Takes a changed write-off amount; without the tick there is no write-off and the field is
// ignored.
void CapitalAllowancesPooledDialog::WriteOffAmount(bool main) {
    const PoolControls& c = main ? kMain : kSpecial;
    if (!Ticked(c.write_off_tick)) return;
    ap_data* p = BlockOf(ctap_data_, c);
    const double balance =
        Money(c.bf) + Money(c.add) - Money(c.disp) + (main ? 0.0 : Money(kTransfer));
    // A write-off short of the balance leaves something to claim a WDA on, and the amount must be
    // in the pool before that is worked out. When the whole balance is written off the WDA is 0: a
    // balance of 800 with 800 written off leaves nothing.
    if (Money(c.write_off) != balance) {
        p->write_off_small_pool_value = Money(c.write_off);
        SetMoney(c.wda, PoolWDA(main));
        SetText(c.wda_marker, "");
    } else {
        SetMoney(c.wda, 0);
    }
    // Read after the WDA field is set, because the sum subtracts it.
    SetMoney(c.cf, CarriedForwardFromFields(main));
    p->write_off_small_pool_value = Money(c.write_off);
    p->wda = Money(c.wda);
    p->wdvcf = Money(c.cf);
}

// Ticking the box writes off the pool's whole sub-total; clearing it removes the write-off and
// restores the WDA.
void CapitalAllowancesPooledDialog::SmallPoolWriteOff(bool main) {
    const PoolControls& c = main ? kMain : kSpecial;
    ap_data* p = BlockOf(ctap_data_, c);
    // The limit shrinks with the length of the CTAP: a year factor of 0.5 gives 500.
    const double limit = 1000 * ctap_data_->year_factor;
    if (Ticked(c.write_off_tick)) {
        BusinessTaxPeriods periods;
        const long start = client_->period_start.GetDay();
        const long end = client_->period_end.GetDay();
        // The trades of a company share the limit, so what the others have written off from the
        // same kind of pool in this period counts towards it.
        const double others =
            main ? periods.GetGeneralPoolWriteOffOfOtherTrades(client_->client_ref, start, end, client_->trade_no)
                 : periods.GetSpecialPoolWriteOffOfOtherTrades(client_->client_ref, start, end, client_->trade_no);
        // Going over the limit is put to the user and not refused outright. The question appears
        // only when the sum exceeds the limit, and answering no clears the tick.
        if (Money(c.sub) + others > limit &&
            wp_promptbox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(562).c_str(), WP_YESNO,
                         WP_NOKEY, 0) == WP_NOKEY) {
            SetTick(c.write_off_tick, false);
        } else {
            Enable(c.write_off, true);
            SetMoney(c.write_off, Money(c.sub));
            // The write-off has to be in the pool before PoolWDA is called, or the WDA would be
            // worked out as if nothing had been written off.
            p->write_off_small_pool_value = Money(c.write_off);
            SetMoney(c.wda, PoolWDA(main));
            SetText(c.wda_marker, "");
            Enable(c.wda_button, false);
            SetMoney(c.cf, CarriedForwardFromFields(main));
        }
    } else {
        Enable(c.write_off, false);
        SetMoney(c.write_off, 0);
        p->write_off_small_pool_value = 0;
        SetMoney(c.wda, PoolWDA(main));
        SetText(c.wda_marker, "");
        Enable(c.wda_button, false);
        SetMoney(c.cf, CarriedForwardFromFields(main));
    }
    Show(c.write_off, true);
    // All three outcomes end here, so the pool holds what the fields show, including after the
    // question was answered with no.
    p->write_off_small_pool_value = Money(c.write_off);
    p->wda = Money(c.wda);
    p->wdvcf = Money(c.cf);
}

void CapitalAllowancesPooledDialog::Merge(int exitCode) {
    ap_data* g = ctap_data_->general_pool;
    ap_data* m = ctap_data_->motor_pool;
    // The motor pool is brought up to date from its fields first, so that the figures added to the
    // general pool are the ones on the screen.
    m->wdv_bf = Money(kMotor.bf), m->add = Money(kMotor.add), m->disp = Money(kMotor.disp);
    m->wda = Money(kMotor.wda), m->bchg = Money(kMotor.bchg), m->wdvcf = Money(kMotor.cf);
    if (exitCode == FP_EXIT_PUSHED && Ticked(kMerge)) {
        g->mergeassets = m->mergeassets = 1;
        Enable(kMerge, false);
        // With 10,000 brought forward in the general pool and 3,000 in the motor pool, the merged
        // pool has 13,000. The motor pool is emptied below so that nothing counts twice.
        g->wdv_bf += m->wdv_bf, g->add += m->add, g->disp += m->disp;
        g->wda += m->wda, g->bchg += m->bchg, g->wdvcf += m->wdvcf;
        // Replaces the sum of the two allowances with the maximum worked out on the merged pool.
        g->wda = GetPoolWDARounded(g, ctap_data_);
        m->wdv_bf = m->add = m->disp = m->wda = 0;
        m->bchg = m->wdvcf = 0;
        for (long id : {kMotor.bf, kMotor.add, kMotor.disp, kMotor.sub, kMotor.wda, kMotor.bchg, kMotor.cf})
            SetMoney(id, 0);
        for (long id : {kMotor.add, kMotor.disp, kMotor.wda, kAllDisposed}) Enable(id, false);
    }
    // Both flags follow the tick on every exit, and they must agree, since the code tests
    // sometimes the one and sometimes the other.
    g->mergeassets = m->mergeassets = Ticked(kMerge) ? 1 : 0;
}

// ---- Saving and leaving ----

void CapitalAllowancesPooledDialog::SaveSelectedCTAP() {
    // Moves the selected CTAP from the screen into its entry in period_data_. Nothing is written
    // to storage here; form_exit does that for all CTAPs together.
    if (ctap_data_ == nullptr) return;
    ShownCarriedForward shown{Money(kMain.cf), Money(kSpecial.cf), Money(kMotor.cf), show_special_pool_ != 0,
                              show_motor_pool_ != 0};
    // The later CTAPs open with what this one closes with, so the closing figures shown are passed
    // on to them, with the flags saying which pools the screen has.
    CarryChangedPoolsIntoLaterCTAPs(ctap_data_, shown, period_data_, client_->business_type);
    // What the fields show is what is kept.
    ap_data g = *ctap_data_->general_pool;
    // The fields are copied over a copy of the pool block. Members without a field keep the
    // block's value, and the block itself is not changed.
    g.wdv_bf = Money(kMain.bf), g.add = Money(kMain.add), g.disp = Money(kMain.disp);
    g.add_fya = Money(kAddFYA50), g.add_fya40 = Money(kAddFYA40), g.add_fya100 = Money(kMain.add_fya100);
    g.wda = Money(kMain.wda), g.fya = Money(kFYA50), g.fya40 = Money(kFYA40), g.fya100 = Money(kMain.fya100);
    g.aia = Money(kMain.aia), g.add_aia = Money(kMain.add_aia);
    g.add_aia_fy1 = Money(kMain.row1), g.add_aia_fy2 = Money(kMain.row2), g.add_aia_fy3 = Money(kMain.row3);
    g.write_off_small_pool_value = Money(kMain.write_off);
    g.bchg = Money(kMain.bchg), g.wdvcf = Money(kMain.cf);
    ap_data m = *ctap_data_->motor_pool;
    m.wdv_bf = Money(kMotor.bf), m.add = Money(kMotor.add), m.disp = Money(kMotor.disp), m.wda = Money(kMotor.wda);
    m.bchg = Money(kMotor.bchg), m.wdvcf = Money(kMotor.cf);
    ap_data s = *ctap_data_->special_pool;
    s.wdv_bf = Money(kSpecial.bf), s.add = Money(kSpecial.add), s.disp = Money(kSpecial.disp);
    s.add_fya100 = Money(kSpecial.add_fya100), s.wda = Money(kSpecial.wda), s.fya100 = Money(kSpecial.fya100);
    s.aia = Money(kSpecial.aia), s.add_aia = Money(kSpecial.add_aia);
    s.add_aia_fy1 = Money(kSpecial.row1), s.add_aia_fy2 = Money(kSpecial.row2), s.add_aia_fy3 = Money(kSpecial.row3);
    s.write_off_small_pool_value = Money(kSpecial.write_off);
    s.fromLLP = Money(kTransfer);
    s.bchg = Money(kSpecial.bchg), s.wdvcf = Money(kSpecial.cf);
    ScreenPoolsToStore store;
    store.general = &g;
    // A null pool tells the store that the screen did not show it; the zeros or old figures in its
    // hidden fields are then not passed as keyed ones.
    store.motor = show_motor_pool_ ? &m : nullptr;
    store.special = show_special_pool_ ? &s : nullptr;
    store.override_bf = Ticked(kOverride) ? 1 : 0;
    ctap_data_->pooled_additions_100 = Money(kPooled100);
    store.pooled_additions_100 = Money(kPooled100);
    // Filed under the number of the CTAP being left, so selected_ctap_ must not have moved on yet.
    StoreScreenPoolsInPeriodData(period_data_.at(selected_ctap_), store);
}

long CapitalAllowancesPooledDialog::form_exit() {
    if (ctap_data_ == nullptr) return 0;
    // The question concerns only an allowance cut by closing the form. Answering no returns to the
    // field that was cut, and the flags are cleared so that the same cut is not asked about again.
    if (has_form_data_changed() && limit_exceeded_) {
        if (wp_promptbox("Warning", kLimitQuestion, WP_YESNO, WP_YESKEY, 0) == WP_NOKEY) {
            const long stay = exceeded_field_;
            limit_exceeded_ = 0;
            exceeded_field_ = 0;
            return stay;
        }
    }
    // Also needed without write access to get the last CTAP into memory; the test below then stops
    // short of storage.
    SaveSelectedCTAP();
    if (!write_access()) {
        wp_messagebox(kTitle, "You do not have write access: the asset pools have not been saved.");
        return 0;
    }
    bool stored = true;
    // The call stands before "&& stored", so each CTAP is attempted even when one before it
    // failed, while a single failure still makes the result false.
    for (auto& [n, data] : period_data_) stored = data.EnsurePersisted() && stored;
    // The company's totals are built from the trades' stored pools, so they are summed only when
    // every CTAP was stored.
    if (stored && MultipleTradesHelper::DoesClientHaveMultipleTrades(client_->client_ref))
        stored = SumMultipleTradePools(client_);
    if (!stored) wp_messagebox(kTitle, "^eThe asset pools could not be saved.");
    else g_PoolsRecalculated = 1;
    // The form closes even when storing failed; the message is the only sign of it, and the pools
    // are not flagged as recalculated.
    return 0;
}

// ---- Entry ----

bool RunCapitalAllowancesPooledDialog(G_CURRENCY& client, PoolsPeriodDataMap worked) {
    // The dialog exists for this one call. Its answer is true when the form was accepted, and
    // false also when there was nothing to show.
    CapitalAllowancesPooledDialog dialog(&client, client.period_id, client.period_start.GetDay(), std::move(worked));
    return dialog.process();
}

// Gives -1 for a company with a single trade, where there is nothing to pick. The caller takes a
// negative number as no trade chosen.
long SelectTradeForPools(G_CURRENCY* client) {
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) return -1;
    return CTradePicker::SelectTrade(client->client_ref, client->period_start.GetDay(), client->period_end.GetDay());
}

void OpenMaintainAssetPools(G_CURRENCY* client) {
    // Stands before the trade number is changed and lives to the end of the function, so every
    // return below puts the earlier trade back.
    const CurrentTradeKeeper keeper(client);
    // 0 stands for the company without a separate trade, and is kept when it has only one.
    client->trade_no = 0;
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) {
        const long trade = SelectTradeForPools(client);
        // Picking no trade leaves the screen before any record has been read or calculated.
        if (trade < 0) return;
        client->trade_no = static_cast<std::uint32_t>(trade);
    }
    (void)BusinessTaxPeriods().ReadPeriodData(client->client_no, client->period_id, &g_PeriodData, client->period_id,
                                              client->trade_no);  // a period never stored reads as zeros
    // Without write access the screen still shows, over pools worked out in memory when they never were, and the
    // CTAPs' records are put back afterwards as they were: nothing is stored, and nothing is written to put them
    // back either.
    const bool canStore = write_access();
    // The copies have to be taken before the pools are calculated and the dialog runs, as both can
    // change the records. With write access it is given null and holds nothing.
    const HeldResultRecords held(canStore ? nullptr : client->ctap_data);
    PoolsPeriodDataMap worked;
    if (!EnsurePoolsCalculated(client, &worked)) return;
    const bool accepted = RunCapitalAllowancesPooledDialog(*client, std::move(worked));
    // Tested before the answer of the dialog: without write access the records are restored
    // whether the form was accepted or cancelled.
    if (!canStore) {
        held.PutBack();
        return;
    }
    // Cancelled: the CTAPs' blocks go back to what is stored.
    if (!accepted) {
        // Sent before the stored data is read again below, starting from CTAP 1. The last argument
        // of GetPeriodData is true when the chain has no second record, matching what OpenForm
        // passes for a single CTAP.
        CTaxBusinessObjectBroker::Event(9, client->client_ref, client->chart_code, client->period_id);
        const CPeriodData first = GetPeriodData(client->client_ref, client->period_id, 1,
                                                static_cast<long>(client->trade_no),
                                                client->ctap_data == nullptr || client->ctap_data->next == nullptr);
        if (!CopyPeriodDataToCTAPPools(first, client, client->ctap_data))
            wp_messagebox(kTitle, "^eThe asset pools could not be put back.");
    }
}
