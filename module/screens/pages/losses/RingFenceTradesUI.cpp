/*
 * Opens the ring fence trades screen for one CTAP and connects it to that CTAP's stored record.
 * ShowRingFenceTradesPage builds a wrapper for the current client and period, gives it the tax
 * payable figures of the period's CTAPs, then hands it the read and write callbacks made by
 * RecordAccessOf before showing it. The callbacks carry only the CTAP code, so each call looks the
 * record up again instead of holding a pointer to it.
 */
#include "screens/pages/losses/RingFenceTradesUI.h"

#include <cstring>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"

using Orba::Tax::Wrappers::RingFenceTradesFigures;
using Orba::Tax::Wrappers::RingFenceTradesRecordAccess;
using Orba::Tax::Wrappers::RingFenceTradesWrapper;
using Orba::Tax::Wrappers::TaxPayableStructWrapper;

// Gathers the figures from four sections of the return record. Nothing is calculated here, and a
// null target is ignored.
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

namespace {

// Both callbacks copy the whole block with memcpy, so the two structures must stay the same size.
// The assertion compares size only: a field moved in one of them has to be moved in the other by
// hand.
static_assert(sizeof(RingFenceTradesFigures) == sizeof(DVAR1350_TLD_CT600_RFT));

// The page reaches the CTAP's record 232 through its owner: read afresh when the page opens; stored, read back and
// the CTAP computed again when the page is confirmed, so the charge reaches the tax at once.
RingFenceTradesRecordAccess RecordAccessOf(std::int32_t code) {
    RingFenceTradesRecordAccess access;
    access.read = [code](RingFenceTradesFigures* figures) {
        (void)ReadRingFenceTrades(code, true);  // always 1: a missing record reads as nothing keyed
        const DVAR1350_TLD_CT600_RFT* image = RingFenceRecordOf(code);
        // With no image the answer is false and the caller's figures are left untouched.
        if (image == nullptr) return false;
        std::memcpy(static_cast<void*>(figures), image, sizeof *image);
        return true;
    };
    access.write = [code](const RingFenceTradesFigures& figures) {
        DVAR1350_TLD_CT600_RFT keyed{};
        std::memcpy(&keyed, &figures, sizeof keyed);
        // A non-zero answer from the store is a failure and ends the write before anything is read
        // back or computed.
        if (StoreRingFenceTradesPage(code, keyed) != 0) return false;
        (void)ReadRingFenceTrades(code, true);  // always 1
        // By now the record is stored, so a failed computation is reported but the write still
        // answers true.
        if (!RecomputeCTAPAfterPageSave(code))
            _BusTaxError(0, "The CTAP could not be computed again after the ring fence trades were stored.", 0,
                         "RingFenceTradesUI", __LINE__);
        return true;
    };
    return access;
}

}  // namespace

bool ShowRingFenceTradesPage(CTAPNo ctap, long page, long field, long extra) {
    const CAccountPeriod* period = g_CTaxCurrency.account_period;
    const long periodNo = period != nullptr ? static_cast<long>(period->GetPeriodRecNo()) : 0;
    const CCTAPCollection* ctaps = period != nullptr ? period->GetCTAPCollection() : nullptr;
    RingFenceTradesWrapper wrapper(static_cast<long>(g_CTaxCurrency.client_no), periodNo, static_cast<int>(ctap));
    // Without an open account period the count is 0 and the page opens with no tax payable
    // figures.
    const int count = ctaps != nullptr ? ctaps->GetNumberOfCTAPs() : 0;
    for (int n = 1; n <= count; ++n) {
        // The figures start at zero for each CTAP, so one without a return record is still added,
        // with zeros, under its own number.
        TaxPayableStructWrapper figures{};
        const auto code = static_cast<std::int32_t>(
            CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(static_cast<CTAPNo>(n)));
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) CTCompHelper::FillTaxPayableStructWrapper(*r, &figures);
        wrapper.AddTaxPayable(n, figures);
    }
    wrapper.SetRecordAccess(RecordAccessOf(static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap))));
    return wrapper.ShowRingFenceTrades(page, field, extra);
}
