#pragma once
// The plan of an import: which client number and posting code each client of the file takes, worked out before
// anything is written.

#include "Practice.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::practicefile {

// A client of the file with the number and posting code it takes.
struct PlannedClient {
    const ClientSpec* spec = nullptr;
    std::uint32_t number = 0;
    std::string code;
    std::string replaced_id;    // the id of the client it replaces, as the data folder holds it
    std::string replaced_code;  // the posting code that client holds now on the chart (empty when none)
};

// Client numbers and posting codes of an import. Two clients on one chart with one posting code would share
// posting files (importing the second would empty the first's), so a code given that another client of the chart
// holds refuses the import, naming both; a client without a code keeps the one it has, else takes its number
// modulo 1,000, else the next free code of digits, else the first free code with letters.
bool PlanImport(const Practice& practice, const std::vector<ClientSummary>& existing,
                std::vector<PlannedClient>* plan, std::string* error);

// Writes the clients of a practice as `plan` (PlanImport's, made on the folder as it stands) places them: see
// WritePractice, which plans and then writes.
[[nodiscard]] bool WritePlannedPractice(const Practice& practice, const std::vector<PlannedClient>& plan, int jobs,
                                        std::string* error);

// The charts of the data folder (from the names of their posting-code files), upper case.
std::vector<std::string> DataFolderCharts();

// The accounting periods of the client `number` as the period index holds them: end and period id, by end.
std::vector<std::pair<long, std::uint32_t>> PeriodsOfClient(std::uint32_t number);

}  // namespace host::practicefile
