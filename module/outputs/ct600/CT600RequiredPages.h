#pragma once
// The supplementary pages of the current CTAP's return: their data are loaded and the page-required flags of the
// return record's summary block (`supplementary_page_required`, pages A to L) are worked out from the data and the
// summary page's print-choice words (`supplementary_page_included`).

#include <cstdint>

// Index of each supplementary page in the flags and choice words.
enum CT600SupplementaryPage : int { kPageA = 0, kPageB, kPageC, kPageD, kPageE, kPageF, kPageG, kPageH, kPageI,
                                    kPageJ, kPageK, kPageL };

// The print-choice code that keeps a page off the return ("no"); -1 for a number that names no page.
std::int32_t SupplementaryPageNeverCode(int page);

struct CT600Struct;

// Whether the CTAP's CT600C holds a claim to group or consortium relief (box 310, box 312 or its part 1) or a
// surrender (its surrender part) as the record's page blocks were last read. A claim is made, and a surrender
// consented to, only on that page: the return needs it whatever its print choice.
bool CT600CHoldsGroupRelief(const CT600Struct& r);

// Loads every supplementary page of g_CurrentCTAPCode's CTAP (the force flag goes to the readers that take one),
// clears the twelve flags and sets those the return needs (a page holding data whose print choice is not "no", and
// whatever its choice page C holding group relief and page I beside ring fence profits). A CTAP without a return record loads nothing and sets
// no flag. Always 0.
int LoadCT600DataAndRequiredPages(bool force);
