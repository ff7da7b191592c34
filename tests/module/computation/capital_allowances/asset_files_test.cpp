// The fixed asset register's two record files as one store: the records of one asset, the client asset file and the
// individual-assets table opened (and refused) by chart code, the purge of an asset, the business objects reading
// what the field lists wrote and the other way round, and the measure of a cut-back record.
#include "../../records/client/client_fixture.h"

#include <cstring>
#include <set>
#include <string>

#include "busobjects/Assets.h"
#include "bustax/assetfiles.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/AssetRecords.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"
#include "taxdata/BrokerEvents.h"
#include "taxdata/PeriodIndex.h"
#include "../../../recordstore/read_only_handle.h"

namespace {

// A member of a packed record, by value (a test assertion binds its arguments to references).
template <class T>
T V(T value) {
    return value;
}

// SetUp makes kPeriodA the loaded period. The other two stand for further periods of the same
// client, to show that a purge or a store reaches beyond the loaded one.
constexpr std::uint32_t kPeriodA = 4201;
constexpr std::uint32_t kPeriodB = 4202;
constexpr std::uint32_t kPeriodC = 4203;

// Gives each test a loaded client and empty shared records. The helpers work on the globals
// g_ClientAssetFCB and g_Dvar3101FCB, so a test has to open the file concerned through
// AssetDataAccess before it calls a helper that reads or writes it.
class AssetFilesTest : public ClientFixture {
protected:
    // The code under test takes client, chart and period from g_CTaxCurrency. The two shared
    // records and the list of raised events are globals that outlive a test, so they are emptied
    // here; otherwise the tests that expect exactly one event would also count those of an earlier
    // test.
    void SetUp() override {
        ClientFixture::SetUp();
        g_CTaxCurrency.client_no = kClient;
        g_CTaxCurrency.client_ref = PMCO_INT_REF{kClientKindCompany, kClient};
        std::strcpy(g_CTaxCurrency.chart_code, kChart);
        g_CTaxCurrency.period_id = kPeriodA;
        g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
        ass_rec = ASSET_MAIN_DATA{};
        taxdata::bo::ClearEvents();
    }
    // Both files are closed before the base fixture is torn down, the reverse of the order in
    // which they came into use. This runs whether or not the test opened them.
    void TearDown() override {
        AssetDataAccess::CloseClientAssetFile();
        AssetDataAccess::CloseDvar3101();
        ClientFixture::TearDown();
    }

    // The names form a set, so comparing one taken before with one taken after shows whether a
    // call created a record file.
    static std::set<std::string> Files() {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(GetDBPath()))
            if (e.path().extension() == ".kql") names.insert(e.path().filename());
        return names;
    }

    // A period-index record {client, end date, kind} with its period id.
    static void IndexPeriod(std::uint32_t client, std::uint32_t end, std::uint16_t kind, std::uint32_t periodId) {
        namespace periodindex = taxdata::periodindex;
        Insert(GetDBPath(), periodindex::kFileName, periodindex::RecordLength(), periodindex::KeyLength(),
               [&](KQ_FCB* f) { periodindex::Encode({client, end, kind, periodId}, f->rec, f->record_length); });
    }

    // Writes `g_AssetPeriodRecord` into the open table through its field list.
    static int InsertAssetPeriodRecord() {
        // The handle supplies the buffer and the field list says where each member of
        // g_AssetPeriodRecord goes in it. The buffer is zeroed first so that bytes no field covers
        // do not keep what an earlier record left there.
        KQ_TCB tcb = Dvar3101Handle();
        std::memset(tcb.fcb->rec, 0, tcb.fcb->record_length);
        return _tld(kBtInsert, &tcb, AssetPeriodRecordFields(), 0, "test", __LINE__, 1);
    }
    // Writes `ass_rec` into the open client asset file through `ftabdvcf`.
    static int InsertAssetRecord() {
        KQ_TCB tcb = ClientAssetHandle();
        std::memset(tcb.fcb->rec, 0, tcb.fcb->record_length);
        return _tld(kBtInsert, &tcb, ftabdvcf(), 0, "test", __LINE__, 1);
    }
    // Builds the whole key and asks for an equal match. The chart code takes bytes 0 to 3 and byte
    // 4 stays zero from the memset; period, group and asset number follow as little-endian 32-bit
    // values at 5, 9 and 13. The key stays in the file's buffer afterwards, and a caller may read
    // the record with it.
    static bool HasAssetPeriod(std::uint32_t period, std::uint32_t group, std::uint32_t asset) {
        std::memset(g_Dvar3101FCB->key, 0, g_Dvar3101FCB->key_length);
        std::memcpy(g_Dvar3101FCB->key, kChart, 4);
        le::Put<std::uint32_t>(g_Dvar3101FCB->key, 5, period);
        le::Put<std::uint32_t>(g_Dvar3101FCB->key, 9, group);
        le::Put<std::uint32_t>(g_Dvar3101FCB->key, 13, asset);
        return _bt(kBtGetEqual, g_Dvar3101FCB, 0, "test", __LINE__, 0) == kBsOk;
    }
    // Walks the file from its first record until a status other than kBsOk. It counts records of
    // every kind and client, so expected totals must include the bystanders a test added.
    static int CountClientAssetRecords() {
        int n = 0;
        for (int s = _bt(kBtGetFirst, g_ClientAssetFCB, 0, "test", __LINE__, 0); s == kBsOk;
             s = _bt(kBtGetNext, g_ClientAssetFCB, 0, "test", __LINE__, 0))
            ++n;
        return n;
    }
    // The helper returns void because a gtest ASSERT needs that. A failed ASSERT leaves this
    // function but not the test that called it.
    static void AddAssetRecord(std::uint32_t kind, std::uint32_t client, std::uint32_t group, std::uint32_t asset) {
        ass_rec = ASSET_MAIN_DATA{};
        ass_rec.record_kind = kind;
        ass_rec.client_no = client;
        ass_rec.group = group;
        ass_rec.asset_no = asset;
        ass_rec.price = 100;
        ASSERT_EQ(InsertAssetRecord(), kBsOk);
    }
    static void AddAssetPeriod(std::uint32_t period, std::uint32_t group, std::uint32_t asset) {
        g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
        std::strcpy(g_AssetPeriodRecord.code, kChart);
        g_AssetPeriodRecord.period = static_cast<std::int32_t>(period);
        g_AssetPeriodRecord.group = static_cast<std::int32_t>(group);
        g_AssetPeriodRecord.asset_no = static_cast<std::int32_t>(asset);
        // A figure besides the key, so that the record is more than a bare key.
        g_AssetPeriodRecord.wdv_bf = 10;
        ASSERT_EQ(InsertAssetPeriodRecord(), kBsOk);
    }
};

// ---- the records ----

TEST_F(AssetFilesTest, AssetPeriodRecordTakesTheClientRecordsChartAndPeriodAndTheObjectsFigures) {
    std::strcpy(g_CTaxCurrency.chart_code, "LONG");
    std::memcpy(g_CTaxCurrency.chart_code, "ABCDE", 5);  // five characters, no terminator in the record
    AssetPeriodData d;
    d.group = 7;
    d.asset_no = 9;
    d.wdv_bf = 1234.56;
    // The object's arrays count CTAPs from 0 and the record's member names from 1: index 2 here
    // becomes wda_ctap3, and index 3 below becomes add_ctap4.
    d.wda_ctap[2] = 33.25;
    d.add_ctap[3] = 44.5;
    d.aia_ctap[0] = 55.75;
    d.pte = 9.5;
    d.ptef1 = -3;
    d.ptef2 = 4;
    d.trans_ctap = 2;
    d.applies_at_ten = 'Y';
    CAssetPeriod period(d);
    // The top bit makes the 16-bit word negative: 0x8002 is 32,770, and 32,770 - 65,536 = -32,766
    // once widened to the record's signed member.
    period.SetFlags(0x8002);
    CopyAssetPeriodToAssetRecord(period);
    const ASSET_PERIOD_DATA r = g_AssetPeriodRecord;
    // The code is cut to four characters and terminated, although the source had five and no
    // terminator.
    EXPECT_STREQ(r.code, "ABCD");
    EXPECT_EQ(V(r.period), std::int32_t(kPeriodA));
    EXPECT_EQ(V(r.group), 7);
    EXPECT_EQ(V(r.asset_no), 9);
    EXPECT_EQ(V(r.flags), -32766);  // the 16-bit flags word sign-extended
    EXPECT_EQ(V(r.wdv_bf), 1234.56);
    EXPECT_EQ(V(r.wda_ctap3), 33.25);
    EXPECT_EQ(V(r.add_ctap4), 44.5);
    EXPECT_EQ(V(r.aia_ctap1), 55.75);
    EXPECT_EQ(V(r.pte), 9.5);
    EXPECT_EQ(V(r.ptef1), -3);
    EXPECT_EQ(V(r.ptef2), 4);
    EXPECT_EQ(V(r.trans_ctap), 2);
    EXPECT_EQ(V(r.applies_at_ten), 'Y');
}

// These accessors count CTAPs from 1, unlike the arrays of the business object. A number outside 1
// to 4 reads as 0, and setting it changes nothing.
TEST_F(AssetFilesTest, CTAPFiguresOfTheRecordAnswerOnlyForCTAPsOneToFour) {
    const struct {
        const char* name;
        double (*get)(int);
        void (*set)(int, double);
    } kinds[] = {{"WDA", GetCTAPWDA, SetCTAPWDA}, {"addition", GetCTAPAddition, SetCTAPAddition},
                 {"AIA", GetCTAPAIA, SetCTAPAIA}};
    for (const auto& k : kinds) {
        g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
        // Each CTAP gets its own figure, 100.25 to 400.25, so a mix-up between CTAPs would show.
        // Quarters are exact in binary, which allows comparison without a tolerance.
        for (int n = 1; n <= 4; ++n) k.set(n, 100.0 * n + 0.25);
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(k.get(n), 100.0 * n + 0.25) << k.name << " CTAP " << n;
        // A read of 0 alone would not show that the refused write stayed out of a neighbouring
        // member, so the whole record is compared with this copy afterwards.
        const ASSET_PERIOD_DATA before = g_AssetPeriodRecord;
        for (int n : {0, 5, -1}) {
            k.set(n, 999.0);
            EXPECT_EQ(k.get(n), 0.0) << k.name << " CTAP " << n;
        }
        EXPECT_EQ(std::memcmp(&before, &g_AssetPeriodRecord, sizeof before), 0) << k.name;
    }
}

TEST_F(AssetFilesTest, TextsOfTheAssetRecordAreCutAtWholeCharacters) {
    AssetData a;
    a.group = 1;
    a.asset_no = 1;
    std::string pounds;
    for (int i = 0; i < 40; ++i) pounds += "£";  // 80 bytes of two-byte characters
    a.description = pounds;
    // 127 + 2 = 129 bytes. Cutting at 128 would keep half of the last character, so the cut falls
    // back to 127.
    a.make_model = std::string(127, 'x') + "é";  // the last character would straddle the 128 bytes that fit
    CAsset asset(a);
    CopyAssetToAssetRecord(asset);
    EXPECT_EQ(std::strlen(ass_rec.desc1), 50u);  // 25 whole pound signs
    EXPECT_EQ(std::string(ass_rec.desc1), pounds.substr(0, 50));
    EXPECT_EQ(std::string(ass_rec.make_model), std::string(127, 'x'));
    // The asset was given neither a client number nor a record kind; the copy supplies both.
    EXPECT_EQ(V(ass_rec.client_no), kClient);
    EXPECT_EQ(V(ass_rec.record_kind), kAssetRecordKind);
    // The setter applies the same limit to the object itself, before any record is filled.
    asset.SetDesc2(pounds);
    EXPECT_EQ(asset.GetDesc2(), pounds.substr(0, 50));
}

// ---- opening the files ----

TEST_F(AssetFilesTest, FirstOpenOfAChartCreatesItsEmptyClientAssetFileAndLeavesItOpen) {
    const std::set<std::string> before = Files();
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile("ABCD"));
    ASSERT_NE(g_ClientAssetFCB, nullptr);
    // Exactly one file more: the open creates the asset file of this chart and nothing beside it.
    EXPECT_EQ(Files().size(), before.size() + 1);
    EXPECT_TRUE(std::filesystem::exists(recordstore::RecordFilePath(GetDBPath(), "dvcfABCD.kql")));
    EXPECT_EQ(CountClientAssetRecords(), 0);
    // Opened again (now present), it holds what was written.
    AddAssetRecord(kAssetRecordKind, kClient, 3, 4);
    // Opening a file that exists must not create it afresh, or the record just added would be
    // gone.
    ASSERT_TRUE(access.OpenClientAssetFile("ABCD"));
    EXPECT_EQ(CountClientAssetRecords(), 1);
}

// The chart code becomes part of a file name. Refused here are path characters, an empty code, a
// hyphen, a space, a letter outside ASCII and a code of five characters. A refusal leaves the
// global handle null and records an error.
TEST_F(AssetFilesTest, ChartCodesThatNameNoFileAreRefusedAndCreateNothing) {
    const std::set<std::string> before = Files();
    AssetDataAccess access;
    for (const char* chart : {"../x", "", "AB-C", "ABCDE", "A/B", "É", "A B"}) {
        // Cleared for each code, so that the error found below belongs to this code and not to the
        // one before.
        kq::ClearErrors();
        EXPECT_FALSE(access.OpenClientAssetFile(chart)) << chart;
        EXPECT_EQ(g_ClientAssetFCB, nullptr) << chart;
        EXPECT_FALSE(kq::Errors().empty()) << chart;
    }
    EXPECT_FALSE(access.OpenClientAssetFile(nullptr));
    EXPECT_EQ(Files(), before);
}

// ---- the purge ----

TEST_F(AssetFilesTest, PurgeRemovesTheAssetFromEveryPeriodOfTheClientAndFromTheClientAssetFile) {
    IndexPeriod(kClient, 1000, 1, kPeriodA);
    IndexPeriod(kClient, 2000, 1, kPeriodB);
    IndexPeriod(kClient, 3000, 1, kPeriodC);
    IndexPeriod(kClient, 3500, 2, 4299);      // another type of record: passed over
    IndexPeriod(kClient + 1, 1000, 1, 4301);  // another client
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile(kChart));
    ASSERT_TRUE(access.OpenDvar3101());
    // The same asset is entered under all five periods, including the one of another index kind
    // and the one of another client; those two must survive.
    for (std::uint32_t p : {kPeriodA, kPeriodB, kPeriodC, 4299u, 4301u}) AddAssetPeriod(p, 5, 6);
    AddAssetPeriod(kPeriodA, 5, 7);  // another asset of the group
    AddAssetRecord(kAssetRecordKind, kClient, 5, 6);
    AddAssetRecord(3, kClient, 5, 6);  // another kind of record of the same asset
    AddAssetRecord(kAssetRecordKind, kClient, 5, 7);
    AddAssetRecord(kAssetRecordKind, kClient + 1, 5, 6);
    // A recognisable pattern in the key buffer shows whether the purge, which uses the same file,
    // puts the caller's key back.
    std::memset(g_ClientAssetFCB->key, 0x5A, g_ClientAssetFCB->key_length);

    EXPECT_TRUE(access.PurgeAssetRecords(&g_CTaxCurrency, 5, 6));

    const std::vector<char> kept(g_ClientAssetFCB->key_length, 0x5A);
    // Compared before CountClientAssetRecords moves through the same file.
    EXPECT_EQ(std::memcmp(g_ClientAssetFCB->key, kept.data(), kept.size()), 0);  // the caller's key is back
    for (std::uint32_t p : {kPeriodA, kPeriodB, kPeriodC}) EXPECT_FALSE(HasAssetPeriod(p, 5, 6)) << p;
    EXPECT_TRUE(HasAssetPeriod(4299, 5, 6));
    EXPECT_TRUE(HasAssetPeriod(4301, 5, 6));
    EXPECT_TRUE(HasAssetPeriod(kPeriodA, 5, 7));
    // Four records were added and two go: the asset's main record and its record of kind 3. The
    // purge is therefore not limited to kAssetRecordKind.
    EXPECT_EQ(CountClientAssetRecords(), 2);  // the other asset and the other client's
    // One event for the whole purge, carrying the loaded period, though records went from three
    // periods.
    ASSERT_EQ(taxdata::bo::RaisedEvents().size(), 1u);
    EXPECT_EQ(taxdata::bo::RaisedEvents()[0].event, 6);
    EXPECT_EQ(taxdata::bo::RaisedEvents()[0].period_id, kPeriodA);
}

// Finding nothing to delete is no failure. The period is in the index but has no record of asset
// 6, and asset 7 of the same group must stay.
TEST_F(AssetFilesTest, PurgeOfAnAssetWithoutRecordsAnswersTrueAndStillTellsTheBusinessObjects) {
    IndexPeriod(kClient, 1000, 1, kPeriodA);
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile(kChart));
    ASSERT_TRUE(access.OpenDvar3101());
    AddAssetRecord(kAssetRecordKind, kClient, 5, 7);
    std::memset(g_ClientAssetFCB->key, 0x21, g_ClientAssetFCB->key_length);
    EXPECT_TRUE(access.PurgeAssetRecords(&g_CTaxCurrency, 5, 6));
    EXPECT_EQ(CountClientAssetRecords(), 1);
    ASSERT_EQ(taxdata::bo::RaisedEvents().size(), 1u);
    EXPECT_EQ(taxdata::bo::RaisedEvents()[0].event, 6);
}

// A deletion refused in either file (a file that may only be read) makes the purge answer false; the other file's
// records still go and the business objects are still told.
TEST_F(AssetFilesTest, APurgeWhoseDeletionIsRefusedInEitherFileSaysSo) {
    IndexPeriod(kClient, 1000, 1, kPeriodA);
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile(kChart));
    ASSERT_TRUE(access.OpenDvar3101());
    // The first round refuses the period table and the second the asset file. Both rounds enter
    // the same keys again, which works because each round ends with both files emptied.
    for (const bool periodsReadOnly : {true, false}) {
        const char* what = periodsReadOnly ? "the period table may only be read" : "the asset file may only be read";
        AddAssetPeriod(kPeriodA, 5, 6);
        AddAssetRecord(kAssetRecordKind, kClient, 5, 6);
        taxdata::bo::ClearEvents();
        {
            // The file is read-only for this block alone; the checks and the second purge below
            // run after the handle has gone.
            ReadOnlyHandle readOnly(periodsReadOnly ? g_Dvar3101FCB : g_ClientAssetFCB, GetDBPath(), owner);
            EXPECT_FALSE(access.PurgeAssetRecords(&g_CTaxCurrency, 5, 6)) << what;
        }
        // With the period table refused, its record stays and the asset file ends at 0 records.
        // With the asset file refused it is the other way round: the period record goes and 1
        // asset record stays.
        EXPECT_EQ(HasAssetPeriod(kPeriodA, 5, 6), periodsReadOnly) << what;
        EXPECT_EQ(CountClientAssetRecords(), periodsReadOnly ? 0 : 1) << what;
        // Counted before the second purge, which would raise an event of its own.
        EXPECT_EQ(taxdata::bo::RaisedEvents().size(), 1u) << what;
        // What was left goes once the file may be written.
        EXPECT_TRUE(access.PurgeAssetRecords(&g_CTaxCurrency, 5, 6)) << what;
        EXPECT_FALSE(HasAssetPeriod(kPeriodA, 5, 6)) << what;
        EXPECT_EQ(CountClientAssetRecords(), 0) << what;
    }
    kq::ClearErrors();
}

// Unlike a refused deletion, a purge with no file open raises no event, because nothing can have
// changed.
TEST_F(AssetFilesTest, PurgeWithTheFilesClosedRemovesNothingAndSaysSo) {
    AssetDataAccess access;
    kq::ClearErrors();
    EXPECT_FALSE(access.PurgeAssetRecords(&g_CTaxCurrency, 5, 6));
    EXPECT_FALSE(kq::Errors().empty());
    EXPECT_TRUE(taxdata::bo::RaisedEvents().empty());
}

// ---- one store ----

TEST_F(AssetFilesTest, WhatTheFieldListsWriteTheBusinessObjectsRead) {
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile(kChart));
    ASSERT_TRUE(access.OpenDvar3101());
    // Starting from zeros matters for the later memcmp, which also covers the bytes behind the end
    // of each text.
    ass_rec = ASSET_MAIN_DATA{};
    ass_rec.record_kind = kAssetRecordKind;
    ass_rec.client_no = kClient;
    ass_rec.group = 130;
    ass_rec.asset_no = 2;
    ass_rec.purchase_date = static_cast<std::int32_t>(Day(2021, 5, 1));
    ass_rec.price = 32000.55;
    ass_rec.disposal_date = static_cast<std::int32_t>(Day(2022, 2, 1));
    ass_rec.disposal_value = 21000.1;
    std::strcpy(ass_rec.desc1, "Director's car");
    std::strcpy(ass_rec.desc2, "Leased £ free");
    std::strcpy(ass_rec.make_model, "Saloon 2.0");
    ass_rec.wda_sdate = static_cast<std::int32_t>(Day(2021, 6, 1));
    ass_rec.initial_wdv = 30000;
    ass_rec.pooled_flag = 'N';
    ass_rec.pool_type = 'M';
    ass_rec.fuel_type = 3;
    // A negative figure shows that the sign survives the trip.
    ass_rec.co2 = -1;
    ass_rec.CAexclude_flag = 'N';
    ass_rec.fya100_flag = 'Y';
    ass_rec.additional_flags = kAssetZeroEmissionsCar | kAssetEnterpriseZone;
    // The share and the full amount agree with the figures above: 0.5 x 64,001.10 = 32,000.55 for
    // the price and 0.25 x 84,000.40 = 21,000.10 for the disposal.
    ass_rec.price_fraction = 0.5;
    ass_rec.full_price = 64001.1;
    ass_rec.disposal_fraction = 0.25;
    ass_rec.full_disposal_value = 84000.4;
    ass_rec.multiple_trade_id = 3;
    ASSERT_EQ(InsertAssetRecord(), kBsOk);
    // Kept because ass_rec is cleared and filled again from the business object below.
    const ASSET_MAIN_DATA written = ass_rec;

    g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
    std::strcpy(g_AssetPeriodRecord.code, kChart);
    g_AssetPeriodRecord.period = static_cast<std::int32_t>(kPeriodA);
    g_AssetPeriodRecord.group = 130;
    g_AssetPeriodRecord.asset_no = 2;
    g_AssetPeriodRecord.wdv_bf = 100.01;
    // The digits repeat the CTAP number, 4.04 for CTAP 4 and 2.02 for CTAP 2, so a figure that
    // lands in the wrong member can be recognised.
    g_AssetPeriodRecord.wda_ctap4 = 4.04;
    g_AssetPeriodRecord.add_ctap2 = 2.02;
    g_AssetPeriodRecord.aia_ctap3 = 3.03;
    g_AssetPeriodRecord.disp = 7.07;
    g_AssetPeriodRecord.trans_to_pool = 'Y';
    g_AssetPeriodRecord.trans_ctap = 1;
    g_AssetPeriodRecord.flags = kAssetPeriodBroughtForward;
    g_AssetPeriodRecord.pte = 1.5;
    g_AssetPeriodRecord.ptef2 = 8;
    g_AssetPeriodRecord.fya100 = 6.06;
    g_AssetPeriodRecord.applies_at_ten = 'Y';
    ASSERT_EQ(InsertAssetPeriodRecord(), kBsOk);
    const ASSET_PERIOD_DATA writtenPeriod = g_AssetPeriodRecord;

    const auto assets = busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, kChart, 0, 0, true);
    ASSERT_EQ(assets->GetNumberOfAssets(), 1);
    const auto car = assets->GetAsset(130, 2);
    ASSERT_TRUE(car);
    EXPECT_EQ(car->GetDesc2(), "Leased £ free");
    EXPECT_EQ(car->GetMakeModel(), "Saloon 2.0");
    EXPECT_EQ(car->GetCO2(), -1);
    EXPECT_TRUE(car->GetIsZeroEmissionsCars());
    // Back into the shared record, it is the record that was written, byte for byte.
    ass_rec = ASSET_MAIN_DATA{};
    CopyAssetToAssetRecord(*car);
    EXPECT_EQ(std::memcmp(&ass_rec, &written, sizeof written), 0);

    const auto periods = busobjects::GetAssetPeriodCollection(g_CTaxCurrency.client_ref, kChart, kPeriodA);
    ASSERT_EQ(periods->GetNumberOfAssetPeriods(), 1);
    // Cleared first; otherwise the values left from writing would let the comparison pass even if
    // the copy did nothing.
    g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
    CopyAssetPeriodToAssetRecord(*periods->GetAssetPeriod(130, 2));
    EXPECT_EQ(std::memcmp(&g_AssetPeriodRecord, &writtenPeriod, sizeof writtenPeriod), 0);
    // Another chart's table holds nothing of it.
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(g_CTaxCurrency.client_ref, "ZZZ", kPeriodA)
                  ->GetNumberOfAssetPeriods(),
              0);
    // The asset file is separate for each chart, so a chart never written to yields an empty
    // collection and not an error.
    EXPECT_EQ(busobjects::GetAssetCollection(g_CTaxCurrency.client_ref, "ZZZ", 0, 0, true)->GetNumberOfAssets(), 0);
}

TEST_F(AssetFilesTest, WhatTheBusinessObjectsStoreTheFieldListsRead) {
    AssetData a;
    a.group = 100;
    a.asset_no = 12;
    a.purchase_date = static_cast<std::int32_t>(Day(2020, 1, 2));
    a.price = 999.99;
    a.description = "Lathe";
    a.pool_type = 'S';
    a.pooled_flag = 'Y';
    a.multiple_trade_id = 2;
    ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, kChart, a));
    a.price = 1000.01;  // stored again: replaced, not doubled
    ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, kChart, a));
    AssetPeriodData p;
    p.group = 100;
    p.asset_no = 12;
    // A period record carries its chart code itself, whereas StoreAsset takes it as an argument.
    // The period is passed separately and is kPeriodB here, not the loaded one.
    std::strcpy(p.chart_code, kChart);
    p.add_value = 1000.01;
    p.aia = 1000.01;
    p.add_flag = 'Y';
    ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, kPeriodB, p));

    AssetDataAccess access;
    ASSERT_TRUE(access.OpenClientAssetFile(kChart));
    ASSERT_TRUE(access.OpenDvar3101());
    // One record after two stores: the second, with the same group and asset number, replaced the
    // first, and the price read below is the later 1,000.01.
    EXPECT_EQ(CountClientAssetRecords(), 1);
    KQ_TCB assets = ClientAssetHandle();
    // The key of the asset file is four little-endian 32-bit values: record kind, client, group
    // and asset number, at 0, 4, 8 and 12. The read then fills ass_rec through the field list.
    std::memset(g_ClientAssetFCB->key, 0, g_ClientAssetFCB->key_length);
    le::Put<std::uint32_t>(g_ClientAssetFCB->key, 0, kAssetRecordKind);
    le::Put<std::uint32_t>(g_ClientAssetFCB->key, 4, kClient);
    le::Put<std::uint32_t>(g_ClientAssetFCB->key, 8, 100);
    le::Put<std::uint32_t>(g_ClientAssetFCB->key, 12, 12);
    ASSERT_EQ(_tld(kBtGetEqual, &assets, ftabdvcf(), 0, "test", __LINE__, 0), kBsOk);
    const ASSET_MAIN_DATA got = ass_rec;
    EXPECT_EQ(V(got.price), 1000.01);
    EXPECT_STREQ(got.desc1, "Lathe");
    EXPECT_EQ(V(got.pool_type), 'S');
    EXPECT_EQ(V(got.multiple_trade_id), 2u);
    EXPECT_EQ(V(got.client_no), kClient);

    // This does more than check: it leaves the key of the record in the table's buffer, and the
    // read that follows uses it.
    ASSERT_TRUE(HasAssetPeriod(kPeriodB, 100, 12));
    KQ_TCB periods = Dvar3101Handle();
    ASSERT_EQ(_tld(kBtGetEqual, &periods, AssetPeriodRecordFields(), 0, "test", __LINE__, 0), kBsOk);
    const ASSET_PERIOD_DATA r = g_AssetPeriodRecord;
    EXPECT_STREQ(r.code, kChart);
    EXPECT_EQ(V(r.period), std::int32_t(kPeriodB));
    EXPECT_EQ(V(r.add_value), 1000.01);
    EXPECT_EQ(V(r.aia), 1000.01);
    EXPECT_EQ(V(r.add_flag), 'Y');
}

// The store path applies the same rule to chart codes as opening the file does. The code is
// refused whether it arrives as an argument or inside the period data, and no file is created.
TEST_F(AssetFilesTest, StoringUnderAChartCodeThatNamesNoFileStoresNothing) {
    AssetData a;
    a.group = 1;
    a.asset_no = 1;
    const std::set<std::string> before = Files();
    for (const char* chart : {"", "../x", "ABCDE", "A.B"})
        EXPECT_FALSE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, chart, a)) << chart;
    AssetPeriodData p;
    p.group = 1;
    p.asset_no = 1;
    std::strcpy(p.chart_code, "A-B");
    EXPECT_FALSE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, kPeriodA, p));
    EXPECT_EQ(Files(), before);
}

TEST_F(AssetFilesTest, ARecordCutBackToKeyAndFlagBitIsEmptyOneKeepingAnAdditionIsNot) {
    AssetDataAccess access;
    ASSERT_TRUE(access.OpenDvar3101());
    const KQ_TCB tcb = Dvar3101Handle();
    // Measures what g_AssetPeriodRecord holds at the moment of the call. The buffer is zeroed each
    // time, so a value from the previous case cannot count towards the next. No insert is issued.
    const auto measure = [&]() {
        std::memset(tcb.fcb->rec, 0, tcb.fcb->record_length);
        return insert_fac2(&tcb, AssetPeriodRecordFields());
    };
    g_AssetPeriodRecord = ASSET_PERIOD_DATA{};
    std::strcpy(g_AssetPeriodRecord.code, kChart);
    g_AssetPeriodRecord.period = static_cast<std::int32_t>(kPeriodA);
    g_AssetPeriodRecord.group = 1;
    g_AssetPeriodRecord.asset_no = 1;
    EXPECT_TRUE(IsCutBackAssetPeriodRecord(measure())) << "key alone";
    g_AssetPeriodRecord.flags = 1;
    EXPECT_TRUE(IsCutBackAssetPeriodRecord(measure())) << "key and the low flag bit";
    g_AssetPeriodRecord.add_value = 0.01;
    EXPECT_FALSE(IsCutBackAssetPeriodRecord(measure())) << "an addition of a penny";
    // Back to zero so that the addition flag alone is tested. The low flag bit is still set from
    // before, but that bit by itself was just shown to count as empty.
    g_AssetPeriodRecord.add_value = 0;
    g_AssetPeriodRecord.add_flag = 'Y';
    EXPECT_FALSE(IsCutBackAssetPeriodRecord(measure())) << "the addition flag";
}

}  // namespace
