#pragma once
// Schedule D case V (overseas income): the four lists of described rows of a CTAP, kept one page record per row in
// dvar1350.kql (sequence = the row's number, no header record) and held in the CTAP's return record.
//
//   type 203 overseas trades            5300 description, 5301 profit or loss, 5302 loss b/f, 5303 loss c/f
//   type 204 dividends                  5400 description, 5401 net dividend, 5402 withholding tax, 5403 underlying
//   type 205 interest and patents       5500 description, 5501 amount received, 5503 withholding tax
//   type 206 overseas land and property 5600 description, 5601 profit or loss, 5602 loss b/f, 5603 loss c/f
//
// Each read works the derived figures out again: a trade or property row's loss carried forward (the stored one is
// not used), a dividend or interest row's total assessable; a row of the second to fourth CTAP with nothing brought
// forward takes the loss carried forward of the previous CTAP's row of the same description (letter case ignored).
//
// The readers and writers ReadScheduleDVAll and SumScheduleDVIncome are declared with the other schedule readers.

#include <cstdint>

#include "records/pages/schedules/SchedulePageReaders.h"
#include "sharedtypes/sharedtypes.h"

inline constexpr std::uint16_t kScheduleDVTradeType = 203;
inline constexpr std::uint16_t kScheduleDVDividendType = 204;
inline constexpr std::uint16_t kScheduleDVInterestType = 205;
inline constexpr std::uint16_t kScheduleDVOverseasPropertyType = 206;

// Sequence kinds of the master sequence file that number new rows of each list.
inline constexpr int kScheduleDVTradeSequence = 3050;
inline constexpr int kScheduleDVDividendSequence = 3051;
inline constexpr int kScheduleDVInterestSequence = 3052;
inline constexpr int kScheduleDVOverseasPropertySequence = 3053;

// Period 0: fills the CTAP's trade list unless it is loaded and returns null. A period id: returns a new list of
// that period's rows for the CTAP (null when there are none), which the caller releases with
// FreeScheduleDVTradeRows; the return record is not touched.
ScheduleDVTradeRow* ReadScheduleDVTrade(std::int32_t code, std::uint32_t periodId);
// The same for the overseas land and property list.
ScheduleDVTradeRow* ReadScheduleDVOverseasProperty(std::int32_t code, std::uint32_t periodId);
// Fill the CTAP's dividend, respectively interest and patents, list unless it is loaded.
void ReadScheduleDVDividend(std::int32_t code);
void ReadScheduleDVInterestAndPatents(std::int32_t code);

// Store the rows of a list, each by the single-record writing steps (a row whose fields are all empty is deleted,
// or not created). A row without a number takes the next one of its list's sequence first. Each store clears the
// list's loaded flag. The trade and overseas writers take the work list in place of the CTAP's list when it is set,
// and write under the period given (the current period for 0). False when a row could not be stored (no number,
// or the store refused it: reported); the other rows are still stored, and a failed row's store leaves the flag.
[[nodiscard]] bool WriteScheduleDVTrade(std::int32_t code, std::uint32_t periodId);
[[nodiscard]] bool WriteScheduleDVOverseasProperty(std::int32_t code, std::uint32_t periodId);
[[nodiscard]] bool WriteScheduleDVDividend(std::int32_t code);
[[nodiscard]] bool WriteScheduleDVInterestAndPatents(std::int32_t code);
// The four writers in the order trade, dividend, interest and patents, overseas land and property; 1, or 0 when
// any of them failed (each still runs).
[[nodiscard]] int WriteScheduleDVAll(std::int32_t code, std::uint32_t periodId);

// The loss carried forward (not below 0) of the row of `type` (203 or 206) of CTAP `previousCode` in `periodId`
// whose description equals `description` ignoring case; 0 when there is none. The page file's key buffer is left as
// it was.
double FindPreviousCTAPCarriedForward(std::int32_t previousCode, const char* description, std::uint16_t type,
                                      std::uint32_t periodId);

// Deletes the stored row `number` of `type` (203 to 206) of the CTAP g_CurrentCTAPCode at once; nothing when it
// was never stored. False when the page table could not be had or read, or the delete was refused (reported).
[[nodiscard]] bool DeleteScheduleDVRow(std::uint16_t type, std::uint32_t number);

// The next row number of the list of `type` from the master sequence file dvar1000.kql (opened and closed for the
// one number); 0 when none could be had (reported).
std::uint32_t NextScheduleDVRowNumber(std::uint16_t type);
// The next number of a sequence kind of the master sequence file dvar1000.kql; 0 when it could not be had.
std::uint32_t NextMasterSequenceNumber(int kind);

// The module-wide work lists that the Schedule DV page and the carry and bring forward edit; null when not set.
extern ScheduleDVTradeRow* g_ScheduleDVTradeWorkList;
extern ScheduleDVDividendRow* g_ScheduleDVDividendWorkList;
extern ScheduleDVInterestRow* g_ScheduleDVInterestWorkList;
extern ScheduleDVTradeRow* g_ScheduleDVOverseasWorkList;

// Release every row of a work list and clear its head. A CTAP list made of the same rows is detached from its return
// record too (and left not loaded), so that no record keeps rows that have been released.
void FreeScheduleDVTradeWorkList();
void FreeScheduleDVDividendWorkList();
void FreeScheduleDVInterestWorkList();
void FreeScheduleDVOverseasWorkList();

// Release a chain of rows.
void FreeScheduleDVTradeRows(ScheduleDVTradeRow* rows);
void FreeScheduleDVDividendRows(ScheduleDVDividendRow* rows);
void FreeScheduleDVInterestRows(ScheduleDVInterestRow* rows);
// Release the four lists of a block and leave them empty and not loaded (the total is kept).
void FreeScheduleDVRows(CT600ScheduleDV* block);
