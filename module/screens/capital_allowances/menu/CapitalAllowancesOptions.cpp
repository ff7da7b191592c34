/*
 * Runs one option of the capital allowances menu for the client loaded in g_CTaxCurrency, holding
 * that client's logical lock from before the files open until the computation has been run again.
 * The asset files are opened for the option and closed after it, and an option leaves word of
 * changed pools in g_PoolsRecalculated. That flag, together with write access, decides whether the
 * computation of all CTAPs runs again before the lock is released. The answer is false when the
 * lock was not obtained or that computation failed.
 */
#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"

#include <cstring>
#include <string>

#include "busobjects/Assets.h"
#include "bustax/writeaccess.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/LogicalLock.h"
#include "computation/capital_allowances/assets/AssetsBringForward.h"
#include "computation/capital_allowances/assets/IndividualAssetsList.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "records/client/ClientRecord.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"
#include "screens/navigation/WarningForms.h"
#include "computation/ComputationCurrency.h"
#include "computation/UIAccess.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

void RecalculateAssetsAndNotify() {
    const G_CURRENCY& client = g_CTaxCurrency;
    (void)RecalculateAfterAssetChanges(client.period_id);  // false only when nothing was written
    // Set even when nothing was written: the menu runner tests it together with write access
    // before it computes again.
    g_PoolsRecalculated = 1;
    CTaxBusinessObjectBroker::Event(6, client.client_ref, client.chart_code, client.period_id);
    GetWrapUIAccess()->ShowAssetsRecalculated();
}

void RunFixedAssetRegisterOption() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const CCorpTaxComputationOptionsModel options(client.client_no, client.period_id, 0);
    // The tests run left to right, so the warning appears only with a posting currency set and the
    // warning not suppressed; only then can a refusal keep the register closed.
    if (CAccountTotalHelper::GetPostingCurrency() != 0 && !options.getSuppressFARWarning() &&
        !RunCFARWarningUI(client.client_no, client.period_id))
        return;
    RunFixedAssetMaintenance();
}

bool RunCapitalAllowancesMenuOption(int option) {
    G_CURRENCY* client = &g_CTaxCurrency;
    // The number is copied so that the release at the end names the same client that was locked
    // here.
    const std::uint32_t key = client->client_no;
    if (!CLogicalLock::GetLock(CLogicalLock::kClientLock, &key, 4)) return false;

    AssetDataAccess files;
    // The length is bounded by the array, so a chart code that fills it without a closing zero is
    // still read correctly.
    const std::string chart(client->chart_code, strnlen(client->chart_code, sizeof client->chart_code));
    const bool assetsOpen = files.OpenClientAssetFile(chart.c_str());
    const bool periodsOpen = files.OpenDvar3101();
    // Cleared before the option runs; a value left by an earlier option would otherwise start the
    // computation again for no reason.
    g_PoolsRecalculated = 0;
    // The options over the individual assets need both files (a failed open was reported); the pool options not.
    switch (option) {
        case kFixedAssetRegisterOption:
            if (assetsOpen && periodsOpen) RunFixedAssetRegisterOption();
            break;
        case kRecalculateAssetsOption:
            if (assetsOpen && periodsOpen) RecalculateAssetsAndNotify();
            break;
        case kIndividualAssetsOption:
            if (assetsOpen && periodsOpen) MaintainIndividualAssets();
            break;
        case kRecalculatePoolsOption: {
            AssetPoolsCalculation pools;
            pools.RecalculatePoolsCTAX();
            break;
        }
        case kAssetPoolsOption: OpenMaintainAssetPools(client); break;
        case kAIALimitsOption: EditAssetAIALimits(); break;
        default: break;
    }
    // The option's files are closed before the computation runs, while the client lock stays held.
    AssetDataAccess::CloseDvar3101();
    AssetDataAccess::CloseClientAssetFile();

    bool ok = true;
    // Without write access nothing was stored, and the computation is not run again to store its results.
    if (g_PoolsRecalculated == 1 && write_access()) {
        // The cars whose flags were put right have had their pools worked out again.
        const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
            client->client_ref, client->chart_code, client->period_start.GetDay(), client->period_end.GetDay(), false);
        // Marks are cleared only when some car carries one. A failure is shown to the person but
        // does not stop the computation below.
        if (assets && assets->HasMotorVehiclesNeedingWDARecalculation() && !assets->ClearWDARecalculationMarks())
            wp_display("The cars' recalculation marks could not be cleared.");
        NoteComputationInputsChanged();
        ok = RunComputationForAllCTAPs(client);
        if (!ok) wp_messagebox("Capital Allowances", "^eThe computation could not be completed after the change.");
    }
    (void)CLogicalLock::ReleaseLock(0, CLogicalLock::kClientLock, &key, 4);  // held since the start of the option
    return ok;
}
