#pragma once
// The accounting-period index dvar1202.kql: the one place that knows its layout. Every reader and writer of the
// index (the date services, the business accounting periods, the module's period set-up and asset files, the
// import) and the test fixtures go through it.
//
//   14-byte records, packed: 0 u32 client number | 4 u32 date | 8 u16 kind | 10 u32 period number
//   key 0 = {client, date, kind}; key 1 = period number (duplicates allowed)
//
// A record of kind 1 is an accounting period: its date is the period's end, its period number is the period's id.

#include <cstdint>

struct KQ_FCB;

namespace taxdata::periodindex {

inline constexpr const char* kFileName = "dvar1202.kql";
inline constexpr std::uint16_t kAccountingPeriodKind = 1;  // kind of an accounting-period record
inline constexpr int kByDate = 0;                           // key 0: {client, date, kind}
inline constexpr int kByNumber = 1;                         // key 1: period number

struct Record {
    std::uint32_t client = 0;
    std::uint32_t date = 0;
    std::uint16_t kind = 0;
    std::uint32_t period_no = 0;
};

// The record length and the longest key of the index, from the store's known-file table.
int RecordLength();
int KeyLength();

// Opens the index in the data folder with those lengths. Status as _btopen; *fcb is null on failure.
[[nodiscard]] int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report = 0);

Record Decode(const char* record);
// Puts the record into a record buffer of the index (its record length, zero-filled first).
void Encode(const Record& value, char* record, int length);
// Puts {client, date, kind} into the key buffer of an open index for key 0 (zero-filled first).
void SetDateKey(KQ_FCB* fcb, std::uint32_t client, std::uint32_t date, std::uint16_t kind);
// Puts a period number into the key buffer of an open index for key 1 (zero-filled first).
void SetNumberKey(KQ_FCB* fcb, std::uint32_t periodNo);

}  // namespace taxdata::periodindex
