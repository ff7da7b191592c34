#include "records/schedules/bring_forward/BringForwardCorpLoans.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/CorpLoan.h"
#include "bustaxperiod/BringForwardDataCollection.h"
#include "helpers/kqerror.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "taxdata/daynumber.h"

namespace {
constexpr const char* kSource = "BringForwardCorpLoans.cpp";
}  // namespace

bool BringForwardLoansToParticipators(const PMCO_INT_REF& client, std::int32_t previousPeriod, std::int32_t newPeriod,
                                      std::vector<std::string>* cleared) {
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    if (!GetLastCTAPDatesOfPeriod(client, previousPeriod, &lastCTAP, &start, &end) || lastCTAP < 1) return false;
    // The new period's first CTAP ends a year on from its start, or with the period.
    const long newStart = g_CTaxCurrency.period_start.GetDay();
    const long newEnd = g_CTaxCurrency.period_end.GetDay();
    const long firstCTAPEnd =
        newStart != 0 ? std::min<long>(taxdata::YearOn(static_cast<std::int32_t>(newStart)) - 1, newEnd) : newEnd;
    std::vector<std::pair<std::string, double>> listed;
    bool failed = false;
    const bool brought = busobjects::BringForwardCorpLoans(client, static_cast<std::uint32_t>(previousPeriod), lastCTAP,
                                                           static_cast<std::uint32_t>(newPeriod), firstCTAPEnd, &listed,
                                                           &failed, cleared);
    if (failed) {
        ReportBringForwardFailure("The loans to participators could not be brought forward", kSource, __LINE__);
        return false;
    }
    if (brought && g_CTaxCurrency.bring_forward != nullptr)
        for (const auto& [name, amount] : listed) g_CTaxCurrency.bring_forward->AddCorpLoan(CCorpLoanBFReportData(name, amount));
    return brought;
}
