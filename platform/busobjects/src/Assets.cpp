#include "busobjects/Assets.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "recordstore/btrieve.h"
#include "recordstore/changes.h"

#include "store.h"

namespace {

using busobjects::detail::Layout;

Layout AssetLayout() { return Layout{kAssetFile, kAssetRecordLength, {0, 4, 8, 0}, {4, 4, 4, 0}, 3}; }
Layout AssetPeriodLayout() {
    return Layout{kAssetPeriodFile, kAssetPeriodRecordLength, {0, 4, 8, 12}, {4, 4, 4, 4}, 4};
}

template <class T>
void Put(unsigned char* r, int at, T v) {
    std::memcpy(r + at, &v, sizeof v);
}
template <class T>
T Get(const unsigned char* r, int at) {
    T v;
    std::memcpy(&v, r + at, sizeof v);
    return v;
}

// A text field of `width` bytes: UTF-8 cut at a character boundary, NUL-ended.
void PutText(unsigned char* r, int at, int width, const std::string& text) {
    std::size_t n = std::min(text.size(), std::size_t(width - 1));
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(r + at, text.data(), n);
}
std::string GetText(const unsigned char* r, int at, int width) {
    const char* p = reinterpret_cast<const char*>(r + at);
    return std::string(p, strnlen(p, std::size_t(width)));
}

constexpr int kAssetDescriptionWidth = 51;
constexpr int kFiguresAt = 40;

void PackAsset(const PMCO_INT_REF& client, const AssetData& a, unsigned char* r) {
    Put<std::uint32_t>(r, 0, client.client_no);
    Put<std::uint32_t>(r, 4, a.group);
    Put<std::uint32_t>(r, 8, a.asset_no);
    Put<std::int32_t>(r, 12, a.purchase_date);
    Put<std::int32_t>(r, 16, a.disposal_date);
    Put<double>(r, 20, a.price);
    Put<double>(r, 28, a.disposal_value);
    Put<double>(r, 36, a.initial_wdv);
    const char flags[] = {a.pooled_flag, a.pool_type,          a.ca_exclude_flag, a.no_fya_flag,
                          a.fya100_flag, a.environ_friend_flag, a.do_not_apply_aia};
    std::memcpy(r + 44, flags, sizeof flags);
    Put<std::uint32_t>(r, 52, a.additional_flags);
    Put<std::uint32_t>(r, 56, a.multiple_trade_id);
    PutText(r, 60, kAssetDescriptionWidth, a.description);
}

AssetData UnpackAsset(const unsigned char* r) {
    AssetData a;
    a.group = Get<std::uint32_t>(r, 4);
    a.asset_no = Get<std::uint32_t>(r, 8);
    a.purchase_date = Get<std::int32_t>(r, 12);
    a.disposal_date = Get<std::int32_t>(r, 16);
    a.price = Get<double>(r, 20);
    a.disposal_value = Get<double>(r, 28);
    a.initial_wdv = Get<double>(r, 36);
    a.pooled_flag = char(r[44]);
    a.pool_type = char(r[45]);
    a.ca_exclude_flag = char(r[46]);
    a.no_fya_flag = char(r[47]);
    a.fya100_flag = char(r[48]);
    a.environ_friend_flag = char(r[49]);
    a.do_not_apply_aia = char(r[50]);
    a.additional_flags = Get<std::uint32_t>(r, 52);
    a.multiple_trade_id = Get<std::uint32_t>(r, 56);
    a.description = GetText(r, 60, kAssetDescriptionWidth);
    return a;
}

// The figures of an asset period in the record's order.
std::vector<double*> Figures(AssetPeriodData& p) {
    std::vector<double*> f{&p.wdv_bf, &p.wda};
    for (double& v : p.wda_ctap) f.push_back(&v);
    f.push_back(&p.add_value);
    for (double& v : p.add_ctap) f.push_back(&v);
    f.push_back(&p.disp);
    f.push_back(&p.aia);
    for (double& v : p.aia_ctap) f.push_back(&v);
    f.push_back(&p.addfya100);
    f.push_back(&p.fya100);
    return f;
}

void PackAssetPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, const AssetPeriodData& p,
                     unsigned char* r) {
    Put<std::uint32_t>(r, 0, client.client_no);
    Put<std::uint32_t>(r, 4, periodId);
    Put<std::uint32_t>(r, 8, p.group);
    Put<std::uint32_t>(r, 12, p.asset_no);
    std::memcpy(r + 16, p.chart_code, sizeof p.chart_code);
    r[20] = 0;
    r[21] = static_cast<unsigned char>(p.trans_to_pool);
    r[22] = static_cast<unsigned char>(p.disp_flag);
    r[23] = static_cast<unsigned char>(p.add_flag);
    Put<std::int32_t>(r, 24, p.trans_ctap);
    Put<std::int32_t>(r, 28, p.flags);
    Put<std::int32_t>(r, 32, p.environ_friend);
    r[36] = static_cast<unsigned char>(p.applies_at_ten);
    AssetPeriodData copy = p;
    int at = kFiguresAt;
    for (double* v : Figures(copy)) {
        Put<double>(r, at, *v);
        at += 8;
    }
}

AssetPeriodData UnpackAssetPeriod(const unsigned char* r) {
    AssetPeriodData p;
    p.group = Get<std::uint32_t>(r, 8);
    p.asset_no = Get<std::uint32_t>(r, 12);
    std::memcpy(p.chart_code, r + 16, sizeof p.chart_code);
    p.chart_code[4] = 0;
    p.trans_to_pool = char(r[21]);
    p.disp_flag = char(r[22]);
    p.add_flag = char(r[23]);
    p.trans_ctap = Get<std::int32_t>(r, 24);
    p.flags = Get<std::int32_t>(r, 28);
    p.environ_friend = Get<std::int32_t>(r, 32);
    p.applies_at_ten = char(r[36]);
    int at = kFiguresAt;
    for (double* v : Figures(p)) {
        *v = Get<double>(r, at);
        at += 8;
    }
    return p;
}

static_assert(kFiguresAt + 19 * 8 == kAssetPeriodRecordLength, "asset period figures fill the record");
static_assert(60 + kAssetDescriptionWidth <= kAssetRecordLength, "asset description fits the record");

}  // namespace

double CAsset::GetLimitedDisposalValue() const { return std::min(d_.disposal_value, d_.price); }

bool CAsset::IsExpensiveCar() const {
    return d_.pool_type == 'M' && d_.pooled_flag != 'Y' && d_.price > kExpensiveCarLimit;
}

counted_ptr<CAsset> CAssetCollection::GetAsset(int index) const {
    return index >= 0 && index < GetNumberOfAssets() ? assets_[std::size_t(index)] : nullptr;
}

counted_ptr<CAsset> CAssetCollection::GetAsset(std::uint32_t group, std::uint32_t assetNo) const {
    for (const auto& a : assets_)
        if (a && a->GetGroup() == group && a->GetAssetNo() == assetNo) return a;
    return nullptr;
}

counted_ptr<CAssetPeriod> CAssetPeriodCollection::GetAssetPeriod(int index) const {
    return index >= 0 && index < GetNumberOfAssetPeriods() ? periods_[std::size_t(index)] : nullptr;
}

counted_ptr<CAssetPeriod> CAssetPeriodCollection::GetAssetPeriod(std::uint32_t group, std::uint32_t assetNo) const {
    for (const auto& p : periods_)
        if (p && p->GetGroupNo() == group && p->GetAssetNo() == assetNo) return p;
    return nullptr;
}

namespace busobjects {

namespace {

// The collections read while no record file has changed (recordstore::WriteGeneration) and within the same load
// (recordstore::ValuesReadOnceEpoch): the computation asks for the same ones again and again. Assets and asset
// periods cannot be changed through a collection, so each caller gets its own collection of the same objects.
template <typename Key, typename Collection>
class CollectionCache {
public:
    counted_ptr<Collection> Find(const Key& key) {
        Refresh();
        auto it = kept_.find(key);
        return it == kept_.end() ? nullptr : std::make_shared<Collection>(*it->second);
    }
    void Keep(const Key& key, const counted_ptr<Collection>& collection) {
        Refresh();
        // Nothing is kept outside a load, nor what a write batch may still roll back.
        if (epoch_ == 0 || recordstore::InWriteBatch()) return;
        if (kept_.size() >= 64) kept_.clear();
        kept_[key] = std::make_shared<Collection>(*collection);
    }

private:
    void Refresh() {
        const std::uint64_t generation = recordstore::WriteGeneration();
        const std::uint64_t epoch = recordstore::ValuesReadOnceEpoch();
        if (generation == generation_ && epoch == epoch_) return;
        kept_.clear();
        generation_ = generation;
        epoch_ = epoch;
    }
    std::map<Key, counted_ptr<Collection>> kept_;
    std::uint64_t generation_ = 0;
    std::uint64_t epoch_ = 0;
};

}  // namespace

counted_ptr<CAssetCollection> GetAssetCollection(const PMCO_INT_REF& client, long start, long end, bool allAssets) {
    using Key = std::tuple<std::uint8_t, std::uint32_t, long, long, bool>;
    static CollectionCache<Key, CAssetCollection> cache;
    const std::uint8_t kind = client.kind;  // copied out of the packed client key
    const std::uint32_t number = client.client_no;
    const Key cacheKey{kind, number, start, end, allAssets};
    if (auto kept = cache.Find(cacheKey)) return kept;
    auto out = std::make_shared<CAssetCollection>();
    const std::uint32_t key[3] = {client.client_no, 0, 0};
    const bool whole = detail::ReadEachRecord(AssetLayout(), key, 4, [&](const unsigned char* r) {
        AssetData a = UnpackAsset(r);
        if (!allAssets) {
            if (a.purchase_date > end) return;
            if (a.disposal_date != 0 && a.disposal_date < start) return;
        }
        out->Add(std::make_shared<CAsset>(std::move(a)));
    });
    if (whole) cache.Keep(cacheKey, out);
    return out;
}

counted_ptr<CAssetPeriodCollection> GetAssetPeriodCollection(const PMCO_INT_REF& client, const char* chartCode,
                                                             std::uint32_t periodId) {
    using Key = std::tuple<std::uint8_t, std::uint32_t, std::string, std::uint32_t>;
    static CollectionCache<Key, CAssetPeriodCollection> cache;
    const bool anyChart = chartCode == nullptr || chartCode[0] == 0;
    const std::uint8_t kind = client.kind;  // copied out of the packed client key
    const std::uint32_t number = client.client_no;
    const Key cacheKey{kind, number, anyChart ? std::string() : std::string(chartCode, strnlen(chartCode, 4)), periodId};
    if (auto kept = cache.Find(cacheKey)) return kept;
    auto out = std::make_shared<CAssetPeriodCollection>();
    const std::uint32_t key[4] = {client.client_no, periodId, 0, 0};
    const bool whole = detail::ReadEachRecord(AssetPeriodLayout(), key, 8, [&](const unsigned char* r) {
        AssetPeriodData p = UnpackAssetPeriod(r);
        if (!anyChart && std::strncmp(p.chart_code, chartCode, 4) != 0) return;
        out->Add(std::make_shared<CAssetPeriod>(p));
    });
    if (whole) cache.Keep(cacheKey, out);
    return out;
}

bool StoreAsset(const PMCO_INT_REF& client, const AssetData& asset) {
    if (asset.group == 0 || asset.asset_no == 0) return false;
    unsigned char r[kAssetRecordLength] = {};
    PackAsset(client, asset, r);
    return detail::StoreRecord(AssetLayout(), r, r);
}

bool StoreAssetPeriod(const PMCO_INT_REF& client, std::uint32_t periodId, const AssetPeriodData& period) {
    if (period.group == 0 || period.asset_no == 0) return false;
    unsigned char r[kAssetPeriodRecordLength] = {};
    PackAssetPeriod(client, periodId, period, r);
    return detail::StoreRecord(AssetPeriodLayout(), r, r);
}

}  // namespace busobjects
