#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"

#include <cstring>
#include <string>

#include "bustax/writeaccess.h"
#include "bustaxaccounts/AccountTotals.h"
#include "bustaxperiod/LogicalLock.h"
#include "computation/capital_allowances/assets/AssetsBringForward.h"
#include "computation/capital_allowances/assets/IndividualAssetsList.h"
#include "records/capital_allowances/AssetDataAccess.h"
#include "screens/capital_allowances/menu/CapitalAllowancesScreens.h"
#include "computation/capital_allowances/AssetPoolsCalculation.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationCurrency.h"
#include "computation/UIAccess.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"

namespace {

// The foreign-currency warning before the fixed asset register: true when the person goes on.
bool ConfirmForeignCurrencyRegister() {
    return wp_promptbox("Fixed Asset Register",
                        "This client posts in a currency other than sterling. The fixed asset register holds its "
                        "figures in sterling. Do you wish to continue?",
                        WP_YESNO, WP_NOKEY, 0) == WP_YESKEY;
}

}  // namespace

void RecalculateAssetsAndNotify() {
    const G_CURRENCY& client = g_CTaxCurrency;
    (void)RecalculateAfterAssetChanges(client.period_id);  // false only when nothing was written
    g_PoolsRecalculated = 1;
    CTaxBusinessObjectBroker::Event(6, client.client_ref, client.chart_code, client.period_id);
    GetWrapUIAccess()->ShowAssetsRecalculated();
}

void RunFixedAssetRegisterOption() {
    if (CAccountTotalHelper::GetPostingCurrency() != 0 && !ConfirmForeignCurrencyRegister()) return;
    RunFixedAssetMaintenance();
}

bool RunCapitalAllowancesMenuOption(int option) {
    G_CURRENCY* client = &g_CTaxCurrency;
    const std::uint32_t key = client->client_no;
    if (!CLogicalLock::GetLock(CLogicalLock::kClientLock, &key, 4)) return false;

    AssetDataAccess files;
    const std::string chart(client->chart_code, strnlen(client->chart_code, sizeof client->chart_code));
    const bool assetsOpen = files.OpenClientAssetFile(chart.c_str());
    const bool periodsOpen = files.OpenDvar3101();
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
    AssetDataAccess::CloseDvar3101();
    AssetDataAccess::CloseClientAssetFile();

    bool ok = true;
    // Without write access nothing was stored, and the computation is not run again to store its results.
    if (g_PoolsRecalculated == 1 && write_access()) {
        NoteComputationInputsChanged();
        ok = RunComputationForAllCTAPs(client);
        if (!ok) wp_messagebox("Capital Allowances", "^eThe computation could not be completed after the change.");
    }
    (void)CLogicalLock::ReleaseLock(0, CLogicalLock::kClientLock, &key, 4);  // held since the start of the option
    return ok;
}
