/*
 * Keeps five money figures for one client, period and CTAP as a single record, read and written
 * through the shared figure helpers. The constructor reads the record into f_ and notes in
 * populated_ whether that worked, while both Store overloads end in the one that hands all five
 * figures to StoreFigures.
 */
#include "busobjects/CoronavirusSupportSchemes.h"

#include "figures.h"

namespace {
constexpr int kFigureCount = 5;
}  // namespace

CCoronavirusSupportSchemesAndOverpayments::CCoronavirusSupportSchemesAndOverpayments(const PMCO_INT_REF& client,
                                                                                     std::uint32_t periodId,
                                                                                     int ctapNo) {
    double figures[kFigureCount] = {};
    populated_ = busobjects::detail::ReadFigures(kCoronavirusSupportSchemesFile, kCoronavirusSupportSchemesRecordLength,
                                                 client, periodId, ctapNo, figures, kFigureCount);
    // The position in the array is a figure's only label, so this order must stay the same as the
    // one in Store.
    f_ = CoronavirusSupportFigures{figures[0], figures[1], figures[2], figures[3], figures[4]};
}

bool CCoronavirusSupportSchemesAndOverpayments::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                                      double overpaymentsNowDue) {
    // The other four figures go in with the struct's own defaults, not with what an earlier Store
    // wrote.
    CoronavirusSupportFigures figures;
    figures.overpayments_now_due = overpaymentsNowDue;
    return Store(client, periodId, ctapNo, figures);
}

bool CCoronavirusSupportSchemesAndOverpayments::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                                      const CoronavirusSupportFigures& f) {
    const double figures[kFigureCount] = {f.overpayments_now_due, f.cjrs_received, f.cjrs_overpayment,
                                          f.cjrs_entitlement, f.jrb_overpayments};
    return busobjects::detail::StoreFigures(kCoronavirusSupportSchemesFile, kCoronavirusSupportSchemesRecordLength,
                                            client, periodId, ctapNo, figures, kFigureCount);
}

namespace busobjects {
counted_ptr<CCoronavirusSupportSchemesAndOverpayments> GetCoronavirusSupportSchemesAndOverpayments(
    const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCoronavirusSupportSchemesAndOverpayments>(client, periodId, ctapNo);
}
}  // namespace busobjects
