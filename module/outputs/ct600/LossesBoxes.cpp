/*
 * Prints the loss amounts of the current CTAP's return record into a page's boxes. The fetch
 * collects the layout's boxes into a zeroed array by position, then hands that array to the filler
 * in print mode. The filler finds each place again through LossesBoxSlot, so the table and that
 * function must keep one order.
 */
#include "outputs/ct600/LossesBoxes.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "reportwriter/BoxHelper.h"

namespace {

// The layout's boxes, by CT600 box: 96 to 110, 172 and 173.
constexpr ct600pages::SectionBox kLayoutBoxes[kLossesBoxCount] = {
    {996, "Box 96", false},   {997, "Box 97", false},   {998, "Box 98", false},   {999, "Box 99", false},
    {9100, "Box 100", false}, {9101, "Box 101", false}, {9102, "Box 102", false}, {9103, "Box 103", false},
    {9104, "Box 104", false}, {9105, "Box 105", false}, {9106, "Box 106", false}, {9107, "Box 107", false},
    {9108, "Box 108", false}, {9109, "Box 109", false}, {9110, "Box 110", false}, {9172, "Box 172", false},
    {9173, "Box 173", false}};
// Box 110 takes slot 110 - 96 = 14, so 172 and 173 follow at 15 and 16 without a gap.
static_assert(LossesBoxSlot(172) == 15 && LossesBoxSlot(173) == 16 && LossesBoxSlot(110) == 14);

// A null array skips the write. Only boxes of the table may be passed: 111, for example, would
// give slot 15, which belongs to box 172.
void Money(TAXI_BOXDATA* boxes, int box, double amount) {
    if (boxes != nullptr) static_cast<void>(CBoxHelper::Money2Box(amount, &boxes[LossesBoxSlot(box)]));
}

}  // namespace

bool FillLossesBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return true;
    const CT600Losses& l = r->losses;
    Money(boxes, 96, l.TradingLossesCaseIArising);
    Money(boxes, 101, l.ScheduleALossesArising);
    Money(boxes, 105, l.CapitalLossesArising);
    if (!IsDetailedReturn(fillMode)) return true;
    Money(boxes, 98, l.TradingLossesCaseVArising);
    Money(boxes, 99, l.NonTradeDeficitsOnLoanRelationshipsArising);
    Money(boxes, 103, l.OverseasPropertyBusinessLossesCaseVArising);
    Money(boxes, 104, l.LossesCaseVArising);
    Money(boxes, 108, l.ExcessManagementExpensesArising);
    Money(boxes, 110, l.ExcessInterestDistributionsArising);
    Money(boxes, 172, l.NonTradingLossesOnIntangiableFixedAssetsArising);
    // The available amounts are printed as a group, decided by the whole block and not amount by
    // amount.
    if (LossesBlockHasData(l)) {
        Money(boxes, 97, l.TradingLossesCaseIMaxAvail);
        Money(boxes, 100, l.NonTradeDeficitsOnLoanRelationshipsMaxAvail);
        Money(boxes, 102, l.ScheduleALossesMaxAvail);
        Money(boxes, 106, l.ExcessNonTradeCapitalAllowancesMaxAvail);
        Money(boxes, 173, l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail);
        Money(boxes, 107, l.ExcessChargesMaxAvail);
        Money(boxes, 109, l.ExcessManagementExpensesMaxAvail);
    } else {
        // Writes a zero instead of leaving these five untouched.
        for (int box : {97, 100, 102, 107, 109}) Money(boxes, box, 0.0);
    }
    return true;
}

int FetchLossesDeficitsBoxes() {
    TAXI_BOXDATA boxes[kLossesBoxCount] = {};
    ct600pages::FetchSection(kLayoutBoxes, boxes, "CV1_F820");
    static_cast<void>(FillLossesBoxes(boxes, 1));  // always true
    return 0;
}
