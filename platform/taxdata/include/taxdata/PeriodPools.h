#pragma once
// The period-pools file dvar1204.kql: the one place that knows its key and the period record's field table. The
// module's period set-up and pool records, the import and the test fixtures go through it.
//
//   1010-byte records: key {u32 period id, u16 record code, u32 trade} (10 bytes), then tagged fields
//   record code 1: the period record of an accounting period (trade 0 for a single trade), fields as
//   PeriodRecordFields gives them; codes 2, 3, 17 and 18: the CTAPs' pool records
//   fields 13 and 14 hold the associated companies of each financial year, 17 the 51% group companies and 18 a
//   1 once those are kept apart (a record without them has the one count of 13 and 14 for both); field 45 (one
//   byte, in the CTAP records too) a 1 when the chargeable gains are recorded as totals ("Record totals only"),
//   which a record without it works out from the figures of fields 40 to 42; field 46 (eight bytes, in the CTAP
//   records too) the chargeable gains of the period's CTAP across 1 April 2020 accruing before that date, net of
//   the allowable losses accruing then, and field 47 (one byte) a 1 once that figure is stated, nil too: a record
//   without them has no figure stated
//
// A record is kept only while it holds a field: a write that leaves it none deletes it.

#include <cstdint>
#include <string>
#include <vector>

#include "recordstore/fac.h"
#include "recordstore/recordrules.h"
#include "sharedtypes/perioddata.h"

struct KQ_FCB;

namespace taxdata::periodpools {

inline constexpr const char* kFileName = "dvar1204.kql";
inline constexpr std::uint16_t kPeriodRecordCode = 1;

// The file's record length and key length, from the store's known-file table.
int RecordLength();
int KeyLength();

// Opens the file in the data folder with those lengths. Status as _btopen; *fcb is null on failure.
[[nodiscard]] int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report = 0);

// Puts {period id, record code, trade} at `at` (the key's 10 bytes).
void PutKey(char* at, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade);
// Puts it into the key buffer of an open file (zero-filled first).
void SetKey(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade);

// The period record's field table over `p`, ending with an empty row.
std::vector<FAC_ROW> PeriodRecordFields(PERIOD_DATA& p);

// Stores `rows` in the record {period id, code, trade} of an open file, kept only while it holds a field
// (recordstore::StoreFieldsOrDelete): merged into the stored record, or packed anew when `replace`.
[[nodiscard]] int StoreFields(KQ_FCB* fcb, std::uint32_t periodId, std::uint16_t code, std::uint32_t trade,
                              const FAC_ROW* rows, bool replace, const char* source, int line,
                              recordstore::FieldRecord* done = nullptr);

// The period record's fields that an import gives: the office prefix of the tax reference (field 10), the trading
// losses brought forward (field 50) with their part before 1 April 2017 (field 261; the rest is field 262), ACT
// paid in the year (field 70), ACT surplus brought forward (field 72) and, when given (0 or more), the associated
// companies of both financial years (fields 13 and 14).
struct ImportedPeriodFields {
    std::string office_prefix;
    double losses_brought_forward = 0.0;
    double losses_brought_forward_pre_2017 = 0.0;
    double act_paid = 0.0;
    double act_brought_forward = 0.0;
    int associated_companies = -1;
};
// Merges them into the period record of `periodId` (trade 0); the record's other fields stay as they were.
// Status as the store's.
[[nodiscard]] int WriteImportedFields(std::uint32_t periodId, const ImportedPeriodFields& fields);

// The trading loss the period carries back to earlier periods (field 53 of its period record, trade 0): 0 when the
// file, the record or the field is missing. Status as the store's (kBsOk for a missing file or record too).
[[nodiscard]] int ReadLossCarriedBack(std::uint32_t periodId, double* out);
// Merges it into the period record; the record's other fields stay as they were. Status as the store's.
[[nodiscard]] int WriteLossCarriedBack(std::uint32_t periodId, double value);

// The chargeable gains of the period's CTAP across 1 April 2020 accruing before that date (fields 46 and 47 of its
// period record, trade 0): merged into the record, stated; the record's other fields stay as they were. Status as
// the store's.
[[nodiscard]] int WriteGainsBeforeFirstApril2020(std::uint32_t periodId, double value);

}  // namespace taxdata::periodpools
