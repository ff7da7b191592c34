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

namespace {

const busobjects::detail::Layout kCorpLoanLayout{kCorpLoanFile, kCorpLoanRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3};
constexpr int kTaxDue = 12, kReliefAfter9Months = 20, kRequiredCT600A = 21;

}  // namespace

CCorpLoan::CCorpLoan(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    unsigned char r[kCorpLoanRecordLength];
    if (!busobjects::detail::ReadRecord(kCorpLoanLayout, key, r)) return;
    std::memcpy(&tax_due_, r + kTaxDue, sizeof tax_due_);
    relief_after_9_months_ = r[kReliefAfter9Months] == 1;
    required_ct600a_ = r[kRequiredCT600A] == 1;
    populated_ = true;
}

bool CCorpLoan::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, double taxDue,
                      bool reliefAfter9Months, bool requiredCT600A) {
    unsigned char r[kCorpLoanRecordLength] = {};
    const std::uint32_t key[3] = {client.client_no, periodId, std::uint32_t(ctapNo)};
    std::memcpy(r, key, sizeof key);
    std::memcpy(r + kTaxDue, &taxDue, sizeof taxDue);
    r[kReliefAfter9Months] = reliefAfter9Months ? 1 : 0;
    r[kRequiredCT600A] = requiredCT600A ? 1 : 0;
    return busobjects::detail::StoreRecord(kCorpLoanLayout, r, r);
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
