/*
 * Stamps the current local time and keeps two in-memory lists: preset answers, handed out one per
 * call, and notices, held in order of arrival until cleared.
 */
#include "practice/datamining.h"

#include <ctime>
#include <deque>

#include "recordstore/kqhelpers.h"

namespace {
std::deque<int> g_answers;
int g_asked = 0;
std::vector<PtcaNotice> g_notices;
}  // namespace

void pmco002_set_now(PMCO_TIMESTAMP* stamp) {
    if (stamp == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    stamp->day = static_cast<std::uint32_t>(date_to_int(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900));
    // Halving the seconds of the day makes them fit 16 bits: 23:59:59 is 86399 seconds, kept as
    // 43199, so an odd second is lost.
    stamp->half_seconds = static_cast<std::uint16_t>((local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 2);
}

int paco110_interval_check_queue(int /*reserved*/) {
    ++g_asked;
    // Calls past the last answer get 0 but still count as asked.
    if (g_answers.empty()) return 0;
    const int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

void paco110_set_answers(const std::vector<int>& answers) {
    g_answers.assign(answers.begin(), answers.end());
    g_asked = 0;
}

int paco110_times_asked() { return g_asked; }

int ptca015_set_data_mining_ctclac_one_ctap(std::uint32_t clientNo, std::uint32_t ctapEnd) {
    g_notices.push_back({clientNo, ctapEnd});
    return 1;
}

const std::vector<PtcaNotice>& ptca015_notices() { return g_notices; }
void ptca015_clear() { g_notices.clear(); }
