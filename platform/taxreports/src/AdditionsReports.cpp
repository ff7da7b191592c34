#include "taxreports/AdditionsReports.h"

#include <cstdio>
#include <string>

#include "busobjects/Assets.h"
#include "helpers/kqhelpers.h"

namespace {

constexpr RP_COLUMN_ROW kTitleSet[] = {{0, 80, 0, 40, 0, 0, 0, 1}, {}};
// Cat/No., description, date, amount, then a gap before the pool or the disposal date, and the proceeds.
constexpr RP_COLUMN_ROW kAssetSet[] = {{1000, 9, 1, 10, 10, 1, 1, 0},  {1001, 31, 1, 10, 10, 1, 1, 0},
                                       {1002, 11, 1, 10, 10, 1, 1, 0}, {1003, 12, 1, 10, 10, 2, 1, 0},
                                       {1006, 2, 1, 10, 10, 1, 1, 0},  {1004, 13, 1, 10, 10, 1, 1, 0},
                                       {1005, 12, 1, 10, 10, 2, 1, 0}, {}};

std::string Date(long day) {
    if (day <= 0) return {};
    int d = 0, m = 0, y = 0;
    if (int_to_date(day, &d, &m, &y) != 0) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y);
    return text;
}

std::string Money(double amount) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f", kqround(amount, 2, 2));
    return text;
}

std::string Number(const CAsset& asset) {
    return std::to_string(asset.GetGroup()) + "/" + std::to_string(asset.GetAssetNo());
}

const char* PoolName(const CAsset& asset) {
    if (asset.GetPooled_flag() != 'Y') return "Short life";
    switch (asset.GetPool_type()) {
    case 'S': return "Special rate";
    case 'M': return "Cars";
    default: return "Main pool";
    }
}

// The qualifying assets bought from `start` to `end`; null when the register cannot be read.
counted_ptr<CAssetCollection> Assets(const G_CURRENCY* client, long start, long end) {
    if (client == nullptr || start <= 0 || end < start) return {};
    return busobjects::GetAssetCollection(client->client_ref, client->chart_code, start, end, false);
}

bool BoughtInPeriod(const CAsset& asset, long start, long end) {
    return asset.GetCAexclude_flag() != 'Y' && asset.GetPurchase_date() >= start && asset.GetPurchase_date() <= end;
}

void Title(std::uint16_t set, const char* title, long start, long end) {
    rp_selectset(set);
    rp_print("%s from %s to %s\n\n", title, Date(start).c_str(), Date(end).c_str());
}

}  // namespace

CAdditions::CAdditions(G_CURRENCY* client, bool withTotals, double firstRate, double secondRate)
    : client_(client), with_totals_(withTotals), first_rate_(firstRate), second_rate_(secondRate) {}

bool CAdditions::printAdditionsReport(RP_INIT_t* /*block*/) {
    if (client_ == nullptr) return false;
    const long start = client_->period_start.GetDay();
    const long end = client_->period_end.GetDay();
    const counted_ptr<CAssetCollection> assets = Assets(client_, start, end);
    if (!assets) return false;
    const std::uint16_t title = rp_columnset(0, kTitleSet, 0, 0, 2);
    const std::uint16_t rows = rp_columnset(0, kAssetSet, 0, 0, 2);
    Title(title, "Additions to fixed assets", start, end);
    double total = 0;
    bool any = false;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (!asset || !BoughtInPeriod(*asset, start, end)) continue;
        rp_selectset(rows);
        if (!any) {
            rp_print("@Cat/No.@Description@Date@Cost@Pool\n", 1000, 1001, 1002, 1003, 1004);
            any = true;
        }
        rp_print("@%s@%s@%s@%s@%s\n", 1000, Number(*asset).c_str(), 1001, asset->GetDesc1().c_str(), 1002,
                 Date(asset->GetPurchase_date()).c_str(), 1003, Money(asset->GetPrice()).c_str(), 1004,
                 PoolName(*asset));
        total += asset->GetPrice();
    }
    if (!any) {
        rp_selectset(title);
        rp_print("No additions in the period\n");
    } else if (with_totals_) {
        rp_selectset(rows);
        rp_print("@Total additions@%s\n", 1001, 1003, Money(total).c_str());
    }
    rp_selectset(title);
    char rates[160];
    std::snprintf(rates, sizeof rates, "\nWriting down allowance rate for the period: %.2f%%\n", first_rate_ * 100.0);
    rp_print("%s", rates);
    if (kqdoubcmp(first_rate_, second_rate_) != 0) {
        std::snprintf(rates, sizeof rates, "Writing down allowance rate after the second change: %.2f%%\n",
                      second_rate_ * 100.0);
        rp_print("%s", rates);
    }
    rp_destroyset(rows, 0);
    rp_destroyset(title, 0);
    return true;
}

CShortLifeAssetsReport::CShortLifeAssetsReport(G_CURRENCY* client, long start, long end)
    : client_(client), start_(start), end_(end) {}

bool CShortLifeAssetsReport::printShortLifeAssetsReport(RP_INIT_t* /*block*/) {
    const counted_ptr<CAssetCollection> assets = Assets(client_, start_, end_);
    if (!assets) return false;
    const std::uint16_t title = rp_columnset(0, kTitleSet, 0, 0, 2);
    const std::uint16_t rows = rp_columnset(0, kAssetSet, 0, 0, 2);
    Title(title, "Short life asset additions", start_, end_);
    double total = 0;
    bool any = false;
    for (int i = 0; i < assets->GetNumberOfAssets(); ++i) {
        const counted_ptr<CAsset> asset = assets->GetAsset(i);
        if (!asset || asset->GetPooled_flag() == 'Y' || !BoughtInPeriod(*asset, start_, end_)) continue;
        rp_selectset(rows);
        if (!any) {
            rp_print("@Cat/No.@Description@Date@Cost@Disposed@Proceeds\n", 1000, 1001, 1002, 1003, 1004, 1005);
            any = true;
        }
        const long disposed = asset->GetDisposal_date();
        const bool soldInPeriod = disposed != 0 && disposed <= end_;
        rp_print("@%s@%s@%s@%s@%s@%s\n", 1000, Number(*asset).c_str(), 1001, asset->GetDesc1().c_str(), 1002,
                 Date(asset->GetPurchase_date()).c_str(), 1003, Money(asset->GetPrice()).c_str(), 1004,
                 soldInPeriod ? Date(disposed).c_str() : "", 1005,
                 soldInPeriod ? Money(asset->GetDisposal_value()).c_str() : "");
        total += asset->GetPrice();
    }
    if (any) {
        rp_selectset(rows);
        rp_print("@Total short life additions@%s\n", 1001, 1003, Money(total).c_str());
    } else {
        rp_selectset(title);
        rp_print("No short life additions in the period\n");
    }
    rp_destroyset(rows, 0);
    rp_destroyset(title, 0);
    return true;
}
