// Values read once a load: while a client is loaded, a client's business name and its asset collections come from
// the files the first time and from memory after, are read again after they are written (here or by a file of the
// collection written), at the next load, and every time outside a load.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "../base/base_test_folder.h"
#include "busobjects/Assets.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/MultipleTrade.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/daynumber.h"

namespace {

const PMCO_INT_REF kClient{kClientKindCompany, 42};
const PMCO_INT_REF kOtherClient{kClientKindCompany, 43};

long Day(int y, int m, int d) { return taxdata::DayNumber(y, m, d); }

std::uint64_t Gets() {
    const recordstore::OperationCounters c = recordstore::Operations();
    return c.gets + c.steps;
}

class ReadOnceTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(taxdata::bo::CreateStore(true), kBsOk);
        recordstore::BeginValuesReadOnce();  // a client's load
    }
    void TearDown() override {
        recordstore::CloseAllFiles();
        DataFolderTest::TearDown();
    }
};

TEST_F(ReadOnceTest, ABusinessNameIsReadOnceAndAgainAfterAWriteOrALoad) {
    ASSERT_TRUE(taxdata::bo::SetBusinessName(kClient, "Acme Widgets Ltd"));
    ASSERT_TRUE(taxdata::bo::SetBusinessName(kOtherClient, "Other Ltd"));
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Widgets Ltd");
    std::uint64_t gets = Gets();
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Widgets Ltd");
    EXPECT_EQ(Gets(), gets) << "the name was read from the file again";

    // Another client's name is its own.
    EXPECT_EQ(taxdata::bo::GetName(kOtherClient).GetBusinessName().GetText(), "Other Ltd");

    // A write of the name is seen at once, by either writer.
    ASSERT_TRUE(taxdata::bo::SetBusinessName(kClient, "Acme Holdings Ltd"));
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Holdings Ltd");
    BusinessNameLines lines;
    lines.name[0] = "Acme Group Ltd";
    lines.trade[0] = "Widgets";
    ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(kClient, lines));
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Group Ltd");
    EXPECT_EQ(taxdata::bo::GetName(kOtherClient).GetBusinessName().GetText(), "Other Ltd");

    // Read again at the next load, and every time outside a load (another program may change it between reads).
    gets = Gets();
    recordstore::BeginValuesReadOnce();
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Group Ltd");
    EXPECT_GT(Gets(), gets);
    recordstore::ForgetValuesReadOnce();
    for (int i = 0; i < 2; ++i) {
        gets = Gets();
        EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Group Ltd");
        EXPECT_GT(Gets(), gets) << i;
    }
    recordstore::BeginValuesReadOnce();

    // A name read inside a write batch is not kept: the batch may still roll it back.
    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    ASSERT_TRUE(taxdata::bo::SetBusinessName(kClient, "Never Ltd"));
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Never Ltd");
    ASSERT_EQ(recordstore::EndWriteBatch(false), kBsOk);
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "Acme Group Ltd");

    // A store replaced empty holds no name.
    ASSERT_EQ(taxdata::bo::CreateStore(true), kBsOk);
    EXPECT_EQ(taxdata::bo::GetName(kClient).GetBusinessName().GetText(), "");
}

TEST_F(ReadOnceTest, AssetCollectionsAreReadOnceUntilARecordFileChanges) {
    AssetData van;
    van.group = 1;
    van.asset_no = 1;
    van.purchase_date = static_cast<std::int32_t>(Day(2020, 6, 1));
    van.price = 24000;
    ASSERT_TRUE(busobjects::StoreAsset(kClient, "CH01", van));
    AssetPeriodData period;
    period.group = 1;
    period.asset_no = 1;
    std::memcpy(period.chart_code, "CH01", 4);
    period.add_value = 24000;
    ASSERT_TRUE(busobjects::StoreAssetPeriod(kClient, 7, period));

    const long start = Day(2020, 1, 1), end = Day(2020, 12, 31);
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 1);
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(kClient, "CH01", 7)->GetNumberOfAssetPeriods(), 1);
    const std::uint64_t gets = Gets();
    for (int i = 0; i < 3; ++i) {
        auto assets = busobjects::GetAssetCollection(kClient, "CH01", start, end);
        ASSERT_EQ(assets->GetNumberOfAssets(), 1);
        EXPECT_EQ(assets->GetAsset(0)->GetPrice(), 24000);
        // A caller's additions stay in its own collection.
        assets->Add(std::make_shared<CAsset>(van));
        EXPECT_EQ(busobjects::GetAssetPeriodCollection(kClient, "CH01", 7)->GetNumberOfAssetPeriods(), 1);
    }
    EXPECT_EQ(Gets(), gets) << "a collection was read from the file again";
    // Other arguments are other collections.
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", Day(2019, 1, 1), Day(2019, 12, 31))->GetNumberOfAssets(), 0);
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(kClient, "CH02", 7)->GetNumberOfAssetPeriods(), 0);
    EXPECT_EQ(busobjects::GetAssetCollection(kOtherClient, "CH01", start, end)->GetNumberOfAssets(), 0);

    // A stored asset is in the next collection.
    AssetData car = van;
    car.asset_no = 2;
    car.price = 30000;
    ASSERT_TRUE(busobjects::StoreAsset(kClient, "CH01", car));
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 2);
    period.asset_no = 2;
    ASSERT_TRUE(busobjects::StoreAssetPeriod(kClient, 7, period));
    EXPECT_EQ(busobjects::GetAssetPeriodCollection(kClient, "CH01", 7)->GetNumberOfAssetPeriods(), 2);

    // Outside a load every collection is read from the files.
    recordstore::ForgetValuesReadOnce();
    std::uint64_t before = Gets();
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 2);
    EXPECT_GT(Gets(), before);
    before = Gets();
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 2);
    EXPECT_GT(Gets(), before);
    recordstore::BeginValuesReadOnce();

    // Another data folder has its own assets.
    const std::filesystem::path other = folder_.string() + "_other";
    std::filesystem::create_directories(other);
    kq::SetDataFolder(other.string());
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 0);
    kq::SetDataFolder(folder_.string());
    EXPECT_EQ(busobjects::GetAssetCollection(kClient, "CH01", start, end)->GetNumberOfAssets(), 2);
    std::filesystem::remove_all(other);
}

// A client's trades are read once a load however often the computation asks (it asks in every step of every trade's
// run); a trade stored, another file of the same name written, the next load or no load at all reads them again,
// and writes to other files (the computation writes the losses records as it goes) do not.
TEST_F(ReadOnceTest, TradesAreReadOnceUntilTheTradesFileIsWritten) {
    using Orba::Tax::DAL::Wrappers::CMultipleTrade;
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(7, "Widgets", Day(2015, 4, 1), 0)));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(3, "Gadgets", Day(2015, 4, 1), Day(2020, 3, 31))));
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kOtherClient, CMultipleTrade(1, "Other", 0, 0)));

    // The losses file made before the trades are read: a file created may change any file.
    ASSERT_TRUE(CCorpTradingLosses(kClient, 5, 1, 3).Save());
    EXPECT_TRUE(CMultipleTrade::HasMultipleTrades(kClient));
    std::uint64_t gets = Gets();
    for (int i = 0; i < 3; ++i) {
        CCorpTradingLosses losses(kClient, 5, 1, 7);
        losses.SetTradingProfitLoss(100.0 * i);
        ASSERT_TRUE(losses.Save());
        gets = Gets();  // after the losses record's own read and write
        EXPECT_TRUE(CMultipleTrade::HasMultipleTrades(kClient));
        const auto trades = CMultipleTrade::ReadTrades(kClient);
        ASSERT_EQ(trades.size(), 2u);
        EXPECT_EQ(trades[0].GetMultipleTradeId(), 3);  // in trade-id order
        CMultipleTrade found;
        ASSERT_TRUE(CMultipleTrade::FindTrade(kClient, 7, &found));
        EXPECT_EQ(found.GetName(), "Widgets");
        EXPECT_EQ(Gets(), gets) << "the trades were read from the file again, round " << i;
    }
    EXPECT_FALSE(CMultipleTrade::FindTrade(kClient, 5, nullptr));
    EXPECT_FALSE(CMultipleTrade::FindTrade(kClient, 1, nullptr)) << "another client's trade";
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient, Day(2021, 1, 1)).size(), 1u) << "only the trade still carried on";

    // Another client's trades are its own.
    EXPECT_FALSE(CMultipleTrade::HasMultipleTrades(kOtherClient));
    EXPECT_TRUE(CMultipleTrade::HasMultipleTrades(kClient));

    // A trade stored is seen at once, and a trade's new dates too.
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(5, "Sprockets", 0, 0)));
    EXPECT_TRUE(CMultipleTrade::FindTrade(kClient, 5, nullptr));
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient).size(), 3u);
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(3, "Gadgets", Day(2015, 4, 1), 0)));
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient, Day(2021, 1, 1)).size(), 3u);

    // Read again at the next load and every time outside a load; never kept from inside a write batch.
    gets = Gets();
    recordstore::BeginValuesReadOnce();
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient).size(), 3u);
    EXPECT_GT(Gets(), gets);
    recordstore::ForgetValuesReadOnce();
    for (int i = 0; i < 2; ++i) {
        gets = Gets();
        EXPECT_TRUE(CMultipleTrade::HasMultipleTrades(kClient));
        EXPECT_GT(Gets(), gets) << i;
    }
    recordstore::BeginValuesReadOnce();
    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    ASSERT_TRUE(CMultipleTrade::StoreTrade(kClient, CMultipleTrade(9, "Never", 0, 0)));
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient).size(), 4u);
    ASSERT_EQ(recordstore::EndWriteBatch(false), kBsOk);
    EXPECT_EQ(CMultipleTrade::ReadTrades(kClient).size(), 3u) << "the rolled-back trade is gone";
}

}  // namespace
