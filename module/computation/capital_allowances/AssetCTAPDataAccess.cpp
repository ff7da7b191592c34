/*
 * Stores the figures of each CTAP as one record keyed by period, record code and trade, and adds
 * the pools of a client's several trades into the company's. Field lists tie a field number to a
 * member of the result record or of a pool block, and reading and writing share the same lists, so
 * a row added to one is both loaded and stored. The summing pass uses the pool blocks of the CTAP
 * chain in memory as its loading space: it loads one trade after another into them, keeps the sums
 * aside, clears the blocks, puts the sums in and stores them as the period data of trade 0.
 */
#include "records/capital_allowances/AssetCTAPDataAccess.h"

#include <cstring>
#include <string>

#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/BusinessTypes.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustax/paths.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/ClientRecord.h"
#include "records/client/ModuleFiles.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "taxdata/PeriodPools.h"
#include "recordstore/recordrules.h"

using Orba::Tax::DAL::Wrappers::CMultipleTrade;

namespace {

constexpr const char* kSource = "AssetCTAPDataAccess";
// The parts are packed, 4 + 2 + 4 bytes; a plain struct of them would usually be padded to 12.
constexpr int kKeyLength = 10;  // {u32 period id, u16 record code, u32 trade}

namespace periodpools = taxdata::periodpools;

// The module's handle on the pool records when its files are open, else the file opened for this use.
class PoolRecordsFile : public recordstore::FileForUse {
public:
    PoolRecordsFile()
        : recordstore::FileForUse(
              dvar1204_pools_fcb,
              [](KQ_FCB** fcb) { return periodpools::Open(fcb, kBtModeNormal, kSource, __LINE__); }, kSource) {}
};

// Looks for an exact match only, and a status other than kBsOk counts as not found. The key is
// built in the file's own control block, so a caller sharing the handle that still needs the
// former key has to save it first, as ReadPoolsMergedFlag does.
bool Find(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade) {
    periodpools::SetKey(fcb, periodId, code, trade);
    return _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
}

// The width has to match the member behind var: 8 for a double, 4 for a 32-bit number, 1 for a
// byte flag. The row holds a bare address, so the record must outlive the list.
FAC_ROW Number(std::uint32_t id, void* var, std::uint32_t width) { return FAC_ROW{id, width, kFacNumber, var}; }
FAC_ROW Text(std::uint32_t id, char* var, std::uint32_t width) { return FAC_ROW{id, width, kFacText, var}; }

// Every field of a CTAP record over the result record and those of its pool blocks that it has, as one list.
std::vector<FAC_ROW> AllFields(ctap_datastruct& r) {
    // Each list closes with a blank row, and the joined list is handed on without a length. The
    // closing rows of the parts are therefore dropped and a single one is added at the end; one
    // left in the middle would cut the list short.
    std::vector<FAC_ROW> rows = CTAPRecordFields(r);
    rows.pop_back();
    auto append = [&rows](std::vector<FAC_ROW> more) { rows.insert(rows.end(), more.begin(), more.end() - 1); };
    // A block that is not there adds no rows, so its fields take no part in the read or the write.
    if (r.general_pool != nullptr) append(GeneralPoolFields(*r.general_pool));
    if (r.motor_pool != nullptr) append(MotorPoolFields(*r.motor_pool));
    if (r.special_pool != nullptr) append(SpecialPoolFields(*r.special_pool));
    rows.push_back(FAC_ROW{});
    return rows;
}

// Adds just the members named in the list; the other members of total, its flags among them, stay
// as they are.
void AddPool(ap_data& total, const ap_data& pool, double ap_data::*const* members, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) total.*members[i] += pool.*members[i];
}

// The members summed over the trades, pool by pool.
constexpr double ap_data::*kGeneralSummed[] = {
    &ap_data::wdv_bf,  &ap_data::add,       &ap_data::add_aia,    &ap_data::add_aia_fy1,
    &ap_data::add_aia_fy2, &ap_data::add_aia_fy3, &ap_data::add_fya, &ap_data::add_fya40,
    &ap_data::add_fya100, &ap_data::disp,    &ap_data::wda,        &ap_data::fya,
    &ap_data::fya40,   &ap_data::fya100,    &ap_data::aia,        &ap_data::write_off_small_pool_value};
constexpr double ap_data::*kMotorSummed[] = {&ap_data::add, &ap_data::disp, &ap_data::wda};
constexpr double ap_data::*kSpecialSummed[] = {
    &ap_data::wdv_bf,     &ap_data::add,         &ap_data::add_aia, &ap_data::add_aia_fy1, &ap_data::add_aia_fy2,
    &ap_data::add_aia_fy3, &ap_data::add_fya100, &ap_data::disp,    &ap_data::wda,         &ap_data::fya100,
    &ap_data::aia,        &ap_data::fromLLP,     &ap_data::write_off_small_pool_value};

// The account period's own count comes first, the length of the chain second. The two can differ,
// which is why the loops below test both the number and the pointer.
int NumberOfCTAPs(const G_CURRENCY* client) {
    if (client->account_period != nullptr) return client->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
    int n = 0;
    for (const ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next) ++n;
    return n;
}

}  // namespace

// The rows point into r itself, so filling them fills the record. The field numbers are what ties
// a stored value to its member: a number in use must keep its member, and numbers must stay
// distinct over this list and the three pool lists, because AllFields joins them for one record.
std::vector<FAC_ROW> CTAPRecordFields(ctap_datastruct& r) {
    return {
        Text(10, r.field_10, 4),
        Text(11, r.field_11, 6),
        Text(12, r.field_12, 6),
        Number(13, &r.associates_fy1, 4),
        Number(14, &r.associates_fy2, 4),
        Number(17, &r.group_companies, 4),
        Number(18, &r.group_companies_apart, 4),
        Number(40, &r.gains_for_period, 8),
        Number(41, &r.capital_loss_for_period, 8),
        Number(42, &r.capital_losses_bf, 8),
        Number(43, &r.capital_losses_cf, 8),
        // Whether fields 40 to 42 of the CTAP are the capital-assets module's figures rather than keyed ones: the
        // computation takes the module's afresh, a keyed figure stays.
        Number(44, &r.capital_gains_collected, 4),
        // "Record totals only" as ticked: the figures of 40 to 42 are the CTAP's keyed totals, nil ones too.
        Number(45, &r.gains_totals_only, 1),
        // Of a CTAP across 1 April 2020: the gains accruing before that date (net of the losses accruing then), and
        // a 1 once they are stated.
        Number(46, &r.gains_before_april_2020, 8),
        Number(47, &r.gains_before_april_2020_stated, 1),
        Number(50, &r.trading_losses_bf, 8),
        Number(261, &r.trading_losses_bf_pre, 8),
        Number(262, &r.trading_losses_bf_post, 8),
        Number(51, &r.trading_losses_cf, 8),
        Number(52, &r.losses_claimed_a, 8),
        Number(53, &r.losses_claimed_b, 8),
        Number(263, &r.trading_losses_cf_pre, 8),
        Number(264, &r.trading_losses_cf_post, 8),
        Number(265, &r.losses_split_skipped, 4),
        Number(60, &r.tax_calculation_figure, 8),
        Number(61, &r.reconciliation_figure, 8),
        Number(70, &r.act_paid, 8),
        Number(71, &r.act_cf, 8),
        Number(72, &r.act_bf, 8),
        Number(73, &r.act_brought_back, 8),
        Number(74, &r.act_carried_back, 8),
        Number(75, &r.act_written_off, 8),
        Number(76, &r.shadow_act_bf, 8),
        Number(77, &r.shadow_act_cf, 8),
        Number(78, &r.shadow_act_brought_back, 8),
        Number(79, &r.shadow_act_carried_back, 8),
        Number(80, &r.sch_a_losses_bf, 8),
        Number(81, &r.sch_a_losses_entered, 8),
        Number(82, &r.sch_a_losses_cf, 8),
        Number(91, &r.iba_allowances, 8),
        Number(92, &r.iba_charges, 8),
        Number(93, &r.aba_allowances, 8),
        Number(94, &r.aba_charges, 8),
        Number(96, &r.field_96, 8),
        Number(97, &r.field_97, 8),
        Number(98, &r.field_98, 8),
        Number(200, &r.field_200, 8),
        Number(216, &r.override_gp_wdvbf, 4),
        Number(229, &r.field_229, 1),
        Number(245, &r.aia_limit, 8),
        Number(246, &r.aia_used, 8),
        Number(247, &r.aia_limit_override, 4),
        Number(248, &r.pooled_additions_100, 8),
        Number(249, &r.building_allowances_flag, 1),
        Number(254, &r.field_254, 8),
        Number(300, &r.shadow_act_paid, 8),
        FAC_ROW{},
    };
}

// The three pools have the same block type but share one record, so the same member has a number
// of its own in each: wdv_bf is 100 here, 110 in the motor pool and 231 in the special pool.
std::vector<FAC_ROW> GeneralPoolFields(ap_data& p) {
    return {
        Number(100, &p.wdv_bf, 8),     Number(101, &p.add, 8),         Number(114, &p.add_aia, 8),
        Number(117, &p.add_aia_fy1, 8), Number(118, &p.add_aia_fy2, 8), Number(259, &p.add_aia_fy3, 8),
        Number(104, &p.add_fya, 8),    Number(106, &p.add_fya40, 8),   Number(108, &p.add_fya100, 8),
        Number(102, &p.disp, 8),       Number(103, &p.wda, 8),         Number(105, &p.fya, 8),
        Number(107, &p.fya40, 8),      Number(109, &p.fya100, 8),      Number(210, &p.bchg, 8),
        Number(211, &p.wdvcf, 8),      Number(115, &p.aia, 8),         Number(212, &p.last_yr, 1),
        Number(213, &p.alldisp, 1),    Number(214, &p.balca, 1),       Number(215, &p.mergeassets, 4),
        Number(116, &p.write_off_small_pool_value, 8), FAC_ROW{},
    };
}

// Holds no first-year or annual investment allowance members. Reading this list leaves those
// members of the block as they were.
std::vector<FAC_ROW> MotorPoolFields(ap_data& p) {
    return {
        Number(110, &p.wdv_bf, 8),  Number(111, &p.add, 8),     Number(112, &p.disp, 8),
        Number(113, &p.wda, 8),     Number(220, &p.bchg, 8),    Number(221, &p.wdvcf, 8),
        Number(222, &p.last_yr, 1), Number(223, &p.alldisp, 1), Number(224, &p.balca, 1),
        Number(225, &p.mergeassets, 4), FAC_ROW{},
    };
}

// Has the fromLLP transfer, which the other two lists lack, but neither alldisp nor mergeassets,
// so these two are not stored for this pool.
std::vector<FAC_ROW> SpecialPoolFields(ap_data& p) {
    return {
        Number(231, &p.wdv_bf, 8),      Number(233, &p.add, 8),         Number(237, &p.add_aia, 8),
        Number(250, &p.add_aia_fy1, 8), Number(251, &p.add_aia_fy2, 8), Number(260, &p.add_aia_fy3, 8),
        Number(236, &p.add_fya100, 8),  Number(234, &p.disp, 8),        Number(235, &p.wda, 8),
        Number(238, &p.fya100, 8),      Number(240, &p.bchg, 8),        Number(241, &p.wdvcf, 8),
        Number(239, &p.aia, 8),         Number(232, &p.fromLLP, 8),     Number(243, &p.last_yr, 1),
        Number(242, &p.balca, 1),       Number(244, &p.write_off_small_pool_value, 8), FAC_ROW{},
    };
}

// On false the result is untouched: the client or result is null, the file could not be opened or
// no such record exists. The period comes from the client, but the trade is the argument, not the
// client's current trade.
bool AssetCTAPDataAccess::Read(const G_CURRENCY* client, ctap_datastruct* result, std::uint16_t code,
                               std::uint32_t trade) {
    if (client == nullptr || result == nullptr) return false;
    PoolRecordsFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr || !Find(fcb, client->period_id, code, trade)) return false;
    std::vector<FAC_ROW> rows = AllFields(*result);
    get_fac(rows.data(), fcb, kKeyLength);
    return true;
}

// Returns the file status. Null arguments give kBsOk, since there is nothing to store, while a
// file that cannot be opened gives kBsFileNotOpen.
int AssetCTAPDataAccess::Write(const G_CURRENCY* client, ctap_datastruct* result, std::uint16_t code,
                               std::uint32_t trade) {
    if (client == nullptr || result == nullptr) return kBsOk;
    int status = kBsOk;
    {
        // The inner block ends this use of the file before the event below goes out.
        PoolRecordsFile file;
        KQ_FCB* fcb = file.get();
        if (fcb == nullptr) return kBsFileNotOpen;
        const std::vector<FAC_ROW> rows = AllFields(*result);
        status = periodpools::StoreFields(fcb, client->period_id, code, trade, rows.data(), false, kSource, __LINE__);
    }
    if (status != kBsOk) return status;
    // Reached only after a successful store, so listeners are not told of a change that failed.
    CTaxBusinessObjectBroker::Event(9, client->client_ref, client->chart_code, client->period_id);
    return kBsOk;
}

// Has three outcomes: no value when the file cannot be opened or the record does not exist, true
// when either pool is marked merged, false when neither is. A general flag of 0 with a motor flag
// of 1 gives true.
std::optional<bool> ReadPoolsMergedFlag(std::uint32_t periodId, std::uint16_t code, std::uint32_t trade) {
    PoolRecordsFile file;
    KQ_FCB* fcb = file.get();
    if (fcb == nullptr) return std::nullopt;
    // The handle may be the module's shared one, and Find overwrites its key. The copy is taken by
    // length, so zero bytes in the binary key survive, and it is put back whether or not the
    // record was found.
    const std::string savedKey(fcb->key, fcb->key_length);
    std::optional<bool> merged;
    if (Find(fcb, periodId, code, trade)) {
        ap_data general{}, motor{};
        std::vector<FAC_ROW> rows = GeneralPoolFields(general);
        // The general list loses its closing row so that the motor rows can follow; the motor list
        // brings the closing row for both.
        rows.pop_back();
        const std::vector<FAC_ROW> motorRows = MotorPoolFields(motor);
        rows.insert(rows.end(), motorRows.begin(), motorRows.end());
        get_fac(rows.data(), fcb, kKeyLength);
        merged = general.mergeassets != 0 || motor.mergeassets != 0;
    }
    std::memcpy(fcb->key, savedKey.data(), savedKey.size());
    return merged;
}

// True also means that there was nothing to store: no client or CTAPs, or another kind of
// business. A failed write is remembered but does not stop the CTAPs after it.
bool WriteAssetCTAPData(const G_CURRENCY* client, std::uint32_t trade) {
    if (client == nullptr || client->ctap_data == nullptr) return true;
    if (!IsCorporationTaxBusinessType(client->business_type)) return true;
    // A single CTAP at company level is not stored here; a single CTAP of a numbered trade is, and
    // so are two or more CTAPs of trade 0.
    if (client->ctap_data->next == nullptr && trade == 0) return true;
    bool stored = true;
    std::size_t i = 0;
    // The place in the chain, not ctap_no, picks the record code, and ReadAssetCTAPData pairs them
    // the same way.
    for (ctap_datastruct* r = client->ctap_data; r != nullptr && i < std::size(kCTAPPoolRecordCodes); r = r->next, ++i)
        if (AssetCTAPDataAccess().Write(client, r, kCTAPPoolRecordCodes[i], trade) != kBsOk) stored = false;
    return stored;
}

// The blocks stay allocated and only their contents go back to zero, flags included, so pointers
// to them remain valid.
void ClearCTAPPoolBlocks(G_CURRENCY* client) {
    if (client == nullptr) return;
    for (ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next)
        for (ap_data* pool : {r->general_pool, r->motor_pool, r->special_pool})
            if (pool != nullptr) *pool = ap_data{};
}

bool StoreSummedPoolsInPeriodData(G_CURRENCY* client) {
    if (client == nullptr) return true;
    const int n = NumberOfCTAPs(client);
    ctap_datastruct* r = client->ctap_data;
    bool stored = true;
    for (int k = 1; k <= n && r != nullptr; ++k, r = r->next) {
        // Trade 0 stands for the company's own pools. The last argument says whether the period
        // has a single CTAP.
        CPeriodData data = GetPeriodData(client->client_ref, client->period_id, k, 0, n <= 1);
        WritePoolsToPeriodData(data, r);
        if (!data.EnsurePersisted()) stored = false;
    }
    return stored;
}

bool SumMultipleTradePools(G_CURRENCY* client) {
    if (client == nullptr) return true;
    const int n = NumberOfCTAPs(client);
    // The sums are kept outside the chain because each trade is loaded into the chain's own
    // blocks.
    std::vector<ap_data> general(std::size_t(n), ap_data{}), motor(std::size_t(n), ap_data{}),
        special(std::size_t(n), ap_data{});
    ctap_datastruct* r = client->ctap_data;
    for (int k = 1; k <= n && r != nullptr; ++k, r = r->next) {
        // The load does nothing unless all three blocks exist, so without this test old figures
        // would be added once per trade.
        if (r->general_pool == nullptr || r->motor_pool == nullptr || r->special_pool == nullptr) continue;
        const std::size_t i = std::size_t(k - 1);
        for (const CMultipleTrade& trade : CMultipleTrade::ReadTrades(client->client_ref)) {
            CPeriodData data = GetPeriodData(client->client_ref, client->period_id, k, trade.GetMultipleTradeId(),
                                             n <= 1);
            // Overwrites the pools of r, so the figures have to be added before the next trade is
            // loaded. Additions of 1,000 and then 500 leave 1,500 in general[i].add.
            LoadOneCTAPPoolsFromPeriodData(data, client, r);
            AddPool(general[i], *r->general_pool, kGeneralSummed, std::size(kGeneralSummed));
            AddPool(motor[i], *r->motor_pool, kMotorSummed, std::size(kMotorSummed));
            AddPool(special[i], *r->special_pool, kSpecialSummed, std::size(kSpecialSummed));
        }
    }
    // The blocks still hold the last trade's figures here. In the example above, adding the sum
    // without clearing would give 2,000 instead of 1,500.
    ClearCTAPPoolBlocks(client);
    r = client->ctap_data;
    for (int k = 1; k <= n && r != nullptr; ++k, r = r->next) {
        const std::size_t i = std::size_t(k - 1);
        if (r->general_pool != nullptr) AddPool(*r->general_pool, general[i], kGeneralSummed, std::size(kGeneralSummed));
        if (r->motor_pool != nullptr) AddPool(*r->motor_pool, motor[i], kMotorSummed, std::size(kMotorSummed));
        if (r->special_pool != nullptr) AddPool(*r->special_pool, special[i], kSpecialSummed, std::size(kSpecialSummed));
    }
    return StoreSummedPoolsInPeriodData(client);
}

// Reads the company's figure (trade 0) of the given CTAP, with the single-CTAP argument derived as
// in the passes above.
double GetCTAPLossBroughtBack(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, int numberOfCTAPs) {
    return GetPeriodData(client, periodId, ctapNo, 0, numberOfCTAPs <= 1).GetLoss_bb();
}
