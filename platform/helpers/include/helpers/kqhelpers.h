// Helpers below the record store: rounding and comparison of money, strings, dates as day numbers, the host's
// instance handle, the session's window compatibility, today's date and tracked allocation.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// ---- Rounding and comparison ------------------------------------------------------------------------------------

// Rounds `value` to `places` decimal places (0 to 15). Every mode rounds to the nearest value at that many places;
// a value exactly half way rounds away from zero (246.5 gives 247, -246.5 gives -247):
//   mode 0 - writing-down allowances and the supplementary charge;
//   mode 1 - tonnage tax profits and their totals;
//   mode 2 - money almost everywhere (apportioned figures, pence, rates).
// The modes are kept apart so that callers say which rule they rely on; they round alike.
// Halves are judged on the value's decimal form, not its binary one: the value is first taken to 15 significant
// digits, so 2.675 rounds to 2.68 and 1.005 to 1.01 although neither is exactly representable.
// NaN and infinities come back unchanged. Places outside 0 to 15 or an unknown mode are reported through
// _exgen_error and the value comes back unchanged. A result of zero is never negative zero.
double kqround(double value, int places, int mode);

// Tolerance of kqdoubcmp: two values are equal when they differ by at most kKqCompareAbsolute, or, for large
// values, by at most kKqCompareRelative times the larger magnitude (above 100 million a millionth of a pound is
// below what doubles carry through a computation).
inline constexpr double kKqCompareAbsolute = 0.000001;
inline constexpr double kKqCompareRelative = 1e-14;

// Three-way comparison within the tolerance above: -1 when a is below b, 0 when equal, 1 when above.
// NaN sorts below every number and equals only NaN.
int kqdoubcmp(double a, double b);

// ---- Strings (UTF-8) --------------------------------------------------------------------------------------------

// Copies at most n - 1 bytes of src into dest and terminates it; a character that would not fit whole is left out,
// so no UTF-8 sequence is ever split. The rest of the n bytes is zero-filled (record images stay deterministic).
// n <= 0 does nothing; a null src gives an empty text. Returns dest.
char* strncpy2(char* dest, const char* src, int n);

// Removes trailing spaces in place. Returns s (null stays null).
char* striptail(char* s);

// ---- Dates ------------------------------------------------------------------------------------------------------
// Dates are day numbers: day 0 is 30 December 1899 (37255 is 30 December 2001); 0 also stands for "no date".
// The calendar is the proleptic Gregorian one; years 1 to 9999.

// Day number of a date; 0 when the date does not exist (31 February, month 13, year 0).
long date_to_int(int day, int month, int year);

// Day number of a text "dd/mm/yyyy" (one- or two-digit day and month, four-digit year, surrounding blanks allowed);
// 0 when the text is empty or not a date.
long date_to_int(const char* text);

// Splits a day number into day, month and year. Any pointer may be null. Returns 0, or -1 (all parts 0) when the
// day number lies outside years 1 to 9999.
int int_to_date(long date, int* day, int* month, int* year);

// Writes a day number as "dd/mm/yyyy" into text (size bytes with the terminator, at least 11); date 0 gives an
// empty text. Returns 0, or -1 when the buffer is too small or the date out of range (text emptied when size > 0).
int int_to_date(long date, char* text, int size);

// Length of the period from start to end inclusive in months; a part month counts as a whole one. A month runs from
// a day to the day before the same day of the next month (from the 31st, to the last day of the next month):
// 1 January to 31 December is 12, 6 April to 5 April is 12, 1 January to 2 January next year is 13, 31 January to
// 28 February is 1. 0 when either date is 0 or end is before start.
int get_period_len(long start, long end);

// The same day one year later: the anniversary, or 1 March for 29 February when the next year has none (so that a
// period starting on 29 February 2024 and ending 28 February 2025 ends the day before year_more of its start).
// 0 stays 0.
long year_more(long date);

namespace kq {
bool IsLeapYear(int year);
int DaysInMonth(int month, int year);  // 0 for a month outside 1 to 12
// Text "dd/mm/yyyy" of a day number, empty for 0.
std::string DateText(long date);
// Parses "dd/mm/yyyy"; false (and *date untouched) for anything else.
bool ParseDateText(const char* text, long* date);
}  // namespace kq

// ---- Today's date -----------------------------------------------------------------------------------------------

// Today's day number from the local clock, unless a fixed day has been set.
long kq_today();
// Today's date split into day, month and year (pointers may be null).
void kq_getdate(int* day, int* month, int* year);
namespace kq {
// Fixes what kq_today answers (runs that must not depend on the clock); 0 goes back to the clock.
void SetToday(long date);
}  // namespace kq

// ---- Host instance and session ----------------------------------------------------------------------------------

// The module instance handle the library works for (resources, boxes). Null until set.
void kq_setinstance(void* instance);
void* kq_getinstance();

// The session's window-compatibility switch (the module sets 1 at start).
void kqsess_setwincompat(int on);
int kqsess_getwincompat();

// ---- Tracked allocation -----------------------------------------------------------------------------------------

// Allocates size bytes, copies them from source (zero-filled when source is null) and records the block with the
// caller's source file and line. Returns null (and reports) when size is 0 or memory runs out.
void* _kqbc_init_struct(const void* source, std::size_t size, int reserved, const char* source_file, int line);

// Frees a block of _kqbc_init_struct. `source` is the record the block was copied from; it is not touched.
// A null copy does nothing; a pointer that is not a live tracked block is reported and left alone (no double free).
// Returns 0, or -1 for a pointer that was not tracked.
int _kqbc_free_struct(const void* source, void* copy, const char* source_file, int line);

namespace kq {
struct TrackedBlock {
    const void* address = nullptr;
    std::size_t size = 0;
    std::string source_file;
    int line = 0;
};
// Blocks still allocated, oldest first.
std::vector<TrackedBlock> TrackedAllocations();
std::size_t TrackedAllocationCount();
}  // namespace kq
