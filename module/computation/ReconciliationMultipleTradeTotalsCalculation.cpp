#include "computation/ReconciliationMultipleTradeTotalsCalculation.h"

#include "busobjects/MultipleTrade.h"
#include "records/client/MultipleTradesHelper.h"

namespace {

// The sectors beside film, in the order their figures are cleared and added.
constexpr CreativeSector kOtherSectors[] = {
    CreativeSector::Drama,           CreativeSector::Documentary,  CreativeSector::Animation,
    CreativeSector::ChildrensProgramming, CreativeSector::Television, CreativeSector::VideoGames,
    CreativeSector::TheatreTourProd, CreativeSector::TheatreMainRate, CreativeSector::Orchestra,
    CreativeSector::TouringMuseum,   CreativeSector::PermanentMuseum};

}  // namespace

void ReconciliationMultipleTradeTotalsCalculation::CalculateTotals(const PMCO_INT_REF& client, long period,
                                                                   CTAPNo ctap, fpw_DATE_VALUE start,
                                                                   fpw_DATE_VALUE end,
                                                                   const counted_ptr<CReconciliation>& total) const {
    if (total == nullptr || !MultipleTradesHelper::DoesClientHaveMultipleTrades(client)) return;
    const auto trades = Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client);

    CReconciliation& t = *total;
    t.SetRAndDAndVaccTaxCredit(0);
    t.SetRAndDAndVaccTaxCreditPostLegislation(0);
    t.SetFilmTaxCredit(0);
    for (CreativeSector s : kOtherSectors) {
        t.SetTaxCredit(s, 0);
        t.SetPayableCreditRate(s, 0);
    }
    t.SetFilmPayableCreditRate(0);
    t.SetTaxAdjustment(0);
    t.SetVaccineTaxCredit(0);
    t.SetLifeAssuranceCompanyTaxCredit(0);
    t.SetSchATaxCredit(0);
    t.SetSchDITaxCredit(0);
    t.SetTotalSchedules(0);
    t.SetCapAllowTaxCredit(0);
    t.SetCapAllowTaxCreditPre(0);
    t.SetCapAllowTaxCreditPost(0);

    for (const auto& trade : trades) {
        const counted_ptr<CReconciliation> r = busobjects::GetReconciliation(
            client, std::uint32_t(period), int(ctap), start.GetDay(), end.GetDay(), trade.GetMultipleTradeId());
        r->TakeLawsCreditRates(start.GetDay(), end.GetDay());  // a trade's credit at the rate the law gives the CTAP
        t.SetRAndDAndVaccTaxCredit(t.GetRAndDAndVaccTaxCredit() + r->GetRAndDAndVaccTaxCredit());
        t.SetRAndDAndVaccTaxCreditPostLegislation(t.GetRAndDAndVaccTaxCreditPostLegislation() +
                                                  r->GetRAndDAndVaccTaxCreditPostLegislation());
        t.SetFilmTaxCredit(t.GetFilmTaxCredit() + r->GetFilmTaxCredit());
        t.SetTaxAdjustment(t.GetTaxAdjustment() + r->GetTaxAdjustment());
        for (CreativeSector s : kOtherSectors) t.SetTaxCredit(s, t.GetTaxCredit(s) + r->GetTaxCredit(s));
        t.SetVaccineTaxCredit(t.GetVaccineTaxCredit() + r->GetVaccineTaxCredit());
        t.SetLifeAssuranceCompanyTaxCredit(t.GetLifeAssuranceCompanyTaxCredit() + r->GetLifeAssuranceCompanyTaxCredit());
        t.SetSchATaxCredit(t.GetSchATaxCredit() + r->GetSchATaxCredit());
        t.SetSchDITaxCredit(t.GetSchDITaxCredit() + r->GetSchDITaxCredit());
        t.SetTotalSchedules(t.GetTotalSchedules() + r->GetTotalSchedules());
        t.SetCapAllowTaxCredit(t.GetCapAllowTaxCredit() + r->GetCapAllowTaxCredit());
        t.SetCapAllowTaxCreditPre(t.GetCapAllowTaxCreditPre() + r->GetCapAllowTaxCreditPre());
        t.SetCapAllowTaxCreditPost(t.GetCapAllowTaxCreditPost() + r->GetCapAllowTaxCreditPost());
    }
}
