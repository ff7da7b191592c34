/*
 * Turns a CTAP code into the loaded client's return record, result record or dates, and builds
 * counts, date tests and tax-rate lookups around them. Records are reached by walking the chains
 * in g_CTaxCurrency to the code's position, while dates and the last CTAP come from the account
 * period's collection. The rate functions share g_FY1Start, g_FY2Start and fy1end, which
 * SplitPeriodAtFinancialYear overwrites on every call, so a caller that needs a split must use it
 * before anything else splits another period.
 */
#include "records/client/CTAPAccessors.h"

#include <cstdlib>
#include <cstring>

#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "practice/paeh080.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxRatesDataAccess.h"
#include "taxdata/daynumber.h"

long g_FY1Start = 0;
long g_FY2Start = 0;

namespace {

// Position of a CTAP code in the chains: 0 to 3, or -1 for a code that names no CTAP.
int ChainIndex(std::int32_t code) {
    switch (code) {
        case 6: return 0;
        case 7: return 1;
        case 13: return 2;
        case 14: return 3;
        default: return -1;
    }
}

// Null both when no account period is loaded and when the code maps to no CTAP, so the date
// accessors answer 0 in either case.
CCTAP* CTAPOfCode(std::int32_t code) {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr) return nullptr;
    const CTAPNo no = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code);
    if (no == CTAPNo_Invalid) return nullptr;
    return period->GetCTAPCollection()->Get(no);
}

long FirstApril(int year) { return taxdata::DayNumber(year, 4, 1); }

}  // namespace

CT600Struct* GetCT600StructForCTAP(std::int32_t code) {
    int index = ChainIndex(code);
    if (index < 0) return nullptr;
    // Code 13 has position 2, so the walk takes two steps; on a chain of only two records it ends
    // at null, not at the last record.
    CT600Struct* r = g_CTaxCurrency.ct600;
    while (r != nullptr && index-- > 0) r = r->next;
    return r;
}

ctap_datastruct* GetCTAPDataForCTAP(std::int32_t code) {
    int index = ChainIndex(code);
    if (index < 0) return nullptr;
    ctap_datastruct* r = g_CTaxCurrency.ctap_data;
    while (r != nullptr && index-- > 0) r = r->next;
    // The flag follows the latest successful lookup: fetching code 6 and then code 7 leaves it at
    // 0. Code that relies on it must fetch its own record last.
    if (r != nullptr) g_IsFirstCTAP = code == 6 ? 1 : 0;
    return r;
}

ctap_datastruct* GetCTAPDataForDvar1204Value(std::int32_t value) {
    const CTAPNo no = CCTAPEnumerationSupport::Dvar1204ValueToCTAPEnum(value);
    if (no == CTAPNo_Invalid) return nullptr;
    return GetCTAPDataForCTAP(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(no)));
}

std::int32_t GetCTAPNumberOfCTAPData(const ctap_datastruct* record) {
    return record == nullptr ? -1 : static_cast<std::int32_t>(record->ctap_no);
}

std::int32_t GetCTAPCodeOfCTAPData(const ctap_datastruct* record) {
    if (record == nullptr) return 6;
    // The cast accepts whatever number is stored, so the converted value is not trusted as it is:
    // the normalising call lets only 6, 7, 13 or 14 out.
    const auto code = static_cast<std::int32_t>(
        CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(static_cast<int>(record->ctap_no))));
    return NormaliseCTAPCode(code);
}

// Goes through the period's collection instead of GetCTAPDataForCTAP, so this function does not
// itself set g_IsFirstCTAP.
ctap_datastruct* GetLastCTAPData() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr) return nullptr;
    const CCTAP* last = period->GetCTAPCollection()->GetLast();
    return last != nullptr ? last->GetCTAXResult() : nullptr;
}

// The pointer leads into the return record itself, not to a copy: writing through it changes the
// return, and it must not outlive the record.
double* GetCT600StructDoubleArray(CTAPNo ctapNo) {
    CT600Struct* r =
        GetCT600StructForCTAP(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctapNo)));
    return r != nullptr ? reinterpret_cast<double*>(r->schedule_d_case_5.trade) : nullptr;
}

long GetCTAPStartDate(std::int32_t code) {
    const CCTAP* c = CTAPOfCode(code);
    return c != nullptr ? c->GetStartDate() : 0;
}

long GetCTAPEndDate(std::int32_t code) {
    const CCTAP* c = CTAPOfCode(code);
    return c != nullptr ? c->GetEndDate() : 0;
}

std::int32_t NormaliseCTAPCode(std::int32_t value) { return ChainIndex(value) >= 0 ? value : 6; }

// The codes are copied at construction, so the object must be built before either code is changed.
// The destructor then puts them back on early returns as well.
CTAPCodesRestorer::CTAPCodesRestorer() : current_(g_CurrentCTAPCode), compute_(g_ComputeCTAPCode) {}

CTAPCodesRestorer::~CTAPCodesRestorer() {
    g_CurrentCTAPCode = current_;
    g_ComputeCTAPCode = compute_;
}

std::int32_t GetCTAPNumberOfCTAPCode(std::int32_t code) {
    const int index = ChainIndex(code);
    // Code 13 has position 2 and gives 3. An unknown code gives 1, in step with NormaliseCTAPCode,
    // which turns it into 6, the first CTAP.
    return index >= 0 ? index + 1 : 1;
}

std::int32_t GetCurrentCTAPNumber() { return GetCTAPNumberOfCTAPCode(g_ComputeCTAPCode); }

int GetNumberOfCTAPs(const PMCO_INT_REF& client, long start, long end) {
    CTaxLog log("NumberOfCTAPs", client);
    // The reader takes the end before the start, the reverse of this function's own parameters;
    // both are plain numbers, so the compiler would not notice a swap.
    PAEH_CTAP_DATES* rows =
        paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(end), static_cast<std::uint32_t>(start));
    const int count = paeh080_count_ctap_rows(rows);
    paeh080_free_ctap_dates(rows);
    return count;
}

// False when there are no CTAP rows as well as when there are several.
bool HasSingleCTAP(const PMCO_INT_REF& client, long start, long end) {
    return GetNumberOfCTAPs(client, start, end) == 1;
}

int GetNumberOfCTAPsInCurrentPeriod() {
    PMCO_INT_REF client{kClientKindCompany, g_CTaxCurrency.client_no};
    const long end = g_CTaxCurrency.period_no_end.GetDay();
    bool found = false;
    // The loaded record supplies only the period's end here, so the start is looked up from it.
    // Without a start there is no range to count in, and the answer is 0.
    const long start = CDatesDataAccess::GetPeriodStart(client, end, &found);
    return found ? GetNumberOfCTAPs(client, start, end) : 0;
}

bool GetLastCTAPDatesOfPeriod(const PMCO_INT_REF& client, long periodNo, std::int32_t* ctapNo, long* start,
                              long* end) {
    const long periodEnd = CDatesDataAccess::GetPeriodEndDate(periodNo);
    const long periodStart = CDatesDataAccess::GetPeriodStart(client, periodEnd);
    PAEH_CTAP_DATES* rows = paeh080_get_ctap_dates(&client, static_cast<std::uint32_t>(periodEnd),
                                                   static_cast<std::uint32_t>(periodStart));
    const int count = paeh080_count_ctap_rows(rows);
    if (count > 0) {
        // Relies on the rows coming in CTAP order, so that the final one is the last CTAP. The
        // reference points into the rows, so the values are copied out before they are freed; a
        // caller may pass null for an output it does not need.
        const PAEH_CTAP_DATES& last = rows[count - 1];
        if (ctapNo != nullptr) *ctapNo = last.ctap_no;
        if (start != nullptr) *start = last.start;
        if (end != nullptr) *end = last.end;
    }
    paeh080_free_ctap_dates(rows);
    return count > 0;
}

// False does not prove that the CTAP starts on or after the date, since a missing return record
// gives the same answer.
bool CTAPStartsBeforeLegislationDate(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr &&
           r->company_information.ctap_start.GetDay() < CBusinessTaxLegislationDates::GetDate(117);
}

bool AssociatedCompaniesShareLimits(long ctapEnd) { return ctapEnd >= taxdata::DayNumber(2023, 4, 1); }

namespace {
// The larger of the two years' associated companies, never below none.
std::int32_t MostAssociates(const ctap_datastruct& r) {
    const std::int32_t most = r.associates_fy1 > r.associates_fy2 ? r.associates_fy1 : r.associates_fy2;
    return most < 0 ? 0 : most;
}
}  // namespace

// Until the counts are kept apart, the group_companies field is ignored: associates of 2 and 3
// give 3. Afterwards only that field counts, and a stored 0 means none whatever the associates
// are.
std::int32_t GroupCompaniesOf(const ctap_datastruct& r) {
    if (r.group_companies_apart != 0) return r.group_companies < 0 ? 0 : r.group_companies;
    return MostAssociates(r);
}

void KeepGroupCompaniesApart(ctap_datastruct& r) {
    if (r.group_companies_apart != 0) return;
    // The count has to be taken before the flag is set; with the flag at 1, GroupCompaniesOf would
    // hand back the old field instead of the associates' count. The early return above keeps a
    // later call from overwriting a count already kept apart.
    r.group_companies = GroupCompaniesOf(r);
    r.group_companies_apart = 1;
}

std::int32_t InstalmentThresholdCompaniesOf(const ctap_datastruct& r) {
    // The Instalment Payments Regulations share the thresholds among the related 51% group companies of a period
    // starting from 1 April 2015 (reg. 3 and 3A), and among the associated companies again for a period starting from
    // 1 April 2023 (FA 2021 Sch 1 para 13), as before April 2015.
    const std::int32_t start = r.ctap_start.GetDay();
    // The start date alone decides. A CTAP from 1 January to 31 December 2023 uses its 51% group
    // companies throughout, although AssociatedCompaniesShareLimits is already true for its end
    // date.
    const bool groupCompanies =
        start >= CBusinessTaxLegislationDates::GetDate(117) && start < taxdata::DayNumber(2023, 4, 1);
    return groupCompanies ? GroupCompaniesOf(r) : MostAssociates(r);
}

bool CTAPStartsOnOrAfter1April2019(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr && r->company_information.ctap_start.GetDay() >= taxdata::DayNumber(2019, 4, 1);
}

bool CTAPStraddlesLegislationDate130(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr && CBusinessTaxLegislationDates::DoesPeriodStraddleDate(
                               130, r->company_information.ctap_start.GetDay(),
                               r->company_information.ctap_end.GetDay());
}

bool CTAPEndsBeforeLegislationDate130(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    return r != nullptr &&
           r->company_information.ctap_end.GetDay() < CBusinessTaxLegislationDates::GetDate(130);
}

bool TaxRatesExistForDate(long date) {
    TAX_RATES rates{};
    return CTaxRatesDataAccess::GetTaxRates(date, &rates);
}

// The result says only that a period was given, not that rates were found, unlike that of
// SetCTAPTaxRates.
bool SetAccountPeriodTaxRates(CAccountPeriod* period) {
    if (period == nullptr) return false;
    SplitPeriodAtFinancialYear(period->GetStartDate(), period->GetEndDate());
    TAX_RATES fy1{}, fy2{};
    CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, g_FY1Start, g_FY2Start);
    period->SetTaxRatesFY1(fy1);
    period->SetTaxRatesFY2(fy2);
    return true;
}

bool SetCTAPTaxRates(CCTAP* ctap) {
    if (ctap == nullptr) return false;
    SplitPeriodAtFinancialYear(ctap->GetStartDate(), ctap->GetEndDate());
    const int year = taxdata::ToCivil(static_cast<std::int32_t>(g_FY1Start)).year;
    TAX_RATES fy1{}, fy2{}, atEnd{};
    // The 1 April after the first year is passed even when the CTAP ends before it, where
    // g_FY2Start would be 0. A CTAP from 1 May to 31 December 2021 asks for the years starting in
    // 2021 and 2022.
    const bool yearsFound = CTaxRatesDataAccess::getTaxRates(&fy1, &fy2, g_FY1Start, FirstApril(year + 1));
    ctap->SetTaxRatesFY1(fy1);
    ctap->SetTaxRatesFY2(fy2);
    const bool endFound = CTaxRatesDataAccess::GetTaxRates(ctap->GetEndDate(), &atEnd);
    ctap->SetTaxRates(atEnd);
    return yearsFound && endFound;
}

bool GetTaxRatesForFinancialYears(long start, long end, TAX_RATES* fy1, TAX_RATES* fy2, int* fy1Year,
                                  int* fy2Year) {
    SplitPeriodAtFinancialYear(start, end);
    const int year1 = taxdata::ToCivil(static_cast<std::int32_t>(g_FY1Start)).year;
    // Years are named by the calendar year they start in. A period from 1 January to 31 December
    // 2022 gives 2021 and 2022; one ending on 31 March 2022 gives 2021 and 0, and that 0 is passed
    // on as the second start.
    const int year2 = FirstApril(year1 + 1) <= end ? year1 + 1 : 0;
    if (fy1Year != nullptr) *fy1Year = year1;
    if (fy2Year != nullptr) *fy2Year = year2;
    return CTaxRatesDataAccess::getTaxRates(fy1, fy2, FirstApril(year1), year2 != 0 ? FirstApril(year2) : 0);
}

// True when the profits are charged at the small profits rate, or ring fence relief or rate
// applies, and the company kind is not 1, 2 or 3. Fetching the rates splits the period, so even
// this check replaces the shared financial-year globals.
bool CheckCT600RatesForPeriod(long start, long end, const CT600Struct* record) {
    if (record == nullptr) return false;
    TAX_RATES fy1{}, fy2{};
    int y1 = 0, y2 = 0;
    GetTaxRatesForFinancialYears(start, end, &fy1, &fy2, &y1, &y2);
    const double profits = record->deductions_and_reliefs.profits;
    if (kqdoubcmp(profits, record->non_corporate_distributions.currency_element[0]) == 0) return false;
    // Ring fence profits taxed at their own small profits rate claim it as the other profits' small rate does.
    const CT600TaxCalculation& t = record->tax_calculation;
    // When rate_b equals rate_d the line's rate cannot show which of the two was applied, so such
    // a line does not count.
    const auto ringFenceSmall = [](const CT600TaxLine& line, const TAX_RATES& rates) {
        return kqdoubcmp(line.profit, 0.0) > 0 && kqdoubcmp(rates.rate_b, 0.0) > 0 &&
               kqdoubcmp(line.rate, rates.rate_b) == 0 && kqdoubcmp(rates.rate_b, rates.rate_d) != 0;
    };
    const bool noDeductions = kqdoubcmp(record->deductions.MarginalReliefRingFence, 0.0) == 0 &&
                              !ringFenceSmall(t.ring_fence_fy1, fy1) && !ringFenceSmall(t.ring_fence_fy2, fy2);
    const CTChargeStruct& lines = t.main_lines;
    // The first rate must equal its year's small profits rate, while the second may also be 0.
    // With 19 as that rate in both years, lines of 19 and 0 pass and lines of 25 and 0 fail.
    // Neither is tested once a ring fence claim was found.
    if (noDeductions && kqdoubcmp(lines.fy1_rate, fy1.small_profits_rate) != 0) return false;
    if (noDeductions && kqdoubcmp(lines.fy2_rate, fy2.small_profits_rate) != 0 && kqdoubcmp(lines.fy2_rate, 0.0) != 0)
        return false;
    const std::int32_t kind = record->company_information.company_kind;
    return kqdoubcmp(profits, 0.0) != 0 && kind != 1 && kind != 2 && kind != 3;
}

// Reads the rates already stored on the period, as SetAccountPeriodTaxRates stores them, and looks
// nothing up itself.
double GetFY1FullCorporationTaxRate() {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    if (period == nullptr || period->GetTaxRatesFY1() == nullptr) return 0.0;
    return period->GetTaxRatesFY1()->main_rate;
}

// Compares raw bytes, so a difference in the last bit of a double, or in any padding, makes the
// rates unequal. Two null pointers are not equal either.
bool TaxRatesEqual(const TAX_RATES* a, const TAX_RATES* b) {
    return a != nullptr && b != nullptr && std::memcmp(a, b, sizeof(TAX_RATES)) == 0;
}

// For 1 January to 31 December 2022 the starts are 1 April 2021 and 1 April 2022, and fy1end is 31
// March 2022. For 1 April 2022 to 31 March 2023 the second start is 0. The first start is set
// before the others because both are worked out from it.
void SplitPeriodAtFinancialYear(long start, long end) {
    g_FY1Start = taxdata::FinancialYearStart(static_cast<std::int32_t>(start));
    const long second = taxdata::FinancialYearStart(static_cast<std::int32_t>(end));
    g_FY2Start = second == g_FY1Start ? 0 : second;
    fy1end = FirstApril(taxdata::ToCivil(static_cast<std::int32_t>(g_FY1Start)).year + 1) - 1;
}

bool FinancialYearHelper::StraddlesFinancialYear(long start, long end) {
    SplitPeriodAtFinancialYear(start, end);
    return g_FY2Start != 0;
}

bool RunsAcrossFirstApril2020(const ctap_datastruct& result) {
    const long commencement = taxdata::DayNumber(2020, 4, 1);
    // A CTAP that began earlier and ends on 1 April 2020 itself counts; one ending on 31 March
    // 2020 or starting on 1 April 2020 does not.
    return result.ctap_start.GetDay() < commencement && result.ctap_end.GetDay() >= commencement;
}
