#include "busobjects/CoronavirusSupportSchemes.h"

#include "figures.h"

CCoronavirusSupportSchemesAndOverpayments::CCoronavirusSupportSchemesAndOverpayments(const PMCO_INT_REF& client,
                                                                                     std::uint32_t periodId,
                                                                                     int ctapNo) {
    populated_ = busobjects::detail::ReadFigures(kCoronavirusSupportSchemesFile, kCoronavirusSupportSchemesRecordLength,
                                                 client, periodId, ctapNo, &overpayments_now_due_, 1);
}

bool CCoronavirusSupportSchemesAndOverpayments::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                                      double overpaymentsNowDue) {
    return busobjects::detail::StoreFigures(kCoronavirusSupportSchemesFile, kCoronavirusSupportSchemesRecordLength,
                                            client, periodId, ctapNo, &overpaymentsNowDue, 1);
}

namespace busobjects {
counted_ptr<CCoronavirusSupportSchemesAndOverpayments> GetCoronavirusSupportSchemesAndOverpayments(
    const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCoronavirusSupportSchemesAndOverpayments>(client, periodId, ctapNo);
}
}  // namespace busobjects
