#pragma once
// The "Enhanced Expenditure" form of a CTAP (page 12): the company size and the enhanced expenditure of R&D, the
// creative sectors, sub-contracted and vaccine research and land remediation, with their adjustments to trading
// profits and property income and the amounts the CT600 shows. Closing it after a change saves the CTAP's figures
// into its capital allowances and its return record.

#include "sharedtypes/recordkeys.h"

inline constexpr int kEnhancedExpenditureDialog = 30484;
inline constexpr long kEECTAPPicker = 1126;
inline constexpr long kEESmall = 1127;
inline constexpr long kEEMedium = 1128;
inline constexpr long kEELarge = 1129;
inline constexpr long kEERAndDCT600 = 4140;           // box 660
inline constexpr long kEERAndDAdjDI = 4142;
inline constexpr long kEETotalCT600 = 1132;           // box 670
inline constexpr long kEESubconCT600 = 1102;          // box 675
inline constexpr long kEESubconAdjDI = 1133;
inline constexpr long kEEVaccineCT600 = 1134;         // box 680
inline constexpr long kEEVaccineAdjDI = 1135;
inline constexpr long kEELandRemCT600 = 1136;         // box 685
inline constexpr long kEELandRemAdjDI = 1137;
inline constexpr long kEELandRemAdjSchA = 1138;
inline constexpr long kEECreativeCT600 = 1130;        // box 665
inline constexpr long kEECreativeAdjDI = 1131;
inline constexpr long kEEInputButton = 1228;
inline constexpr long kEEApplyButton = 50092;
inline constexpr long kEERAndDEditButton = 20056;
inline constexpr long kEECreativeEditButton = 20054;
// A client with several trades: the trade shown, and the views of one trade's figures or the business total.
inline constexpr long kEETradePicker = 50083;
inline constexpr long kEETradeSpecific = 50081;
inline constexpr long kEEBusinessTotal = 50082;
inline constexpr long kEETradeGroupBox = 50093;

// Opens the form on the CTAP (its `CTAPNo` value) of the client and period, starting at the field given (0: the
// first). A drill-down to the sub-contracted amount of a large company, or to the vaccine amount of a small or
// medium-sized one, starts at the first field. The result is that of the form's run.
bool RunEnhancedExpenditureUI(long period, long periodStart, long periodEnd, PMCO_INT_REF client, long ctap,
                              long startField);
