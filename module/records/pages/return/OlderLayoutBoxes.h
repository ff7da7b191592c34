#pragma once
// Box fetchers of the older facsimile layouts: the reconciliation (callback 31), the indicators (callback 32), the repayments and group surrender
// (callback 36), the 2002 repayment claim with the payment to a person (callback 37) and the repayment bank account
// (callback 67). Each fetches its boxes from the open layout in a fixed order and fills them in fill mode 1 for the
// CTAP g_ComputeCTAPCode.

#include "reportwriter/taxi.h"

inline constexpr int kReconciliationBoxCount = 16;  // place 5 is not used
inline constexpr int kIndicatorsBoxCount = 8;
inline constexpr int kRepaymentsBoxCount = 11;
inline constexpr int kRepaymentClaimBoxCount = 10;
inline constexpr int kBankDetailsBoxCount = 9;

int FetchReconciliationBoxes();
int FetchIndicatorsBoxes();
int FetchRepaymentsBoxes();
int FetchRepaymentClaimBoxes();
int FetchBankDetailsBoxes();

// The reconciliation block refreshed from the computation and the business objects, then the short return's
// boxes 73 to 77 in places 0-4, or the detailed return's 149, 73, 150, 74 to 78, 154 and 155 in places 6-15. True.
bool FillReconciliationBoxes(TAXI_BOXDATA* boxes, int fillMode);
// Places 0-3 the short return's boxes 79, 80, 164, 165; places 4-7 the detailed return's. True.
bool FillIndicatorsBoxes(TAXI_BOXDATA* boxes, int fillMode);
// Nothing when the summary says no repayment is claimed (answer 23). 1.
int FillRepaymentsBoxes(TAXI_BOXDATA* boxes, int fillMode);
// The claim only when a repayment is claimed; the payment-to-a-person texts whatever the answer. 1.
int FillRepaymentClaimBoxes(TAXI_BOXDATA* boxes, int fillMode);
// The account only when a repayment is claimed, some repayment is due and an account is chosen. 1.
int FillBankDetailsBoxes(TAXI_BOXDATA* boxes, int fillMode);
