/*
 * Spreads the figures of one PERIOD_DATA over the linked CTAP records of a client record. The main
 * loop copies the common figures into a CTAP, then overwrites those that belong to the first CTAP
 * or depend on the one before it. TakeLossesBroughtBack then looks up the losses brought back, and
 * a last set of walks divides seven figures by period_share. The period record is only read, and
 * the results stand in the CTAP records. The chain must be linked, and period_share set on the
 * CTAPs before the last, when the call is made.
 */
#include "computation/capital_allowances/PeriodApportionment.h"

#include <cstring>

#include "busobjects/PeriodData.h"
#include "records/capital_allowances/AssetCTAPDataAccess.h"
#include "records/client/CTAPAccessors.h"
#include "recordstore/kqhelpers.h"

namespace {

// The period figures every CTAP takes as they are.
void CopyToEveryCTAP(const PERIOD_DATA& p, ctap_datastruct* r) {
    // The byte count comes from the destination array, so the period's array must be at least as
    // long; a change of size has to be made in both structures.
    std::memcpy(r->field_10, p.field_10, sizeof r->field_10);
    std::memcpy(r->field_11, p.field_11, sizeof r->field_11);
    std::memcpy(r->field_12, p.field_12, sizeof r->field_12);
    r->associates_fy1 = p.field_13;
    r->associates_fy2 = p.field_14;
    r->group_companies = p.field_17;
    r->group_companies_apart = p.field_18;
    r->trading_losses_bf = p.field_50;
    r->losses_claimed_b = p.field_53;
    r->aia_limit = p.aia_limit;
    r->aia_used = p.aia_used;
    r->aia_limit_override = p.aia_limit_override;
    r->building_allowances_flag = p.field_249;
    r->field_254 = p.field_254;
    r->trading_losses_bf_pre = p.field_261;
    r->trading_losses_bf_post = p.field_262;
    r->environmental_fya = static_cast<std::uint32_t>(p.green_flag);
    r->environmental_fya_kept = static_cast<std::uint32_t>(p.field_227);
    r->act_paid = p.field_70;
    r->act_cf = p.field_71;
    r->act_bf = p.field_72;
    r->act_brought_back = p.field_73;
    r->act_carried_back = p.field_74;
    r->act_written_off = p.field_75;
    r->shadow_act_bf = p.field_76;
    r->shadow_act_cf = p.field_77;
    r->shadow_act_brought_back = p.field_78;
    r->shadow_act_carried_back = p.field_79;
    r->shadow_act_paid = p.field_300;
}

// The losses carried forward of the period, which the first CTAP and each CTAP followed by another take.
void CopyLossesCarriedForward(const PERIOD_DATA& p, ctap_datastruct* r) {
    // ApportionPeriodDataToCTAPs does not call this for the last of several CTAPs, whose four
    // fields here keep what they held before.
    r->trading_losses_cf = p.field_51;
    r->trading_losses_cf_pre = p.field_263;
    r->trading_losses_cf_post = p.field_264;
    r->losses_split_skipped = static_cast<std::uint32_t>(p.field_265);
}

}  // namespace

void ApportionPeriodDataToCTAPs(PERIOD_DATA* periodData, G_CURRENCY* record) {
    if (record == nullptr || periodData == nullptr) return;
    const PERIOD_DATA& p = *periodData;
    ctap_datastruct* first = record->ctap_data;
    if (first == nullptr) return;

    ctap_datastruct* previous = nullptr;
    for (ctap_datastruct* r = first; r != nullptr; previous = r, r = r->next) {
        // The plain copy has to come first in the pass: later steps replace some of these figures,
        // such as act_bf and act_paid, and would be undone by a copy made after them.
        CopyToEveryCTAP(p, r);
        // The period record keeps only keyed capital-gains figures.
        r->capital_gains_collected = 0;
        r->gains_totals_only = r == first ? p.field_45 : 0;
        // The gains accruing before 1 April 2020 are of the one CTAP across that date.
        const bool across = RunsAcrossFirstApril2020(*r);
        r->gains_before_april_2020 = across ? p.field_46 : 0;
        r->gains_before_april_2020_stated = across ? p.field_47 : 0;
        // The once-only figures go to the first CTAP and are 0 in the others, so a sum along the
        // chain counts them once. With field_40 at 5,000 and two CTAPs, gains_for_period becomes
        // 5,000 and 0.
        if (r == first) {
            r->gains_for_period = p.field_40;
            r->capital_loss_for_period = p.field_41;
            r->sch_a_losses_entered = p.field_81;
            r->tax_calculation_figure = p.field_60;
            r->reconciliation_figure = p.field_61;
            r->capital_losses_bf = p.field_42;
            r->sch_a_losses_bf = p.field_80;
            CopyLossesCarriedForward(p, r);
        } else {
            r->gains_for_period = 0;
            r->capital_loss_for_period = 0;
            r->sch_a_losses_entered = 0;
            r->tax_calculation_figure = 0;
            r->reconciliation_figure = 0;
            // The previous CTAP's carried-forward loss is ready because its own pass ended by
            // working it out. With field_42 at 100 and field_41 at 30, the first CTAP carries
            // forward 130; the second brings forward 130, adds 0 and carries forward 130 again.
            r->capital_losses_bf = previous->capital_losses_cf;
            r->sch_a_losses_bf = previous->sch_a_losses_bf;
        }
        // That a CTAP has a successor shows here one pass later, so its figures are adjusted when
        // the successor is reached. The last CTAP keeps act_paid and shadow_act_paid as copied and
        // those before it get 0, which counts the amounts paid once along the chain.
        if (previous != nullptr) {
            CopyLossesCarriedForward(p, previous);
            previous->act_bf = p.field_71;
            previous->act_carried_back = p.field_73;
            previous->shadow_act_bf = p.field_77;
            previous->shadow_act_carried_back = p.field_78;
            previous->act_paid = 0;
            previous->shadow_act_paid = 0;
            previous->act_cf = p.field_71;
            previous->act_brought_back = p.field_73;
            previous->act_written_off = p.field_75;
            previous->shadow_act_cf = p.field_77;
            previous->shadow_act_brought_back = p.field_78;
        }
        // The next CTAP brings forward what this one carries forward.
        r->capital_losses_cf = r->capital_losses_bf + r->capital_loss_for_period;
        r->sch_a_losses_cf = r->sch_a_losses_bf + r->sch_a_losses_entered;
    }
    TakeLossesBroughtBack(record);

    // Buildings and long-life figures: shared by each CTAP's part of the period in whole pounds; the last CTAP
    // takes what is left, so the parts always add up to the period amount.
    struct Shared {
        // Member pointers pair a period figure with its CTAP field, so one loop serves all the
        // rows and another shared figure needs only a row in kShared.
        double PERIOD_DATA::*period;
        double ctap_datastruct::*ctap;
    };
    static constexpr Shared kShared[] = {
        {&PERIOD_DATA::field_91, &ctap_datastruct::iba_allowances}, {&PERIOD_DATA::field_93, &ctap_datastruct::aba_allowances},
        {&PERIOD_DATA::field_92, &ctap_datastruct::iba_charges},    {&PERIOD_DATA::field_94, &ctap_datastruct::aba_charges},
        {&PERIOD_DATA::field_96, &ctap_datastruct::field_96},       {&PERIOD_DATA::field_97, &ctap_datastruct::field_97},
        {&PERIOD_DATA::field_98, &ctap_datastruct::field_98},
    };
    for (const Shared& s : kShared) {
        // Starts again at 0 for each figure; a sole CTAP therefore takes the whole period amount,
        // and its period_share is not read.
        double given = 0;
        for (ctap_datastruct* r = first; r != nullptr; r = r->next) {
            if (r->next != nullptr) {
                r->*s.ctap = kqround(p.*s.period * r->period_share, 0, 2);
                given += r->*s.ctap;
            } else {
                // Subtracting what was given, rather than multiplying by the share, absorbs the
                // rounding. If 1,001 has put 751 in the first of two CTAPs, the last gets 250.
                r->*s.ctap = p.*s.period - given;
            }
        }
    }
}

void TakeLossesBroughtBack(G_CURRENCY* record) {
    if (record == nullptr || record->ctap_data == nullptr) return;
    // The look-up is told 2 for a chain of any length above one, so three CTAPs also pass 2, while
    // ctapNo runs on to 3.
    const int count = record->ctap_data->next == nullptr ? 1 : 2;  // one CTAP, or several
    int ctapNo = 1;
    for (ctap_datastruct* r = record->ctap_data; r != nullptr; r = r->next, ++ctapNo)
        r->losses_claimed_a = GetCTAPLossBroughtBack(record->client_ref, record->period_id, ctapNo, count);
}
