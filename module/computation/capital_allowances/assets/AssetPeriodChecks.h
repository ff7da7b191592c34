#pragma once
// The checks of the asset period screen's fields and its final validation: each keeps the shown figures consistent
// (WDV carried forward, balancing figure, WDA after an AIA change), holds the claims within their limits and carries
// out a transfer to a pool on the form. Field exits answer 0 to accept or the number of the field to return to.

#include <cstdint>

class CAccountPeriod;

long CheckWDVBroughtForwardField(int field, int event);
long CheckAdditionField(int field, int event);
long CheckWDAField(int field, int event);
long WDAFieldEntry(int field, int event);
long CalculateAllowanceField(int field, int event);
long CheckAIAField(int field, int event);
long CheckTransferToPoolField(int field, int event);
long CheckSpecialRateField(int field, int event);
// The final validation on OK: 0 to accept, or the number of the field to return to.
long CheckAssetPeriodForm();

// The maximum allowance of the shown CTAP into `amount`: true when it is a WDA, false when an FYA.
bool CalculateMaximumAllowance(double& amount, bool environQualifies);
// The two sides of the transfer tick.
void ApplyTransferToPool(bool environQualifies);
void ClearTransferToPool(bool environQualifies);
// WDA from the new AIA.
void RecalculateWDAAfterAIA();
// The first CTAP's main pool block as it was when the screen opened: put back when the screen is cancelled.
void KeepFirstCTAPGeneralPool();
void RestoreFirstCTAPGeneralPool();
void ForgetFirstCTAPGeneralPool();
