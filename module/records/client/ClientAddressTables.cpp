#include "records/client/ClientAddressTables.h"

#include <cstdlib>
#include <cstring>

#include "bustax/paths.h"
#include "practice/addressbook.h"
#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kSource = "SHR_G130";
KQ_FCB* g_book = nullptr;
KQ_FCB* g_links = nullptr;
KQ_FCB* g_book2 = nullptr;
KQ_FCB* g_older = nullptr;
KQ_FCB* g_olderIndex = nullptr;

constexpr int kFieldOffsets[6] = {0, 41, 82, 123, 149, 170};
constexpr int kFieldSizes[6] = {41, 41, 41, 26, 21, 9};

int Open(KQ_FCB** fcb, const char* folder, const char* name, int record, int key, int line, bool report) {
    return _btopen(fcb, 0, 0, record, key, folder, name, owner, kBtModeNormal, kSource, line, report ? 1 : 0);
}

void CopyFields(CLIENT_ADDRESS* out, const char* source) {
    char* target = reinterpret_cast<char*>(out);
    for (int i = 0; i < 6; ++i) strncpy2(target + kFieldOffsets[i], source + kFieldOffsets[i], kFieldSizes[i]);
}

}  // namespace

int OpenAddressTables(const TKCONF* conf) {
    const char* folder = conf != nullptr ? conf->data_path : GetDBPath();
    if (Open(&g_book, folder, "DVAR1008.KQL", 4604, 16, __LINE__, false) == kBsOk) {
        Open(&g_links, folder, "DVAR1009.KQL", 275, 11, __LINE__, true);
        Open(&g_book2, folder, "DVAR1008.KQL", 4604, 16, __LINE__, true);
        return 1;
    }
    Open(&g_older, folder, "dvar1001.kql", 225, 4, __LINE__, true);
    Open(&g_olderIndex, folder, "dvar1003.kql", 56, 6, __LINE__, true);
    return 0;
}

int ReadClientNameAndAddress(int currentBook, int kind, std::uint32_t clientNo, CLIENT_ADDRESS* out,
                             int addressKind) {
    if (out == nullptr) return 0;
    std::memset(out, 0, sizeof *out);
    if (currentBook == 0) {
        if (g_older == nullptr || g_olderIndex == nullptr) return 0;
        const std::uint16_t k = kind == 1 ? 1 : 2;
        std::memset(g_olderIndex->key, 0, g_olderIndex->key_length);
        std::memcpy(g_olderIndex->key, &clientNo, 4);
        std::memcpy(g_olderIndex->key + 4, &k, 2);
        if (_bt(kBtGetEqual, g_olderIndex, 0, kSource, __LINE__, 0) != kBsOk) return 0;
        std::memset(g_older->key, 0, g_older->key_length);
        std::memcpy(g_older->key, g_olderIndex->rec + 6, 4);
        if (_bt(kBtGetEqual, g_older, 0, kSource, __LINE__, 0) != kBsOk) return 0;
        CopyFields(out, g_older->rec + 4);
        strncpy2(out->contact1, g_olderIndex->rec[14] != '\0' ? g_olderIndex->rec + 14 : g_older->rec + 183, 21);
        strncpy2(out->contact2, g_olderIndex->rec[35] != '\0' ? g_olderIndex->rec + 35 : g_older->rec + 204, 21);
        return 1;
    }
    ADAC_REQUEST request;
    request.kind = static_cast<std::uint8_t>(kind);
    request.client_no = clientNo;
    request.address_type = addressKind == 1 ? 16 : 8;
    request.book = g_book;
    request.links = g_links;
    request.book2 = g_book2;
    ADAC_ANSWER* answer = static_cast<ADAC_ANSWER*>(std::calloc(1, sizeof(ADAC_ANSWER)));
    if (answer == nullptr) return 0;
    if (adac001_get_one_address(&request, answer) != 0) {
        std::free(answer);
        return 0;
    }
    CopyFields(out, reinterpret_cast<const char*>(answer->record));
    const bool override = adac001_is_address_contact_override_feature_enabled() && answer->override_entries > 0;
    for (int i = 0; i < kAddressContactEntries; ++i) {
        const char* entry = reinterpret_cast<const char*>(answer->record) + kAddressContactOffset + i * kAddressContactSize;
        std::uint16_t flags = 0;
        std::memcpy(&flags, entry, 2);
        const char* contact = entry + 2;
        const char* overrideText = entry + 2 + 41;
        // Texts longer than the 21-byte result fields are cut at a character boundary.
        if ((flags & 0x10) != 0) {
            if (override) strncpy2(out->contact1, overrideText, sizeof out->contact1);
            else if ((flags & 2) == 0) strncpy2(out->contact1, contact, sizeof out->contact1);
        }
        if ((flags & 2) != 0) strncpy2(out->contact2, override ? overrideText : contact, sizeof out->contact2);
    }
    std::free(answer);
    return 1;
}

int GetClientNameAndAddress(int currentBook, int kind, std::uint32_t clientNo, CLIENT_ADDRESS* out) {
    return ReadClientNameAndAddress(currentBook, kind, clientNo, out, 0);
}

void CloseAddressTables() {
    for (KQ_FCB** fcb : {&g_book, &g_links, &g_book2, &g_older, &g_olderIndex})
        if (*fcb != nullptr) _btclose(fcb, kSource, __LINE__, 1);
}

unsigned char* GetClientAddress(std::uint32_t clientNo, int index, int kind) {
    PMCO_INT_REF* key = static_cast<PMCO_INT_REF*>(std::calloc(1, sizeof(PMCO_INT_REF)));
    unsigned char* record = static_cast<unsigned char*>(std::calloc(1, kAddressRecordSize));
    if (key == nullptr || record == nullptr) {
        std::free(key);
        std::free(record);
        return nullptr;
    }
    key->kind = static_cast<std::uint8_t>(kind);
    key->client_no = clientNo;
    if (adac006_get_address(key, 16, index, record) != 0) adac006_get_address(key, 8, 0, record);
    std::free(key);
    return record;
}

const unsigned char* GetPracticeManagerBridge() { return pmfh2000_get_CS_bridge(); }

void EnableFormField(FP_FORMHANDLE form, long field) { fp_enablefield(form, field, 1); }

void DisableFormField(FP_FORMHANDLE form, long field) { fp_disablefield(form, field, 1, 1); }
