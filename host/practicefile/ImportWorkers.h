#pragma once
// The import's work shared with processes forked from it (ForkedWorkers.h): the clients' posting files, written
// before the other records, and the capital allowances worked out after them (WorkOutImportedPools in Practice.h).

#include "practicefile/ImportPlan.h"

#include <string>
#include <vector>

namespace host::practicefile {

// Each client's posting files are its own and read nothing of the other files: with workers they are written by
// them, side by side, before the other records are written here (the import lands whole or not at all either way).
// The import holds the folder alone meanwhile; no record file stays open here across the fork.
[[nodiscard]] bool WritePostingFilesInWorkers(const std::vector<PlannedClient>& plan, int jobs, std::string* error);

}  // namespace host::practicefile
