/*
 * Copies pool figures between a CTAP's pool blocks and its stored period data, and pushes a
 * changed value carried forward through the later CTAPs. Loading brings in what the carry-forward
 * arithmetic starts from, while storing also writes its results: the balancing figure, the closed
 * flag and the value carried forward. `CarryChangedPoolsIntoLaterCTAPs` compares the shown values
 * with the stored ones and, for each pool that differs, walks the linked CTAPs and updates blocks
 * and period data together.
 */
#include "computation/capital_allowances/AssetPoolsPeriodData.h"

#include "bustax/btshfunctions.h"
#include "computation/capital_allowances/CapitalAllowanceArithmetic.h"
#include "helpers/kqhelpers.h"

void LoadScreenPoolsFromPeriodData(const CPeriodData& d, ctap_datastruct* r) {
    // All three blocks have to exist; with one missing nothing is copied, so the blocks never hold
    // a mixture of old and new pools.
    if (r == nullptr || r->general_pool == nullptr || r->motor_pool == nullptr || r->special_pool == nullptr) return;
    ap_data& g = *r->general_pool;
    g.wdv_bf = d.GetGp_wdv_bf();
    g.add = d.GetGp_add();
    g.disp = d.GetGp_disp();
    g.add_fya = d.GetGp_add_fya();
    g.add_fya40 = d.GetGp_add_fya40();
    g.add_fya100 = d.GetGp_add_fya100();
    g.wda = d.GetGp_wda();
    g.fya = d.GetGp_fya();
    g.fya40 = d.GetGp_fya40();
    g.fya100 = d.GetGp_fya100();
    g.aia = d.GetGp_aia();
    g.add_aia = d.GetGp_add_aia();
    g.add_aia_fy1 = d.GetGp_add_aia_fy1();
    g.add_aia_fy2 = d.GetGp_add_aia_fy2();
    g.add_aia_fy3 = d.GetGp_add_aia_fy3();
    g.write_off_small_pool_value = d.GetGp_write_off_small_pool_value();
    g.mergeassets = d.GetGp_mergeassets();
    ap_data& m = *r->motor_pool;
    // The motor pool has no AIA or first-year figures in the period data, so those members of its
    // block are left as they were.
    m.wdv_bf = d.GetMp_wdv_bf();
    m.add = d.GetMp_add();
    m.disp = d.GetMp_disp();
    m.wda = d.GetMp_wda();
    m.mergeassets = d.GetMp_mergeassets();
    // The lowest bit of the flags tells that all the motor pool's assets are disposed of, which
    // closes the pool when it is carried forward.
    m.alldisp = (d.GetFlags() & 1) != 0 ? 1 : 0;
    ap_data& s = *r->special_pool;
    s.wdv_bf = d.GetSp_wdv_bf();
    s.add = d.GetSp_add();
    s.disp = d.GetSp_disp();
    s.add_fya100 = d.GetSp_add_fya100();
    s.wda = d.GetSp_wda();
    s.fya100 = d.GetSp_fya100();
    s.aia = d.GetSp_aia();
    s.add_aia = d.GetSp_add_aia();
    s.add_aia_fy1 = d.GetSp_add_aia_fy1();
    s.add_aia_fy2 = d.GetSp_add_aia_fy2();
    s.add_aia_fy3 = d.GetSp_add_aia_fy3();
    s.write_off_small_pool_value = d.GetSp_write_off_small_pool_value();
    s.fromLLP = d.GetSp_fromLLP();
    r->override_gp_wdvbf = d.GetOverride_gp_wdvbf();
    r->pooled_additions_100 = d.GetPooled_additions_at_100_percent();
}

void StoreScreenPoolsInPeriodData(CPeriodData& d, const ScreenPoolsToStore& pools) {
    // A null block skips its whole section and leaves that pool's stored figures alone. The b/f
    // override goes with the general pool and is skipped with it.
    if (const ap_data* g = pools.general) {
        d.SetOverride_gp_wdvbf(pools.override_bf);
        d.SetGp_wdv_bf(g->wdv_bf);
        d.SetGp_add(g->add);
        d.SetGp_disp(g->disp);
        d.SetGp_add_fya(g->add_fya);
        d.SetGp_add_fya40(g->add_fya40);
        d.SetGp_add_fya100(g->add_fya100);
        d.SetGp_wda(g->wda);
        d.SetGp_fya(g->fya);
        d.SetGp_fya40(g->fya40);
        d.SetGp_fya100(g->fya100);
        d.SetGp_aia(g->aia);
        d.SetGp_add_aia(g->add_aia);
        d.SetGp_add_aia_fy1(g->add_aia_fy1);
        d.SetGp_add_aia_fy2(g->add_aia_fy2);
        d.SetGp_add_aia_fy3(g->add_aia_fy3);
        d.SetGp_write_off_small_pool_value(g->write_off_small_pool_value);
        d.SetGp_mergeassets(g->mergeassets);
        d.SetGp_balca(static_cast<char>(g->balca));
        d.SetPflag('Y');
        d.SetGp_bchg(g->bchg);
        d.SetGp_wdvcf(g->wdvcf);
    }
    if (const ap_data* m = pools.motor) {
        d.SetMp_wdv_bf(m->wdv_bf);
        d.SetMp_add(m->add);
        d.SetMp_disp(m->disp);
        d.SetMp_wda(m->wda);
        d.SetMp_mergeassets(m->mergeassets);
        d.SetMp_balca(static_cast<char>(m->balca));
        d.SetMp_bchg(m->bchg);
        d.SetMp_wdvcf(m->wdvcf);
    }
    if (const ap_data* s = pools.special) {
        d.SetSp_wdv_bf(s->wdv_bf);
        d.SetSp_add(s->add);
        d.SetSp_disp(s->disp);
        d.SetSp_add_fya100(s->add_fya100);
        d.SetSp_wda(s->wda);
        d.SetSp_fya100(s->fya100);
        d.SetSp_aia(s->aia);
        d.SetSp_add_aia(s->add_aia);
        d.SetSp_add_aia_fy1(s->add_aia_fy1);
        d.SetSp_add_aia_fy2(s->add_aia_fy2);
        d.SetSp_add_aia_fy3(s->add_aia_fy3);
        d.SetSp_write_off_small_pool_value(s->write_off_small_pool_value);
        d.SetSp_fromLLP(s->fromLLP);
        d.SetSpflag('Y');
        d.SetSp_balca(s->balca);
        d.SetSp_bchg(s->bchg);
        d.SetSp_wdvcf(s->wdvcf);
    }
    // Stands outside the three sections, so it is written even when no block is given; a caller
    // that leaves it unset stores 0.
    d.SetPooled_additions_at_100_percent(pools.pooled_additions_100);
}

namespace {

enum class Pool { General, Special, Motor };

ap_data* BlockOf(const ctap_datastruct* r, Pool pool) {
    switch (pool) {
        case Pool::General: return r->general_pool;
        case Pool::Special: return r->special_pool;
        case Pool::Motor: return r->motor_pool;
    }
    return nullptr;
}

// Starts with the CTAP after `left`, whose own block must already hold its final value carried
// forward. Each step reads the result of the step before, so the CTAPs have to be taken in chain
// order.
void CarryPool(const ctap_datastruct* left, Pool pool, PoolsPeriodDataMap& periodData, std::int32_t businessType) {
    for (ctap_datastruct* r = left->next; r != nullptr; r = r->next) {
        ap_data* block = BlockOf(r, pool);
        const ap_data* before = r->previous != nullptr ? BlockOf(r->previous, pool) : nullptr;
        // Without this pool in both neighbouring CTAPs there is no value to hand on, so the later
        // CTAPs stay as they are.
        if (block == nullptr || before == nullptr) break;
        // The order of the three steps matters: the WDA is worked out on the new b/f, and the
        // carry-forward then deducts that WDA. With 1,000 brought forward, no other movements and
        // a WDA of 180, this CTAP carries 820 forward, which becomes the next one's b/f.
        block->wdv_bf = before->wdvcf;
        if (pool == Pool::Special) {
            block->wda = BTSHFunctions::round(GetSpecialPoolWDA(block, r, businessType));
            CarryForwardSpecialPool(block);
        } else {
            block->wda = BTSHFunctions::round(GetPoolWDARounded(block, r));
            CarryForwardPool(block, pool == Pool::General ? kPoolTypeGeneral : kPoolTypeMotor);
        }
        const auto it = periodData.find(static_cast<int>(r->ctap_no));
        // A CTAP without period data still had its block recalculated above, so the chain goes on
        // to the one after it.
        if (it == periodData.end()) continue;
        CPeriodData& d = it->second;
        switch (pool) {
            case Pool::General:
                d.SetGp_wdv_bf(block->wdv_bf), d.SetGp_wda(block->wda), d.SetGp_wdvcf(block->wdvcf);
                break;
            case Pool::Special:
                d.SetSp_wdv_bf(block->wdv_bf), d.SetSp_wda(block->wda), d.SetSp_wdvcf(block->wdvcf);
                break;
            case Pool::Motor:
                d.SetMp_wdv_bf(block->wdv_bf), d.SetMp_wda(block->wda), d.SetMp_wdvcf(block->wdvcf);
                break;
        }
    }
}

}  // namespace

// Must run while the period data of `left` still holds the old figures; once the shown ones are
// stored there, the comparison finds no difference and nothing is carried on.
void CarryChangedPoolsIntoLaterCTAPs(const ctap_datastruct* left, const ShownCarriedForward& shown,
                                     PoolsPeriodDataMap& periodData, std::int32_t businessType) {
    if (left == nullptr) return;
    const auto it = periodData.find(static_cast<int>(left->ctap_no));
    if (it == periodData.end()) return;
    // A reference into the map stays valid here, as the walk only changes entries that exist and
    // adds none.
    const CPeriodData& held = it->second;
    if (kqdoubcmp(shown.general, held.GetGp_wdvcf()) != 0) CarryPool(left, Pool::General, periodData, businessType);
    // A column that was not shown has no meaningful value to compare: its 0 would look like a
    // change and start a needless recalculation.
    if (shown.special_shown && kqdoubcmp(shown.special, held.GetSp_wdvcf()) != 0)
        CarryPool(left, Pool::Special, periodData, businessType);
    if (shown.motor_shown && kqdoubcmp(shown.motor, held.GetMp_wdvcf()) != 0)
        CarryPool(left, Pool::Motor, periodData, businessType);
}
