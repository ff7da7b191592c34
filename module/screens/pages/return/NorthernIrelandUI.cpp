#include "screens/pages/return/NorthernIrelandUI.h"

#include "busobjects/NorthernIrelandWrapper.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "winctl/boxes.h"

bool ShowNorthernIrelandPage(CTAPNo ctap, long window1, long window2) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    if (r->company_information.ni_trading_activity == 0)
        (void)wp_messagebox("Northern Ireland Trading Activity",
                            "^eNI Trading Activity must be selected when completing the CT600(G).\nTo select this "
                            "option go to 'Company information'");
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
        result = screen.ShowNorthernIreland(window1, window2);
    }
    // The split records the screen stored reach the CTAP's block.
    static_cast<void>(ReadNorthernIreland(code, true));  // always 1
    g_LastPageCTAPCode = code;
    return result;
}
