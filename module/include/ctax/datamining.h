#pragma once
// The module's face for the practice's data-mining table: the host prepares the run once, mines each client (the
// periods without a record are computed unattended and one summary record is written per CTAP) and ends the run.

#include <cstdint>

// Prepares the data layers and opens the module files on the first of nested calls. 1.
std::int32_t ct_init_data_mining();
// Mines one client: the periods without a record (up to ten, newest first) get one a CTAP, and the records the
// client has are brought up to its figures as they stand. 1 when the client has a record in the table at the end
// of the run, 0 when it has none (its marker is then written) or when the practice manager stopped the run.
std::int32_t ct_set_data_mining(std::int32_t clientNo);
// Undoes ct_init_data_mining on the last of nested calls; a call without an init is ignored. 1.
std::int32_t ct_free_data_mining();

namespace ctax {
// What the last ct_set_data_mining did.
struct MiningRun {
    int periods_computed = 0;  // periods whose computation was run
    int periods_failed = 0;    // of those, the ones that could not be loaded and computed
    int records_written = 0;   // CTAP records inserted, or rewritten as their figures changed
    int write_failures = 0;    // records the table refused
    bool stopped = false;      // the practice manager's queue stopped the run
};
MiningRun LastMiningRun();
}  // namespace ctax
