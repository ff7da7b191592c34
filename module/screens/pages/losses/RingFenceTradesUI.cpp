#include "screens/pages/losses/RingFenceTradesUI.h"

#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"

using Orba::Tax::Wrappers::RingFenceTradesWrapper;
using Orba::Tax::Wrappers::TaxPayableStructWrapper;

void CTCompHelper::FillTaxPayableStructWrapper(const CT600Struct& record, TaxPayableStructWrapper* figures) {
    if (figures == nullptr) return;
    const CT600TaxCalculation& t = record.tax_calculation;
    const CT600Deductions& d = record.deductions;
    figures->CorporationTax = t.corporation_tax;
    figures->MarginalReliefRingFence = d.MarginalReliefRingFence;
    figures->CorporationTaxChargeable = t.corporation_tax_chargeable;
    figures->TotalReliefsInTermsOfTax = d.TotalReliefsInTermsOfTax;
    figures->NetCorporationTaxLiability = d.NetCorporationTaxLiability;
    figures->TaxChargeable = d.TaxChargeable;
    figures->SupplementaryCharge = record.ring_fence_trades.TaxAt10Percent;
    figures->RingFencedProfitsIncluded = record.deductions_and_reliefs.RingFencedProfitsIncluded;
}

bool ShowRingFenceTradesPage(CTAPNo ctap, long page, long field, long extra) {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    const long periodNo = period != nullptr ? static_cast<long>(period->GetPeriodRecNo()) : 0;
    const CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
    RingFenceTradesWrapper wrapper(static_cast<long>(g_CTaxCurrency.client_no), periodNo, static_cast<int>(ctap));
    const int count = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
    for (int n = 1; n <= count; ++n) {
        TaxPayableStructWrapper figures{};
        const auto code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n)));
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) CTCompHelper::FillTaxPayableStructWrapper(*r, &figures);
        wrapper.AddTaxPayable(n, figures);
    }
    return wrapper.ShowRingFenceTrades(page, field, extra);
}
