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

// The report options file dvar3000.kql: the one place that knows its layout. Key {u32 record type, u16 user number}
// (6 bytes), then tagged fields; a record of type 11 holds a user's report options: 500 (u16), 501 (u16 flags, 0x10
// the upper-case headings) and 502 (u32). A record is kept only while it holds a field.
namespace reportoptions {

inline constexpr const char* kFileName = "dvar3000.kql";
inline constexpr std::uint32_t kOptionsRecordType = 11;
inline constexpr std::uint16_t kUpperCaseHeadings = 0x10;  // in the flags

struct Options {
    std::uint16_t field_500 = 0;
    std::uint16_t flags = 0;
    std::uint32_t field_502 = 0;
};

// Opens the file in the data folder with the lengths of the store's known-file table. Status as _btopen.
[[nodiscard]] int Open(KQ_FCB** fcb, int mode, const char* source, int line, int report = 0);
// Reads the options of `user`: kBsOk when the user has a record, kBsKeyNotFound when not (*out cleared), else the
// failing status.
[[nodiscard]] int Read(KQ_FCB* fcb, std::uint16_t user, Options* out);
// Stores the options of `user` (packed anew; the record goes when every option is 0). Status as the store's.
[[nodiscard]] int Write(KQ_FCB* fcb, std::uint16_t user, const Options& options);

}  // namespace reportoptions
