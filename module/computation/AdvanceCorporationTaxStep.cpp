// Step 16 of a CTAP's computation: shadow ACT and then ACT set against the CTAP's corporation tax, limited to a
// percentage of its profits chargeable apportioned between its years by days, with the surplus, excess and
// carried-forward figures of both kinds.
#include <algorithm>

#include "bustax/btshfunctions.h"
#include "bustax/ctaxlog.h"
#include "bustaxperiod/AccountPeriod.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/AdvanceCorporationTax.h"
#include "computation/CTAPComputation.h"
#include "computation/CorporationTaxComputation.h"
#include "recordstore/kqhelpers.h"
#include "taxdata/LegislationDates.h"

namespace {

double Min(double a, double b) { return a > b ? b : a; }
double R2(double v) { return BTSHFunctions::round2(v); }

enum class ActMode { Straddling, AfterCutOff, BeforeCutOff };

// The shadow figure narrowed by the mode, for a CTAP with days in its second part.
double NarrowByMode(ActMode mode, double l1, double l2, double amount) {
    switch (mode) {
        case ActMode::AfterCutOff: return Min(l1 + l2, amount);
        case ActMode::BeforeCutOff: return Min(l1, amount);
        case ActMode::Straddling: break;
    }
    return Min(l2, amount);
}

// ACT set off in the room the shadow ACT leaves: with days in both parts and shadow ACT set off, each part's
// share of the ACT in the room of that part.
double ActInRoom(double available, double shadowForRoom, double s1, double s2, double l1, double l2, double l,
                 double d2, double shadowSetOff, double w) {
    if (d2 == 0) return l >= shadowForRoom ? Min(available, l - shadowForRoom) : 0.0;
    if (shadowSetOff > 0) {
        const double a1 = R2(available * w);
        const double a2 = R2(available - a1);
        double total = 0.0;
        if (l1 >= s1) total += Min(a1, l1 - s1);
        if (l2 >= s2) total += Min(a2, l2 - s2);
        return total;
    }
    return Min(available, l);
}

struct SetOff {
    double shadow = 0.0;
    double act = 0.0;
};

// Shadow ACT and then ACT set off within the limit `l` (L1 and L2 being the limits of the two parts). With days in
// both parts the parts' own limits decide; the whole never goes beyond `l`, which is below L1 + L2 only when the
// corporation tax chargeable cut it, so that no more ACT is set off than there is tax to set it against.
SetOff SetOffWithin(double l, double a, double sa, double l1, double l2, double d2, double w, ActMode mode) {
    SetOff out;
    out.shadow = d2 != 0 ? Min(l, NarrowByMode(mode, l1, l2, Min(l1 + l2, sa))) : Min(l, sa);
    const double s1 = R2(out.shadow * w);
    const double s2 = R2(out.shadow - s1);
    out.act = ActInRoom(a, sa, s1, s2, l1, l2, l, d2, out.shadow, w);
    if (d2 != 0) out.act = Min(out.act, l > out.shadow ? l - out.shadow : 0.0);
    return out;
}

// The corporation tax chargeable of the CTAP of result record `r`, to the penny as the return states it, from the
// figures the computation has just worked out. False when there is nothing to take it from: no client, no return
// records, or a record that is not one of the client's CTAPs.
bool CorporationTaxChargeableOfRecord(G_CURRENCY* client, const ctap_datastruct* r, double* out) {
    if (client == nullptr || client->ct600 == nullptr || r->fy_slices == nullptr) return false;
    const ctap_datastruct* own = client->ctap_data;
    for (std::uint32_t n = 1; own != nullptr && n < r->ctap_no; ++n) own = own->next;
    if (own != r) return false;
    *out = kqround(GetCorporationTaxChargeable(client, static_cast<int>(r->ctap_no)), 2, 2);
    return true;
}

}  // namespace

double GetACTLimit(long financialYear) {
    if (financialYear <= 1992) return 25.0;
    if (financialYear == 1993) return 22.5;
    return 20.0;
}

void DoACT(G_CURRENCY* client, ctap_datastruct* r) {
    CTaxLog log("DoACT");
    if (r == nullptr) return;
    const long k = CDatesDEvu::ACTCutOffDate;
    long s = r->ctap_start.GetDay();
    long e = r->ctap_end.GetDay();
    if (client != nullptr && client->account_period != nullptr) {
        if (const CCTAP* ctap = client->account_period->GetCTAPCollection()->Get(static_cast<CTAPNo>(r->ctap_no))) {
            s = ctap->GetStartDate();
            e = ctap->GetEndDate();
        }
    }

    // 1. Which side of the cut-off the CTAP lies.
    ActMode mode = ActMode::Straddling;
    if (s > k) mode = ActMode::AfterCutOff;
    else if (e < k) mode = ActMode::BeforeCutOff;

    // 2. Amounts available, with and without the amounts brought back. ACT written off takes away only ACT there
    // is: what is left is never below nothing, so no set-off is negative.
    const double a = std::max(0.0, r->act_bf + r->act_brought_back + r->act_paid - r->act_written_off);
    const double sa = r->shadow_act_bf + r->shadow_act_brought_back + r->shadow_act_paid;
    const double aNoBack = std::max(0.0, r->act_bf + r->act_paid - r->act_written_off);
    const double saNoBack = r->shadow_act_bf + r->shadow_act_paid;

    // 3. Days of the two parts.
    double d1 = r->fy1_days, d2 = r->fy2_days;
    if (s <= k && k < e) {
        d1 = static_cast<double>(k - s + 1);
        d2 = static_cast<double>(e - k);
    }
    if (d1 < 0) d1 = 0;
    if (d2 < 0) d2 = 0;
    // A record without days puts everything in the first part.
    const double w = d1 + d2 > 0 ? d1 / (d1 + d2) : 1.0;

    // 4, 5. Profits and the limits of the parts.
    const double p1 = R2(r->pcct * w);
    const double p2 = R2(r->pcct - p1);
    const double l1 = R2(p1 * GetACTLimit(r->fy1_year) / 100.0);
    const double l2 = d2 > 0 ? R2(p2 * GetACTLimit(r->fy1_year + 1L) / 100.0) : 0.0;
    double l = l1 + l2;

    // 6. Never more than the corporation tax chargeable of the CTAP as this computation has just worked it out
    // (the return's figure is only as fresh as the last reading of its page).
    const double uncut = l;
    bool cut = false;
    double c = 0.0;
    if (CorporationTaxChargeableOfRecord(client, r, &c)) {
        c -= r->marginal_relief_starting;
        if (l > c && c >= 0) {
            l = c;
            cut = true;
        }
    }

    // 7, 8. Shadow ACT first, then ACT in the room it leaves. The flag says the cut to the corporation tax
    // chargeable took something off the set-off; a cut that changes nothing leaves it 0.
    const SetOff done = SetOffWithin(l, a, sa, l1, l2, d2, w, mode);
    r->shadow_act_set_off = done.shadow;
    r->act_set_off = done.act;
    r->act_limited = 0;
    if (cut) {
        const SetOff unlimited = SetOffWithin(uncut, a, sa, l1, l2, d2, w, mode);
        if (kqdoubcmp(unlimited.shadow, done.shadow) != 0 || kqdoubcmp(unlimited.act, done.act) != 0)
            r->act_limited = 1;
    }

    // 9, 10. The shadow figures without the amounts brought back.
    const double x = Min(l, saNoBack);
    double y = Min(l, saNoBack);
    if (d2 != 0) {
        if (mode == ActMode::AfterCutOff) y = Min(l, y);
        else if (mode == ActMode::BeforeCutOff) y = Min(l1, y);
        else y = Min(l2, y);
    }
    const double y1 = R2(y * w);
    const double y2 = R2(y - y1);

    // 11. The ACT figure without the amounts brought back.
    double z = ActInRoom(aNoBack, saNoBack, y1, y2, l1, l2, l, d2, r->shadow_act_set_off, w);
    if (z >= r->pcct) z -= r->marginal_relief_starting;

    // 12, 13. Excess, surplus and carried forward.
    r->act_bf_excess = z - Min(z, r->act_paid);
    r->shadow_act_excess = x - Min(x, r->shadow_act_paid);
    r->act_surplus = r->act_paid - z > 0 ? r->act_paid - z : 0.0;
    r->shadow_act_surplus = r->shadow_act_paid - x > 0 ? r->shadow_act_paid - x : 0.0;
    r->act_cf = R2(a - r->act_set_off - r->act_carried_back);
    // Shadow ACT carried forward is never below nil: a carried back keyed above what the set-off leaves (the set-off
    // grew after it was keyed) carries nothing forward.
    const double shadowLeft = R2(sa - r->shadow_act_set_off - r->shadow_act_carried_back);
    r->shadow_act_cf = shadowLeft > 0 ? shadowLeft : 0.0;
}
