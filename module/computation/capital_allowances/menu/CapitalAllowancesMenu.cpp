#include "computation/capital_allowances/menu/CapitalAllowancesMenu.h"

#include "computation/capital_allowances/menu/CapitalAllowancesOptions.h"
#include "records/client/ClientRecord.h"
#include "sharedstrings/StringTableDEvu.h"
#include "taxdata/LegislationDates.h"

CCapitalAllowancesMenuCTAX::CCapitalAllowancesMenuCTAX() {
    SetOptionCText(CStringTableDEvu::GetString(536).str());
    if (g_CTaxCurrency.period_end.GetDay() < CDatesDEvu::CA2008LTDStartDate) DisableButtonForOptionF();
    // The register keeps no new marks on its assets in this build: there is nothing to clear.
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
