/*
 * Finds, numbers, inserts and rewrites fixed asset records through one shared file block,
 * g_ClientAssetFCB, while `ass_rec` carries the fields between callers and the file. A key is
 * built in the block, the file is positioned by it, and for a write `ass_rec` is packed into the
 * block's data area before it is stored. Key, position and data area are shared by all these
 * steps, so a record is read again right before its update. A change of category also moves the
 * asset's period record in a second file, g_Dvar3101FCB.
 */
#include "records/capital_allowances/FixedAssetRegisterFile.h"

#include <cstring>

#include "bustax/assetfiles.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/bytes.h"

namespace {

constexpr const char* kSource = "FixedAssetsCTaxUI";
constexpr int kAttempts = 5;

void PutKey(char* buffer, const FixedAssetKey& key) {
    le::Put<std::uint32_t>(buffer, 0, key.kind);
    le::Put<std::uint32_t>(buffer, 4, key.client);
    le::Put<std::uint32_t>(buffer, 8, key.group);
    le::Put<std::uint32_t>(buffer, 12, key.asset);
    le::Put<std::uint32_t>(buffer, 16, key.extra1);
    le::Put<std::uint32_t>(buffer, 20, key.extra2);
}

FixedAssetKey TakeKey(const char* buffer) {
    FixedAssetKey key;
    key.kind = le::Take<std::uint32_t>(buffer, 0);
    key.client = le::Take<std::uint32_t>(buffer, 4);
    key.group = le::Take<std::uint32_t>(buffer, 8);
    key.asset = le::Take<std::uint32_t>(buffer, 12);
    key.extra1 = le::Take<std::uint32_t>(buffer, 16);
    key.extra2 = le::Take<std::uint32_t>(buffer, 20);
    return key;
}

// Reads the record of the key into the buffer (not into `ass_rec`). The status.
int ReadRecord(const FixedAssetKey& key) {
    // Success also makes this the file's current record, which is the one a following kBtUpdate
    // rewrites.
    KQ_FCB* f = g_ClientAssetFCB;
    std::memset(f->key, 0, f->key_length);
    PutKey(f->key, key);
    return _bt(kBtGetEqual, f, 0, kSource, __LINE__, 0);
}

// Moves the asset's record of the period in dvar3101.kql from {from group, number} to {to group, number}. True
// when it moved or there was none to move.
bool MovePeriodRecord(const char* chart, std::uint32_t periodId, const FixedAssetKey& from, const FixedAssetKey& to) {
    KQ_FCB* t = g_Dvar3101FCB;
    if (t == nullptr) return true;
    std::memset(t->key, 0, t->key_length);
    // The chart code takes at most four bytes; byte 4 stays zero from the memset, and the numbers
    // follow from the odd offset 5.
    std::strncpy(t->key, chart, 4);
    le::Put<std::uint32_t>(t->key, 5, periodId);
    le::Put<std::uint32_t>(t->key, 9, from.group);
    le::Put<std::uint32_t>(t->key, 13, from.asset);
    const int found = _bt(kBtGetEqual, t, 0, kSource, __LINE__, 0);
    if (found == kBsKeyNotFound) return true;
    if (found != kBsOk) return false;
    le::Put<std::uint32_t>(t->rec, 9, to.group);
    le::Put<std::uint32_t>(t->rec, 13, to.asset);
    return _bt(kBtUpdate, t, 0, kSource, __LINE__, 0) == kBsOk;
}

}  // namespace

// Looks for the last key below the start of the next category, so one read finds the highest
// number without walking the assets. With numbers 1, 2 and 5 in category 3, the search below
// {kind, client, 4, 0} lands on 5 and the answer is 6; gaps are not filled again.
int NextAssetNumber(std::uint32_t clientNo, std::uint32_t group) {
    KQ_FCB* f = g_ClientAssetFCB;
    if (f == nullptr) return -1;
    std::memset(f->key, 0, f->key_length);
    PutKey(f->key, {kAssetRecordKind, clientNo, group + 1, 0, 0, 0});
    const int status = _bt(kBtGetLess + kBtKeyOnly, f, 0, kSource, __LINE__, 0);
    if (status == kBsKeyNotFound || status == kBsEndOfFile) return 1;
    if (status != kBsOk) {
        _exbt_error(511, f, 0, kSource, __LINE__);
        return -1;
    }
    // A key-only read fills the block's key, not its record. When the category is empty the key
    // found belongs to a lower category or another client, hence the three comparisons before its
    // number is used.
    const FixedAssetKey last = TakeKey(f->key);
    return last.kind == kAssetRecordKind && last.client == clientNo && last.group == group
               ? static_cast<int>(last.asset) + 1
               : 1;
}

bool ReadFixedAsset(const FixedAssetKey& key) {
    if (g_ClientAssetFCB == nullptr || ReadRecord(key) != kBsOk) return false;
    const KQ_TCB tcb = ClientAssetHandle();
    return get_fac2(&tcb, ftabdvcf()) == kBsOk;
}

bool InsertFixedAssetRecord(std::uint32_t clientNo, FixedAssetKey* key) {
    KQ_FCB* f = g_ClientAssetFCB;
    if (f == nullptr || key == nullptr) return false;
    ass_rec.record_kind = kAssetRecordKind;
    ass_rec.client_no = clientNo;
    // Capital allowances have not seen the asset yet: the client warnings say so until their menu is opened.
    ass_rec.ca_marks = static_cast<char>(ass_rec.ca_marks | kAssetMarkNewFromRegister);
    int status = kBsDuplicateKey;
    for (int attempt = 0; attempt < kAttempts && status == kBsDuplicateKey; ++attempt) {
        // Asked afresh in each round, since a duplicate means the number was taken between the
        // look-up and the insert.
        const int number = NextAssetNumber(clientNo, ass_rec.group);
        if (number < 1) return false;
        ass_rec.asset_no = static_cast<std::uint32_t>(number);
        const KQ_TCB tcb = ClientAssetHandle();
        (void)insert_fac2(&tcb, ftabdvcf());  // a failure leaves an empty data area and is reported
        // Clears the key area behind kind, client, category and number, which fill the first 16
        // bytes, so the new key ends in zeros.
        std::memset(f->rec + 16, 0, kClientAssetKeyArea - 16);
        status = _bt(kBtInsert, f, 0, kSource, __LINE__, 0);
    }
    if (status != kBsOk) {
        _exbt_error(510, f, 0, kSource, __LINE__);
        return false;
    }
    *key = TakeKey(f->rec);
    std::memset(f->key, 0, f->key_length);
    PutKey(f->key, *key);
    return true;
}

bool RewriteFixedAssetRecord(FixedAssetKey* key, const char* chart, std::uint32_t periodId) {
    KQ_FCB* f = g_ClientAssetFCB;
    if (f == nullptr || key == nullptr) return false;
    const FixedAssetKey old = *key;
    ass_rec.record_kind = old.kind;
    ass_rec.client_no = old.client;
    if (ass_rec.group == old.group) {
        ass_rec.asset_no = old.asset;
        if (ReadRecord(old) != kBsOk) return false;
        const KQ_TCB tcb = ClientAssetHandle();
        (void)update_fac2(&tcb, ftabdvcf());  // a failure leaves the record as read and is reported
        return _bt(kBtUpdate, f, 0, kSource, __LINE__, 1) == kBsOk;
    }
    // A new category: the asset takes the next number there.
    int status = kBsDuplicateKey;
    FixedAssetKey moved = old;
    for (int attempt = 0; attempt < kAttempts && status == kBsDuplicateKey; ++attempt) {
        const int number = NextAssetNumber(old.client, ass_rec.group);
        if (number < 1) return false;
        ass_rec.asset_no = static_cast<std::uint32_t>(number);
        // NextAssetNumber has moved the position and overwritten the key of the same file block,
        // so the old record has to be read again in each round before the update can act on it.
        if (ReadRecord(old) != kBsOk) return false;
        const KQ_TCB tcb = ClientAssetHandle();
        (void)update_fac2(&tcb, ftabdvcf());
        status = _bt(kBtUpdate, f, 0, kSource, __LINE__, 0);
        moved = TakeKey(f->rec);
    }
    if (status != kBsOk) {
        _exbt_error(510, f, 0, kSource, __LINE__);
        return false;
    }
    if (!MovePeriodRecord(chart, periodId, old, moved)) {
        // The figures stayed under the old key: the asset goes back to it.
        if (ReadRecord(moved) == kBsOk) {
            le::Put<std::uint32_t>(f->rec, 8, old.group);
            le::Put<std::uint32_t>(f->rec, 12, old.asset);
            // When the way back is refused too, the asset stays under its new key, and the
            // caller's key has to name that one.
            if (_bt(kBtUpdate, f, 0, kSource, __LINE__, 1) != kBsOk) *key = moved;
        }
        // `ass_rec` follows whichever key the caller is left with, so the two agree after the
        // failure.
        ass_rec.group = key->group;
        ass_rec.asset_no = key->asset;
        _exbt_error(510, g_Dvar3101FCB, 0, kSource, __LINE__);
        return false;
    }
    *key = moved;
    return true;
}

std::vector<FixedAssetKey> ClientAssetKeys(std::uint32_t clientNo) {
    std::vector<FixedAssetKey> keys;
    KQ_FCB* f = g_ClientAssetFCB;
    if (f == nullptr) return keys;
    std::memset(f->key, 0, f->key_length);
    // Category and number 0 sort before the client's first asset, so the walk starts there. It
    // ends at the first key of another kind or client, or at any status but kBsOk.
    PutKey(f->key, {kAssetRecordKind, clientNo, 0, 0, 0, 0});
    for (int status = _bt(kBtGetGreaterEqual, f, 0, kSource, __LINE__, 0); status == kBsOk;
         status = _bt(kBtGetNext, f, 0, kSource, __LINE__, 0)) {
        const FixedAssetKey key = TakeKey(f->rec);
        if (key.kind != kAssetRecordKind || key.client != clientNo) break;
        keys.push_back(key);
    }
    return keys;
}
