#pragma once
// The run of `ctax mine` over the clients of a practice: in this process, or shared out among worker processes that
// mine in the data folder this process holds.

#include <string>
#include <vector>

#include "Practice.h"

namespace host {

// Where the workers of a run find the data folder and what holds it.
struct MineFolder {
    std::string folder;      // the data folder as the command was given it
    std::string self;        // this program, which the workers run
    int folder_lock_fd = -1; // the shared folder lock this process holds; the workers inherit it
};

// Mines `clients` (the folder held shared, their shared files checked) and prints per client, in the clients' order, the
// periods computed and the records written or why not, then the total written. With more than one job and client
// the clients are handed one at a time to min(jobs, clients) workers, and what each client came to is printed in
// the clients' order all the same, so that the output and the table are those of one process. A client whose worker
// died (or that no worker was left to mine) is named as not done. The exit code: 0 only when every client ran to
// the end. `toCheck[i]`: the files of client i to be checked whole before it is mined (RecordFilesToCheck), by the
// process that mines it; a client with a file found wrong is not mined, and is named with the file.
int MineClients(const std::vector<ClientSummary>& clients, const std::vector<std::vector<std::string>>& toCheck,
                int jobs, const MineFolder& where);

// `ctax mine-worker DIR`: a worker of MineClients, started only by it (the folder lock and the channel to the run
// inherited). Refused when run any other way.
int CmdMineWorker(const std::vector<std::string>& args);

}  // namespace host
