#pragma once
// The page "Non-Trading Intangible Fixed Assets" of one CTAP: the gains, and the losses brought forward, incurred,
// surrendered, utilised and carried forward, split before and after 1 April 2017 as the CTAP's losses rules ask.
// It keeps the CTAP's losses record and the matching figures of the CTAP's return record in step.

#include <cstdint>
#include <functional>

#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kNonTradingFixedAssetsDialog = 31000;
namespace ntfa {
inline constexpr long kGains = 31008, kBroughtForward = 31009, kBroughtForwardPre = 31017,
                      kBroughtForwardPost = 31018, kUsedAgainstGains = 31016, kRemaining = 31015,
                      kBFSurrenderedPost = 31030, kBFSurrendered = 31031, kBFSurrenderedLabel = 31032,
                      kIncurred = 31010, kIncurredPre = 31019, kIncurredPost = 31020, kSurrendered = 31003,
                      kUtilised = 31013, kUtilisedKeyed = 31014, kCarriedForward = 31011, kCarriedForwardPre = 31021,
                      kCarriedForwardPost = 31022, kSplitKeyed = 31023, kEditSurrendered = 50120,
                      kEditBFSurrendered = 50121, kApply = 50122;
}  // namespace ntfa

// The group and consortium entry that the page's "Edit" buttons open. The shell installs it; without one the
// buttons only read the group relief again.
using GroupAndConsortiumEntry = std::function<void()>;
GroupAndConsortiumEntry SetNonTradingFixedAssetsGroupEntry(GroupAndConsortiumEntry entry);

// Runs the page for the CTAP of the loaded client and period. True when it was closed with OK and stored.
bool RunNonTradingFixedAssetsPage(CTAPNo ctap, long startField);
