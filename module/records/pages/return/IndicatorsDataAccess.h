#pragma once
// The indicators page record (record type 70) per CTAP: instalments (or, from 1 April 2019, the instalment size),
// group payment arrangement, intangible assets written down or sold, cross-border royalty payments and the Eat Out
// to Help Out discounts. ReadIndicators is declared with the other return-page readers.

#include <cstdint>

#include "sharedtypes/ct600struct.h"

inline constexpr std::uint16_t kCrossBorderRoyaltiesYes = 39;
inline constexpr std::uint16_t kCrossBorderRoyaltiesNo = 40;
inline constexpr std::uint16_t kCrossBorderRoyaltiesUseComputed = 41;

// Stores the CTAP's indicators block (the Eat Out to Help Out amount rounded to whole pounds); an emptied record is
// deleted. Clears the block's loaded flag when a record operation ran. 0 when the store failed, else 1.
[[nodiscard]] int WriteIndicators(int code);

// Whether the CTAP's cross-border royalties answer ticks box 165: "Yes", or "Use Computed" (also a stored 0) when
// the CTAP has cross-border royalty rows.
bool CrossBorderRoyaltiesTicked(std::int32_t code, std::uint16_t answer);

// Whether the CTAP's figures show intangible fixed assets written down or sold: non-trading gains on them, or a
// non-trading loss on them arising in the CTAP (the pages read first). Such figures answer the question themselves.
bool IntangiblesShownByFigures(std::int32_t code);
// Whether the CTAP's return ticks "has written down or sold intangible assets": the page's answer, or the figures
// that answer it (IntangiblesShownByFigures) whether or not the page was ever kept.
bool IntangiblesTicked(std::int32_t code, std::int32_t answer);

// The instalment answer the Indicators page keeps for the CTAP (0 none, 1 large, 2 very large; before April 2019
// 1 for instalments due) when the person kept one: true with it in `*size`. A CTAP whose page was never kept
// answers false: its return takes the workings' finding.
bool KeyedInstalmentSize(std::int32_t code, std::int32_t* size);

// The instalment answer the CTAP's return carries (boxes 630 and 631; box 95 before April 2019), worked out as it is
// asked: the page read if it was not, then the size derived again from the CTAP's computation as it stands now (a
// page read before the CTAP was computed took no finding), put into the CTAP's indicators block and answered.
std::int32_t ReturnInstalmentAnswer(std::int32_t code);

// Clears the per-CTAP copies of the record (the session's reset).
void ResetIndicatorsState();
