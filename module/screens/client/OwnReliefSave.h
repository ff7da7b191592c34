#pragma once
// The save of a relief of a period's own (a loss or deficit of its own set against its profits) on a CTAP that brings
// relief back from later periods: the period's own reliefs take its profits before any relief from a later period
// (CTA 2010 s.37(3)(b); CTA 2009 s.463), so the carry-backs of the later periods that reach it are held to what it
// leaves in the same journaled save, the later periods carrying the rest forward, and each change is said.

#include <cstdint>
#include <functional>
#include <string>

#include "computation/KeptCarryBacks.h"

// Stores the page of CTAP `code` with `store` (given whether it notes the page as kept itself; it says its own
// failures). Where the CTAP brings a loss or a deficit back from a later period, the store and the carry-backs it
// displaces are one journaled save (all kept or none), the period is computed again and each change is said in a box
// headed `title`; `what` names the page's figures in a failure ("The losses page"). False when nothing, or not all,
// was kept (said).
[[nodiscard]] bool SaveOwnRelief(std::int32_t code, const char* title, const std::string& what,
                                 const std::function<bool(bool noteStored)>& store);

// The end of a page's save that displaced relief brought back from later periods, every CTAP already marked not
// computed: a refused save (`stored` false) says whether the rest was kept aside for the next command or nothing of
// it was kept (`what` names the figures, `nothingKept` follows "nothing of what was keyed is kept"), in a box headed
// `title` (`prefix` before the text), and the computation is worked out from what is kept; a kept one works the
// computation out and says each carry-back `moved`, `takesFirst` ending the lines. True only when the save was kept
// and the computation is current.
[[nodiscard]] bool EndDisplacingSave(bool stored, std::uint32_t clientNo, std::uint32_t periodId, const char* title,
                                     const char* prefix, const std::string& what, const std::string& cause,
                                     const std::string& nothingKept, const LaterReliefDisplaced& moved,
                                     const std::string& takesFirst);
