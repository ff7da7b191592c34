#pragma once
// The period notes of the notes file dvar1205.kql: one record per CTAP of a period, key {u16 2, u16 1, u32 period
// id, u16 CTAP number 1 to 4}, the text held as item 10 of the record's data area: lines each ended by a zero
// byte, its length counting the final zero.

#include <cstddef>
#include <cstdint>
#include <string>

// The longest text a notes record holds: the record less its key, the item's header and the data area's end word.
inline constexpr std::size_t kNotesTextCapacity = 16010 - 10 - 4 - 2;

enum class NotesRead { Found, Missing, Failed };

// Reads the text of {period, CTAP} into *text (as stored, zero bytes included). A record without a text part is
// deleted (report 1) and reads as Missing. Failed when the file could not be had or read (reported).
NotesRead ReadNotes(std::uint32_t periodId, std::uint16_t ctapNo, std::string* text);

// Where notes to bring forward into {period, CTAP} are: for a later CTAP, the nearest earlier CTAP of the period
// with notes; otherwise (or without one) the notes of the first or second CTAP of `earlierPeriod` when it is above
// 0. True with the record's period and CTAP when one was found.
bool FindNotesToBringForward(std::uint32_t periodId, std::uint16_t ctapNo, std::int32_t earlierPeriod,
                             std::uint32_t* fromPeriod, std::uint16_t* fromCtap);

// Stores the text (at most kNotesTextCapacity bytes; an empty text is stored as one zero byte) as the notes of
// {period, CTAP}: updated when `exists`, else inserted, each with report 1. False when the text is too long (nothing
// stored), the file could not be had, or the store refused (reported).
[[nodiscard]] bool WriteNotes(std::uint32_t periodId, std::uint16_t ctapNo, const std::string& text, bool exists);

// Removes the notes of {period, CTAP} (report 1). True when none are kept afterwards; false when the file could not
// be had or the store refused (reported).
[[nodiscard]] bool DeleteNotes(std::uint32_t periodId, std::uint16_t ctapNo);

// Reads the text of {period, CTAP} as the printed computation and its notes calculator take it: read only (a record
// without a text part is left as it is and reads as Missing), the text bounded by the bytes the read filled.
NotesRead ReadNotesForPrint(std::uint32_t periodId, std::uint16_t ctapNo, std::string* text);

// The notes text item of a notes record whose read filled `filled` bytes of the buffer `record`: its bytes in place
// and, in *length, how many of them are text. Null when the record holds no text.
const char* FindNotesText(const char* record, std::size_t filled, std::size_t keyLength, std::size_t* length);

// The bring forward of a period's notes into a new period: whether the period has notes of a CTAP up to `maxCtap`
// (the highest such CTAP into *ctapNo); the copy of those notes, the record whole, into the new period under the
// same CTAP (updated when the new period has notes of that CTAP, else inserted); the removal of the period's other
// notes. False when the file could not be had or the store refused (reported).
bool FindLastNotes(std::uint32_t periodId, std::uint16_t maxCtap, std::uint16_t* ctapNo);
[[nodiscard]] bool CopyNotes(std::uint32_t fromPeriod, std::uint16_t ctapNo, std::uint32_t toPeriod);
[[nodiscard]] bool DeleteNotesExcept(std::uint32_t periodId, std::uint16_t keep);

// The text as the notes screen shows it: the lines joined by carriage return and line feed.
std::string NotesTextForScreen(const std::string& stored);
// The screen's text as stored: carriage returns dropped, each line ended by a zero byte (an empty text is one zero).
std::string NotesTextFromScreen(const std::string& shown);
