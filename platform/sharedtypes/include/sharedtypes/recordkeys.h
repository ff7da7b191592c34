#pragma once
// Keys and client references that are stored or passed as exact byte images.
// These are packed, little-endian, fixed-width records; read and write them with byte copies or field
// tables, never through pointers to their members.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little,
              "the on-disk records are little-endian byte images of these structs");

#pragma pack(push, 1)

// The suite's client key: a kind byte followed by the 32-bit client number (5 bytes). Client companies
// always carry kind 2 (kClientKindCompany). Embedded in the client record and in the byte blocks handed
// to other modules.
struct PMCO_INT_REF {
    std::uint8_t kind;
    std::uint32_t client_no;
};

// Key of the page data table dvar1350.kql (18 bytes); every page record starts with it.
struct CT600RecordKey {
    std::uint16_t record_type;  // the page's own record number (70 indicators, 226 profits record, ...)
    std::uint32_t client_no;    // client number of the client record
    std::uint32_t period_id;    // period id of the client record
    std::uint32_t ctap_code;    // CTAP code 6, 7, 13 or 14; 0 for records of the whole period
    std::uint32_t sequence;     // item sequence of list pages; 0 for single records
};

#pragma pack(pop)

inline constexpr std::uint8_t kClientKindCompany = 2;

static_assert(sizeof(PMCO_INT_REF) == 5);
static_assert(offsetof(PMCO_INT_REF, kind) == 0);
static_assert(offsetof(PMCO_INT_REF, client_no) == 1);

static_assert(sizeof(CT600RecordKey) == 18);
static_assert(offsetof(CT600RecordKey, record_type) == 0);
static_assert(offsetof(CT600RecordKey, client_no) == 2);
static_assert(offsetof(CT600RecordKey, period_id) == 6);
static_assert(offsetof(CT600RecordKey, ctap_code) == 10);
static_assert(offsetof(CT600RecordKey, sequence) == 14);
