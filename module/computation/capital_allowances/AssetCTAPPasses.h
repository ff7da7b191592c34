#pragma once
// The passes that keep a period's capital-allowance pools in step in their three places: the pool blocks of the
// CTAP result records (the working copy), the business objects' period data of each CTAP and trade (the stored
// copy) and the period record `g_PeriodData` with the CTAP records of the period-pools file.

#include <cstdint>

#include "sharedtypes/sharedtypes.h"

class CPeriodData;

// Reads the CTAP records of the current trade into the CTAPs of the client's chain, CTAP 1 to 4 in order, stopping
// at the first that is missing. True when every CTAP of the chain was read; false for no chain, or a chain longer
// than four CTAPs. Reports nothing: false is the caller's cue to spread the period record instead.
bool ReadAssetCTAPData(G_CURRENCY* client);
// Writes the CTAP records of the client's chain for its current trade. False when a record could not be stored.
[[nodiscard]] bool WriteAssetCTAPDataForCurrentTrade(G_CURRENCY* client);

// Gathers the CTAPs' figures back into the period record (texts and opening balances from the first CTAP, closing
// balances from the last, amounts of the period added up over the CTAPs, the advance corporation tax surpluses
// carried forward worked out again) and writes the period record of the current trade. Nothing when either pointer
// is null or there is no chain. False when the period record could not be written (reported by the record store).
[[nodiscard]] bool GatherCTAPDataIntoPeriodData(PERIOD_DATA* periodData, G_CURRENCY* client);

// True when `date` (a day number) is on or after the cut-off for merging the motor pool into the main pool; notes
// in the first CTAP of the loaded client whether its period is the first to reach the cut-off.
bool CheckIfMergeAssets(long date);

// Fills the three pool blocks of `result` (the client's first CTAP when null) from the business objects: the main
// and motor pools rounded to whole pounds unless the pools are merged (then as stored), the special-rate pool as
// stored; then the last-year flags, the motor pool's all-disposed flag, and the carry forward of the three pools (the
// company's, in a CTAP in which one of its several trades ceases, trade by trade: CarryForwardPoolsTradeByTrade).
void LoadCTAPPoolsFromPeriodData(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result);
// The same load, for the readers of one trade's pools, carried forward as they stand.
void LoadOneCTAPPoolsFromPeriodData(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result);
// Loads `result` (the first CTAP when null) from `data`, then each later CTAP of the chain, up to CTAP 4, from its
// own period data of the current trade; then carries every trade's pools forward.
// False when a trade's pools could not be stored (reported by the record store).
[[nodiscard]] bool CopyPeriodDataToCTAPPools(const CPeriodData& data, G_CURRENCY* client, ctap_datastruct* result);
// Writes a CTAP's three pool blocks into the business object (not the balancing figures, values carried forward,
// transfers from the long-life pool, last-year or all-disposed flags). The caller stores the object.
void WritePoolsToPeriodData(CPeriodData& data, const ctap_datastruct* result);
// For a client with several trades: every trade's pools of every CTAP loaded, carried forward and stored again.
// False when one could not be stored (reported by the record store); the others are stored all the same.
[[nodiscard]] bool CarryForwardTradePools();

// The balancing adjustments of a company's pools carried forward trade by trade.
struct TradeByTradeAdjustments {
    double charges = 0;  // main and special-rate pools
    double allowances = 0;
    double motor_charges = 0;
    double motor_allowances = 0;
};
// The company's figures of a client with several trades (no trade selected) when one of the trades carried on in
// the CTAP of `result` ceases by its end: the CTAP's three pool blocks become the sums of the trades' own pools of
// the CTAP, each carried forward on its own, so that a trade that ceases closes its pools with a balancing
// adjustment while the others carry theirs on; `out` takes the trades' balancing adjustments. False, changing
// nothing, for any other client or CTAP, whose pools are carried forward together.
bool CarryForwardPoolsTradeByTrade(G_CURRENCY* client, ctap_datastruct* result, TradeByTradeAdjustments& out);

// The period record's pool totals from the client's CTAP chain.
void CopyCTAPPoolsToPeriodData(G_CURRENCY* client, PERIOD_DATA* periodData);
// For a client with several trades, when the period has two CTAPs or more or a trade is selected: the company's
// CTAP pools become the sums over the trades.
// False when the sums could not be stored (reported by the record store).
[[nodiscard]] bool SumMultipleTradePoolsForClient(G_CURRENCY* client);
// The period totals from the CTAPs, the trades' sums, and the period record written for the current trade.
// False when the sums or the period record could not be stored.
[[nodiscard]] bool RefreshPeriodPoolsFromCTAPs(G_CURRENCY* client, PERIOD_DATA* periodData);
