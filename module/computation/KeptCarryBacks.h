#pragma once
// The carry-backs a period keeps (a trading loss carried back to earlier periods, CTA 2010 s.37(3)(b); a
// non-trading deficit carried back, CTA 2009 s.459(1)(b)) held to what the CTAPs they reach take now: after an
// import gives the client's figures anew, a share an earlier CTAP can no longer take is not left relieved nowhere.
// Offered on the face as ctax::FitKeptCarryBacks (ctax/lossclaims.h).

#include "computation/LossCarryBack.h"
#include "ctax/lossclaims.h"

// Stores what CTAP `target` brings back of the deficits of later periods: its own record when it is a CTAP of the
// loaded period, else its record of the earlier period. False when the store refused.
[[nodiscard]] bool StoreDeficitsBroughtBack(const CarryBackTarget& target, double broughtBack);
