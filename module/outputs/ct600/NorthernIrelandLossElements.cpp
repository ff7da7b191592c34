/*
 * Writes three group-relief amounts of the current CTAP's losses block as named elements under one
 * parent, in a fixed order. They have no printed box, so each write passes a null array and index
 * 0.
 */
#include "outputs/ct600/NorthernIrelandLossElements.h"

#include "outputs/ct600/CT600BoxWriters.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"

namespace {

constexpr long kNorthernIrelandInformation = 30382;

}  // namespace

bool WriteNorthernIrelandLossElements(TAXI_BOXDATA* /*boxes*/, int fillMode) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    // Without a record nothing is written, and the result is still true.
    if (record == nullptr) return true;
    const CT600Losses& l = record->losses;
    (void)WriteMoneyBoxNamedElement(l.NIGroupReliefNILossesAgainstRestOfUK, nullptr, 0, fillMode,
                                    kNorthernIrelandInformation, "NIagainstUK", false);
    (void)WriteMoneyBoxNamedElement(l.NIGroupReliefNILossesAgainstNI, nullptr, 0, fillMode,
                                    kNorthernIrelandInformation, "NIagainstNI", false);
    (void)WriteMoneyBoxNamedElement(l.NIGroupReliefRestOfUKLossesAgainstNI, nullptr, 0, fillMode,
                                    kNorthernIrelandInformation, "UKagainstNI", false);
    return true;
}
