#pragma once
// The losses rules of a CTAP against the reform of 1 April 2017, the shared arithmetic of the loss records and
// the split of the management expenses carried forward into their part arising before that date.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

// The losses legislation type of a CTAP: 0 before the reform, 1 a CTAP that straddles 1 April 2017, 2 a CTAP
// wholly after it. From the CTAP's dates; 0 when the period has no such CTAP.
int GetLossesLegislationTypeForCTAP(std::int32_t code);
// The type of the CTAP before it: the previous CTAP of the period, or for the first CTAP the period that ends the
// day before it starts (0 when that day is before 1 April 2017, else 2).
int GetLossesLegislationTypeForPreviousCTAP(std::int32_t code);

class CGroupReliefValues;

// Tells the group-relief values of the CTAP (the loaded client and period) how much of a kind of loss brought
// forward arose under the reformed rules and may be surrendered: the figure of `get`/`set`. The values are stored
// only when the figure changes. False when they could not be stored (reported by the record store).
[[nodiscard]] bool StoreBroughtForwardSurrenderable(std::int32_t code, double amount,
                                                    double (CGroupReliefValues::*get)() const,
                                                    void (CGroupReliefValues::*set)(double));

// The part arising before 1 April 2017 of the management expenses carried forward: the part brought forward and
// incurred before that date less the amount utilised and the amount surrendered, not below 0 and not above the
// total carried forward.
double CalcManagementExpensesCFwdPre(double broughtForwardPre, double incurredPre, double utilised,
                                     double surrendered, double carriedForwardTotal);

// Amounts of the loss records.
class LossesAmountHelper {
public:
    // a + b − e − c − d, not below 0.
    double GetAmountAvailable(double a, double b, double c, double d, double e) const;
    // b when the flag is 1, else a.
    double ChooseByFlag(double a, std::uint8_t flag, double b) const;
    int GetLossesLegislationType(std::int32_t code) const { return GetLossesLegislationTypeForCTAP(code); }
    // 0 when the flag is 0; else a + b, but no more than the limit.
    double GetUtilisedLimited(int flag, double limit, double a, double b) const;
    // GetUtilisedLimited with the legislation type as the flag: a + c for a CTAP straddling the reform (type 1),
    // a + b for one after it, 0 before it.
    double GetUtilisedByLegislation(int legislationType, double limit, double a, double b, double c) const;
    // a + b, but no more than the limit.
    double GetUtilisedUpTo(double limit, double a, double b) const;
    // The losses the CTAP brings forward: its trading losses, and the non-trade deficits, property losses and
    // management expenses of its return record as they stand, with the non-trading intangible fixed-asset losses
    // read afresh from their record. For the loaded client and period (the callers pass them); 0 for a CTAP of the
    // period without a result or return record.
    double GetTotalLossesBroughtForward(PMCO_INT_REF* client, long period, CTAPNo ctap) const;
};
