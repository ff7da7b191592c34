#include "busobjects/AboveTheLine.h"

#include <atomic>
#include <cstring>
#include <type_traits>

#include "figures.h"

namespace {

static_assert(std::is_standard_layout_v<AboveTheLineFigures>);
constexpr int kCount = 17;
static_assert(sizeof(AboveTheLineFigures) == kCount * sizeof(double));

std::atomic<long> g_reads{0};

}  // namespace

bool CAboveTheLine::EnsurePopulated(bool reload) {
    if (read_ && !reload) return populated_;
    ++g_reads;
    double r[kCount];
    populated_ = busobjects::detail::ReadFigures(kAboveTheLineFile, kAboveTheLineRecordLength, client_, period_,
                                                 ctap_, r, kCount);
    // The structure holds the doubles in the record's order.
    std::memcpy(&f_, r, sizeof r);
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

long CAboveTheLine::ReadCount() { return g_reads; }

CCorpLoan::CCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    populated_ = busobjects::detail::ReadFigures(kCorpLoanFile, kCorpLoanRecordLength, client, periodId, ctapNo,
                                                 &tax_due_, 1);
}

bool CCorpLoan::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double taxDue) {
    return busobjects::detail::StoreFigures(kCorpLoanFile, kCorpLoanRecordLength, client, periodId, ctapNo, &taxDue, 1);
}

namespace busobjects {
counted_ptr<CAboveTheLine> GetAboveTheLine(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                           long /*extra*/) {
    return std::make_shared<CAboveTheLine>(client, periodId, ctapNo);
}
counted_ptr<CCorpLoan> GetCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCorpLoan>(client, periodId, ctapNo);
}
}  // namespace busobjects
