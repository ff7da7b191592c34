#pragma once
// The module's data files and its start-up state.
//
// OpenModuleFiles and CloseModuleFiles nest: the first open opens every file, later opens only count, and only
// the close that brings the count back to 0 closes them (and frees the account totals block).

#include <cstdint>

struct KQ_FCB;

// Opens of the module files not yet matched by a close.
extern int g_ModuleFilesOpenCount;

// Control blocks of the module's own tables (null while closed or when an open failed).
extern KQ_FCB* dvar1350_fcb;        // page data table
extern KQ_FCB* dvar1202_fcb;        // accounting-period index
extern KQ_FCB* dvar1203_fcb;        // client data file
extern KQ_FCB* dvar1204_fcb;        // period-pools file (period record)
extern KQ_FCB* dvar1204_pools_fcb;  // period-pools file, second handle (pool records)
// 1 while the module holds the chart accounts file open.
extern int g_ChartAccountsOpen;

// The session's user number (the report options and the master-user check are read for it).
extern std::uint16_t g_SessionUserNumber;

// Report options: rule characters and strings, the option word and the upper-case heading flag (0x10).
extern const char* g_SingleRuleChar;  // "─"
extern const char* g_DoubleRuleChar;  // "═"
extern char g_SingleRule[64];         // eleven single rules
extern char g_DoubleRule[64];         // eleven double rules
extern std::uint32_t g_ReportOptionWord;
extern std::uint32_t g_ReportOptionFlag;

// Module start: clears the client record and the account totals block, reads the posting folder, sets the
// session's window compatibility, opens the module files, loads the report options and checks the toolbar's
// client (RefreshClientState(0)).
void InitialiseModuleState();

void OpenModuleFiles();
void CloseModuleFiles();

// Reads the report options of the session's user (user 0's when the user has none).
void LoadReportOptions();
