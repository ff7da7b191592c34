#pragma once
// Pages 2 to 8 of the main CT600: income and gains, deductions and the tax calculation, the tax reconciliation, tax
// outstanding, indicators, R&D and allowances, qualifying expenditure, losses, repayments, bank details, payments to
// a person and the declaration. Each section has a box fetcher (called through the facsimile callback table: it
// fetches the section's boxes and calls the filler in fill mode 1) and a filler that the electronic return calls
// with no boxes in fill mode 2. A filler whose CTAP has no return record (or, where it reads one, no result
// record) writes nothing and answers true; every filler answers true.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "records/pages/losses/TurnoverDataAccess.h"
#include "records/pages/return/TaxCalculation.h"
#include "reportwriter/taxi.h"
#include "sharedtypes/sharedtypes.h"

// ---- Page 2: turnover (callback 70), income (71), chargeable gains (72) ------------------------------------------
int FetchCT600Page2TurnoverBoxes();
int FetchCT600Page2IncomeBoxes();
int FetchCT600Page2ChargeableGainsBoxes();
bool FillCT600Page2Turnover(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page2Income(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page2ChargeableGains(TAXI_BOXDATA* boxes, int fillMode);

// ---- Page 3: deductions and reliefs (callback 73), tax calculation (74) ------------------------------------------
int FetchCT600Page3DeductionsAndReliefsBoxes();
int FetchCT600Page3TaxCalculationBoxes();
bool FillCT600Page3DeductionsAndReliefs(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page3TaxCalculation(TAXI_BOXDATA* boxes, int fillMode);
// The fixed financial-year boxes of a CTAP that starts before the version-3 return.
void FillCT600Page3FinancialYearBoxes(TAXI_BOXDATA* boxes, int fillMode, const CT600Struct& record, long parentId);
// The numbered rows of each financial year, electronic return only (later CTAPs).
void FillCT600Page3FinancialYearRows(const CT600Struct& record, int fillMode, long parentId);
// The printed rows of the same financial years: each year in its year box and up to three of its lines (profit,
// rate, tax) in the three rows under it, and the corporation tax; nothing when the profits chargeable are 0.
void PrintCT600Page3FinancialYearRows(TAXI_BOXDATA* boxes, const CT600Struct& record, long parentId);
// The printed form's rows of a CTAP whose tax the non-corporate distribution rules give: for each financial year
// the profits distributed at the distribution rate and the other profits at the underlying rate (the rate after
// marginal relief), with box 430 their total. False, writing nothing, where the rules do not give the tax.
bool PrintCT600Page3NonCorporateDistributionRows(TAXI_BOXDATA* boxes, const CT600Struct& record, long parentId);
// Whether the non-corporate distribution rules give the tax of the CTAP the return record is of (the tax under them
// is higher than without).
bool NonCorporateDistributionRulesGiveTheTax(const CT600Struct& record);
// One financial year's rows of a CTAP whose tax the non-corporate distribution rules give, as the printed form
// states them: the profits distributed at the distribution rate, then the other profits at the underlying rate
// (each row with profits in whole pounds; its tax to the penny).
struct NonCorporateDistributionYearRows {
    int year = 0;
    int place = 0;  // 0 the form's first financial year, 1 its second
    struct Line {
        double profit, rate, tax;
    };
    Line lines[2] = {};
    int count = 0;
};
// The rows of each financial year of the CTAP the return record is of (at most two years); false, with none, where
// the rules do not give the tax.
bool NonCorporateDistributionRows(const CT600Struct& record, std::vector<NonCorporateDistributionYearRows>* years);
// The tax of those rows together: the form's box 430 (and its box 440: no marginal relief is taken off it).
double NonCorporateDistributionRowsTax(const std::vector<NonCorporateDistributionYearRows>& years);

// The three row element names of one financial year: tax, rate and profit.
struct TaxRowElementNames {
    TaxRowElementNames(std::string taxName, std::string rateName)
        : tax(std::move(taxName)), rate(std::move(rateName)) {}
    TaxRowElementNames(std::string taxName, std::string rateName, std::string profitName)
        : tax(std::move(taxName)), rate(std::move(rateName)), profit(std::move(profitName)) {}
    ~TaxRowElementNames() = default;
    std::string tax;
    std::string rate;
    std::string profit;
};
// The rows of one year's present lines, numbered from 1 in line order (main, ring-fence, Northern Ireland).
void WriteTaxCalculationRows(const TaxCalculationLines& lines, int fillMode, const std::string& parentName,
                             const TaxRowElementNames& names);

// A rate as the return shows it: two decimals and "%" (19 gives "19.00%").
std::string CT600RateText(double rate);

// ---- Page 4: tax calculation (callback 75), tax reconciliation (76) ----------------------------------------------
int FetchCT600Page4TaxCalculationBoxes();
int FetchCT600Page4TaxReconciliationBoxes();
bool FillCT600Page4TaxCalculation(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page4TaxReconciliation(TAXI_BOXDATA* boxes, int fillMode);

// What the page 4 writers take besides the return record (worked out by the fillers from the business objects).
struct CT600Page4Figures {
    double highest_ncd_rate = 0.0;      // highest non-corporate-distribution rate of the CTAP (percent)
    double rd_only_credit = 0.0;        // R&D credit discharged (the R&D report data)
    double cjrs_received = 0.0;         // coronavirus support schemes
    double cjrs_overpayment = 0.0;
    double cjrs_entitlement = 0.0;
    double jrb_overpayments = 0.0;
    // The non-corporate distribution rules give the tax: the printed form's rows already charge each year's other
    // profits at the underlying rate, after marginal relief, so box 435 has no relief left to take off.
    bool ncd_rules_give_the_tax = false;
};
// The writes of the two page 4 sections on figures already brought up to date.
void WriteCT600Page4TaxCalculation(const CT600Struct& record, const CT600Page4Figures& figures, TAXI_BOXDATA* boxes,
                                   int fillMode);
void WriteCT600Page4TaxReconciliation(const CT600Struct& record, const CT600Page4Figures& figures,
                                      TAXI_BOXDATA* boxes, int fillMode);

// The non-corporate-distribution figures of the return record's currency element.
struct NonCorporateDistributionFigures {
    bool applies;
    double profits_matched;             // profits charged at the NCD rate
    double underlying_rate;             // percent
    double tax_at_ncd_rate;
    double tax_at_underlying_rate;      // on the remaining profits
};
// What goes with an electronic return generated for filing, set by its generation while the page fillers run:
// the return then states accounts and a computation (boxes 80 and 85) only when they go with it, and otherwise the
// reason the Summary page gives (box 90). Outside such a generation (`known` false) the Summary page's ticks stand.
struct ElectronicReturnEnclosures {
    bool known = false;
    bool accounts = false;
    bool computation = false;
};
extern ElectronicReturnEnclosures g_ElectronicReturnEnclosures;

// Whether the electronic return of a CTAP ending on the day states the marginal relief in box 435 (1 April 2023 on).
bool StatesMarginalReliefInBox435(long ctapEnd);
NonCorporateDistributionFigures GetNonCorporateDistributionFigures(const CT600Struct& record,
                                                                   const ctap_datastruct* result);

// ---- Page 5: tax outstanding (87), indicators (77), R&D (78), charges and allowances (79) -----------------------
int FetchCT600Page5TaxOutstandingBoxes();
int FetchCT600Page5IndicatorsBoxes();
int FetchCT600Page5ResearchAndDevelopmentBoxes();
int FetchCT600Page5ChargesAndAllowancesBoxes();
bool FillCT600Page5TaxOutstanding(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page5Indicators(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page5ResearchAndDevelopment(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page5ChargesAndAllowances(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page5ChargesAndAllowancesNotIncluded(TAXI_BOXDATA* boxes, int fillMode);
// The machinery and plant figures of the allowances and charges included in the trading figures, as the return
// states them (before rounding): the special rate pool's boxes 695/700 and the main pool's 705/710, with the assets
// treated on their own at each rate from the version-3 return, and without the allowances and charges that have
// boxes of their own there (713 to 727) and full expensing (688). `single_assets_*` is what the version-3 return moves into the pools' boxes
// out of the other allowances and charges (725/730). The CTAP's return record must be brought up to date first
// (`UpdateCT600Values::UpdateCT600CapitalAllowances`); the printed form, the electronic return and the claims screen
// all take these figures.
struct MachineryAndPlantReturnFigures {
    double special_allowances = 0.0;  // 695
    double special_charges = 0.0;     // 700
    double main_allowances = 0.0;     // 705
    double main_charges = 0.0;        // 710
    double full_expensing_allowances = 0.0;  // 688
    double single_assets_allowances = 0.0;
    double single_assets_charges = 0.0;
};
MachineryAndPlantReturnFigures MachineryAndPlantFiguresForReturn(std::int32_t code);
// The tax-outstanding writes on figures already brought up to date; `beforeVersion3` for a CTAP that starts
// before the version-3 return; `coronavirusStated` when the CTAP states coronavirus support figures (boxes 471 to
// 474), which make the return state box 526 even at nil.
void WriteCT600Page5TaxOutstanding(const CT600Struct& record, bool beforeVersion3, TAXI_BOXDATA* boxes,
                                   int fillMode, bool coronavirusStated = false);
// Whether the CTAP of the code states any coronavirus support figure (boxes 471 to 474).
bool CoronavirusFiguresStated(std::int32_t code);

// ---- Pages 6 and 7: qualifying expenditure (80), losses (81), repayments (82) ------------------------------------
int FetchCT600Page6QualifyingExpenditureBoxes();
int FetchCT600Page6LossesBoxes();
int FetchCT600Page7RepaymentsBoxes();
bool FillCT600Page6QualifyingExpenditure(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page6LossesDeficitsAndExcessAmounts(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page7Repayments(TAXI_BOXDATA* boxes, int fillMode);
// Whether the losses page of the CTAP holds anything: an amount above 0 among the maximum amounts available
// (trading losses, non-trade deficits, property losses, intangibles losses, management expenses), the excess
// non-trade capital allowances and charges, the intangibles losses arising and the three Northern Ireland group
// relief amounts. False for a CTAP without a return record.
bool LossesPageHasData(std::int32_t code);
bool LossesBlockHasData(const CT600Losses& losses);

// ---- Page 8: bank details (83), payments to a person (84), declaration (85) -------------------------------------
int FetchCT600Page8BankDetailsBoxes();
int FetchCT600Page8PaymentsToAPersonBoxes();
int FetchCT600Page8DeclarationBoxes();
bool FillCT600Page8BankDetails(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page8PaymentsToAPerson(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600Page8Declaration(TAXI_BOXDATA* boxes, int fillMode);
// The declared name as printed: its first 40 characters, never cut inside a UTF-8 character.
std::string CT600PrintedDeclarantName(const char* name, std::size_t size);
// The sort code as the return states it: its six digits ("12-34-56" and "12 34 56" as "123456"); a sort code
// that is not one is given back as it is, for the return's checks to name.
std::string SortCodeDigits(const std::string& sortCode);

// The declaration's date choice (the declaration block's `blank_date` word): 33 today's date (the day the module
// was started), 34 the date entered; any other choice leaves the date out.
inline constexpr std::uint16_t kDeclarationDateToday = 33;
inline constexpr std::uint16_t kDeclarationDateEntered = 34;

// ---- Blocks the return record keeps as page images, with their typed views --------------------------------------

// The turnover record (record type 20): CT600TurnoverFigures, GetCT600Turnover and SetCT600Turnover
// (records/pages/losses/TurnoverDataAccess.h).

// The indicators record (record type 70).
struct CT600IndicatorFigures {
    std::int32_t instalments = 0;        // 1 large company, 2 very large company
    std::int32_t group_payment = 0;
    std::int32_t intangibles = 0;        // written down or sold intangible assets
    std::uint16_t cross_border = 0;      // 39 yes, 41 as the CT600H list says
    double eat_out_discounts = 0.0;      // Eat Out to Help Out reimbursed discounts
};
CT600IndicatorFigures GetCT600Indicators(const CT600Struct& record);
void SetCT600Indicators(CT600Struct& record, const CT600IndicatorFigures& figures);
