#pragma once
// The figures behind the creative enhanced expenditure form of a CTAP (or of one trade): the check that the amount
// a relief puts on the CT600 still allows the tax credit the reconciliation holds for it, the loss that check
// measures against, and the television figures, which have no row of their own and are kept with animation.

#include <cstdint>
#include <string>

#include "busobjects/CapitalAllowances.h"
#include "sharedtypes/recordkeys.h"

// The most a relief's tax credit may be with `entered` on the CT600: rate / 100 x the smaller of the loss and the
// amount entered. Answers whether `credit` is within it; a credit not above 0 always is. `maximum` (may be null)
// takes the most allowed when there is a credit to compare, else 0.
bool IsCreativeCreditWithinMaximum(double credit, double ratePercent, double entered, double loss, double* maximum);

// What the person is told when the amount entered would leave the credit above its maximum: amounts with two
// decimals after the pound sign, the rate without decimals.
std::string CreativeEnhancedDeductionTooHighText(double entered, double maximum, double ratePercent);

// The trading loss that caps the creative credits: for a client with several trades that trade's losses arising
// in the CTAP, otherwise the trading loss arising the CTAP's return record holds (0 without one).
double CreativeCreditLoss(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, std::int32_t code,
                          std::uint32_t tradeId, bool multipleTrades);

// Moves television enhanced expenditure into animation: each of the two television figures above 0 is added to
// animation's and becomes 0 in the object.
void FoldTelevisionIntoAnimation(CCapitalAllowances& allowances);
