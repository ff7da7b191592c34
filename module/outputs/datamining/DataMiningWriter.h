#pragma once
// The data-mining extract: for a client, the periods without a record are computed unattended (up to ten, newest
// first) and one summary record is written for each of their CTAPs; the periods with records are computed again and
// a record whose figures changed is rewritten; report and return runs rewrite the record of the CTAP they produced.

#include <cstdint>

#include "ctax/datamining.h"
#include "outputs/datamining/DataMiningRecord.h"
#include "sharedtypes/recordkeys.h"

// What one run for a client did (the host prints it).
using DataMiningRunStats = ctax::MiningRun;

class DataMiningWriter {
public:
    DataMiningWriter(std::int32_t clientNo, std::int32_t ctapCode);
    ~DataMiningWriter() = default;
    DataMiningWriter(const DataMiningWriter&) = delete;
    DataMiningWriter& operator=(const DataMiningWriter&) = delete;

    // Mines the client: 1 when the client has a record in the table at the end of the run, 0 when it has none (its
    // marker is then written) or when the practice manager stopped the run.
    std::int32_t RunDataMiningForClient();
    // Rewrites (or inserts) the record of the writer's CTAP from the loaded client: the record store's status, 0
    // when written; kBsKeyNotFound when the CTAP has no result record and kBsFileNotOpen when the table could not be
    // opened (nothing is written either way).
    [[nodiscard]] std::int32_t RefreshCTAPRecord();
    // Tells the practice manager that the record of the CTAP ending on `ctapEnd` changed. 1.
    std::int32_t NotifyCTAPRecalculated(std::int32_t ctapEnd);
    // Inserts the record of the writer's CTAP under `date`: the record store's status, 0 when written
    // (kBsFileNotOpen without the table).
    [[nodiscard]] std::int32_t InsertDataMiningRecord(std::int32_t date);
    // Fills the summary of the writer's CTAP and rewrites its record under `date` (which exists) when the summary it
    // holds is another, with a new time of writing; a record that holds the same summary is left as it is. The
    // record store's status, 0 when left or rewritten; `*rewritten` says whether it was.
    [[nodiscard]] std::int32_t RewriteIfChanged(std::int32_t date, bool* rewritten);
    // 1 when the client has a record (its marker, if any, is deleted); 0 when it has none (the marker is inserted).
    std::int32_t ToggleClientDataMiningMarker();
    // Fills the summary from the return and result records of the writer's CTAP; all zero when it has no return
    // record.
    void FillDataMiningSummary();

    void SetCTAPCode(std::int32_t code) { ctap_code_ = code; }
    std::int32_t CTAPCode() const { return ctap_code_; }
    const PMCO_INT_REF& ClientKey() const { return client_; }
    const DVAR1460_CTTOTS_TLD& Summary() const { return summary_; }
    const DataMiningRunStats& Stats() const { return stats_; }

private:
    // The run's part for one period of the client (its start and end); `keptPeriodId` is the period of the client
    // record put back after the run, whose lock stays. A period with records is computed and its records kept up to
    // its figures; one without is mined only when `mayInsert`, each new record counted in `*inserted`.
    void MinePeriod(long start, long end, std::uint32_t keptPeriodId, bool mayInsert, int* inserted, bool* stop);

    PMCO_INT_REF client_;
    DataMiningTable table_;
    DVAR1460_CTTOTS_TLD summary_{};
    std::int32_t ctap_code_ = 0;
    DataMiningRunStats stats_;
};

// How many ct_init_data_mining calls are not yet undone.
std::uint32_t DataMiningUseCount();
// Forgets the preparation (the session's reset, which closes the module files itself).
void ResetDataMiningState();

// After a report or return run of the loaded client: when the client record's report status is 3 and the run was
// not abandoned, the record of the CTAP `g_ComputeCTAPCode` is rewritten and the practice manager is told. The
// record store's status of the write (0 also when nothing was due).
[[nodiscard]] std::int32_t RefreshDataMiningAfterRun(bool abandoned);

