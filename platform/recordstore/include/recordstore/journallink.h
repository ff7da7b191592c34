// A write journal (EndJournaledWriteBatch) is a file its commit makes: a link planted in its place, or in that of its
// temporary, is no commit's. Nothing is read, replayed or removed through one (ReplayWriteJournal answers Failed
// naming it, and leaves it as it is), and no journal is written through one.
#pragma once

#include <string>

namespace recordstore {
// The journal's name, or its temporary's (JOURNAL + ".new"), when a link stands there; empty when neither is one.
std::string WriteJournalLink(const std::string& journal);

// What is said of such a link: "LINK is a link, not a journal: nothing is read through it (remove it)".
std::string WriteJournalLinkText(const std::string& link);

// Whether a commit that could not finish left its journal at `journal` for the next command to put in: a regular file
// stands there, looked at as the next command reads it (kq::OpenToReadInDataFolder: no link at its name or on its way,
// never waited on). A folder, a FIFO or a socket planted at the name is no journal, and keeps nothing of a save.
[[nodiscard]] bool WriteJournalLeft(const std::string& journal);
}  // namespace recordstore
