#pragma once
// The user's free-text notes of one CTAP, read from the notes file (NotesDataAccess) as a list of lines for the notes
// sections. A blank line of the text is a line "\r\n".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/pages/return/NotesDataAccess.h"  // FindNotesText, the notes record's text item
#include "sharedtypes/sharedtypes.h"

class CCTAP;
struct CTAPWarningFlags;

class CorpTaxCalcNotes {
public:
    // Stores the pointers (none owned; the flags are not used).
    CorpTaxCalcNotes(G_CURRENCY* client, CCTAP* ctap, CT600Struct* returnRecord, CTAPWarningFlags* flags)
        : client_record(client), ctap(ctap), return_record(returnRecord), warning_flags(flags) {}
    // Reads the CTAP's note record (period id of the client record, CTAP identifier of the report's copy of the
    // result record). No record, or an empty or unreadable text, leaves has notes false and no lines.
    void Calculate();

    G_CURRENCY* client_record = nullptr;
    CCTAP* ctap = nullptr;
    CT600Struct* return_record = nullptr;
    CTAPWarningFlags* warning_flags = nullptr;
    std::uint8_t has_notes = 0;
    std::vector<std::string> lines;
};

// Splits notes text of `length` bytes into lines: each NUL-ended run of bytes is a line, a NUL on its own a line
// "\r\n"; a last line without its NUL ends at the length. Nothing past the length is read.
std::vector<std::string> SplitNotesText(const char* text, std::size_t length);
