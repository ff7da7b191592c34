/*
 * Turns one CTAP's stored notes text into the list of lines held by the calculator. Calculate
 * reads the text, and SplitNotesText cuts it at its NUL bytes.
 */
#include "outputs/computation_report/calculators/CorpTaxCalcNotes.h"

#include <algorithm>
#include <cstring>

#include "records/client/ClientRecord.h"

std::vector<std::string> SplitNotesText(const char* text, std::size_t length) {
    std::vector<std::string> out;
    if (text == nullptr) return out;
    std::size_t i = 0;
    while (i < length) {
        // A NUL met here did not end a run, so it is a blank line: "A", NUL, NUL, "B" gives "A",
        // "\r\n", "B".
        if (text[i] == '\0') {
            out.emplace_back("\r\n");
            ++i;
            continue;
        }
        const void* nul = std::memchr(text + i, '\0', length - i);
        const std::size_t end = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : length;
        out.emplace_back(text + i, end - i);
        i = end + 1;
    }
    return out;
}

void CorpTaxCalcNotes::Calculate() {
    // Cleared before any early return, so a repeated call cannot keep old lines.
    has_notes = 0;
    lines.clear();
    if (client_record == nullptr) return;
    std::string text;
    if (ReadNotesForPrint(client_record->period_id, static_cast<std::uint16_t>(g_CurrentCTAPData.ctap_no & 0xFFFFu),
                          &text) != NotesRead::Found)
        return;
    lines = SplitNotesText(text.data(), text.size());
    has_notes = 1;
}
