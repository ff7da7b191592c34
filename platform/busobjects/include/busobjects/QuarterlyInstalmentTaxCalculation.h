// The suite's quarterly-instalment data: per client, period and CTAP, the figures another module keeps for the
// quarterly instalment workings. Each figure may be absent; a getter then answers null. The stand-in holds what its
// callers stored in this process (nothing, until a caller stores figures).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "sharedtypes/recordkeys.h"

namespace Orba::Tax::DAL::Wrappers {

class CQuarterlyInstalmentTaxCalculation {
public:
    // The figures, in the wrapper's order; the associated-company counts are whole numbers.
    enum Figure : int {
        CurrentIncome,
        CurrentChargeableGains,
        CurrentDeductionsReliefs,
        CurrentFrankedInvestmentIncome,
        CurrentOtherReliefsDeductions,
        CurrentLoansParticipators,
        CurrentControlledForeignCompanies,
        CurrentAssociatedCompaniesFirst,
        CurrentAssociatedCompaniesSecond,
        CurrentRingFencedProfits,
        CurrentSuppChargeRingFencedTrades,
        ComparativeIncome,
        ComparativeChargeableGains,
        ComparativeDeductionsReliefs,
        ComparativeFrankedInvestmentIncome,
        ComparativeOtherReliefsDeductions,
        ComparativeLoansParticipators,
        ComparativeControlledForeignCompanies,
        ComparativeAssociatedCompaniesFirst,
        ComparativeAssociatedCompaniesSecond,
        ComparativeRingFencedProfit,
        ComparativeSuppChargeRingFencedTrades,
        kFigureCount
    };

    // The figures kept for the client, period and CTAP code; all absent when none are kept.
    static CQuarterlyInstalmentTaxCalculation ReadQuarterlyInstalmentTaxCalculation(const PMCO_INT_REF& client,
                                                                                    long periodId, int ctapCode);
    // Keeps figures for the client, period and CTAP code (replacing what was kept); Forget drops them all.
    static void Store(const PMCO_INT_REF& client, long periodId, int ctapCode,
                      const CQuarterlyInstalmentTaxCalculation& figures);
    static void Forget();

    void Set(Figure figure, double value);

    const double* GetCurrentIncome() const { return Real(CurrentIncome); }
    const double* GetCurrentChargeableGains() const { return Real(CurrentChargeableGains); }
    const double* GetCurrentDeductionsReliefs() const { return Real(CurrentDeductionsReliefs); }
    const double* GetCurrentFrankedInvestmentIncome() const { return Real(CurrentFrankedInvestmentIncome); }
    const double* GetCurrentOtherReliefsDeductions() const { return Real(CurrentOtherReliefsDeductions); }
    const double* GetCurrentLoansParticipators() const { return Real(CurrentLoansParticipators); }
    const double* GetCurrentControlledForeignCompanies() const { return Real(CurrentControlledForeignCompanies); }
    const int* GetCurrentAssociatedCompaniesFirst() const { return Whole(CurrentAssociatedCompaniesFirst); }
    const int* GetCurrentAssociatedCompaniesSecond() const { return Whole(CurrentAssociatedCompaniesSecond); }
    const double* GetCurrentRingFencedProfits() const { return Real(CurrentRingFencedProfits); }
    const double* GetCurrentSuppChargeRingFencedTrades() const { return Real(CurrentSuppChargeRingFencedTrades); }
    const double* GetComparativeIncome() const { return Real(ComparativeIncome); }
    const double* GetComparativeChargeableGains() const { return Real(ComparativeChargeableGains); }
    const double* GetComparativeDeductionsReliefs() const { return Real(ComparativeDeductionsReliefs); }
    const double* GetComparativeFrankedInvestmentIncome() const { return Real(ComparativeFrankedInvestmentIncome); }
    const double* GetComparativeOtherReliefsDeductions() const { return Real(ComparativeOtherReliefsDeductions); }
    const double* GetComparativeLoansParticipators() const { return Real(ComparativeLoansParticipators); }
    const double* GetComparativeControlledForeignCompanies() const {
        return Real(ComparativeControlledForeignCompanies);
    }
    const int* GetComparativeAssociatedCompaniesFirst() const { return Whole(ComparativeAssociatedCompaniesFirst); }
    const int* GetComparativeAssociatedCompaniesSecond() const { return Whole(ComparativeAssociatedCompaniesSecond); }
    const double* GetComparativeRingFencedProfit() const { return Real(ComparativeRingFencedProfit); }
    const double* GetComparativeSuppChargeRingFencedTrades() const {
        return Real(ComparativeSuppChargeRingFencedTrades);
    }

private:
    const double* Real(Figure f) const { return reals_[f] ? &*reals_[f] : nullptr; }
    const int* Whole(Figure f) const { return wholes_[f] ? &*wholes_[f] : nullptr; }

    std::array<std::optional<double>, kFigureCount> reals_{};
    std::array<std::optional<int>, kFigureCount> wholes_{};
};

}  // namespace Orba::Tax::DAL::Wrappers
