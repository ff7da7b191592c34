#pragma once
// The loss pages' saves of their group-relief figures, which the group-relief write-back of the computation
// calls. They belong to the loss and schedule pages; a page not built yet leaves its page record as it is and
// answers 1.

#include "records/pages/losses/ExcessChargesDataAccess.h"
#include "records/pages/losses/ManagementExpenses.h"
#include "records/pages/losses/ScheduleALosses.h"

int SaveTradingLossesGroupRelief(int code);
int SaveScheduleDIIIGroupRelief(int code);

