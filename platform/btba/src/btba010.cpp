#include "btba/btba010.h"

#include <stdexcept>
#include <utility>

#include <cstring>

#include "bustax/datafile.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"

namespace {

constexpr const char* kSource = "btba010";
constexpr int kKeyLength = kBuildingsAllowancesKeyLength;

FileSpec Spec() {
    return bustax::OneKeyFileSpec(kBuildingsAllowancesRecordLength,
                                  {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned}});
}

void PackKey(unsigned char* key, std::uint32_t client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client, period, static_cast<std::uint32_t>(ctap)};
    std::memcpy(key, words, sizeof words);
}

double Get(const unsigned char* r, int offset) {
    double v;
    std::memcpy(&v, r + offset, sizeof v);
    return v;
}

void Put(unsigned char* r, int offset, double v) { std::memcpy(r + offset, &v, sizeof v); }

// The key of an asset's mark: {client, group, asset number}.
void PackAssetKey(unsigned char* key, std::uint32_t client, std::uint32_t group, std::uint32_t assetNo) {
    const std::uint32_t words[3] = {client, group, assetNo};
    std::memcpy(key, words, sizeof words);
}

}  // namespace

bool btba010_read_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, BuildingsAllowanceFigures* out) {
    if (out == nullptr) return false;
    *out = BuildingsAllowanceFigures{};
    KQ_FCB* fcb =
        bustax::OpenDataFile(kBuildingsAllowancesFile, kBuildingsAllowancesRecordLength, kKeyLength, false, kSource);
    if (fcb == nullptr) return false;
    PackKey(reinterpret_cast<unsigned char*>(fcb->key), clientNo, periodId, ctapNo);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    if (found) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        out->industrial_allowances = Get(r, 12);
        out->industrial_charges = Get(r, 20);
        out->agricultural_allowances = Get(r, 28);
        out->agricultural_charges = Get(r, 36);
        out->renovation_allowance = Get(r, 44);
        out->renovation_improvements = Get(r, 52);
        out->structures_allowance = Get(r, 60);
        out->structures_qualifying_expenditure = Get(r, 68);
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return found;
}

bool btba010_store_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                           const BuildingsAllowanceFigures& figures) {
    if (ctapNo < 1 || ctapNo > 4) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kBuildingsAllowancesFile, Spec(), kKeyLength, kSource);
    if (fcb == nullptr) return false;
    unsigned char r[kBuildingsAllowancesRecordLength] = {};
    PackKey(r, clientNo, periodId, ctapNo);
    Put(r, 12, figures.industrial_allowances);
    Put(r, 20, figures.industrial_charges);
    Put(r, 28, figures.agricultural_allowances);
    Put(r, 36, figures.agricultural_charges);
    Put(r, 44, figures.renovation_allowance);
    Put(r, 52, figures.renovation_improvements);
    Put(r, 60, figures.structures_allowance);
    Put(r, 68, figures.structures_qualifying_expenditure);
    std::memcpy(fcb->key, r, kKeyLength);
    const int status = recordstore::UpdateOrInsert(
        fcb,
        [&](char*, bool) {
            std::memcpy(fcb->rec, r, sizeof r);
        },
        kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

int btba010_get_totals(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, void* totals) {
    if (totals == nullptr) return 0;
    unsigned char* t = static_cast<unsigned char*>(totals);
    std::memset(t, 0, kBtbaTotalsSize);
    BuildingsAllowanceFigures f;
    if (!btba010_read_figures(clientNo, periodId, ctapNo, &f)) return 0;
    Put(t, kBtbaTotalsIndustrialCharges, f.industrial_charges);
    Put(t, kBtbaTotalsIndustrialAllowances, f.industrial_allowances);
    Put(t, kBtbaTotalsAgriculturalCharges, f.agricultural_charges);
    Put(t, kBtbaTotalsAgriculturalAllowances, f.agricultural_allowances);
    Put(t, kBtbaTotalsIndustrialAllowancesFirst, f.industrial_allowances);
    Put(t, kBtbaTotalsAgriculturalAllowancesFirst, f.agricultural_allowances);
    return 1;
}

int btba010_get_BPRA_improvements(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, void* record) {
    if (record == nullptr) return 0;
    unsigned char* r = static_cast<unsigned char*>(record);
    std::memset(r, 0, kBtbaRenovationSize);
    BuildingsAllowanceFigures f;
    if (!btba010_read_figures(clientNo, periodId, ctapNo, &f)) return 0;
    Put(r, kBtbaRenovationImprovements, f.renovation_improvements);
    Put(r, kBtbaRenovationAllowance, f.renovation_allowance);
    return 1;
}

void StructuresAndBuildingsAllowanceWrapper::Populate() {
    BuildingsAllowanceFigures f;
    const bool found = btba010_read_figures(client_no_, period_id_, ctap_no_, &f);
    wda_total_ = found ? f.structures_allowance : 0.0;
    qualifying_expenditure_ = found ? f.structures_qualifying_expenditure : 0.0;
}

bool btba010_check_residue_cf(const BTBA_CLIENT_BLOCK* block, int, int) { return block != nullptr; }
bool btba010_do_legacy_totals_exist(std::uint32_t, int) { return false; }

int btba010_has_ba_data(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo) {
    KQ_FCB* fcb = bustax::OpenDataFile(kBuildingsAllowanceAssetsFile, kBuildingsAllowanceAssetsRecordLength,
                                       kBuildingsAllowanceAssetsKeyLength, false, kSource);
    if (fcb == nullptr) return 0;
    PackAssetKey(reinterpret_cast<unsigned char*>(fcb->key), clientNo, group, assetNo);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    _btclose(&fcb, kSource, __LINE__, 0);
    return found ? 1 : 0;
}

bool btba010_mark_ba_asset(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo) {
    const FileSpec spec = bustax::OneKeyFileSpec(
        kBuildingsAllowanceAssetsRecordLength,
        {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned}});
    KQ_FCB* fcb =
        bustax::OpenOrCreateDataFile(kBuildingsAllowanceAssetsFile, spec, kBuildingsAllowanceAssetsKeyLength, kSource);
    if (fcb == nullptr) return false;
    unsigned char r[kBuildingsAllowanceAssetsRecordLength] = {};
    PackAssetKey(r, clientNo, group, assetNo);
    std::memcpy(fcb->key, r, kBuildingsAllowanceAssetsKeyLength);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char*, bool) { std::memcpy(fcb->rec, r, sizeof r); }, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

namespace {
std::string& ScreenFailure() {
    static std::string message;
    return message;
}
}  // namespace

std::vector<StructuresAndBuildingsAllowanceWrapper::ShownScreen>& StructuresAndBuildingsAllowanceWrapper::ShownScreens() {
    static std::vector<ShownScreen> shown;
    return shown;
}

void StructuresAndBuildingsAllowanceWrapper::SetFailure(std::string message) { ScreenFailure() = std::move(message); }

bool StructuresAndBuildingsAllowanceWrapper::ShowBusinessAllowance(long page, long field, int extra) {
    if (!ScreenFailure().empty()) throw std::runtime_error(ScreenFailure());
    if (client_no_ == 0 || ctap_no_ < 1 || ctap_no_ > 4)
        throw std::runtime_error("no client and CTAP to show the structures and buildings allowance of");
    ShownScreens().push_back(ShownScreen{client_no_, period_id_, ctap_no_, page, field, extra});
    return true;
}

int building_allowance_check_bfwd_required(const BTBA_CLIENT_BLOCK* /*block*/, int /*mode*/) { return 0; }
