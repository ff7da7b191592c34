#include "outputs/ct600/LossesBoxes.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600MainPages.h"
#include "reportwriter/BoxHelper.h"

namespace {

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
    if (LossesBlockHasData(l)) {
        Money(boxes, 97, l.TradingLossesCaseIMaxAvail);
        Money(boxes, 100, l.NonTradeDeficitsOnLoanRelationshipsMaxAvail);
        Money(boxes, 102, l.ScheduleALossesMaxAvail);
        Money(boxes, 106, l.ExcessNonTradeCapitalAllowancesMaxAvail);
        Money(boxes, 173, l.NonTradingLossesOnIntangiableFixedAssetsMaxAvail);
        Money(boxes, 107, l.ExcessChargesMaxAvail);
        Money(boxes, 109, l.ExcessManagementExpensesMaxAvail);
    } else {
        for (int box : {97, 100, 102, 107, 109}) Money(boxes, box, 0.0);
    }
    return true;
}
