/*
 * Lets the user edit the four charity blocks of a CTAP's return on four tabs and puts them back
 * into the record. RunCharitiesCASCsUI builds the window, which opens and fills the pages, hands
 * three of them a pointer to the exemptions page and then processes input. On a page, LoadPage
 * copies a block from the record to the controls, SavePage copies it back and writes it, and ctap_
 * remembers whose figures the controls hold. The pages have separate pickers, so they can stand on
 * different CTAPs. Saving happens when a picker moves to another CTAP and, for all four pages,
 * after the window is confirmed. Captions, box numbers and visible rows are chosen again at every
 * load, by the edition of the return.
 */
#include "screens/pages/schedules/CharitiesUI.h"

#include <cstring>
#include <vector>

#include "bustax/validation.h"
#include "bustaxperiod/BusinessTypes.h"
#include "helpers/kqhelpers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "screens/client/PageForms.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

namespace {

constexpr unsigned kKeyF1 = 0x70;
// The F1 code with further bits set above it. key_pressed tells the two apart and passes 1 to
// wp_help for this one, 0 for the plain key.
constexpr unsigned kKeyF1Modified = 0x30070;
constexpr unsigned kKeyF8 = 0x77;
constexpr const char* kHelpName = "kelvctax";

// A caption and box number of a page row: set on the form by edition.
struct BoxLabelRow {
    // Null leaves the control's text as it stands. That suits the second amount of a pair, which
    // shares the caption of the first.
    const char* caption;
    long caption_control;
    // Null, or a control number of 0 below, means that the table sets no box number for the row.
    const char* box;
    long box_control;
    long field;
};

// Sets the texts a row gives and skips the rest: {nullptr, 0, "E1a", 10835, 10810} writes "E1a" to
// control 10835 and touches no caption. A skipped control keeps the text of the edition shown
// before, so LoadPage has to hide controls that the new edition does not use.
template <std::size_t N>
void ApplyRows(fp_FORM& form, const BoxLabelRow (&rows)[N]) {
    for (const BoxLabelRow& r : rows) {
        if (r.caption != nullptr && r.caption_control > 0) form.set_control_text(r.caption_control, r.caption);
        if (r.box != nullptr && r.box_control > 0) form.set_control_text(r.box_control, r.box);
    }
}

// The screens count CTAPs by their CTAPNo, while the record functions take the code this returns.
// Passing one where the other is expected compiles without complaint, as both are integers.
std::int32_t CodeOf(int ctap) {
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctap), false));
}

// Goes by the start day held in the return itself, and a CTAP without a return counts as the
// earlier edition. It governs the exclusive ticks and the refusal without a claim. The layout of
// the pages goes by CTAPStartsBeforeLegislationDate instead, so a change of edition rule has to
// consider both.
bool UsesPostApril2015Return(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr &&
           CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(r->company_information.ctap_start.GetDay());
}

// The record's texts are fixed arrays. strnlen stops at the terminator or at the array's size, so
// a text that fills its array without a terminator is not read past the end.
std::string TextOf(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// The content of a charity page keyed without the claim to exemption: the return's CT600E holds the charity's
// repayments and information only with the claim (its first part), which it cannot be made without. `field` is where
// the page keeps the focus; 0 when there is no content, the claim is made, or the CTAP's return is the earlier one.
long RefusedWithoutClaim(const CharityExemptionsUI* claim, int ctap, bool content, long field) {
    // One reason to let the page go is enough. The null test has to come before the call through
    // claim, which holds the exemptions page once the window has called SetClaim.
    if (!content || claim == nullptr || !UsesPostApril2015Return(CodeOf(ctap)) || claim->ClaimsExemption(ctap))
        return 0;
    wp_messagebox("Charities and CASCs",
                  "^eThe charity's information (CT600E) is filed with its claim to exemption: on the Claims to "
                  "Exemption tab tick \"The company was a charity/CASC and is claiming exemption from all tax on all "
                  "or part of its income and gains\" and one of the two statements under it (boxes E15 to E25). The "
                  "return cannot hold this page's figures without them.");
    // The callers hand this on as the result of field_exit, where a field number holds the focus
    // there and 0 lets the exit go on.
    return field;
}

// The list is filled before the selection, so that there is an entry for setSelectedCTAP to find.
// LoadPage then reads the CTAP back from the picker, which is why the pages call this first.
void StartPicker(fp_CTAPPICKER_FIELD& picker, CTAPNo ctap) {
    FillCTAPPeriodCombo(CodeOf(static_cast<int>(ctap)), picker);
    picker.setSelectedCTAP(static_cast<int>(ctap));
}

// Shows a text in a status list: its entry when the list holds it, else the text added as an entry of its own.
void SetComboText(fp_COMBO_FIELD& list, const std::string& text) {
    // An empty text means no status chosen, so the selection is removed and no blank entry is
    // added.
    if (text.empty()) {
        list.set_index(-1);
        return;
    }
    // get_text gives the selected entry, so the search has to move the selection along. On a match
    // it is already where it should be. Without one it is left on the last entry until the line
    // after the loop moves it.
    for (int i = 0; i < list.count(); ++i) {
        list.set_index(i);
        if (list.get_text() == text) return;
    }
    // Uses the index that add_string hands back, so the selection does not depend on where the
    // list places the new text.
    list.set_index(list.add_string(text));
}

// A picker without a selection gives a number of 0 or less, which becomes CTAP 1. Callers can
// therefore use the result without testing it.
int PickedCTAP(const fp_CTAPPICKER_FIELD& picker) {
    const int ctap = picker.getSelectedCTAP();
    return ctap > 0 ? ctap : 1;
}

// ---- Claims to exemption ----
constexpr long kExemptionsPicker = 10725;
constexpr long kReference = 10710;
constexpr long kRegistration = 10712;
constexpr long kClaimed = 10714;
constexpr long kAllExempt = 10715;
constexpr long kSomeNotExempt = 10716;
constexpr long kReturnDate = 10717;
// The constructor ties these three to the values 1, 2 and 3 of date_option_, and the same numbers
// are stored in the block's date_option. Renumbering the buttons would change the meaning of
// stored returns.
constexpr long kDateBlank = 10718, kDatePrinted = 10719, kDateManual = 10720;
constexpr long kSignatoryName = 10708;
constexpr long kSignatoryStatus = 10709;

const BoxLabelRow kExemptionsVersion3[] = {
    {"Charity/CASC repayment reference", 10711, "E5", 1018, kReference},
    {"Charity Commission registration number, or OSCR registration number", 10713, "E10", 1021, kRegistration},
    {"The company was a charity/CASC and is claiming\nexemption from all tax on all or part of its income and gains",
     10714, "E15", 1023, kClaimed},
    {"All income and gains are exempt from tax and have been,\nor will be, applied for charitable or qualifying "
     "purposes only",
     10715, "E20", 1029, kAllExempt},
    {"Some of the income and gains may not be exempt or have not been applied for charitable or qualifying purposes "
     "only, and I have completed form CT600",
     10716, "E25", 1031, kSomeNotExempt},
};
// The box numbers are null because these rows have none in this edition. The controls may still
// hold E5 to E25 from a CTAP shown before, and LoadPage hides them through kExemptionBoxControls.
const BoxLabelRow kExemptionsEarlier[] = {
    {"Charity repayment reference", 10711, nullptr, 1018, kReference},
    {"Charity commission registration number; or Scottish charity number", 10713, nullptr, 1021, kRegistration},
    {"The company was a charity and is claiming exemption from all tax on all\nor part of its income and gains", 10714,
     nullptr, 1023, kClaimed},
    {"All income and gains are exempt from tax and have been,\nor will be, applied for charitable purposes only", 10715,
     nullptr, 1029, kAllExempt},
    {"Some of the charity's income and gains may not be exempt\nor have not been applied for charitable purposes only, "
     "and\nhave completed form CT600",
     10716, nullptr, 1031, kSomeNotExempt},
};
// Controls shown for the version-3 layout and hidden for the earlier one. Five of them (1018,
// 1021, 1023, 1029, 1031) take their text from kExemptionsVersion3, and the other five come and go
// with them. A new box number needs an entry here as well as in the table.
constexpr long kExemptionBoxControls[] = {1018, 1019, 1021, 1020, 1023, 1022, 1029, 1028, 1031, 1030};

const fp_DIALOG_REGISTRATION kExemptionsDialog{{kCharityExemptionsDialog,
                                                "Claims to Exemption",
                                                {{kExemptionsPicker, "&Corporation Tax Accounting Period"},
                                                 {kReference, "Charity/CASC repayment reference"},
                                                 {kRegistration, "Registration number"},
                                                 {kClaimed, "Claiming exemption"},
                                                 {kAllExempt, "All income and gains are exempt"},
                                                 {kSomeNotExempt, "Some income and gains may not be exempt"},
                                                 {kDateBlank, "Leave the return date blank"},
                                                 {kDatePrinted, "Print the date on which the return is printed"},
                                                 {kDateManual, "Print the date given"},
                                                 {kReturnDate, "Return date"},
                                                 {kSignatoryName, "Name"},
                                                 {kSignatoryStatus, "Status"}}}};

// ---- Repayments ----
constexpr long kRepaymentsPicker = 10841;
// Pairs of income tax and transitional relief, in the order claimed, due, further, overclaimed.
// The arrays in LoadPage and SavePage and the indexes in ValidateRepayments rely on this order:
// index 3 is 10813, box E2b, transitional_due.
constexpr long kRepaymentFields[8] = {10809, 10810, 10812, 10813, 10816, 10817, 10820, 10822};
constexpr long kRepaymentTick = 10840;
const BoxLabelRow kRepaymentsEarlier[] = {
    {"Amount already claimed in period", 10808, "E1", 10825, 10809},
    {nullptr, 0, "E1a", 10835, 10810},
    {"Total repayment/payment due", 10811, "E2", 10827, 10812},
    {nullptr, 0, "E2b", 10836, 10813},
    {"Further repayment/payment due", 10815, "E3", 10833, 10816},
    {nullptr, 0, "E3c", 10837, 10817},
    {"Amounts overclaimed in period", 10819, "E4", 10834, 10820},
    {nullptr, 0, "E4d", 10838, 10822},
    {"E3/E3c included on R68?", 102, nullptr, 0, 10840},
};
// One row is enough, because the amounts and their captions are hidden in this edition. It reuses
// caption 102, so the same tick asks a different question here than in the earlier table.
const BoxLabelRow kRepaymentsVersion3[] = {
    {"Tick the box if during the period covered by these supplementary pages you have over claimed tax", 102, nullptr, 0,
     10840},
};

// The text of 102 is a starting value, since both repayment tables replace it at load. The text
// "E45" of 10843 is set here and in neither table, and LoadPage just shows or hides it.
const fp_DIALOG_REGISTRATION kRepaymentsDialog{{kCharityRepaymentsDialog,
                                                "Repayments",
                                                {{kRepaymentsPicker, "&Corporation Tax Accounting Period"},
                                                 {10809, "Income tax: amount already claimed in period"},
                                                 {10810, "Transitional relief: amount already claimed in period"},
                                                 {10812, "Income tax: total repayment/payment due"},
                                                 {10813, "Transitional relief: total repayment/payment due"},
                                                 {10816, "Income tax: further repayment/payment due"},
                                                 {10817, "Transitional relief: further repayment/payment due"},
                                                 {10820, "Income tax: amounts overclaimed in period"},
                                                 {10822, "Transitional relief: amounts overclaimed in period"},
                                                 {kRepaymentTick, "Over claimed tax"},
                                                 {102, "E3/E3c included on R68?", fp_CONTROL_KIND::Static},
                                                 {10842, "", fp_CONTROL_KIND::Static},
                                                 {10843, "E45", fp_CONTROL_KIND::Static}}}};

// ---- Income and expenditure ----
constexpr long kIncomePicker = 10973;
// In block order; the totals are the tenth and the last.
constexpr long kIncomeFields[17] = {10909, 10939, 10912, 10914, 10916, 10918, 10920, 10922, 10924,
                                    10938, 10927, 10929, 10931, 10933, 10935, 10937, 10975};
// Index 9 of kIncomeFields, with the other total at index 16. RecalculateTotals sums the ranges
// around these two positions, so inserting a field in the array means changing its loops too.
constexpr long kTotalIncome = 10938;
constexpr long kTotalExpenditure = 10975;
constexpr long kTurnover = 10909, kLandIncome = 10912, kTradingCosts = 10927, kLandCosts = 10929;

// Has no row for the deed of covenant (10914), which this edition does not ask for. LoadPage hides
// its whole group.
const BoxLabelRow kIncomeVersion3[] = {
    {"Total turnover from exempt charitable trading activities", 10907, "E50", 10948, 10909},
    {"Investment income", 10910, "E55", 10960, 10939},
    {"UK land and buildings", 10911, "E60", 10959, 10912},
    {"Gift Aid", 10915, "E65", 10949, 10916},
    {"Other charities", 10917, "E70", 10950, 10918},
    {"Gifts of shares or securities received", 10919, "E75", 10957, 10920},
    {"Gifts of real property received", 10921, "E80", 10956, 10922},
    {"Other sources", 10923, "E85", 10955, 10924},
    {"Total", 10966, "E90", 10974, 10938},
    {"Trading costs in relation to exempt charitable activities", 10926, "E95", 10954, 10927},
    {"UK land and buildings costs in relation to exempt charitable activities", 10928, "E100", 10953, 10929},
    {"All general administration/governance costs", 10930, "E105", 10952, 10931},
    {"All grants and donations made within the UK", 10932, "E110", 10951, 10933},
    {"All grants and donations made outside the UK", 10934, "E115", 10942, 10935},
    {"Other expenditure", 10936, "E120", 10941, 10937},
    {"Total", 10976, "E125", 10978, 10975},
};
// Has no rows for the two totals, whose groups are hidden in this edition. They are still added up
// and stored with the block.
const BoxLabelRow kIncomeEarlier[] = {
    {"Total turnover", 10907, "E5", 10948, 10909},
    {"Investment income", 10910, "E6", 10960, 10939},
    {"UK land and buildings", 10911, "E7", 10959, 10912},
    {"Deed of covenant", 10913, "E8", 10958, 10914},
    {"Gift aid or millennium gift aid", 10915, "E9", 10949, 10916},
    {"Other charities", 10917, "E10", 10950, 10918},
    {"Gifts of shares", 10919, "E11", 10957, 10920},
    {"Gifts of real property", 10921, "E12", 10956, 10922},
    {"Other sources", 10923, "E13", 10955, 10924},
    {"Trading costs", 10926, "E14", 10954, 10927},
    {"UK land and buildings", 10928, "E15", 10953, 10929},
    {"All general administration costs", 10930, "E16", 10952, 10931},
    {"All grants and donations made within the UK", 10932, "E17", 10951, 10933},
    {"All grants and donations made outside the UK", 10934, "E18", 10942, 10935},
    {"Other expenditure", 10936, "E19", 10941, 10937},
};

const fp_DIALOG_REGISTRATION kIncomeDialog{{kCharityIncomeExpenditureDialog,
                                            "Income and Expenditure ",
                                            {{kIncomePicker, "&Corporation Tax Accounting Period"},
                                             {10909, "Turnover"},
                                             {10939, "Investment income"},
                                             {10912, "UK land and buildings"},
                                             {10914, "Deed of covenant"},
                                             {10916, "Gift Aid"},
                                             {10918, "Other charities"},
                                             {10920, "Gifts of shares or securities"},
                                             {10922, "Gifts of real property"},
                                             {10924, "Other sources"},
                                             {10938, "Total income"},
                                             {10927, "Trading costs"},
                                             {10929, "UK land and buildings costs"},
                                             {10931, "General administration costs"},
                                             {10933, "Grants and donations made within the UK"},
                                             {10935, "Grants and donations made outside the UK"},
                                             {10937, "Other expenditure"},
                                             {10975, "Total expenditure"}}}};

// ---- Assets ----
constexpr long kAssetsPicker = 11060;
// In block order: four disposals, then six held.
constexpr long kAssetFields[10] = {11011, 11012, 11013, 11014, 11024, 11015, 11016, 11023, 11017, 11018};
// The tick and the value of kNonQualifying exclude each other. field_pushed clears and locks the
// value when the tick is set, and field_exit clears and disables the tick when a value is keyed.
constexpr long kQualifying = 11022;
constexpr long kNonQualifying = 11026;
constexpr long kControlled = 11020;

// Disposals and holdings stand side by side under one caption, so the second row of a pair has a
// null caption: 11103 captions both E130 and E135. The tick's E180 has box control 0 here because
// its text sits in control 11055, which LoadPage shows or hides.
const BoxLabelRow kAssetsVersion3[] = {
    {"Tangible fixed assets", 11103, "E130", 11029, 11011},
    {nullptr, 0, "E135", 11040, 11024},
    {"UK investments (excluding controlled companies)", 11004, "E140", 11042, 11012},
    {nullptr, 0, "E145", 11039, 11015},
    {"Shares in, and loans to, controlled companies", 11005, "E150", 11032, 11013},
    {nullptr, 0, "E155", 11038, 11016},
    {"Overseas investments", 11006, "E160", 11041, 11014},
    {nullptr, 0, "E165", 11037, 11023},
    {"Loans and non trade debtors", 11007, "E170", 11036, 11017},
    {"Other current assets", 11008, "E175", 11035, 11018},
    {"Tick the box if Qualifying investments and loans", 11059, "E180", 0, 11022},
    {"Value of any non-qualifying investments and loans", 11009, "E185", 11034, 11026},
    {"Number of subsidiary or associated companies the charity controls at the end of the period.\nExclude companies "
     "that were dormant throughout the period",
     11010, "E190", 11033, 11020},
};
const BoxLabelRow kAssetsEarlier[] = {
    {"Tangible fixed assets", 11103, "E20", 11029, 11011},
    {nullptr, 0, "E20a", 11040, 11024},
    {"UK investments (excluding controlled companies)", 11004, "E21", 11042, 11012},
    {nullptr, 0, "E21b", 11039, 11015},
    {"Shares in, and loans to, controlled companies", 11005, "E22", 11032, 11013},
    {nullptr, 0, "E22c", 11038, 11016},
    {"Overseas investments", 11006, "E23", 11041, 11014},
    {nullptr, 0, "E23d", 11037, 11023},
    {"Loans and non trade debtors", 11007, "E24e", 11036, 11017},
    {"Other current assets", 11008, "E25f", 11035, 11018},
    {"All investments and loans made in period\nwere qualifying investments or loans within\nPart I or II of Sch 20 "
     "ICTA 1988",
     11059, nullptr, 0, 11022},
    {"Value of any non-qualifying investments and loans", 11009, "E27", 11034, 11026},
    {"Number of subsidiary or associated companies the charity controls at the end of the period", 11010, "E28", 11033,
     11020},
};

const fp_DIALOG_REGISTRATION kAssetsDialog{{kCharityAssetsDialog,
                                            "Charity Assets ",
                                            {{kAssetsPicker, "&Corporation Tax Accounting Period"},
                                             {11011, "Tangible fixed assets: disposals in period"},
                                             {11024, "Tangible fixed assets: held at the end of the period"},
                                             {11012, "UK investments: disposals in period"},
                                             {11015, "UK investments: held at the end of the period"},
                                             {11013, "Controlled companies: disposals in period"},
                                             {11016, "Controlled companies: held at the end of the period"},
                                             {11014, "Overseas investments: disposals in period"},
                                             {11023, "Overseas investments: held at the end of the period"},
                                             {11017, "Loans and non trade debtors"},
                                             {11018, "Other current assets"},
                                             {kQualifying, "Qualifying investments and loans"},
                                             {kNonQualifying, "Value of any non-qualifying investments and loans"},
                                             {kControlled, "Number of companies the charity controls"},
                                             {11054, "", fp_CONTROL_KIND::Static},
                                             {11055, "E180", fp_CONTROL_KIND::Static}}}};

// 1 and 2 are the standard Windows numbers for the OK and Cancel buttons.
const fp_DIALOG_REGISTRATION kContainerDialog{{kCharitiesCASCsDialog,
                                               "Charities and CASCs (CT600E) ",
                                               {{23505, "Tabs", fp_CONTROL_KIND::Static}, {1, "OK"}, {2, "Cancel"}}}};

}  // namespace

// ======================================================================================================================
// Claims to exemption
// ======================================================================================================================

CharityExemptionsUI::CharityExemptionsUI(const PMCO_INT_REF& client, std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kCharityExemptionsDialog),
      client_(client),
      start_ctap_(ctap),
      picker_(kExemptionsPicker, 0, 0, false),
      reference_(kReference, 256),
      registration_(kRegistration, 256),
      claimed_(kClaimed),
      all_exempt_(kAllExempt),
      some_not_exempt_(kSomeNotExempt),
      date_(kReturnDate),
      blank_(kDateBlank, 1, date_option_),
      printed_(kDatePrinted, 2, date_option_),
      manual_(kDateManual, 3, date_option_),
      name_(kSignatoryName, 40),
      status_(kSignatoryStatus, 40, 2048) {
    // Choosing another CTAP is a move and not an edit, so it must not mark the page as changed.
    inhibit_form_data_changed_for_field(kExemptionsPicker);
}

CharityExemptionsUI::~CharityExemptionsUI() = default;

long CharityExemptionsUI::PickerFieldId() { return kExemptionsPicker; }

// The window has to be open before the fields are filled, and the picker has to be set before
// LoadPage, which takes its CTAP from it.
void CharityExemptionsUI::InitialisePage() {
    if (!is_open()) open(true);
    StartPicker(picker_, start_ctap_);
    LoadPage();
}

// A ticked box a clears b and locks it, and an unticked a opens b again. It works one way per
// call, so a caller that does not know which box is set has to call it both ways round. On the
// earlier return it does nothing, and both may be ticked.
void CharityExemptionsUI::ExclusiveTicks(fp_TICK_FIELD& a, fp_TICK_FIELD& b) {
    if (!UsesPostApril2015Return(CodeOf(ctap_))) return;
    if (a.get()) {
        b.set(false);
        b.disable();
    } else {
        b.enable(true);
    }
}

// The date can be keyed just when option 3, the date given, is chosen.
void CharityExemptionsUI::EnableDate() { date_.enable(date_option_.get() == 3); }

// Fills the controls for the CTAP in the picker. It replaces whatever they hold, so unsaved
// entries have to be stored before it is called.
void CharityExemptionsUI::LoadPage() {
    // From here on ctap_ names the CTAP whose figures are in the controls. SavePage goes by it and
    // not by the picker, which already shows the new CTAP while the old one is being saved.
    ctap_ = PickedCTAP(picker_);
    const std::int32_t code = CodeOf(ctap_);
    static_cast<void>(ReadCharityExemptions(code, false));  // always 1
    static_cast<void>(ReadDeclaration(code));                // the declaration's date, for a date never given
    const CT600Struct* r = GetCT600StructForCTAP(code);
    // Without a return the block is all zeros, so the page comes up empty instead of keeping the
    // figures of the CTAP before.
    const CharityExemptionsBlock b = r != nullptr ? CharityExemptionsOf(*r) : CharityExemptionsBlock{};
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    if (earlier) ApplyRows(*this, kExemptionsEarlier);
    else ApplyRows(*this, kExemptionsVersion3);
    for (long id : kExemptionBoxControls) show_field(id, !earlier);
    reference_.set(TextOf(b.repayment_reference, sizeof b.repayment_reference));
    registration_.set(TextOf(b.registration_number, sizeof b.registration_number));
    claimed_.set(b.exemption_claimed != 0);
    all_exempt_.set(b.all_exempt != 0);
    some_not_exempt_.set(b.some_not_exempt != 0);
    // A stored option outside 1 to 3, such as the 0 SavePage writes for none chosen, leaves the
    // three buttons unset.
    if (b.date_option >= 1 && b.date_option <= 3) date_option_.set(b.date_option);
    else
        for (fp_RADIO_FIELD* radio : {&blank_, &printed_, &manual_}) radio->set(false);
    if (b.return_date == 0 && b.date_option == 0 && r != nullptr) {
        // Never given: the declaration's date, open to keying while the declaration leaves its date blank.
        date_.set(static_cast<long>(r->declaration.date.GetDay()));
        date_.enable(r->declaration.blank_date != 0);
    } else {
        date_.set(static_cast<long>(b.return_date));
        EnableDate();
    }
    name_.set(TextOf(b.name, sizeof b.name));
    // The list is built afresh at every load, so a status that SetComboText added for one CTAP is
    // not offered for the next.
    status_.clear();
    for (const char* s : {"COMPANY AGENT", "LIQUIDATOR", "COMPANY SECRETARY", "DIRECTOR"}) status_.add_string(s);
    SetComboText(status_, TextOf(b.status, sizeof b.status));
    // Both directions are needed. With just the second box ticked, the first call leaves it open
    // and the second locks the first box. If a stored block has both ticked, the first call clears
    // the second box, so "all exempt" wins.
    ExclusiveTicks(all_exempt_, some_not_exempt_);
    ExclusiveTicks(some_not_exempt_, all_exempt_);
    // For a charity client the registration number is shown and not keyed here, and
    // ValidateReferences leaves out its checks in the same case, since the user could not correct
    // it on this page.
    registration_.set_flag_display_only(LoadedClientIsCharity());
}

// Copies the controls to the record of ctap_ and writes it. False means the write failed, and the
// caller then keeps the page where it is or reports it.
bool CharityExemptionsUI::SavePage() {
    const std::int32_t code = CodeOf(ctap_);
    CT600Struct* r = GetCT600StructForCTAP(code);
    // With no return there is nothing to store. True lets the picker move on instead of holding
    // the user on this CTAP.
    if (r == nullptr) return true;
    // The block is built from nothing and just the loaded mark is carried over. A member added to
    // it later would be zeroed at every save unless it is copied here too. The other three pages
    // start from the stored block instead.
    CharityExemptionsBlock b{};
    b.loaded = CharityExemptionsOf(*r).loaded;
    CopyFixedText(b.repayment_reference, sizeof b.repayment_reference, reference_.get());
    CopyFixedText(b.registration_number, sizeof b.registration_number, registration_.get());
    b.exemption_claimed = claimed_.get() ? 1 : 0;
    b.all_exempt = all_exempt_.get() ? 1 : 0;
    b.some_not_exempt = some_not_exempt_.get() ? 1 : 0;
    const long option = date_option_.get();
    // Keeps the stored option within 0 to 3, with 0 for no button chosen, which LoadPage reads in
    // the same way.
    b.date_option = option >= 1 && option <= 3 ? static_cast<std::uint16_t>(option) : 0;
    // Stores the date the field shows, even one that LoadPage took from the declaration. At the
    // next load a date that is not 0 then counts as given, and the declaration is no longer
    // consulted.
    b.return_date = static_cast<std::uint32_t>(date_.get().GetDay());
    CopyFixedText(b.name, sizeof b.name, name_.get());
    CopyFixedText(b.status, sizeof b.status, status_.get_text());
    // The write function gets nothing but the code, so the block has to be in the record before it
    // is called.
    SetCharityExemptions(*r, b);
    return WriteCharityExemptions(code);
}

// Empties the controls and leaves the record alone until the next SavePage. The picker and the
// three date options keep their setting.
void CharityExemptionsUI::ClearPage() {
    reference_.set("");
    registration_.set("");
    name_.set("");
    SetComboText(status_, "");
    claimed_.set(false);
    all_exempt_.set(false);
    some_not_exempt_.set(false);
    date_.set(0L);
}

// Returns 0 when the references pass, else the field to go back to. The four checks are made
// before any message, so the user sees every failed one in a single box.
long CharityExemptionsUI::ValidateReferences(const std::string& reference, const std::string& registration) {
    const bool charity = LoadedClientIsCharity();
    // Here and in the array, "charity ||" makes the two registration checks pass for a charity
    // client without running them.
    const bool checks[4] = {CValidation::ValidateCharityCASCRepaymentReferenceLength(reference),
                            CValidation::ValidateCharityCASCRepaymentReference(reference),
                            charity || CValidation::ValidateCCRNumberLength(registration),
                            charity || CValidation::ValidateCCRNumber(registration)};
    // Message strings in the order of checks. If the first and the last check fail, the box shows
    // strings 466 and 467 under the heading string 451.
    const std::uint32_t lines[4] = {466, 604, 596, 467};
    std::string text = CStringTableDEvu::GetString(451).c_str();
    bool failed = false;
    for (int i = 0; i < 4; ++i)
        if (!checks[i]) {
            text += "\n";
            text += CStringTableDEvu::GetString(lines[i]).c_str();
            failed = true;
        }
    if (!failed) return 0;
    wp_messagebox(CStringTableDEvu::GetString(143).c_str(), text.c_str());
    // The registration number takes the focus when it has failed, even if the reference has failed
    // as well.
    return (!checks[2] || !checks[3]) ? kRegistration : kReference;
}

// Tells the other pages whether the claim for a CTAP is complete: the claim itself and at least
// one of the two statements. The claim box alone is not enough.
bool CharityExemptionsUI::ClaimsExemption(int ctap) const {
    // For the CTAP on this page the ticks as they stand are used, so a claim just made counts
    // before it is saved. The other pages may stand on a different CTAP, and for that one the
    // record is asked.
    if (ctap == ctap_) return claimed_.get() && (all_exempt_.get() || some_not_exempt_.get());
    const CT600Struct* r = GetCT600StructForCTAP(CodeOf(ctap));
    if (r == nullptr) return false;
    const CharityExemptionsBlock b = CharityExemptionsOf(*r);
    return b.exemption_claimed == 1 && (b.all_exempt == 1 || b.some_not_exempt == 1);
}

// Returns 0 to let the exit go on, or the number of a field to put the focus on. The ticks, the
// date options and the picker are dealt with first, and the checks for the form exit come last.
long CharityExemptionsUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kAllExempt) {
        ExclusiveTicks(all_exempt_, some_not_exempt_);
        return 0;
    }
    if (field == kSomeNotExempt) {
        ExclusiveTicks(some_not_exempt_, all_exempt_);
        return 0;
    }
    if (field == kDateBlank || field == kDatePrinted || field == kDateManual) {
        // Only pressing a button can change the option, so passing through one leaves the date
        // field as LoadPage set it.
        if (exitCode == FP_EXIT_PUSHED) EnableDate();
        return 0;
    }
    if (field == kExemptionsPicker) {
        // Moving to another CTAP checks and saves the old page before it loads the new one,
        // because LoadPage overwrites the controls.
        const int chosen = PickedCTAP(picker_);
        if (chosen == ctap_) return 0;
        if (ValidateReferences(reference_.get(), registration_.get()) != 0) {
            // The entries still belong to ctap_, so after a failed check or save the picker goes
            // back to it. Otherwise the page would show one CTAP's name over another's figures.
            picker_.setSelectedCTAP(ctap_);
            return kExemptionsPicker;
        }
        if (!SavePage()) {
            picker_.setSelectedCTAP(ctap_);
            return kExemptionsPicker;
        }
        // The edits have just been stored, so the page starts the new CTAP as unchanged.
        set_form_data_changed(false);
        LoadPage();
        return 0;
    }
    if (exitCode != FP_EXIT_FORM) return 0;
    if (const long at = ValidateReferences(reference_.get(), registration_.get()); at != 0) return at;
    // The two questions that follow are put just for a client with a charity chart of accounts who
    // has keyed a reference or a registration number.
    const bool charityChart = IsCharityBaseChart(g_CTaxCurrency.base_chart);
    const bool anyReference = !reference_.get().empty() || !registration_.get().empty();
    if (charityChart && !claimed_.get() && anyReference) {
        wp_messagebox("ORBA Vazivudi Rur",
                      "The box \"The company was a charity / CASC and is claiming exemption from all tax on all or part "
                      "of its income and gain\" needs to be selected.\nPlease tick the box.");
        // Sets the tick for the user and still stops the exit. With a reference keyed and nothing
        // ticked, a first OK ticks the claim, and a second one passes this check and stops at the
        // missing statement below.
        claimed_.set(true);
        return kClaimed;
    }
    if (charityChart && !all_exempt_.get() && !some_not_exempt_.get() && anyReference) {
        wp_messagebox("ORBA Vazivudi Rur",
                      "Please tick one of the following boxes;\n\n- All income and gains are exempt from tax and have "
                      "been, or will be, applied for charitable or qualifying purposes only\n\n- Some of the income and "
                      "gains may not be exempt or have not been applied for charitable or qualifying purposes only, and "
                      "I have completed form CT600");
        // Moves the focus to the first statement without ticking it, as just the user can say
        // which of the two is true.
        return kAllExempt;
    }
    return 0;
}

// ======================================================================================================================
// Repayments
// ======================================================================================================================

CharityRepaymentsUI::CharityRepaymentsUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kCharityRepaymentsDialog),
      start_ctap_(ctap),
      picker_(kRepaymentsPicker, 0, 0, false),
      amounts_{fp_MONEY_FIELD(kRepaymentFields[0], 15, 0, 0x20), fp_MONEY_FIELD(kRepaymentFields[1], 15, 0, 0x20),
               fp_MONEY_FIELD(kRepaymentFields[2], 15, 0, 0x20), fp_MONEY_FIELD(kRepaymentFields[3], 15, 0, 0x20),
               fp_MONEY_FIELD(kRepaymentFields[4], 15, 0, 0x20), fp_MONEY_FIELD(kRepaymentFields[5], 15, 0, 0x20),
               fp_MONEY_FIELD(kRepaymentFields[6], 15, 0, 0x20), fp_MONEY_FIELD(kRepaymentFields[7], 15, 0, 0x20)},
      tick_(kRepaymentTick),
      section_({10808, 10825, 10824, 10809, 10835, 10830, 10810, 10811, 10827, 10826, 10812,
                10836, 10831, 10813, 10815, 10833, 10828, 10816, 10837, 10839, 10817, 10819,
                10834, 10829, 10820, 10838, 10832, 10822, 10823, 10821, 10814, 10818}) {
    inhibit_form_data_changed_for_field(kRepaymentsPicker);
}

// Pairs with Initialise in InitialisePage. The body of a destructor runs before the members and
// the form beneath them are destroyed, so the group is still whole here.
CharityRepaymentsUI::~CharityRepaymentsUI() { section_.Uninitialise(); }

long CharityRepaymentsUI::PickerFieldId() { return kRepaymentsPicker; }

void CharityRepaymentsUI::InitialisePage() {
    if (!is_open()) open(true);
    // The group takes the window's handle, so the form has to be open by now, and LoadPage shows
    // or hides the group right after.
    section_.Initialise(window());
    for (fp_MONEY_FIELD& f : amounts_) f.set_flag_no_negatives(true);
    StartPicker(picker_, start_ctap_);
    LoadPage();
}

void CharityRepaymentsUI::LoadPage() {
    ctap_ = PickedCTAP(picker_);
    const std::int32_t code = CodeOf(ctap_);
    static_cast<void>(ReadCharityRepayments(code, false));  // always 1
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const CharityRepaymentsBlock b = r != nullptr ? CharityRepaymentsOf(*r) : CharityRepaymentsBlock{};
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    // The earlier edition shows the eight amounts. The version-3 one hides them and keeps the tick
    // with a new caption.
    if (earlier) {
        ApplyRows(*this, kRepaymentsEarlier);
        section_.Show();
    } else {
        ApplyRows(*this, kRepaymentsVersion3);
        section_.Hide();
    }
    show_field(10842, !earlier);
    show_field(10843, !earlier);
    // In the order of kRepaymentFields. Hidden amounts are filled as well, so saving a version-3
    // page writes back what was stored and does not replace it with zeros.
    const double values[8] = {b.income_tax_claimed,     b.transitional_claimed,    b.income_tax_due,
                              b.transitional_due,       b.income_tax_further,      b.transitional_further,
                              b.income_tax_overclaimed, b.transitional_overclaimed};
    for (int i = 0; i < 8; ++i) amounts_[i].set(values[i]);
    // One stored mark serves both questions: amounts included in the earlier edition, tax over
    // claimed in version 3.
    tick_.set(b.included_or_over_claimed != 0);
}

bool CharityRepaymentsUI::SavePage() {
    const std::int32_t code = CodeOf(ctap_);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    // Starts from the stored block, so a member that has no control on this page keeps its value.
    CharityRepaymentsBlock b = CharityRepaymentsOf(*r);
    // Same order as the values in LoadPage. The two lists and kRepaymentFields have to be changed
    // together, or amounts would be saved under the wrong box.
    double* targets[8] = {&b.income_tax_claimed,     &b.transitional_claimed,    &b.income_tax_due,
                          &b.transitional_due,       &b.income_tax_further,      &b.transitional_further,
                          &b.income_tax_overclaimed, &b.transitional_overclaimed};
    for (int i = 0; i < 8; ++i) *targets[i] = amounts_[i].get();
    b.included_or_over_claimed = tick_.get() ? 1 : 0;
    SetCharityRepayments(*r, b);
    return WriteCharityRepayments(code);
}

// Clears the amounts whether they are shown or not, so on a version-3 CTAP hidden amounts go too
// at the next save.
void CharityRepaymentsUI::ClearPage() {
    for (fp_MONEY_FIELD& f : amounts_) f.set(0);
    tick_.set(false);
}

// Checks the earlier edition's boxes against each other and returns the field to complete, or 0.
// It stops at the first failure, unlike ValidateReferences. The version-3 page does not show these
// amounts, so there is nothing to check.
long CharityRepaymentsUI::ValidateRepayments() {
    if (!CTAPStartsBeforeLegislationDate(CodeOf(ctap_))) return 0;
    const double e1 = amounts_[0].get(), e1a = amounts_[1].get(), e2 = amounts_[2].get(), e2b = amounts_[3].get();
    const double e3 = amounts_[4].get(), e3c = amounts_[5].get(), e4 = amounts_[6].get(), e4d = amounts_[7].get();
    // Shows the message and hands back the field, so a failed check can be a single return.
    auto refuse = [](const char* text, long field) {
        wp_messagebox("Error", text);
        return field;
    };
    // More due than already claimed needs a further repayment. With E1 at 100, E2 at 150 and E3
    // empty the exit stops at E3 (10816). Any amount other than zero in E3 passes, as it is not
    // compared with the difference of 50.
    if (kqdoubcmp(e2, e1) > 0 && kqdoubcmp(e3, 0.0) == 0)
        return refuse("Box E3 must be completed if Box E2 is greater than Box E1. Please complete E3 accordingly.",
                      10816);
    if (kqdoubcmp(e2b, e1a) > 0 && kqdoubcmp(e3c, 0.0) == 0)
        return refuse("Box E3c must be completed if Box E2b is greater than Box E1a. Please complete E3c accordingly.",
                      10817);
    // The opposite case: E1 at 150 and E2 at 100 means too much was claimed, so E4 must be filled.
    // E1 equal to E2 asks for neither box.
    if (kqdoubcmp(e1, e2) > 0 && kqdoubcmp(e4, 0.0) == 0)
        return refuse("Box E4 must be completed if Box E1 is greater than Box E2. Please complete E4 accordingly.",
                      10820);
    if (kqdoubcmp(e1a, e2b) > 0 && kqdoubcmp(e4d, 0.0) == 0)
        return refuse("Box E4d must be completed if Box E1a is greater than Box E2b. Please complete E4d accordingly.",
                      10822);
    // The tick says that E3 or E3c is included elsewhere, which makes no sense with both at zero.
    if (tick_.get() && kqdoubcmp(e3, 0.0) == 0 && kqdoubcmp(e3c, 0.0) == 0)
        return refuse("E3/E3c Included amounts' can only be 'Yes' if either Box E3 or Box E3c is completed. Please "
                      "complete either E3 or E3c accordingly.",
                      kRepaymentTick);
    return 0;
}

long CharityRepaymentsUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kRepaymentsPicker) {
        if (PickedCTAP(picker_) == ctap_) return 0;
        // SavePage still goes to the old CTAP, since ctap_ changes in LoadPage. If the write fails
        // the picker returns to the old CTAP and the entries stay on the screen.
        if (!SavePage()) {
            picker_.setSelectedCTAP(ctap_);
            return kRepaymentsPicker;
        }
        set_form_data_changed(false);
        LoadPage();
        return 0;
    }
    if (exitCode != FP_EXIT_FORM) return 0;
    if (const long at = ValidateRepayments(); at != 0) return at;
    bool content = tick_.get();
    for (const fp_MONEY_FIELD& f : amounts_) content = content || f.get() != 0.0;
    // The focus goes to the tick because it is the one entry field that both editions show. The
    // amounts may be hidden.
    return RefusedWithoutClaim(claim_, ctap_, content, kRepaymentTick);
}

// ======================================================================================================================
// Income and expenditure
// ======================================================================================================================

CharityIncomeExpenditureUI::CharityIncomeExpenditureUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kCharityIncomeExpenditureDialog),
      start_ctap_(ctap),
      picker_(kIncomePicker, 0, 0, false),
      amounts_{fp_MONEY_FIELD(kIncomeFields[0], 15, 2, 0x20),  fp_MONEY_FIELD(kIncomeFields[1], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[2], 15, 2, 0x20),  fp_MONEY_FIELD(kIncomeFields[3], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[4], 15, 2, 0x20),  fp_MONEY_FIELD(kIncomeFields[5], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[6], 15, 2, 0x20),  fp_MONEY_FIELD(kIncomeFields[7], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[8], 15, 2, 0x20),  fp_MONEY_FIELD(kIncomeFields[9], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[10], 15, 2, 0x20), fp_MONEY_FIELD(kIncomeFields[11], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[12], 15, 2, 0x20), fp_MONEY_FIELD(kIncomeFields[13], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[14], 15, 2, 0x20), fp_MONEY_FIELD(kIncomeFields[15], 15, 2, 0x20),
               fp_MONEY_FIELD(kIncomeFields[16], 15, 2, 0x20)},
      covenant_({10913, 10958, 10914, 10972}),
      total_income_({10966, 10974, 10938, 10969}),
      total_expenditure_({10976, 10978, 10975, 10977}) {
    inhibit_form_data_changed_for_field(kIncomePicker);
}

CharityIncomeExpenditureUI::~CharityIncomeExpenditureUI() {
    covenant_.Uninitialise();
    total_income_.Uninitialise();
    total_expenditure_.Uninitialise();
}

long CharityIncomeExpenditureUI::PickerFieldId() { return kIncomePicker; }

// Finds an amount by its control number. An unknown number gives the turnover field, so pass just
// numbers that are in kIncomeFields, as the calls here do.
fp_MONEY_FIELD& CharityIncomeExpenditureUI::Field(long id) {
    for (fp_MONEY_FIELD& f : amounts_)
        if (f.id() == id) return f;
    return amounts_[0];
}

void CharityIncomeExpenditureUI::InitialisePage() {
    if (!is_open()) open(true);
    // The three groups need the open window and have to be ready before LoadPage shows or hides
    // them.
    covenant_.Initialise(window());
    total_income_.Initialise(window());
    total_expenditure_.Initialise(window());
    for (fp_MONEY_FIELD& f : amounts_) f.set_flag_no_negatives(true);
    // The two totals are the sums of the rows above them: shown, not keyed.
    Field(kTotalIncome).set_flag_display_only();
    Field(kTotalExpenditure).set_flag_display_only();
    StartPicker(picker_, start_ctap_);
    LoadPage();
}

void CharityIncomeExpenditureUI::LoadPage() {
    ctap_ = PickedCTAP(picker_);
    const std::int32_t code = CodeOf(ctap_);
    static_cast<void>(ReadCharityIncomeExpenditure(code, false));  // always 1
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const CharityIncomeExpenditureBlock b = r != nullptr ? CharityIncomeExpenditureOf(*r)
                                                         : CharityIncomeExpenditureBlock{};
    // The deed of covenant exists in the earlier edition and the total boxes in version 3, so the
    // groups are switched in opposite directions.
    if (CTAPStartsBeforeLegislationDate(code)) {
        ApplyRows(*this, kIncomeEarlier);
        covenant_.Show();
        total_income_.Hide();
        total_expenditure_.Hide();
    } else {
        ApplyRows(*this, kIncomeVersion3);
        covenant_.Hide();
        total_income_.Show();
        total_expenditure_.Show();
    }
    double values[17];
    // Copies the block as 17 doubles in one go. It therefore has to begin with exactly the amounts
    // of kIncomeFields in that order. A member moved or inserted among them would shift figures
    // into other boxes without any error.
    std::memcpy(values, &b, sizeof values);
    for (int i = 0; i < 17; ++i) amounts_[i].set(values[i]);
    // Replaces the two totals just loaded with sums of the rows, so the screen agrees with itself
    // even where the stored totals do not.
    RecalculateTotals();
}

// Index 9 and index 16 are the totals and are left out of the sums, so repeated calls give the
// same result. Turnover of 100 and Gift Aid of 50 give an income of 150, however often it runs.
void CharityIncomeExpenditureUI::RecalculateTotals() {
    double income = 0;
    for (int i = 0; i < 9; ++i) income += amounts_[i].get();
    double expenditure = 0;
    for (int i = 10; i < 16; ++i) expenditure += amounts_[i].get();
    Field(kTotalIncome).set(income);
    Field(kTotalExpenditure).set(expenditure);
}

bool CharityIncomeExpenditureUI::SavePage() {
    const std::int32_t code = CodeOf(ctap_);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    CharityIncomeExpenditureBlock b = CharityIncomeExpenditureOf(*r);
    // The totals as the figures now add up: the field confirmed with OK may not have been left.
    RecalculateTotals();
    double values[17];
    for (int i = 0; i < 17; ++i) values[i] = amounts_[i].get();
    // Writes over the first 17 doubles and leaves anything behind them as it was stored. It relies
    // on the same layout as the copy in LoadPage.
    std::memcpy(&b, values, sizeof values);
    SetCharityIncomeExpenditure(*r, b);
    return WriteCharityIncomeExpenditure(code);
}

// The totals are among these fields, so they become zero as well and need no new sum.
void CharityIncomeExpenditureUI::ClearPage() {
    for (fp_MONEY_FIELD& f : amounts_) f.set(0);
}

// Costs need income of the same kind beside them. The rule is the same for both editions and just
// the box numbers in the message differ.
long CharityIncomeExpenditureUI::ValidateIncomeExpenditure() {
    const bool earlier = CTAPStartsBeforeLegislationDate(CodeOf(ctap_));
    // Trading costs of 500 with a turnover of 0 are refused, and the focus goes to the turnover,
    // the box to be completed. Costs above the income pass.
    if (kqdoubcmp(Field(kTradingCosts).get(), 0.0) > 0 && kqdoubcmp(Field(kTurnover).get(), 0.0) == 0) {
        wp_messagebox("Error", earlier ? "Box E14 can only be completed if Box E5 is greater than 0 (zero). Please "
                                         "complete E5 accordingly."
                                       : "Box E50 must be greater than 0 (zero) if Box E95 is completed. Please "
                                         "complete E50 accordingly.");
        return kTurnover;
    }
    if (kqdoubcmp(Field(kLandCosts).get(), 0.0) > 0 && kqdoubcmp(Field(kLandIncome).get(), 0.0) == 0) {
        wp_messagebox("Error", earlier ? "Box E15 can only be completed if Box E7 is greater than 0 (zero). Please "
                                         "complete E7 accordingly."
                                       : "Box E60 must be greater than 0 (zero) if Box E100 is completed. Please "
                                         "complete E60 accordingly.");
        return kLandIncome;
    }
    return 0;
}

long CharityIncomeExpenditureUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    if (field == kIncomePicker) {
        if (PickedCTAP(picker_) == ctap_) return 0;
        if (!SavePage()) {
            picker_.setSelectedCTAP(ctap_);
            return kIncomePicker;
        }
        set_form_data_changed(false);
        LoadPage();
        return 0;
    }
    // Rounds the amount being left before it enters the sums below. The totals are left out
    // because they are worked out and not keyed.
    if (field != kTotalIncome && field != kTotalExpenditure)
        for (fp_MONEY_FIELD& f : amounts_)
            if (f.id() == field) f.set(kqround(f.get(), 0, 2));
    // Comes after the rounding, so the totals are made of the figures as shown. The form exit does
    // not pass here, which is why SavePage adds them up again.
    if (exitCode == FP_EXIT_LEFT) RecalculateTotals();
    if (exitCode != FP_EXIT_FORM) return 0;
    if (const long at = ValidateIncomeExpenditure(); at != 0) return at;
    bool content = false;
    for (const fp_MONEY_FIELD& f : amounts_) content = content || f.get() != 0.0;
    return RefusedWithoutClaim(claim_, ctap_, content, kTurnover);
}

// ======================================================================================================================
// Assets
// ======================================================================================================================

CharityAssetsUI::CharityAssetsUI(std::int32_t, std::int32_t, CTAPNo ctap)
    : fp_FORM(kCharityAssetsDialog),
      start_ctap_(ctap),
      picker_(kAssetsPicker, 0, 0, false),
      amounts_{fp_MONEY_FIELD(kAssetFields[0], 15, 0, 0x20), fp_MONEY_FIELD(kAssetFields[1], 15, 0, 0x20),
               fp_MONEY_FIELD(kAssetFields[2], 15, 0, 0x20), fp_MONEY_FIELD(kAssetFields[3], 15, 0, 0x20),
               fp_MONEY_FIELD(kAssetFields[4], 15, 0, 0x20), fp_MONEY_FIELD(kAssetFields[5], 15, 0, 0x20),
               fp_MONEY_FIELD(kAssetFields[6], 15, 0, 0x20), fp_MONEY_FIELD(kAssetFields[7], 15, 0, 0x20),
               fp_MONEY_FIELD(kAssetFields[8], 15, 0, 0x20), fp_MONEY_FIELD(kAssetFields[9], 15, 0, 0x20)},
      qualifying_(kQualifying),
      non_qualifying_(kNonQualifying, 15, 0, 0x20),
      controlled_(kControlled, 3) {
    inhibit_form_data_changed_for_field(kAssetsPicker);
}

CharityAssetsUI::~CharityAssetsUI() = default;

long CharityAssetsUI::PickerFieldId() { return kAssetsPicker; }

void CharityAssetsUI::InitialisePage() {
    if (!is_open()) open(true);
    StartPicker(picker_, start_ctap_);
    LoadPage();
}

// Fills the page for the picker's CTAP. It also sets the flags of the amounts, which the other
// pages with amounts do in InitialisePage.
void CharityAssetsUI::LoadPage() {
    ctap_ = PickedCTAP(picker_);
    const std::int32_t code = CodeOf(ctap_);
    static_cast<void>(ReadCharityAssets(code, false));  // always 1
    const CT600Struct* r = GetCT600StructForCTAP(code);
    const CharityAssetsBlock b = r != nullptr ? CharityAssetsOf(*r) : CharityAssetsBlock{};
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    if (earlier) ApplyRows(*this, kAssetsEarlier);
    else ApplyRows(*this, kAssetsVersion3);
    show_field(11054, !earlier);
    show_field(11055, !earlier);
    for (fp_MONEY_FIELD& f : amounts_) f.set_flag_no_negatives(true);
    non_qualifying_.set_flag_no_negatives(true);
    // In the order of kAssetFields, which differs from the order on the screen: index 4 is control
    // 11024 with tangible_held, though it stands beside index 0.
    const double values[10] = {b.tangible_disposals,  b.uk_investments_disposals,  b.controlled_companies_disposals,
                               b.overseas_disposals,  b.tangible_held,             b.uk_investments_held,
                               b.controlled_companies_held, b.overseas_held,       b.loans_and_debtors_held,
                               b.other_current_assets_held};
    for (int i = 0; i < 10; ++i) amounts_[i].set(values[i]);
    qualifying_.set(b.qualifying != 0);
    // Opens the tick, and two lines below the value, so that a lock left by the CTAP shown before
    // does not carry over.
    qualifying_.enable(true);
    non_qualifying_.set(b.non_qualifying_value);
    non_qualifying_.set_flag_display_only(false);
    controlled_.set(static_cast<long>(b.controlled_companies));
}

bool CharityAssetsUI::SavePage() {
    const std::int32_t code = CodeOf(ctap_);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    CharityAssetsBlock b = CharityAssetsOf(*r);
    // Same order as the values in LoadPage and as kAssetFields.
    double* targets[10] = {&b.tangible_disposals,  &b.uk_investments_disposals,  &b.controlled_companies_disposals,
                           &b.overseas_disposals,  &b.tangible_held,             &b.uk_investments_held,
                           &b.controlled_companies_held, &b.overseas_held,       &b.loans_and_debtors_held,
                           &b.other_current_assets_held};
    for (int i = 0; i < 10; ++i) *targets[i] = amounts_[i].get();
    b.qualifying = qualifying_.get() ? 1 : 0;
    b.non_qualifying_value = non_qualifying_.get();
    const long count = controlled_.get();
    // The stored count is unsigned, so a negative entry is saved as 0. A plain cast would turn -1
    // into 4294967295.
    b.controlled_companies = count > 0 ? static_cast<std::uint32_t>(count) : 0;
    SetCharityAssets(*r, b);
    return WriteCharityAssets(code);
}

void CharityAssetsUI::ClearPage() {
    for (fp_MONEY_FIELD& f : amounts_) f.set(0);
    non_qualifying_.set(0);
    controlled_.set(0);
    qualifying_.set(false);
}

long CharityAssetsUI::field_exit(long field, unsigned long*, int exitCode, bool&) {
    // Stands ahead of the branches by field because they return early. Were it last, confirming
    // the window from the non-qualifying value would skip the check for a claim.
    if (exitCode == FP_EXIT_FORM && field != kAssetsPicker) {
        bool content = qualifying_.get() || non_qualifying_.get() != 0.0 || controlled_.get() != 0;
        for (const fp_MONEY_FIELD& f : amounts_) content = content || f.get() != 0.0;
        if (const long at = RefusedWithoutClaim(claim_, ctap_, content, kAssetFields[0]); at != 0) return at;
    }
    if (field == kNonQualifying) {
        // A value above zero rules out the tick, so it is cleared and disabled. Setting the value
        // back to 0 opens the tick again but does not restore it.
        if (kqdoubcmp(non_qualifying_.get(), 0.0) > 0) {
            qualifying_.set(false);
            qualifying_.disable();
        } else {
            qualifying_.enable(true);
        }
        return 0;
    }
    if (field == kAssetsPicker) {
        if (PickedCTAP(picker_) == ctap_) return 0;
        if (!SavePage()) {
            picker_.setSelectedCTAP(ctap_);
            return kAssetsPicker;
        }
        set_form_data_changed(false);
        LoadPage();
    }
    return 0;
}

// The other half of the exclusion in field_exit. It acts on the press, so the value is cleared and
// locked as soon as the tick is set, without waiting for the focus to move.
long CharityAssetsUI::field_pushed(long field, bool&) {
    if (field != kQualifying) return 0;
    if (qualifying_.get()) {
        non_qualifying_.set(0);
        non_qualifying_.set_flag_display_only(true);
    } else {
        // Taking the tick away makes the value open to keying again. It stays at the 0 set when
        // the box was ticked, so an earlier amount has to be keyed anew.
        non_qualifying_.set_flag_display_only(false);
    }
    return 0;
}

// ======================================================================================================================
// The tabbed window
// ======================================================================================================================

CharitiesCASCsUI::CharitiesCASCsUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client,
                                   CTAPNo ctap, int firstTab, long startField)
    : fp_TABBED_FORM(kCharitiesCASCsDialog),
      exemptions_(client, periodId, periodStart, ctap),
      repayments_(periodId, periodStart, ctap),
      income_(periodId, periodStart, ctap),
      assets_(periodId, periodStart, ctap),
      period_id_(periodId),
      ctap_(static_cast<int>(ctap)),
      first_tab_(firstTab) {
    // The container has to be open before its pages are, and the pages are opened and loaded
    // before any of them is shown.
    open(true);
    exemptions_.InitialisePage();
    repayments_.InitialisePage();
    income_.InitialisePage();
    assets_.InitialisePage();
    // The three pages keep a pointer to a member of this same window. It has to be set before Run
    // starts processing, as without it their check for a claim lets everything pass.
    repayments_.SetClaim(&exemptions_);
    income_.SetClaim(&exemptions_);
    assets_.SetClaim(&exemptions_);
    fp_FORM* pages[4] = {&exemptions_, &repayments_, &income_, &assets_};
    // Tabs count from 1 and the array from 0: tab 3 gives pages[2], the income page. A tab outside
    // 1 to 4 ignores the start field, and the switch below then opens the exemptions page.
    if (startField != 0 && first_tab_ >= 1 && first_tab_ <= 4) pages[first_tab_ - 1]->start_processing_at_field(startField);
    // Claims the keys for this window, so that they reach key_pressed.
    takeover_key(kKeyF1);
    takeover_key(kKeyF1Modified);
    takeover_key(kKeyF8);
    show_container(1);
    switch (first_tab_) {
        case 2: set_page(&repayments_, CharityRepaymentsUI::PickerFieldId()); break;
        case 3: set_page(&income_, CharityIncomeExpenditureUI::PickerFieldId()); break;
        case 4: set_page(&assets_, CharityAssetsUI::PickerFieldId()); break;
        default: set_page(&exemptions_, CharityExemptionsUI::PickerFieldId()); break;
    }
}

CharitiesCASCsUI::~CharitiesCASCsUI() = default;

// Handles help and clearing for whichever page is in front.
long CharitiesCASCsUI::key_pressed(long, unsigned long& key, bool&, bool&, bool&) {
    const fp_FORM* page = current_page();
    if (key == kKeyF1 || key == kKeyF1Modified) {
        // The help topic is the dialog number of the page in front, or of the container when there
        // is no page.
        wp_help(window(), key == kKeyF1Modified ? 1 : 0, kHelpName,
                page != nullptr ? page->dialog_id() : dialog_id());
        // Setting the key to 0 marks it as used up, so nothing further acts on it.
        key = 0;
        return 0;
    }
    if (key == kKeyF8 && page != nullptr) {
        // The page in front is known by its base class, so its dialog number selects the member
        // whose ClearPage is called. Just that page is emptied and the other three keep their
        // entries.
        switch (page->dialog_id()) {
            case kCharityExemptionsDialog: exemptions_.ClearPage(); break;
            case kCharityRepaymentsDialog: repayments_.ClearPage(); break;
            case kCharityIncomeExpenditureDialog: income_.ClearPage(); break;
            case kCharityAssetsDialog: assets_.ClearPage(); break;
            default: break;
        }
    }
    return 0;
}

// False when the user cancels, and then no page is saved here. A CTAP left through a picker was
// stored at that moment and stays stored.
bool CharitiesCASCsUI::Run() {
    if (!process()) return false;
    bool ok = exemptions_.SavePage();
    // The call stands to the left of "&& ok" on purpose. The other way round, one failed save
    // would skip those of the pages after it.
    ok = repayments_.SavePage() && ok;
    ok = income_.SavePage() && ok;
    ok = assets_.SavePage() && ok;
    if (!ok) wp_messagebox("Charities and CASCs", "^eThe charities and CASCs pages could not all be saved.");
    // True says that the window was confirmed and not that every page was stored. A failed save is
    // reported in the message above.
    return true;
}

// The window lives for the length of this call. The constructor loads and shows the pages, Run
// processes and saves them, and the return destroys them, so nothing may keep a pointer to a page
// afterwards.
bool RunCharitiesCASCsUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                         int firstTab, long startField) {
    CharitiesCASCsUI window(periodId, periodStart, client, ctap, firstTab, startField);
    return window.Run();
}
