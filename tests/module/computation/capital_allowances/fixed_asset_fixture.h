// The fixed asset register's tests: a client loaded for 2023 with one CTAP, its client asset file and the
// individual-assets table open, and assets and their period figures stored through the business objects.
#pragma once

#include "../steps_fixture.h"

#include <cstring>

#include "busobjects/Assets.h"
#include "bustax/assetfiles.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "records/capital_allowances/FixedAssetRegisterFile.h"

class FixedAssetFixture : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2023, 1, 1), Day(2023, 12, 31));
        AssetDataAccess files;
        ASSERT_TRUE(files.OpenClientAssetFile(kChart));
        ASSERT_TRUE(files.OpenDvar3101());
    }
    void TearDown() override {
        AssetDataAccess::CloseDvar3101();
        AssetDataAccess::CloseClientAssetFile();
        StepsFixture::TearDown();
    }
    // An asset bought on 1 February 2022 for 1,000, kept out of the pools, of the trade given (0: none).
    static void Store(std::uint32_t group, std::uint32_t number, const char* description = "Lathe",
                      std::uint32_t trade = 0) {
        AssetData d;
        d.group = group;
        d.asset_no = number;
        d.purchase_date = static_cast<std::int32_t>(Day(2022, 2, 1));
        d.price = d.initial_wdv = 1000;
        d.wda_sdate = d.purchase_date;
        d.pool_type = 'G';
        d.pooled_flag = 'N';
        d.ca_exclude_flag = 'N';
        d.description = description;
        d.multiple_trade_id = trade;
        ASSERT_TRUE(busobjects::StoreAsset(g_CTaxCurrency.client_ref, g_CTaxCurrency.chart_code, d));
    }
    // The asset's figures of an accounting period: brought forward, added and whether the addition is the purchase.
    static void StorePeriodOf(std::uint32_t periodId, std::uint32_t group, std::uint32_t number, double wdv,
                              double added = 0, char addFlag = 'N') {
        AssetPeriodData p;
        std::strcpy(p.chart_code, kChart);
        p.group = group;
        p.asset_no = number;
        p.wdv_bf = wdv;
        p.add_value = added;
        p.add_flag = addFlag;
        ASSERT_TRUE(busobjects::StoreAssetPeriod(g_CTaxCurrency.client_ref, periodId, p));
    }
    static void StorePeriod(std::uint32_t group, std::uint32_t number, double wdv) {
        StorePeriodOf(g_CTaxCurrency.period_id, group, number, wdv);
    }
    static FixedAssetKey Key(std::uint32_t group, std::uint32_t number) {
        return {kAssetRecordKind, g_CTaxCurrency.client_no, group, number, 0, 0};
    }
};
