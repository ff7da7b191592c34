/*
 * Changes the additions of one CTAP's pools, derives the allowances from the new additions and
 * carries both into storage. Control runs one way through AdjustPools: the stored figures are
 * read, the additions changed, the WDA worked out, the CTAP's period data persisted, and the
 * period's totals refreshed last. The client record g_CTaxCurrency must already describe the
 * period being adjusted, because its dates and references choose what is read and stored.
 */
#include "computation/capital_allowances/assets/AssetPoolAdjustment.h"

#include "busobjects/PeriodData.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "winctl/boxes.h"

namespace {

// Taking a transfer back can ask for more than the pool holds: additions of 300 with -500 added
// give 0, not -200.
double AtLeastZero(double value) { return kqdoubcmp(value, 0.0) < 0 ? 0.0 : value; }

}  // namespace

void RecomputeMotorPoolWDA(ctap_datastruct* ctap, std::uint32_t /*periodId*/, std::uint32_t /*trade*/,
                           double /*motor*/) {
    if (ctap == nullptr || ctap->motor_pool == nullptr) return;
    ctap->motor_pool->wda = GetPoolWDARounded(ctap->motor_pool, ctap);
}

int AdjustPools(std::int32_t businessType, std::uint32_t periodId, std::uint32_t trade, ctap_datastruct* ctap,
                double general, double motor, double special) {
    G_CURRENCY* client = &g_CTaxCurrency;
    if (ctap == nullptr || ctap->general_pool == nullptr || ctap->motor_pool == nullptr ||
        ctap->special_pool == nullptr)
        return 1;
    (void)BusinessTaxPeriods().ReadPeriodData(client->client_no, periodId, &g_PeriodData, periodId, trade);
    const bool single = HasSingleCTAP(client->client_ref, client->period_start.GetDay(), client->period_end.GetDay());
    if (MultipleTradesHelper::DoesClientHaveMultipleTrades(client->client_ref)) {
        // A period with one CTAP uses code 1; otherwise the code is derived from this CTAP's own
        // number, so that the record read belongs to the CTAP being adjusted.
        const auto code = single ? 1
                                 : CCTAPEnumerationSupport::CTAPEnumToDvar1204CTAPPoolsValue(
                                       static_cast<CTAPNo>(ctap->ctap_no));
        (void)AssetCTAPDataAccess().Read(client, ctap, static_cast<std::uint16_t>(code), trade);  // missing: as held
    }
    // Tested before the additions change, so a refused period leaves the pools in memory
    // unadjusted.
    if (g_PeriodData.pflag != 'Y') {
        wp_messagebox("Adjust pools", "Cannot adjust pools");
        return 1;
    }
    ctap->general_pool->add = AtLeastZero(general + ctap->general_pool->add);
    ctap->motor_pool->add = AtLeastZero(motor + ctap->motor_pool->add);
    ctap->special_pool->add = AtLeastZero(special + ctap->special_pool->add);

    // The additions are final from here on; a WDA worked out any earlier would rest on the old
    // total.
    if (kqdoubcmp(motor, 0.0) != 0) RecomputeMotorPoolWDA(ctap, periodId, trade, motor);
    ctap->general_pool->wda = GetPoolWDARounded(ctap->general_pool, ctap);
    ctap->special_pool->wda = GetSpecialPoolWDA(ctap->special_pool, ctap, businessType);

    CPeriodData data = GetPeriodData(client->client_ref, client->period_id, static_cast<int>(ctap->ctap_no),
                                     static_cast<long>(trade), single);
    data.SetGp_add(ctap->general_pool->add);
    data.SetSp_add(ctap->special_pool->add);
    data.SetGp_wda(ctap->general_pool->wda);
    data.SetSp_wda(ctap->special_pool->wda);
    // The motor pool's figures are stored as well: kept only in the CTAP's record, the next load would lose them.
    data.SetMp_add(ctap->motor_pool->add);
    data.SetMp_wda(ctap->motor_pool->wda);
    // The period's totals are refreshed only after the CTAP's own figures were stored; a failed
    // store ends here with 1.
    if (!data.EnsurePersisted()) return 1;
    return RefreshPeriodPoolsFromCTAPs(client, &g_PeriodData) ? 0 : 1;
}
