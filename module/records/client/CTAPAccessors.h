#pragma once
// CTAP codes and the accessors that reach a CTAP's return record, result record, dates and counts; the
// period predicates, the tax-rate helpers and the split of a period at the financial year (1 April).
// Dates are day numbers.

#include <cstdint>

#include "ctax/figures.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CAccountPeriod;
class CCTAP;

// ---- Record accessors (CTAP codes 6, 7, 13, 14) ----

// The code's return record of the loaded client; null for an empty or shorter chain and for any other code.
CT600Struct* GetCT600StructForCTAP(std::int32_t code);
// The code's result record by the same rule; sets g_IsFirstCTAP to 1 for code 6's record and to 0 for another
// code's (unchanged when the answer is null).
ctap_datastruct* GetCTAPDataForCTAP(std::int32_t code);
// GetCTAPDataForCTAP of the CTAP named in the period-pools numbering.
ctap_datastruct* GetCTAPDataForDvar1204Value(std::int32_t value);
// The CTAP number stored in a result record; -1 for null.
std::int32_t GetCTAPNumberOfCTAPData(const ctap_datastruct* record);
// The code (6, 7, 13, 14) of the CTAP a result record belongs to, by its stored CTAP number; 6 for null or a
// number outside 1-4 (as NormaliseCTAPCode). The computation's steps work on this code, whatever CTAP the pages show.
std::int32_t GetCTAPCodeOfCTAPData(const ctap_datastruct* record);
// 1-4 for the CTAP of that code (as GetCurrentCTAPNumber for the record's CTAP).
std::int32_t GetCTAPNumberOfCTAPCode(std::int32_t code);
// The result record of the last CTAP of the period; null without one.
ctap_datastruct* GetLastCTAPData();
// The array of doubles of the CTAP's return record (its Schedule D Case V trade rows); null without a record.
double* GetCT600StructDoubleArray(CTAPNo ctapNo);
// The CTAP's start or end from the period's CTAP collection; 0 without a collection or such a CTAP.
long GetCTAPStartDate(std::int32_t code);
long GetCTAPEndDate(std::int32_t code);
// The code itself when it is 6, 7, 13 or 14, else 6.
std::int32_t NormaliseCTAPCode(std::int32_t value);
// 1-4 for g_ComputeCTAPCode 6, 7, 13, 14; 1 for anything else.
std::int32_t GetCurrentCTAPNumber();

// Puts g_CurrentCTAPCode and g_ComputeCTAPCode back, when it goes out of scope, to what they were when it was
// built: work on another CTAP (a computation, and the page readers it runs, which name their CTAP) leaves the
// CTAP the pages show as it was.
class CTAPCodesRestorer {
public:
    CTAPCodesRestorer();
    ~CTAPCodesRestorer();
    CTAPCodesRestorer(const CTAPCodesRestorer&) = delete;
    CTAPCodesRestorer& operator=(const CTAPCodesRestorer&) = delete;

private:
    std::int32_t current_;
    std::int32_t compute_;
};

// ---- Counting CTAPs ----

int GetNumberOfCTAPs(const PMCO_INT_REF& client, long start, long end);
bool HasSingleCTAP(const PMCO_INT_REF& client, long start, long end);
int GetNumberOfCTAPsInCurrentPeriod();
// The last CTAP row of the period with number `periodNo`: its number, start and end. False (outputs left as
// they are) when there are no rows.
bool GetLastCTAPDatesOfPeriod(const PMCO_INT_REF& client, long periodNo, std::int32_t* ctapNo, long* start,
                              long* end);

// ---- Period predicates (false when the CTAP has no return record) ----

bool CTAPStartsBeforeLegislationDate(std::int32_t code);

// The CTAP of the result record begins before 1 April 2020 and ends on or after it: its capital gains accruing
// before that date are kept apart from the later ones (at most one CTAP of a period).
bool RunsAcrossFirstApril2020(const ctap_datastruct& result);

// ---- Associated companies and 51% group companies ----
// Associated companies (a control test) share the small profits limits and marginal relief: before 1 April 2015
// and again for a CTAP ending on or after 1 April 2023. 51% group companies share the quarterly instalment
// thresholds of a CTAP starting from 1 April 2015 to 31 March 2023; associated companies share them before and
// after. The result record keeps both; a CTAP keyed before they were kept apart has only the one count (fields 13
// and 14), which stands for both until the 51% group companies are keyed.

// True when a CTAP ending on `ctapEnd` has associated companies that share its limits (the return's boxes 326 to
// 328): it ends on or after 1 April 2023. A CTAP starting before 1 April 2015 keys them on its own edition's page.
bool AssociatedCompaniesShareLimits(long ctapEnd);
// GroupCompaniesOf: ctax/figures.h.
// Keeps the 51% group companies apart at the count that stands for them now, so that a change of the associated
// companies leaves them as they were.
void KeepGroupCompaniesApart(ctap_datastruct& r);
// The companies besides the company itself that share its quarterly instalment thresholds: its 51% group companies
// for a CTAP starting from 1 April 2015 to 31 March 2023, its associated companies before and after.
std::int32_t InstalmentThresholdCompaniesOf(const ctap_datastruct& r);
bool CTAPStartsOnOrAfter1April2019(std::int32_t code);
bool CTAPStraddlesLegislationDate130(std::int32_t code);
bool CTAPEndsBeforeLegislationDate130(std::int32_t code);

// ---- Tax rates ----

bool TaxRatesExistForDate(long date);
bool SetAccountPeriodTaxRates(CAccountPeriod* period);
bool SetCTAPTaxRates(CCTAP* ctap);
bool GetTaxRatesForFinancialYears(long start, long end, TAX_RATES* fy1, TAX_RATES* fy2, int* fy1Year,
                                  int* fy2Year);
bool CheckCT600RatesForPeriod(long start, long end, const CT600Struct* record);
// The main rate of the period's first financial year; 0 without a period or rates.
double GetFY1FullCorporationTaxRate();
bool TaxRatesEqual(const TAX_RATES* a, const TAX_RATES* b);

// ---- Financial-year split ----

// 1 April on or before the start; 1 April on or before the end, or 0 when that is the same day.
extern long g_FY1Start;
extern long g_FY2Start;

// Sets g_FY1Start, g_FY2Start and the shared library's fy1end (31 March after g_FY1Start).
void SplitPeriodAtFinancialYear(long start, long end);

class FinancialYearHelper {
public:
    // Splits; true when the period runs into a second financial year.
    bool StraddlesFinancialYear(long start, long end);
};
