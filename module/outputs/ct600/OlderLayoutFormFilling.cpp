// The older main-return layout's own box groups: company information, summary, declaration, turnover, deductions
// from non-trade profits and the profits chargeable. They serve the printed facsimile only.
#include "outputs/ct600/OlderLayoutFormFilling.h"

#include <string>

#include "forms/oldforms.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600Page1.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "reportwriter/BoxHelper.h"

using namespace ct600pages;

namespace {

// Passed with each fetch as the source of its error report. The profits chargeable box shares the
// deductions name.
constexpr const char* kCompanySource = "CompanyInformationFormFilling";
constexpr const char* kSummarySource = "CT600Summary";
constexpr const char* kDeclarationSource = "DeclarationFormFilling";
constexpr const char* kTurnoverSource = "TurnoverFormFilling";
constexpr const char* kDeductionsSource = "DeductionsNonTradeFormFilling";
constexpr const char* kFormError = "CT600 Form Error";
// The summary's writes name the "Null" string as parent and element; the printed fill mode never uses them.
constexpr long kNullElement = 30511;
// These two codes decide the repayment tick: 22 sets it directly, while 24 leaves it to the
// repayment claims.
constexpr std::uint16_t kRepaymentYes = 22;
constexpr std::uint16_t kRepaymentComputed = 24;

// Ties a box of the layout to its slot in the array. The fetch uses all three fields, but the
// fillers know only the index, so an index can't change without the matching filler.
struct OlderBox {
    int index;
    long layout_box;
    const char* label;
};

constexpr OlderBox kCompanyBoxes[] = {
    {0, 120, "<Company Name>"},  {1, 121, "<Company Registration>"}, {2, 122, "<Company Reference>"},
    {3, 123, "<Company Address>"}, {4, 124, "<Period From>"},       {5, 125, "<Period To>"},
};
// In the order of their layout numbers; no box at index 13.
constexpr OlderBox kSummaryBoxes[] = {
    {0, 126, "<For This Period>"},  {1, 127, "<For Earlier Period>"}, {2, 128, "<Accounts for this period>"},
    {16, 129, "<Accounts reason>"}, {4, 130, "<CT600A>"},             {5, 131, "<CT600B>"},
    {6, 132, "<CT600C>"},           {14, 133, "<More than one return>"}, {15, 134, "<AITCS>"},
    {3, 135, "<Acounts for different period>"}, {7, 136, "<CT600D>"}, {8, 137, "<CT600E>"},
    {9, 138, "<CT600F>"},           {17, 140, "<140>"},               {10, 141, "<CT600G>"},
    {11, 142, "<CT600H>"},          {12, 143, "<CT600I>"},
};
// The layout numbers are not consecutive here, so the filler relies on the slots: date 0, name 1,
// status 2.
constexpr OlderBox kDeclarationBoxes[] = {{0, 139, "<Date>"}, {1, 150, "<Name>"}, {2, 151, "<Status>"}};
constexpr OlderBox kTurnoverBoxes[] = {{0, 311, "Turnover"}, {1, 312, "Banks etc"}};
// Slots 0 to 3 mean something else here than in the detailed table: slot 1 is the trading losses
// value here and box 20 there. Fetch and filler must therefore choose the same kind of return.
constexpr OlderBox kDeductionsShort[] = {
    {0, 426, "Trading Losses Tick"}, {1, 427, "Trading Losses value"}, {2, 430, "Profits before charges"},
    {3, 431, "Charges paid"},
};
// Slots follow the order of the filler's writes, not the layout numbers: layout box 760 sits at
// slot 2 between 720 and 721, and 734 at slot 8. Slot 11 is fetched but gets no value.
constexpr OlderBox kDeductionsDetailed[] = {
    {0, 719, "Box 19"},  {1, 720, "Box 20"},  {2, 760, "Box 147"}, {3, 721, "Box 21"},
    {4, 722, "Box 22"},  {5, 723, "Box 23"},  {6, 724, "Box 24"},  {7, 725, "Box 25"},
    {8, 734, "Box 734"}, {9, 726, "Box 26"},  {10, 727, "Box 27"}, {11, 728, "Box 28"},
    {12, 729, "Box 29"}, {13, 730, "Box 30"}, {14, 731, "Box 31"}, {15, 732, "Box 32"},
};

// Fetches every box of the table into its index. The first box the layout lacks is reported (message and error
// 701) and ends the fetch: false, and the filler does not run.
template <std::size_t N>
bool FetchAll(const OlderBox (&table)[N], TAXI_BOXDATA* boxes, const char* source) {
    // Boxes are fetched in table order, so that order decides which missing box is reported first.
    for (const OlderBox& b : table)
        if (!FetchFacsimileBox(b.layout_box, &boxes[b.index], b.label, kFormError, source, __LINE__)) return false;
    return true;
}

// Like FetchAll, but a missing box is reported and the fetch goes on: the filler runs with the boxes found.
template <std::size_t N>
void FetchEach(const OlderBox (&table)[N], TAXI_BOXDATA* boxes, const char* source) {
    for (const OlderBox& b : table)
        static_cast<void>(FetchFacsimileBox(b.layout_box, &boxes[b.index], b.label, kFormError, source, __LINE__));
}

// The index is used unchecked, and so is the array: the public fillers test for null before they
// call any of these helpers.
void Text(const std::string& text, TAXI_BOXDATA* boxes, int index) {
    static_cast<void>(CBoxHelper::String2Box(text.c_str(), &boxes[index], 0));
}
void Money(double amount, TAXI_BOXDATA* boxes, int index) {
    static_cast<void>(CBoxHelper::Money2Box(amount, &boxes[index]));
}
// An unset flag writes nothing, so the box keeps what it held; the fetch functions start from a
// zeroed array.
void BoxTick(bool on, TAXI_BOXDATA* boxes, int index) {
    if (on) static_cast<void>(CBoxHelper::String2Box(kBoxTick, &boxes[index], 0));
}
// Unlike BoxTick, this goes through the writer that takes the fill mode. A false flag writes
// nothing here either.
void SummaryTick(bool on, TAXI_BOXDATA* boxes, int index, int fillMode) {
    if (on) static_cast<void>(WriteStringBoxById(kBoxTick, boxes, index, fillMode, kNullElement, kNullElement, false, 0));
}

// Links a supplementary page to its check box on the print-selection form and to its slot in the
// summary array.
struct EnclosedCheck {
    int page;
    long check_box;
    int index;
};
constexpr EnclosedCheck kEnclosedChecks[10] = {
    {kPageA, 10006, 4},  {kPageB, 10005, 5},  {kPageC, 10004, 6},  {kPageD, 10007, 7},  {kPageE, 10008, 8},
    {kPageF, 10009, 9},  {kPageG, 10010, 10}, {kPageH, 10058, 11}, {kPageI, 10057, 12}, {kPageJ, 10066, 13},
};

// Whether the summary's page choice is one the summary page stores: none yet, or one of the page's three codes.
bool KnownPageChoice(int page, std::uint16_t choice) {
    // The three codes belong to the page, so a code valid for one page may be refused for another.
    // Zero passes for every page.
    const CT600PageChoiceCodes codes = CT600PageChoices(page);
    return choice == 0 || choice == codes.always || choice == codes.never || choice == codes.whenRequired;
}

}  // namespace

// Expects the slots of the company table. With no record or no array it does nothing and still
// returns true.
bool FillCompanyInformationBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return true;
    const CT600CompanyInformation& c = r->company_information;
    // The stored name may span several lines, so it is flattened before it goes into its single
    // box.
    Text(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), boxes, 0);
    Text(Bounded(c.registration_number, sizeof c.registration_number), boxes, 1);
    // The three parts are joined by slashes whatever they hold, so an empty reference prints as
    // "//".
    Text(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix) + "/" + Bounded(c.tax_district, sizeof c.tax_district) +
             "/" + Bounded(c.tax_reference, sizeof c.tax_reference),
         boxes, 2);
    // Under any other address choice the address box is left untouched.
    if (c.address_choice == kAddressOnReturn) {
        // Each of the first four lines is sent to the same box by its own call, and empty lines
        // are skipped so that they cause no write.
        for (int line = 0; line < 4; ++line) {
            const std::string text = Bounded(c.address[line], sizeof c.address[line]);
            if (!text.empty()) Text(text, boxes, 3);
        }
        const std::string fifth = Bounded(c.address[4], sizeof c.address[4]);
        const std::string postcode = Bounded(c.address[5], sizeof c.address[5]);
        // The fifth line and the postcode share one write, made when at least one of them has
        // text.
        if (!fifth.empty() || !postcode.empty()) Text(fifth + " " + postcode, boxes, 3);
    }
    static_cast<void>(CBoxHelper::Date2Box(c.ctap_start.GetDay(), &boxes[4]));
    static_cast<void>(CBoxHelper::Date2Box(c.ctap_end.GetDay(), &boxes[5]));
    return true;
}

// Ticks come from three places: the stored summary, the repayment claims and the open
// print-selection form. The summary is read first because the later choices depend on it.
bool FillCT600SummaryBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return true;
    // A summary that cannot be read leaves the block as it is; the page shows what the record holds.
    static_cast<void>(ReadSummary(code));
    // A reference into the record, not a copy, so later changes to the block show through it.
    const CT600Summary& sum = r->summary;

    // Code 22 ticks the box at once. Code 24, or 0 for no choice yet, reads the claims and ticks
    // only when their flag is 1. Any other code leaves it blank.
    bool repayment = sum.repayment_claimed == kRepaymentYes;
    if (sum.repayment_claimed == kRepaymentComputed || sum.repayment_claimed == 0) {
        static_cast<void>(ReadRepaymentClaims(code));  // sets the claimed flag the tick follows
        repayment = r->repayment_claims.claimed == 1;
    }
    SummaryTick(repayment, boxes, 0, fillMode);
    SummaryTick(sum.repayment_earlier_period != 0, boxes, 1, fillMode);
    SummaryTick(sum.accounts_for_return_period != 0, boxes, 2, fillMode);
    SummaryTick(sum.accounts_for_different_period != 0, boxes, 3, fillMode);
    SummaryTick(sum.more_than_one_return != 0, boxes, 14, fillMode);
    SummaryTick(sum.field_303 != 0, boxes, 15, fillMode);
    SummaryTick(sum.estimated_figures != 0, boxes, 17, fillMode);

    static_cast<void>(LoadCT600DataAndRequiredPages(false));  // always 0

    // The enclosed pages are the ones ticked on the print-selection form, read only while it is open.
    const FP_FORMHANDLE form = CT600PrintSelectionFormHandle();
    // With the form closed no enclosed page is ticked, whatever the record holds.
    if (fp_isformopen(form) != 0) {
        for (const EnclosedCheck& e : kEnclosedChecks) {
            // The page-J tick has no box in this layout.
            if (e.page == kPageJ) continue;
            // Both tests must pass: the check box is ticked on the form and the stored choice is a
            // code of that page or zero. The stored choice alone never adds a tick.
            if (fp_getcheckbox(form, e.check_box) != 0 && KnownPageChoice(e.page, sum.supplementary_page_included[e.page]))
                SummaryTick(true, boxes, e.index, fillMode);
        }
    }

    const std::string reason = Bounded(sum.no_accounts_reason_text, sizeof sum.no_accounts_reason_text);
    // Goes to slot 16, which is layout box 129. An empty reason makes no write.
    if (!reason.empty()) static_cast<void>(WriteStringBoxById(reason.c_str(), boxes, 16, fillMode, kNullElement,
                                                              kNullElement, false, 0));
    return true;
}

bool FillDeclarationBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return true;
    const CT600Declaration& d = r->declaration;
    const std::uint16_t choice = d.blank_date;  // the block keeps the date choice under this name
    // The date is either the one stored or the one in g_StartUpDate. Any other choice writes no
    // date, while name and status are still filled in.
    if (choice == kDeclarationDateEntered) static_cast<void>(CBoxHelper::Date2Box(d.date.GetDay(), &boxes[0]));
    else if (choice == kDeclarationDateToday) static_cast<void>(CBoxHelper::Date2Box(g_StartUpDate, &boxes[0]));
    Text(Bounded(d.declarant_name, sizeof d.declarant_name), boxes, 1);
    Text(Bounded(d.declarant_status, sizeof d.declarant_status), boxes, 2);
    return true;
}

// The amount is written even when it is zero; the tick only when its flag is set.
bool FillTurnoverBoxes(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return true;
    const CT600TurnoverFigures t = GetCT600Turnover(*r);
    Money(t.OnReturn(), boxes, 0);
    BoxTick(t.banks_etc != 0, boxes, 1);
    return true;
}

// Fills one of two slot layouts, chosen by the kind of return. The array must have been fetched
// from the table of the same kind.
bool FillDeductionsNonTradeBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return true;
    // A reader that fails reports itself; the boxes show what the record holds.
    static_cast<void>(ReadDeductionsAndReliefs(code));
    const CT600DeductionsAndReliefs& d = r->deductions_and_reliefs;
    // The short return uses only the first four slots and must return here, since the detailed
    // writes below would overwrite them.
    if (!IsDetailedReturn(fillMode)) {
        BoxTick(d.TradingLossesIncludeCarryBack != 0, boxes, 0);
        Money(d.TradingLosses, boxes, 1);
        Money(d.ProfitsBeforeChargesAndGroupRelief, boxes, 2);
        Money(d.QualifyingDonations, boxes, 3);
        return true;
    }
    // The only amount here taken from the income block; the others come from the deductions block
    // read above.
    Money(r->income.b.ProfitsBeforeOtherDeductions, boxes, 0);
    Money(d.CVSLossRelief, boxes, 1);
    BoxTick(d.CVSLossReliefIncluded != 0, boxes, 2);
    Money(d.ManagementExpenses, boxes, 3);
    Money(d.InterestDistributions, boxes, 4);
    Money(d.ScheduleALosses, boxes, 5);
    Money(d.CapitalAllowances, boxes, 6);
    Money(d.NonTradeDeficits.GetVal(), boxes, 7);
    Money(d.NonTradingLosses, boxes, 8);
    BoxTick(d.TradingLossesIncludeCarryBack != 0, boxes, 9);
    Money(d.TradingLosses, boxes, 10);
    // Box 28 stays empty.
    Money(d.TotalDeductionsAndReliefs, boxes, 12);
    Money(d.ProfitsBeforeChargesAndGroupRelief, boxes, 13);
    Money(d.QualifyingDonations, boxes, 14);
    Money(d.GroupRelief, boxes, 15);
    return true;
}

// The amount is the same for both kinds of return, so the caller alone picks the layout box.
bool FillProfitsChargeableBox(TAXI_BOXDATA* boxes) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr || boxes == nullptr) return true;
    Money(r->deductions_and_reliefs.profits, boxes, 0);
    return true;
}

// One missing box leaves the whole group unfilled, because FetchAll stops there. The result is 0
// either way.
int FetchCompanyInformationBoxes() {
    TAXI_BOXDATA boxes[kOlderCompanyInformationBoxCount] = {};
    if (FetchAll(kCompanyBoxes, boxes, kCompanySource)) static_cast<void>(FillCompanyInformationBoxes(boxes));
    return 0;
}

int FetchCT600SummaryBoxes() {
    // The table has 17 entries but its highest slot is 17, as 13 is left out, so the array needs
    // at least 18 places.
    TAXI_BOXDATA boxes[kOlderSummaryBoxCount] = {};
    if (FetchAll(kSummaryBoxes, boxes, kSummarySource)) static_cast<void>(FillCT600SummaryBoxes(boxes, 1));
    return 0;
}

int FetchDeclarationBoxes() {
    TAXI_BOXDATA boxes[kOlderDeclarationBoxCount] = {};
    if (FetchAll(kDeclarationBoxes, boxes, kDeclarationSource)) static_cast<void>(FillDeclarationBoxes(boxes));
    return 0;
}

int FetchTurnoverBoxes() {
    TAXI_BOXDATA boxes[kOlderTurnoverBoxCount] = {};
    // A missing box does not stop the group: the filler runs in any case.
    FetchEach(kTurnoverBoxes, boxes, kTurnoverSource);
    static_cast<void>(FillTurnoverBoxes(boxes));
    return 0;
}

int FetchDeductionsNonTradeBoxes() {
    // Sized for the detailed set of 16 boxes; the short set uses its first four places.
    TAXI_BOXDATA boxes[kOlderDeductionsDetailedBoxCount] = {};
    // Tests the same fill mode, 1, that is passed to the filler below, so both settle on the same
    // slots.
    if (IsDetailedReturn(1)) FetchEach(kDeductionsDetailed, boxes, kDeductionsSource);
    else FetchEach(kDeductionsShort, boxes, kDeductionsSource);
    static_cast<void>(FillDeductionsNonTradeBoxes(boxes, 1));
    return 0;
}

int FetchProfitsChargeableBox() {
    TAXI_BOXDATA boxes[1] = {};
    // The detailed return prints this amount in layout box 733, the short one in 433.
    const long box = IsDetailedReturn(1) ? 733 : 433;
    static_cast<void>(FetchFacsimileBox(box, &boxes[0], "PCCT", kFormError, kDeductionsSource, __LINE__));
    static_cast<void>(FillProfitsChargeableBox(boxes));
    return 0;
}
