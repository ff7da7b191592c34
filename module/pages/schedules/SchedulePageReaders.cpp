#include "pages/schedules/SchedulePageReaders.h"

int ReadReliefForLosses(int /*code*/) { return 1; }
