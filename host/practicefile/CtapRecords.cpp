#include "practicefile/Writers.h"

#include <algorithm>

#include "btba/btba010.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "capassets/CGTDevuCalculation.h"
#include "ctax/lossclaims.h"
#include "ctax/notes.h"
#include "ctax/returnanswers.h"
#include "ncd/NCDAccountPeriod.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "taxdata/PeriodPools.h"

namespace host::practicefile {

namespace {

// Each relief's additional deduction (the trade's adjustment and the return's figure alike) goes to the CTAP's
// enhanced expenditure; its credit and rate to the tax reconciliation, with the loss surrendered for the credits (the
// tax adjustment: each credit grossed up by its rate), which is then not carried forward. `trade` 0 is the
// company's; a trade's own figures for a company with several trades.
[[nodiscard]] bool WriteCreativeCredits(const PMCO_INT_REF& ref, std::uint32_t periodId, int ctapNo, long trade,
                                        const std::vector<CtapFiguresSpec::CreativeCredit>& credits) {
    static constexpr EnhancedSector kSectors[kCreativeReliefCount] = {
        EnhancedSector::Films,           EnhancedSector::Drama,     EnhancedSector::Documentary,
        EnhancedSector::Animation,       EnhancedSector::ChildrensProgramming, EnhancedSector::VideoGames,
        EnhancedSector::TheatreTourProd, EnhancedSector::TheatreMainRate,      EnhancedSector::Orchestra,
        EnhancedSector::TouringMuseum,   EnhancedSector::PermanentMuseum};
    const counted_ptr<CCapitalAllowances> allowances =
        busobjects::GetCapitalAllowances(ref, periodId, ctapNo, trade);
    static_cast<void>(allowances->EnsurePopulated(true));  // a CTAP without figures holds zeros
    const counted_ptr<CReconciliation> reconciliation =
        busobjects::GetReconciliation(ref, periodId, ctapNo, 0, 0, trade);
    static_cast<void>(reconciliation->EnsurePopulated(true));
    double surrendered = 0;
    for (const CtapFiguresSpec::CreativeCredit& c : credits) {
        allowances->SetEnhancedExpenditureAdjDI(kSectors[c.relief], c.additional_deduction);
        allowances->SetEnhancedExpenditureCT600(kSectors[c.relief], c.additional_deduction);
        reconciliation->SetTaxCredit(kCreativeReliefSectors[c.relief], c.credit);
        reconciliation->SetPayableCreditRate(kCreativeReliefSectors[c.relief], c.rate);
        surrendered += c.credit * 100.0 / c.rate;
    }
    reconciliation->SetTaxAdjustment(surrendered);
    return allowances->EnsurePersisted() && reconciliation->EnsurePersisted();
}

}  // namespace

[[nodiscard]] bool WriteCtapFigures(const PMCO_INT_REF& ref, std::uint32_t periodId, int ctapNo,
                                    const CtapFiguresSpec& f, long firstTrade) {
    bool ok = true;
    if (f.has_gains) {
        CAPASS_RESULTS results{};
        results.gains = f.chargeable_gains;
        results.losses_of_period = f.allowable_losses;
        results.losses_bf = f.capital_losses_brought_forward;
        const double allowable = std::min(f.chargeable_gains, f.allowable_losses + f.capital_losses_brought_forward);
        results.net_gains = f.chargeable_gains - allowable;
        // The results are keyed by the assets period that client loading hands the capital-assets collection: the
        // client record's, which loading leaves at 0.
        const std::int32_t code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(ctapNo)));
        ok = WriteCapAssResults(ref, 0, periodId, code, results) == kBsOk;
    }
    // The period record holds it for the period's one CTAP across 1 April 2020.
    if (ok && f.has_gains_before_april_2020)
        ok = taxdata::periodpools::WriteGainsBeforeFirstApril2020(periodId, f.gains_before_april_2020) == kBsOk;
    if (ok && f.has_distributions)
        ok = WriteNCDDistributions(ref, periodId, ctapNo, f.non_corporate_distributions) == kBsOk;
    if (ok && f.has_buildings) {
        BuildingsAllowanceFigures b;
        b.industrial_allowances = f.industrial_allowances;
        b.industrial_charges = f.industrial_charges;
        b.agricultural_allowances = f.agricultural_allowances;
        b.agricultural_charges = f.agricultural_charges;
        b.renovation_allowance = f.renovation_allowance;
        b.renovation_improvements = f.renovation_improvements;
        b.structures_allowance = f.structures_allowance;
        b.structures_qualifying_expenditure = f.structures_qualifying_expenditure;
        b.industrial_wdv_brought_forward = f.industrial_wdv_brought_forward;
        b.industrial_wdv_carried_forward = f.industrial_wdv_carried_forward;
        b.agricultural_wdv_brought_forward = f.agricultural_wdv_brought_forward;
        b.agricultural_wdv_carried_forward = f.agricultural_wdv_carried_forward;
        ok = btba010_store_figures(ref.client_no, periodId, ctapNo, b);
    }
    for (const auto& [trade, figures] : f.trade_buildings)
        ok = ok && btba010_store_trade_figures(ref.client_no, periodId, ctapNo, trade, figures);
    if (ok && !f.structures.empty()) ok = btba010_store_structures(ref.client_no, periodId, ctapNo, f.structures);
    // With several trades the company's figures are the totals of its trades' (the forms that store a trade's
    // figures total them again): the file's reliefs are the first trade's as well, or the next save would lose them.
    if (ok && !f.creative_credits.empty()) ok = WriteCreativeCredits(ref, periodId, ctapNo, 0, f.creative_credits);
    if (ok && !f.creative_credits.empty() && firstTrade != 0)
        ok = WriteCreativeCredits(ref, periodId, ctapNo, firstTrade, f.creative_credits);
    return ok;
}

bool WriteCtapReturnAnswers(const PMCO_INT_REF& ref, std::uint32_t periodId, const PeriodSpec& p) {
    bool ok = true;
    for (int k = 0; k < CountCTAPs(p.start, p.end) && ok; ++k) {
        const CtapFiguresSpec* f = static_cast<size_t>(k) < p.ctaps.size() ? &p.ctaps[k] : nullptr;
        ok = ClearCTAPReturnAnswers(ref, periodId, k + 1);
        if (ok && f != nullptr && f->has_declaration) ok = StoreCTAPDeclaration(ref, periodId, k + 1, f->declaration);
        if (ok && f != nullptr && f->has_summary) ok = StoreCTAPSummary(ref, periodId, k + 1, f->summary);
        if (ok && f != nullptr && f->has_northern_ireland)
            ok = StoreCTAPNorthernIreland(ref, periodId, k + 1, f->northern_ireland);
        if (ok) ok = StoreCTAPNotes(periodId, k + 1, f != nullptr ? f->notes : std::vector<std::string>{});
        // The claims of losses brought forward against total profits as the file gives them (none when it does not).
        if (ok)
            ok = StoreCTAPLossClaims(ref, periodId, k + 1,
                                     f != nullptr ? f->trading_losses_claimed_against_total_profits : 0.0,
                                     f != nullptr ? f->loan_relationship_deficits_claimed_against_total_profits : 0.0);
    }
    return ok;
}

}  // namespace host::practicefile
