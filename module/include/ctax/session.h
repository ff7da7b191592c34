#pragma once
// The module's face for a caller that opens, loads and computes clients and ends their sessions.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

namespace ctax {

// The loaded client's record, for reading what a load and computation left in it.
G_CURRENCY& LoadedClient();

// The business-tax posting entry the next loads take when a client has several (0: the person is asked, and a load
// with no one at it stops, naming the client's entries). Ended by EndSession.
void ChoosePostingEntry(std::uint32_t entry);

// Clears the client record and reads the posting folder, as a load of a client begins.
void BeginSession();

// How many times a client could not be loaded since the process started (the person was told, or the driver
// stopped): a host that runs the module to load a client reads its run as failed when this grew.
int ClientLoadFailures();

// The note the person's transcript takes each time a page's figures are stored whole (before the CTAP is computed
// again with them): a run that fails after it tells the person which pages' keyed figures are kept.
inline constexpr const char* kPageStoredNote = "stored: the figures keyed on the page";
// The note that begins the transcript's line for a save refused or not kept whole ("not stored: " and what was not
// stored, with its cause): the run then fails, naming it.
inline constexpr const char* kSaveRefusedNote = "not stored: ";

// The journal of a form's save that writes more than one record file (the group and consortium form): the save's
// changes to every file go in whole or not at all; a command stopped (or refused room) between the files' commits
// leaves the journal "<prefix><client number>.<period id>" in the data folder, and the next command that opens the
// folder puts the rest in.
inline constexpr const char* kSaveJournalPrefix = ".ctax-save.";

// Ends the session of the loaded client: everything it holds is given back and every piece of per-client and
// per-run state is as a fresh process has it. Safe when nothing is loaded.
void EndSession();

}  // namespace ctax
