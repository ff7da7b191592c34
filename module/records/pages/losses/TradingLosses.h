#pragma once
// The trading losses record of a CTAP (record type 201): the trading loss set against interest with its parts
// arising before and after 1 April 2017, the surrenders as group relief, the override of the losses utilised, the
// utilisation against trading income and the brought-forward losses claimed against total profits. The
// computation's trading-loss step reads the same record through the same field table, image and caches.

#include <cstdint>

#include "recordstore/fac.h"
#include "sharedtypes/ct600struct.h"

// The module-wide record image of type 201, its per-CTAP caches (null for a code other than 6, 7, 13, 14) and
// the field table over the image (fields 5100 to 5110).
extern CT600TradingLossesRecord g_TradingLossesImage;
CT600TradingLossesRecord* TradingLossesCache(std::int32_t code);
const FAC_ROW* TradingLossesFieldTable();

// Sets both current-CTAP globals to the code and loads the CTAP's section. For the second to fourth CTAP the
// brought-forward trading losses are carried from the previous CTAP's result and the CTAP is recomputed, unless it
// was computed since the section was loaded from the losses it still brings forward. 1 when the section was already
// loaded, else 0 when the record was found or the record store's not-found status.
int ReadTradingLosses(std::int32_t code);
// ReadTradingLosses for a caller that computes the CTAP itself next: the brought-forward losses are carried, the
// CTAP is not computed here.
int ReadTradingLossesBeforeComputing(std::int32_t code);
// Stores the section as record 201 (after the period and pool records), clears its loaded flag and stores the
// Schedule D case III record of the CTAP. 1.
[[nodiscard]] int WriteTradingLosses(std::int32_t code);
// Stores the section's two group-relief surrenders (5101, 5110) into record 201 and leaves its other fields as
// they are; creates a record holding only the two when none exists and either is non-zero. 1.
int SaveTradingLossesGroupRelief(int code);
