// CTAP date rows of an accounting period.
//
// A period is split as the law splits it into corporation-tax accounting periods: from the period start,
// consecutive CTAPs of at most twelve months (a CTAP ends the day before the same date one year on; one that
// starts on 29 February ends on 28 February), the last taking the remainder. Every CTAP is returned, so a period
// of more than four CTAPs shows as more than four rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sharedtypes/recordkeys.h"

#pragma pack(push, 1)
// One 100-byte row. Bytes not named hold 0.
struct PAEH_CTAP_DATES {
    std::uint32_t start;         // 0: CTAP start (day number); 0 in the row that ends the array
    std::uint32_t end;           // 4: CTAP end (day number)
    std::uint8_t reserved_8[8];
    std::uint32_t value_16;      // 16: passed on to the UITF40 spread; always 0
    std::uint8_t reserved_20[16];
    double row_factor;           // 36: CTAP days / period days
    double period_share;         // 44: CTAP days / period days
    std::uint8_t reserved_52[16];
    std::int8_t ctap_no;         // 68: CTAP number from 1
    std::uint8_t reserved_69[31];
};
#pragma pack(pop)

static_assert(sizeof(PAEH_CTAP_DATES) == 100);
static_assert(offsetof(PAEH_CTAP_DATES, start) == 0);
static_assert(offsetof(PAEH_CTAP_DATES, end) == 4);
static_assert(offsetof(PAEH_CTAP_DATES, value_16) == 16);
static_assert(offsetof(PAEH_CTAP_DATES, row_factor) == 36);
static_assert(offsetof(PAEH_CTAP_DATES, period_share) == 44);
static_assert(offsetof(PAEH_CTAP_DATES, ctap_no) == 68);

// Most CTAPs a period of up to 100 years can have; a longer period is refused.
inline constexpr int kPaehMaxCTAPRows = 100;

// The CTAP rows of the period from `start` to `end` (day numbers), ended by a row whose start is 0. The array
// is allocated here with malloc and is the caller's to free (`paeh080_free_ctap_dates` or free). The client
// key is not needed for the split and may be null.
// Bad dates (a start of 0, an end before the start, a day before 1 January 1900, or a period of more than 100
// CTAPs) are reported to the error functions and give an array holding only the ending row. Null only when the
// memory cannot be had (also reported).
PAEH_CTAP_DATES* paeh080_get_ctap_dates(const PMCO_INT_REF* client, std::uint32_t end, std::uint32_t start);

void paeh080_free_ctap_dates(PAEH_CTAP_DATES* rows);

// Rows before the ending row; 0 for null.
int paeh080_count_ctap_rows(const PAEH_CTAP_DATES* rows);

#pragma pack(push, 1)
// The practice manager's CTAP data of a client's accounting period: 100 bytes. Bytes not named hold 0.
struct PAEH_CTAP_DATA {
    std::uint32_t period_start;  // 0: the period's start (day number)
    std::uint32_t period_end;    // 4: its end
    std::uint8_t reserved_8[60];
    std::int8_t ctaps;           // 68: the CTAPs of the period
    std::int32_t period_no;      // 69: the period's number (period id), which the instalments form takes
    std::uint8_t reserved_73[27];
};
#pragma pack(pop)

static_assert(sizeof(PAEH_CTAP_DATA) == 100);
static_assert(offsetof(PAEH_CTAP_DATA, ctaps) == 68);
static_assert(offsetof(PAEH_CTAP_DATA, period_no) == 69);

// The CTAP data of the client's accounting period that ends on `periodEnd`; false (the record zeroed) when the
// client has no such period or its start cannot be established.
[[nodiscard]] bool paeh085_get_ctap_data(const PMCO_INT_REF* client, std::uint32_t periodEnd, PAEH_CTAP_DATA* data);
