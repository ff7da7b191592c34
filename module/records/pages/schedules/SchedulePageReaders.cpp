#include "records/pages/schedules/SchedulePageReaders.h"

int ReadReliefForLosses(int /*code*/) { return 1; }
int WriteReliefForLosses(int /*code*/) { return 0; }

int ReadEUFTSurrender(int /*code*/, bool /*force*/) { return 1; }
int ReadInsurance(int /*code*/, bool /*force*/) { return 1; }
int ReadDeferralRelief(int /*code*/, bool /*force*/) { return 1; }
