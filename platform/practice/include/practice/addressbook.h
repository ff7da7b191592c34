// The practice manager's address book, its client-services bridge, the suite's default-address service, the
// shared configuration record and the practice manager's events.
//
// Current address book DVAR1008.KQL (4604-byte records, key 16 bytes: {u8 client kind, u32 client number, u16
// address type (16 the client's own address, 8 its registered office), u16 index, 7 zero bytes}); from byte 16 the
// 3032-byte address record: line 1 (41 bytes) at 0, line 2 (41) at 41, line 3 (41) at 82, line 4 (26) at 123,
// line 5 (21) at 149, postcode (9) at 170, then eight contact entries of 84 bytes from 179: {u16 flags (0x10 the
// first contact, 2 the second), contact (41), override (41)}.
// Links DVAR1009.KQL (275-byte records, key 11): kept open beside the book; not read by these calls.
// Older address table dvar1001.kql (225 bytes, key the u32 address id): lines at 4, 45, 86, 127 (26), 153 (21),
// postcode at 174 (9), contacts at 183 and 204 (21 each). Older index dvar1003.kql (56 bytes, key {u32 client,
// u16 kind}): the address id (u32) at 6, contacts at 14 and 35 (21 each).
// Settings in KQ.INI: [PRACTICE] CLIENTSERVICES=1 turns the practice manager's link on (bridge byte 6);
// [PRACTICE] CONTACTOVERRIDE=1 enables the address book's contact overrides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sharedtypes/recordkeys.h"

inline constexpr const char* kAddressBookFile = "DVAR1008.KQL";  // the current address book

struct KQ_FCB;

inline constexpr int kAddressRecordSize = 3032;
inline constexpr int kAddressContactEntries = 8;
inline constexpr int kAddressContactOffset = 179;
inline constexpr int kAddressContactSize = 84;

// The shared configuration: the suite's folder (the first text) at byte 0, the data folder at byte 262. Both name
// the data folder.
struct TKCONF {
    char head[262];
    char data_path[260];
};
TKCONF* GetTkConf();
namespace practice {
// Tests: the configuration record cannot be read (GetTkConf answers null) while set.
void SetConfigurationUnreadable(bool unreadable);
}  // namespace practice

// The practice manager's client-services bridge record (16 bytes); byte 6 is 1 while the link is on.
const unsigned char* pmfh2000_get_CS_bridge();

// A request for one address of the current address book.
struct ADAC_REQUEST {
    std::uint8_t kind = 0;
    std::uint32_t client_no = 0;
    std::uint16_t address_type = 0;  // 16 or 8
    KQ_FCB* book = nullptr;          // DVAR1008.KQL
    int book_key_length = 16;
    KQ_FCB* links = nullptr;         // DVAR1009.KQL
    int links_key_length = 15;
    KQ_FCB* book2 = nullptr;         // DVAR1008.KQL, second cursor
    int book2_key_length = 16;
};
// The answer: the address record and the number of contact entries with an override text.
struct ADAC_ANSWER {
    unsigned char record[kAddressRecordSize];
    int override_entries;
};
// 0 when the address (index 0) was found through the request's open book; 4 otherwise (answer cleared).
int adac001_get_one_address(const ADAC_REQUEST* request, ADAC_ANSWER* answer);
bool adac001_is_address_contact_override_feature_enabled();
// Reads address `index` of `type` of the client (5-byte key) into `record` (3032 bytes). 0 when found.
int adac006_get_address(const PMCO_INT_REF* client, int type, int index, unsigned char* record);

// The client's default address of a kind from the older tables: a malloc'ed record (the caller frees it) whose
// first 179 bytes hold the six address fields at the address record's positions; null when none.
unsigned char* GetDefaultAddress(std::uint32_t clientNo, int reserved, int kind, const TKCONF* conf);

// Writers for the host's import and tests.
[[nodiscard]] int WriteAddressBookEntry(std::uint32_t clientNo, int type, int index, const unsigned char* record);
int WriteOlderAddress(std::uint32_t clientNo, int kind, std::uint32_t addressId, const char* const lines[6],
                      const char* contact1, const char* contact2);

// Events sent to the practice manager.
struct PAEH_EVENT {
    int event;
    PMCO_INT_REF client;
    long date;
};
void paeh_simple_event(int event, const PMCO_INT_REF* client, long date);
const std::vector<PAEH_EVENT>& paeh_sent_events();
