// The import's way into the notes file: a CTAP's notes given as lines.

#include "ctax/notes.h"

#include "records/pages/return/NotesDataAccess.h"
#include "recordstore/kqerror.h"

namespace {
constexpr const char* kSource = "NotesFace";
}  // namespace

std::size_t CTAPNotesCapacity() { return kNotesTextCapacity; }

bool StoreCTAPNotes(std::uint32_t periodId, int ctapNo, const std::vector<std::string>& lines) {
    if (ctapNo < 1 || ctapNo > 4) {
        _exgen_error(0, "The notes are for no CTAP of the period", 0, kSource, __LINE__);
        return false;
    }
    const auto ctap = static_cast<std::uint16_t>(ctapNo);
    // No lines at all removes the notes, whereas a single empty line is stored as one zero byte.
    if (lines.empty()) return DeleteNotes(periodId, ctap);
    std::string stored;
    for (const std::string& line : lines) {
        // The length 3 is needed because the set starts with a zero byte, which would otherwise
        // end the literal. A zero inside a line would split it in two when read back.
        if (line.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) {
            _exgen_error(0, "A line of the notes holds a line break", 0, kSource, __LINE__);
            return false;
        }
        stored += line;
        stored += '\0';
    }
    // WriteNotes refuses the same length but without a message, so it is reported here.
    if (stored.size() > kNotesTextCapacity) {
        _exgen_error(0, "The notes are too long for the notes file", 0, kSource, __LINE__);
        return false;
    }
    std::string kept;
    // Only the result matters: it chooses between update and insert, and a failed read must not
    // lead to a write.
    const NotesRead read = ReadNotes(periodId, ctap, &kept);
    if (read == NotesRead::Failed) return false;
    return WriteNotes(periodId, ctap, stored, read == NotesRead::Found);
}
