/*
 * Works out a CTAP's net chargeable gain and the gain and loss figures behind it. The CTAP's
 * result record comes first; the capital-assets module's data is read only when the record's
 * gains, losses of the period and usable losses brought forward are all zero. Both routes meet at
 * the last statement, which floors the net at zero. A missing result record or missing module data
 * returns earlier, leaving the net field untouched.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcChargeableGains.h"

#include <algorithm>

#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/Brokers.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "CorpTaxCalcChargeableGains";

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }

}  // namespace

CorpTaxCalcChargeableGains::CorpTaxCalcChargeableGains(G_CURRENCY* client, CCTAP* ctapObject, CT600Struct* returnRecord)
    : client_record(client), ctap(ctapObject), return_record(returnRecord) {}

void CorpTaxCalcChargeableGains::Calculate() {
    const ctap_datastruct* result = ctap != nullptr ? ctap->GetCTAXResult() : nullptr;
    if (result == nullptr) {
        _BusTaxError(0, 373, 0, kSource, __LINE__);
        return;
    }
    double net = 0;
    // The capital losses brought forward the restriction of losses brought forward holds back are carried forward,
    // not set against the gains.
    const double heldBack = kqdoubcmp(result->capital_losses_held_back, 0.0) > 0 ? result->capital_losses_held_back : 0.0;
    // With gains 80, no loss in the period, 100 brought forward and 30 held back, c is min(100,
    // 80) - 30 = 50.
    const double a = result->gains_for_period, b = result->capital_loss_for_period,
                 c = heldBack > 0 ? std::min(result->capital_losses_bf, std::max(0.0, a - b)) - heldBack
                                  : result->capital_losses_bf;
    if (!NonZero(a) && !NonZero(b) && !NonZero(c)) {
        // Nothing capital in the computation: the capital-assets module's results of the CTAP, when it has any.
        CCapAssDataCollection* collection = g_CapAssDataCollection;
        CCapAssCTAPData* data = collection != nullptr ? collection->GetCapAssCTAPData(ctap->GetCTAPNo()) : nullptr;
        if (data == nullptr) return;
        const CAPASS_RESULTS& figures = data->GetResults();
        has_capital_assets_data = data->HasData() ? 1 : 0;
        // Recorded only: on this route the net is reduced by the allowable losses alone.
        losses_brought_forward = figures.losses_bf;
        losses_utilised = data->GetAllowableLosses();
        const double gains = figures.gains;
        if (NonZero(gains) || NonZero(losses_utilised)) {
            gross_gains = gains;
            if (!NonZero(losses_utilised)) {
                gains_stand_alone = 1;
                net = gains;
            } else if (!NonZero(gains)) {
                gains_stand_alone = 1;
                net = 0;
            } else {
                net = gains - losses_utilised;
            }
        }
    } else {
        taken_from_result = 1;
        if (!NonZero(b) && !NonZero(c)) {
            gains_stand_alone = 1;
            gross_gains = a;
            net = a;
        } else {
            if (NonZero(a)) {
                gross_gains = a;
                net = a;
            }
            if (NonZero(b)) {
                allowable_losses_in_year = b;
                net -= b;
            }
            if (NonZero(c)) {
                losses_brought_forward = c;
                net -= c;
            }
            // Filled only when all three figures are present, and held negative.
            if (NonZero(a) && NonZero(b) && NonZero(c)) total_losses = -(b + c);
            // Gains 100, loss 30 and 90 brought forward give net -20, so 20 is carried forward.
            if (kqdoubcmp(net, 0.0) < 0) losses_carried_forward = -net;
            // Replaces the figure above, since a held-back amount leaves losses over even when the
            // net is positive: 100 - 50 = 50 in the example of 80 gains.
            if (heldBack > 0) losses_carried_forward = result->capital_losses_bf - c;
        }
    }
    net_chargeable_gains = kqdoubcmp(net, 0.0) >= 0 ? net : 0.0;
}
