// Every figure of the printed CT600 (`ctax report --row 10`) beside the return's element for it: for each demo
// company, and for a ring fence trade, franked investment income and a large company's expenditure credit keyed on
// copies of the demo, each numbered box of the main return and of the supplementary pages is read from the text the
// print writes beside its PDF (at the place its layout gives it) and compared with the element of the electronic
// return the tax authority's schema puts that box's figure in. A box that prints a figure the table below does not
// know fails as well, so that no figure of the form escapes the comparison.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "report_files.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

// A box's number on HMRC's form and the place of its figure in the return, under CompanyTaxReturn.
struct BoxPlace {
    const char* box;
    const char* path;
};
const BoxPlace kBoxPlaces[] = {
    {"145", "Turnover/Total"},
    {"155", "CompanyTaxCalculation/Income/Trading/Profits"},
    {"160", "CompanyTaxCalculation/Income/Trading/LossesBroughtForward"},
    {"165", "CompanyTaxCalculation/Income/Trading/NetProfits"},
    {"170", "CompanyTaxCalculation/Income/NonTradingLoanProfitsAndGains"},
    {"175", "CompanyTaxCalculation/Income/NonLoanAnnuitiesAnnualPaymentsDiscounts"},
    {"180", "CompanyTaxCalculation/Income/NonUKdividends"},
    {"185", "CompanyTaxCalculation/Income/DeductedIncome"},
    {"190", "CompanyTaxCalculation/Income/PropertyBusinessIncome"},
    {"195", "CompanyTaxCalculation/Income/NonTradingGainsIntangibles"},
    {"200", "CompanyTaxCalculation/Income/TonnageTaxProfits"},
    {"205", "CompanyTaxCalculation/Income/OtherIncome"},
    {"210", "CompanyTaxCalculation/ChargeableGains/GrossGains"},
    {"215", "CompanyTaxCalculation/ChargeableGains/AllowableLosses"},
    {"220", "CompanyTaxCalculation/ChargeableGains/NetChargeableGains"},
    {"225", "CompanyTaxCalculation/LossesBroughtForward"},
    {"230", "CompanyTaxCalculation/NonTradeDeficitsOnLoans"},
    {"235", "CompanyTaxCalculation/ProfitsBeforeOtherDeductions"},
    {"240", "CompanyTaxCalculation/DeductionsAndReliefs/UnquotedShares"},
    {"245", "CompanyTaxCalculation/DeductionsAndReliefs/ManagementExpenses"},
    {"250", "CompanyTaxCalculation/DeductionsAndReliefs/UKpropertyBusinessLosses"},
    {"255", "CompanyTaxCalculation/DeductionsAndReliefs/CapitalAllowances"},
    {"260", "CompanyTaxCalculation/DeductionsAndReliefs/NonTradeDeficits"},
    {"263", "CompanyTaxCalculation/DeductionsAndReliefs/CarriedForwardNonTradeDeficits"},
    {"265", "CompanyTaxCalculation/DeductionsAndReliefs/NonTradingLossIntangibles"},
    {"275", "CompanyTaxCalculation/DeductionsAndReliefs/TradingLosses"},
    {"285", "CompanyTaxCalculation/DeductionsAndReliefs/TradingLossesCarriedForward"},
    {"290", "CompanyTaxCalculation/DeductionsAndReliefs/NonTradeCapitalAllowances"},
    {"295", "CompanyTaxCalculation/DeductionsAndReliefs/Total"},
    {"300", "CompanyTaxCalculation/ChargesAndReliefs/ProfitsBeforeDonationsAndGroupRelief"},
    {"305", "CompanyTaxCalculation/ChargesAndReliefs/QualifyingDonations"},
    {"310", "CompanyTaxCalculation/ChargesAndReliefs/GroupRelief"},
    {"312", "CompanyTaxCalculation/ChargesAndReliefs/GroupReliefForCarriedForwardLosses"},
    {"315", "CompanyTaxCalculation/ChargeableProfits"},
    {"320", "CompanyTaxCalculation/RingFenceProfitsIncluded"},
    {"325", "CompanyTaxCalculation/NorthernIrelandProfitsIncluded"},
    {"430", "CompanyTaxCalculation/CorporationTax"},
    {"435", "CompanyTaxCalculation/MarginalReliefForRingFenceTrades"},
    {"440", "CompanyTaxCalculation/NetCorporationTaxChargeable"},
    {"445", "CompanyTaxCalculation/TaxReliefsAndDeductions/CommunityInvestmentRelief"},
    {"450", "CompanyTaxCalculation/TaxReliefsAndDeductions/DoubleTaxation/DoubleTaxationRelief"},
    {"465", "CompanyTaxCalculation/TaxReliefsAndDeductions/AdvancedCorporationTax"},
    {"470", "CompanyTaxCalculation/TaxReliefsAndDeductions/TotalReliefsAndDeductions"},
    {"471", "CompanyTaxCalculation/CJRS/CJRSreceived"},
    {"472", "CompanyTaxCalculation/CJRS/CJRSdue"},
    {"473", "CompanyTaxCalculation/CJRS/CJRSoverpaymentAlreadyAssessed"},
    {"474", "CompanyTaxCalculation/CJRS/JobRetentionBonusOverpayment"},
    {"475", "CalculationOfTaxOutstandingOrOverpaid/NetCorporationTaxLiability"},
    {"480", "CalculationOfTaxOutstandingOrOverpaid/LoansToParticipators"},
    {"490", "CalculationOfTaxOutstandingOrOverpaid/CFCtaxPayable"},
    {"495", "CalculationOfTaxOutstandingOrOverpaid/BankLevyPayable"},
    {"496", "CalculationOfTaxOutstandingOrOverpaid/BankSurchargePayable"},
    {"497", "CalculationOfTaxOutstandingOrOverpaid/RPDTpayable"},
    {"500", "CalculationOfTaxOutstandingOrOverpaid/CFCandBankLevyTotal"},
    {"501", "CalculationOfTaxOutstandingOrOverpaid/EOGPLpayable"},
    {"502", "CalculationOfTaxOutstandingOrOverpaid/EGLpayable"},
    {"505", "CalculationOfTaxOutstandingOrOverpaid/SupplementaryCharge"},
    {"510", "CalculationOfTaxOutstandingOrOverpaid/TaxChargeable"},
    {"515", "CalculationOfTaxOutstandingOrOverpaid/IncomeTax/DeductedIncomeTax"},
    {"520", "CalculationOfTaxOutstandingOrOverpaid/IncomeTax/TaxRepayable"},
    {"525", "CalculationOfTaxOutstandingOrOverpaid/TaxPayable"},
    {"526", "CalculationOfTaxOutstandingOrOverpaid/CJRSoverpaymentsNowDue"},
    {"527", "CalculationOfTaxOutstandingOrOverpaid/RestitutionTax"},
    {"528", "CalculationOfTaxOutstandingOrOverpaid/TaxPayableIncludingRestitutionTax"},
    {"530", "TaxReconciliation/ResearchAndDevelopmentCredit"},
    {"540", "TaxReconciliation/CreativeCredit"},
    {"541", "TaxReconciliation/AVECandVGEC"},
    {"545", "TaxReconciliation/ResearchAndDevelopmentVaccineOrCreativeTaxCredit"},
    {"550", "TaxReconciliation/LandRemediationCredit"},
    {"555", "TaxReconciliation/LifeAssuranceCompanyCredit"},
    {"560", "TaxReconciliation/LandOrLifeCredit"},
    {"565", "TaxReconciliation/CapitalAllowancesFirstYearCredit"},
    {"570", "TaxReconciliation/SurplusResearchAndDevelopmentCreditsOrCreativeCreditPayable"},
    {"575", "TaxReconciliation/LandOrLifeCreditPayable"},
    {"580", "TaxReconciliation/CapitalAllowancesFirstYearCreditPayable"},
    {"585", "TaxReconciliation/RingFenceCorpTaxIncluded"},
    {"586", "TaxReconciliation/NIcorporationTaxIncluded"},
    {"590", "TaxReconciliation/RingFenceSupplementaryChargeIncluded"},
    {"595", "TaxReconciliation/TaxAlreadyPaid"},
    {"600", "TaxReconciliation/TaxOutstandingOrOverpaid/TaxOutstanding"},
    {"605", "TaxReconciliation/TaxOutstandingOrOverpaid/TaxOverpaid"},
    {"610", "TaxReconciliation/RefundsSurrendered"},
    {"614", "TaxReconciliation/AVECVGECsurrenderedToThisCompany"},
    {"615", "TaxReconciliation/RandDExpenditureCreditsSurrendered"},
    {"620", "IndicatorsAndInformation/FrankedInvestmentIncome"},
    {"647", "IndicatorsAndInformation/EatOutToHelpOutScheme"},
    {"659", "EnhancedExpenditure/RAndDExpenditureSME"},
    {"660", "EnhancedExpenditure/RandDEnhancedExpenditure"},
    {"663", "EnhancedExpenditure/CreativesCoreExpenditure"},
    {"665", "EnhancedExpenditure/CreativeEnhancedExpenditure"},
    {"670", "EnhancedExpenditure/RandDAndCreativeEnhancedExpenditure"},
    {"675", "EnhancedExpenditure/SMEclaimAsLargeCompany"},
    {"680", "EnhancedExpenditure/VaccineResearch"},
    {"685", "LandRemediationEnhancedExpenditure"},
    {"688", "AllowancesAndCharges/FullExpensing/CapitalAllowances"},
    {"689", "AllowancesAndCharges/FullExpensing/BalancingCharges"},
    {"690", "AllowancesAndCharges/AIACapitalAllowancesInc"},
    {"691", "AllowancesAndCharges/MachineryAndPlantSuperDeduction/CapitalAllowances"},
    {"692", "AllowancesAndCharges/MachineryAndPlantSuperDeduction/BalancingCharges"},
    {"693", "AllowancesAndCharges/MachineryAndPlantSpecialRateAllowance/CapitalAllowances"},
    {"694", "AllowancesAndCharges/MachineryAndPlantSpecialRateAllowance/BalancingCharges"},
    {"695", "AllowancesAndCharges/MachineryAndPlantSpecialRatePool/CapitalAllowances"},
    {"700", "AllowancesAndCharges/MachineryAndPlantSpecialRatePool/BalancingCharges"},
    {"705", "AllowancesAndCharges/MachineryAndPlantMainPool/CapitalAllowances"},
    {"710", "AllowancesAndCharges/MachineryAndPlantMainPool/BalancingCharges"},
    {"711", "AllowancesAndCharges/StructuresAndBuildingsCapitalAllowances"},
    {"713", "AllowancesAndCharges/ElectricChargePoints/CapitalAllowances"},
    {"714", "AllowancesAndCharges/ElectricChargePoints/BalancingCharges"},
    {"715", "AllowancesAndCharges/BusinessPremisesRenovationIncluded/CapitalAllowances"},
    {"720", "AllowancesAndCharges/BusinessPremisesRenovationIncluded/BalancingCharges"},
    {"721", "AllowancesAndCharges/EnterpriseZones/CapitalAllowances"},
    {"722", "AllowancesAndCharges/EnterpriseZones/BalancingCharges"},
    {"723", "AllowancesAndCharges/ZeroEmissionsGoodsVehicles/CapitalAllowances"},
    {"724", "AllowancesAndCharges/ZeroEmissionsGoodsVehicles/BalancingCharges"},
    {"725", "AllowancesAndCharges/Others/CapitalAllowances"},
    {"726", "AllowancesAndCharges/ZeroEmissionsCars/CapitalAllowances"},
    {"727", "AllowancesAndCharges/ZeroEmissionsCars/BalancingCharges"},
    {"730", "AllowancesAndCharges/Others/BalancingCharges"},
    {"760", "QualifyingExpenditure/MachineryAndPlantExpenditure"},
    {"765", "QualifyingExpenditure/DesignatedEnvironmentallyFriendlyMachineryAndPlant"},
    {"770", "QualifyingExpenditure/MachineryAndPlantLongLife"},
    {"771", "QualifyingExpenditure/StructuresAndBuildings"},
    {"772", "QualifyingExpenditure/MachineryAndPlantSuperDeduction"},
    {"773", "QualifyingExpenditure/MachineryAndPlantSpecialRateAllowance"},
    {"775", "QualifyingExpenditure/OtherMachineryAndPlant"},
    {"860", "OverpaymentsAndRepayments/OwnRepaymentsLowerLimit"},
    {"865", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/CorporationTax"},
    {"870", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/IncomeTax"},
    {"875", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/RandDTaxCredit"},
    {"880", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/RandDExpenditureCredit"},
    {"885", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/CreativeCredit"},
    {"886", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/PayableAVECandVGEC"},
    {"890", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/LandRemediationCredit"},
    {"895", "OverpaymentsAndRepayments/RepaymentsForThePeriodCoveredByThisReturn/PayableCapitalAllowancesFirstYearCredit"},
    {"900", "OverpaymentsAndRepayments/Surrender/Amount"},
    {"915", "OverpaymentsAndRepayments/Surrender/StopUntilNotice"},
    // CT600A
    {"A15", "LoansByCloseCompanies/LoansInformation/TotalLoans"},
    {"A20", "LoansByCloseCompanies/LoansInformation/TaxChargeable"},
    {"A30", "LoansByCloseCompanies/ReliefEarlierThan/TotalAmountRepaid"},
    {"A35", "LoansByCloseCompanies/ReliefEarlierThan/TotalAmountReleasedOrWritten"},
    {"A40", "LoansByCloseCompanies/ReliefEarlierThan/TotalLoans"},
    {"A45", "LoansByCloseCompanies/ReliefEarlierThan/ReliefDue"},
    {"A55", "LoansByCloseCompanies/LoanLaterReliefNow/TotalAmountRepaid"},
    {"A60", "LoansByCloseCompanies/LoanLaterReliefNow/TotalAmountReleasedOrWritten"},
    {"A65", "LoansByCloseCompanies/LoanLaterReliefNow/TotalLoans"},
    {"A70", "LoansByCloseCompanies/LoanLaterReliefNow/ReliefDue"},
    {"A75", "LoansByCloseCompanies/TotalLoansOutstanding"},
    {"A80", "LoansByCloseCompanies/TaxPayable"},
    // CT600C
    {"C10", "GroupAndConsortium/ClaimToGroupRelief/CompanyInformation/TotalAmountClaimed"},
    {"C45", "GroupAndConsortium/SurrenderedGroupRelief/TradingLosses"},
    {"C46", "GroupAndConsortium/SurrenderedGroupRelief/NItradingLosses"},
    {"C50", "GroupAndConsortium/SurrenderedGroupRelief/ExcessNonTrading"},
    {"C55", "GroupAndConsortium/SurrenderedGroupRelief/NonTradingDeficit"},
    {"C60", "GroupAndConsortium/SurrenderedGroupRelief/ExcessDonations"},
    {"C65", "GroupAndConsortium/SurrenderedGroupRelief/ExcessLosses"},
    {"C70", "GroupAndConsortium/SurrenderedGroupRelief/ExcessManagementExpenses"},
    {"C75", "GroupAndConsortium/SurrenderedGroupRelief/NonTradingLossesOnIntangibleFixedAssets"},
    {"C80", "GroupAndConsortium/SurrenderedGroupRelief/TotalSurrender"},
    {"C90", "GroupAndConsortium/SurrenderedGroupRelief/SurrenderInformation/AmountSurrenderedTotal"},
    // CT600I
    {"I5", "RingFenceTrade/CalculationOfSupplementaryCharge/Trade/Amount"},
    {"I20", "RingFenceTrade/CalculationOfSupplementaryCharge/DisallowedFinancingCosts/RelatedToCompany"},
    {"I25", "RingFenceTrade/CalculationOfSupplementaryCharge/DisallowedFinancingCosts/RelatedToLossRelief"},
    {"I30", "RingFenceTrade/CalculationOfSupplementaryCharge/DisallowedFinancingCosts/Total"},
    {"I35", "RingFenceTrade/CalculationOfSupplementaryCharge/Profits"},
    {"I40", "RingFenceTrade/CalculationOfSupplementaryCharge/DecommissioningAdjustment"},
    {"I45", "RingFenceTrade/CalculationOfSupplementaryCharge/RevisedProfits"},
    {"I50", "RingFenceTrade/CalculationOfSupplementaryCharge/MinusLosses"},
    {"I55", "RingFenceTrade/CalculationOfSupplementaryCharge/DecommissioningReduction"},
    {"I60", "RingFenceTrade/CalculationOfSupplementaryCharge/FieldAllowance"},
    {"I65", "RingFenceTrade/CalculationOfSupplementaryCharge/NetProfits"},
    {"I70", "RingFenceTrade/CalculationOfSupplementaryCharge/Tax"},
    {"I75", "RingFenceTrade/LossesArising"},
    {"I80", "RingFenceTrade/NetRingFenceTrade/RingFenceCorpTaxIncluded"},
    {"I85", "RingFenceTrade/NetRingFenceTrade/SupplementaryChargeTax"},
    // CT600K
    {"K5", "RestitutionTax/TaxCalculation/SAbeforeRestitutionTax"},
    {"K10", "RestitutionTax/TaxCalculation/RestitutionInterest"},
    {"K20", "RestitutionTax/TaxCalculation/TotalRestitutionTax"},
    {"K25", "RestitutionTax/TaxCalculation/TaxAlreadyWithheld"},
    {"K30", "RestitutionTax/TaxCalculation/SAafterRestitutionTax"},
    {"K35", "RestitutionTax/TaxCalculation/RestitutionTaxNowPayable"},
    // CT600L
    {"L5", "ResearchAndDevelopment/PreStep1Restriction/Step2RestrictionBroughtForward"},
    {"L6", "ResearchAndDevelopment/PreStep1Restriction/PreStep1CorporationTaxLiability"},
    {"L7", "ResearchAndDevelopment/PreStep1Restriction/AmountOfStep2BroughtForwardRDEC"},
    {"L8", "ResearchAndDevelopment/PreStep1Restriction/AmountCarriedForward"},
    {"L9", "ResearchAndDevelopment/PreStep1Restriction/RemainingCorporationTaxLiability"},
    {"L10", "ResearchAndDevelopment/Step1/RandDExpenditureOnWhichRDECisClaimedInThisAccountingPeriod"},
    {"L15", "ResearchAndDevelopment/Step1/RDECclaimForThisAccountingPeriod"},
    {"L20", "ResearchAndDevelopment/Step1/AmountsFromAPreviousAccountingPeriodTreatedAsRDECforThisAccountingPeriod"},
    {"L25", "ResearchAndDevelopment/Step1/TotalRDECforTheAccountingPeriod"},
    {"L30", "ResearchAndDevelopment/Step1/CorporationTaxLiability"},
    {"L35", "ResearchAndDevelopment/Step1/IncomeTaxDeductedFromProfitsApplicableToCorporationTaxLiability"},
    {"L40", "ResearchAndDevelopment/Step1/MaximumAmountAvailableForStep1SetOff"},
    {"L45", "ResearchAndDevelopment/Step1/AmountOfRDECusedToDischargeCorporationTaxAtStep1"},
    {"L50", "ResearchAndDevelopment/Step2/Step1BalanceCarriedForwardToStep2"},
    {"L55", "ResearchAndDevelopment/Step2/CorporationTaxChargeOnRDECforThisAccountingPeriod"},
    {"L60", "ResearchAndDevelopment/Step2/TotalRDECarisingInThisAPlessCorporationTaxChargeOnTheRDECforThisAP"},
    {"L65", "ResearchAndDevelopment/Step2/Step2RestrictionCarriedForwardToNextAccountingPeriod"},
    {"L70", "ResearchAndDevelopment/Step3/Step2BalanceCarriedForwardToStep3"},
    {"L75", "ResearchAndDevelopment/Step3/TotalRelevantExpenditureOnRandDWorkersPAYEandNationalInsuranceContributions"},
    {"L80", "ResearchAndDevelopment/Step3/Step3RestrictionCarriedForwardToNextAP"},
    {"L85", "ResearchAndDevelopment/Step4/Step3BalanceCarriedForwardToStep4"},
    {"L90", "ResearchAndDevelopment/Step4/AmountUsedToDischargeCorporationTaxLiabilityOfAnotherAccountingPeriod"},
    {"L95", "ResearchAndDevelopment/Step5/Step4BalanceCarriedForwardToStep5"},
    {"L100", "ResearchAndDevelopment/Step5/CreditSurrenderedToGroupMember"},
    {"L105", "ResearchAndDevelopment/Step6/Step5BalanceCarriedForwardToStep6"},
    {"L110", "ResearchAndDevelopment/Step6/AmountUsedToDischargeOtherCompanyLiabilityOnThisCTSA"},
    {"L115", "ResearchAndDevelopment/Step6/AmountUsedToDischargeAnyOtherCompanyLiability"},
    {"L120", "ResearchAndDevelopment/Step6/TotalUsedToDischargeOtherCompanyLiability"},
    {"L125", "ResearchAndDevelopment/Step7/PayableRDEC"},
    {"L129", "ResearchAndDevelopment/RDECcarriedForward/PreStep1Restriction"},
    {"L130", "ResearchAndDevelopment/RDECcarriedForward/Step2Restriction"},
    {"L135", "ResearchAndDevelopment/RDECcarriedForward/SurrenderedToOtherGroupCompany"},
    {"L140", "ResearchAndDevelopment/RDECcarriedForward/BalanceCarriedForwardToNextAccountingPeriod"},
    {"L145", "ResearchAndDevelopment/RDECcarriedForward/Step3Restriction"},
    {"L150", "ResearchAndDevelopment/RDECcarriedForward/TotalCarriedForwardToNextAP"},
    {"L155", "ResearchAndDevelopment/RDECsurrendered/Step2RestrictionSurrendered"},
    {"L160", "ResearchAndDevelopment/RDECsurrendered/Step5CreditSurrenderedToGroupMember"},
    {"L165", "ResearchAndDevelopment/RDECsurrendered/TotalSurrendered"},
    {"L170", "ResearchAndDevelopment/SME/RandDPayableTaxCreditClaim"},
    {"L175", "ResearchAndDevelopment/SME/RandDPayableTaxCreditSetOffAgainstOtherLiabilitiesOnThisReturn"},
    {"L180", "ResearchAndDevelopment/SME/RandDBalancePayableTaxCredit"},
    {"L185", "ResearchAndDevelopment/SME/RDECclaimFromWorkSubcontractedToItByALargeCompany"},
    {"L190", "ResearchAndDevelopment/SME/RDECclaimFromSubsidisedAndCappedWork"},
    {"L194", "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities/RDECpreStep1DischargeAmount"},
    {"L195", "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities/RDECstep1DischargeAmount"},
    {"L200", "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities/RDECstep6DischargeAmountForThisAccountingPeriod"},
    {"L205",
     "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities/"
     "SMERandDBalancePayableTaxCreditUsedToDischargeOtherLiabilitiesOnThisReturn"},
    {"L210", "ResearchAndDevelopment/TotalRandDSetOffAgainstLiabilities/Total"},
};

// A figure box of a layout: where it prints and the number its caption opens with.
struct LayoutBox {
    int page = 0, x = 0, y = 0, width = 0;
    std::string number;
};

// The words of a layout line, a quoted caption kept whole.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == ' ') {
            ++at;
        } else if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            words.push_back(line.substr(at + 1, close - at - 1));
            at = close == std::string::npos ? line.size() : close + 1;
        } else {
            const std::size_t end = line.find(' ', at);
            words.push_back(line.substr(at, end - at));
            at = end == std::string::npos ? line.size() : end;
        }
    }
    return words;
}

// The amount boxes of a layout whose caption opens with a box number ("155 Trading profits", "A15 Total ..."), and
// the capital allowances' boxes, whose caption is their number alone ("705").
std::vector<LayoutBox> FigureBoxes(int layout) {
    std::vector<LayoutBox> boxes;
    std::stringstream in(Slurp(fs::path(CTAX_SOURCE_DIR) / "data" / "layouts" / (std::to_string(layout) + ".layout")));
    const std::regex number("([A-L]?[0-9]+)( .*)?");
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = Words(line);
        if (w.size() < 8 || w[0] != "box") continue;
        std::size_t k = 6;
        if (std::isdigit(static_cast<unsigned char>(w[k][0]))) ++k;  // the box's lines
        if (k >= w.size() || (w[k] != "money" && w[k] != "pounds") || k + 1 >= w.size()) continue;
        std::smatch m;
        if (!std::regex_match(w[k + 1], m, number)) continue;
        const bool bare = !m[2].matched;
        if (bare && (!std::isdigit(static_cast<unsigned char>(w[k + 1][0])) || std::stoi(m[1].str()) < 688 ||
                     std::stoi(m[1].str()) > 730))
            continue;
        boxes.push_back({std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5]), m[1].str()});
    }
    return boxes;
}

// The layout of a supplementary page's letter.
int LayoutOfPage(char letter) {
    if (letter == 'J') return 50;
    if (letter == 'K') return 53;
    if (letter == 'L') return 51;
    return 29 + (letter - 'A');
}

// A figure as printed ("1,172.54", "171,831", "(500.00)"); none for a blank box or one holding no figure.
std::optional<double> Figure(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) return std::nullopt;
    const bool negative = text.front() == '(' || text.front() == '-';
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
    if (digits.empty()) return std::nullopt;
    return negative ? -std::stod(digits) : std::stod(digits);
}

// The characters of a line of the text from column `x`, `width` of them (a column holds one character, which may
// take several bytes: the captions have dashes).
std::string Columns(const std::string& row, int x, int width) {
    std::string out;
    int column = 0;
    for (std::size_t at = 0; at < row.size() && column < x + width; ++column) {
        std::size_t length = 1;
        while (at + length < row.size() && (static_cast<unsigned char>(row[at + length]) & 0xC0) == 0x80) ++length;
        if (column >= x) out += row.substr(at, length);
        at += length;
    }
    return out;
}

// The figures of every numbered amount box the print holds, by box number: the text beside the PDF, its pages
// taken in turn (the main return's twelve, then the supplementary pages by their titles).
std::map<std::string, std::optional<double>> PrintedFigures(const std::string& text) {
    std::vector<std::vector<std::string>> pages;
    std::stringstream all(text);
    pages.emplace_back();
    for (std::string line; std::getline(all, line);) {
        if (!line.empty() && line[0] == '\f') {
            pages.emplace_back();
            line.erase(0, 1);
            if (line.empty()) continue;
        }
        pages.back().push_back(line);
    }
    std::map<int, std::vector<LayoutBox>> layouts;
    std::map<std::string, std::optional<double>> figures;
    const std::regex title("CT600([A-L]) page ([0-9]+) - .*");
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const std::vector<std::string>& lines = pages[k];
        int layout = 0, page = 0;
        std::smatch m;
        if (!lines.empty() && std::regex_match(lines[0], m, title)) {
            layout = LayoutOfPage(m[1].str()[0]);
            page = std::stoi(m[2].str());
        } else if (k < 12) {
            layout = 38;
            page = static_cast<int>(k) + 1;
        } else {
            continue;  // a printed schedule
        }
        if (layouts.count(layout) == 0) layouts[layout] = FigureBoxes(layout);
        for (const LayoutBox& b : layouts[layout]) {
            if (b.page != page) continue;
            const std::string row = b.y < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(b.y)] : "";
            figures[b.number] = Figure(Columns(row, b.x, b.width));
        }
    }
    return figures;
}

// The figure of the element at `path` under CompanyTaxReturn; none when the return does not state it.
std::optional<double> ElementFigure(xmlXPathContext* ctx, const std::string& path) {
    std::string xpath = "//*[local-name()='CompanyTaxReturn']";
    std::stringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) xpath += "/*[local-name()='" + step + "']";
    xmlXPathObject* found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), ctx);
    std::optional<double> figure;
    if (found != nullptr && found->nodesetval != nullptr && found->nodesetval->nodeNr > 0) {
        xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[0]);
        figure = std::atof(reinterpret_cast<const char*>(text));
        xmlFree(text);
    }
    xmlXPathFreeObject(found);
    return figure;
}

class PrintedBoxesTest : public DataFolderTest {
protected:
    // The figures of the client's printed CT600 (first CTAP) by box number.
    std::map<std::string, std::optional<double>> Printed(const std::string& client) {
        const fs::path out = dir_ / ("printed_" + client);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path text = ReportFile(out, client + "-CT600-CTAP1", ".txt");
        EXPECT_TRUE(fs::exists(text)) << r.out;
        return PrintedFigures(fs::exists(text) ? Slurp(text) : "");
    }
    // Every numbered amount box of the print against the return's element for it: the same figure, a blank box or
    // 0 where the return states none. Returns the printed figures.
    std::map<std::string, std::optional<double>> ExpectBoxesMatchTheReturn(const std::string& client) {
        SCOPED_TRACE(client);
        const std::map<std::string, std::optional<double>> printed = Printed(client);
        EXPECT_FALSE(printed.empty());
        const std::vector<fs::path> xmls = ViewedReturnFiles(client);
        EXPECT_EQ(xmls.size(), 1u);
        if (xmls.empty()) return printed;
        const std::string xml = Slurp(xmls[0]);
        xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "return.xml", nullptr, XML_PARSE_NONET);
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return printed;
        xmlXPathContext* ctx = xmlXPathNewContext(doc);
        std::map<std::string, const char*> places;
        for (const BoxPlace& p : kBoxPlaces) places[p.box] = p.path;
        for (const auto& [box, figure] : printed) {
            const auto place = places.find(box);
            if (place == places.end()) {
                EXPECT_TRUE(!figure || *figure == 0.0) << "box " << box << " prints " << *figure
                                                       << " and the test knows no element of the return for it";
                continue;
            }
            const std::optional<double> element = ElementFigure(ctx, place->second);
            EXPECT_NEAR(figure.value_or(0.0), element.value_or(0.0), 0.005)
                << "box " << box << " prints " << (figure ? std::to_string(*figure) : "nothing") << ", the return's "
                << place->second << " is " << (element ? std::to_string(*element) : "absent");
        }
        xmlXPathFreeContext(ctx);
        xmlFreeDoc(doc);
        return printed;
    }
    static double Of(const std::map<std::string, std::optional<double>>& figures, const std::string& box) {
        const auto it = figures.find(box);
        return it == figures.end() || !it->second ? 0.0 : *it->second;
    }
    json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
};

// Every demo company with a CTAP the electronic return takes (from 1 April 2015).
TEST_F(PrintedBoxesTest, EveryDemoCompanysBoxesAreTheReturnsFigures) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json practice = json::parse(Slurp(Demo()));
    int compared = 0;
    for (const json& client : practice["clients"]) {
        const std::string id = client["id"];
        if (FirstCTAP(id)["ctap_start"].get<std::string>() < "2015-04-01") continue;
        const auto printed = ExpectBoxesMatchTheReturn(id);
        EXPECT_NE(Of(printed, "315") + Of(printed, "155"), 0.0) << id << ": the print holds no figures";
        ++compared;
    }
    EXPECT_GE(compared, 5);
}

// A ring fence trade keyed on its page, its profits included in box 320: the CT600I's boxes, I35 the profits the
// supplementary charge starts from.
TEST_F(PrintedBoxesTest, ARingFenceTradesBoxesAreTheReturnsFigures) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                            Q(Write("rf.key", "page 37\nexpect form Ring Fence Trades (CT600I)\n"
                                              "set Profits of ring fence trades = 100000\n"
                                              "set Disallowed financing costs related to the company = 20000\n"
                                              "set Losses brought forward deducted = 10000\n"
                                              "set Field allowance = 5000\nok\n"
                                              "page 6\nexpect form Deductions and Reliefs\nset 7933 = 100000\nok\n"
                                              "leave\n")));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const auto printed = ExpectBoxesMatchTheReturn("ACME01");
    EXPECT_NEAR(Of(printed, "I35"), Of(printed, "I5") + Of(printed, "I30"), 0.005);
    EXPECT_NE(Of(printed, "I70"), 0.0);
}

// Franked investment income (an account of group 304): box 620 states what the computation took.
TEST_F(PrintedBoxesTest, FrankedInvestmentIncomeIsInBox620AndTheReturn) {
    json practice = json::parse(Slurp(Demo()));
    for (json& client : practice["clients"]) {
        if (client["id"] != "ACME01") continue;
        for (json& account : client["accounts"])
            if (account["number"] == 4100) account["group"] = 304;
        client["periods"][0]["totals"]["4100"] = 10000;
    }
    const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("fii.json", practice.dump())));
    ASSERT_EQ(r.code, 0) << r.err;
    const json ctap = FirstCTAP("ACME01");
    const double fii = ctap["fii_fy1"].get<double>() + ctap["fii_fy2"].get<double>();
    ASSERT_GT(fii, 0.0);
    const auto printed = ExpectBoxesMatchTheReturn("ACME01");
    EXPECT_NEAR(Of(printed, "620"), fii, 0.5);
}

// A large company's expenditure credit: the CT600L prints with the return's figures (box 142 ticked).
TEST_F(PrintedBoxesTest, ALargeCompanysExpenditureCreditPrintsItsCT600L) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result run = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                            Q(Write("rdec.key", "page 12\ntick 1129\npush 20056\nset 39907 = 100,000\nok\nok\nleave\n")));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const auto printed = ExpectBoxesMatchTheReturn("ACME01");
    EXPECT_NE(Of(printed, "L15"), 0.0);
    EXPECT_NEAR(Of(printed, "L210"), Of(printed, "530"), 0.005);
}

// Restitution interest of 10,000 keyed on GRANGE06's page 39 (its year to 31 March 2024 lies in FY2023): the tax on
// it at the restitution interest rate of 45% is 4,500.00 (K15.1D and K20), nothing withheld, so 4,500.00 is now
// payable (K35, box 527); the self-assessment before it is box 525's 23,972.00 (K5), after it 28,472.00 (K30, box
// 528). The return encloses the CT600K (box 141) and the print holds the page with the return's figures.
TEST_F(PrintedBoxesTest, RestitutionTaxPrintsItsCT600KWithTheReturnsFigures) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const Result run = Ctax("run " + Q(dir_) + " --client GRANGE06 --script " +
                            Q(Write("k.key", "page 39\nexpect form Restitution Tax (CT600K)\nset 20090 = 10,000\nok\n"
                                             "leave\n")));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const auto printed = ExpectBoxesMatchTheReturn("GRANGE06");
    EXPECT_NEAR(Of(printed, "K5"), 23972.00, 0.005);
    EXPECT_NEAR(Of(printed, "K10"), 10000.00, 0.005);
    EXPECT_NEAR(Of(printed, "K20"), 4500.00, 0.005);
    EXPECT_NEAR(Of(printed, "K30"), 28472.00, 0.005);
    EXPECT_NEAR(Of(printed, "K35"), 4500.00, 0.005);
    EXPECT_NEAR(Of(printed, "K35"), Of(printed, "527"), 0.005);
    EXPECT_NEAR(Of(printed, "K30"), Of(printed, "528"), 0.005);
    // The tax calculation's row for FY2023: the year, the interest, the rate and the tax; no second year.
    const std::string text = Slurp(ReportFile(dir_ / "printed_GRANGE06", "GRANGE06-CT600-CTAP1", ".txt"));
    const std::size_t page = text.find("CT600K page 1 - Restitution tax");
    ASSERT_NE(page, std::string::npos) << text;
    const std::size_t row = text.find("\nK15.1", page);
    ASSERT_NE(row, std::string::npos) << text.substr(page);
    const std::string line = text.substr(row + 1, text.find('\n', row + 1) - row - 1);
    for (const char* figure : {"2023", "10,000.00", "45.00%", "4,500.00"})
        EXPECT_NE(line.find(figure), std::string::npos) << figure << " in: " << line;
    const std::size_t second = text.find("\nK15.2", page);
    ASSERT_NE(second, std::string::npos);
    const std::string empty = text.substr(second + 1, text.find('\n', second + 1) - second - 1);
    EXPECT_EQ(empty.find_first_not_of(' ', 5), std::string::npos) << empty;
}

// A zero-emission car keyed on the register of a company with a main pool, a special rate pool and the annual
// investment allowance: the car's 100% allowance is box 726 alone, printed and sent, and the main pool's box keeps
// its writing-down allowance. By hand: the car, 30,000 at 0 g/km bought in June 2023, 30,000 x 100% = 30,000; the
// main pool brought forward 42,000 at 18% = 7,560 (the car adds nothing to the pool's balance).
TEST_F(PrintedBoxesTest, AZeroEmissionCarIsBox726AloneAndTheMainPoolKeepsItsAllowance) {
    json practice = json::parse(Slurp(Demo()));
    json clients = json::array();
    for (json& client : practice["clients"]) {
        if (client["id"] != "BRIDGE02") continue;
        client["trade_began"] = "2005-01-02";
        client["accounts"].push_back({{"number", 4}, {"description", "Motor cars"}, {"group", 317}});
        clients.push_back(client);
    }
    practice["clients"] = clients;
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("zecar.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const Result run = Ctax(
        "run " + Q(dir_) + " --client BRIDGE02 --script " +
        Q(Write("zecar.key", "menu 11844\npush A\npush Insert Asset\nexpect form Assets\nset Asset category = 4\n"
                             "set Description = Saloon\nset Purchase price = 30,000\n"
                             "set Date of purchase = 01/06/2023\nset Initial WDV = 30,000\n"
                             "set WDA start date = 01/01/2023\nset Carbon dioxide (CO2) emissions = 0\n"
                             "set Description line 2 = Car\nexpect field Zero emissions cars = ticked\nok\ncancel\n"
                             "push D\nexpect form Pools Brought Forward\nok\nanswer OK\ncancel\nmenu 11844\ncancel\n"
                             "leave\n")));
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    const json ctap = FirstCTAP("BRIDGE02");
    ASSERT_DOUBLE_EQ(ctap["general_pool"]["wdv_bf"].get<double>(), 42000);
    ASSERT_DOUBLE_EQ(ctap["general_pool"]["fya100"].get<double>(), 30000);
    const auto printed = ExpectBoxesMatchTheReturn("BRIDGE02");
    EXPECT_DOUBLE_EQ(Of(printed, "726"), 30000);
    EXPECT_DOUBLE_EQ(Of(printed, "705"), 7560);
    EXPECT_DOUBLE_EQ(Of(printed, "727"), 0);
    EXPECT_NE(Of(printed, "690"), 0.0);  // the demo's additions take the annual investment allowance
    EXPECT_NE(Of(printed, "695"), 0.0);  // and its special rate pool its allowance
}

// Full expensing printed: BRIDGE02's year to 31 December 2023 with a press of 50,000 bought on 1 June 2023 and a
// lathe of 12,000 bought on 1 February 2023, both main-rate plant with the 100% first-year allowance ticked. By hand:
// box 688 is the press's 50,000 (full expensing from 1 April 2023), box 705 the pool's writing-down allowance
// 42,000 x 18% = 7,560 with the lathe's 12,000 = 19,560; every printed box is the return's figure, and the PDF's own
// text (pdftotext) holds box 688 with its figure.
TEST_F(PrintedBoxesTest, FullExpensingPrintsInBox688AndLeavesTheMainPoolsBox) {
    json practice = json::parse(Slurp(Demo()));
    json clients = json::array();
    for (json& client : practice["clients"]) {
        if (client["id"] != "BRIDGE02") continue;
        client["trade_began"] = "2005-01-02";
        client["periods"][0]["assets"].push_back(json::parse(
            R"({"group":2,"number":90,"description":"Press","purchased":"2023-06-01","price":50000,"pool":"G",)"
            R"("pooled":true,"first_year_100":true})"));
        client["periods"][0]["assets"].push_back(json::parse(
            R"({"group":2,"number":91,"description":"Lathe","purchased":"2023-02-01","price":12000,"pool":"G",)"
            R"("pooled":true,"first_year_100":true})"));
        clients.push_back(client);
    }
    practice["clients"] = clients;
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("fullexpensing.json", practice.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    const auto printed = ExpectBoxesMatchTheReturn("BRIDGE02");
    EXPECT_DOUBLE_EQ(Of(printed, "688"), 50000);
    EXPECT_DOUBLE_EQ(Of(printed, "689"), 0);
    EXPECT_DOUBLE_EQ(Of(printed, "705"), 19560);
    const fs::path pdf = ReportFile(dir_ / "printed_BRIDGE02", "BRIDGE02-CT600-CTAP1", ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const fs::path text = dir_ / "fullexpensing.txt";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::regex row("Full expensing +688 +50,000");
    EXPECT_TRUE(std::regex_search(Slurp(text), row)) << Slurp(text).substr(0, 2000);
}

}  // namespace

namespace {

// A varied practice made from fixed seeds: periods from 2003 to 2025 of one, two or three CTAPs (some across
// 1 April 2015, 2017 and 2023), a trading profit or loss, rent or a property loss, loan-relationship credits and
// deficits, gains and capital losses, gift aid, losses brought forward, group relief claimed or surrendered,
// associated companies and pooled plant bought and sold. The draws are mt19937's own words (its sequence is the
// standard's), so every library makes the same clients.
class SweepDraw {
public:
    explicit SweepDraw(unsigned seed) : engine_(seed) {}
    int Below(int n) { return static_cast<int>(engine_() % static_cast<unsigned>(n)); }
    bool OneIn(int n) { return Below(n) == 0; }
    double Pounds(int low, int high) { return low + Below(high - low + 1); }

private:
    std::mt19937 engine_;
};

std::string Date(int y, int m, int d) {
    char text[11];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

// The day before the first of month `m` of year `y` (`m` may run past 12).
std::string DayBefore(int y, int m) {
    y += (m - 1) / 12;
    m = (m - 1) % 12 + 1;
    static const int kDays[] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30};
    const int py = m == 1 ? y - 1 : y, pm = m == 1 ? 12 : m - 1;
    int days = kDays[pm % 12];
    if (pm == 2 && ((py % 4 == 0 && py % 100 != 0) || py % 400 == 0)) days = 29;
    return Date(py, pm, days);
}

json SweepClient(unsigned seed) {
    SweepDraw d(seed);
    const std::string id = "SW" + std::to_string(seed);
    // A start the draw picks among years that straddle the regimes' changes or lie between them.
    static const int kStarts[][2] = {{2003, 7}, {2005, 1}, {2008, 10}, {2011, 4}, {2014, 10}, {2015, 1},
                                     {2016, 7}, {2017, 1}, {2019, 4}, {2022, 10}, {2023, 1}, {2024, 1}};
    const int* start = kStarts[d.Below(12)];
    static const int kMonths[] = {12, 12, 12, 6, 9, 15, 18, 24};
    const int months = kMonths[d.Below(8)];
    json accounts = json::array({{{"number", 1000}, {"description", "Sales"}, {"group", 312}},
                                 {{"number", 2000}, {"description", "Costs"}},
                                 {{"number", 3200}, {"description", "Depreciation"}, {"group", 305}},
                                 {{"number", 4000}, {"description", "Bank interest received"}, {"group", 310}},
                                 {{"number", 4300}, {"description", "Loan interest paid"}, {"group", 311}},
                                 {{"number", 4200}, {"description", "Rent received"}, {"group", 306}},
                                 {{"number", 2}, {"description", "Plant and machinery additions"}, {"group", 317}}});
    const double sales = d.Pounds(20, 900) * 1000;
    const double costs = sales * (50 + d.Below(80)) / 100;  // a loss when above the sales
    json totals = {{"1000", sales}, {"2000", -costs}, {"3200", -d.Pounds(0, 20000)}};
    if (d.OneIn(2)) totals["4000"] = d.Pounds(100, 15000);
    if (d.OneIn(3)) totals["4300"] = -d.Pounds(100, 25000);
    if (d.OneIn(2)) totals["4200"] = d.OneIn(3) ? -d.Pounds(500, 12000) : d.Pounds(500, 30000);
    json period = {{"start", Date(start[0], start[1], 1)}, {"end", DayBefore(start[0], start[1] + months)},
                   {"totals", totals}, {"postings", json::array()}};
    if (d.OneIn(3))
        period["postings"].push_back({{"type", 2}, {"amount", d.Pounds(100, 5000)}, {"description", "Gift aid"}});
    if (d.OneIn(3)) period["trading_losses_brought_forward"] = d.Pounds(1000, 60000);
    if (d.OneIn(3)) period["associated_companies"] = 1 + d.Below(3);
    json ctap = json::object();
    if (d.OneIn(2)) {
        ctap["chargeable_gains"] = d.Pounds(0, 80000);
        ctap["allowable_losses"] = d.Pounds(0, 30000);
        if (d.OneIn(2)) ctap["capital_losses_brought_forward"] = d.Pounds(0, 20000);
    }
    period["ctaps"] = json::array({ctap});
    if (d.OneIn(3)) {
        const std::string end = period["end"];
        json relief = {{"company", "Sweep Group Ltd"}, {"period_start", period["start"]}, {"period_end", end},
                       {"reference", json::array({"123", "12345", "67890"})}};
        if (sales > costs) {
            relief["kind"] = 1;
            relief["amount"] = std::floor((sales - costs) * (20 + d.Below(60)) / 100);
            relief["authorisation"] = {{"person", "A Director"}, {"company", "Sweep Group Ltd"}, {"status", "DIRECTOR"}};
        } else {
            relief["kind"] = 2;
            relief["amount"] = std::floor((costs - sales) / 2);
            relief["analysis"] = {{"trading_losses", relief["amount"]}};
        }
        period["group_relief"] = json::array({relief});
    }
    if (d.OneIn(2)) {
        period["pools_brought_forward"] = {{"main", d.Pounds(0, 40000)}};
        const std::string start_date = period["start"];
        json assets = json::array({{{"group", 2}, {"number", 1}, {"description", "Lathe"}, {"pooled", true},
                                    {"purchased", Date(start[0], start[1], 15)}, {"price", d.Pounds(1000, 60000)}}});
        if (d.OneIn(2))
            assets.push_back({{"group", 2}, {"number", 2}, {"description", "Old press"}, {"pooled", true},
                              {"purchased", Date(start[0] - 2, 5, 1)}, {"price", 20000},
                              {"disposed", Date(start[0], start[1], 20)}, {"disposal_value", d.Pounds(500, 9000)}});
        period["assets"] = assets;
        totals["2"] = -assets[0]["price"].get<double>();
        period["totals"] = totals;
    }
    return {{"id", id},
            {"name", id + " Ltd"},
            {"registered_name", id + " Limited"},
            {"tax_reference", std::to_string(1000000000ULL + seed * 7919ULL)},
            {"company_number", "0" + std::to_string(7000000 + seed)},
            {"incorporated", "2001-01-01"},
            {"trade_began", "2001-01-01"},
            {"accounts", accounts},
            {"periods", json::array({period})}};
}

}  // namespace

namespace {

// The figure of the first line of a printed text holding `label`, the line's last figure; none without the line.
// `anyCase` finds the caption however it is capitalised ("PROFITS CHARGEABLE TO CORPORATION TAX" in some workings).
std::optional<double> LabelledFigure(std::string text, std::string label, bool anyCase) {
    if (anyCase)
        for (std::string* s : {&text, &label})
            for (char& ch : *s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t from = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
    const std::string line = text.substr(from, text.find('\n', at) - from);
    static const std::regex figure("\\(?[0-9][0-9,]*(\\.[0-9][0-9])?\\)?");
    std::optional<double> found;
    const std::string after = line.substr(at - from + label.size());
    for (auto it = std::sregex_iterator(after.begin(), after.end(), figure); it != std::sregex_iterator(); ++it) {
        std::string digits;
        for (char c : it->str())
            if (c != ',' && c != '(' && c != ')') digits += c;
        found = std::stod(digits) * (it->str()[0] == '(' ? -1 : 1);
    }
    return found;
}

// What one swept client's runs left: the computation's CTAPs and, for each, the texts of rows 10, 14, 8 and 16.
struct SweptClient {
    json client;
    Result computed;
    json ctaps = json::array();
    std::vector<std::map<int, std::string>> printed;  // by CTAP, then row
    std::string failure;
};

// Every CTAP of every swept client: each figure of the printed CT600 (row 10) that the computation holds is the
// computation's, the printed return adds up box by box, the printed computation (row 14) and the tagged ones (row 8,
// and row 16 for the first CTAP) state the computation's profits chargeable and tax, and a return of one CTAP from
// April 2015 states the printed boxes' figures. A failure names the client, the CTAP, the row and both figures.
TEST_F(PrintedBoxesTest, ASweepOfVariedClientsPrintsTheComputationsFiguresEverywhere) {
    std::vector<SweptClient> swept;
    json clients = json::array();
    // Seeds whose clients between them hold every road the generator knows: a property loss over two CTAPs of
    // 2003-05 (2), a trading loss partly surrendered beside rent (14), periods across 1 April 2015 (10) and 2023
    // (11), two CTAPs of 2024-25 (5), a short period of 2005 (1), and 2011 and 2023 companies (8, 4). Other seeds
    // (1 to 64 were run) found nothing more.
    for (unsigned seed : {1u, 2u, 4u, 5u, 8u, 10u, 11u, 14u}) {
        swept.push_back({SweepClient(seed), {}, json::array(), {}, {}});
        clients.push_back(swept.back().client);
    }
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write("sweep.json", json{{"clients", clients}}.dump())));
    ASSERT_EQ(imported.code, 0) << imported.err;
    // The clients' runs share the folder, four clients at a time; each client's own runs go in turn.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < swept.size();) {
                SweptClient& s = swept[i];
                const std::string id = s.client["id"];
                s.computed = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
                if (s.computed.code != 0) continue;
                s.ctaps = json::parse(s.computed.out)["ctaps"];
                for (std::size_t k = 1; k <= s.ctaps.size(); ++k) {
                    std::map<int, std::string> rows;
                    for (int row : {10, 14, 8, 16}) {
                        if (row == 16 && k > 1) continue;  // the practice manager's run is of the first CTAP
                        const fs::path out = dir_ / ("sweep_" + id + "_" + std::to_string(k) + "_" + std::to_string(row));
                        const Result r = Ctax("report " + Q(dir_) + " --client " + id + " --row " +
                                              std::to_string(row) + " --ctap " + std::to_string(k) + " --out " + Q(out));
                        if (r.code != 0) s.failure += "row " + std::to_string(row) + " of CTAP " + std::to_string(k) + ": " + r.err;
                        std::error_code ec;
                        for (const auto& e : fs::directory_iterator(out, ec))
                            if (e.path().extension() == ".txt") rows[row] += Slurp(e.path());
                    }
                    s.printed.push_back(rows);
                }
            }
        });
    for (std::thread& t : workers) t.join();

    int compared = 0;
    for (const SweptClient& s : swept) {
        const std::string id = s.client["id"];
        ASSERT_EQ(s.computed.code, 0) << id << ": " << s.computed.err;
        EXPECT_EQ(s.failure, "") << id;
        for (std::size_t k = 1; k <= s.printed.size(); ++k) {
            const json& c = s.ctaps[k - 1];
            const std::string where = "client " + id + " CTAP " + std::to_string(k) + " (" +
                                      c["ctap_start"].get<std::string>() + " to " + c["ctap_end"].get<std::string>() +
                                      ")";
            SCOPED_TRACE(where + "\n" + s.client.dump());
            const auto Of = [&](const std::string& field) { return c.value(field, 0.0); };
            const std::map<std::string, std::optional<double>> boxes = PrintedFigures(s.printed[k - 1].at(10));
            ASSERT_FALSE(boxes.empty());
            const auto Box = [&](const std::string& b) { return PrintedBoxesTest::Of(boxes, b); };
            const auto Same = [&](const std::string& row, const std::string& what, double printed, double held) {
                EXPECT_NEAR(printed, held, 0.005) << where << ", row " << row << ": " << what << " prints " << printed
                                                  << ", the computation holds " << held;
            };
            ++compared;
            Same("10", "box 315", Box("315"), Of("pcct"));
            Same("10", "box 235", Box("235"), Of("total_profits"));
            Same("10", "box 220", Box("220"), Of("net_chargeable_gains"));
            Same("10", "box 155", Box("155"), std::max(Of("sch_d_case1"), 0.0));
            Same("10", "box 160", Box("160"), Of("trading_losses_used"));
            Same("10", "box 170", Box("170"), std::max(Of("loan_relationships"), 0.0));
            Same("10", "box 310", Box("310"), Of("group_relief"));
            Same("10", "box 440", Box("440"), Of("ct_chargeable"));
            Same("10", "box 475", Box("475"), Of("net_corporation_tax_liability"));
            Same("10", "box 510", Box("510"), Of("tax_chargeable"));
            Same("10", "box 525", Box("525"), Of("tax_payable"));
            // The return adds up as its captions say.
            Same("10", "box 165 (155 less 160)", Box("165"), Box("155") - Box("160"));
            double before = 0;
            for (const char* b : {"165", "170", "175", "180", "185", "190", "195", "200", "205", "220"}) before += Box(b);
            Same("10", "box 235 (165 to 220)", Box("235"), before);
            double deductions = 0;
            for (const char* b : {"240", "245", "250", "255", "260", "263", "265", "275", "285", "290"})
                deductions += Box(b);
            Same("10", "box 295 (240 to 290)", Box("295"), deductions);
            Same("10", "box 300 (235 less 295)", Box("300"), Box("235") - Box("295"));
            Same("10", "box 315 (300 less 305, 310, 312)", Box("315"), Box("300") - Box("305") - Box("310") - Box("312"));
            Same("10", "box 440 (430 less 435)", Box("440"), Box("430") - Box("435"));
            Same("10", "box 475 (440 less 470)", Box("475"), Box("440") - Box("470"));
            Same("10", "box 525 (510 less 515)", Box("525"), std::max(Box("510") - Box("515"), 0.0));
            // Row 14 states the profits chargeable (a CTAP of none may leave the line out); row 8 the tax.
            const std::optional<double> pcct =
                LabelledFigure(s.printed[k - 1].at(14), "Profits chargeable to corporation tax", true);
            Same("14", "Profits chargeable to corporation tax", pcct.value_or(0.0), Of("pcct"));
            for (int row : {8, 16})
                if (s.printed[k - 1].count(row) != 0)
                    Same(std::to_string(row), "CORPORATION TAX CHARGEABLE",
                         LabelledFigure(s.printed[k - 1].at(row), "CORPORATION TAX CHARGEABLE ", false).value_or(0.0),
                         Of("ct_chargeable"));
        }
        // A return of one CTAP under the electronic return: its printed boxes are the return's.
        if (s.ctaps.size() == 1 && s.ctaps[0]["ctap_start"].get<std::string>() >= "2015-04-01")
            static_cast<void>(ExpectBoxesMatchTheReturn(id));
    }
    EXPECT_GE(compared, 8);
}

}  // namespace

namespace {

// Two years of varied companies, the second given nothing brought forward: once the first is computed, Edit > Bring
// Forward on the second brings into its first CTAP every figure the first period's last CTAP carries forward
// (trading losses and their part from before 1 April 2017, capital losses, property losses, non-trade deficits and
// the pools' written-down values), and the second period's computation uses them.
TEST_F(PrintedBoxesTest, BringingASweptYearForwardGivesTheNextYearWhatItCarriedForward) {
    // Each first period makes a trading loss, a property loss, unused capital losses and a loan-relationship deficit,
    // with a main pool; the second is in profit.
    struct Years {
        const char* id;
        const char* start1;
        const char* end1;
        const char* start2;
        const char* end2;
    };
    const Years years[] = {{"BF16", "2016-04-01", "2017-03-31", "2017-04-01", "2018-03-31"},
                           {"BF22", "2022-10-01", "2024-03-31", "2024-04-01", "2025-03-31"},
                           {"BF08", "2008-01-01", "2008-12-31", "2009-01-01", "2009-12-31"}};
    json clients = json::array();
    for (const Years& y : years) {
        json client = SweepClient(7);
        client["id"] = y.id;
        client["name"] = std::string(y.id) + " Ltd";
        json first = {{"start", y.start1},
                      {"end", y.end1},
                      {"totals", {{"1000", 100000}, {"2000", -160000}, {"4200", -6000}, {"4300", -3000}}},
                      {"pools_brought_forward", {{"main", 50000}}},
                      {"ctaps", json::array({{{"chargeable_gains", 5000}, {"allowable_losses", 12000}}})}};
        json second = {{"start", y.start2},
                       {"end", y.end2},
                       {"totals", {{"1000", 300000}, {"2000", -200000}, {"4200", 1000}, {"4000", 500}}},
                       {"ctaps", json::array({{{"chargeable_gains", 4000}}})}};
        client["periods"] = json::array({first, second});
        clients.push_back(client);
    }
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("years.json", json{{"clients", clients}}.dump()))).code, 0);
    const auto Ctaps = [&](const std::string& id, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"] : json::array({json::object()});
    };
    for (const Years& y : years) {
        SCOPED_TRACE(y.id);
        const json last = Ctaps(y.id, y.end1).back();
        const Result run = Ctax("run " + Q(dir_) + " --client " + y.id + " --period " + y.end2 + " --script " +
                                Q(Write("bf.key", "menu 11848\nanswer Yes\npush Close\nleave\n")));
        ASSERT_EQ(run.code, 0) << run.err << run.out;
        const json next = Ctaps(y.id, y.end2).front();
        const auto Carried = [&](const std::string& what, double carried, double brought) {
            EXPECT_NEAR(brought, carried, 0.005) << "client " << y.id << ": " << what << " carried forward by the period "
                                                  << "ending " << y.end1 << " is " << carried << ", the next brings forward "
                                                  << brought;
        };
        EXPECT_GT(last.value("trading_losses_cf", 0.0), 0.0);
        Carried("trading losses", last.value("trading_losses_cf", 0.0), next.value("trading_losses_bf", 0.0));
        Carried("trading losses from before April 2017", last.value("trading_losses_cf_pre", 0.0),
                next.value("trading_losses_bf_pre", 0.0));
        Carried("capital losses", last.value("capital_losses_cf", 0.0), next.value("capital_losses_bf", 0.0));
        Carried("property losses", last.value("sch_a_losses_cf", 0.0), next.value("sch_a_losses_bf", 0.0));
        Carried("non-trade deficits", last["losses_brought_forward"].value("deficits_carried_forward", 0.0),
                next["losses_brought_forward"].value("deficits_brought_forward", 0.0));
        Carried("the main pool", last["general_pool"].value("wdvcf", 0.0), next["general_pool"].value("wdv_bf", 0.0));
    }
}

}  // namespace
