#pragma once
// The CT600 print driver: the print-selection form (dialog 10052), the print of the facsimile for a CTAP that starts
// before the version-3 date, the electronic return with drill-down for a later one, and the work after a run (the
// tax posted to the client account, the data-mining record, the attached computation).

#include <cstdint>

#include "outputs/ct600/Drilldown.h"
#include "forms/oldforms.h"
#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

// Field ids of the print-selection form.
namespace ct600form {
inline constexpr long kMainTick = 10003;
inline constexpr long kMainBlank = 10028;
inline constexpr long kPrintCalculations = 10012;
inline constexpr long kCTAPCombo = 10065;
// Pages A to L: the page tick and its "Blank?" field.
inline constexpr long kPageTick[12] = {10006, 10005, 10004, 10007, 10008, 10009, 10010, 10058, 10057, 10066, 10068, 10071};
inline constexpr long kPageBlank[12] = {10035, 10034, 10033, 10032, 10031, 10030, 10029, 10060, 10059, 10067, 10069, 10070};
}  // namespace ct600form

// The form's table; open while the driver runs.
FP_FORMHANDLE CT600PrintSelectionFormHandle();

// Report row "Print CT600": runs the driver with the row's settings.
void PrintCT600(RP_INIT_t* block);
void RunCT600Driver(RP_INIT_t* block);

// The form's parts.
void InitialiseCT600PrintSelection(bool fromTree);
long OnMainReturnTick(long field, long word, int event);
long OnPageTick(long field, long word, int event);
long OnCT600PrintCTAPChanged(long field, long word, int event);
bool AnyCT600PageTicked();
// The CTAP code of the combo's choice: 6, 7, 13 or 14 (6 when nothing is chosen).
std::int32_t GetSelectedPrintCTAPCode();
// The CTAP the practice manager's launch names becomes the current CTAP; true when the launch named one.
[[nodiscard]] bool SelectCT600CTAPFromCommandLine();
// Sets the tick when the choice is the when-required code and the page is required, when it is the always code, or
// when no choice was made (0) and the page is required.
bool PreTickCT600Page(std::uint16_t choice, std::int16_t required, std::uint16_t whenRequired, std::uint16_t always);

// The electronic return of the ticked pages, shown in the return viewer.
void BuildCT600ReturnOptions(bool detailed, DrillDownRequest& request, CTAPNo ctap, bool flag, RP_INIT_t* block);
void RunDrilldownLoop(RP_INIT_t* block, CTAPNo ctap);
// After a run: with launch mode 3, the tax to the client account and the data-mining record of the CTAP; with the
// attached calculations ticked, the CTAP's computation. Nothing after a stopped run.
void RefreshDataMiningAfterRun(RP_INIT_t* block, CT600Struct* record, bool stopped);
