/*
 * Shows the structures and buildings allowance screen for one CTAP of the client held in
 * g_CTaxCurrency. The wrapper and the block both take their client, period and chart details from
 * that global, so the client must be loaded before the call. The check on the block runs before
 * the screen opens, and exceptions from any of these steps end in an error message and false.
 */
#include "shell/StructuresAndBuildingsScreen.h"

#include <cstring>
#include <exception>
#include <string>

#include "btba/btba010.h"
#include "bustax/bustaxerror.h"
#include "records/client/ClientRecord.h"
#include "records/client/ComputationInputs.h"
#include "recordstore/kqhelpers.h"

namespace {
constexpr const char* kSource = "StructuresAndBuildingsScreen";
}  // namespace

bool ShowStructuresAndBuildingsAllowance(CTAPNo ctap, long page, long field, int extra) {
    const G_CURRENCY& client = g_CTaxCurrency;
    try {
        StructuresAndBuildingsAllowanceWrapper wrapper(client.client_no, client.period_id, client.version2 != 0,
                                                       client.period_start.GetDay(), client.period_end.GetDay());
        wrapper.SetSelectedCtapNo(static_cast<int>(ctap));
        BTBA_CLIENT_BLOCK block;
        // Zeroed first, so the members not filled in below reach the check as zero.
        std::memset(&block, 0, sizeof block);
        block.client_no = client.client_no;
        block.period_id = client.period_id;
        strncpy2(block.chart_code, client.chart_code, static_cast<int>(sizeof block.chart_code));
        block.chart_type = client.chart_type;
        block.version2 = client.version2 != 0 ? 1 : 0;
        static_cast<void>(building_allowance_check_bfwd_required(&block, 1));  // the module keys what it needs
        // ChangedFigures is asked whatever the screen answers, so changes count even when this is
        // false.
        const bool shown = wrapper.ShowBusinessAllowance(page, field, extra);
        // The allowance the computation deducts may have changed with the structures.
        if (wrapper.ChangedFigures()) NoteComputationInputsChanged();
        return shown;
    } catch (const std::exception& e) {
        _BusTaxError(0, (std::string("The structures and buildings allowance could not be shown: ") + e.what()).c_str(),
                     0, kSource, __LINE__);
    } catch (...) {
        _BusTaxError(0, "The structures and buildings allowance could not be shown", 0, kSource, __LINE__);
    }
    return false;
}
