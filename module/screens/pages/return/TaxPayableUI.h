#pragma once
// The two old pages over the tax payable section of a CTAP: "Reliefs and Deductions in Terms of Tax" (boxes 440 to
// 475, or 70 to 78 of the earlier edition) and "Calculation of Tax Outstanding or Overpaid" (boxes 475 to 528, or
// 78 to 86), where the income tax deducted, the bank levy and the bank surcharge are keyed.

#include <cstdint>

#include "forms/oldforms.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kReliefsInTermsOfTaxDialog = 21400;
inline constexpr long kRTCorporationTax = 21405, kRTInvestmentRelief = 21474, kRTCommunityInvestmentRelief = 21481;
inline constexpr long kRTDoubleTaxationRelief = 21443, kRTUnderlyingRateTick = 21480, kRTBroughtBackTick = 21478;
inline constexpr long kRTAdvanceCorporationTax = 21411, kRTTotalReliefs = 21465, kRTNetLiability = 21466;
inline constexpr long kRTEditACT = 21442, kRTEditDTR = 21477, kRTPicker = 125;

inline constexpr int kTaxOutstandingDialog = 21500;
inline constexpr long kTONetLiability = 21550, kTOCT600ATick = 21552, kTOLoansToParticipators = 21553;
inline constexpr long kTOCFCTax = 21555, kTOSupplementaryCharge = 21567, kTOTaxChargeable = 21513;
inline constexpr long kTOIncomeTaxDeducted = 21514, kTOIncomeTaxRepayable = 21515, kTOTaxPayable = 21517;
inline constexpr long kTOBankLevy = 21558, kTOBankSurcharge = 21573, kTOBox500 = 21564;
inline constexpr long kTOCoronavirusOverpayments = 21518, kTORestitutionTax = 21576, kTOSelfAssessment = 21581;
inline constexpr long kTOEditCT600A = 21566, kTOEditCT600B = 21565, kTOPicker = 21482;

// Runs the reliefs page for the CTAP. 1 when confirmed with OK and the section stored.
int EditReliefsAndDeductionsInTermsOfTax(CTAPNo ctap);
// Runs the tax outstanding page for the CTAP, starting at the field given (0 or 1: the first field). 1 when
// confirmed with OK and the section stored; Cancel puts back what the page found, also what its fields stored.
int EditTaxOutstandingOrOverpaid(CTAPNo ctap, long startField);

// The limit the reliefs page holds the double taxation relief to: the corporation tax it shows. True when the
// amount is within it.
bool ReliefsPageDoubleTaxationReliefWithinLimit(std::int32_t code, double amount);
