#include "bustaxperiod/CapitalAllowancesStructureHelper.h"

namespace {

const ap_data& OrEmpty(const ap_data* pool) {
    static const ap_data empty{};
    return pool != nullptr ? *pool : empty;
}

std::int32_t MergeFlag(std::int32_t kept, std::int32_t own, std::int32_t previous) {
    return (kept != 0 || own != 0 || previous != 0) ? 1 : 0;
}

}  // namespace

void CCapitalAllowancesStructureHelper::CopyPoolsToPeriodData(PERIOD_DATA* period, const ap_data* general,
                                                              const ap_data* motor, const ap_data* special,
                                                              double pooledAdditionsAt100Percent) {
    if (period == nullptr) return;
    const ap_data& g = OrEmpty(general);
    const ap_data& m = OrEmpty(motor);
    const ap_data& s = OrEmpty(special);
    PERIOD_DATA& p = *period;
    p.gp_wdv_bf = g.wdv_bf;
    p.gp_add = g.add;
    p.gp_disp = g.disp;
    p.gp_wda = g.wda;
    p.gp_add_aia = g.add_aia;
    p.gp_add_aia_fy1 = g.add_aia_fy1;
    p.gp_add_aia_fy2 = g.add_aia_fy2;
    p.gp_add_aia_fy3 = g.add_aia_fy3;
    p.gp_aia = g.aia;
    p.gp_write_off_small_pool_value = g.write_off_small_pool_value;
    p.gp_add_fya = g.add_fya;
    p.gp_add_fya40 = g.add_fya40;
    p.gp_add_fya100 = g.add_fya100;
    p.gp_fya = g.fya;
    p.gp_fya40 = g.fya40;
    p.gp_fya100 = g.fya100;
    p.gp_mergeassets = g.mergeassets != 0 ? 1 : 0;
    p.mp_wdv_bf = m.wdv_bf;
    p.mp_add = m.add;
    p.mp_disp = m.disp;
    p.mp_wda = m.wda;
    p.mp_mergeassets = m.mergeassets != 0 ? 1 : 0;
    p.sp_wdv_bf = s.wdv_bf;
    p.sp_fromLLP = s.fromLLP;
    p.sp_add = s.add;
    p.sp_disp = s.disp;
    p.sp_wda = s.wda;
    p.sp_add_fya100 = s.add_fya100;
    p.sp_add_aia = s.add_aia;
    p.sp_add_aia_fy1 = s.add_aia_fy1;
    p.sp_add_aia_fy2 = s.add_aia_fy2;
    p.sp_add_aia_fy3 = s.add_aia_fy3;
    p.sp_fya100 = s.fya100;
    p.sp_aia = s.aia;
    p.sp_write_off_small_pool_value = s.write_off_small_pool_value;
    p.pooled_additions_at_100_percent = pooledAdditionsAt100Percent;
}

void CCapitalAllowancesStructureHelper::AddGeneralPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* general,
                                                                         std::int32_t previousMergeassets) {
    if (period == nullptr || general == nullptr) return;
    const ap_data& g = *general;
    PERIOD_DATA& p = *period;
    p.gp_add += g.add;
    p.gp_disp += g.disp;
    p.gp_wda += g.wda;
    p.gp_add_aia += g.add_aia;
    p.gp_add_aia_fy1 += g.add_aia_fy1;
    p.gp_add_aia_fy2 += g.add_aia_fy2;
    p.gp_add_aia_fy3 += g.add_aia_fy3;
    p.gp_aia += g.aia;
    p.gp_write_off_small_pool_value += g.write_off_small_pool_value;
    p.gp_add_fya += g.add_fya;
    p.gp_add_fya40 += g.add_fya40;
    p.gp_add_fya100 += g.add_fya100;
    p.gp_fya += g.fya;
    p.gp_fya40 += g.fya40;
    p.gp_fya100 += g.fya100;
    p.gp_mergeassets = MergeFlag(p.gp_mergeassets, g.mergeassets, previousMergeassets);
}

void CCapitalAllowancesStructureHelper::AddMotorPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* motor,
                                                                       std::int32_t previousMergeassets) {
    if (period == nullptr || motor == nullptr) return;
    PERIOD_DATA& p = *period;
    p.mp_add += motor->add;
    p.mp_disp += motor->disp;
    p.mp_wda += motor->wda;
    p.mp_mergeassets = MergeFlag(p.mp_mergeassets, motor->mergeassets, previousMergeassets);
}

void CCapitalAllowancesStructureHelper::AddSpecialPoolValuesToPeriodData(PERIOD_DATA* period, const ap_data* special) {
    if (period == nullptr || special == nullptr) return;
    const ap_data& s = *special;
    PERIOD_DATA& p = *period;
    p.sp_fromLLP += s.fromLLP;
    p.sp_add += s.add;
    p.sp_disp += s.disp;
    p.sp_wda += s.wda;
    p.sp_add_fya100 += s.add_fya100;
    p.sp_add_aia += s.add_aia;
    p.sp_add_aia_fy1 += s.add_aia_fy1;
    p.sp_add_aia_fy2 += s.add_aia_fy2;
    p.sp_add_aia_fy3 += s.add_aia_fy3;
    p.sp_fya100 += s.fya100;
    p.sp_aia += s.aia;
    p.sp_write_off_small_pool_value += s.write_off_small_pool_value;
}
