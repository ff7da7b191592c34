#pragma once
// The period record of an accounting period: the period-level figures of the period-pools file's record
// code 1, the client's return details, and the period's pool totals gathered from its CTAPs.

#include <cstdint>

// One accounting period's record (`g_PeriodData` is the process-wide instance). Members that the period
// record of dvar1204.kql stores carry its field number (`field_<n>`, or a name with the number in the
// comment); the pool totals are not stored with the record. Text members hold NUL-terminated UTF-8.
struct PERIOD_DATA {
    // Header, filled by the period read.
    std::uint32_t trade_no;              // the trade number asked for
    std::uint16_t client_details_read;   // 1 when the client's details were read
    std::uint16_t record_found;          // 1 when the period record was found
    std::uint32_t period_id;

    char client_text_300[51];            // client details: DVAR1203.kql field 300
    char client_text_301[41];            // DVAR1203.kql field 301
    char last_yr;                        // field 16: 'Y' when the trade ceases in this period
    char field_15;                       // 'Y' or 'N'
    double field_30;
    double field_40;                     // chargeable gains: "Gross gains"
    double field_50;                     // trading losses: "Loss brought forward"
    double field_261;                    // the part of field 50 from losses before 1 April 2017
    double field_262;                    // the part from 1 April 2017
    double field_60;                     // "Income tax suffered by dedn."
    double field_70;                     // advance corporation tax: "Paid in year"
    double field_300;                    // shadow ACT paid (treated as paid) in the year
    double field_91;                     // industrial buildings: capital allowances
    double field_93;                     // agricultural buildings: capital allowances
    double field_96;                     // long-life assets: capital allowances
    double field_80;                     // Schedule A losses: "Loss brought forward"
    double field_51;
    double field_263;
    double field_264;
    std::int32_t field_265;
    double field_71;                     // advance corporation tax: "Surplus carried forward"
    double field_77;                     // shadow ACT: "Surplus carried forward"
    double field_82;                     // Schedule A losses: "Loss carried forward"

    // General pool totals.
    double gp_wdv_bf, gp_add, gp_disp, gp_wda, gp_add_aia, gp_add_aia_fy1, gp_add_aia_fy2, gp_add_aia_fy3, gp_aia,
        gp_write_off_small_pool_value;
    // Special-rate pool totals.
    double sp_wdv_bf, sp_fromLLP, sp_add, sp_disp, sp_wda, sp_add_fya100, sp_add_aia, sp_add_aia_fy1,
        sp_add_aia_fy2, sp_add_aia_fy3, sp_fya100, sp_aia, sp_write_off_small_pool_value;
    std::int32_t gp_mergeassets;
    std::int32_t override_gp_wdvbf;      // brought-forward override flag of a period with a single CTAP
    // Motor pool totals.
    double mp_wdv_bf, mp_add, mp_disp, mp_wda;
    std::int32_t mp_mergeassets;

    char pflag;                          // field 120: 'Y' once the pools were worked out from the assets
    char spflag;                         // field 127: 'Y' once the period's AIA has been allocated
    double field_121;
    double field_90;                     // net capital allowances of the period, whole pounds
    double field_122;
    double field_31;
    double field_32;
    // General pool first-year figures.
    double gp_add_fya, gp_add_fya40, gp_add_fya100, gp_fya, gp_fya40, gp_fya100;
    double loss_bb;                      // field 52: trading losses "Loss brought back"
    double field_53;                     // trading losses: "Loss carried back"
    double field_72;                     // ACT: "Surplus brought forward"
    double field_73;                     // ACT: "Surplus brought back"
    double field_74;                     // ACT: "Surplus carried back"
    double field_61;                     // "Corporation tax paid"
    char field_10[4];
    char field_11[6];
    char field_12[6];
    double field_92;                     // industrial buildings: balancing charges
    double field_94;                     // agricultural buildings: balancing charges
    double field_97;                     // long-life assets: balancing charges
    double field_98;
    double field_41;                     // chargeable gains: "Allowable losses"
    double field_42;                     // chargeable gains: "Losses brought forward"
    double field_43;                     // chargeable gains: losses brought forward plus allowable losses
    double field_81;                     // Schedule A losses: "Loss used"
    std::int32_t field_13;               // associated companies in year 1
    std::int32_t field_14;               // associated companies in year 2
    std::int32_t field_17;               // 51% group companies
    std::int32_t field_18;               // 1: the 51% group companies are kept apart from field 13
    char paye_district[41];              // client details: DVAR1203.kql field 302
    char paye_reference[16];             // DVAR1203.kql field 303
    char client_text_305[256];           // DVAR1203.kql field 305
    std::uint8_t flags;                  // field 126: bit 0 all assets of the motor pool disposed of
    std::int16_t transitional_basis_kind;  // field 95: 0 to 3
    double field_75;                     // ACT written off
    double field_76;                     // shadow ACT: "Surplus brought forward"
    double field_78;                     // shadow ACT: "Surplus brought back"
    double field_79;                     // shadow ACT: "Surplus carried back"
    std::int32_t green_flag;             // field 226: an environmentally beneficial asset was found
    std::int32_t field_227;              // cleared together with `green_flag`
    std::int32_t field_228;
    std::int32_t field_229;
    double aia_limit;                    // field 245: AIA limit changed by the user, else 0
    double aia_used;                     // field 246
    std::int32_t aia_limit_override;     // field 247
    double pooled_additions_at_100_percent;  // field 248
    double field_254;
    char field_249;                      // 'Y' or not
    std::uint8_t field_45;               // chargeable gains: 1 when "Record totals only" was ticked for the
                                         // first CTAP (kept even with every figure nil)
    double field_46;                     // chargeable gains of the period's CTAP across 1 April 2020 accruing
                                         // before that date, net of the allowable losses accruing then
    std::uint8_t field_47;               // 1 when field 46 is stated (nil too)
};
