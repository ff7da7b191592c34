#include "computation/capital_allowances/menu/CapitalAllowancesMenu.h"

#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"
#include "busobjects/Assets.h"
#include "records/client/ClientRecord.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

CCapitalAllowancesMenuCTAX::CCapitalAllowancesMenuCTAX() {
    SetOptionCText(CStringTableDEvu::GetString(536).str());
    if (g_CTaxCurrency.period_end.GetDay() < CDatesDEvu::CA2008LTDStartDate) DisableButtonForOptionF();
    const G_CURRENCY& c = g_CTaxCurrency;
    const counted_ptr<CAssetCollection> assets = busobjects::GetAssetCollection(
        c.client_ref, c.chart_code, c.period_start.GetDay(), c.period_end.GetDay(), false);
    if (assets && assets->HasNewCapitalAllowanceAssetsFromFAR() && !assets->ClearNewFlagFromAnyAssetsCreatedInFAR())
        wp_display("The new marks of the register's assets could not be cleared.");
}

// Each option runs on its own; the menu stays open whatever an option answered (it reported its own failures).
void CCapitalAllowancesMenuCTAX::OptionA() { (void)RunCapitalAllowancesMenuOption(0); }
void CCapitalAllowancesMenuCTAX::OptionB() { (void)RunCapitalAllowancesMenuOption(1); }
void CCapitalAllowancesMenuCTAX::OptionC() { (void)RunCapitalAllowancesMenuOption(2); }
void CCapitalAllowancesMenuCTAX::OptionD() { (void)RunCapitalAllowancesMenuOption(3); }
void CCapitalAllowancesMenuCTAX::OptionE() { (void)RunCapitalAllowancesMenuOption(4); }
void CCapitalAllowancesMenuCTAX::OptionF() { (void)RunCapitalAllowancesMenuOption(5); }

void RunCapitalAllowancesMenu() {
    CCapitalAllowancesMenuCTAX menu;
    (void)menu.process();  // the menu has nothing to confirm
}
