// The element names of the trade computation's amounts in the non-dimensional taxonomy: by the row code of a trade
// block's row, by the adjustment code of an added item and by the income type of a deducted item. A property company
// takes the income from UK land and buildings vocabulary, any other client the trading profits one. The names stand
// exactly as the taxonomy spells them ("AdditionaDeduction"; "IncomeFromUKLandAndBuildings" beside
// "IncomeFromUKLandBuildings").
#include <array>
#include <iterator>

#include "outputs/tagged/non_dimensional/CorpTaxReportContextNonDimensional.h"
#include "outputs/tagged/non_dimensional/sections/CorpTaxSectionTradeProfitLossNonDimensional.h"
#include "records/client/IncomeTypes.h"

namespace {

using Section = CCorpTaxSectionTradeProfitLossNonDimensional;

// Row codes 0 to 20: the name for any other client, then for a property company (null: no element).
struct TradeRowNames {
    // Null at row 15 alone, so a client that is not a property company gets an empty name for that
    // row.
    const char* trade;
    // Null at rows 0, 7, 8 and 11 to 14: a property company gets an empty name for these.
    const char* property;
};
// The position in the array is the row code, so a new entry may only go at the end and none may be
// moved or removed. Whole names are held because the two vocabularies differ beyond their
// prefixes: row 6 ends in "NetAllowancesCharges" for a trade but in "NetAllowancesOrCharges" for a
// property company.
constexpr TradeRowNames kTradeRowNames[] = {
    {"TradingProfitsIndividualTradeDescriptionOfTrade", nullptr},
    {"TradingProfitsIndividualTradeProfitPerAccounts", "IncomeFromUKLandBuildingsAdditionsProfitPerAccounts"},
    {"TradingProfitsIndividualTradeAdjustmentsLeasedCars", "IncomeFromUKLandBuildingsAdjustmentsLeasedCars"},
    {"TradingProfitsIndividualTradeAdjustmentsDepreciation", "IncomeFromUKLandBuildingsAdjustmentsDepreciation"},
    {"TradingProfitsIndividualTradeAdjustmentsRemunerationUnpaidWithin9Months",
     "IncomeFromUKLandBuildingsAdjustmentsRemunerationUnpaidWithin9Months"},
    {"TradingProfitsIndividualTradeAdjustmentsLossOrProfitOnSale",
     "IncomeFromUKLandBuildingsAdjustmentsLossOrProfitOnSale"},
    {"TradingProfitsIndividualTradeCapitalAllowancesNetAllowancesCharges",
     "IncomeFromUKLandBuildingsAdjustmentsCapitalAllowancesNetAllowancesOrCharges"},
    {"TradingProfitsIndividualTradeAdjustmentsNTLRDebitsPerAccounts", nullptr},
    {"TradingProfitsIndividualTradeAdjustmentsNTLRCreditsPerAccounts", nullptr},
    {"TradingProfitsIndividualTradeAdjustmentsDirectorsRemuneration",
     "IncomeFromUKLandBuildingsAdjustmentsDirectorsRemuneration"},
    {"TradingProfitsIndividualTradeAdjustmentsFIIPerAccounts", "IncomeFromUKLandBuildingsAdjustmentsFIIPerAccounts"},
    {"TradingProfitsIndividualTradeAdjustmentsPropertyReceiptsPerAccounts", nullptr},
    {"TradingProfitsIndividualTradeAdjustmentsRAndDSch12AdditionaDeduction", nullptr},
    {"TradingProfitsIndividualTradeAdjustmentsRAndDSch20AdditionaDeduction", nullptr},
    {"TradingProfitsIndividualTradeAdjustmentsVaccinesResearchAppropriateDeduction", nullptr},
    {nullptr, "IncomeFromUKLandBuildingsAdjustmentsLandRemediationAdditionalDeduction"},
    {"TradingProfitsIndividualTradeAdjustmentsLandRemediationCapitalExpenditure",
     "IncomeFromUKLandBuildingsAdjustmentsLandRemediationCapitalExpenditure"},
    {"TradingProfitsIndividualTradeNetTradingProfitsIndividualTrade", "IncomeFromUKLandBuildingsAssessable"},
    {"TradingProfitsIndividualTradeTradingLossesArising", "IncomeFromUKLandBuildingsDeductionsLossesArising"},
    {"TradingProfitsTradingLossesUsedAgainstTradingProfitsOfThePeriod",
     "IncomeFromUKLandBuildingsDeductionsLossesUsedAgainstProfitsOfThePeriod"},
    {"TradingProfitsNetTradingProfits", "IncomeFromUKLandAndBuildingsAdjustedProfitBeforeAPAdjustments"},
};

// Suffixes of the additions' adjustment codes 1 to 101 (null: no element).
constexpr std::array<const char*, 101> kAdditionSuffixes = {
    "AccountancyLegalAndProfessionalFees", "AccountingAdjustments", "DeemedEmploymentPayments", "Reserves",
    "AdvertisingAndPromotions", "CapitalExpenditure", "ChargesPerAccounts", "ConstructionIndustrySubContractors",
    "DepreciationAmortisationLossOrProfitOnSale", "LossOrProfitOnSale", "EmployeeBenefitContribution", "Entertaining",
    "FinanceLeasing", "FixedAssets", "InterestAndOtherFinancialCharges", "ManagementExpensesPerAccounts",
    "MotorTravelAndSubsistence", "ExpenditureNotWhollyAndExclusivelyOther", "PensionContributions",
    "PreTradingExpenditure", "ProvisionsAndBadDebts", "RentRatesPowerAndOtherPremisesCosts", "RepairsAndRenewals",
    "RevenueExpenditureCapitalised", "TelephoneFaxStationeryAndOtherOfficeCosts", "TransferPricing",
    "WagesSalariesAndOtherStaffCosts", "WasteDisposalCostsTotal", "NonTradingFOREXGainsOrLosses",
    "NonTradingIntangibleAssets", "DirectorsRemuneration", "Depreciation", "Amortisation", "Provisions", "BadDebts",
    "LeasedCars", "TransferPricingAdjustment", "TransferPricingInterestDisallowed",
    "TransferPricingBalancingPaymentMade", "TransferPricingInterestDeemedPaid",
    "TransferPricingCompensatingAdjustments", "TransferPricingBalancingPaymentReceived",
    "RemunerationUnpaidWithin9Months", "AntiAvoidance", "FilmRelief", "FilmReliefExitChargesTotal",
    "FilmReliefDeferredIncomeAgreementsTotal", "FilmReliefOtherAdditions", "FilmReliefPreliminaryExpenditure",
    "FilmReliefSection42", "FilmReliefSection48", "FilmProductionCompany",
    "FilmProductionCompanyProfitOrLossPerAccounts", "FilmProductionCompanyCalculatedProfitOrLoss",
    "LandRemediationCapitalExpenditure", "LandRemediationAdditionalDeduction", "RAndDSch12AdditionaDeduction",
    "VaccinesResearchAppropriateDeduction", "VaccinesResearchNonSch20Expenditure", "RAndDSch20AdditionaDeduction",
    "ForeignTax", "ForeignTaxDisallowedCredit", "ForeignTaxNoCreditAllowable", "RentTreatedAsPaid",
    "LongFundingOperatingLease", "OperatingLeaseOther", "REITDisposalOfRingFenceAsset", "Other", "OtherAdditions",
    "OtherDeductions", "OtherDonations", "OtherPenaltiesFines", "OtherOther", "AllocatedToOtherTrades",
    "AllocatedFromOtherTrade", "BranchIncomeChargeableUnderCaseI", "AllocatedFromOtherPropertyBusiness",
    "AllocatedToOtherPropertyBusinesses", "CapitalAllowancesBalancingCharges", "EnergySavingItems",
    "OverseasPropertyExpensesPerAccounts", "OverseasPropertyIncomePerAccounts", "OverseasPropertyReceiptsPerAccounts",
    "PremiumsTreatedAsRent", "ProfitOrLossOfTaxExemptBusinessREIT", "PropertyIncomeDistributions",
    "WearAndTearAllowances", "OtherPetroleumRevenueTax", "OtherCompanyFormationCosts", "OtherMutualTrading",
    nullptr,  // 91
    "EmployeeShareAcquisitionAdjustment",
    nullptr, nullptr, nullptr,  // 93 to 95
    "TelevisionProductionCompany", "TelevisionProductionCompanyProfitOrLossPerAccounts",
    "TelevisionProductionCompanyCalculatedProfitOrLoss", "VideoGameProductionCompany",
    "VideoGameProductionCompanyProfitOrLossPerAccounts", "VideoGameProductionCompanyCalculatedProfitOrLoss",
};

// The additions codes of the property business's own adjustments, which take the second prefix.
bool TakesPrefixB(int code) {
    // The codes are one-based positions in kAdditionSuffixes, so moving a suffix there means
    // changing this list too. The neighbours 79, 80, 85 and 86 keep the first prefix. The choice
    // shows only for a property company, since PrefixA and PrefixB give the same text for any
    // other client.
    return code == 77 || code == 78 || code == 81 || code == 82 || code == 83 || code == 84 || code == 87;
}

constexpr const char* kTradePrefix = "TradingProfitsIndividualTradeAdjustments";
constexpr const char* kPropertyPrefixA = "IncomeFromUKLandBuildingsAdjustments";
// Differs from the first prefix only by the "And" before "Buildings". Nothing in this code would
// notice a mix-up of the two; it would just yield another element name.
constexpr const char* kPropertyPrefixB = "IncomeFromUKLandAndBuildingsAdjustments";
// A complete name, not a prefix. It cannot be built from kTradePrefix, because "Adjustment" comes
// last here and in the singular.
constexpr const char* kPatentBoxAdjustment = "TradingProfitsIndividualTradePatentBoxAdjustment";

// Returns a std::string rather than the bare pointer so that callers can append a suffix with +,
// which two character pointers do not allow.
std::string PrefixA(bool property) { return property ? kPropertyPrefixA : kTradePrefix; }
std::string PrefixB(bool property) { return property ? kPropertyPrefixB : kTradePrefix; }

// The land and buildings note leaves out a client by this same subtype test, because the trade
// note shows its property business. The two tests must stay in step, or that income could appear
// in both notes or in neither.
bool IsPropertyCompany(const CCorpTaxReportContextNonDimensional& report) { return report.ClientRecord.subtype == 1; }

}  // namespace

// An empty result means that the row has no element. A code outside the table and a null entry
// give the same answer, so a caller cannot tell them apart. Row 15, for example, is empty for a
// trade and the land remediation deduction for a property company.
std::string Section::GetTradeTagName(int code, bool propertyCompany) {
    if (code < 0 || code >= static_cast<int>(std::size(kTradeRowNames))) return {};
    const TradeRowNames& names = kTradeRowNames[code];
    const char* name = propertyCompany ? names.property : names.trade;
    // The empty std::string makes the whole expression a std::string, so a null name is never
    // itself converted to one, which would be undefined behaviour.
    return name != nullptr ? name : std::string();
}

// Joins a prefix chosen by code and client to the suffix of the code. Code 77 for a property
// company reads index 76 and takes the second prefix, giving
// "IncomeFromUKLandAndBuildingsAdjustmentsAllocatedFromOtherPropertyBusiness"; for any other
// client the same suffix follows kTradePrefix.
std::string Section::GetAdditionTagName(int code, bool propertyCompany) {
    // Codes start at 1. Without the lower bound, code 0 would become index -1, which the cast
    // below turns into a huge unsigned number.
    if (code < 1 || code > static_cast<int>(kAdditionSuffixes.size())) return {};
    const char* suffix = kAdditionSuffixes[static_cast<std::size_t>(code - 1)];
    // Codes 91 and 93 to 95 end here. Appending their null pointer to the prefix would be
    // undefined behaviour.
    if (suffix == nullptr) return {};
    return (TakesPrefixB(code) ? PrefixB(propertyCompany) : PrefixA(propertyCompany)) + suffix;
}

// The name depends on the category that IncomeCategoryOfCode gives for the code, not on the code
// itself, so the case numbers below are categories and must follow that function's numbering.
std::string Section::GetDeductionTagName(int code, bool propertyCompany) {
    // The income type list is read only within its rows: any other code has no category.
    switch (IncomeCategoryOfCode(code)) {
        // The same element as row code 10 of kTradeRowNames, in both vocabularies.
        case 1: return PrefixA(propertyCompany) + "FIIPerAccounts";
        case 2: return PrefixA(propertyCompany) + "IncomeFromWhichTaxDeducted";
        case 3: return PrefixA(propertyCompany) + "CaseVIProfitOrLossPerAccounts";
        case 4: return PrefixA(propertyCompany) + "OtherIncomeNotTaxable";
        case 5: return PrefixA(propertyCompany) + "CaseVProfitOrLossPerAccounts";
        // Categories 6 and 10 are the two deductions that take the second prefix, as TakesPrefixB
        // arranges for the additions.
        case 6: return PrefixB(propertyCompany) + "PropertyIncomePerAccounts";
        case 7: return PrefixA(propertyCompany) + "NTLRPerAccounts";
        case 8: return PrefixA(propertyCompany) + "TurnoverNotTaxable";
        // The one category that ignores propertyCompany: a property company gets the trading
        // element here too.
        case 9: return kPatentBoxAdjustment;
        // The same element as addition code 82, for either kind of client.
        case 10: return PrefixB(propertyCompany) + "OverseasPropertyIncomePerAccounts";
        // Any category outside 1 to 10 yields no element.
        default: return {};
    }
}

// The overloads that take the report only settle the vocabulary from the client's subtype and pass
// on to the bool forms, so a rule about names belongs in those.
std::string Section::GetTradeTagName(int code, const CCorpTaxReportContextNonDimensional& report) {
    return GetTradeTagName(code, IsPropertyCompany(report));
}

std::string Section::GetAdditionTagName(int code, const CCorpTaxReportContextNonDimensional& report) {
    return GetAdditionTagName(code, IsPropertyCompany(report));
}

std::string Section::GetDeductionTagName(int code, const CCorpTaxReportContextNonDimensional& report) {
    return GetDeductionTagName(code, IsPropertyCompany(report));
}
