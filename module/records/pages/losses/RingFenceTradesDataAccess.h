#pragma once
// Ring-fence trades (CT600I): the CTAP's record of amounts and asset flags (record type 232) with the figures the
// reader works out from it, the asset history rows (record type 256) that the return's asset lists are made of,
// and the launcher of the page's screen.

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

// Record type 232, sequence 0, one per client, period and CTAP code: sixteen amounts (pounds) and four flags (1
// yes). The CTAP's return record keeps its 144 bytes as they stand.
struct DVAR1350_TLD_CT600_RFT {
    double profits;                          // 6917 ProfitsOnRingFencedTrades
    double losses;                           // 6918 LossesOnRingFencedTrades (a positive number)
    double costs_related_to_company;         // 6919 DisallowedFinancingCostsRelatedToCompany
    double costs_surrendered_to_company;     // 6920 DisallowedFinancingCostsSurrenderedToCompany
    double losses_brought_forward_deducted;  // 6921 MinusLossesBroughtFoward
    double ring_fence_corporation_tax;       // 6940 RingFenceCorporationTax
    double tax_under_s501a;                  // 6941 TaxUnderS501AICTA1988
    double field_allowance;                  // 6942 FieldAllowance
    double total_disallowed_finance_costs;   // 6943 TotalDisallowedFinanceCosts
    double adjusted_profits;                 // 6944 AdjustedProfits
    double decommissioning_adjustment;       // 6945 DecommissioningAdjustment
    double revised_profits;                  // 6946 RevisedProfits
    double decommissioning_reduction;        // 6947 DecommisioningReduction
    double net_profits_subject_to_charge;    // 6948 NetProfitsSubjectToCharge
    double tax_at_supplementary_rate;        // 6949 TaxAtSupplementaryChargeRate
    double trade_loss_arising;               // 6950 TradeLossArisingInPeriod
    std::int32_t asset_acquired_this_period;      // 6951
    std::int32_t asset_disposed_this_period;      // 6952
    std::int32_t asset_acquired_previous_period;  // 6953
    std::int32_t asset_disposed_previous_period;  // 6954
};
static_assert(sizeof(DVAR1350_TLD_CT600_RFT) == 144);

inline constexpr std::uint16_t kRingFenceRecordType = 232;
inline constexpr std::uint16_t kRingFenceAssetRecordType = 256;
inline constexpr int kRingFenceAssetAmounts = 45;

// Record type 256, one row per asset, keyed by client, period, CTAP code and a sequence number.
struct RingFenceAssetRecord {
    char description[512];       // 14000
    char reference[20];          // 14001
    std::int32_t oga_approved_cessation;          // 14002
    std::int32_t sto_certification_qualified;     // 14003
    std::int32_t included_in_tax_computations;    // 14004
    double amounts[kRingFenceAssetAmounts];       // 14005 to 14049
};
static_assert(sizeof(RingFenceAssetRecord) == 904);

// One asset row as the return's asset lists take it: the amounts by element code, each with its element name.
struct RingFenceAssetEntry {
    std::string description;
    std::string reference;
    bool oga_approved_cessation = false;
    bool sto_certification_qualified = false;
    bool included_in_tax_computations = false;
    std::map<int, std::pair<double, std::string>> amounts;
};

// The record image of the CTAP's ring-fence section (null without a return record).
DVAR1350_TLD_CT600_RFT* RingFenceRecordOf(std::int32_t code);

// The ring-fence section of the CTAP: unless forced, nothing when it is loaded already. Otherwise the section is
// cleared, record 232 read and, when found, the five derived figures worked out (the supplementary charge among
// them); the data-present flag follows, then the loaded flag. 1. Declared with the losses-page readers:
//   int ReadRingFenceTrades(int code, bool force);

// Stores the sixteen amounts (in record order) as record 232 of the CTAP, updating it when it is there and
// inserting it otherwise; the four flags of a stored record are kept. The record store's status (0 when stored).
[[nodiscard]] int WriteRingFenceTrades(std::int32_t code, const double (&amounts)[16]);

// Stores the record of the CTAP as the ring-fence page keyed it (amounts and flags), with the figures the page
// works out from them (total disallowed financing costs, adjusted, revised and net profits, the charge) put in
// their places. The record store's status (0 when stored).
[[nodiscard]] int StoreRingFenceTradesPage(std::int32_t code, const DVAR1350_TLD_CT600_RFT& keyed);

// The asset rows of the CTAP, in key order, into `entries` (cleared first). 1.
int ReadRingFenceTradeHistory(std::list<RingFenceAssetEntry>& entries, std::int32_t code);

// For a CTAP whose ring fence trades page (page 37, CT600I) holds profits of ring fence trades while "Ring fenced
// profits included" (box 320, Deductions and Reliefs) holds none, the warning that names both places: those profits
// are charged at the main rate with only the supplementary charge added, and the CT600I states ring fence profits on
// which no ring fence tax is charged. "" for any other CTAP. The ring fence page is read where it was not; box 320 is
// the CTAP's Deductions and Reliefs block as the client's load (or the return's pages) read it.
std::string RingFenceProfitsOutsideBox320(std::int32_t code);

// The element code and name of each of the 45 amounts of an asset row, in record order.
struct RingFenceAssetElement {
    int code;
    const char* name;
};
const RingFenceAssetElement* RingFenceAssetElements();
