/*
 * Fills the three charity pages from the blocks of the CTAP's return record, for the printed
 * facsimile or the electronic return. Each filler checks that a record exists, runs the readers of
 * its blocks, looks the record up again, copies the blocks out and passes the values to the box
 * writers by box index and element id. The fetchers build a zeroed box array, fetch the layout's
 * boxes into it and call their filler in mode 1. The order of box numbers in a fetcher must match
 * the indices its filler uses. g_ComputeCTAPCode selects the CTAP and must be set beforehand.
 */
#include "outputs/ct600/CT600E.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bustax/DateFormatter.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/CharitiesDataAccess.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kTitle = "CT600 Form Error";
// Ids of the parent elements under which the values go: the company heads page 1, the claim fills
// the rest of it, repayments are page 2 and the information required is page 3.
constexpr long kCompanyInformation = 30322;
constexpr long kClaimToExemption = 30327;
constexpr long kRepayments = 30337;
constexpr long kInformationRequired = 30347;
// Values of date_option: 3 takes the stored return_date, 2 takes g_StartUpDate; with another value
// the date is not written.
constexpr std::uint16_t kDateGiven = 3;
constexpr std::uint16_t kDateToday = 2;

// Copies a fixed-width field that may be full and so have no terminator: strnlen stops at N, so a
// char[4] holding ABCD gives four characters.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Writes nothing when not set, so an unticked box stays as fetched and the return gets no element
// for it.
void Tick(bool set, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (set) (void)WriteStringBoxById(kBoxTick, boxes, index, fillMode, parent, element, false, 0);
}

// Leaves a zero out in both modes: the box stays blank and the element is not sent.
void WriteIfNotZero(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (amount != 0.0) (void)WriteMoneyBoxById(amount, boxes, index, fillMode, parent, element, false);
}

// Writes an amount when it is not zero or when `always` says so; a zero is then sent as 0.
void WriteWhen(double amount, bool always, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (amount != 0.0 || always) (void)WriteMoneyBoxById(amount, boxes, index, fillMode, parent, element, true);
}

// The page's boxes in order of their indices; a box the layout lacks is reported and the rest still fetched.
template <std::size_t N>
void FetchAll(const std::vector<long>& numbers, TAXI_BOXDATA (&boxes)[N], const char* source) {
    // Position in the list becomes the box index. The loop ends at the shorter of list and array,
    // so a list that is too long cannot write past the boxes.
    for (std::size_t i = 0; i < numbers.size() && i < N; ++i)
        (void)FetchFacsimileBox(numbers[i], &boxes[i], "<Box " + std::to_string(numbers[i]) + ">", kTitle, source,
                                __LINE__);
}

}  // namespace

bool FillCT600EPage1(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    if (GetCT600StructForCTAP(code) == nullptr) return true;
    (void)ReadCharityExemptions(code, false);
    (void)ReadDeclaration(code);
    // Looked up again after the readers instead of keeping a pointer from before them, so the
    // values below come from the record as it stands once they have run.
    const CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    const CT600CompanyInformation& company = record->company_information;
    (void)WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, 0, fillMode, kCompanyInformation,
                             30002, false, 0);
    (void)WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference, boxes, 1,
                                   fillMode, kCompanyInformation, 30004);
    (void)WriteDateBoxById(GetCTAPStartDate(code), boxes, 2, fillMode, kCompanyInformation, 30013);
    (void)WriteDateBoxById(GetCTAPEndDate(code), boxes, 3, fillMode, kCompanyInformation, 30014);

    const CharityExemptionsBlock e = CharityExemptionsOf(*record);
    const std::string reference = Field(e.repayment_reference);
    const std::string registration = Field(e.registration_number);
    (void)WriteStringBoxById(reference.c_str(), boxes, 4, fillMode, kClaimToExemption, 30328, false, 0);
    (void)WriteStringBoxById(registration.c_str(), boxes, 5, fillMode, kClaimToExemption, 30329, false, 0);
    // The three ticks are independent of one another, and only the exact value 1 sets them.
    Tick(e.exemption_claimed == 1, boxes, 6, fillMode, kClaimToExemption, 30330);
    Tick(e.all_exempt == 1, boxes, 7, fillMode, kClaimToExemption, 30331);
    Tick(e.some_not_exempt == 1, boxes, 8, fillMode, kClaimToExemption, 30332);
    (void)WriteStringBoxById(Field(e.name).c_str(), boxes, 9, fillMode, kClaimToExemption, 30335, false, 0);
    // The declaration's date goes as text in both modes: the date given, or the day the module started.
    const long date = e.date_option == kDateGiven ? static_cast<long>(e.return_date)
                      : e.date_option == kDateToday ? g_StartUpDate
                                                    : 0;
    // Without this test the 0 that stands for no date would be formatted and written as if it were
    // one.
    if (e.date_option == kDateGiven || e.date_option == kDateToday) {
        char text[256];
        // The fill is the character '0', not a zero byte, so the end of the text depends on the
        // terminator FormatDate writes.
        std::memset(text, '0', sizeof text);
        DateFormatter::FormatDate(date, text, sizeof text);
        (void)WriteStringBoxById(text, boxes, 10, fillMode, kClaimToExemption, 30334, false, 0);
    }
    (void)WriteStringBoxById(Field(e.status).c_str(), boxes, 11, fillMode, kClaimToExemption, 30336, false, 0);
    return true;
}

bool FillCT600EPage2(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    if (GetCT600StructForCTAP(code) == nullptr) return true;
    (void)ReadCharityRepayments(code, false);
    const CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    const CharityRepaymentsBlock r = CharityRepaymentsOf(*record);
    const bool electronic = fillMode == 2;
    // With the amount already claimed equal to the total repayment, the further repayment and the amount
    // overclaimed are stated even at 0.
    const bool settled = electronic && r.income_tax_claimed == r.income_tax_due;
    WriteIfNotZero(r.income_tax_claimed, boxes, 0, fillMode, kRepayments, 30338);
    WriteIfNotZero(r.income_tax_due, boxes, 1, fillMode, kRepayments, 30340);
    // Example for the return: 500 claimed of 500 due sends both figures even at 0, while 300 of
    // 500 sends only those that are not 0. The comparison is exact, and it also holds when both
    // amounts are 0. In print, settled is false and zeros stay blank.
    WriteWhen(r.income_tax_further, settled, boxes, 2, fillMode, kRepayments, 30342);
    WriteWhen(r.income_tax_overclaimed, settled, boxes, 3, fillMode, kRepayments, 30344);
    // The four transitional figures go into the electronic return even at 0, whatever the other
    // amounts are; the printed page shows only those that are not 0.
    WriteWhen(r.transitional_claimed, electronic, boxes, 4, fillMode, kRepayments, 30339);
    WriteWhen(r.transitional_due, electronic, boxes, 5, fillMode, kRepayments, 30341);
    WriteWhen(r.transitional_further, electronic, boxes, 6, fillMode, kRepayments, 30343);
    WriteWhen(r.transitional_overclaimed, electronic, boxes, 7, fillMode, kRepayments, 30345);
    // Here a value other than 0 is enough for the tick, unlike the ticks of pages 1 and 3, which
    // need exactly 1.
    Tick(r.included_or_over_claimed != 0, boxes, 8, fillMode, kRepayments, 30346);
    return true;
}

bool FillCT600EPage3(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    if (GetCT600StructForCTAP(code) == nullptr) return true;
    (void)ReadCharityIncomeExpenditure(code, false);
    (void)ReadCharityAssets(code, false);
    const CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    const CharityIncomeExpenditureBlock i = CharityIncomeExpenditureOf(*record);
    const CharityAssetsBlock a = CharityAssetsOf(*record);
    constexpr long p = kInformationRequired;
    // One row per amount, written in this order. The index is the place of the box in the list
    // FetchCT600EPage3Boxes builds, so a change there must be made here too. Asset disposals take
    // 15 to 18 and assets held 19 to 24, although their element ids alternate.
    const struct {
        double amount;
        int index;  // -1: no box, the electronic return alone
        long element;
    } amounts[] = {
        {i.turnover, 0, 30348},
        {i.investment_income, 1, 30349},
        {i.land_and_buildings, 2, 30350},
        {i.deed_of_covenant, 3, 30351},
        {i.gift_aid, 4, 30352},
        {i.other_charities, 5, 30353},
        {i.gifts_of_shares, 6, 30354},
        {i.gifts_of_real_property, 7, 30355},
        {i.other_sources, 8, 30356},
        {CharityTotalIncome(i), -1, 30225},
        {i.trading_costs, 9, 30357},
        {i.land_and_buildings_costs, 10, 30358},
        {i.administration_costs, 11, 30359},
        {i.grants_uk, 12, 30360},
        {i.grants_outside_uk, 13, 30361},
        {i.other_expenditure, 14, 30362},
        {CharityTotalExpenditure(i), -1, 30257},
        {a.tangible_disposals, 15, 30363},
        {a.uk_investments_disposals, 16, 30365},
        {a.controlled_companies_disposals, 17, 30367},
        {a.overseas_disposals, 18, 30369},
        {a.tangible_held, 19, 30364},
        {a.uk_investments_held, 20, 30366},
        {a.controlled_companies_held, 21, 30368},
        {a.overseas_held, 22, 30370},
        {a.loans_and_debtors_held, 23, 30371},
        {a.other_current_assets_held, 24, 30372},
    };
    for (const auto& x : amounts) {
        if (x.index < 0) {
            // The totals have no box on the page.
            if (fillMode == 2) WriteIfNotZero(x.amount, nullptr, 0, fillMode, p, x.element);
            continue;
        }
        WriteIfNotZero(x.amount, boxes, x.index, fillMode, p, x.element);
    }
    Tick(a.qualifying == 1, boxes, 25, fillMode, p, 30373);
    WriteIfNotZero(a.non_qualifying_value, boxes, 26, fillMode, p, 30374);
    // A count, not money, so it is written as plain digits through the string writer; 0 leaves the
    // box blank. Sixteen characters hold any 32-bit int, the longest being 11 with its sign.
    if (a.controlled_companies != 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(a.controlled_companies));
        (void)WriteStringBoxById(number, boxes, 27, fillMode, p, 30375, false, 0);
    }
    return true;
}

int FetchCT600EPage1Boxes() {
    TAXI_BOXDATA boxes[kCT600EPage1BoxCount] = {};
    // The numbers have gaps, so index and number do not run together: box 125 is index 4, box 127
    // index 5 and box 138 index 11.
    FetchAll({120, 121, 122, 123, 125, 127, 128, 129, 130, 134, 136, 138}, boxes, "CT600EPage1");
    (void)FillCT600EPage1(boxes, 1);
    return 0;
}

int FetchCT600EPage2Boxes() {
    TAXI_BOXDATA boxes[kCT600EPage2BoxCount] = {};
    // Boxes 340 to 347 take the eight amounts at indices 0 to 7; box 363 stands apart from that
    // run and is the tick at index 8.
    FetchAll({340, 341, 342, 343, 344, 345, 346, 347, 363}, boxes, "CT600EPage2");
    (void)FillCT600EPage2(boxes, 1);
    return 0;
}

int FetchCT600EPage3Boxes() {
    std::vector<long> numbers;
    // Boxes 348 to 362 give indices 0 to 14 for income and expenditure, and 440 to 452 give 15 to
    // 27 for the assets: 15 + 13 = 28, the size of the array.
    for (long b = 348; b <= 362; ++b) numbers.push_back(b);
    for (long b = 440; b <= 452; ++b) numbers.push_back(b);
    TAXI_BOXDATA boxes[kCT600EPage3BoxCount] = {};
    FetchAll(numbers, boxes, "CT600EPage3");
    (void)FillCT600EPage3(boxes, 1);
    return 0;
}
