#include "computation/credits/CreativeEnhancedExpenditure.h"

#include <iomanip>
#include <sstream>

#include "busobjects/CorpTradingLosses.h"
#include "computation/credits/ResearchAndDevelopmentCredits.h"
#include "records/client/CTAPAccessors.h"
#include "recordstore/kqhelpers.h"

bool IsCreativeCreditWithinMaximum(double credit, double ratePercent, double entered, double loss, double* maximum) {
    if (maximum != nullptr) *maximum = 0;
    if (kqdoubcmp(credit, 0.0) <= 0) return true;
    const double most = CreativeCreditMaximum(ratePercent, entered, loss);
    if (maximum != nullptr) *maximum = most;
    return kqdoubcmp(credit, most) != 1;
}

std::string CreativeEnhancedDeductionTooHighText(double entered, double maximum, double ratePercent) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2) << "The enhanced deduction value entered \u00A3" << entered
        << " would cause the\ntax credit to exceed the maximum allowed of \u00A3" << maximum << " (" << entered
        << " x " << std::setprecision(0) << ratePercent << "/100).\n\n"
        << "Please change the value entered or change the tax credit value\n"
        << "via Data Entry | Tax Reconciliation";
    return out.str();
}

double CreativeCreditLoss(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::int32_t code,
                          std::uint32_t tradeId, bool multipleTrades) {
    if (multipleTrades)
        return CCorpTradingLosses(client, periodId, ctapNo, static_cast<long>(tradeId)).GetLossesArisingInTheCTAP();
    const CT600Struct* record = GetCT600StructForCTAP(code);
    return record != nullptr ? record->losses.TradingLossesCaseIArising : 0.0;
}

void FoldTelevisionIntoAnimation(CCapitalAllowances& a) {
    const double tv = a.GetEnhancedExpenditureCT600(EnhancedSector::Television);
    const double tvAdj = a.GetEnhancedExpenditureAdjDI(EnhancedSector::Television);
    if (tv > 0.0) {
        a.SetEnhancedExpenditureCT600(EnhancedSector::Animation,
                                      a.GetEnhancedExpenditureCT600(EnhancedSector::Animation) + tv);
        a.SetEnhancedExpenditureCT600(EnhancedSector::Television, 0);
    }
    if (tvAdj > 0.0) {
        a.SetEnhancedExpenditureAdjDI(EnhancedSector::Animation,
                                      a.GetEnhancedExpenditureAdjDI(EnhancedSector::Animation) + tvAdj);
        a.SetEnhancedExpenditureAdjDI(EnhancedSector::Television, 0);
    }
}
