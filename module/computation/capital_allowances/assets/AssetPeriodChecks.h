#pragma once
// The checks of the asset period screen's fields and its final validation: each keeps the shown figures consistent
// (WDV carried forward, balancing figure, WDA after an AIA change), holds the claims within their limits and carries
// out a transfer to a pool on the form. Field exits answer 0 to accept or the number of the field to return to.

#include <cstdint>

#include "busobjects/AIALimitCalculation.h"
#include "sharedtypes/sharedtypes.h"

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
// A transfer to pool of an asset under the car rules of April 2009 (legislation type 1 or 2) whose price is 0 or
// that is kept in a car's pool of its own: the person is warned to check the pool.
bool IsTransferWarningCase(std::int32_t businessType, long purchaseDate, bool motorGroup, std::uint32_t additionalFlags,
                           double price, char poolType);
void ClearTransferToPool(bool environQualifies);
// WDA from the new AIA.
void RecalculateWDAAfterAIA();

// The AIA a CTAP's result record holds as used (the pools' and the assets' claims).
double GetAllAIAInPools(const ctap_datastruct& ctap);
// The additions on which AIA is claimed in the main and special-rate pools, per AIA window of the CTAP.
double GetAIAInPoolsFY1(const ctap_datastruct& ctap);
double GetAIAInPoolsFY2(const ctap_datastruct& ctap);
double GetAIAInPoolsFY3(const ctap_datastruct& ctap);

// The CTAP's AIA limit against what is claimed already.
struct AIALimitAvailable {
    double limit = 0;       // the CTAP's AIA limit
    double in_pools = 0;    // AIA used in the CTAP, this asset's counted AIA included
    double short_life = 0;  // AIA claimed for short-life assets
    static AIALimitAvailable Create(double limit, double inPools, double shortLife) { return {limit, inPools, shortLife}; }
    // What the limit leaves for the asset whose AIA counted `before` in the CTAP.
    double GetAIAAvailable(double before) const;
};

// The AIA windows of a CTAP that straddles a change of the AIA cap, with the spending already in each.
struct AIAWindowsAvailable {
    AIADetails details;
    int window = 0;            // the window of the asset's purchase
    double in_windows[3] = {}; // the pools' spending in windows FY1 to FY3
    double addition = 0;       // the asset's addition
    // What the rules on spending inside the windows leave for the asset's spending.
    double GetAIAAvailable(double before) const;
};
AIAWindowsAvailable GetAIAWindows(std::int32_t businessType, long ctapStart, long ctapEnd, long purchaseDate,
                                  double fy1, double fy2, double fy3, double addition);
// The shared messages: more AIA claimed than is available; more AIA than the asset's cost.
void ShowTooMuchAIAClaimedError();
void ShowTooMuchAIAClaimedMoreThanPurchasePriceError();
// The AIA entered is more than the limit and the windows leave.
bool HasAIALimitBeenExceeded(const AIALimitAvailable& limit, const AIAWindowsAvailable& windows, double entered,
                             double before);
// The first CTAP's main pool block as it was when the screen opened: put back when the screen is cancelled.
void KeepFirstCTAPGeneralPool();
void RestoreFirstCTAPGeneralPool();
void ForgetFirstCTAPGeneralPool();
