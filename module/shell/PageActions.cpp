// The page actions: option trees, their item codes and the box 450 form.
#include "shell/PageActions.h"

#include <string>
#include <vector>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationCurrency.h"
#include "forms/oldforms.h"
#include "screens/navigation/NavigationPanel.h"
#include "screens/navigation/PageLaunchers.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "screens/pages/losses/LossesUI.h"
#include "screens/pages/losses/ManagementExpensesUI.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/return/TaxPayable.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "records/client/ClientReady.h"
#include "shell/ShellCommands.h"
#include "taxdata/TaxBusinessObjectBroker.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

// ---- The tables ----

constexpr TreeItemDef kPostingsRows[] = {
    {"Disallowed expense accounts", 0, nullptr},
    {"Income disallowed", 1, nullptr},
    {"Expenses disallowed", 2, nullptr},
    {"Chargeable income", 3, nullptr},
    {"Schedule A expenses", 4, nullptr},
    {"Interest received net", 5, nullptr},
    {"Directors' remuneration", 6, nullptr},
    {"Sch.D III interest", 7, nullptr},
    {"Charges on income", 8, nullptr},
    {"Annuities", 45, nullptr},
    {"Allowable expenses", 46, nullptr},
    {"", 0, nullptr},
};
// These rows hang under "Capital Allowances" in the trading profits tree. Codes 9 to 13 have to
// stay consecutive and in this order, because OpenScreenForItemCode turns them into options 0 to 4
// by subtracting 9.
constexpr TreeItemDef kCapitalAllowancesRows[] = {
    {"Maintain assets details", 9, nullptr},
    {"Re-calculate individual assets (current period)", 10, nullptr},
    {"Maintain individual assets (current period)", 11, nullptr},
    {"Re-calculate assets pools (current period)", 12, nullptr},
    {"Maintain asset pools (current period)", 13, nullptr},
    {"Change annual investment allowance limit", 47, nullptr},
    {"", 0, nullptr},
};
// Holds the same rows as kCapitalAllowancesRows, but RunClaimsEditOptionList shows them as a list
// of their own. A row added to one table does not appear in the other.
constexpr TreeItemDef kClaimsEditRows[] = {
    {"Maintain assets details", 9, nullptr},
    {"Re-calculate individual assets (current period)", 10, nullptr},
    {"Maintain individual assets (current period)", 11, nullptr},
    {"Re-calculate assets pools (current period)", 12, nullptr},
    {"Maintain asset pools (current period)", 13, nullptr},
    {"Change annual investment allowance limit", 47, nullptr},
    {"", 0, nullptr},
};
// The two rows with children are group rows. Their codes 16 and 15 have no case in
// OpenScreenForItemCode, so choosing the group itself opens nothing. As in every table here, the
// row with an empty text marks the end; without it the filling loop would run past the array.
constexpr TreeItemDef kTradingProfitsRows[] = {
    {"Postings", 16, kPostingsRows},
    {"Capital Allowances", 15, kCapitalAllowancesRows},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kInterestReceivedRows[] = {
    {"Interest received net", 5, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"", 0, nullptr},
};
// Code 4 is the same code as "Schedule A expenses" in kPostingsRows: the caption differs from list
// to list, the screen does not.
constexpr TreeItemDef kPropertyIncomeRows[] = {
    {"Property Expenses", 4, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"Property Losses", 20, nullptr},
    {"Property Income", 44, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kOtherLossesRows[] = {
    {"Postings", 37, nullptr},
    {"Other Losses", 34, nullptr},
    {"", 0, nullptr},
};
// Code 7 also stands under "Sch.D III interest" in kPostingsRows; both rows open posting category
// 8.
constexpr TreeItemDef kLoanRelationshipRows[] = {
    {"Loan Relationships", 7, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"Loan Relationship Losses", 23, nullptr},
    {"", 0, nullptr},
};
// Code 36 opens its screen for g_CurrentCTAPCode, so ShowGroupReliefChargesOptions sets that code
// before it runs this list.
constexpr TreeItemDef kGroupReliefChargesRows[] = {
    {"Postings", 35, nullptr},
    {"Charges - group relief", 36, nullptr},
    {"", 0, nullptr},
};
// The losses page's four lists.
constexpr TreeItemDef kTradingLossesSectionRows[] = {
    {"Postings", 37, nullptr},
    {"Trading losses", 38, nullptr},
    {"Claims for capital allowances", 40, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kLoanRelationshipsSectionRows[] = {
    {"Loan Relationships", 7, nullptr},
    {"Loan Relationship Losses", 23, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kPropertyExpensesSectionRows[] = {
    {"Property Expenses", 4, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"Property Losses", 20, nullptr},
    {"Property Income", 44, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kOtherLossesSectionRows[] = {
    {"Postings", 37, nullptr},
    {"Other Losses", 34, nullptr},
    {"", 0, nullptr},
};
constexpr TreeItemDef kFrankedInvestmentIncomeRows[] = {
    {"FII and Exempt ABGH distribution adjustments", 28, nullptr},
    {"Vazivudi Rur Accounts", 17, nullptr},
    {"", 0, nullptr},
};
// Both screens take their CTAP from g_CurrentCTAPCode, which ShowACTOptions sets for as long as
// the list is open.
constexpr TreeItemDef kACTRows[] = {
    {"Advance Corporation Tax", 21, nullptr},
    {"Shadow ACT", 22, nullptr},
    {"", 0, nullptr},
};

// ---- Shared steps ----

std::int32_t CodeOf(CTAPNo ctap) {
    // Gives the numeric code that g_CurrentCTAPCode holds. Some launchers take this code and
    // others the CTAPNo value itself, so the two must not be mixed.
    return static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
}

// After a page action the results must follow what was keyed; when they cannot, the person is told.
void KeepComputationCurrent() {
    // A failure is only reported: nothing is returned, and the caller carries on with its next
    // step.
    if (!EnsureComputationCurrentFromPage())
        wp_display("The computation could not be brought up to date: reload the client (F5) before printing.");
}

// Opens a screen through its launcher (screens of a later version say so on the status line).
void Launch(const char* launcher, std::vector<long> args, HWND parent = nullptr) {
    (void)RunPageLaunch(PageLaunch{launcher, std::move(args), parent});  // each screen stores and reports its own figures
}

// The postings window at a posting category.
void Postings(HWND window, long category) { Launch("OpenPostingScreen", {category}, window); }

// The window of a page's form while it is open, else the frame window: the screens a page opens sit over it.
HWND PageWindowOrFrame(int dialogId) {
    // Falls through to the frame both when the form is not open and when it is open but gives no
    // window.
    if (FP_FORMHANDLE form = fp_findform(dialogId))
        if (HWND window = fp_formwpid(form)) return window;
    return wp_getparentwindow();
}

// Puts the current CTAP code back when the scope ends.
class KeepCurrentCTAPCode {
public:
    // The code is saved at construction, so the object has to be declared before g_CurrentCTAPCode
    // is changed. The destructor then restores it on each way out, early returns included.
    KeepCurrentCTAPCode() : saved_(g_CurrentCTAPCode) {}
    ~KeepCurrentCTAPCode() { g_CurrentCTAPCode = saved_; }
    // A copy would restore the code a second time, at the end of its own scope, and could
    // overwrite a later value.
    KeepCurrentCTAPCode(const KeepCurrentCTAPCode&) = delete;
    KeepCurrentCTAPCode& operator=(const KeepCurrentCTAPCode&) = delete;

private:
    std::int32_t saved_;
};

// ---- The option tree form ----

LPARAM SelectedItemCode(HWND dialog, bool* found) {
    // Answers the item code that InsertTreeViewChildren stored in the selected row's lParam.
    HWND tree = GetDlgItem(dialog, static_cast<int>(kOptionTreeView));
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    *found = item != nullptr;
    // With no row selected the answer is 0, which is also the real code of "Disallowed expense
    // accounts". Callers must therefore test found and not the code.
    if (item == nullptr) return 0;
    TVITEM it;
    // The mask asks for lParam alone; the other members of the structure are not set and must not
    // be read.
    it.mask = TVIF_PARAM;
    it.hItem = item;
    *found = SendMessageA(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) != 0;
    return *found ? it.lParam : 0;
}

// Declared ahead because the form's row table needs its address, while its body needs the form
// built on that table.
long OnSelectOption(long, long, int event);
// Makes a double click on a row do the work of the "Select" button. FALSE leaves a message to the
// normal handling; TRUE is answered for a double click on the tree even when no row is selected.
LRESULT OptionTreeDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // For WM_NOTIFY wparam holds the control's id and lparam points to the notification header, so
    // both are checked before the header is read.
    if (message != WM_NOTIFY || static_cast<long>(wparam) != kOptionTreeView || lparam == 0) return FALSE;
    if (reinterpret_cast<const NMHDR*>(lparam)->code != NM_DBLCLK) return FALSE;
    bool found = false;
    const LPARAM code = SelectedItemCode(window, &found);
    if (found) OpenScreenForItemCode(static_cast<long>(code), window);
    return TRUE;
}

// Only the button is a form field. The tree is a plain control of the dialog, reached through
// GetDlgItem.
fp_FIELDDEF g_optionRows[] = {
    {FPT_BUTTON, OnSelectOption, nullptr, 0, 0, kOptionTreeSelect},
};
// The count of 1 has to follow the number of rows in g_optionRows.
fp_FORMDEF g_optionForm{kOptionTreeDialog, g_optionRows, 1, nullptr, OptionTreeDialogProc};

// The ids of the tree and the button must stay the ones used by SelectedItemCode and g_optionRows,
// or the selection and the push are not found.
const fp_DIALOG_REGISTRATION kOptionTreeRegistration{{kOptionTreeDialog,
                                                      "Edit Menu",
                                                      {{kOptionTreeView, "Options", fp_CONTROL_KIND::TreeView},
                                                       {kOptionTreeSelect, "Select"},
                                                       {2, "Close"}}}};

long OnSelectOption(long, long, int event) {
    // Other events of the button are let through with 0, so the screen opens only on a push.
    if (event != FP_EXIT_PUSHED) return 0;
    bool found = false;
    const LPARAM code = SelectedItemCode(fp_formwpid(&g_optionForm), &found);
    if (!found) return 0;
    // The opened screen may move g_CurrentCTAPCode to another CTAP; the list's next choice starts
    // again from the CTAP it had before.
    KeepCurrentCTAPCode keep;
    OpenScreenForItemCode(static_cast<long>(code), fp_formwpid(&g_optionForm));
    return 0;
}

// Opens the form, fills its tree from the table and runs it until "Close".
void RunOptionTree(const TreeItemDef* rows) {
    // When the form cannot be opened the function returns quietly, and the caller's steps after
    // the list still run.
    if (fp_openVV(1, 0, &g_optionForm) != 0) return;
    // The tree control exists only once the form is open, and it must be filled before fp_proceasy
    // starts the dialogue.
    FillTreeViewFromTable(GetDlgItem(fp_formwpid(&g_optionForm), static_cast<int>(kOptionTreeView)), rows);
    (void)fp_proceasy(0, 0);  // the list only opens other screens: "Close" is its only way out
    fp_close();
}

// ---- The box 450 form ----

long OnEditEUFT(long, long, int event);
long OnBox450AmountExit(long field, long, int event);
// Only the two amounts that can be keyed have an exit handler. The protected fields receive their
// figures from ShowBox450Form, or from that handler in the case of the total.
fp_FIELDDEF g_box450Rows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kBox450TrainingAllowance},
    {FPT_MONEY, OnBox450AmountExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kBox450DoubleTaxationRelief},
    {FPT_MONEY, OnBox450AmountExit, nullptr, 14, FP_FLAG_NO_NEGATIVES, kBox450BroughtBack},
    // The EUFT claimed is the total of the group and consortium entry's claims (Schedule C part 3): shown, not keyed.
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kBox450EUFT},
    {FPT_MONEY, nullptr, nullptr, 14, FP_FLAG_PROTECT, kBox450Total},
    {FPT_BUTTON, OnEditEUFT, nullptr, 0, 0, kBox450EditEUFT},
};
// The count is worked out from the array, so a row can be added without changing it here.
fp_FORMDEF g_box450Form{kBox450Dialog, g_box450Rows, static_cast<int>(sizeof g_box450Rows / sizeof g_box450Rows[0]),
                        nullptr, nullptr};

// The total of the form is shown whatever it comes to; above the limit the field keyed keeps the focus.
long OnBox450AmountExit(long field, long, int event) {
    // The check runs when the person leaves the field or the form; other events pass with 0.
    if (event != FP_EXIT_LEFT && event != FP_EXIT_FORM) return 0;
    // The sum covers the protected amounts too: 100 training allowance, 250 relief, 50 brought
    // back and 25 EUFT make 425, and 425 is what is held against the limit.
    const double total = fp_getmoney(&g_box450Form, kBox450TrainingAllowance) +
                         fp_getmoney(&g_box450Form, kBox450DoubleTaxationRelief) +
                         fp_getmoney(&g_box450Form, kBox450BroughtBack) + fp_getmoney(&g_box450Form, kBox450EUFT);
    fp_pokemoney(&g_box450Form, kBox450Total, total);
    if (Box450WithinLimit(g_CurrentCTAPCode, total)) return 0;
    wp_messagebox("Error", Box450LimitMessage(g_CurrentCTAPCode));
    // A field number as the answer sends the person back to that field, while 0 lets them go on.
    return field;
}

// The title and the labels "F8" and "73" are those for a CTAP that starts before the legislation
// date. ShowBox450Form replaces them for later ones, and it hides the EUFT controls by the ids
// given here.
const fp_DIALOG_REGISTRATION kBox450Registration{
    {kBox450Dialog,
     "Box 73",
     {{24704, "Relief ", fp_CONTROL_KIND::Group},
      {kBox450TrainingAllowance, "Training allowance to be offset against corporation tax liability"},
      {kBox450DoubleTaxationRelief, "Double taxation relief (excl training allowance)"},
      {kBox450BroughtBack, "Double taxation relief brought back"},
      {24714, "", fp_CONTROL_KIND::Static},
      {kBox450EUFT, "EUFT claimed"},
      {kBox450Total, "Total"},
      {24710, "", fp_CONTROL_KIND::Static},
      {24707, "F8", fp_CONTROL_KIND::Static},
      {24711, "", fp_CONTROL_KIND::Static},
      {24708, "73", fp_CONTROL_KIND::Static},
      {24718, "", fp_CONTROL_KIND::Static},
      {24717, "C3", fp_CONTROL_KIND::Static},
      {kBox450EditEUFT, "Edit EUFT"},
      {1, "OK"},
      {2, "Cancel"}}}};

// The EUFT surrenders are kept on their own page, which is not in this version.
long OnEditEUFT(long, long, int event) {
    // ShowBox450Form has already set g_CurrentCTAPCode to the form's CTAP, so the launch is for
    // the same CTAP as the figures shown.
    if (event == FP_EXIT_PUSHED) Launch("EditEUFT", {static_cast<long>(g_CurrentCTAPCode)});
    return 0;
}

}  // namespace

// ---- Filling a tree ----

void InsertTreeViewChildren(HTREEITEM parent, const TreeItemDef* rows, HWND tree) {
    // Adds the rows depth first: "Postings" goes in, then its eleven children, and only then
    // "Capital Allowances". A null table counts as an empty one.
    for (const TreeItemDef* row = rows; row != nullptr && row->text[0] != '\0'; ++row) {
        TVINSERTSTRUCT ins;
        ins.hParent = parent;
        // TVI_LAST keeps the rows in the order of the table.
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = row->text;
        ins.item.cchTextMax = static_cast<int>(std::string(row->text).size());
        // This is the value SelectedItemCode reads back when the row is chosen.
        ins.item.lParam = static_cast<LPARAM>(row->item_code);
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
        // The new item's handle becomes the parent of its children. If the insertion failed, the
        // children are left out, since there is nothing to hang them on, but the rows after it are
        // still tried.
        if (row->children != nullptr && item != nullptr) InsertTreeViewChildren(item, row->children, tree);
    }
}

// TVI_ROOT makes the table's rows top-level items. Nothing is cleared first, so filling the same
// tree twice would show each row twice.
void FillTreeViewFromTable(HWND tree, const TreeItemDef* rows) { InsertTreeViewChildren(TVI_ROOT, rows, tree); }

const TreeItemDef* TradingProfitsOptionsTable() { return kTradingProfitsRows; }
const TreeItemDef* GroupReliefChargesOptionsTable() { return kGroupReliefChargesRows; }

// ---- Item codes ----

void OpenScreenForItemCode(long itemCode, HWND window) {
    // A reference and not a copy: code 14 passes the client and period as they stand after its two
    // checks have run.
    const G_CURRENCY& c = g_CTaxCurrency;
    switch (itemCode) {
        case 0: case 25: case 33:
            Launch("OpenPostingScreen", {0, 0}, window);
            RefreshClientAfterEdit();
            break;
        // An item code is not a posting category. Code 1, "Income disallowed", opens category 4,
        // and code 3, "Chargeable income", opens category 1.
        case 1: Postings(window, 4); break;
        case 2: Postings(window, 3); break;
        case 3: Postings(window, 1); break;
        case 4: Postings(window, 5); break;
        case 5: Postings(window, 13); break;
        case 6: Postings(window, 11); break;
        case 7: Postings(window, 8); break;
        case 8: Postings(window, 2); break;
        // The launcher counts its options from 0: code 11, "Maintain individual assets", is sent
        // as option 2.
        case 9: case 10: case 11: case 12: case 13:
            Launch("RunCapitalAllowancesMenuOption", {itemCode - 9});
            break;
        case 14:
            // The client must be ready before the computation is looked at; when the first check
            // fails the second is not run and no screen opens.
            if (EnsureClientReady() && EnsureComputationCurrentFromMenu())
                Launch("RunClaimsForCapitalAllowances",
                       {static_cast<long>(c.period_id), c.period_start.GetDay(), static_cast<long>(c.client_no),
                        static_cast<long>(CTAPNo_1), 1, 0});
            break;
        case 17: Launch("JumpBusinessTaxAccounts", {}, window); break;
        case 18: case 38: JumpLosses(window, false); break;
        case 19: case 39: Launch("EditChargeableGainsTotals", {static_cast<long>(g_CurrentCTAPCode)}); break;
        // The same losses module serves several rows: its second argument is 3 for property and
        // other losses, and 1 for loan relationship losses under code 23.
        case 20: case 34: RunLossesModule(window, 3, false, 0); break;
        case 21: OpenACTScreen(window); break;
        case 22: OpenShadowACTScreen(window); break;
        case 23: RunLossesModule(window, 1, false, 0); break;
        // The current CTAP plays no part here: the function called launches the screen for code 6.
        case 24: EditScheduleDVFirstCTAP(window); break;
        case 28: Launch("EditFIIAdjustment", {static_cast<long>(g_CurrentCTAPCode)}); break;
        case 35: Postings(window, 2); break;
        case 36: Launch("EditExcessChargesGroupRelief", {static_cast<long>(g_CurrentCTAPCode)}); break;
        case 37: Postings(window, 1); break;
        case 40:
            Launch("RunClaimsForCapitalAllowances",
                   {static_cast<long>(c.period_id), c.period_start.GetDay(), static_cast<long>(c.client_no),
                    static_cast<long>(CTAPNo_1), 1, 0, 0});
            break;
        case 41: RunGroupAndConsortiumEntry(window, -1, false); break;
        case 44: Postings(window, 18); break;
        case 45: Postings(window, 15); break;
        case 46: Postings(window, 16); break;
        case 47: Launch("EditAssetAIALimits", {}); break;
        default: break;  // the group rows and codes without a screen
    }
}

// ---- The option trees ----

void ShowTradingProfitsOptions() {
    // Returns only after "Close", so the steps below run once for everything opened from the list.
    RunOptionTree(kTradingProfitsRows);
    const G_CURRENCY& c = g_CTaxCurrency;
    // The trees reach the assets and the postings: the business objects hear that figures may have changed.
    CTaxBusinessObjectBroker::Event(6, c.client_ref, c.chart_code, c.period_id);
    // Comes after the event, so the business objects have been told before the computation is
    // brought up to date.
    KeepComputationCurrent();
}
void RunClaimsEditOptionList() {
    // Puts the CTAP code back after the list. The computation is not brought up to date here, so a
    // caller that needs current results must see to it.
    KeepCurrentCTAPCode keep;
    RunOptionTree(kClaimsEditRows);
}
void ShowInterestReceivedOptions() {
    RunOptionTree(kInterestReceivedRows);
    KeepComputationCurrent();
}
void ShowPropertyIncomeOptions() {
    RunOptionTree(kPropertyIncomeRows);
    KeepComputationCurrent();
}
void ShowOtherLossesOptions() {
    RunOptionTree(kOtherLossesRows);
    KeepComputationCurrent();
}
void ShowLoanRelationshipOptions() {
    RunOptionTree(kLoanRelationshipRows);
    KeepComputationCurrent();
}
void ShowFrankedInvestmentIncomeOptions() { RunOptionTree(kFrankedInvestmentIncomeRows); }
void ShowGroupReliefChargesOptions(std::int32_t ctapCode) {
    {
        // The inner block ends before the computation step. Called with 7 while 6 is current, the
        // list runs for 7, and 6 is back when KeepComputationCurrent starts.
        KeepCurrentCTAPCode keep;
        g_CurrentCTAPCode = ctapCode;
        RunOptionTree(kGroupReliefChargesRows);
    }
    KeepComputationCurrent();
}
void ShowACTOptions(CTAPNo ctap) {
    {
        // Same scoping as for the group relief list: the caller's CTAP is restored before the
        // client is refreshed.
        KeepCurrentCTAPCode keep;
        g_CurrentCTAPCode = CodeOf(ctap);
        RunOptionTree(kACTRows);
    }
    RefreshClientAfterEdit();
    KeepComputationCurrent();
}

// ---- The losses page's lists ----

namespace {

// Runs one of the losses page's lists for the current CTAP, then the client refreshed and the computation made
// current; with refill the open losses screen shows the figures again.
void RunLossesSectionList(const TreeItemDef* rows, bool refill) {
    // Saved by hand and not with KeepCurrentCTAPCode, because the code has to be back before the
    // page is refilled and not just at the end of the function. Otherwise the page could show the
    // figures of a CTAP chosen inside the list.
    const std::int32_t code = g_CurrentCTAPCode;
    RunOptionTree(rows);
    RefreshClientAfterEdit();
    KeepComputationCurrent();
    g_CurrentCTAPCode = code;
    if (refill) FillLossesPage(g_CurrentCTAPCode, 1);
}

void RunLossesOptionList(LossesOptionList list, bool refill) {
    switch (list) {
        case LossesOptionList::TradingLosses: ShowTradingLossesSectionOptions(refill); break;
        // The refill wish is not passed on: the loan relationships list never refills the losses
        // page.
        case LossesOptionList::LoanRelationships: ShowLoanRelationshipsSectionOptions(); break;
        case LossesOptionList::PropertyExpenses: ShowPropertyExpensesSectionOptions(refill); break;
        case LossesOptionList::OtherLosses: ShowOtherLossesSectionOptions(refill); break;
    }
}

// Has the plain signature that the losses screens' link needs, and only launches; the computation
// is left to the caller.
void EditScheduleDVOfCode(std::int32_t code) {
    Launch("EditScheduleDV", {static_cast<long>(code)});
}

// Unlike Launch, hands the screen's result back. The dialog takes a CTAPNo, so the code is
// converted first; the final 0 is the start field.
int RunIntangiblesDialogOfCode(std::int32_t code) {
    const G_CURRENCY& c = g_CTaxCurrency;
    return static_cast<int>(RunPageLaunch(PageLaunch{
        "NonTradingFixedAssetsDialog",
        {static_cast<long>(c.client_no), static_cast<long>(c.period_id),
         static_cast<long>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code)), 0},
        nullptr}));
}

void RunGroupEntryFromPage() { RunGroupAndConsortiumEntry(wp_getparentwindow(), -1, false); }

// The screens of the losses pages reach the shell's screens through these links.
const bool kLossesLinksRegistered = [] {
    // Runs once during static initialisation, and the constant exists only to make that happen.
    // The links are plain function addresses, so they can be handed over before any screen or
    // client exists.
    LossesScreenLinks links;
    links.option_list = &RunLossesOptionList;
    links.schedule_dv = &EditScheduleDVOfCode;
    links.intangibles_dialog = &RunIntangiblesDialogOfCode;
    SetLossesScreenLinks(links);
    SetManagementExpensesGroupEntry(&RunGroupEntryFromPage);
    return true;
}();

}  // namespace

void ShowTradingLossesSectionOptions(bool refill) { RunLossesSectionList(kTradingLossesSectionRows, refill); }
void ShowPropertyExpensesSectionOptions(bool refill) { RunLossesSectionList(kPropertyExpensesSectionRows, refill); }
void ShowOtherLossesSectionOptions(bool refill) { RunLossesSectionList(kOtherLossesSectionRows, refill); }
void ShowLoanRelationshipsSectionOptions() {
    // The compute CTAP is set before the list opens, so screens started from it find the losses
    // page's CTAP there. It keeps this value afterwards.
    g_ComputeCTAPCode = g_CurrentCTAPCode;
    RunLossesSectionList(kLoanRelationshipsSectionRows, false);
}
const TreeItemDef* LossesSectionOptionsTable(LossesOptionList list) {
    switch (list) {
        case LossesOptionList::TradingLosses: return kTradingLossesSectionRows;
        case LossesOptionList::LoanRelationships: return kLoanRelationshipsSectionRows;
        case LossesOptionList::PropertyExpenses: return kPropertyExpensesSectionRows;
        case LossesOptionList::OtherLosses: return kOtherLossesSectionRows;
    }
    // Reached only for a value outside the four lists; the tree-filling code takes null as an
    // empty table.
    return nullptr;
}

// ---- Other page actions ----

void EditScheduleDVFirstCTAP(HWND) {
    if (!EnsureClientReady() || !EnsureComputationCurrentFromMenu()) return;
    Launch("EditScheduleDV", {6});
}

void OpenACTScreen(HWND) {
    // Declared before the checks, so a change of CTAP made by them or by the screen is undone on
    // return. The launch itself uses the code as it stands after the checks.
    KeepCurrentCTAPCode keep;
    if (EnsureClientReady() && EnsureComputationCurrentFromMenu())
        Launch("EditAdvanceCorporationTax", {static_cast<long>(g_CurrentCTAPCode)});
}

void OpenShadowACTScreen(HWND) {
    KeepCurrentCTAPCode keep;
    if (EnsureClientReady() && EnsureComputationCurrentFromMenu())
        Launch("EditShadowACT", {static_cast<long>(g_CurrentCTAPCode)});
}

// Launches for the given CTAP without touching g_CurrentCTAPCode, so there is nothing to put back.
void EditScheduleDVForCTAP(CTAPNo ctap) {
    Launch("EditScheduleDV", {static_cast<long>(CodeOf(ctap))});
    KeepComputationCurrent();
}

// The third argument is the CTAPNo value and not the CTAP code that the other edit screens take.
void RunNonTradingFixedAssetsDialog(CTAPNo ctap, long startField) {
    const G_CURRENCY& c = g_CTaxCurrency;
    Launch("NonTradingFixedAssetsDialog",
           {static_cast<long>(c.client_no), static_cast<long>(c.period_id), static_cast<long>(ctap), startField});
}

void RunNonTradingFixedAssetsForCTAP(std::int32_t ctapCode) {
    KeepCurrentCTAPCode keep;
    // The dialog gets its CTAP as an argument; the global is set as well, so that code reading it
    // meanwhile sees the same CTAP.
    g_CurrentCTAPCode = ctapCode;
    const CTAPNo ctap = CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(ctapCode);
    RunNonTradingFixedAssetsDialog(ctap, 0);
}

void OpenLossesFromIncomePage() {
    JumpLosses(nullptr, false);
    KeepComputationCurrent();
}

void OpenPostingsFromIncomePage() {
    // Category 15 is the one that "Annuities" (code 45) opens.
    Postings(PageWindowOrFrame(kIncomePageDialog), 15);
    KeepComputationCurrent();
}

void OpenTradingLossesFromIncomePage() {
    // Whatever the function's name suggests, code 19 opens EditChargeableGainsTotals for the
    // current CTAP, which is why the chargeable gains page is looked up here.
    OpenScreenForItemCode(19, PageWindowOrFrame(kChargeableGainsPageDialog));
    KeepComputationCurrent();
}

void OpenLoanRelationshipLossesScreen() {
    OpenScreenForItemCode(23, PageWindowOrFrame(kIncomePageDialog));
    KeepComputationCurrent();
}

void OpenLoanRelationshipLossesForCTAP(std::int32_t ctapCode) {
    {
        KeepCurrentCTAPCode keep;
        // Code 23 carries no CTAP of its own, so the wanted one is put in the global for the call
        // and restored before the computation step.
        g_CurrentCTAPCode = ctapCode;
        OpenScreenForItemCode(23, PageWindowOrFrame(kDeductionsAndReliefsPageDialog));
    }
    KeepComputationCurrent();
}

void RunGroupAndConsortiumEntry(HWND frame, long mode, bool) {
    // The CTAP comes from the selection in the tree view and not from g_CurrentCTAPCode, so the
    // two can differ. It is sent as a CTAPNo value; the last parameter is not used.
    Launch("CT600Entry_CT600CGroupAndConsortium", {static_cast<long>(GetSelectedTreeviewCTAP()), mode}, frame);
}

// Shows the double taxation relief of one CTAP and stores it when confirmed. True means the
// figures were stored; cancelling, a missing CT600 block, a form that does not open and a failed
// write all answer false.
bool ShowBox450Form(CTAPNo ctap, long startField) {
    KeepCurrentCTAPCode keep;
    const std::int32_t code = CodeOf(ctap);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return false;
    // Set before the form runs, because OnBox450AmountExit and OnEditEUFT know the CTAP only
    // through this global.
    g_CurrentCTAPCode = code;
    (void)ReadDeductions(code);          // loads the block or keeps the figures already on the page
    (void)ReadTonnageTaxInfo(code, false);  // a CTAP without tonnage tax reads as no training allowance
    (void)ReadScheduleCPart3(code, false);  // a CTAP without the page reads as no EUFT claimed

    if (fp_openVV(1, 0, &g_box450Form) != 0) return false;
    fp_pokemoney(&g_box450Form, kBox450TrainingAllowance, r->tonnage_tax.training_allowance);
    fp_pokemoney(&g_box450Form, kBox450DoubleTaxationRelief, r->deductions.DTRExcludingTrainingAllowance);
    fp_pokemoney(&g_box450Form, kBox450BroughtBack, r->deductions.DTRBroughtBack);
    fp_pokemoney(&g_box450Form, kBox450EUFT, r->schedule_c_part_3.EUFTClaimed);
    // The stored total is shown at first; it is added up afresh only when one of the keyed amounts
    // is left.
    fp_pokemoney(&g_box450Form, kBox450Total, r->deductions.DoubleTaxationRelief);

    HWND window = fp_formwpid(&g_box450Form);
    HideableFormSection euft({24714, kBox450EUFT, 24718, 24717});
    // From the legislation date on, the form becomes "Box 450" and loses its EUFT part. The labels
    // are changed before the form runs, so the person never works with the old ones.
    if (!CTAPStartsBeforeLegislationDate(code)) {
        if (fp_FORM* form = fp_formobject(&g_box450Form)) form->set_title("Box 450");
        wp_settext(window, 24707, "F45");
        wp_settext(window, 24708, "450");
        euft.Initialise(window);
        euft.Hide();
        fp_appearance(&g_box450Form, kBox450EditEUFT, 2, 0);
    }

    bool confirmed = fp_proceasy(0, startField) != 0;
    if (confirmed) {
        // Only the two keyed amounts go back into the block. The training allowance and the EUFT
        // come from other blocks and are just shown here, and the total is not copied.
        r->deductions.DTRExcludingTrainingAllowance = fp_getmoney(&g_box450Form, kBox450DoubleTaxationRelief);
        r->deductions.DTRBroughtBack = fp_getmoney(&g_box450Form, kBox450BroughtBack);
        // Any answer but 1 counts as failure. The block in memory already holds the new amounts by
        // then, while the caller is told false.
        if (WriteDeductions(code, true) != 1) {
            wp_messagebox("Box 450", "^eThe double taxation relief could not be stored. The figures keyed are kept "
                                     "with the client in memory; save the page again before closing the client.");
            confirmed = false;
        } else {
            // Done only after a successful write, and with the form's CTAP still current; the
            // caller's code returns when the function ends.
            RefreshClientAfterEdit();
            KeepComputationCurrent();
        }
    }
    // Reached after both OK and Cancel, so the form opened above is closed on each path.
    fp_close();
    return confirmed;
}
