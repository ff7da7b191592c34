#include "tagged/dimensional/sections/SummaryFigures.h"

#include "computation_report/calculators/CorpTaxCalcChargeableGains.h"
#include "computation_report/calculators/CorpTaxCalcChargesPaid.h"
#include "computation_report/calculators/CorpTaxCalcTradeProfitLoss.h"
#include "tagged/dimensional/CTAPReportData.h"

namespace summary {

IncomeFigures ReadIncomeFigures(const CTAPReportData& data) {
    IncomeFigures f;
    if (data.tradeProfitLoss != nullptr) f.netTradingProfit = data.tradeProfitLoss->GetNetTradingProfit();
    if (data.chargeableGains != nullptr) f.netChargeableGains = data.chargeableGains->net_chargeable_gains;
    return f;
}

ProfitFigures ReadProfitFigures(const CTAPReportData& data) {
    ProfitFigures f;
    if (data.chargesPaid != nullptr) f.chargesPaid = data.chargesPaid->non_trading_charges_utilised;
    return f;
}

TaxFigures ReadTaxFigures(const CTAPReportData& /*data*/) { return TaxFigures{}; }

}  // namespace summary
