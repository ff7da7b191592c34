#pragma once
// The client details file DVAR1203.kql: the one place that knows its key, its record kinds and their fields. The
// date services, the period-start dialog, the module's period set-up and directors' page, the import and the test
// fixtures go through it.
//
//   16400-byte records: key {u32 client number, u32 record kind, u32 0, u32 0} (16 bytes), then tagged fields
//   kind 4, the client's tax details: 300 the tax reference (text, 51), 301 (text, 41), 302 the PAYE district
//       (text, 41), 303 the PAYE reference (text, 16), 305 (text, 256)
//   kind 5, the company's dates, each a u32 day number (absent or 0: no date): 310 the trade began, 311 the trade
//       ended, 312 incorporation, 313 the start of the first accounting period when known otherwise
//
// A record is kept only while it holds a field: a write that leaves it none deletes it.

#include <cstdint>
#include <vector>

#include "recordstore/fac.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/perioddata.h"

struct KQ_FCB;

namespace taxdata::clientdetails {

inline constexpr const char* kFileName = "DVAR1203.kql";
inline constexpr std::uint32_t kTaxDetailsKind = 4;
inline constexpr std::uint32_t kDatesKind = 5;

// A field of a record kind: its dictionary id, the bytes of its variable and its kind (kFacText or kFacNumber).
struct Field {
    std::uint32_t id;
    std::uint32_t width;
    std::uint16_t kind;
};

// Kind 4.
inline constexpr Field kTaxReference{300, 51, kFacText};
inline constexpr Field kClientText301{301, 41, kFacText};
inline constexpr Field kPayeDistrict{302, 41, kFacText};
inline constexpr Field kPayeReference{303, 16, kFacText};
inline constexpr Field kClientText305{305, 256, kFacText};
// Kind 5.
inline constexpr Field kTradeBegun{310, 4, kFacNumber};
inline constexpr Field kTradeEnded{311, 4, kFacNumber};
inline constexpr Field kIncorporated{312, 4, kFacNumber};
inline constexpr Field kFirstPeriodStart{313, 4, kFacNumber};

// The field-table row of a field over `var` (which holds at least field.width bytes).
inline FAC_ROW Row(const Field& field, void* var) { return FAC_ROW{field.id, field.width, field.kind, var}; }

// The company's dates record (kind 5), day numbers as stored.
struct Dates {
    std::uint32_t trade_begun = 0;
    std::uint32_t trade_ended = 0;
    std::uint32_t incorporated = 0;
    std::uint32_t first_period_start = 0;
};
// Its field table over `dates`, ending with an empty row.
std::vector<FAC_ROW> DatesFields(Dates& dates);

// The tax details (kind 4) as the period data holds them, ending with an empty row.
std::vector<FAC_ROW> TaxDetailsFields(PERIOD_DATA& p);

// The file's record length and key length, from the store's known-file table.
int RecordLength();
int KeyLength();

// Opens the file in the data folder with those lengths. Status as _btopen; *fcb is null on failure.
[[nodiscard]] int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report = 0);

// The file for one use: the holder's open handle when it keeps one (borrowed), else the file opened here (its open
// not reported) and closed at the end of the use.
class UseFile : public recordstore::FileForUse {
public:
    UseFile(KQ_FCB* held, int mode, const char* source);
};

// Puts {client, kind, 0, 0} at `at` (the key's 16 bytes).
void PutKey(char* at, std::uint32_t client, std::uint32_t kind);
// Puts it into the key buffer of an open file (zero-filled first).
void SetKey(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind);

// Reads the fields of `table` from the client's record of `kind`. kBsOk when the record is there and was read;
// kBsKeyNotFound when there is none; else the failing status (a failed read is reported here, a damaged data area
// by the field access). The table's variables are cleared unless the record was read.
[[nodiscard]] int ReadFields(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind, const FAC_ROW* table,
                             const char* source, int line);

// Stores `table` in the client's record of `kind`, kept only while it holds a field
// (recordstore::StoreFieldsOrDelete): merged into the stored record, or packed anew when `replace`.
[[nodiscard]] int StoreFields(KQ_FCB* fcb, std::uint32_t client, std::uint32_t kind, const FAC_ROW* table,
                              bool replace, const char* source, int line, recordstore::FieldRecord* done = nullptr);

// Deletes the client's records of kinds 4 and 5 (an import replacing the client). Other clients' records and other
// kinds stay. kBsOk, or the status of the first failed read or delete.
[[nodiscard]] int DeleteClient(KQ_FCB* fcb, std::uint32_t client, const char* source, int line);

}  // namespace taxdata::clientdetails
