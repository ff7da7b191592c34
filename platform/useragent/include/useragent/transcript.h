// The transcript of a run: what the person saw (forms with their fields, boxes, status-line text) and what the
// agent did on their behalf. Tests read it; the host can print it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ua {

// Shown: what the person asked to see (where, menus, pages).
enum class EntryKind { FormOpened, FormClosed, Box, Status, Action, Note, Error, Shown };

struct TranscriptEntry {
    EntryKind kind = EntryKind::Note;
    std::string text;  // may hold several lines (a form's fields)
};

class Transcript {
public:
    void Add(EntryKind kind, std::string text);
    const std::vector<TranscriptEntry>& Entries() const { return entries_; }
    // All entries as text, one entry after another, each line ended by a newline.
    std::string Text() const;
    // True when some entry's text contains the given text.
    bool Contains(std::string_view text) const;
    // Entries of one kind, oldest first.
    std::vector<std::string> Of(EntryKind kind) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<TranscriptEntry> entries_;
};

}  // namespace ua
