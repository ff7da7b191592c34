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
}  // namespace recordstore
