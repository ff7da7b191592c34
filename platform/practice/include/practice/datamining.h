// The practice manager's side of the data-mining table: the time stamp of a record, the queue the manager keeps of
// its background work (asked before each record is written) and the notices of CTAPs whose figures changed.
#pragma once

#include <cstdint>
#include <vector>

#pragma pack(push, 1)
// The practice manager's time stamp (6 bytes): the day number and the time of day in two-second units.
struct PMCO_TIMESTAMP {
    std::uint32_t day;
    std::uint16_t half_seconds;  // seconds since midnight / 2, 0 to 43199
};
#pragma pack(pop)
static_assert(sizeof(PMCO_TIMESTAMP) == 6);

// Sets the stamp to the time now (local time).
void pmco002_set_now(PMCO_TIMESTAMP* stamp);

// The manager's answer whether background work may go on: negative to stop, otherwise go on. The stand-in answers
// the answers given to paco110_set_answers in order, then 0.
int paco110_interval_check_queue(int reserved);
void paco110_set_answers(const std::vector<int>& answers);
// How often the queue was asked since the answers were last set.
int paco110_times_asked();

// Tells the manager that the data-mining record of a client's CTAP ending on `ctapEnd` was written again.
int ptca015_set_data_mining_ctclac_one_ctap(std::uint32_t clientNo, std::uint32_t ctapEnd);
struct PtcaNotice {
    std::uint32_t client_no;
    std::uint32_t ctap_end;
};
// The notices given since the last clear (tests).
const std::vector<PtcaNotice>& ptca015_notices();
void ptca015_clear();
