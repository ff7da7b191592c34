#pragma once
// The "Tax Reconciliation - R&D and Creative Tax Credit" form of a CTAP (page 10, command 19014): CT600 boxes 525 to
// 615, four of them keyed (life assurance company tax credit, capital allowances first-year tax credit, tax already
// paid and group tax refunds), the others loaded or worked out. Leaving the form after a change, or choosing
// another CTAP, stores the CTAP shown.

#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kTaxReconciliationDialog = 30486;
inline constexpr long kTRPicker = 1151;
inline constexpr long kTRTaxPayable = 4140;        // 525
inline constexpr long kTRResearchCredit = 1155;    // 530
inline constexpr long kTRVaccineCredit = 1162;     // 535
inline constexpr long kTRCreativeCredit = 1163;    // 540
inline constexpr long kTRResearchVaccFilms = 4142; // 545
inline constexpr long kTRLandRemediation = 1152;   // 550
inline constexpr long kTRLifeAssurance = 1164;     // 555
inline constexpr long kTRLandAndLife = 1166;       // 560
inline constexpr long kTRFirstYearCredit = 1225;   // 565
inline constexpr long kTRResearchPayable = 1153;   // 570
inline constexpr long kTRLandOrLifePayable = 1154; // 575
inline constexpr long kTRFirstYearPayable = 1227;  // 580
inline constexpr long kTRRingFence = 1102;         // 585
inline constexpr long kTRNorthernIreland = 20101;  // 586
inline constexpr long kTRSupplementary = 1125;     // 590
inline constexpr long kTRTaxAlreadyPaid = 1158;    // 595
inline constexpr long kTRTaxOutstanding = 1159;    // 600
inline constexpr long kTRTaxOverpaid = 1160;       // 605
inline constexpr long kTRGroupRefunds = 1165;      // 610
inline constexpr long kTRSurrendered = 1161;       // 615
inline constexpr long kTRResearchEdit545 = 1156;
inline constexpr long kTRCreativeEdit540 = 1169;
inline constexpr long kTRResearchEdit530 = 1167;
inline constexpr long kTRLandRemediationEdit = 1157;
inline constexpr long kTRFirstYearEdit = 1168;

// Opens the form on the CTAP of the client's period, starting at the field given (0: the first). The result is that
// of the form's run.
bool RunTaxReconciliationUI(long periodId, long periodStart, PMCO_INT_REF client, CTAPNo ctap, long startField);
