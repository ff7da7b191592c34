/*
 * Writes the supplementary charge on ring-fence trades, with one filler serving both the page and
 * the electronic return. The figures are taken as stored: some from the bytes of record232, copied
 * into a typed structure, some from the totals beside them, and the ring fence tax from the
 * return's tax calculation. After the charge the filler calls the history writer, which reads the
 * asset list again and writes flags and numbered asset rows without boxes. The print callback
 * fetches the seventeen boxes in the order of the filler's indices and runs it in mode 1.
 */
#include "outputs/ct600/CT600I.h"

#include <cstring>
#include <list>
#include <string>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/losses/RingFenceTradesDataAccess.h"
#include "reportwriter/BoxHelper.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"

using ct600pages::NonZero;
using ct600pages::Positive;

namespace {

constexpr long kParent = 30462;
// These two parents are given by name because the Std writers take text where the ById writers
// take string ids.
const std::string g_RFTTransferredTaxHistory = "RFTTransferredTaxHistory";
const std::string g_RFTAssetInformationList = "RFTAssetInformationList";

// With force set, an amount of 0 is stated too. Only the trades' amount, the adjusted profits and
// the net profits subject to the charge ask for it.
void Money(double amount, TAXI_BOXDATA* boxes, int index, int fillMode, long element, bool force = false) {
    (void)WriteMoneyBoxById(amount, boxes, index, fillMode, kParent, element, force);
}
void TickBox(TAXI_BOXDATA* boxes, int index, int fillMode, long element) {
    (void)WriteStringBoxById(kBoxTick, boxes, index, fillMode, kParent, element, false, 0);
}

}  // namespace

bool CTAPEndsAfterCT600ICutOffDate() {
    const ctap_datastruct* result = GetCTAPDataForCTAP(g_ComputeCTAPCode);
    // The comparison is strict: a CTAP ending on the cut-off day itself gives false, and so does
    // one without a result record.
    return result != nullptr && result->ctap_end.GetDay() > CDatesDEvu::CT600ICutOffDate2009;
}

// The element's name is the stem followed by the row number. Force is set, so an asset's nil
// amounts are stated as well.
void WriteRingFenceAssetAmountElement(double amount, int fillMode, const char* stem, const char* rowNumber) {
    (void)WriteMoneyBoxByStdNames(amount, nullptr, 0, fillMode, g_RFTAssetInformationList,
                                  std::string(stem) + rowNumber, true);
}

void WriteRingFenceTradeHistoryElements(const CT600Struct& record, int fillMode) {
    DVAR1350_TLD_CT600_RFT rft{};
    // The section is held as raw bytes. If either side changes size the build stops here, instead
    // of the copy filling the wrong fields.
    static_assert(sizeof rft == sizeof record.ring_fence_trades.record232.data);
    std::memcpy(&rft, record.ring_fence_trades.record232.data, sizeof rft);
    const std::pair<std::int32_t, const char*> flags[] = {
        {rft.asset_acquired_this_period, "AssetAcquiredThisPeriod"},
        {rft.asset_disposed_this_period, "AssetDisposedOfThisPeriod"},
        {rft.asset_acquired_previous_period, "AssetAcquiredPreviousPeriod"},
        {rft.asset_disposed_previous_period, "AssetDisposedOfPreviousPeriod"}};
    // Only the value 1 writes a tick; a flag with another value leaves no element at all.
    for (const auto& [value, name] : flags)
        if (value == 1)
            (void)WriteStdStringBoxByNames(kBoxTick, nullptr, 0, fillMode, g_RFTTransferredTaxHistory, name, false, 0);

    std::list<RingFenceAssetEntry> assets;
    (void)ReadRingFenceTradeHistory(assets, g_ComputeCTAPCode);  // 1
    // Rows are numbered from 1 in list order, and the number ends each element name of the asset:
    // the second asset's reference goes under AssetReference2.
    int n = 0;
    for (const RingFenceAssetEntry& asset : assets) {
        const std::string number = std::to_string(++n);
        auto text = [&](const std::string& value, const char* element) {
            (void)WriteStdStringBoxByNames(value, nullptr, 0, fillMode, g_RFTAssetInformationList, element + number,
                                           false, 0);
        };
        text(asset.reference, "AssetReference");
        text(asset.description, "DescriptionOfAsset");
        // Unlike the history flags above, these three state both answers, so a false one is
        // written as "no".
        text(asset.oga_approved_cessation ? kBoxTick : "no", "OGAapprovedCessation");
        text(asset.sto_certification_qualified ? kBoxTick : "no", "STOcertificationQualified");
        text(asset.included_in_tax_computations ? kBoxTick : "no", "IncludedInTaxComputations");
        // The pair holds the figure first and its element's stem second; the code itself is not
        // written.
        for (const auto& [code, amount] : asset.amounts)
            WriteRingFenceAssetAmountElement(amount.first, fillMode, amount.second.c_str(), number.c_str());
    }
}

bool FillCT600ISupplementaryCharge(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600RingFenceTrades& block = record->ring_fence_trades;
    DVAR1350_TLD_CT600_RFT rft{};
    // The size check in WriteRingFenceTradeHistoryElements covers this copy too, as both use the
    // same types.
    std::memcpy(&rft, block.record232.data, sizeof rft);

    // The trades' amount and the net profits are boxes every return states, at 0 too.
    if (Positive(rft.profits)) {
        // Profits are tested first, so they win if both figures are positive. Losses of 500 with
        // no profits tick box 1 and put 500, without a sign, in box 2.
        TickBox(boxes, 0, fillMode, 30463);
        Money(rft.profits, boxes, 2, fillMode, 30465, true);
    } else if (Positive(rft.losses)) {
        TickBox(boxes, 1, fillMode, 30464);
        Money(rft.losses, boxes, 2, fillMode, 30465, true);
    } else {
        // With neither figure positive the page states a profit of 0, so exactly one of the two
        // ticks is written in every case.
        TickBox(boxes, 0, fillMode, 30463);
        Money(0.0, boxes, 2, fillMode, 30465, true);
    }
    Money(rft.costs_related_to_company, boxes, 3, fillMode, 30466);
    Money(rft.costs_surrendered_to_company, boxes, 4, fillMode, 30467);
    Money(block.TotalI4, boxes, 5, fillMode, 30468);
    Money(block.ProfitsCalculatedUnderS501A, boxes, 6, fillMode, 30469);
    Money(rft.losses_brought_forward_deducted, boxes, 7, fillMode, 30470);
    // The stored figures of the calculation: those the return states apart from the boxes above print in boxes of
    // their own (the decommissioning adjustment, the revised profits and the decommissioning reduction).
    struct Further {
        double amount;
        long element;
        int index;  // -1: stated in the return only (the page prints the same figure from its own box)
    };
    // A decommissioning reduction of 200 prints in box 16 in mode 1 and goes to element 50497 in
    // mode 2. A row with index -1 writes nothing in mode 1.
    const Further further[] = {
        {rft.total_disallowed_finance_costs, 50493, -1}, {rft.adjusted_profits, 50494, -1},
        {rft.decommissioning_adjustment, 50495, 14},     {rft.revised_profits, 50496, 15},
        {rft.decommissioning_reduction, 50497, 16},      {rft.net_profits_subject_to_charge, 50498, -1},
        {rft.tax_at_supplementary_rate, 50499, -1},      {rft.trade_loss_arising, 50500, -1}};
    for (const Further& f : further) {
        // The other seven rows are left out at 0; this one goes into the return with force set, so
        // its 0 is stated.
        const bool always = f.element == 50494;  // the adjusted profits are always sent
        if (fillMode == 2 && (always || NonZero(f.amount))) Money(f.amount, nullptr, 0, fillMode, f.element, always);
        else if (fillMode != 2 && f.index >= 0 && NonZero(f.amount))
            Money(f.amount, boxes, f.index, fillMode, f.element);
    }
    Money(block.NetProfitsSubjectToRingFenceCharge, boxes, 8, fillMode, 30471, true);
    Money(block.TaxAt10Percent, boxes, 9, fillMode, 30472);
    Money(block.Losses, boxes, 10, fillMode, 30473);
    // The ring fence corporation tax and the supplementary charge the return's tax includes are those of boxes 585
    // and 590 of the same return (the rules hold them equal), not figures keyed apart.
    const CT600TaxCalculation& t = record->tax_calculation;
    // The tax is held in two parts and the box takes their sum: 300 and 100 give 400.
    Money(t.ring_fence_fy1.tax + t.ring_fence_fy2.tax, boxes, 11, fillMode, 30502);
    // The same figure as box 9, stated again under a different element.
    Money(block.TaxAt10Percent, boxes, 12, fillMode, 30505);
    // For a CTAP ending on or before the cut-off day, box 13 is left unwritten even if an
    // allowance is stored.
    if (CTAPEndsAfterCT600ICutOffDate()) Money(rft.field_allowance, boxes, 13, fillMode, 30517);
    WriteRingFenceTradeHistoryElements(*record, fillMode);
    return true;
}

int FetchCT600IBoxes() {
    TAXI_BOXDATA boxes[kCT600IBoxCount] = {};
    // The position here is the index the filler writes to, and the layout's numbers do not follow
    // it: index 2 is layout box 105 and index 7 is 108. Changing an index in the filler means
    // moving its entry here.
    const long layout[kCT600IBoxCount] = {114, 115, 105, 106, 107, 109, 110, 108, 111, 112, 113, 116, 117, 118,
                                          119, 120, 121};
    const std::string title = CStringTableDEvu::GetString(336).c_str();
    for (int i = 0; i < kCT600IBoxCount; ++i)
        (void)FetchFacsimileBox(layout[i], &boxes[i], "<" + std::to_string(layout[i]) + ">", title.c_str(), "CT600I",
                                __LINE__);
    (void)FillCT600ISupplementaryCharge(boxes, 1);
    return 0;
}
