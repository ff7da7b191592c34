// What a command stopped part way (killed, or refused room by a full disk) leaves in the data folder, cleared by the
// next command that opens the folder or the client: a bring forward's journal finished or undone, the temporary
// files of a record file, a report or a return being made, the logs left beside record and posting files, and the
// mark of a `mine` run. Each is said on stderr.
#pragma once

#include <cstddef>
#include <string>

namespace host {

struct ClientSummary;

// The mark a running `mine` keeps in the data folder (".ctax-mine.PID").
inline constexpr const char* kMineMark = ".ctax-mine.";
// The mark a command keeps in the data folder while it works on a client (".ctax-client.PID"): one stopped before its
// end (killed) leaves it, and the next command clears the logs its connections left beside the posting files.
inline constexpr const char* kClientMark = ".ctax-client.";

// Makes the mark at `path` (a command's, named with its process number) and holds it: a lock on it for as long as
// the descriptor answered is open, in this process and the workers it forks. A command's clean-up takes only a mark
// nobody holds for a stopped command's. -1 when it cannot be made (errno says why).
int HoldMark(const std::string& path);
// Removes the mark at `path` held at `fd`, then lets it go (its command ends as it should).
void LetGoOfMark(const std::string& path, int fd);

// Makes this process's client mark (once; it goes when the process ends as it should). A mark that cannot be made
// (no room for a new file) is no reason to stop the command: its logs then wait for the client's next opening.
void MarkClientInUse();

// Why logs stand beside files that no command has open: a command did not close them, or the folder was copied with
// them from where a command had them open (known by the copied mark of that command).
inline constexpr const char* kNotClosed =
    "by a command that did not close them (stopped, or refused room by a full disk)";
inline constexpr const char* kCopiedWhileOpen =
    "by the copy of the folder, taken while a command had them open where it ran";

// Clears what commands that did not close their record files left beside those of `folder` (an empty log or index
// removed, a log with figures put into its file), said on stderr naming `what` the files are and `cause`; answers how
// many went.
std::size_t ClearLogsLeftIn(const std::string& folder, const std::string& what, const char* cause = kNotClosed);
// What a command killed while it wrote left in the folder: a bring forward's journal, the temporary files of a record
// file being made, logs beside the record files, and a stopped `mine` run's mark and its workers' logs.
void ClearWhatAKilledCommandLeft(const std::string& folder);
// Whether the data folder holds an entry of this name (by the names the command's opening of the folder read).
bool DataFolderHolds(const std::string& name);
// What a return generation killed half-way left for the client.
void ClearKilledReturnOf(const ClientSummary& client);
// The temporary files a print killed part way left among the client's reports in `folder`.
void ClearKilledPrintsOf(const ClientSummary& client, const std::string& folder);

}  // namespace host
