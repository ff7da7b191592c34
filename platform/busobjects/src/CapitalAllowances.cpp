#include "busobjects/CapitalAllowances.h"

#include <vector>

#include "figures.h"

namespace {

constexpr int kCount = 35;

// The figures in the record's order, the sector pairs interleaved.
std::vector<double*> Slots(CapitalAllowancesFigures& f) {
    std::vector<double*> s{&f.CompanySize};
    for (int i = 0; i < kEnhancedSectorCount; ++i) {
        s.push_back(&f.EnhancedExpenditureCT600[i]);
        s.push_back(&f.EnhancedExpenditureAdjDI[i]);
    }
    for (auto* v : {&f.LandRemEnhancedExpenditureCT600, &f.LandRemEnhancedExpenditureAdjDI,
                    &f.LandRemEnhancedExpenditureAdjSchA, &f.RAndDAndFilmsTotal, &f.RAndD,
                    &f.SubconResearchExpenditure, &f.VaccineResearch, &f.RAndDEnhancedExpenditureAdjDI,
                    &f.SubconResearchExpenditureAdjDI, &f.VaccineResearchDeductionAdjDI})
        s.push_back(v);
    return s;
}

}  // namespace

CCapitalAllowances::CCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    double r[kCount];
    populated_ = busobjects::detail::ReadFigures(kCapitalAllowancesFile, kCapitalAllowancesRecordLength, client,
                                                 periodId, ctapNo, r, kCount);
    if (!populated_) return;
    int i = 0;
    for (double* v : Slots(f_)) *v = r[i++];
}

bool CCapitalAllowances::Store(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                               const CapitalAllowancesFigures& figures) {
    CapitalAllowancesFigures copy = figures;
    double r[kCount];
    int i = 0;
    for (double* v : Slots(copy)) r[i++] = *v;
    return busobjects::detail::StoreFigures(kCapitalAllowancesFile, kCapitalAllowancesRecordLength, client, periodId,
                                            ctapNo, r, kCount);
}

namespace busobjects {
counted_ptr<CCapitalAllowances> GetCapitalAllowances(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo) {
    return std::make_shared<CCapitalAllowances>(client, periodId, ctapNo);
}
}  // namespace busobjects
