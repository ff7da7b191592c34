#pragma once
// Today's date as the module started, in day numbers: the date that reports, pages and the CT600 print.

// Set by the module's entry at start-up.
extern long g_TodayDate;
extern long g_TodayDateForReports;
// The start-up date under the name the CT600 declaration speaks: the same day as g_TodayDate.
extern long& g_StartUpDate;
