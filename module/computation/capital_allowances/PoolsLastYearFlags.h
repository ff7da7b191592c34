#pragma once
// The pools' last-year flags: which CTAP is the last one of the trade, where no writing-down allowance is given and
// each pool is closed with a balancing figure.

#include <cstdint>

#include "sharedtypes/client.h"
#include "sharedtypes/ctapdata.h"

class CCTAPCollection;

class PoolsLastYearFlags {
public:
    // The last trading CTAP of the collection gets the flags when it ends on the cessation date, or when keep is
    // true; otherwise with trade 0 or less they are cleared, and with a trade the trade's own end decides
    // (`UpdateForTrade`). Nothing without a trading CTAP.
    void Update(CCTAPCollection* collection, bool keep, std::int32_t cessationDate, std::int32_t trade);
    // For a client with several trades whose trade is found: CTAP by CTAP, the CTAP in which the trade ends gets the
    // flags, the others are cleared; the trade's period record takes 'Y' or 'N' accordingly. A result record passed
    // ends with the flags of the last CTAP examined.
    void UpdateForTrade(CCTAPCollection* collection, std::int32_t trade, ctap_datastruct* result);
    // `UpdateForTrade` for every CTAP and trade of the client. Nothing for a null record.
    void UpdateForAllTrades(G_CURRENCY* client);
    // Sets `last_yr` of the record's three pool blocks.
    void SetFlags(ctap_datastruct* result, std::uint8_t value);
};
