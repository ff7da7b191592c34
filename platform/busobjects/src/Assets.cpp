#include "busobjects/Assets.h"
#include "busobjects/MotorCars.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <functional>
#include <tuple>
#include <vector>

#include "bustax/assetfiles.h"
#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/recordrules.h"
#include "recordstore/tld.h"
#include "sharedtypes/bytes.h"
#include "taxdata/CapitalAllowanceRates.h"
#include "taxdata/LegislationDates.h"

namespace {

constexpr const char* kSource = "busobjects Assets";

std::string Cut(const std::string& text, int width) {
    std::string out(static_cast<std::size_t>(width), '\0');
    strncpy2(out.data(), text.c_str(), width);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A text member of a packed record: copied bounded, zero-ended and cut at a whole character.
template <std::size_t N>
void PutText(char (&field)[N], const std::string& text) {
    strncpy2(field, text.c_str(), static_cast<int>(N));
}
template <std::size_t N>
std::string GetText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// The client asset file of a chart, opened for reading or (created when missing) for writing. Null when there is
// none.
KQ_FCB* OpenClientAssets(const char* chart, bool write) {
    const std::string name = bustax::ClientAssetFileName(chart);
    if (name.empty()) return nullptr;
    if (!write)
        return bustax::OpenDataFile(name.c_str(), kClientAssetRecordLength, kClientAssetKeyLength, false, kSource);
    const recordstore::KnownFile* known = recordstore::FindKnownFile(name.c_str());
    if (known == nullptr) return nullptr;
    return bustax::OpenOrCreateDataFile(name.c_str(), known->spec, kClientAssetKeyLength, kSource);
}

KQ_FCB* OpenAssetPeriods(bool write) {
    if (!write)
        return bustax::OpenDataFile(kAssetPeriodTableFile, kAssetPeriodTableRecordLength, kAssetPeriodTableKeyLength,
                                    false, kSource);
    const recordstore::KnownFile* known = recordstore::FindKnownFile(kAssetPeriodTableFile);
    if (known == nullptr) return nullptr;
    return bustax::OpenOrCreateDataFile(kAssetPeriodTableFile, known->spec, kAssetPeriodTableKeyLength, kSource);
}

// Inserts the record of `fields` or, when `findKey` finds one, merges the fields into it.
bool Store(KQ_FCB* fcb, const TLD_DESC& desc, const FAC_ROW* fields, const std::function<void(char*)>& setKey,
           int keyNumber) {
    KQ_TCB tcb;
    tcb.fcb = fcb;
    tcb.desc = &desc;
    std::memset(fcb->key, 0, fcb->key_length);
    setKey(fcb->key);
    // The key fields are in the table: the insert puts them into the record of zeros.
    return recordstore::UpdateOrInsertTyped(&tcb, keyNumber, fields, nullptr, kSource, __LINE__) == kBsOk;
}

}  // namespace

namespace busobjects {

ASSET_MAIN_DATA ToAssetRecord(const AssetData& a, std::uint32_t clientNo) {
    ASSET_MAIN_DATA r{};
    r.record_kind = kAssetRecordKind;
    r.client_no = clientNo;
    r.group = a.group;
    r.asset_no = a.asset_no;
    r.purchase_date = a.purchase_date;
    r.price = a.price;
    r.disposal_date = a.disposal_date;
    r.lease_marker = a.lease_marker;
    r.disposal_value = a.disposal_value;
    PutText(r.desc1, a.description);
    PutText(r.desc2, a.desc2);
    r.wda_sdate = a.wda_sdate;
    r.initial_wdv = a.initial_wdv;
    r.pooled_flag = a.pooled_flag;
    r.pool_type = a.pool_type;
    PutText(r.make_model, a.make_model);
    r.fuel_type = a.fuel_type;
    r.co2 = a.co2;
    r.CAexclude_flag = a.ca_exclude_flag;
    r.no_fya_flag = a.no_fya_flag;
    r.fya100_flag = a.fya100_flag;
    r.environ_friend_flag = a.environ_friend_flag;
    r.do_not_apply_aia = a.do_not_apply_aia;
    r.additional_flags = a.additional_flags;
    r.price_fraction = a.price_fraction;
    r.full_price = a.full_price;
    r.disposal_fraction = a.disposal_fraction;
    r.full_disposal_value = a.full_disposal_value;
    r.multiple_trade_id = a.multiple_trade_id;
    r.ca_marks = a.ca_marks;
    return r;
}

AssetData FromAssetRecord(const ASSET_MAIN_DATA& r) {
    AssetData a;
    a.group = r.group;
    a.asset_no = r.asset_no;
    a.purchase_date = r.purchase_date;
    a.price = r.price;
    a.disposal_date = r.disposal_date;
    a.lease_marker = r.lease_marker;
    a.disposal_value = r.disposal_value;
    a.description = GetText(r.desc1);
    a.desc2 = GetText(r.desc2);
    a.wda_sdate = r.wda_sdate;
    a.initial_wdv = r.initial_wdv;
    a.pooled_flag = r.pooled_flag;
    a.pool_type = r.pool_type;
    a.make_model = GetText(r.make_model);
    a.fuel_type = r.fuel_type;
    a.co2 = r.co2;
    a.ca_exclude_flag = r.CAexclude_flag;
    a.no_fya_flag = r.no_fya_flag;
    a.fya100_flag = r.fya100_flag;
    a.environ_friend_flag = r.environ_friend_flag;
    a.do_not_apply_aia = r.do_not_apply_aia;
    a.additional_flags = r.additional_flags;
    a.price_fraction = r.price_fraction;
    a.full_price = r.full_price;
    a.disposal_fraction = r.disposal_fraction;
    a.full_disposal_value = r.full_disposal_value;
    a.multiple_trade_id = r.multiple_trade_id;
    a.ca_marks = r.ca_marks;
    return a;
}

ASSET_PERIOD_DATA ToAssetPeriodRecord(const AssetPeriodData& p, const char* chartCode, std::uint32_t periodId) {
    ASSET_PERIOD_DATA r{};
    if (chartCode != nullptr) strncpy2(r.code, std::string(chartCode, strnlen(chartCode, sizeof r.code)).c_str(), sizeof r.code);
    r.period = static_cast<std::int32_t>(periodId);
    r.group = static_cast<std::int32_t>(p.group);
    r.asset_no = static_cast<std::int32_t>(p.asset_no);
    r.wdv_bf = p.wdv_bf;
    r.wda = p.wda;
    r.wda_ctap1 = p.wda_ctap[0];
    r.wda_ctap2 = p.wda_ctap[1];
    r.wda_ctap3 = p.wda_ctap[2];
    r.wda_ctap4 = p.wda_ctap[3];
    r.add_value = p.add_value;
    r.add_ctap1 = p.add_ctap[0];
    r.add_ctap2 = p.add_ctap[1];
    r.add_ctap3 = p.add_ctap[2];
    r.add_ctap4 = p.add_ctap[3];
    r.disp = p.disp;
    r.trans_to_pool = p.trans_to_pool;
    r.trans_ctap = p.trans_ctap;
    r.disp_flag = p.disp_flag;
    r.pte = p.pte;
    r.ptef1 = p.ptef1;
    r.ptef2 = p.ptef2;
    r.add_flag = p.add_flag;
    r.flags = p.flags;
    r.environ_friend = p.environ_friend;
    r.addfya100 = p.addfya100;
    r.fya100 = p.fya100;
    r.aia = p.aia;
    r.aia_ctap1 = p.aia_ctap[0];
    r.aia_ctap2 = p.aia_ctap[1];
    r.aia_ctap3 = p.aia_ctap[2];
    r.aia_ctap4 = p.aia_ctap[3];
    r.applies_at_ten = p.applies_at_ten;
    return r;
}

AssetPeriodData FromAssetPeriodRecord(const ASSET_PERIOD_DATA& r) {
    AssetPeriodData p;
    p.group = static_cast<std::uint32_t>(r.group);
    p.asset_no = static_cast<std::uint32_t>(r.asset_no);
    strncpy2(p.chart_code, std::string(r.code, strnlen(r.code, sizeof r.code)).c_str(), sizeof p.chart_code);
    p.wdv_bf = r.wdv_bf;
    p.wda = r.wda;
    p.wda_ctap[0] = r.wda_ctap1;
    p.wda_ctap[1] = r.wda_ctap2;
    p.wda_ctap[2] = r.wda_ctap3;
    p.wda_ctap[3] = r.wda_ctap4;
    p.add_value = r.add_value;
    p.add_ctap[0] = r.add_ctap1;
    p.add_ctap[1] = r.add_ctap2;
    p.add_ctap[2] = r.add_ctap3;
    p.add_ctap[3] = r.add_ctap4;
    p.disp = r.disp;
    p.trans_to_pool = r.trans_to_pool;
    p.trans_ctap = r.trans_ctap;
    p.disp_flag = r.disp_flag;
    p.pte = r.pte;
    p.ptef1 = r.ptef1;
    p.ptef2 = r.ptef2;
    p.add_flag = r.add_flag;
    p.flags = r.flags;
    p.environ_friend = r.environ_friend;
    p.addfya100 = r.addfya100;
    p.fya100 = r.fya100;
    p.aia = r.aia;
    p.aia_ctap[0] = r.aia_ctap1;
    p.aia_ctap[1] = r.aia_ctap2;
    p.aia_ctap[2] = r.aia_ctap3;
    p.aia_ctap[3] = r.aia_ctap4;
    p.applies_at_ten = r.applies_at_ten;
    return p;
}

}  // namespace busobjects

void AssetCopy::CopyAssetToAssRec(const CAsset& asset, std::uint32_t clientNo) const {
    ass_rec = busobjects::ToAssetRecord(asset.Data(), clientNo);
}

void CAsset::SetDesc1(const std::string& text) { d_.description = Cut(text, kAssetDescriptionWidth); }
void CAsset::SetDesc2(const std::string& text) { d_.desc2 = Cut(text, kAssetDescriptionWidth); }
void CAsset::SetMakeModel(const std::string& text) { d_.make_model = Cut(text, kAssetMakeModelWidth); }

double CAsset::GetLimitedDisposalValue() const { return std::min(d_.disposal_value, d_.price); }

bool CAsset::IsExpensiveCar() const {
    return d_.pool_type == 'M' && d_.pooled_flag != 'Y' && d_.price > kExpensiveCarLimit;
}

bool CAsset::IsGreen(long start, long end) const {
    return d_.environ_friend_flag == 'Y' && d_.purchase_date >= start && d_.purchase_date <= end &&
           d_.purchase_date >= taxdata::kEnvironAllowanceStartDate && d_.purchase_date <= taxdata::kEnvironAllowanceEndDate;
}

bool CAsset::IsAssetAIAAdditions40Percent() const {
    return d_.pool_type == 'G' && d_.no_fya_flag != 'Y' && d_.do_not_apply_aia != 'Y' &&
           d_.purchase_date >= CDatesDEvu::CA2009LTDStartDate && d_.purchase_date <= CDatesDEvu::CA2009LTDEndDate;
}

bool CAsset::IsAssetCarWithCO2OverLimitInPeriod(long start, long end) const {
    if (d_.purchase_date < start || d_.purchase_date > end || d_.co2 < 0) return false;
    const bool car = d_.fuel_type != 0 || !d_.make_model.empty();
    if (!car || d_.purchase_date < CDatesDEvu::CA2009LTDStartDate) return false;
    double limit = 160;
    if (d_.purchase_date >= taxdata::DayNumber(2013, 4, 1)) limit = 130;
    if (d_.purchase_date >= taxdata::DayNumber(2018, 4, 1)) limit = 110;
    if (d_.purchase_date >= taxdata::DayNumber(2021, 4, 1)) limit = 50;
    return d_.co2 > limit;
}

bool IsMotorGroupDescription(const char* description) {
    if (description == nullptr) return false;
    std::string word;
    for (const char* p = description;; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c != '\0' && std::isalpha(c) != 0) {
            word += static_cast<char>(std::tolower(c));
            continue;
        }
        if (word == "motor" || word == "motors" || word == "car" || word == "cars" || word == "vehicle" ||
            word == "vehicles")
            return true;
        word.clear();
        if (c == '\0') return false;
    }
}

bool IsCarOfMotorCategory(bool motorCategory, long purchaseDate, char excludeFlag, std::uint32_t additionalFlags) {
    return motorCategory && purchaseDate >= CDatesDEvu::CA2009LTDStartDate && excludeFlag != 'Y' &&
           (additionalFlags & (kAssetCarRulesDoNotApply | kAssetZeroEmissionsGoodsVehicle)) == 0;
}

bool CAsset::IsCarUnderCO2Rules() const {
    const bool car = d_.fuel_type != 0 || !d_.make_model.empty();
    return car && d_.ca_exclude_flag != 'Y' && (d_.additional_flags & kAssetCarRulesDoNotApply) == 0 &&
           d_.purchase_date >= CDatesDEvu::CA2009LTDStartDate;
}

bool CAsset::HasIncorrectWDAFlags() const {
    return IsCarUnderCO2Rules() && (d_.pool_type == 'M' || d_.do_not_apply_aia != 'Y');
}

bool CAssetCollection::HasNewCapitalAllowanceAssetsFromFAR() const {
    for (const auto& a : assets_)
        if (a && a->IsNewFromRegister() && a->GetCAexclude_flag() != 'Y') return true;
    return false;
}

bool CAssetCollection::Rewrite(const std::function<bool(const CAsset&)>& which,
                               const std::function<void(AssetData&)>& edit) {
    bool ok = true;
    for (auto& a : assets_) {
        if (!a || !which(*a)) continue;
        AssetData d = a->Data();
        edit(d);
        if (stored_ && !busobjects::StoreAsset(client_, chart_.c_str(), d)) {
            ok = false;
            continue;
        }
        a = std::make_shared<CAsset>(std::move(d));
    }
    return ok;
}

bool CAssetCollection::ClearNewFlagFromAnyAssetsCreatedInFAR() {
    return Rewrite([](const CAsset& a) { return a.IsNewFromRegister(); },
                   [](AssetData& d) { d.ca_marks = static_cast<char>(d.ca_marks & ~kAssetMarkNewFromRegister); });
}

bool CAssetCollection::HasCarsWithIncorrectWDAFlags() const {
    for (const auto& a : assets_)
        if (a && a->HasIncorrectWDAFlags()) return true;
    return false;
}

bool CAssetCollection::FixCarsWithIncorrectWDAFlags() {
    return Rewrite([](const CAsset& a) { return a.HasIncorrectWDAFlags(); },
                   [](AssetData& d) {
                       if (d.pool_type == 'M') {
                           const CAsset car(d);
                           const bool over = d.co2 < 0 ||
                                             car.IsAssetCarWithCO2OverLimitInPeriod(d.purchase_date, d.purchase_date);
                           d.pool_type = over ? 'S' : 'G';
                       }
                       d.do_not_apply_aia = 'Y';
                       d.ca_marks = static_cast<char>(d.ca_marks | kAssetMarkWDAToRecalculate);
                   });
}

bool CAssetCollection::HasMotorVehiclesNeedingWDARecalculation() const {
    for (const auto& a : assets_)
        if (a && (a->GetCAMarks() & kAssetMarkWDAToRecalculate) != 0) return true;
    return false;
}

bool CAssetCollection::ClearWDARecalculationMarks() {
    return Rewrite([](const CAsset& a) { return (a.GetCAMarks() & kAssetMarkWDAToRecalculate) != 0; },
                   [](AssetData& d) { d.ca_marks = static_cast<char>(d.ca_marks & ~kAssetMarkWDAToRecalculate); });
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

counted_ptr<CAssetCollection> GetAssetCollection(const PMCO_INT_REF& client, const char* chartCode, long start,
                                                 long end, bool allAssets) {
    using Key = std::tuple<std::uint8_t, std::uint32_t, std::string, long, long, bool>;
    static CollectionCache<Key, CAssetCollection> cache;
    const std::uint8_t kind = client.kind;  // copied out of the packed client key
    const std::uint32_t number = client.client_no;
    const Key cacheKey{kind, number, chartCode == nullptr ? std::string() : std::string(chartCode, strnlen(chartCode, 4)),
                       start, end, allAssets};
    if (auto kept = cache.Find(cacheKey)) return kept;
    auto out = std::make_shared<CAssetCollection>(client, std::get<2>(cacheKey));
    bool whole = true;
    KQ_FCB* fcb = OpenClientAssets(chartCode, false);
    if (fcb == nullptr) return out;
    KQ_TCB tcb;
    tcb.fcb = fcb;
    tcb.desc = &bustax::ClientAssetDescriptor();
    ASSET_MAIN_DATA record{};
    const std::vector<FAC_ROW> fields = bustax::AssetMainFields(&record);
    // Key 1: {client, group, asset, kind, ...}.
    std::memset(fcb->key, 0, fcb->key_length);
    le::Put<std::uint32_t>(fcb->key, 0, client.client_no);
    int status = _bt(kBtGetGreaterEqual, fcb, 1, kSource, __LINE__, 0);
    for (; status == kBsOk && le::Take<std::uint32_t>(fcb->rec, 4) == client.client_no;
         status = _bt(kBtGetNext, fcb, 1, kSource, __LINE__, 0)) {
        if (le::Take<std::uint32_t>(fcb->rec, 0) != kAssetRecordKind) continue;
        if (get_fac2(&tcb, fields.data()) != 0) {
            _exbt_error(kBsNotARecordFile, fcb, 0, kSource, __LINE__);
            whole = false;
            continue;
        }
        AssetData a = FromAssetRecord(record);
        if (!allAssets) {
            if (a.purchase_date > end) continue;
            if (a.disposal_date != 0 && a.disposal_date < start) continue;
        }
        out->Add(std::make_shared<CAsset>(std::move(a)));
    }
    // A walk that stopped on anything but the end of the file read the collection only in part.
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) whole = false;
    _btclose(&fcb, kSource, __LINE__, 0);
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
    if (!bustax::IsValidChartCode(chartCode)) return out;
    bool whole = true;
    KQ_FCB* fcb = OpenAssetPeriods(false);
    if (fcb == nullptr) return out;
    KQ_TCB tcb;
    tcb.fcb = fcb;
    tcb.desc = &bustax::AssetPeriodTableDescriptor();
    ASSET_PERIOD_DATA record{};
    const std::vector<FAC_ROW> fields = bustax::AssetPeriodFields(&record);
    char code[5] = {};
    strncpy2(code, chartCode, sizeof code);
    std::memset(fcb->key, 0, fcb->key_length);
    std::memcpy(fcb->key, code, sizeof code);
    le::Put<std::uint32_t>(fcb->key, 5, periodId);
    int status = _bt(kBtGetGreaterEqual, fcb, 0, kSource, __LINE__, 0);
    for (; status == kBsOk && std::memcmp(fcb->rec, code, sizeof code) == 0 &&
         le::Take<std::uint32_t>(fcb->rec, 5) == periodId;
         status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0)) {
        if (get_fac2(&tcb, fields.data()) != 0) {
            _exbt_error(kBsNotARecordFile, fcb, 0, kSource, __LINE__);
            whole = false;
            continue;
        }
        out->Add(std::make_shared<CAssetPeriod>(FromAssetPeriodRecord(record)));
    }
    if (status != kBsOk && status != kBsEndOfFile && status != kBsKeyNotFound) whole = false;
    _btclose(&fcb, kSource, __LINE__, 0);
    if (whole) cache.Keep(cacheKey, out);
    return out;
}

bool StoreAsset(const PMCO_INT_REF& client, const char* chartCode, const AssetData& asset) {
    if (asset.group == 0 || asset.asset_no == 0 || !bustax::IsValidChartCode(chartCode)) return false;
    KQ_FCB* fcb = OpenClientAssets(chartCode, true);
    if (fcb == nullptr) return false;
    ASSET_MAIN_DATA record = ToAssetRecord(asset, client.client_no);
    const std::vector<FAC_ROW> fields = bustax::AssetMainFields(&record);
    const bool ok = Store(fcb, bustax::ClientAssetDescriptor(), fields.data(), [&](char* k) {
        le::Put<std::uint32_t>(k, 0, kAssetRecordKind);
        le::Put<std::uint32_t>(k, 4, client.client_no);
        le::Put<std::uint32_t>(k, 8, asset.group);
        le::Put<std::uint32_t>(k, 12, asset.asset_no);
    }, 0);
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

bool StoreAssetPeriod(const PMCO_INT_REF& /*client*/, std::uint32_t periodId, const AssetPeriodData& period) {
    const std::string chart(period.chart_code, strnlen(period.chart_code, sizeof period.chart_code));
    if (period.group == 0 || period.asset_no == 0 || !bustax::IsValidChartCode(chart.c_str())) return false;
    KQ_FCB* fcb = OpenAssetPeriods(true);
    if (fcb == nullptr) return false;
    ASSET_PERIOD_DATA record = ToAssetPeriodRecord(period, chart.c_str(), periodId);
    const std::vector<FAC_ROW> fields = bustax::AssetPeriodFields(&record);
    const bool ok = Store(fcb, bustax::AssetPeriodTableDescriptor(), fields.data(), [&](char* k) {
        std::memcpy(k, record.code, sizeof record.code);
        le::Put<std::uint32_t>(k, 5, periodId);
        le::Put<std::uint32_t>(k, 9, period.group);
        le::Put<std::uint32_t>(k, 13, period.asset_no);
    }, 0);
    _btclose(&fcb, kSource, __LINE__, 0);
    return ok;
}

}  // namespace busobjects
