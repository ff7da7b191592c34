/*
 * Keeps one record of buildings allowance figures for each client, period and CTAP, and a separate
 * file of marks for assets. The figures file has two layouts: reading accepts either, while
 * storing first converts an earlier file to the current one. The totals, the renovation figures
 * and Populate all go through btba010_read_figures, so they share its answer of zeros when nothing
 * is found. The wrapper's methods at the end run the structures screen and turn its failures into
 * exceptions, using a failure message and a list of shown screens that are shared by all wrappers.
 */
#include "btba/btba010.h"
#include "totals_record.h"

#include "StructuresForm.h"

#include <stdexcept>
#include <utility>

#include <cstring>

#include "bustax/datafile.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/recordrules.h"
#include "structures.h"

namespace {

constexpr const char* kSource = "btba010";
constexpr int kKeyLength = kBuildingsAllowancesKeyLength;

FileSpec Spec() { return btba010_file_spec(kBuildingsAllowancesRecordLength); }

// The same twelve bytes serve as the search key and as the start of the record, so the order
// client, period, CTAP has to match the segments in btba010_file_spec.
void PackKey(unsigned char* key, std::uint32_t client, std::uint32_t period, int ctap) {
    const std::uint32_t words[3] = {client, period, static_cast<std::uint32_t>(ctap)};
    std::memcpy(key, words, sizeof words);
}

// Copied byte by byte because offsets such as 12 and 20 are not multiples of eight, where a double
// could not be read directly through a pointer.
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

namespace {

// Opens kelvbtba.kql with records of `recordLength` bytes; the record store's status, unreported.
int OpenFigures(int recordLength, bool write, KQ_FCB** fcb) {
    *fcb = nullptr;
    // The record length asked for matters: callers open with the current length and take
    // kBsDataBufferLength to mean that the file has the earlier layout.
    return _btopen(fcb, 0, 0, recordLength, kKeyLength, GetDBPath(0, nullptr, 0, 0), kBuildingsAllowancesFile,
                   owner, write ? kBtModeNormal : kBtModeReadOnly, kSource, __LINE__, 0);
}

// A failure of the file that is not "there is no file", as the record store reports its own.
void ReportFailure(int status, int operation) {
    // A control block made up for the report, since the real one was never opened or is already
    // closed when this is called.
    KQ_FCB note;
    std::strncpy(note.file_name, kBuildingsAllowancesFile, sizeof note.file_name - 1);
    note.last_status = status;
    note.last_operation = operation;
    _exbt_error(status, &note, 0, kSource, __LINE__);
}

// The figures of a record of either layout: the written-down values stand only in a record of the current one.
void Unpack(const unsigned char* r, int recordLength, BuildingsAllowanceFigures* out) {
    *out = BuildingsAllowanceFigures{};
    // These offsets are repeated in btba010_pack_record, and the two have to change together.
    out->industrial_allowances = Get(r, 12);
    out->industrial_charges = Get(r, 20);
    out->agricultural_allowances = Get(r, 28);
    out->agricultural_charges = Get(r, 36);
    out->renovation_allowance = Get(r, 44);
    out->renovation_improvements = Get(r, 52);
    out->structures_allowance = Get(r, 60);
    out->structures_qualifying_expenditure = Get(r, 68);
    // The eight figures above end at byte 76 (12 + 8 × 8). An earlier record has nothing beyond
    // them, so its written-down values stay at the 0 set on entry.
    if (recordLength < kBuildingsAllowancesRecordLength) return;
    out->industrial_wdv_brought_forward = Get(r, 76);
    out->industrial_wdv_carried_forward = Get(r, 84);
    out->agricultural_wdv_brought_forward = Get(r, 92);
    out->agricultural_wdv_carried_forward = Get(r, 100);
}

// Holds the figures unpacked, so that they outlast the file they came from while it is recreated.
struct EarlierRecord {
    std::uint32_t client;
    std::uint32_t period;
    std::uint32_t ctap;
    BuildingsAllowanceFigures figures;
};

// Every record of a file of the earlier layout, in key order. kBsOk, or the status of the failed open or read.
int ReadEarlierRecords(std::vector<EarlierRecord>* records) {
    KQ_FCB* fcb = nullptr;
    int status = OpenFigures(kBuildingsAllowancesEarlierRecordLength, false, &fcb);
    if (status != kBsOk) return status;
    std::memset(fcb->key, 0, kKeyLength);
    status = _bt(kBtGetFirst, fcb, 0, kSource, __LINE__, 0);
    while (status == kBsOk) {
        const unsigned char* r = reinterpret_cast<const unsigned char*>(fcb->rec);
        EarlierRecord e{};
        std::memcpy(&e.client, r, 4);
        std::memcpy(&e.period, r + 4, 4);
        std::memcpy(&e.ctap, r + 8, 4);
        Unpack(r, kBuildingsAllowancesEarlierRecordLength, &e.figures);
        records->push_back(e);
        status = _bt(kBtGetNext, fcb, 0, kSource, __LINE__, 0);
    }
    // Closed before the caller goes on to recreate the same file.
    _btclose(&fcb, kSource, __LINE__, 0);
    // Running off the end is how a complete read finishes. Any other status means the list is only
    // part of the file, and rebuilding from it would lose the rest.
    return status == kBsEndOfFile ? kBsOk : status;
}

// Recreates the file in the current layout and stores the records, inside the write batch in hand.
int RebuildInBatch(const std::vector<EarlierRecord>& records) {
    int status = bustax::CreateDataFile(kBuildingsAllowancesFile, Spec(), true, kSource, 0);
    if (status != kBsOk) return status;
    KQ_FCB* fcb = nullptr;
    status = OpenFigures(kBuildingsAllowancesRecordLength, true, &fcb);
    if (status != kBsOk) return status;
    for (const EarlierRecord& e : records) {
        // Packed at the current length; the written-down values, which the earlier layout did not
        // have, are written as 0.
        btba010_pack_record(reinterpret_cast<unsigned char*>(fcb->rec), kBuildingsAllowancesRecordLength, e.client,
                            e.period, static_cast<int>(e.ctap), e.figures);
        fcb->data_length = fcb->record_length;
        status = _bt(kBtInsert, fcb, 0, kSource, __LINE__, 0);
        // Stops at the first failed insert and still closes the file; the status returned makes
        // the batch's owner undo the emptying.
        if (status != kBsOk) break;
    }
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

}  // namespace

// One key of three unsigned segments, which sorts the records by client, then period, then CTAP.
// The record length is left to the caller because there are two layouts.
FileSpec btba010_file_spec(int recordLength) {
    return bustax::OneKeyFileSpec(recordLength,
                                  {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned}});
}

// Writes exactly `recordLength` bytes, so the buffer must hold that many, and the length must be
// at least the 76 bytes that the key and the first eight figures fill.
void btba010_pack_record(unsigned char* r, int recordLength, std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                         const BuildingsAllowanceFigures& f) {
    // Clears the whole record first, so no byte is left holding what the buffer had before.
    std::memset(r, 0, static_cast<std::size_t>(recordLength));
    PackKey(r, clientNo, periodId, ctapNo);
    Put(r, 12, f.industrial_allowances);
    Put(r, 20, f.industrial_charges);
    Put(r, 28, f.agricultural_allowances);
    Put(r, 36, f.agricultural_charges);
    Put(r, 44, f.renovation_allowance);
    Put(r, 52, f.renovation_improvements);
    Put(r, 60, f.structures_allowance);
    Put(r, 68, f.structures_qualifying_expenditure);
    if (recordLength < kBuildingsAllowancesRecordLength) return;
    Put(r, 76, f.industrial_wdv_brought_forward);
    Put(r, 84, f.industrial_wdv_carried_forward);
    Put(r, 92, f.agricultural_wdv_brought_forward);
    Put(r, 100, f.agricultural_wdv_carried_forward);
}

int btba010_upgrade_figures_file() {
    KQ_FCB* fcb = nullptr;
    // Opened just for the status, which tells the layout, and closed again at once.
    int status = OpenFigures(kBuildingsAllowancesRecordLength, true, &fcb);
    _btclose(&fcb, kSource, __LINE__, 0);
    // No file counts as up to date: btba010_store_figures creates it in the current layout.
    if (status == kBsOk || status == kBsFileNotFound) return kBsOk;
    if (status != kBsDataBufferLength) {
        ReportFailure(status, kBtOpen);
        return status;
    }
    std::vector<EarlierRecord> records;
    // All records are in memory before the file is touched, so a failed read leaves it as it was.
    status = ReadEarlierRecords(&records);
    if (status != kBsOk) {
        ReportFailure(status, kBtGetNext);
        return status;
    }
    // The file is emptied and filled again in one transaction: the import's batch when one is open (its failure
    // then puts every file back), else a batch of its own, rolled back on any failure.
    const bool ownBatch = !recordstore::InWriteBatch();
    if (ownBatch) {
        status = recordstore::BeginWriteBatch();
        if (status != kBsOk) {
            ReportFailure(status, kBtInsert);
            return status;
        }
    }
    status = RebuildInBatch(records);
    if (ownBatch) {
        const int ended = recordstore::EndWriteBatch(status == kBsOk);
        // The status of ending the batch counts only after a successful rebuild; otherwise it
        // would hide the error that caused the rollback.
        if (status == kBsOk) status = ended;
    }
    if (status != kBsOk) ReportFailure(status, kBtInsert);
    return status;
}

// False covers both "no such record" and a failure, which is reported here. The figures are 0 in
// either case, provided `out` is not null.
bool btba010_read_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, BuildingsAllowanceFigures* out) {
    if (out == nullptr) return false;
    *out = BuildingsAllowanceFigures{};
    // Follows the layout that did open, because Unpack needs it to know where the record stops.
    int recordLength = kBuildingsAllowancesRecordLength;
    KQ_FCB* fcb = nullptr;
    int status = OpenFigures(recordLength, false, &fcb);
    if (status == kBsDataBufferLength) {  // a data folder not yet written to since the written-down values came
        recordLength = kBuildingsAllowancesEarlierRecordLength;
        status = OpenFigures(recordLength, false, &fcb);
    }
    if (status == kBsFileNotFound) return false;  // no file: no figures
    if (status != kBsOk) {
        ReportFailure(status, kBtOpen);
        return false;
    }
    PackKey(reinterpret_cast<unsigned char*>(fcb->key), clientNo, periodId, ctapNo);
    status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) Unpack(reinterpret_cast<const unsigned char*>(fcb->rec), recordLength, out);
    _btclose(&fcb, kSource, __LINE__, 0);
    // A missing key is an ordinary answer and is not reported.
    if (status != kBsOk && status != kBsKeyNotFound) ReportFailure(status, kBtGetEqual);
    return status == kBsOk;
}

bool btba010_store_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                           const BuildingsAllowanceFigures& figures) {
    // A CTAP number outside 1 to 4 is refused before any file is opened or created.
    if (ctapNo < 1 || ctapNo > 4) return false;
    // Has to come before the open below, which asks for the current layout. Inside a caller's
    // batch, such as the one in Keep, the conversion becomes part of that batch.
    if (btba010_upgrade_figures_file() != kBsOk) return false;
    KQ_FCB* fcb = bustax::OpenOrCreateDataFile(kBuildingsAllowancesFile, Spec(), kKeyLength, kSource);
    if (fcb == nullptr) return false;
    // Packed apart from the file's own buffer and copied in by the callback. The whole record is
    // replaced, so a caller that means to change one figure must first read the others.
    unsigned char r[kBuildingsAllowancesRecordLength];
    btba010_pack_record(r, kBuildingsAllowancesRecordLength, clientNo, periodId, ctapNo, figures);
    // The key is the start of the packed record, so the two cannot differ.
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
    BuildingsAllowanceFigures f;
    if (!btba010_read_figures(clientNo, periodId, ctapNo, &f)) {
        // Cleared here so that the caller's block, which must have kBtbaTotalsSize bytes, holds
        // zeros and not old contents when 0 is returned.
        std::memset(totals, 0, kBtbaTotalsSize);
        return 0;
    }
    btba::WriteTotalsRecord(f, static_cast<unsigned char*>(totals));
    return 1;
}

int btba010_get_BPRA_improvements(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, void* record) {
    if (record == nullptr) return 0;
    unsigned char* r = static_cast<unsigned char*>(record);
    // Cleared before the read, so a return of 0 leaves zeros in the record.
    std::memset(r, 0, kBtbaRenovationSize);
    BuildingsAllowanceFigures f;
    if (!btba010_read_figures(clientNo, periodId, ctapNo, &f)) return 0;
    Put(r, kBtbaRenovationImprovements, f.renovation_improvements);
    Put(r, kBtbaRenovationAllowance, f.renovation_allowance);
    return 1;
}

// Zeros stand for a CTAP without figures as well as for a failed read; no exception is thrown,
// unlike in GetStructuresAndBuildingsList.
void StructuresAndBuildingsAllowanceWrapper::Populate() {
    BuildingsAllowanceFigures f;
    const bool found = btba010_read_figures(client_no_, period_id_, ctap_no_, &f);
    wda_total_ = found ? f.structures_allowance : 0.0;
    qualifying_expenditure_ = found ? f.structures_qualifying_expenditure : 0.0;
}

void StructuresAndBuildingsAllowanceWrapper::GetStructuresAndBuildingsList(
    std::vector<StructuresAndBuildingsDetailsWrapper>& list) const {
    std::string failure;
    // A failed read is thrown, so that it is not mistaken for a CTAP that has no structures.
    if (!btba010_read_structures(client_no_, period_id_, ctap_no_, &list, &failure)) throw std::runtime_error(failure);
}

bool btba010_check_residue_cf(const BTBA_CLIENT_BLOCK* block, int, int) { return block != nullptr; }
bool btba010_do_legacy_totals_exist(std::uint32_t, int) { return false; }

// The mark is the mere presence of a record under the asset's key. No file, no record and a failed
// read all give 0, and the file is not created by asking.
int btba010_has_ba_data(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo) {
    KQ_FCB* fcb = bustax::OpenDataFile(kBuildingsAllowanceAssetsFile, kBuildingsAllowanceAssetsRecordLength,
                                       kBuildingsAllowanceAssetsKeyLength, false, kSource);
    if (fcb == nullptr) return 0;
    PackAssetKey(reinterpret_cast<unsigned char*>(fcb->key), clientNo, group, assetNo);
    const bool found = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) == kBsOk;
    _btclose(&fcb, kSource, __LINE__, 0);
    return found ? 1 : 0;
}

// Marking an asset twice does no harm: the second call writes the same bytes over the first
// record.
bool btba010_mark_ba_asset(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo) {
    const FileSpec spec = bustax::OneKeyFileSpec(
        kBuildingsAllowanceAssetsRecordLength,
        {{0, 4, KeyType::Unsigned}, {4, 4, KeyType::Unsigned}, {8, 4, KeyType::Unsigned}});
    KQ_FCB* fcb =
        bustax::OpenOrCreateDataFile(kBuildingsAllowanceAssetsFile, spec, kBuildingsAllowanceAssetsKeyLength, kSource);
    if (fcb == nullptr) return false;
    // Zeroed, so whatever follows the key in the record is 0.
    unsigned char r[kBuildingsAllowanceAssetsRecordLength] = {};
    PackAssetKey(r, clientNo, group, assetNo);
    std::memcpy(fcb->key, r, kBuildingsAllowanceAssetsKeyLength);
    const int status = recordstore::UpdateOrInsert(
        fcb, [&](char*, bool) { std::memcpy(fcb->rec, r, sizeof r); }, kSource, __LINE__);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status == kBsOk;
}

namespace {
// One message for the whole program, created on first use. SetFailure fills it, and while it is
// not empty ShowBusinessAllowance throws it instead of showing the screen; setting an empty
// message lifts that.
std::string& ScreenFailure() {
    static std::string message;
    return message;
}
}  // namespace

// A single list shared by all wrappers, in the order the screens were shown. It is handed out by
// reference, so callers can also change it.
std::vector<StructuresAndBuildingsAllowanceWrapper::ShownScreen>& StructuresAndBuildingsAllowanceWrapper::ShownScreens() {
    static std::vector<ShownScreen> shown;
    return shown;
}

void StructuresAndBuildingsAllowanceWrapper::SetFailure(std::string message) { ScreenFailure() = std::move(message); }

// Throws when the screen cannot be shown, and returns true once it has been, whether or not
// anything was kept; changed_ tells those two apart. With page 0 the field is ignored and the
// screen opens at its first.
bool StructuresAndBuildingsAllowanceWrapper::ShowBusinessAllowance(long page, long field, int extra) {
    if (!ScreenFailure().empty()) throw std::runtime_error(ScreenFailure());
    if (client_no_ == 0 || ctap_no_ < 1 || ctap_no_ > 4)
        throw std::runtime_error("no client and CTAP to show the structures and buildings allowance of");
    // The screen lists the CTAP's structures: what cannot be read cannot be shown.
    const StructuresScreenResult result =
        btba010_run_structures_screen(client_no_, period_id_, ctap_no_, start_, end_, page != 0 ? field : 0);
    if (!result.shown) throw std::runtime_error(result.failure);
    // Recorded after the failure check, so a screen that could not be read is not listed, while
    // one that was cancelled is.
    ShownScreens().push_back(ShownScreen{client_no_, period_id_, ctap_no_, page, field, extra});
    changed_ = result.changed;
    return true;
}

int building_allowance_check_bfwd_required(const BTBA_CLIENT_BLOCK* /*block*/, int /*mode*/) { return 0; }
