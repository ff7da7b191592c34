#pragma once
// The report date of a tagged computation, shared by both families: kept in the client record and, in report
// status 3 and 2, made known to the practice manager (events 1002 and 1001).

#include "sharedtypes/sharedtypes.h"

void SetTaggedReportDate(G_CURRENCY* client, const fpw_DATE_VALUE& date);
