#include "records/pages/schedules/SchedulePageReaders.h"

int ReadReliefForLosses(int /*code*/) { return 1; }
int WriteReliefForLosses(int /*code*/) { return 0; }

int ReadDeferralRelief(int /*code*/, bool /*force*/) { return 1; }
