/*
 * Opens the Northern Ireland split screen for a CTAP and connects it to the CTAP's records.
 * ShowNorthernIrelandPage first brings the whole-company record up to date, then gives the screen
 * a pair of read and write functions from RecordAccess, and after it closes reads the split back
 * into the CTAP's block. The two functions share one fact, whether a split was already stored,
 * which decides if an empty screen is written.
 */
#include "screens/pages/return/NorthernIrelandUI.h"

#include <memory>

#include "busobjects/NorthernIrelandWrapper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "winctl/boxes.h"

namespace {

using Orba::Tax::Wrappers::NorthernIrelandFigures;
using Orba::Tax::Wrappers::NorthernIrelandRecordAccess;

// The screen's figures from the CTAP's records and back: item k of each column is amount k + 1 of its record; the
// four answers are the whole-company record's flag 1 and flags 2 to 4.
// A screen confirmed with nothing keyed for Northern Ireland stores no split where none was stored before: the
// CTAP then holds no Northern Ireland data (and its return and printed pages stay as they were).
NorthernIrelandRecordAccess RecordAccess(std::int32_t code) {
    NorthernIrelandRecordAccess access;
    // Both functions capture this pointer by value, so the flag outlives RecordAccess and what the
    // read finds is seen by the later write. Until a read has succeeded it stays false, as if no
    // split were stored.
    auto splitFound = std::make_shared<bool>(false);
    access.read = [code, splitFound](NorthernIrelandFigures* figures) {
        NorthernIrelandRecords records;
        if (!ReadNorthernIrelandRecords(code, &records)) return false;
        *splitFound = records.split_found;
        // These two answers come from the return's own block, not from the split records, and the
        // write below does not store them.
        if (const CT600Struct* r = GetCT600StructForCTAP(code)) {
            figures->special_circumstances = r->company_information.ni_special_circumstances != 0;
            figures->losses_carried_back = r->deductions_and_reliefs.TradingLossesIncludeCarryBack != 0;
        }
        for (int k = 0; k < Orba::Tax::Wrappers::NorthernIrelandWrapper::kItems; ++k) {
            figures->company[k] = NorthernIrelandItemAmount(records.company, k);
            figures->northern_ireland[k] = NorthernIrelandItemAmount(records.northern_ireland, k);
            figures->rest_of_uk[k] = NorthernIrelandItemAmount(records.rest_of_uk, k);
        }
        figures->flags[0] = records.company.flag1 != 0 ? 1 : 0;
        // The answers shift by one place: flags[0] to flags[2] of the record become answers 1 to
        // 3, because answer 0 is flag1.
        for (int i = 0; i < 3; ++i) figures->flags[i + 1] = records.company.flags[i] != 0 ? 1 : 0;
        return true;
    };
    access.write = [code, splitFound](const NorthernIrelandFigures& figures) {
        bool keyed = false;
        for (int k = 0; k < Orba::Tax::Wrappers::NorthernIrelandWrapper::kItems; ++k)
            keyed |= figures.northern_ireland[k] != 0.0;
        for (std::int32_t flag : figures.flags) keyed |= flag != 0;
        // Clearing a stored split must still be written. If 500 was stored and is set back to 0,
        // keyed is false but *splitFound is true, so the zeros go to the records. Rest-of-UK
        // amounts alone do not count as keyed.
        if (!keyed && !*splitFound) return true;
        NorthernIrelandRecords records;
        for (int k = 0; k < Orba::Tax::Wrappers::NorthernIrelandWrapper::kItems; ++k) {
            SetNorthernIrelandItemAmount(records.northern_ireland, k, figures.northern_ireland[k]);
            SetNorthernIrelandItemAmount(records.rest_of_uk, k, figures.rest_of_uk[k]);
        }
        // Of the whole-company record only the answers are filled in here; its amounts are not
        // taken from the screen.
        records.company.flag1 = figures.flags[0] != 0 ? 1u : 0u;
        for (int i = 0; i < 3; ++i) records.company.flags[i] = figures.flags[i + 1] != 0 ? 1u : 0u;
        return WriteNorthernIrelandSplit(code, records);
    };
    return access;
}

}  // namespace

bool ShowNorthernIrelandPage(CTAPNo ctap, long window1, long window2) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    if (r->company_information.ni_trading_activity == 0)
        (void)wp_messagebox("Northern Ireland Trading Activity",
                            "^eNI Trading Activity must be selected when completing the CT600(G).\nTo select this "
                            "option go to 'Company information'");
    // This has to come before the screen opens, because the read function takes the whole-company
    // column from the stored records.
    if (!UpdateNorthernIrelandMainRecord(code)) {
        (void)wp_messagebox("Northern Ireland Trading Activity",
                            "^eThe whole-company figures could not be stored; the Northern Ireland page cannot be opened.");
        return false;
    }
    bool result = false;
    {
        Orba::Tax::Wrappers::NorthernIrelandWrapper screen(static_cast<long>(g_CTaxCurrency.client_no),
                                                           static_cast<long>(g_CTaxCurrency.period_id),
                                                           static_cast<int>(ctap));
        screen.SetRecordAccess(RecordAccess(code));
        result = screen.ShowNorthernIreland(window1, window2);
    }
    // The split records the screen stored reach the CTAP's block.
    static_cast<void>(ReadNorthernIreland(code, true));  // always 1
    g_LastPageCTAPCode = code;
    return result;
}
