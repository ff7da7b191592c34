/*
 * Holds the start-up dates; g_StartUpDate is an alias, not a copy.
 */
#include "outputs/computation_report/TodayDate.h"

long g_TodayDate = 0;
long& g_StartUpDate = g_TodayDate;
long g_TodayDateForReports = 0;
