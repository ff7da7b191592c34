/*
 * Rebuilds the records that individual assets have in the selected accounting period. Old figures
 * are taken out first, with pool transfers given back to their pools, and each asset still in use
 * is then worked out again from its register entry and its record of the previous period. Three
 * globals carry the data between the functions: g_CTaxCurrency is the selected period, ass_rec the
 * asset at hand, and g_AssetPeriodRecord the record last read or built. A read of any period's
 * record replaces that last one, so figures needed later are copied out first. The functions that
 * read or write period records need the table dvar3101 open.
 */
#include "computation/capital_allowances/assets/AssetsBringForward.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "busobjects/HybridRateCalculation.h"
#include "busobjects/PeriodData.h"
#include "bustax/assetfiles.h"
#include "bustax/btshfunctions.h"
#include "bustax/writeaccess.h"
#include "bustaxperiod/AccountPeriod.h"
#include "bustaxperiod/CapitalAllowancesShared.h"
#include "computation/capital_allowances/assets/AssetAllowanceFigures.h"
#include "computation/capital_allowances/assets/AssetPeriodFile.h"
#include "computation/capital_allowances/assets/AssetPoolAdjustment.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "computation/capital_allowances/AssetCTAPPasses.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/PageHelpers.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "helpers/kqhelpers.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/tld.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/BrokerEvents.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"

namespace {

constexpr const char* kSource = "AccountPeriodDeletion";

// The length is bounded by the field's size, so a code that fills the field without a closing zero
// is still read correctly.
std::string ChartOf(const G_CURRENCY* client) {
    return std::string(client->chart_code, strnlen(client->chart_code, sizeof client->chart_code));
}

counted_ptr<CAssetCollection> PeriodAssets(const G_CURRENCY* client) {
    return busobjects::GetAssetCollection(client->client_ref, ChartOf(client).c_str(), client->period_start.GetDay(),
                                          client->period_end.GetDay(), false);
}

// The CTAP's result record with number `number` along the client's chain; null when the chain has none.
ctap_datastruct* ResultOfCTAPNumber(const G_CURRENCY* client, std::uint32_t number) {
    for (ctap_datastruct* r = client->ctap_data; r != nullptr; r = r->next)
        if (r->ctap_no == number) return r;
    return nullptr;
}

// Gives null when the client has no account period loaded or the period has no CTAP collection, so
// callers test the result before using it.
CCTAP* CTAPOf(const G_CURRENCY* client, int number) {
    if (client->account_period == nullptr) return nullptr;
    CCTAPCollection* ctaps = client->account_period->GetCTAPCollection();
    return ctaps == nullptr ? nullptr : ctaps->Get(static_cast<CTAPNo>(number));
}

// Answers 0 when no account period is loaded, which makes the loops over the CTAPs do nothing.
int CTAPsOfPeriod(const G_CURRENCY* client) {
    if (client->account_period == nullptr || client->account_period->GetCTAPCollection() == nullptr) return 0;
    return client->account_period->GetCTAPCollection()->GetNumberOfCTAPs();
}

// The record is packed: its members are read and written by name, never through references to them.
double AdditionOf(const ASSET_PERIOD_DATA& r, int n) {
    // Any number other than 1 to 3 falls through to CTAP 4, here and in the accessors below, so
    // callers must keep n between 1 and 4.
    return n == 1 ? r.add_ctap1 : n == 2 ? r.add_ctap2 : n == 3 ? r.add_ctap3 : r.add_ctap4;
}
void SetAdditionOf(ASSET_PERIOD_DATA& r, int n, double value) {
    if (n == 1) r.add_ctap1 = value;
    else if (n == 2) r.add_ctap2 = value;
    else if (n == 3) r.add_ctap3 = value;
    else r.add_ctap4 = value;
}
double WDAOf(const ASSET_PERIOD_DATA& r, int n) {
    return n == 1 ? r.wda_ctap1 : n == 2 ? r.wda_ctap2 : n == 3 ? r.wda_ctap3 : r.wda_ctap4;
}
void SetWDAOf(ASSET_PERIOD_DATA& r, int n, double value) {
    if (n == 1) r.wda_ctap1 = value;
    else if (n == 2) r.wda_ctap2 = value;
    else if (n == 3) r.wda_ctap3 = value;
    else r.wda_ctap4 = value;
}
double AIAOf(const ASSET_PERIOD_DATA& r, int n) {
    return n == 1 ? r.aia_ctap1 : n == 2 ? r.aia_ctap2 : n == 3 ? r.aia_ctap3 : r.aia_ctap4;
}

// The asset's record is cut back to its key and the low flag bit, keeping the addition and the disposal that fall
// in CTAP 1.
void CutBackRecord(const G_CURRENCY* client, const counted_ptr<CAssetCollection>& assets) {
    // A copy, not a reference: r names the same global record, which is cleared two lines further
    // on.
    const ASSET_PERIOD_DATA old = g_AssetPeriodRecord;
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    r = ASSET_PERIOD_DATA{};
    std::memcpy(r.code, old.code, sizeof r.code);
    r.period = old.period;
    r.group = old.group;
    r.asset_no = old.asset_no;
    // The other flag bits are dropped: flags of 3 become 1.
    r.flags = old.flags & 1;
    if (old.add_flag != 'Y' && old.disp_flag != 'Y') return;
    const counted_ptr<CAsset> asset = assets ? assets->GetAsset(static_cast<std::uint32_t>(old.group),
                                                                static_cast<std::uint32_t>(old.asset_no))
                                             : counted_ptr<CAsset>();
    const CCTAP* first = CTAPOf(client, 1);
    if (!asset || first == nullptr) return;
    // The dates come from the asset's register entry, not from the record. An addition that falls
    // in CTAP 2 of a long period fails this test and is dropped with the other figures.
    if (old.add_flag == 'Y' && first->IsInPeriod(asset->GetPurchase_date())) {
        r.add_flag = old.add_flag;
        r.add_value = old.add_value;
    }
    if (old.disp_flag == 'Y' && first->IsInPeriod(asset->GetDisposal_date())) {
        r.disp_flag = old.disp_flag;
        r.disp = old.disp;
    }
}

}  // namespace

// ---- Removing a period's figures ----

bool RemoveAssetPeriodFigures(const G_CURRENCY* client, double& general, double& motor, double& special,
                              std::uint32_t trade) {
    // Works on the table's current record, so the caller must have positioned the table on it. The
    // amounts taken back are added to general, motor and special as running totals, which lets a
    // caller sum them over many assets.
    if (client == nullptr || g_Dvar3101FCB == nullptr) return false;
    const counted_ptr<CAssetCollection> assets = PeriodAssets(client);
    if (!UnpackCurrentAssetPeriodRecord()) return false;
    bool ok = true;
    const ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    // The record keeps the transferred value as its disposal. Negated, it reduces the pool when
    // added to its additions: a transfer of 1,200 gives -1,200.
    const double takenBack = -r.disp;
    if (r.trans_to_pool == 'Y' && kqdoubcmp(takenBack, 0.0) != 0) {
        // trans_ctap counts from 0 and ctap_no from 1, so a stored 0 means the result record of
        // CTAP 1.
        ctap_datastruct* ctap = ResultOfCTAPNumber(client, static_cast<std::uint32_t>(r.trans_ctap + 1));
        if (ctap != nullptr) {
            const counted_ptr<CAsset> asset =
                assets ? assets->GetAsset(static_cast<std::uint32_t>(r.group), static_cast<std::uint32_t>(r.asset_no))
                       : counted_ptr<CAsset>();
            if (asset) {
                // Holds this asset's share alone. The reference parameters may already contain
                // other assets' amounts, and passing those to AdjustPools would take them out of
                // the pools twice.
                double amounts[3] = {0, 0, 0};
                switch (asset->GetPool_type()) {
                    case 'G': general += takenBack; amounts[0] = takenBack; break;
                    case 'M': motor += takenBack; amounts[1] = takenBack; break;
                    case 'S': special += takenBack; amounts[2] = takenBack; break;
                    default: break;
                }
                // A failed adjustment makes the final result false, but the record is still cut
                // back below.
                if (AdjustPools(client->business_type, client->period_id, trade, ctap, amounts[0], amounts[1],
                                amounts[2]) != 0)
                    ok = false;
            } else {
                wp_messagebox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(209).c_str());
            }
        }
    }
    // The pool adjustment may have read the table: the record is found again by its key before it is rewritten.
    const std::string chart(r.code, strnlen(r.code, sizeof r.code));
    if (!AssetPeriodRecordExists(chart.c_str(), static_cast<std::uint32_t>(r.period),
                                 static_cast<std::uint32_t>(r.group), static_cast<std::uint32_t>(r.asset_no)))
        return false;
    CutBackRecord(client, assets);
    // The buffer holds the record read: the cut-back fields are merged over it and it is kept only while it
    // holds more than its key and flags.
    const KQ_TCB tcb = Dvar3101Handle();
    const int measure = update_fac2(&tcb, AssetPeriodRecordFields());
    // Both operations act on the record the table is positioned on, which is the one found again
    // by its key above.
    const int status = IsCutBackAssetPeriodRecord(measure) ? _bt(kBtDelete, g_Dvar3101FCB, 0, kSource, 209, 1)
                                                           : _bt(kBtUpdate, g_Dvar3101FCB, 0, kSource, 205, 1);
    return ok && status == kBsOk;
}

// Takes the annual investment allowance of the period's asset records off the first CTAP's
// aia_used. Records with 5,000 and 3,000 lower it by 8,000. It must run before those records are
// cut back, since their allowances are among the figures that the cut-back clears.
void DeductAssetAIAFromFirstCTAP() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client.client_ref, ChartOf(&client).c_str(), client.period_id);
    double sum = 0.0;
    for (int i = 0; periods && i < periods->GetNumberOfAssetPeriods(); ++i) {
        const counted_ptr<CAssetPeriod> p = periods->GetAssetPeriod(i);
        if (p && p->GetAia() > 0) sum += p->GetAia();
    }
    if (ctap_datastruct* first = client.ctap_data; first != nullptr) first->aia_used -= sum;
}

// Walks the period's records in key order, removes the figures of each one found, and answers a
// mask of the pools whose net total changed; 0 also when there is no client or the table is
// closed. The AIA deduction uses g_CTaxCurrency rather than the parameter, so client has to be
// that same record.
int ClearAssetFiguresOfPeriod(const G_CURRENCY* client, std::uint32_t trade) {
    if (client == nullptr || g_Dvar3101FCB == nullptr) return 0;
    const std::string chart = ChartOf(client);
    double general = 0, motor = 0, special = 0;
    DeductAssetAIAFromFirstCTAP();
    char key[kAssetPeriodTableKeyLength];
    // Group 0 and asset 0 place the key at the start of the period's records, and the get-greater
    // below moves on to the first of them.
    PutAssetPeriodKey(key, chart.c_str(), client->period_id, 0, 0);
    std::memset(g_Dvar3101FCB->key, 0, g_Dvar3101FCB->key_length);
    std::memcpy(g_Dvar3101FCB->key, key, sizeof key);
    for (;;) {
        if (_bt(kBtGetGreater, g_Dvar3101FCB, 0, kSource, 52, 0) != kBsOk) break;
        char found[kAssetPeriodTableKeyLength];
        // The key is saved before the removal, which searches the table again and rewrites the
        // record and so may leave something else in the buffers.
        std::memcpy(found, g_Dvar3101FCB->rec, sizeof found);
        // The 9 bytes compared are the 5 of the chart code and the 4 of the period id.
        if (std::memcmp(found, key, 9) != 0) break;  // another chart code or period
        (void)RemoveAssetPeriodFigures(client, general, motor, special, trade);  // reported where it failed
        // The next record follows the one just handled, whether it was kept or deleted.
        std::memset(g_Dvar3101FCB->key, 0, g_Dvar3101FCB->key_length);
        std::memcpy(g_Dvar3101FCB->key, found, sizeof found);
    }
    int mask = 0;
    if (kqdoubcmp(general, 0.0) != 0) mask |= kGeneralPoolChanged;
    if (kqdoubcmp(motor, 0.0) != 0) mask |= kMotorPoolChanged;
    if (kqdoubcmp(special, 0.0) != 0) mask += kSpecialPoolChanged;
    return mask;
}

// Selects the given period, works all its assets out again and puts the client record back as it
// was. The answer is true when at least one asset's record was written, so false can also mean
// that the period has no asset to bring in.
bool RecalculateAfterAssetChanges(std::uint32_t periodId) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const G_CURRENCY saved = *client;
    // The period now selected is stored first, because selecting another one loads that period's
    // figures over those in memory.
    if (!BusinessTaxPeriods().WritePeriodData(client, client->trade_no))
        ua::ShowStatus("The period record could not be stored.");
    SelectAccountPeriod(periodId);
    if (!write_access()) {
        *client = saved;
        return false;
    }
    // The collection depends on the client record's period dates, so it is fetched after the
    // period is selected.
    const counted_ptr<CAssetCollection> assets = PeriodAssets(client);
    // What each asset's record of the period holds before its figures are removed: the asset is worked out again
    // from it (its special rate, and its value brought forward where no earlier record of it carries one).
    std::map<std::pair<std::uint32_t, std::uint32_t>, KeptAssetFigures> kept;
    const std::string chart = ChartOf(client);
    for (int i = 0; assets && i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        // Each record read replaces the one before it in g_AssetPeriodRecord, so the two figures
        // needed are copied into the map. The key holds group and number, as a number alone can
        // occur in several groups.
        if (asset && ReadAssetPeriodRecord(chart.c_str(), client->period_id, asset->GetGroup(), asset->GetAssetNo()))
            kept[{asset->GetGroup(), asset->GetAssetNo()}] =
                KeptAssetFigures{g_AssetPeriodRecord.wdv_bf, g_AssetPeriodRecord.applies_at_ten};
    }
    // Must follow the loop above and precede the one below: it clears the figures just kept, and
    // run any later it would clear the new ones.
    const int mask = RemoveOldAssetFiguresOfPeriod();
    wp_display("Calculating new figures...");
    bool written = false;
    for (int i = 0; assets && i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (!asset) continue;
        // BringAssetIntoPeriod and the functions under it work from ass_rec, so the asset has to
        // be placed there before the call.
        CopyAssetToAssetRecord(*asset);
        const auto held = kept.find({asset->GetGroup(), asset->GetAssetNo()});
        // An asset that had no record in the period passes null, and its figures then rest on the
        // earlier record or an estimate alone.
        if (BringAssetIntoPeriod(client, false, held != kept.end() ? &held->second : nullptr)) written = true;
    }
    wp_display("");
    if ((mask & (kGeneralPoolChanged | kMotorPoolChanged)) != 0)
        wp_messagebox(CStringTableDEvu::GetString(208).c_str(), CStringTableDEvu::GetString(420).c_str());
    *client = saved;
    return written;
}

// ---- Bringing assets in ----

bool BringForwardAssets(std::uint32_t group, std::uint32_t asset, std::uint32_t trade) {
    // Brings one asset into the period again, after its old figures are removed. The group and
    // number find the period's record only; the register entry is taken from whatever record the
    // client asset table currently holds, so the caller must have positioned that table on the
    // same asset.
    G_CURRENCY* client = &g_CTaxCurrency;
    // The special rate the period's record holds stands for the asset brought in again (an asset once at the
    // special rate stays there, CAA 2001 s.104D): the change of its register entry does not take it away.
    KeptAssetFigures kept{};
    bool held = false;
    // Besides answering, this look-up makes the record the table's current one, which
    // RemoveAssetPeriodFigures relies on.
    if (AssetPeriodRecordExists(ChartOf(client).c_str(), client->period_id, group, asset)) {
        if (ReadAssetPeriodRecord(ChartOf(client).c_str(), client->period_id, group, asset)) {
            // The value brought forward is left at 0 in kept, so BringAssetIntoPeriod does not use
            // it and the value comes from the earlier record or an estimate. The mark must be
            // copied before the removal clears it.
            kept.applies_at_ten = g_AssetPeriodRecord.applies_at_ten;
            held = true;
        }
        double general = 0, motor = 0, special = 0;
        (void)RemoveAssetPeriodFigures(client, general, motor, special, trade);  // reported where it failed
    }
    if (g_ClientAssetFCB == nullptr) return false;
    const KQ_TCB tcb = ClientAssetHandle();
    if (get_fac2(&tcb, ftabdvcf()) != kBsOk) return false;
    return BringAssetIntoPeriod(client, true, held ? &kept : nullptr);
}

// Does nothing when the period is already selected, so pool figures changed in memory are not
// overwritten by a fresh load.
void SelectAccountPeriod(std::uint32_t periodId) {
    G_CURRENCY* client = &g_CTaxCurrency;
    if (client->period_id == periodId) return;
    client->period_id = periodId;
    // The dates are cleared before the read so that a period which is not found does not keep
    // those of the period selected before.
    client->period_start.SetDay(0);
    client->period_end.SetDay(0);
    client->period_length = 0;
    (void)AccountPeriodDetailsDataAccess().ReadPeriodRecord(client);  // a period not found keeps no dates
    // Whether the period has a single CTAP depends on its dates, so this has to come after the
    // read.
    const bool single = HasSingleCTAP(client->client_ref, client->period_start.GetDay(), client->period_end.GetDay());
    const CPeriodData data =
        GetPeriodData(client->client_ref, periodId, 1, static_cast<long>(client->trade_no), single);
    if (!CopyPeriodDataToCTAPPools(data, client, nullptr)) ua::ShowStatus("The pools could not be stored.");
}

// Looks for a first record of the period before starting, so that a period without any shows no
// message and has no AIA deducted. The answer is the mask of changed pools, 0 when there was
// nothing to remove.
int RemoveOldAssetFiguresOfPeriod() {
    const G_CURRENCY* client = &g_CTaxCurrency;
    if (g_Dvar3101FCB == nullptr) return 0;
    const std::string chart = ChartOf(client);
    SetAssetPeriodKey(chart.c_str(), client->period_id, 0, 0);
    char key[kAssetPeriodTableKeyLength];
    // The wanted key is copied out because the look-up returns the key it found in the same
    // buffer.
    std::memcpy(key, g_Dvar3101FCB->key, sizeof key);
    if (_bt(kBtGetGreater, g_Dvar3101FCB, 0, kSource, __LINE__, 0) != kBsOk ||
        std::memcmp(g_Dvar3101FCB->rec, key, 9) != 0)
        return 0;
    wp_display("Deleting old asset figures for this period");
    return ClearAssetFiguresOfPeriod(client, client->trade_no);
}

// Goes back from the latest period that ends before periodEnd, and the first one with a record of
// the asset decides. If the asset was transferred in one period but a later one holds a record
// without the transfer, the answer is false. Each successful read replaces g_AssetPeriodRecord.
bool WasAssetTransferredToPool(const char* chartCode, std::uint32_t clientNo, long periodEnd, std::uint32_t group,
                               std::uint32_t asset) {
    const std::vector<AccountingPeriodEnd> periods = AccountingPeriodsOf(clientNo);
    for (auto it = periods.rbegin(); it != periods.rend(); ++it)
        if (it->end < periodEnd && ReadAssetPeriodRecord(chartCode, it->period_id, group, asset))
            return g_AssetPeriodRecord.trans_to_pool == 'Y';
    return false;
}

// Gives the value to open with when no earlier record supplies one. If writing down began before
// the period, the initial value is written down from that date to the period's start; with no such
// date, or one on or after the start, the initial value stands. The result is at least 1: an
// initial value of 0.40 gives 1.
double EstimateWDVBroughtForward(std::int32_t businessType, long periodStart) {
    if (ass_rec.wda_sdate != 0 && ass_rec.wda_sdate < periodStart) {
        const double cap = AssetRecordIsCar(businessType)
                               ? CBusinessTaxLegislation::GetExpensiveCarWDACap(ass_rec.purchase_date)
                               : 0.0;
        CHybridRateCalculation hybrid;
        // The rate is worked out from the selected period's dates and then applied to the whole
        // span back to wda_sdate.
        hybrid.Initialise(g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay(), 0, businessType);
        const double rate = hybrid.CalculateHybridRate();
        const double value = BTSHFunctions::round(
            ApportionAmountByMonths(ass_rec.initial_wdv, ass_rec.wda_sdate, periodStart, periodStart, cap, rate));
        return value < 1 ? 1 : value;
    }
    const double value = BTSHFunctions::round(ass_rec.initial_wdv);
    return value < 1 ? 1 : value;
}

// Fills w with the value brought forward for an asset bought before the period, or with an
// addition for one bought on or after its first day. True means that the value came from the
// previous period's record; an estimate and an addition both answer false, which tells the caller
// whether a held value may replace it.
bool BuildBroughtForwardFigures(ASSET_PERIOD_DATA& w) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const long start = client->period_start.GetDay();
    if (ass_rec.purchase_date < start) {
        bool carried = false;
        const std::int32_t previous = AccountPeriodHelper().GetPeriodNumber(client, 0, false);
        // A negative number means that there is no previous period, and the value is then
        // estimated.
        if (previous >= 0 && ReadAssetPeriodRecord(ChartOf(client).c_str(), static_cast<std::uint32_t>(previous),
                                                   ass_rec.group, ass_rec.asset_no)) {
            // Worked on as a copy, since add_ctap1 may be filled in below and the shared record
            // should keep what was read.
            ASSET_PERIOD_DATA old = g_AssetPeriodRecord;
            const long oldEnd = CDatesDataAccess::GetPeriodEndDate(previous);
            const long oldStart = CDatesDataAccess::GetPeriodStart(client->client_ref, oldEnd);
            // The record has room for four CTAPs and its older totals stand for one, so the count
            // is held between 1 and 4.
            int n = GetNumberOfCTAPs(client->client_ref, oldStart, oldEnd);
            if (n < 1) n = 1;
            if (n > 4) n = 4;
            // With a single CTAP the figures may be held in the period-wide fields alone. An
            // addition of 800 with add_ctap1 at 0 is then taken as CTAP 1's; the AIA and WDA below
            // are treated in the same way.
            if (n == 1 && kqdoubcmp(old.add_ctap1, 0.0) == 0 && old.add_value > 0) old.add_ctap1 = old.add_value;
            w.wdv_bf = old.wdv_bf;
            double allowancesTotal = 0.0;
            // The CTAPs must be taken in order, because the value each one closes with is the
            // value the next one opens with.
            for (int i = 1; i <= n; ++i) {
                const double aia = n == 1 && kqdoubcmp(old.aia_ctap1, 0.0) == 0 ? old.aia : AIAOf(old, i);
                const double wda = n == 1 && kqdoubcmp(old.wda_ctap1, 0.0) == 0 ? old.wda : WDAOf(old, i);
                w.wdv_bf = BTSHFunctions::round(
                    CalculateWDVCarriedForward(w.wdv_bf, AdditionOf(old, i), old.disp, 0, wda, aia));
                allowancesTotal += aia + wda;
            }
            // An asset the allowances of the previous period wrote down to nil (the annual investment allowance, or a
            // 100% first-year allowance, which the record keeps as its writing-down allowance) carries nil: its
            // value is not estimated again from its cost.
            carried = w.wdv_bf > 0 || allowancesTotal > 0 || (old.flags & kAssetPeriodBroughtForward) != 0;
            w.applies_at_ten = old.applies_at_ten;
        }
        // A previous record with no value, no allowances and no brought-forward bit does not count
        // as carried. The value is then estimated, but the special rate mark taken from that
        // record stays in w.
        if (!carried) w.wdv_bf = EstimateWDVBroughtForward(client->business_type, start);
        return carried;
    }
    const double value = BTSHFunctions::round(ass_rec.initial_wdv);
    w.add_value = value < 1 ? 1 : value;  // an asset of nil or tiny value still counts as an addition
    w.add_flag = 'Y';
    const int count = CTAPsOfPeriod(client);
    // The addition goes to the CTAP whose dates include the purchase; the others keep 0.
    for (int n = 1; n <= count && n <= 4; ++n) {
        const CCTAP* ctap = CTAPOf(client, n);
        if (ctap != nullptr && ctap->IsInPeriod(ass_rec.purchase_date)) SetAdditionOf(w, n, w.add_value);
    }
    return false;
}

// Turns the working figures in w into the stored record and answers the store's status. The
// allowances are worked out CTAP by CTAP, and w.wdv_bf is used up as the running value on the way,
// so the opening value is copied to the record before that loop.
int BuildAssetPeriodRecord(ASSET_PERIOD_DATA& w, bool fromSingleAssetEntry) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const std::string chart = ChartOf(client);
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    char tenPercent = w.applies_at_ten;
    if (fromSingleAssetEntry) {
        const counted_ptr<CAssetPeriodCollection> periods =
            busobjects::GetAssetPeriodCollection(client->client_ref, chart.c_str(), client->period_id);
        const counted_ptr<CAssetPeriod> period =
            periods ? periods->GetAssetPeriod(ass_rec.group, ass_rec.asset_no) : counted_ptr<CAssetPeriod>();
        const char entered = period ? period->GetAppliesAtTenPercent() : '\0';
        // A special rate mark already in w stands; otherwise the one held in the period's asset
        // data is used.
        if (tenPercent != 'Y') tenPercent = entered;
    }
    ASSET_PERIOD_DATA& r = g_AssetPeriodRecord;
    // Clears the shared record, so w must be separate from it, as the local record in
    // BringAssetIntoPeriod is.
    r = ASSET_PERIOD_DATA{};
    r.applies_at_ten = tenPercent;
    strncpy2(r.code, chart.c_str(), sizeof r.code);
    r.period = static_cast<std::int32_t>(client->period_id);
    r.group = static_cast<std::int32_t>(ass_rec.group);
    r.asset_no = static_cast<std::int32_t>(ass_rec.asset_no);
    r.wdv_bf = w.wdv_bf;
    // The record keeps the initial value as registered, while the CTAP additions keep the minimum
    // of 1. An asset of 0.40 is stored with add_value 0.40 and an addition of 1 in its CTAP.
    r.add_value = w.add_flag == 'Y' ? ass_rec.initial_wdv : 0.0;
    r.add_flag = w.add_flag;
    r.trans_to_pool = ' ';
    for (int n = 1; n <= 4; ++n) SetAdditionOf(r, n, AdditionOf(w, n));
    if (ass_rec.environ_friend_flag == 'Y') r.environ_friend = 1;
    if (ass_rec.disposal_date != 0 && ass_rec.disposal_date <= end) {
        // The disposal is limited to the price when one is given: bought for 10,000 and sold for
        // 12,000, it counts as 10,000. With a price of 0 the disposal value is taken as entered.
        r.disp = ass_rec.price > 0 && ass_rec.disposal_value > ass_rec.price ? ass_rec.price : ass_rec.disposal_value;
        r.disp_flag = 'Y';
    }
    const bool environ = client->account_period != nullptr && client->account_period->QualifiesForEnvironAllow();
    const int count = CTAPsOfPeriod(client);
    for (int n = 1; n <= count && n <= 4; ++n) {
        const CCTAP* ctap = CTAPOf(client, n);
        if (ctap == nullptr) continue;
        w.add_value = AdditionOf(w, n);
        // From the CTAP the asset leaves in, no allowance is given.
        if (ass_rec.disposal_date != 0 && ctap->IsInPeriod(ass_rec.disposal_date)) break;
        w.wda = CalculateAssetCTAPWDA(environ, start, end, client->business_type, *ctap, w.add_value, 0.0, w.wdv_bf,
                                      tenPercent);
        if (NeedsFirstYearRate(start, end, client->business_type) && ass_rec.environ_friend_flag == 'Y' && environ)
            r.addfya100 = r.fya100 = w.wda;
        SetWDAOf(w, n, w.wda);
        if (w.wda > 0) {
            // The remainder opens the next CTAP: 1,000 brought forward plus an addition of 500
            // less an allowance of 270 leaves 1,230.
            w.wdv_bf = w.wdv_bf + w.add_value - w.wda;
            w.add_value = 0;
        } else {
            w.wdv_bf = 0;
        }
    }
    // CTAPs that the loop did not reach, such as those from the disposal onwards, still hold 0 and
    // add nothing.
    w.wda = w.wda_ctap1 + w.wda_ctap2 + w.wda_ctap3 + w.wda_ctap4;
    r.wda = w.wda;
    for (int n = 1; n <= 4; ++n) SetWDAOf(r, n, WDAOf(w, n));
    const int status = WriteAssetPeriodRecord();
    // A bring forward in progress notes each asset it brought in for its report (nothing outside a run).
    if (status == kBsOk) SetBroughtForwardAssetPeriodData(r, client);
    // A disposed asset must not live on in later periods. A deletion that fails is shown to the
    // user, but the status returned remains that of the write.
    if (r.disp_flag == 'Y' && !DeleteAssetInLaterPeriods(client, ass_rec.group, ass_rec.asset_no))
        ua::ShowStatus("The asset's records of later periods could not all be deleted.");
    return status;
}

// Decides whether the asset in ass_rec belongs in the period and, if so, builds and stores its
// record. The functions it calls read g_CTaxCurrency directly, so client must point to that
// record. False covers both an asset left out and a failed store.
bool BringAssetIntoPeriod(G_CURRENCY* client, bool fromSingleAssetEntry, const KeptAssetFigures* kept) {
    if (client == nullptr || client->account_period == nullptr) return false;
    const long start = client->period_start.GetDay();
    const long end = client->period_end.GetDay();
    // The limits are inclusive: an asset bought on the last day or disposed of on the first day
    // still gets a record.
    if (ass_rec.pooled_flag == 'Y' || ass_rec.purchase_date > end ||
        (ass_rec.disposal_date != 0 && ass_rec.disposal_date < start))
        return false;
    // This check reads earlier records into g_AssetPeriodRecord, which is why the kept figures
    // arrive as a separate copy.
    if (WasAssetTransferredToPool(ChartOf(client).c_str(), client->client_no, end, ass_rec.group, ass_rec.asset_no))
        return false;
    ASSET_PERIOD_DATA work{};
    const bool carried = BuildBroughtForwardFigures(work);
    if (kept != nullptr) {
        // The special rate brought forward from the earlier record stands (an asset once in the special rate pool
        // stays there, CAA 2001 s.104D): a mark the period held from a run made before that record was there does
        // not take it away; the period's own mark stands otherwise.
        if (work.applies_at_ten != 'Y') work.applies_at_ten = kept->applies_at_ten;
        // A value carried from the earlier record goes before the one held; the one held before an estimate.
        if (!carried && ass_rec.purchase_date < start && kqdoubcmp(kept->wdv_bf, 0.0) > 0) work.wdv_bf = kept->wdv_bf;
    }
    return BuildAssetPeriodRecord(work, fromSingleAssetEntry) == kBsOk;
}

// Fills the gaps only: assets that already have a record in the period are left untouched. The
// list of existing records is read once, before the loop.
void BringForwardAssetsWithoutPeriodRecords(const counted_ptr<CAssetCollection>& assets) {
    const G_CURRENCY* client = &g_CTaxCurrency;
    const bool opened = OpenDvar3101IfClosed();
    const counted_ptr<CAssetPeriodCollection> periods =
        busobjects::GetAssetPeriodCollection(client->client_ref, ChartOf(client).c_str(), client->period_id);
    bool written = false;
    for (int i = 0; assets && i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (!asset) continue;
        CopyAssetToAssetRecord(*asset);
        // Asset numbers repeat across categories: an asset has its record when one of its category and number is
        // there.
        if (periods && periods->GetAssetPeriod(asset->GetGroup(), asset->GetAssetNo())) continue;
        if (BringAssetIntoPeriod(&g_CTaxCurrency, false)) written = true;
    }
    // Raised once after the loop, and not at all when no record was written.
    if (written) CTaxBusinessObjectBroker::Event(6, client->client_ref, ChartOf(client).c_str(), client->period_id);
    CloseDvar3101IfOpened(opened);
}

// True means that this call opened the table. False means either that it was already open or that
// it could not be opened, so the answer cannot be used as a test for an open table.
bool OpenDvar3101IfClosed() {
    if (g_Dvar3101FCB != nullptr) return false;
    return AssetDataAccess().OpenDvar3101();
}

// Takes the answer of OpenDvar3101IfClosed, so a table that an outer caller had opened stays open
// for that caller.
void CloseDvar3101IfOpened(bool opened) {
    if (opened) AssetDataAccess::CloseDvar3101();
}
