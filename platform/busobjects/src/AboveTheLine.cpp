#include "busobjects/AboveTheLine.h"

#include <atomic>
#include <cstring>
#include <type_traits>

#include "figures.h"
#include "store.h"

namespace {

static_assert(std::is_standard_layout_v<AboveTheLineFigures>);
constexpr int kCount = 17;
static_assert(sizeof(AboveTheLineFigures) == kCount * sizeof(double));

std::atomic<long> g_reads{0};

constexpr int kReportCount = 11;

AboveTheLineReportFigures ReportFiguresOf(const double (&r)[kReportCount]) {
    AboveTheLineReportFigures f;
    f.ExpenditureCreditCarriedForward = r[0];
    f.AmountRemaining = r[1];
    f.NetExpenditureCredit = r[2];
    f.AvailableExpenditureCredit = r[3];
    f.AdjustedExpenditureCredit = r[4];
    f.ConditionalPayableTaxCredit = r[5];
    f.NotionalTaxBfwd = r[6];
    f.NotionalTaxExpenditureCredit = r[7];
    f.NotionalTaxCfwd = r[8];
    f.ShouldPrintReport = r[9] != 0.0;
    f.ShouldPrintNotionalTaxReportSection = r[10] != 0.0;
    return f;
}

}  // namespace

bool CAboveTheLine::EnsurePopulated(bool reload) {
    if (read_ && !reload) return populated_;
    ++g_reads;
    double r[kCount];
    populated_ = busobjects::detail::ReadFigures(kAboveTheLineFile, kAboveTheLineRecordLength, client_, period_,
                                                 ctap_, r, kCount);
    // The structure holds the doubles in the record's order.
    std::memcpy(&f_, r, sizeof r);
    double report[kReportCount];
    const bool hasReport = busobjects::detail::ReadFigures(kAboveTheLineReportFile, kAboveTheLineReportRecordLength,
                                                           client_, period_, ctap_, report, kReportCount);
    r_ = ReportFiguresOf(report);
    populated_ = populated_ || hasReport;
    read_ = true;
    return populated_;
}

double CAboveTheLine::GetAboveTheLineTotalQualifyingExpenditure(QualifyingExpenditurePeriod p) const {
    switch (p) {
        case QualifyingExpenditurePeriod::PreApril2020: return f_.QualifyingExpenditurePreApril2020;
        case QualifyingExpenditurePeriod::PreApril2015: return f_.QualifyingExpenditurePreApril2015;
        case QualifyingExpenditurePeriod::PostApril2020: return f_.QualifyingExpenditurePostApril2020;
    }
    return 0.0;
}

bool CAboveTheLine::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                          const AboveTheLineFigures& figures) {
    double r[kCount];
    std::memcpy(r, &figures, sizeof r);
    return busobjects::detail::StoreFigures(kAboveTheLineFile, kAboveTheLineRecordLength, client, periodId, ctapNo, r,
                                            kCount);
}

bool CAboveTheLine::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                          const AboveTheLineFigures& figures, const AboveTheLineReportFigures& report) {
    if (!Store(client, periodId, ctapNo, figures)) return false;
    const double r[kReportCount] = {report.ExpenditureCreditCarriedForward,
                                    report.AmountRemaining,
                                    report.NetExpenditureCredit,
                                    report.AvailableExpenditureCredit,
                                    report.AdjustedExpenditureCredit,
                                    report.ConditionalPayableTaxCredit,
                                    report.NotionalTaxBfwd,
                                    report.NotionalTaxExpenditureCredit,
                                    report.NotionalTaxCfwd,
                                    report.ShouldPrintReport ? 1.0 : 0.0,
                                    report.ShouldPrintNotionalTaxReportSection ? 1.0 : 0.0};
    return busobjects::detail::StoreFigures(kAboveTheLineReportFile, kAboveTheLineReportRecordLength, client, periodId,
                                            ctapNo, r, kReportCount);
}

double GetAboveTheLineTotalQualifyingExpenditure(const counted_ptr<CAboveTheLine>& aboveTheLine) {
    if (!aboveTheLine) return 0.0;
    return aboveTheLine->GetPreApril2020QualifyingExpenditure() + aboveTheLine->GetPreApril2015QualifyingExpenditure() +
           aboveTheLine->GetPostApril2020QualifyingExpenditure();
}

long CAboveTheLine::ReadCount() { return g_reads; }

namespace busobjects {
counted_ptr<CAboveTheLine> GetAboveTheLine(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                           long /*extra*/) {
    return std::make_shared<CAboveTheLine>(client, periodId, ctapNo);
}
}  // namespace busobjects
