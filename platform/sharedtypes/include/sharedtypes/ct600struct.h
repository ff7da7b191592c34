#pragma once
// The return record of a CTAP: every CT600 box and supplementary page as the page readers last read them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "sharedtypes/dates.h"

// An amount that is worked out (the original) and may be overridden by the user, held by value in page
// records. Trivially copyable: page blocks move it with byte copies.
struct ORValue {
    double original;
    double override_amount;
    std::uint8_t overridden;

    void SetOriginal(double amount, bool flag) {
        original = amount;
        overridden = flag ? 1 : 0;
    }
    double GetOriginal() const { return original; }
    void SetOverride(double amount) {
        override_amount = amount;
        overridden = 1;
    }
    double GetOverride() const { return override_amount; }
    bool GetOverridden() const { return overridden != 0; }
    double GetVal() const { return overridden != 0 ? override_amount : original; }
};

// Tax chargeable of a CTAP's one or two financial years: for each year the year, profit, rate (percent)
// and tax of its main line, and the two taxes together. Filled by the tax-chargeable calculation.
struct CTChargeStruct {
    std::uint16_t fy1_year;
    double fy1_profit;
    double fy1_rate;
    double fy1_tax;
    std::uint16_t fy2_year;              // 0 when the CTAP lies in one financial year
    double fy2_profit;
    double fy2_rate;
    double fy2_tax;
    double total_tax;                    // fy1_tax + fy2_tax
};

// A block whose inner layout belongs to its page: the page's record image of N bytes whose last byte is
// the loaded flag. The page that owns the block replaces it with its typed layout.
template <std::size_t N>
struct CT600PageBlock {
    static_assert(N >= 1);
    static constexpr std::size_t kImageSize = N;
    unsigned char data[N - 1];
    std::uint8_t loaded;
};

// A block or part of a block held as raw bytes (no loaded flag of its own).
template <std::size_t N>
struct CT600Bytes {
    static constexpr std::size_t kImageSize = N;
    unsigned char data[N];
};

// Nodes of the lists that hang from the return record; each list's page defines its node.
struct CT600DirectorNode;                // directors' remuneration figures line (below, with block 12)
struct CT600DirectorsReconciliationRow;  // directors' adjustment to reconcile (below, with block 12)
struct ReliefForLossesRow;               // relief for losses on shares row (record type 220)
struct DeferralReliefRow;                // deferral relief row (record type 222)
struct CT600CrossBorderRoyaltyNode;      // CT600H row (403 bytes: link and 387-byte record)
struct InvestmentReliefRow;              // CVS investment relief row (record type 218)
struct TonnageTaxShipRow;                // CT600F qualifying ship (record type 212)

// Block 2: company information (page record type 5 and the figures rebuilt at every read). Filled by the
// company-information reader; the CTAP dates, company type and kind are read by the period predicates and
// the rate selection.
struct CT600CompanyInformation {
    std::uint16_t name_choice;           // 27, 28 or 29: which business name goes on the return
    char company_name[123];
    char registration_number[21];
    char tax_office_prefix[4];           // CT200 reference: office prefix
    char tax_district[6];                // first five characters of the tax reference
    char tax_reference[6];               // last five characters of the tax reference
    std::uint16_t address_choice;        // 30: the address goes on the return; 31: it does not
    char address[6][41];
    fpw_DATE_VALUE ctap_start;           // byte 414 of the original record
    fpw_DATE_VALUE ctap_end;             // byte 418
    std::int32_t company_type;           // 422: 17 for a close investment-holding company, else 0
    std::int32_t company_kind;           // 426: code of the return's company "Type" box
    std::int32_t further_choice;         // 430
    std::uint8_t ni_trading_activity;    // 434: the company trades in Northern Ireland
    std::uint8_t ni_employer;
    std::uint8_t ni_sme;
    std::uint8_t ni_special_circumstances;
    std::uint8_t loaded;                 // 438
};

// Block 3: summary page (record type 10). Filled by the summary reader; the supplementary-page indicators
// are set by the CT600 data load and read by the navigation tree.
struct CT600Summary {
    std::uint16_t repayment_claimed;     // 22 yes, 23 no, 24 as computed (0 shows as 24)
    std::uint16_t repayment_earlier_period;
    std::uint16_t more_than_one_return;
    std::uint16_t field_303;
    std::uint16_t accounts_for_return_period;
    std::uint16_t accounts_for_different_period;
    std::uint16_t accounts_in_pdf;
    std::uint16_t estimated_figures;
    std::uint16_t group_not_small;
    char no_accounts_reason_text[256];
    std::uint16_t no_accounts_reason;    // 1-based position in the reason list, 0 none
    std::uint16_t computation_for_return_period;
    std::uint16_t computation_for_different_period;
    char no_computation_reason_text[256];
    std::uint16_t no_computation_reason;
    std::int16_t supplementary_page_required[12];  // CT600A to CT600L (original bytes 977 to 999)
    std::uint16_t supplementary_page_included[12];  // CT600A to CT600L: yes, no or as computed
    std::uint16_t compensating_adjustment;
    std::uint16_t sme_exemption;
    std::uint16_t disclosable_avoidance_schemes;
    std::uint8_t loaded;
};

// Block 4: declaration, from the business objects.
struct CT600Declaration {
    char declarant_name[57];
    char declarant_status[41];
    std::uint16_t blank_date;            // 1: the declaration date is left blank
    fpw_DATE_VALUE date;
    std::uint8_t loaded;
};

// Block 6: the income and chargeable-gains section, two parts each with its own loaded flag. Only the intra-group
// income (record type 88, field 3400) and the two brought-forward amounts (record type 89, fields 3500 and 3501)
// are stored; the income reader works out every other figure from the computation and the other pages. Box
// numbers are those of the third edition of the return, the earlier edition's in brackets.
struct CT600IncomeBlockA {
    double TradingProfits;               // box 155 (3), original byte 1160
    double TradingLossesBroughtForward;  // box 160 (4): set against trading profits
    double NetTradingProfits;            // box 165 (5)
    std::uint32_t NetOfDeficitCarriedBack;  // box 172 (7) tick: box 170 is net of a deficit carried back
    double LoanRelationshipProfits;      // box 170 (6): interest and non-trading loan-relationship profits
    double AnnualPayments;               // box 175 (8)
    double NonExemptDividends;           // box 180 (9): from the Schedule DV lists
    double IncomeTaxDeducted;            // box 185 (10): income from which income tax has been deducted
    double IntraGroupIncome;             // the legacy screen's figure (field 3400), original byte 1220
    double PropertyIncome;               // box 190 (11)
    double TonnageTaxProfits;            // box 200 (13), original byte 1236
    double OtherIncome;                  // box 205 (14): income not falling under any other heading
    double OtherIncomeSubtotal;          // tonnage tax + other income + intangibles gains, not below 0
    double TotalIncome;                  // the page's total under box 205
    std::uint8_t loaded;                 // original byte 1268
};

struct CT600IncomeBlockB {
    double GrossChargeableGains;         // box 210 (16)
    double AllowableLosses;              // box 215 (17): including losses brought forward
    double NetChargeableGains;           // box 220 (18)
    double LossesAgainstInvestmentIncome;  // box 225 (19): trading loss set against interest (field 3500)
    double TradingLossesAgainstTotalProfits;  // brought-forward trading losses claimed against total profits
    double NonTradeDeficitsBroughtForward;  // box 230 (20) (field 3501)
    double ProfitsBeforeOtherDeductions;  // box 235 (21): profits before other deductions and reliefs
    double TotalProfitsAndGains;         // the chargeable-gains page's total
    std::uint32_t GainsFromCapitalAssets;  // 1: the gains come from the capital-assets module
    double CapitalAssetsGrossGains;      // 0 when the capital-assets module is not used
    double CapitalAssetsNetGains;
    std::uint8_t loaded;                 // original byte 1353
};

struct CT600Income {
    CT600IncomeBlockA a;                 // record type 88
    CT600IncomeBlockB b;                 // record type 89
};

// Block 7: deductions and reliefs page (record type 35) and the profits chargeable after it. Filled by the
// deductions-and-reliefs reader and its reliefs cascade; read by the losses and profits steps.
struct CT600DeductionsAndReliefs {
    std::uint16_t TradingLossesIncludeCarryBack;  // tick: box 275 includes losses carried back
    double TradingLosses;                // trading losses of this or a later period
    double NonTradeCapitalAllowances;
    double ProfitsBeforeChargesAndGroupRelief;
    double QualifyingDonations;          // charges paid
    double ProfitsBeforeOtherDeductionsAndReliefs;
    double UnquotedSharesLosses;         // keyed on the CVS loss relief form
    std::uint16_t CVSLossReliefIncluded;  // tick "Box 22 includes CVS loss relief"
    double ManagementExpenses;
    double InterestDistributions;
    double ScheduleALosses;
    double CapitalAllowances;            // capital allowances of the management of the business
    ORValue NonTradeDeficits;
    std::uint8_t IntangiblesUtilisedOverridden;  // copy of the intangibles' "utilised" override flag
    double IntangiblesUtilisedOverride;  // its overriding amount
    double IntangiblesUtilisedAgainstGains;  // non-trading intangible losses utilised against gains
    double NonTradingLosses;             // non-trading losses on intangible fixed assets
    double TotalDeductionsAndReliefs;
    double GroupRelief;
    double CVSLossRelief;                // losses on unquoted shares as shown in the box
    double RingFencedProfitsIncluded;
    double CarriedForwardNonTradeDeficits;
    double TradingLossesCarriedForwardClaimed;
    double GroupReliefForCarriedForwardLosses;
    double NorthernIrelandProfitsIncluded;
    std::uint8_t loaded;                 // original byte 1548
    double profits;                      // 1549: profits chargeable to corporation tax (box 315)
    std::uint8_t spare;                  // 1557
};

// A tax-calculation line: profit, rate (percent) and tax.
struct CT600TaxLine {
    double profit;
    double rate;
    double tax;
};

// Block 8: tax calculation, worked out by the tax-calculation readers (never stored).
struct CT600TaxCalculation {
    double franked_investment_income;    // sum of the two slices' franked investment income
    std::uint16_t fy1_year;
    std::uint32_t fy1_associates;
    std::uint16_t fy2_year;              // FY1 year + 1, set only with FY2 associated companies
    std::uint32_t fy2_associates;
    unsigned char spare_header[9];
    CTChargeStruct main_lines;           // original byte 1587: main line of each financial year
    double corporation_tax;              // sum of the six line taxes
    double corporation_tax_less_ring_fence_relief;
    double corporation_tax_chargeable;
    CT600TaxLine ring_fence_fy1;
    CT600TaxLine ring_fence_fy2;
    CT600TaxLine northern_ireland_fy1;
    CT600TaxLine northern_ireland_fy2;
    std::uint8_t spare;
};

// Block 9: tax payable deductions (record type 55). Filled by the deductions reader.
struct CT600Deductions {
    double MarginalReliefRingFence;      // original byte 1760
    double CVSInvestmentRelief;
    double CommunityInvestmentRelief;
    double AdvanceCorporationTax;
    double TotalReliefsInTermsOfTax;
    double TaxChargeable;
    double IncomeTaxDeducted;
    double IncomeTaxRepayable;
    double CoronavirusOverpaymentsDue;
    double DTRExcludingTrainingAllowance;  // 1832
    double DTRBroughtBack;
    double DoubleTaxationRelief;
    std::int32_t UnderlyingRateRelief;   // tick
    double NetCorporationTaxLiability;
    std::int32_t CT600ABoxCompleted;     // tick
    double TaxPayableOnLoansToParticipators;
    double CFCTaxPayable;
    double LegacyDeduction;              // 1888: amount deducted from the tax payable (legacy screen)
    double Unused144;
    double CFCBankLevyAndSurchargePayable;
    double BankSurchargePayable;
    double BankLevyPayable;
    std::uint16_t DTRIncludesCarriedBack;  // tick
    std::uint8_t loaded;                 // 1930
};

// The credit and payable rate of one creative sector in the reconciliation.
struct CT600CreditPair {
    double TaxCredit;
    double PayableCreditRate;
};

// Block 10: reconciliation (tax outstanding or overpaid). Filled from the business objects and the
// computation by the CT600 updater.
struct CT600Reconciliation {
    double TaxPayable;                   // original byte 1931
    double TaxPayableIncludingRestitutionTax;
    std::uint8_t Unused1947;
    double CISDeductions;                // 1948: income tax and construction-industry deductions
    double IncomeTaxRepayable;
    double TaxAlreadyPaid;
    double TaxOutstanding;
    double TaxOverpaid;
    double TaxRefund;
    double ResearchDevTaxCredit;
    double Unused2004;
    double LandRemediationPayable;
    double ResearchDevCreditPayable;
    double Unused2028;
    double SurrenderedTaxLoss;
    double TaxAdjustment;
    double Unused2052;
    double GrossedUpScheduleCredits;
    double SchDITaxCredit;
    double SchATaxCredit;
    double TotalSchedules;               // land-remediation total
    double RAndDAndVaccTaxCredit;
    CT600CreditPair Film;                // 2100
    CT600CreditPair Drama;
    CT600CreditPair Documentary;
    CT600CreditPair Animation;
    CT600CreditPair Television;
    CT600CreditPair ChildrensProgramming;
    CT600CreditPair VideoGames;
    CT600CreditPair TheatreTouring;
    CT600CreditPair TheatreMainRate;
    CT600CreditPair Orchestra;
    CT600CreditPair PermanentMuseum;
    CT600CreditPair TouringMuseum;
    double AboveTheLineTaxCredit;        // 2292
    double RAndDAndVaccCreditPayable;
    double PayableFilmTaxCredit;
    double CapitalAllowancesTaxCredit;
    double VaccineTaxCredit;
    double LifeAssuranceCompanyTaxCredit;
    double RAndDTaxCreditsSurrenderedToCompany;
    std::uint8_t FromBusinessObjects;    // 2348: 1 when taken from the business objects (loaded flag)
};

// One line of a CTAP's directors' remuneration figures, in list order.
struct CT600DirectorNode {
    char name[256];
    char niNumber[256];                  // National Insurance number, or the posting's description
    double salary;
    double bonus;                        // bonus, fee or commission
    double exchangeRate;                 // average rate used (version-2 charts), else 0
    std::int32_t dateCommenced;          // day numbers; 0 none
    std::int32_t dateCeased;
    std::int32_t directorNumber;         // slot 0-12, or place in the sorted directors from 1 (0 unspecified)
    CT600DirectorNode* next;
};

// One adjustment to reconcile the directors' remuneration with the accounts (whole pounds).
struct CT600DirectorsReconciliationRow {
    std::uint32_t seq;                   // its number: the last member of its page record's key
    char description[256];
    std::int32_t amount;
    CT600DirectorsReconciliationRow* next;
};

// The PAYE particulars of the directors' remuneration page.
struct DirectorsRemunerationDetails {
    char company_name[121];
    char paye_district_code[31];
    char paye_district_text[31];         // code, a blank and the district's name, as shown
    char paye_reference[16];
    std::int32_t accounts_from;          // day numbers
    std::int32_t accounts_to;
    double remuneration_claimed;
    std::int32_t date_accounts_laid;
    std::int32_t date_laid_option;       // 1 before the AGM, 2 approved by the directors, 3 keyed; 0 none
    std::uint8_t loaded;
};

// Block 12: directors' remuneration. Filled by the directors' readers; the lists are freed with the record.
struct CT600DirectorsRemuneration {
    DirectorsRemunerationDetails details;
    CT600DirectorsReconciliationRow* adjustments;
    CT600DirectorNode* directors;
    double postings_figure;              // the remuneration posted (reconciliation)
    double accounts_figure;              // the remuneration in the accounts (reconciliation)
    std::uint8_t directors_overflow;     // the page's lists that went onto schedules
    std::uint8_t adjustments_overflow;
    std::uint8_t dated_directors_overflow;
    std::uint8_t remuneration_read;      // the once-per-CTAP figures read is done
};

// Block 14: repayment claims (record type 73).
struct CT600RepaymentClaims {
    double first_figure;                 // original byte 3479
    std::uint8_t claimed;                // 1 when the CTAP's repayment claim or repayment figures hold an amount
    unsigned char rest[24];
    std::uint8_t loaded;                 // 3512
};

// Block 15: repayments (record type 72).
struct CT600Repayments {
    unsigned char lead[24];
    double PayableResearchAndDevelopmentTaxCredit;  // original byte 3537
    unsigned char rest[34];
    std::uint8_t loaded;                 // 3579
};

// Block 16: losses, deficits and excess amounts (record type 71). Filled by the losses reader; the
// computation reads the amounts available for group relief.
struct CT600Losses {
    double TradingLossesCaseIArising;
    double ScheduleALossesArising;
    double OverseasPropertyBusinessLossesCaseVArising;
    double CapitalLossesArising;
    double ExcessChargesMaxAvail;
    double TradingLossesCaseVArising;
    double NonTradeDeficitsOnLoanRelationshipsArising;
    double LossesCaseVArising;
    double NonTradingLossesOnIntangiableFixedAssetsArising;
    double ExcessManagementExpensesArising;
    double ExcessInterestDistributionsArising;
    double NIGroupReliefNILossesAgainstRestOfUK;
    double NIGroupReliefNILossesAgainstNI;
    double NIGroupReliefRestOfUKLossesAgainstNI;
    double TradingLossesCaseIMaxAvail;
    double NonTradeDeficitsOnLoanRelationshipsMaxAvail;
    double ScheduleALossesMaxAvail;
    double ExcessNonTradeCapitalAllowancesMaxAvail;
    double ExcessManagementExpensesMaxAvail;
    double NonTradingLossesOnIntangiableFixedAssetsMaxAvail;
    std::uint8_t loaded;
};

// Block 17: charges and allowances, filled by the CT600 updater from the computation.
struct CT600ChargesAndAllowances {
    std::int32_t ExpenditureOnMachineryWhereFYAIsClaimed;  // original byte 3741, whole pounds
    double QualifyingExpenditureOnMachineryAndPlantOnLLAssets;
    double QualifyingExpenditureOnMachineryAndPlantOnOthAssets;
    double CarsOutsideGeneralPoolBalancingCharges;
    double MachineryAndPlantLongLifeBalancingCharges;
    double MachineryAndPlantOtherBalancingCharges;
    double IndustrialBuildingsAndStructuresBalancingCharges;
    double OtherChargesAndAllowancesBalancingCharges;
    double CarsOutsideGeneralPoolCapitalAllowances;
    double MachineryAndPlantLongLifeCapitalAllowances;
    double MachineryAndPlantOtherCapitalAllowances;
    double IndustrialBuildingsAndStructuresCapitalAllowances;
    double OtherChargesAndAllowancesCapitalAllowances;
    double BusinessPremisesRenovationCapitalAllowances;
    double BusinessPremisesRenovationBalancingCharges;
    double EnterpriseZonesCapitalAllowances;
    double EnterpriseZonesBalancingCharges;
    double ZeroEmissionsGoodsVehiclesCapitalAllowances;
    double ZeroEmissionsGoodsVehiclesBalancingCharges;
    double ZeroEmissionsCarsCapitalAllowances;
    double ZeroEmissionsCarsBalancingCharges;
    double Unused3905;
    double ElectricChargePointsAllowances;
    double ElectricChargePointsCharges;
};

// Enhanced expenditure of one creative sector and its adjustment to the trading result.
struct CT600EnhancedPair {
    double EnhancedExpenditure;
    double AdjDI;
};

// Block 18: enhanced expenditure, filled from the business objects' capital allowances.
struct CT600EnhancedExpenditure {
    std::int16_t CompanySize;            // original byte 3929
    double SubconResearchExpenditure;
    double SubconResearchExpenditureAdjDI;
    double VaccineResearch;
    double VaccineResearchDeductionAdjDI;
    double RAndD;
    double RAndDEnhancedExpenditureAdjDI;
    double LandRemEnhancedExpenditureCT600;
    double LandRemEnhancedExpenditureAdjDI;
    double LandRemEnhancedExpenditureAdjSchA;
    CT600EnhancedPair Films;             // 4003
    CT600EnhancedPair Drama;
    CT600EnhancedPair Documentary;
    CT600EnhancedPair Animation;
    CT600EnhancedPair Television;
    CT600EnhancedPair ChildrensProgramming;
    CT600EnhancedPair VideoGames;
    CT600EnhancedPair TheatreTouring;
    CT600EnhancedPair TheatreMainRate;
    CT600EnhancedPair Orchestra;
    CT600EnhancedPair TouringMuseum;     // touring before permanent here
    CT600EnhancedPair PermanentMuseum;
    double RAndDAndFilmsTotal;           // 4195
};

// Schedule D case III page record (record type 86): the non-trading loan relationship deficits of a CTAP.
// Dictionary field ids in the comments.
struct CT600ScheduleDIIIRecord {
    double bf_total;                     // 3200: deficit brought forward
    double bf_pre;                       // 3209: part arising before 1 April 2017
    double bf_post;                      // 3210: part arising on or after 1 April 2017
    double brought_back;                 // 3201: deficit brought back from later periods
    double cf_total;                     // 3202: deficit carried forward
    double cf_pre;                       // 3211
    double cf_post;                      // 3212
    std::uint8_t cf_split_entered;       // 3213: the carried-forward split is the user's
    double carried_back;                 // 3203: deficit of this period carried back
    double set_against_interest;         // 3204: trading loss set against interest (also field 5100)
    double surrendered_group_relief;     // 3205: deficit of this period surrendered as group relief
    std::uint8_t bf_utilised_overridden;  // 3206: brought-forward deficit utilised is overridden
    double bf_utilised;                  // 3207: brought-forward deficit utilised (total)
    double bf_utilised_pre;              // 3214: utilised against non-trading profits, before 1 April 2017
    double bf_utilised_post;             // 3215: utilised against non-trading profits, from 1 April 2017
    double bf_utilised_against_total_profits;  // 3216
    double unavailable_cf;               // 3208: deficit unavailable to carry forward
    double bf_surrendered_group_relief;  // 3217: brought-forward deficit surrendered as group relief
};

// Block 36: UK property business (Schedule A) losses, the image of the CTAP's record type 96 (dictionary ids in the
// comments) and the loaded flag. Packed: the block keeps its 83 bytes.
#pragma pack(push, 1)
struct CT600ScheduleALossesRecord {
    double brought_forward;              // 4300
    double bf_pre;                       // 4306: brought forward, part arising before 1 April 2017
    double bf_post;                      // 4307: part arising on or after it (the part that may be surrendered)
    double further;                      // 4301: a further amount, kept and copied only
    std::uint8_t utilisation_kept;       // 4304: the relief cascade leaves the losses utilised alone
    double unavailable;                  // 4305: losses unavailable to carry forward (the amount utilised when
                                         // `utilisation_kept` is set)
    std::uint8_t cf_split_kept;          // 4308: the carried-forward split is the user's
    double carried_forward;              // 4303
    double cf_pre;                       // 4309
    double cf_post;                      // 4310
    double surrendered;                  // 4302: losses of the CTAP surrendered to the group
    double bf_surrendered;               // 4311: brought-forward losses surrendered to the group
};
struct CT600ScheduleALosses {
    CT600ScheduleALossesRecord record;
    std::uint8_t loaded;
};
#pragma pack(pop)
static_assert(sizeof(CT600ScheduleALossesRecord) == 82 && sizeof(CT600ScheduleALosses) == 83);
static_assert(alignof(CT600ScheduleALosses) == 1);

// Block 20: Schedule D case III (record type 86) and the deficit figures.
struct CT600ScheduleDIII {
    CT600ScheduleDIIIRecord record;
    std::uint8_t loaded;
    unsigned char deficit_figures[74];
};

// Block 21: management expenses (record type 202). Dictionary field ids in the comments.
struct CT600ManagementExpenses {
    double bf_pre;                       // 5206: brought forward, arising before 1 April 2017
    double bf_post;                      // 5207: brought forward, arising on or after 1 April 2017
    double bf_total;                     // 5200: brought forward
    double reserved;                     // not stored, not used
    double bf_surrendered;               // not stored: brought-forward expenses surrendered to group companies
    double incurred_pre;                 // 5208: incurred in the CTAP before 1 April 2017
    double incurred_post;                // 5209: incurred in the CTAP on or after 1 April 2017
    double incurred_total;               // 5201: incurred in the CTAP
    std::uint8_t utilised_overridden;    // 5205: the amount utilised is overridden
    double utilised_override;            // 5204: overriding amount utilised
    double surrendered;                  // 5202: expenses of the CTAP surrendered to group companies
    std::uint8_t cf_split_entered;       // 5212: the carried-forward split is the user's
    double cf_pre;                       // 5210
    double cf_post;                      // 5211
    double cf_total;                     // 5203: carried forward
    std::uint8_t loaded;
};

// Group relief surrendered to a claimant company (row record type 102). The amounts are kept only when above 0.
struct CT600GroupReliefSurrenderedRow {
    std::uint32_t sequence;              // from the record key
    char claimant_name[256];             // 4900
    std::uint32_t period_start;          // 4901: claimant's accounting period
    std::uint32_t period_end;            // 4906
    char tax_reference_1[5];             // 4902
    char tax_reference_2[7];             // 4903
    char tax_reference_3[7];             // 4904
    double amount;                       // 4905: amount surrendered
    double bf_amount;                    // 4907: brought-forward amount surrendered
    std::uint8_t has_amount;
    std::uint8_t has_bf_amount;
    CT600GroupReliefSurrenderedRow* next;
};

// Block 24: group relief surrendered (CT600C header, record type 101, and its claimant rows).
struct CT600GroupReliefSurrendered {
    char company_name[256];              // 5000
    char tax_reference_1[5];             // 5001
    char tax_reference_2[7];             // 5002
    char tax_reference_3[7];             // 5003
    std::uint32_t period_from;           // 5004
    std::uint32_t period_to;             // 5005
    std::uint32_t consent_indicator_5018;  // 5018
    double trading_losses;               // 5006
    double trading_losses_ni;            // 5032: Northern Ireland (not in the total)
    double excess_non_trade_capital_allowances;  // 5007
    double non_trading_intangibles_losses;  // 5017
    double loan_relationship_deficits;   // 5008
    double excess_charges;               // 5009
    double excess_schedule_a_losses;     // 5010
    double excess_management_expenses;   // 5011
    double total;                        // 5012: total surrendered
    double rows_total;                   // 5013: total of the rows' amounts surrendered
    char consent_name[256];              // 5014
    char consent_status[256];            // 5015
    std::uint32_t consent_indicator_5016;  // 5016
    std::uint32_t consent_indicator_5019;  // 5019
    CT600GroupReliefSurrenderedRow* rows;  // not stored: the claimant rows
    double rows_bf_total;                // not stored: total of the rows' brought-forward amounts
    double total_bf;                     // 5020: total brought forward surrendered
    char bf_consent_name[256];           // 5021
    char bf_consent_status[256];         // 5022
    std::uint32_t bf_consent_indicator_5023;  // 5023
    std::uint32_t bf_consent_indicator_5024;  // 5024
    std::uint32_t bf_consent_indicator_5025;  // 5025
    double trading_losses_bf;            // 5026
    double trading_losses_ni_bf;         // 5033: Northern Ireland (not in the total)
    double loan_relationship_deficits_bf;  // 5027
    double property_losses_bf;           // 5028
    double management_expenses_bf;       // 5029
    double intangibles_deficits_bf;      // 5030
    double further_bf;                   // 5031: stored only (not in the total)
    std::uint8_t rows_have_amounts;      // not stored
    std::uint8_t rows_have_bf_amounts;   // not stored
    std::uint8_t has_data;               // not stored: the page has data
    std::uint8_t loaded;
};

// Block 25: two further figures.
struct CT600FurtherFigures {
    double management_expenses_figure;   // original byte 7618
    double ntifa_loss_figure;            // 7626: non-trading intangible-asset loss figure
    unsigned char spare[12];
};

// Block 27: Schedule C part 3.
struct CT600ScheduleCPart3 {
    unsigned char lead[339];
    double EUFTClaimed;                  // original byte 8523: the rows' amounts claimed (C3)
    unsigned char rest[516];
    std::uint32_t NoticeOfConsentToBeAttached;  // block offset 863
    unsigned char tail[6];
};

// Block 29: CT600E charities, four pages.
struct CT600Charities {
    // The claims to exemption page: repayment reference (256 bytes), then the Charity Commission (or OSCR)
    // registration number (256 bytes at offset 256), the ticks, the date and the signatory.
    CT600Bytes<622> exemptions;          // original byte 9191
    std::string RegistrationNumber() const {
        const char* text = reinterpret_cast<const char*>(exemptions.data + 256);
        return std::string(text, strnlen(text, 256));
    }
    CT600Bytes<68> repayments;           // 9813: eight amounts, the tick and the two flags
    CT600Bytes<138> income_and_expenditure;  // 9873
    CT600Bytes<98> assets;               // 10011
};

// The computation of tonnage tax profits of block 30: the total (whole pounds), the CTAP's ship list, which the
// block owns, and the flags.
struct CT600TonnageTaxProfits {
    double total;
    TonnageTaxShipRow* ships;
    std::uint8_t has_data;
    std::uint8_t loaded;
};

// Block 30: CT600F tonnage tax.
struct CT600TonnageTax {
    unsigned char information_lead[87];  // information, original byte 10109
    double training_allowance;           // 10196
    unsigned char information_rest[10];
    CT600TonnageTaxProfits profits;      // 10214
    CT600Bytes<42> relevant_shipping_profits;  // 10228
};

// Block 31: CVS investment relief (header type 219 and rows of type 218).
struct CT600InvestmentRelief {
    double total;                        // original byte 10270: the sum of the rows' investment relief
    InvestmentReliefRow* rows;           // rows list
    std::uint8_t has_data;               // a row (or a non-zero total) was found
    std::uint8_t loaded;
};

// Block 32: relief for losses on shares (header type 221 and rows of type 220).
struct CT600ReliefForLosses {
    double amount;                       // header amount
    ReliefForLossesRow* rows;            // rows list
    std::uint8_t has_data;               // has-data marker read by the navigation tree
    std::uint8_t loaded;
};

// Block 33: deferral relief (rows of type 222, no header).
struct CT600DeferralRelief {
    DeferralReliefRow* rows;             // rows list
    std::uint8_t has_data;               // a row with any field set was read
};

// Block 34: Northern Ireland trading page.
struct CT600NorthernIreland {
    CT600Bytes<288> trading[3];          // original bytes 10304, 10592, 10880
    unsigned char spare[16];
    std::uint16_t has_data;              // 11184: the page record exists
};

// The trading losses page record (record type 201) with its loaded flag.
struct CT600TradingLossesRecord {
    double set_against_interest;         // total of bytes 8 and 16
    double set_against_interest_pre;     // part from losses before 1 April 2017
    double set_against_interest_post;    // part from losses from 1 April 2017
    double surrendered_group_relief;     // trading loss of this period surrendered as group relief
    std::uint8_t utilised_overridden;    // trading losses utilised are overridden
    double utilised_override;            // overriding amount
    std::uint8_t used_entered;           // losses utilised against trading income are entered
    double used_pre;                     // utilised against trading income, before 1 April 2017
    double used_post;                    // utilised against trading income, from 1 April 2017
    double claimed_against_total_profits;  // brought-forward losses claimed against total profits
    double cf_surrendered_group_relief;  // brought-forward losses surrendered as group relief
    std::uint8_t loaded;
};

// Block 35: trading losses.
struct CT600TradingLosses {
    CT600TradingLossesRecord record;
    unsigned char rest[49];
};

// Rows of the Schedule D Case V lists (page records 203 to 206), one node per row in file order. Each list is
// owned by the block it hangs from.
//
// A row of the overseas trades list and of the overseas land and property list; a loss is a negative profit.
struct ScheduleDVTradeRow {
    char description[256];
    double profit_or_loss;
    double loss_brought_forward;
    double loss_carried_forward;         // worked out at every read: max(0, brought forward - profit or loss)
    std::uint32_t row_number;            // the record's sequence; 0 until the row is first stored
    ScheduleDVTradeRow* next;
};

// A row of the overseas dividends list.
struct ScheduleDVDividendRow {
    char description[256];
    double net_dividend;
    double withholding_tax;
    double underlying_tax;
    double total_assessable;             // worked out at every read: the sum of the three
    std::uint32_t row_number;
    ScheduleDVDividendRow* next;
};

// A row of the overseas interest and patents list.
struct ScheduleDVInterestRow {
    char description[256];
    double amount_received;
    double withholding_tax;
    double total_assessable;             // worked out at every read: the sum of the two
    std::uint32_t row_number;
    ScheduleDVInterestRow* next;
};

// Block 38: the four Schedule D Case V lists and their total.
struct CT600ScheduleDV {
    ScheduleDVTradeRow* trade;           // original byte 11426
    std::uint8_t trade_loaded;
    ScheduleDVDividendRow* dividends;    // 11431
    std::uint8_t dividends_loaded;
    ScheduleDVInterestRow* interest_and_patents;  // 11436
    std::uint8_t interest_and_patents_loaded;
    ScheduleDVTradeRow* overseas_property;  // 11441
    std::uint8_t overseas_property_loaded;
    double total;                        // 11446: Schedule D Case V total (computation)
};

// Block 40: CT600H cross-border royalties.
struct CT600CrossBorderRoyalties {
    CT600CrossBorderRoyaltyNode* rows;   // original byte 11489
    std::uint8_t loaded;
    std::uint8_t spare;
};

// Block 41: CT600I ring-fence trades (record type 232) and its figures.
struct CT600RingFenceTrades {
    CT600Bytes<144> record232;           // original byte 11495
    // Worked out by the reader from the record, never stored.
    double TotalI4;                      // 11639: total disallowed financing costs
    double ProfitsCalculatedUnderS501A;
    double NetProfitsSubjectToRingFenceCharge;
    double TaxAt10Percent;               // 11663: the supplementary charge
    double Losses;
    std::uint8_t loaded;
    std::uint8_t data_present;
    double income_figure;                // 11681: a further figure of the income page
    unsigned char spare[8];
};

// Block 42: non-trading intangible fixed assets, the figures of the CTAP's losses record (record type 234) as its
// reader last read them. Dictionary field ids in the comments.
struct CT600NonTradingIntangibleFixedAssets {
    double gains;                        // 6933: non-trading gains on intangible fixed assets (box 195)
    double loss_bf;                      // 6934: loss brought forward
    double loss_bf_pre;                  // 6946: part arising before 1 April 2017
    double loss_bf_post;                 // 6947: part arising after
    double loss_cf;                      // 6935: loss carried forward
    double loss_cf_pre;                  // 6948
    double loss_cf_post;                 // 6949
    std::uint32_t loss_cf_split_entered;  // 6952: the carried-forward split is the user's
    double incurred_pre;                 // 6950: incurred in the CTAP, part before 1 April 2017
    double incurred_post;                // 6951: part after
    double utilised;                     // 6938: overriding amount utilised
    std::uint32_t utilised_entered;      // 6939: the amount utilised is the user's
    double utilised_against_gains;       // 6945: loss brought forward utilised against the gains
};

// Block 44: deferred tax. Both blocks belong to the accounting period as a whole and live in the first CTAP's
// return record. c = current year, p = comparative year, m = movement (c - p).
struct AcceleratedCapitalAllowancesBlock {  // record 225, fields 9000 to 9023 in this order
    double nbv_per_accounts_c;
    double nbv_per_accounts_p;
    double nbv_non_qualifying_c;
    double nbv_non_qualifying_p;
    double wdv_industrial_buildings_c;
    double wdv_industrial_buildings_p;
    double revaluation_c;
    double revaluation_p;
    double other_adjustments_c;
    double other_adjustments_p;
    double nbv_qualifying_c;
    double nbv_qualifying_p;
    double nbv_qualifying_m;
    double wdv_qualifying_c;
    double wdv_qualifying_p;
    double wdv_adjustments_c;
    double wdv_adjustments_p;
    double adjusted_wdv_c;
    double adjusted_wdv_p;
    double adjusted_wdv_m;
    double excess_c;
    double excess_p;
    double excess_m;
    double deferred_tax;
};
struct TaxChargeReconciliationBlock {  // record 231
    double profit;                       // profit on ordinary activities
    double profit_at_rate;               // profit multiplied by the rate
    double rate;                         // rate of corporation tax used (a percentage)
    double expenses_not_deductible;
    double capital_allowances_excess;    // capital allowances for the period in excess of depreciation
    double losses_utilised;              // utilisation of tax losses
    double rollover_relief;              // rollover relief on profit on disposal of property
    double overseas_higher_rates;        // higher tax rates on overseas earnings
    double previous_years;               // adjustments to the tax charge in respect of previous years
    double freeform_value_1;
    double freeform_value_2;
    double effect_expenses_not_deductible;
    double effect_capital_allowances_excess;
    double effect_losses_utilised;
    double effect_rollover_relief;
    double effect_overseas_higher_rates;
    double effect_previous_years;
    double effect_freeform_value_1;
    double effect_freeform_value_2;
    char freeform_description_1[30];     // zero-terminated
    char freeform_description_2[30];
    double total_adjustments;
    double current_tax_charge;           // current tax charge for the period
    double accounts_tax_charge;          // tax charge per the accounts
    std::uint8_t zero_rate;              // 1 when the block was last saved with a rate of 0
};
struct CT600DeferredTax {
    AcceleratedCapitalAllowancesBlock calculation;   // original byte 11783
    TaxChargeReconciliationBlock final_figures;      // 11977
};

// Block 45: non-corporate distributions, the currency element that the NCD mapping fills.
struct CT600NonCorporateDistributions {
    double currency_element[6];          // original byte 12216
    std::int32_t ncd_applies;            // 12264: 1 when the NCD rules apply to the CTAP
};

// Block 46: exchange rate of the CTAP and the functional-currency note.
struct CT600ExchangeRate {
    double exchange_rate;                // original byte 12268
    // 12276: the note on the functional currency (UTF-8, cut at a character boundary); empty after allocation.
    char functional_currency_note[256];
};

// Block 19: controlled foreign companies (CT600B), the section's totals as the CFC reader stores them.
struct CT600ControlledForeignCompanies {
    double tax_on_chargeable_profits_total;  // column F
    double creditable_tax_total;             // column G
    double reliefs_total;                    // column H
    double act_total;                        // column I
    double charge_total;                     // before the version-3 date: the charge less the bank levy, not below 0
    double bank_levy;
    std::uint8_t first_period;               // first-period election
    std::uint8_t data_present;               // 1 when the CTAP has CFC data
    std::uint8_t loaded;
};

// A Schedule C1 claim to group relief: one surrendering company (record type 100, sequence = the row's number).
struct CT600ScheduleC1Row {
    std::uint32_t sequence;              // from the record key
    char surrendering_company[256];      // 4700
    std::uint32_t period_start;          // 4701: the surrendering company's accounting period
    std::uint32_t period_end;            // 4706
    char tax_reference_1[5];             // 4702
    char tax_reference_2[7];             // 4703
    char tax_reference_3[7];             // 4704
    double amount_claimed;               // 4705 (0 unless above 0)
    std::uint32_t stored_words[4];       // 4707-4710: stored only, left 0 by the reader
    double bf_amount_claimed;            // 4711 (0 unless above 0)
    std::uint8_t has_amount_claimed;
    std::uint8_t has_bf_amount_claimed;
    CT600ScheduleC1Row* next;
};

// Block 22: Schedule C1 claims to group relief (header record type 99 and its rows). The header's integers and
// texts belong to the group and consortium screen; this module copies them unchanged.
struct CT600ScheduleC1 {
    double total_claimed;                // 4800: the sum of the rows' amounts claimed
    std::uint32_t word_4801;
    std::uint32_t word_4805;
    std::uint32_t word_4806;
    char text_1[256];                    // 4802
    char text_2[256];                    // 4803
    char text_3[256];                    // 4807
    std::uint32_t word_4804;
    CT600ScheduleC1Row* rows;            // not stored
    double total_bf_claimed;             // 4808: the sum of the rows' brought-forward amounts claimed
    std::uint32_t permanent_establishment;  // 4809: above 0 for a permanent establishment of a non-resident
    char text_4[256];                    // 4810
    char text_5[256];                    // 4811
    char text_6[256];                    // 4812
    std::uint32_t notice_of_consent;     // 4813: a notice of consent is to be attached when not 0
    std::uint8_t has_amount_claimed;
    std::uint8_t has_bf_amount_claimed;
    std::uint8_t has_data;
    std::uint8_t loaded;
};

// Block 48: research and development flags.
struct CT600ResearchAndDevelopmentFlags {
    std::uint8_t above_the_line_loaded;  // original byte 12471
    std::uint8_t figures_usable;         // 12472
};

// The CTAP's figures from the capital-assets module, copied by the income reader when that module is the source of
// the chargeable gains, else zero.
struct CT600CapitalAssetsFigures {
    double LossesOfPeriod;               // the first of the two loss figures the allowable losses add
    double FurtherFigure;                // a further figure of the module's record
    double AllowableLosses;              // CCapAssCTAPData::GetAllowableLosses
    std::uint8_t LossesOverridden;       // 1 when the module's allowable losses are overridden
    double OverriddenAllowableLosses;
    double SecondFigure;                 // two further figures of the module's record
    double ThirdFigure;
};

// The return record of one CTAP: 48 blocks in the original order (the comment gives the byte at which each
// block started in the original layout). Allocated zeroed as a chain, one per CTAP, from the client
// record's `ct600`; each page's reader fills its block and sets its loaded flag.
struct CT600Struct {
    unsigned char lead[4];                                          //  1 @0: used by no block
    CT600CompanyInformation company_information;                    //  2 @4
    CT600Summary summary;                                           //  3 @439
    CT600Declaration declaration;                                   //  4 @1032
    CT600PageBlock<23> turnover;                                    //  5 @1137 record type 20
    CT600Income income;                                             //  6 @1160
    CT600DeductionsAndReliefs deductions_and_reliefs;               //  7 @1354
    CT600TaxCalculation tax_calculation;                            //  8 @1558
    CT600Deductions deductions;                                     //  9 @1760
    CT600Reconciliation reconciliation;                             // 10 @1931
    CT600PageBlock<23> indicators;                                  // 11 @2349 record type 70
    CT600DirectorsRemuneration directors_remuneration;              // 12 @2372
    CT600PageBlock<855> payment_to_person;                          // 13 @2624 record type 74
    CT600RepaymentClaims repayment_claims;                          // 14 @3479
    CT600Repayments repayments;                                     // 15 @3513
    CT600Losses losses;                                             // 16 @3580
    CT600ChargesAndAllowances charges_and_allowances;               // 17 @3741
    CT600EnhancedExpenditure enhanced_expenditure;                  // 18 @3929
    CT600ControlledForeignCompanies controlled_foreign_companies;   // 19 @4204 figures (the list: CT600Facsimile.h)
    CT600ScheduleDIII schedule_d_case_3;                            // 20 @4259
    CT600ManagementExpenses management_expenses;                    // 21 @4464
    CT600ScheduleC1 schedule_c_part_1;                              // 22 @4571
    CT600Bytes<311> group_relief_claimed;                           // 23 @6155
    CT600GroupReliefSurrendered group_relief_surrendered;           // 24 @6466
    CT600FurtherFigures further_figures;                            // 25 @7618
    CT600Bytes<538> euft_surrenders;                                // 26 @7646
    CT600ScheduleCPart3 schedule_c_part_3;                          // 27 @8184
    CT600Bytes<134> insurance;                                      // 28 @9057
    CT600Charities charities;                                       // 29 @9191
    CT600TonnageTax tonnage_tax;                                    // 30 @10109
    CT600InvestmentRelief investment_relief;                        // 31 @10270
    CT600ReliefForLosses relief_for_losses_on_shares;               // 32 @10284
    CT600DeferralRelief deferral_relief;                            // 33 @10298
    CT600NorthernIreland northern_ireland;                          // 34 @10304
    CT600TradingLosses trading_losses;                              // 35 @11186
    CT600ScheduleALosses schedule_a_losses;                         // 36 @11310
    CT600Bytes<33> excess_charges;                                  // 37 @11393
    CT600ScheduleDV schedule_d_case_5;                              // 38 @11426
    CT600Bytes<34> schedule_d_case_6;                               // 39 @11455
    CT600CrossBorderRoyalties cross_border_royalties;               // 40 @11489
    CT600RingFenceTrades ring_fence_trades;                         // 41 @11495
    CT600NonTradingIntangibleFixedAssets non_trading_intangible_fixed_assets;  // 42 @11697
    CT600Struct* next;                                              // 43 @11779: next CTAP's record
    CT600DeferredTax deferred_tax;                                  // 44 @11783
    CT600NonCorporateDistributions non_corporate_distributions;     // 45 @12216
    CT600ExchangeRate exchange_rate;                                // 46 @12268
    CT600Bytes<171> restitution_tax;                                // 47 @12300 to 12470
    CT600ResearchAndDevelopmentFlags research_and_development_flags;  // 48 @12471
    CT600CapitalAssetsFigures capital_assets;                       // 49: the capital-assets module's gains figures
};
// The typed Schedule A block takes the place of its 83 bytes: the blocks after it keep their offsets.
static_assert(offsetof(CT600Struct, excess_charges) == offsetof(CT600Struct, schedule_a_losses) + 83);
