#pragma once
// The record files a bring forward reads and writes beyond the page data table: the period record of the
// period-pools file (the trading losses and the bring-forward done flag) and the master sequence
// of the tax avoidance rows.

#include <cstdint>
#include <string>
#include <vector>

#include "recordstore/fac.h"
#include "sharedtypes/perioddata.h"

namespace bringforward {

// Field 228 of a period record whose CTAPs have been computed: what the period carries forward is then known, and a
// bring forward may take it.
inline constexpr std::int32_t kPeriodComputedMark = 1;
// Field 228 of a period record computed before whose figures have changed since (an expenditure credit keyed, or a
// CTAP left to be computed again): what it carries forward is known once it is computed again, which a bring forward
// does itself. A period never computed holds 0, and a bring forward refuses it.
inline constexpr std::int32_t kPeriodChangedSinceComputedMark = 2;

// Field 229 of a period record brought forward from the period before it.
inline constexpr std::int32_t kBroughtForwardMark = 1;
// Field 229 of a period brought forward before the period it came from changed (a loss carried back, a figure keyed,
// a carry-back refitted, that period brought forward again): what it holds as brought forward may no longer be what
// that period carries forward, and it is brought forward again before it is used.
inline constexpr std::int32_t kBroughtForwardBeforeSourceChangedMark = 2;

// Marks the period following `periodId` (of the loaded client) as brought forward before its source changed, when it
// was brought forward (in the loaded period's data too, which a later write of it keeps). Called in the save that
// changes what `periodId` carries forward, so the mark and the change are stored together. False when the store
// refused.
[[nodiscard]] bool MarkNextPeriodToBringForwardAgain(std::uint32_t periodId);
// The loaded client's periods marked brought forward before their source changed, earliest first.
std::vector<std::uint32_t> PeriodsToBringForwardAgain();

// Takes the computation's mark off the period's record, when it holds it, and leaves the mark of a period changed
// since it was computed (in the loaded period's data too, which a later write of it keeps): figures keyed since have
// changed what the period carries forward, and a bring forward takes it only once the period has been computed
// again. What it carries forward may change with it: the period brought forward from it is marked to be brought
// forward again (MarkNextPeriodToBringForwardAgain). False when the store refused (the mark then stays).
[[nodiscard]] bool ClearPeriodComputedMark(std::uint32_t periodId);

// Reads the record {period, code, 0} of the period-pools file through its field table into *out (cleared first).
// 0 when found; else the store's status (4 when absent).
int ReadPeriodPoolsRecord(std::uint32_t periodId, std::uint16_t code, PERIOD_DATA* out);
// Merges the rows into the record {period, code, 0} (inserted when absent). False when the store refused.
[[nodiscard]] bool StorePeriodPoolsFields(std::uint32_t periodId, std::uint16_t code, const FAC_ROW* rows);
// The rows of the period record's field table over `p` whose field ids are listed (ended by an empty row).
std::vector<FAC_ROW> PeriodRecordRows(PERIOD_DATA& p, const std::vector<std::uint32_t>& ids);

// The journal a run's commit keeps in the data folder (".ctax-bring-forward.CLIENT.PERIOD"): what the run wrote to
// each record file, made whole before the first file commits and removed once the last has, so that a run stopped
// between two files is finished by the next command that opens the folder (recordstore::ReplayWriteJournal).
std::string BringForwardJournalPath(std::uint32_t clientNo, std::int32_t periodId);
// The journal's name begins so.
inline constexpr const char* kBringForwardJournalPrefix = ".ctax-bring-forward.";
// The next number of the tax avoidance rows' master sequence; 0 when none could be had (reported).
std::uint32_t NextTaxAvoidanceSequence();

}  // namespace bringforward
