// The business objects' period data of one CTAP and trade (`CPeriodData`): the trading charges brought forward
// into the CTAP and carried forward out of it, the trading losses brought back into it from a later period, and
// the stored view of the CTAP's three capital-allowance pools with the period flags that go with them.
//
// Record file boperiod.kql in the data folder (48-byte records, packed, little-endian):
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) | 12 u32 trade id (0: the company as a
//     whole) | 16 double trading charges brought forward | 24 double trading charges carried forward
//    32 u8 1 when the period has a single CTAP | 33 double trading losses brought back into the CTAP from a
//    later period | 41 7 bytes reserved (0)
//   key 0 = {client, period id, CTAP number, trade id}, unique.
// Record file bopools.kql (368-byte records) holds the pools of the same CTAP and trade under the same 16-byte key;
// below, its offsets are counted as if its figures followed the 48 bytes above (record offset = offset - 32):
//    48 general pool, 18 doubles: wdv_bf, add, add_aia, add_aia_fy1, add_aia_fy2, add_aia_fy3, add_fya,
//       add_fya40, add_fya100, disp, wda, fya, fya40, fya100, bchg, wdvcf, aia, write_off_small_pool_value
//   192 motor pool, 6 doubles: wdv_bf, add, disp, wda, bchg, wdvcf
//   240 special-rate pool, 16 doubles: wdv_bf, fromLLP, add, add_aia, add_aia_fy1, add_aia_fy2, add_aia_fy3,
//       add_fya100, disp, wda, fya100, bchg, wdvcf, aia, write_off_small_pool_value, balca (0.0 or 1.0)
//   368 double pooled additions at 100 percent
//   376 i32 general merge flag | 380 i32 motor merge flag | 384 i32 brought-forward override flag
//   388 u8 general last year | 389 u8 motor last year | 390 u8 special-rate last year | 391 u8 general balca
//   392 u8 motor balca | 393 u8 flags (bit 0: every asset of the motor pool disposed of) | 394 char pflag
//   395 char spflag | 396 char last_yr ('Y' when the trade ceases in the period) | 397 3 bytes reserved (0)
// A missing file or record reads as zeros; each file is read on its own.
#pragma once

#include <cstdint>

#include "sharedtypes/recordkeys.h"
#include "taxdata/BusinessObjects.h"

inline constexpr const char* kPeriodDataFile = "boperiod.kql";
inline constexpr int kPeriodDataRecordLength = 48;
inline constexpr int kPeriodDataKeyLength = 16;  // {client, period id, CTAP, trade}
inline constexpr const char* kPeriodPoolsDataFile = "bopools.kql";
inline constexpr int kPeriodPoolsDataRecordLength = 368;
inline constexpr int kPeriodPoolsDataKeyLength = 16;  // as the period data's

class CPeriodData : public CBusinessObjectBase {
public:
    // Reads the record of the client, period, CTAP number and trade (zeros when there is none).
    CPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId, bool singleCTAP);

    double GetTradingChargesBroughtForward() const { return charges_bf_; }
    void SetTradingChargesBroughtForward(double v) { charges_bf_ = v; }
    double GetTradingChargesCarriedForward() const { return charges_cf_; }
    void SetTradingChargesCarriedForward(double v) { charges_cf_ = v; }
    double GetLoss_bb() const { return loss_bb_; }
    void SetLoss_bb(double v) { loss_bb_ = v; }

#define CPERIODDATA_AMOUNT(pool, name)                            \
    double Get##pool##_##name() const { return pool##_.name; }    \
    void Set##pool##_##name(double v) { pool##_.name = v; }
    // General (main) pool.
    CPERIODDATA_AMOUNT(Gp, wdv_bf)
    CPERIODDATA_AMOUNT(Gp, add)
    CPERIODDATA_AMOUNT(Gp, add_aia)
    CPERIODDATA_AMOUNT(Gp, add_aia_fy1)
    CPERIODDATA_AMOUNT(Gp, add_aia_fy2)
    CPERIODDATA_AMOUNT(Gp, add_aia_fy3)
    CPERIODDATA_AMOUNT(Gp, add_fya)
    CPERIODDATA_AMOUNT(Gp, add_fya40)
    CPERIODDATA_AMOUNT(Gp, add_fya100)
    CPERIODDATA_AMOUNT(Gp, disp)
    CPERIODDATA_AMOUNT(Gp, wda)
    CPERIODDATA_AMOUNT(Gp, fya)
    CPERIODDATA_AMOUNT(Gp, fya40)
    CPERIODDATA_AMOUNT(Gp, fya100)
    CPERIODDATA_AMOUNT(Gp, bchg)
    CPERIODDATA_AMOUNT(Gp, wdvcf)
    CPERIODDATA_AMOUNT(Gp, aia)
    CPERIODDATA_AMOUNT(Gp, write_off_small_pool_value)
    // Motor pool.
    CPERIODDATA_AMOUNT(Mp, wdv_bf)
    CPERIODDATA_AMOUNT(Mp, add)
    CPERIODDATA_AMOUNT(Mp, disp)
    CPERIODDATA_AMOUNT(Mp, wda)
    CPERIODDATA_AMOUNT(Mp, bchg)
    CPERIODDATA_AMOUNT(Mp, wdvcf)
    // Special-rate pool.
    CPERIODDATA_AMOUNT(Sp, wdv_bf)
    CPERIODDATA_AMOUNT(Sp, fromLLP)
    CPERIODDATA_AMOUNT(Sp, add)
    CPERIODDATA_AMOUNT(Sp, add_aia)
    CPERIODDATA_AMOUNT(Sp, add_aia_fy1)
    CPERIODDATA_AMOUNT(Sp, add_aia_fy2)
    CPERIODDATA_AMOUNT(Sp, add_aia_fy3)
    CPERIODDATA_AMOUNT(Sp, add_fya100)
    CPERIODDATA_AMOUNT(Sp, disp)
    CPERIODDATA_AMOUNT(Sp, wda)
    CPERIODDATA_AMOUNT(Sp, fya100)
    CPERIODDATA_AMOUNT(Sp, bchg)
    CPERIODDATA_AMOUNT(Sp, wdvcf)
    CPERIODDATA_AMOUNT(Sp, aia)
    CPERIODDATA_AMOUNT(Sp, write_off_small_pool_value)
    CPERIODDATA_AMOUNT(Sp, balca)  // 0.0 or 1.0
#undef CPERIODDATA_AMOUNT

    std::int32_t GetGp_mergeassets() const { return gp_mergeassets_; }
    void SetGp_mergeassets(std::int32_t v) { gp_mergeassets_ = v; }
    std::int32_t GetMp_mergeassets() const { return mp_mergeassets_; }
    void SetMp_mergeassets(std::int32_t v) { mp_mergeassets_ = v; }
    // Balancing-adjustment flags of the general and motor pools: the byte 0 or 1.
    char GetGp_balca() const { return gp_balca_; }
    void SetGp_balca(char v) { gp_balca_ = v; }
    char GetMp_balca() const { return mp_balca_; }
    void SetMp_balca(char v) { mp_balca_ = v; }
    // Last-year flags of the three pools: the byte 0 or 1.
    char GetGp_last_yr() const { return gp_last_yr_; }
    void SetGp_last_yr(char v) { gp_last_yr_ = v; }
    char GetMp_last_yr() const { return mp_last_yr_; }
    void SetMp_last_yr(char v) { mp_last_yr_ = v; }
    char GetSp_last_yr() const { return sp_last_yr_; }
    void SetSp_last_yr(char v) { sp_last_yr_ = v; }

    std::int32_t GetOverride_gp_wdvbf() const { return override_gp_wdvbf_; }
    void SetOverride_gp_wdvbf(std::int32_t v) { override_gp_wdvbf_ = v; }
    double GetPooled_additions_at_100_percent() const { return pooled_100_; }
    void SetPooled_additions_at_100_percent(double v) { pooled_100_ = v; }
    // Bit 0: every asset of the motor pool has been disposed of.
    char GetFlags() const { return flags_; }
    void SetFlags(char v) { flags_ = v; }
    // 'Y' once the pools were worked out from the individual assets / once the period's AIA was allocated.
    char GetPflag() const { return pflag_; }
    void SetPflag(char v) { pflag_ = v; }
    char GetSpflag() const { return spflag_; }
    void SetSpflag(char v) { spflag_ = v; }
    // 'Y' when the trade ceases in the period, 'N' (or 0 when never set) otherwise.
    char GetLast_yr() const { return last_yr_; }
    void SetLast_yr(char v) { last_yr_ = v; }

    // The AIA the CTAP's pools used: that of the main and the special-rate pools.
    double GetAia_used() const { return Gp_.aia + Sp_.aia; }
    // True when the stored pools give more AIA than `aiaLimit`, the CTAP's limit: pools worked out before the cap
    // changed (or keyed without its transitional rules) must be recalculated.
    bool ArePoolsInvalid(double aiaLimit) const;

    // The written-down value each pool carries forward, worked out from the stored figures: the pool's total less
    // its writing-down allowance; 0 when the total is negative (a balancing charge) or the pool is closed (its
    // last year, a balancing adjustment made, or for the motor pool every asset disposed of).
    double CalculateGPoolWDVCarriedForwards() const;
    double CalculateMPoolWDVCarriedForwards() const;
    double CalculateSPoolWDVCarriedForwards() const;

    // Stores the object (insert or update), creating the file when it does not exist.
    [[nodiscard]] bool EnsurePersisted() override;

private:
    struct GeneralPool {
        double wdv_bf, add, add_aia, add_aia_fy1, add_aia_fy2, add_aia_fy3, add_fya, add_fya40, add_fya100, disp,
            wda, fya, fya40, fya100, bchg, wdvcf, aia, write_off_small_pool_value;
    };
    struct MotorPool {
        double wdv_bf, add, disp, wda, bchg, wdvcf;
    };
    struct SpecialPool {
        double wdv_bf, fromLLP, add, add_aia, add_aia_fy1, add_aia_fy2, add_aia_fy3, add_fya100, disp, wda, fya100,
            bchg, wdvcf, aia, write_off_small_pool_value, balca;
    };

    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    long trade_id_;
    bool single_ctap_;
    double charges_bf_ = 0;
    double charges_cf_ = 0;
    double loss_bb_ = 0;
    GeneralPool Gp_{};
    MotorPool Mp_{};
    SpecialPool Sp_{};
    double pooled_100_ = 0;
    std::int32_t gp_mergeassets_ = 0;
    std::int32_t mp_mergeassets_ = 0;
    std::int32_t override_gp_wdvbf_ = 0;
    char gp_last_yr_ = 0;
    char mp_last_yr_ = 0;
    char sp_last_yr_ = 0;
    char gp_balca_ = 0;
    char mp_balca_ = 0;
    char flags_ = 0;
    char pflag_ = 0;
    char spflag_ = 0;
    char last_yr_ = 0;
};

// The broker's accessor of the period data.
CPeriodData GetPeriodData(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long tradeId,
                          bool singleCTAP);
