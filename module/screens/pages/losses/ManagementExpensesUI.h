#pragma once
// The "Excess management expenses" screen (page 56): one CTAP's management expenses brought forward, incurred,
// utilised, surrendered and carried forward, split at 1 April 2017 where the CTAP's losses rules call for it.

#include <cstdint>

inline constexpr int kManagementExpensesDialog = 50107;
inline constexpr long kMEBroughtForwardPre = 50158;
inline constexpr long kMEBroughtForwardPost = 50159;
inline constexpr long kMEBroughtForward = 50108;
inline constexpr long kMEBFSurrenderedPost = 50164;
inline constexpr long kMEBFSurrendered = 50110;
inline constexpr long kMEEditBFSurrendered = 50120;
inline constexpr long kMEIncurredPre = 50160;
inline constexpr long kMEIncurredPost = 50161;
inline constexpr long kMEIncurred = 50115;
inline constexpr long kMEUtilised = 50117;
inline constexpr long kMEUtilisedOverride = 50119;
inline constexpr long kMESurrendered = 50114;
inline constexpr long kMEEditSurrendered = 50118;
inline constexpr long kMECarriedForwardPre = 50162;
inline constexpr long kMECarriedForwardPost = 50163;
inline constexpr long kMECarriedForward = 50109;
inline constexpr long kMESplitEntered = 50556;
inline constexpr long kMEApply = 50121;

// Runs the screen for the CTAP of the code (6, 7, 13, 14), which becomes the current CTAP. On OK the record is
// stored. 1 (also on Cancel and for a CTAP without a return record).
int EditManagementExpenses(std::int32_t code);

// What the "Edit" buttons open: the group and consortium entry, which belongs to the module's shell and is
// registered by it. Without one the status line says the function is not available.
void SetManagementExpensesGroupEntry(void (*entry)());
