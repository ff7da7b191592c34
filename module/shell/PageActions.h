#pragma once
// The page actions: what the data-entry pages and the page dispatcher open when a person asks, from inside a page,
// for a related screen. An option tree ("Edit Menu") lists related screens by item code; choosing an item opens its
// screen. The box 450 form keys the double taxation relief of a CTAP.

#include <cstdint>

#include "screens/pages/losses/LossesUI.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "windows/windows.h"

// One row of an option tree: the caption, the item code and the rows shown under it (null for none). A table ends
// at a row whose caption is empty.
struct TreeItemDef {
    char text[256];
    std::uint32_t item_code;
    const TreeItemDef* children;
};

// The option tree form "Edit Menu": tree view 8500, "Select" 8502 and "Close".
inline constexpr int kOptionTreeDialog = 8501;
inline constexpr long kOptionTreeView = 8500;
inline constexpr long kOptionTreeSelect = 8502;

// Inserts every row of the table at the root of the tree, last, with its item code as the item's value, and the rows
// of each child table under their row, to any depth. Items are neither expanded nor selected.
void FillTreeViewFromTable(HWND tree, const TreeItemDef* rows);
void InsertTreeViewChildren(HTREEITEM parent, const TreeItemDef* rows, HWND tree);

// Opens the screen of an item code of the option trees; a code without a screen (the group rows 15 and 16 among
// them) opens nothing.
void OpenScreenForItemCode(long itemCode, HWND window);

// The option list of the claims for capital allowances page's Edit button: the capital-allowance screens.
void RunClaimsEditOptionList();

// The option trees. Each runs the form until "Close" and then keeps the computation current.
void ShowTradingProfitsOptions();
void ShowInterestReceivedOptions();
void ShowPropertyIncomeOptions();
void ShowOtherLossesOptions();
void ShowLoanRelationshipOptions();
// The tax calculation page's "Edit" list: the franked investment income adjustments and the accounts. The page
// keeps the computation current itself afterwards.
void ShowFrankedInvestmentIncomeOptions();
// For the CTAP of the code (6, 7, 13, 14); the current CTAP code is put back afterwards.
void ShowGroupReliefChargesOptions(std::int32_t ctapCode);
void ShowACTOptions(CTAPNo ctap);

// The losses page's lists for the current CTAP (page ids 72 to 75, and the losses screen's buttons): each runs the
// "Edit Menu" form until "Close", refreshes the client, keeps the computation current and puts the current CTAP
// back; with refill an open losses screen shows its figures again. The loan relationships list works on the
// current CTAP (it becomes the computation's CTAP too) and never refills.
void ShowTradingLossesSectionOptions(bool refill);
void ShowPropertyExpensesSectionOptions(bool refill);
void ShowOtherLossesSectionOptions(bool refill);
void ShowLoanRelationshipsSectionOptions();

// The option tree tables, for tests.
const TreeItemDef* LossesSectionOptionsTable(LossesOptionList list);
const TreeItemDef* TradingProfitsOptionsTable();
const TreeItemDef* GroupReliefChargesOptionsTable();

// Item code 24: the Schedule DV page of the first CTAP, for a ready client with a current computation.
void EditScheduleDVFirstCTAP(HWND window);
// Item codes 21 and 22: the advance corporation tax and shadow ACT pages for the current CTAP code.
void OpenACTScreen(HWND window);
void OpenShadowACTScreen(HWND window);

// The box 450 form (box 73 of returns before the version-3 CT600) of a CTAP, from a start field (0: the first).
// On OK the double taxation relief and the relief brought back are stored with the tax payable section (the CTAP is
// computed first) and true is answered; Cancel stores nothing. False too when the CTAP has no return record or the
// section could not be stored (said on the screen). The current CTAP code is put back in every case.
bool ShowBox450Form(CTAPNo ctap, long startField);

// The Schedule DV (overseas income) page of a CTAP, then the computation kept current.
void EditScheduleDVForCTAP(CTAPNo ctap);
// The non-trading fixed assets dialog of the client's period for a CTAP, from a start field (0: the first). The
// dialog keeps its own figures: no computation check follows.
void RunNonTradingFixedAssetsDialog(CTAPNo ctap, long startField);
// The same dialog for the CTAP of a code (6, 7, 13, 14), which is the current CTAP code while it runs; the current
// code is put back afterwards.
void RunNonTradingFixedAssetsForCTAP(std::int32_t ctapCode);
// The group and consortium (CT600C) entry for the picker's CTAP in a mode (-1 the page, 1 and 2 its parts).
void RunGroupAndConsortiumEntry(HWND frame, long mode, bool launchedByHost);

// The pages whose actions open screens over their own window: the income page's "Income" and "Chargeable Gains"
// tabs and the "Deductions and Reliefs" page. While none of them is open the screens open over the frame window.
inline constexpr int kIncomePageDialog = 21001;
inline constexpr int kChargeableGainsPageDialog = 21100;
inline constexpr int kDeductionsAndReliefsPageDialog = 7850;

// The income page's actions, each followed by keeping the computation current: the losses module as a whole; the
// postings window at the investment income category (15); the chargeable gains totals of the current CTAP (item
// code 19); the loan relationship losses (item code 23) of the current CTAP.
void OpenLossesFromIncomePage();
void OpenPostingsFromIncomePage();
void OpenTradingLossesFromIncomePage();
void OpenLoanRelationshipLossesScreen();
// The deductions page's action: the loan relationship losses (item code 23) of the CTAP of a code (6, 7, 13, 14),
// which is the current CTAP code while they run; the current code is put back afterwards.
void OpenLoanRelationshipLossesForCTAP(std::int32_t ctapCode);

// The box 450 form's fields.
inline constexpr int kBox450Dialog = 24700;
inline constexpr long kBox450TrainingAllowance = 24701;
inline constexpr long kBox450DoubleTaxationRelief = 24702;
inline constexpr long kBox450Total = 24703;
inline constexpr long kBox450BroughtBack = 24713;
inline constexpr long kBox450EUFT = 24715;
inline constexpr long kBox450EditEUFT = 24716;
