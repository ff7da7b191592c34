/*
 * Splits one CTAP's profits at the ACT cut-off date, or else by financial year, and rebuilds the
 * set-off figures from the result record. The day split gives a ratio, the ratio gives two
 * profits, and each profit times its rate gives a maximum set-off. Shadow ACT comes first because
 * it reduces those maximums later. The amount set off, `x`, is then taken from the ACT available
 * to leave the surplus.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcAdvanceCorporationTax.h"

#include <cstdio>

#include "bustax/btshfunctions.h"
#include "bustax/bustaxerror.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/AdvanceCorporationTax.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/ReportingHelper.h"
#include "taxdata/LegislationDates.h"

namespace {

bool NonZero(double v) { return kqdoubcmp(v, 0.0) != 0; }
bool Above(double v) { return kqdoubcmp(v, 0.0) > 0; }
double Smaller(double a, double b) { return a < b ? a : b; }

std::string DaysText(long days, long all) {
    char text[48];
    std::snprintf(text, sizeof text, "%ld/%ld", days, all);
    return text;
}

std::string RateText(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", rate);
    return text;
}

std::string SetOffText(double rate) { return "Maximum set off " + RateText(rate) + " of profit for apportioned days"; }

}  // namespace

// A null CTAP gives a null result record, which Calculate reports instead of reading.
CorpTaxCalcAdvanceCorporationTax::CorpTaxCalcAdvanceCorporationTax(G_CURRENCY* client, CCTAP* ctapObject,
                                                                   CT600Struct* returnRecord)
    : client_record(client),
      ctap(ctapObject),
      return_record(returnRecord),
      result_record(ctapObject != nullptr ? ctapObject->GetCTAXResult() : nullptr) {}

void CorpTaxCalcAdvanceCorporationTax::Calculate() {
    const ctap_datastruct* r = result_record;
    if (r == nullptr) {
        _BusTaxError(0, 373, 0, "CorpTaxCalcAdvanceCorporationTax", __LINE__);
        return;
    }
    const double rate1 = GetACTLimit(r->fy1_year);
    double rate2 = GetACTLimit(r->fy1_year + 1L);

    // 1. Days up to and after the cut-off (the cut-off day itself is under the ACT rules), or else the days in the
    // CTAP's two financial years.
    const long c = CDatesDEvu::ACTCutOffDate;
    const long s = r->ctap_start.GetDay();
    const long e = r->ctap_end.GetDay();
    long days1 = static_cast<long>(r->fy1_days);
    long days2 = static_cast<long>(r->fy2_days);
    // With a start on day 1000, a cut-off on day 1100 and an end on day 1365, the first part has
    // 101 days and the second 265, so 101/366 of the profits fall in the first part.
    if (s <= c && e > c) {
        days1 = c - s + 1;
        days2 = e - c;
    }
    if (days1 < 0) days1 = 0;
    if (days2 < 0) days2 = 0;
    // A record without days puts the whole of the profits in the first part.
    const double ratio = days1 + days2 > 0 ? static_cast<double>(days1) / static_cast<double>(days1 + days2) : 1.0;

    // 2. Position against the cut-off.
    if (s <= c && e >= c) {
        straddles_cut_off = 1;
    } else if (s < c) {
        before_cut_off = 1;
    }

    // 3. Shadow ACT.
    const double shadowItems[] = {r->shadow_act_bf, r->shadow_act_brought_back, r->shadow_act_paid};
    for (double item : shadowItems)
        if (NonZero(item)) ++shadow_item_count;
    double shadowAvailable = 0.0, shadowLimit = 0.0;
    if (shadow_item_count > 0) {
        const double p1 = r->pcct * ratio;
        const double p2 = r->pcct - p1;
        shadowLimit = p1 * rate1 / 100.0;
        if (days2 > 0 && NonZero(p2)) shadowLimit += p2 * rate2 / 100.0;
        for (double item : shadowItems)
            if (Above(item)) shadowAvailable += item;
        if (shadow_item_count > 1) shadow_act_available = Smaller(shadowAvailable, shadowLimit);
        // Uses the set-off stored in the record, while the field set just below is worked out
        // again as the smaller of what is available and the limit. Both locals are still 0 when
        // there is no shadow item.
        shadow_act_carried_forward = shadowAvailable - r->shadow_act_set_off;
    }
    shadow_act_set_off = Smaller(shadowAvailable, shadowLimit);

    // 4, 5. ACT available.
    const double actItems[] = {r->act_bf, r->act_brought_back, r->act_paid, r->act_written_off};
    for (double item : actItems)
        if (NonZero(item)) ++act_item_count;
    // Without ACT items the shadow figures above stand and all the ACT figures below keep their 0.
    if (act_item_count == 0) return;
    double available = 0.0;
    if (Above(r->act_bf)) available += r->act_bf;
    if (Above(r->act_brought_back)) available += r->act_brought_back;
    if (Above(r->act_paid)) available += r->act_paid;
    if (Above(r->act_written_off)) available -= r->act_written_off;
    if (!Above(available)) available = 0.0;  // a write-off takes away only ACT there is
    if (act_item_count > 1) act_available_for_offset = available;

    // 6. What is set against this CTAP's tax.
    double x = Smaller(r->act_set_off, available);
    // Both amounts are rounded before the comparison, so a difference that rounding removes does
    // not count as a set-off below what is available.
    set_off_below_available = kqround(r->act_set_off, 2, 2) < kqround(available, 2, 2) ? 1 : 0;
    const double shadow = shadow_act_set_off;

    if (set_off_below_available != 0) {
        // 7. The maximum set-off, apportioned at the cut-off date and by financial year.
        profit1 = r->pcct * ratio;
        // Taken by subtraction, so the two parts add up to the whole profit.
        profit2 = r->pcct - profit1;
        maximum_set_off1 = profit1 * rate1 / 100.0;
        if (days2 > 0) {
            maximum_set_off2 = profit2 * rate2 / 100.0;
        } else {
            maximum_set_off2 = 0.0;
            rate2 = rate1;
        }
        // The row of a single maximum set-off shows the profit and the rate applied to it.
        rate_text = left_align(convert_pounds_pence(profit1, 15)) + " @ " + RateText(rate1);
        // With all the profit in one part there is a single row, labelled by rate_text. The day
        // texts and the two remaining set-offs are not filled in.
        if (!NonZero(profit2)) {
            x = maximum_set_off1 - (NonZero(shadow) ? shadow : 0.0);
        } else {
            shadow_act1 = BTSHFunctions::round2(r->shadow_act_set_off * ratio);
            shadow_act2 = BTSHFunctions::round2(r->shadow_act_set_off - shadow_act1);
            days_text1 = DaysText(days1, days1 + days2);
            set_off_text1 = SetOffText(rate1);
            days_text2 = DaysText(days2, days1 + days2);
            set_off_text2 = SetOffText(rate2);
            x = maximum_set_off1 + maximum_set_off2;
            if (NonZero(shadow)) {
                remaining_set_off1 = 0.0;
                remaining_set_off2 = 0.0;
                // The position against the cut-off decides which maximum the shadow ACT uses up:
                // the first when the CTAP ends before it, the second when it straddles it,
                // otherwise the first and then the second. In the last case, maximums of 100 and
                // 300 with shadow ACT of 150 leave 0 and 250, and `x` is 250.
                if (before_cut_off != 0) {
                    shadow_act1 = Smaller(shadow, maximum_set_off1);
                    x = maximum_set_off1 + maximum_set_off2 - shadow_act1;
                    remaining_set_off1 = maximum_set_off1 - shadow_act1;
                    remaining_set_off2 = maximum_set_off2;
                } else if (straddles_cut_off != 0) {
                    shadow_act2 = Smaller(shadow, maximum_set_off2);
                    x = maximum_set_off1 + maximum_set_off2 - shadow_act2;
                    remaining_set_off1 = maximum_set_off1;
                    remaining_set_off2 = maximum_set_off2 - shadow_act2;
                } else {
                    x = maximum_set_off1 + maximum_set_off2 - shadow;
                    remaining_set_off1 = maximum_set_off1 - Smaller(maximum_set_off1, shadow);
                    const double rest = shadow - maximum_set_off1;
                    remaining_set_off2 = maximum_set_off2 - (rest < 0 ? 0.0 : rest);
                }
            }
            maximum_act_set_off = x;
            restricted = r->act_limited == 1 && kqdoubcmp(x, r->act_set_off) != 0 ? 1 : 0;
            if (restricted != 0) x = r->act_set_off;
        }
    } else {
        // 8. Everything available is set off.
        act_utilised = x;
        restricted = r->act_limited == 1 && kqdoubcmp(x, r->act_set_off) != 0 ? 1 : 0;
        if (restricted != 0) x = r->act_set_off;
    }

    // 9. The surplus, before and after any carry-back.
    double surplus = available - x;
    // With 1,000 available, 600 set off and 150 carried back, the surplus is 400 before the
    // carry-back and 250 after it. When no surplus is left, the carry-back is ignored.
    if (Above(surplus) && Above(r->act_carried_back)) {
        carried_back = 1;
        surplus_before_carry_back = surplus;
        surplus -= r->act_carried_back;
    }
    surplus_act_available = surplus;
}
