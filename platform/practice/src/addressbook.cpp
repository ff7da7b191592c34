/*
 * Reads and writes client addresses in keyed record files, which come in two layouts. The book
 * file holds a whole address under one packed key, while the older pair goes through dvar1003.kql,
 * from client and kind to an address id, and then dvar1001.kql, from that id to the text.
 * Functions that open a file themselves fill its key or record buffer, run the operation and close
 * it before returning, whereas adac001_get_one_address works on a book its caller already holds
 * open. The rest supplies configuration and settings from static storage and keeps a list of
 * events in memory.
 */
#include "practice/addressbook.h"

#include <cstdlib>
#include <cstring>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/recordrules.h"
#include "recordstore/changes.h"
#include "recordstore/kqhelpers.h"
#include "recordstore/kqini.h"
#include "recordstore/knownlengths.h"

namespace {

constexpr const char* kSource = "addressbook";
// Each offset is the sum of the sizes before it: 41 + 41 + 41 = 123, + 26 = 149, + 21 = 170. They
// count from the start of the address, so a dvar1001.kql record needs 4 more for its id.
constexpr int kFieldOffsets[6] = {0, 41, 82, 123, 149, 170};
constexpr int kFieldSizes[6] = {41, 41, 41, 26, 21, 9};

// The list is built on the first call, so it can be used whatever the order in which static
// objects are initialised.
std::vector<PAEH_EVENT>& Events() {
    static std::vector<PAEH_EVENT> events;
    return events;
}

// Opens a file of the practice manager with the lengths the record store's known-file table gives it.
KQ_FCB* Open(const char* name, bool write) {
    KQ_FCB* fcb = nullptr;
    // Every failure becomes null here, so the callers that return a status report kBsFileNotFound
    // whatever the store's own reason was.
    if (recordstore::OpenKnownFile(&fcb, GetDBPath(0, nullptr, 0, 0), name, owner,
                                   write ? kBtModeNormal : kBtModeReadOnly, kSource, __LINE__, 0) != kBsOk)
        return nullptr;
    return fcb;
}

// Nine bytes carry the key and the other seven stay zero, so stored and looked-up keys match over
// all 16. With little-endian integers, kind 2, client 5, type 1, index 0 gives 02 05 00 00 00 01
// 00 00 00 and then zeros. The fields are unaligned, hence memcpy.
void BookKey(char* key, std::uint8_t kind, std::uint32_t client, std::uint16_t type, std::uint16_t index) {
    std::memset(key, 0, 16);
    key[0] = static_cast<char>(kind);
    std::memcpy(key + 1, &client, 4);
    std::memcpy(key + 5, &type, 2);
    std::memcpy(key + 7, &index, 2);
}

int Upsert(KQ_FCB* fcb, int keyLength) { return recordstore::UpdateOrInsertBuffer(fcb, keyLength, kSource, __LINE__); }

}  // namespace

namespace {
bool g_configurationUnreadable = false;
}  // namespace

namespace practice {
void SetConfigurationUnreadable(bool unreadable) { g_configurationUnreadable = unreadable; }
}  // namespace practice

// Null means the configuration is marked unreadable. Otherwise every caller gets the same static
// object, whose two folder texts are refreshed on each call.
TKCONF* GetTkConf() {
    if (g_configurationUnreadable) return nullptr;
    static TKCONF conf{};
    // The suite's folder (the first text) is the data folder too: the tax authority's files are installed there.
    strncpy2(conf.head, kq::GetDataFolder().c_str(), sizeof conf.head);
    strncpy2(conf.data_path, kq::GetDataFolder().c_str(), sizeof conf.data_path);
    return &conf;
}

// The returned bytes are shared static storage, and only byte 6 is ever set.
const unsigned char* pmfh2000_get_CS_bridge() {
    static unsigned char bridge[16] = {};
    // While a client is loaded the setting is read once, and again after this process writes an INI file or at the
    // next load; outside a load it is read each time.
    static std::uint64_t readAtIni = 0, readAtEpoch = 0;
    static bool read = false;
    const std::uint64_t ini = kq::IniWriteGeneration();
    const std::uint64_t epoch = recordstore::ValuesReadOnceEpoch();
    // An epoch of 0 forces a read even when 0 was also the epoch last stored. A value read at INI
    // generation 3 and epoch 2 is kept until either number changes.
    if (!read || epoch == 0 || ini != readAtIni || epoch != readAtEpoch) {
        bridge[6] = kq::IniGetString("PRACTICE", "CLIENTSERVICES", "0") == "1" ? 1 : 0;
        read = true;
        readAtIni = ini;
        readAtEpoch = epoch;
    }
    return bridge;
}

bool adac001_is_address_contact_override_feature_enabled() {
    return kq::IniGetString("PRACTICE", "CONTACTOVERRIDE", "0") == "1";
}

int adac001_get_one_address(const ADAC_REQUEST* request, ADAC_ANSWER* answer) {
    // Cleared before the other checks, so a failed lookup leaves a zeroed answer and
    // override_entries counts from 0.
    if (answer != nullptr) std::memset(answer, 0, sizeof *answer);
    if (request == nullptr || answer == nullptr || request->book == nullptr) return kBsFileNotOpen;
    KQ_FCB* fcb = request->book;
    BookKey(fcb->key, request->kind, request->client_no, request->address_type, 0);
    // Any failed read is reported as kBsKeyNotFound, unlike adac006_get_address, which passes on
    // the store's status.
    if (_bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0) != kBsOk) return kBsKeyNotFound;
    std::memcpy(answer->record, fcb->rec + 16, kAddressRecordSize);
    for (int i = 0; i < kAddressContactEntries; ++i)
        if (answer->record[kAddressContactOffset + i * kAddressContactSize + 2 + 41] != 0) ++answer->override_entries;
    return 0;
}

// The caller's record is written only on kBsOk and must have room for kAddressRecordSize bytes.
int adac006_get_address(const PMCO_INT_REF* client, int type, int index, unsigned char* record) {
    if (client == nullptr || record == nullptr) return kBsFileNotOpen;
    KQ_FCB* fcb = Open(kAddressBookFile, false);
    if (fcb == nullptr) return kBsFileNotFound;
    BookKey(fcb->key, client->kind, client->client_no, static_cast<std::uint16_t>(type),
            static_cast<std::uint16_t>(index));
    const int status = _bt(kBtGetEqual, fcb, 0, kSource, __LINE__, 0);
    if (status == kBsOk) std::memcpy(record, fcb->rec + 16, kAddressRecordSize);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// On success the caller owns the calloc'd result and must release it with free. Null covers an
// unopened file, a missing link, a missing address and failed allocation alike.
unsigned char* GetDefaultAddress(std::uint32_t clientNo, int, int kind, const TKCONF*) {
    KQ_FCB* index = Open("dvar1003.kql", false);
    if (index == nullptr) return nullptr;
    std::memset(index->key, 0, index->key_length);
    const std::uint16_t k = static_cast<std::uint16_t>(kind);
    std::memcpy(index->key, &clientNo, 4);
    std::memcpy(index->key + 4, &k, 2);
    std::uint32_t addressId = 0;
    const bool found = _bt(kBtGetEqual, index, 0, kSource, __LINE__, 0) == kBsOk;
    // The id is copied out before the close, because rec is reached through the file block.
    if (found) std::memcpy(&addressId, index->rec + 6, 4);
    _btclose(&index, kSource, __LINE__, 0);
    if (!found) return nullptr;
    KQ_FCB* table = Open("dvar1001.kql", false);
    if (table == nullptr) return nullptr;
    std::memset(table->key, 0, table->key_length);
    std::memcpy(table->key, &addressId, 4);
    unsigned char* out = nullptr;
    if (_bt(kBtGetEqual, table, 0, kSource, __LINE__, 0) == kBsOk) {
        out = static_cast<unsigned char*>(std::calloc(1, kAddressRecordSize));
        if (out != nullptr)
            for (int i = 0; i < 6; ++i)
                strncpy2(reinterpret_cast<char*>(out) + kFieldOffsets[i], table->rec + 4 + kFieldOffsets[i],
                         kFieldSizes[i]);
    }
    _btclose(&table, kSource, __LINE__, 0);
    return out;
}

// Entries are stored with kind 2, so a lookup finds them only when its own kind is 2. The record
// starts with the same 16 bytes that BookKey builds for a search.
int WriteAddressBookEntry(std::uint32_t clientNo, int type, int index, const unsigned char* record) {
    KQ_FCB* fcb = Open(kAddressBookFile, true);
    if (fcb == nullptr) return kBsFileNotFound;
    std::memset(fcb->rec, 0, fcb->record_length);
    BookKey(fcb->rec, 2, clientNo, static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(index));
    std::memcpy(fcb->rec + 16, record, kAddressRecordSize);
    const int status = Upsert(fcb, 16);
    _btclose(&fcb, kSource, __LINE__, 0);
    return status;
}

// The address text is stored before the link to it, so a failure in the first step never leaves a
// new link to an address that was not written.
int WriteOlderAddress(std::uint32_t clientNo, int kind, std::uint32_t addressId, const char* const lines[6],
                      const char* contact1, const char* contact2) {
    KQ_FCB* table = Open("dvar1001.kql", true);
    if (table == nullptr) return kBsFileNotFound;
    std::memset(table->rec, 0, table->record_length);
    std::memcpy(table->rec, &addressId, 4);
    for (int i = 0; i < 6; ++i) strncpy2(table->rec + 4 + kFieldOffsets[i], lines[i], kFieldSizes[i]);
    int status = Upsert(table, 4);
    _btclose(&table, kSource, __LINE__, 0);
    if (status != kBsOk) return status;
    KQ_FCB* index = Open("dvar1003.kql", true);
    if (index == nullptr) return kBsFileNotFound;
    std::memset(index->rec, 0, index->record_length);
    const std::uint16_t k = static_cast<std::uint16_t>(kind);
    // Client and kind make up the six key bytes. The id follows at 6, and the two contacts at 14
    // and 14 + 21 = 35.
    std::memcpy(index->rec, &clientNo, 4);
    std::memcpy(index->rec + 4, &k, 2);
    std::memcpy(index->rec + 6, &addressId, 4);
    strncpy2(index->rec + 14, contact1, 21);
    strncpy2(index->rec + 35, contact2, 21);
    status = Upsert(index, 6);
    _btclose(&index, kSource, __LINE__, 0);
    return status;
}

// A null client is recorded as a value-initialised reference, so the event itself is still kept.
void paeh_simple_event(int event, const PMCO_INT_REF* client, long date) {
    Events().push_back(PAEH_EVENT{event, client != nullptr ? *client : PMCO_INT_REF{}, date});
}

// This is the live list, not a copy: a later paeh_simple_event can invalidate iterators and
// element references taken from it.
const std::vector<PAEH_EVENT>& paeh_sent_events() { return Events(); }
