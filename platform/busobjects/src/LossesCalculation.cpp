#include "busobjects/LossesCalculation.h"

#include "taxdata/daynumber.h"

namespace {

double NotBelowZero(double v) { return v > 0 ? v : 0.0; }

}  // namespace

double CCorpLossesCalculation::CalcTradingLossesCFwdPre(double broughtForwardPre, double enteredBroughtForwardPre,
                                                        double usedPre, double lossOfPeriod, double usedAgainstProfits,
                                                        double carriedBack, double surrendered, double credits,
                                                        double terminalLoss) const {
    const double bf = enteredBroughtForwardPre != 0.0 ? enteredBroughtForwardPre : broughtForwardPre;
    double pre = NotBelowZero(bf - usedPre);
    const double own = NotBelowZero(lossOfPeriod - usedAgainstProfits - carriedBack - surrendered - credits);
    const std::int32_t reform = taxdata::DayNumber(2017, 4, 1);
    double share = 0.0;
    if (end_ < reform) {
        share = 1.0;
    } else if (start_ < reform) {
        const double days = double(end_ - start_ + 1);
        share = days > 0 ? double(reform - start_) / days : 0.0;
    }
    pre += own * share;
    return NotBelowZero(pre - terminalLoss);
}

double CReconciliationCalculations::CalculateCapitalAllowancesTaxCreditAdjustment(double credit) {
    return credit * 100.0 / 19.0;
}

double CReconciliationCalculations::CalculateLandAndRemediationTaxCreditAdjustment(double credit) {
    return credit * 100.0 / 16.0;
}
