/*
 * Shows a CTAP's income, chargeable gains and profits before deductions as three pages of one
 * property sheet. EditIncome sets g_CurrentCTAPCode and opens the sheet; each page's entry
 * function calls its loader, which writes the captions of the right edition, recalculates the
 * CT600Struct and puts its figures into the fields. The buttons save, open a related screen and
 * reload a page, while the picker saves the old CTAP before it loads another. The pages, handlers
 * and entry functions share g_CurrentCTAPCode and the static form tables, so they serve one open
 * sheet at a time.
 */
#include "screens/pages/return/IncomeUI.h"

#include <string>
#include <utility>

#include "bustax/bustaxerror.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "computation/ComputationCurrency.h"
#include "forms/oldforms.h"
#include "outputs/ct600/pages/framework/RelatedScreens.h"
#include "records/pages/return/IncomeDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "winctl/boxes.h"
#include "winctl/window.h"

namespace {

constexpr const char* kSource = "IncomeUI.cpp";
// The money and tick fields carry this flag. They are filled from the CT600Struct and never read
// back here; the picker's line is the one value taken from a form.
constexpr unsigned kShown = FP_FLAG_PROTECT;

// Declared ahead of the tables, which need the handlers' addresses, while the handlers in turn
// need the forms built on those tables.
long ButtonHandler(long field, long, int event);
long PickerHandler(long field, long, int event);
long CapitalAssetsButtonHandler(long field, long, int event);

// The ids recur as plain numbers in IncomeDialog, in LoadIncomePage and in the switch of
// ButtonHandler, so an id changed here has to change there too.
fp_FIELDDEF g_incomeRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21016}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21015},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21014}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21053},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21013}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21010},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21011}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21066},
    {FPT_INTEGER, nullptr, nullptr, 1, kShown, 21060}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21039},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21037}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21012},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21074}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21017},
    {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21018}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21019},
    {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21055}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21056},
    {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21057}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21069},
    {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21021}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21041},
    {FPT_LIST, PickerHandler, nullptr, 40, 0, 21020},
};
// 21122 is a money field with ButtonHandler attached. It has no case in that handler's switch, so
// its events save the income and open or reload nothing; 21216 on the profits page works the same
// way.
fp_FIELDDEF g_gainsRows[] = {
    {FPT_MONEY, ButtonHandler, nullptr, 14, kShown, 21122}, {FPT_MONEY, nullptr, nullptr, 14, kShown, 21110},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21111},       {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21123},
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21124},       {FPT_LIST, PickerHandler, nullptr, 40, 0, 21144},
    {FPT_BUTTON, CapitalAssetsButtonHandler, nullptr, 0, 0, kIncomeCapitalAssetsButton},
};
fp_FIELDDEF g_profitsRows[] = {
    {FPT_MONEY, nullptr, nullptr, 14, kShown, 21210},       {FPT_MONEY, nullptr, nullptr, 14, kShown, 21215},
    {FPT_MONEY, ButtonHandler, nullptr, 14, kShown, 21216}, {FPT_BUTTON, ButtonHandler, nullptr, 0, 0, 21223},
    {FPT_LIST, PickerHandler, nullptr, 40, 0, 21224},
};
// Takes the row count from the array's type, so a row added to a table is counted without further
// change. A pointer does not compile here.
template <std::size_t N>
constexpr int Count(const fp_FIELDDEF (&)[N]) { return static_cast<int>(N); }
fp_FORMDEF g_incomeForm{kIncomePage, g_incomeRows, Count(g_incomeRows), nullptr, nullptr};
fp_FORMDEF g_gainsForm{kChargeableGainsPage, g_gainsRows, Count(g_gainsRows), nullptr, nullptr};
fp_FORMDEF g_profitsForm{kProfitsBeforeDeductionsPage, g_profitsRows, Count(g_profitsRows), nullptr, nullptr};

// Captions by edition: {control, current edition, earlier edition}.
struct Caption {
    // Id of the static control whose text is replaced.
    long control;
    // Text for a CTAP that does not start before the legislation date, and the text the control is
    // first built with.
    const char* current;
    // Text for a CTAP that starts before that date. It is given even where both editions agree,
    // because WriteCaptions picks one of the two without testing for null.
    const char* earlier;
};
// The sentence in 21079 quotes box numbers that are also rows of their own (104 and 21078), so a
// renumbering touches all three: 172 and 170 in the current edition, 7 and 6 in the earlier one.
constexpr Caption kIncomeCaptions[] = {
    {21002, "Trading profits", "Trading and professional profits"},
    {21027, "155", "3"},
    {21033, "Trading losses b/f set against trading profits", "Trading losses b/f claimed against profits"},
    {21026, "160", "4"},
    {21035, "Net trading profits", "Net trading and professional profits"},
    {21025, "165", "5"},
    {21003, "Bank, building society or other interest, and profits from non-trading loan relationships",
     "Profits and gains from non trading loan relationships"},
    {104, "170", "6"},
    {21079, "Tick box 172 if the figure in box 170 is net of carrying back a deficit from a later accounting period",
     "Tick box 7 if the figure in box 6 is net of carrying back a deficit from a later accounting period"},
    {21078, "172", "7"},
    {21031,
     "Annual payments not otherwise charged to Corporation Tax from which Income Tax has not been deducted",
     "Investment Income"},
    {21024, "175", "8"},
    {21004, "Non-exempt dividends or distributions from non-UK resident companies", "Overseas Income"},
    {21068, "180", "9"},
    {21030, "Income from which Income Tax has been deducted", "Income where income tax has been deducted"},
    {21023, "185", "10"},
    {21029, "Income from a property business", "Income from UK land and buildings"},
    {21022, "190", "11"},
    {21032, "Non-trading gains on intangible fixed assets", "Non-trading gains on intangible fixed assets"},
    {21028, "195", "12"},
    {21038, "Tonnage Tax profits", "Tonnage tax profits"},
    {21034, "200", "13"},
    {21036, "Income not falling under any other heading", "Other annual profits and gains"},
    {21040, "205", "14"},
};
constexpr Caption kGainsCaptions[] = {
    {21112, "Gross chargeable gains", "Gross gains"},
    {21118, "210", "16"},
    {21119, "215", "17"},
    {21120, "220", "18"},
};
constexpr Caption kProfitsCaptions[] = {
    {21219, "225", "19"},
    {21222,
     "Non-trade deficits on loan relationships (including interest) and derivative contracts (financial "
     "instruments) brought forward set against non-trading profits",
     "Non-trade deficits on loan relationships (including interest)"},
    {21220, "230", "20"},
    {21213, "235", "21"},
};

// Builds the controls with the current edition's text; WriteCaptions puts in the right edition
// once a CTAP is known. The control ids in a caption table must therefore be the ones
// WriteCaptions looks up.
template <std::size_t N>
void Statics(fp_DIALOG& d, const Caption (&captions)[N]) {
    for (const Caption& c : captions) d.controls.push_back({c.control, c.current, fp_CONTROL_KIND::Static});
}

// Lists the same ids as g_incomeRows, as controls of kind Field, and then adds the captions and
// box numbers as statics. A field is thus described twice, once for its behaviour and once for its
// control.
fp_DIALOG IncomeDialog() {
    fp_DIALOG d{kIncomePage, "Income", {}};
    const std::pair<long, const char*> fields[] = {
        {21016, "Trading profits"}, {21015, "Trading losses brought forward"}, {21014, "Net trading profits"},
        {21053, "Interest and loan relationship profits"}, {21013, "Annual payments"},
        {21010, "Income taxed at source"}, {21011, "Property income"}, {21066, "Non-exempt dividends"},
        {21060, "Net of a deficit carried back"}, {21039, "Tonnage tax profits"},
        {21037, "Income not falling under any other heading"}, {21012, "Non-trading gains on intangible fixed assets"},
        {21074, "Total"}, {21017, "Trading Profits"}, {21018, "Income with Tax"}, {21019, "Property Income"},
        {21055, "Trading Losses"}, {21056, "Loan Relationships"}, {21057, "Investment Income"},
        {21069, "Overseas Income"}, {21021, "Non Trading"}, {21041, "Other Profits"},
        {21020, "Corporation Tax Accounting Period"}};
    for (const auto& [id, caption] : fields) d.controls.push_back({id, caption, fp_CONTROL_KIND::Field});
    Statics(d, kIncomeCaptions);
    return d;
}
fp_DIALOG GainsDialog() {
    fp_DIALOG d{kChargeableGainsPage, "Chargeable Gains", {}};
    const std::pair<long, const char*> fields[] = {
        {21122, "Gross chargeable gains"}, {21110, "Allowable losses"}, {21111, "Net chargeable gains"},
        {21123, "Chargeable Gains Totals"}, {21124, "Total"}, {21144, "Corporation Tax Accounting Period"},
        {kIncomeCapitalAssetsButton, "Capital Assets"}};
    for (const auto& [id, caption] : fields) d.controls.push_back({id, caption, fp_CONTROL_KIND::Field});
    Statics(d, kGainsCaptions);
    return d;
}
fp_DIALOG ProfitsDialog() {
    fp_DIALOG d{kProfitsBeforeDeductionsPage, "Profits before deductions and reliefs", {}};
    const std::pair<long, const char*> fields[] = {
        {21210, "Profits before other deductions and reliefs"}, {21215, "Non-trade deficits brought forward"},
        {21216, "Losses brought forward against certain investment income"}, {21223, "Loan Relationship Losses"},
        {21224, "Corporation Tax Accounting Period"}};
    for (const auto& [id, caption] : fields) d.controls.push_back({id, caption, fp_CONTROL_KIND::Field});
    Statics(d, kProfitsCaptions);
    return d;
}
// These registrations are built during static initialisation. The caption tables they read are
// constexpr, so they are ready whatever the order in which other objects are constructed.
const fp_DIALOG_REGISTRATION kIncomeDialog{IncomeDialog()};
const fp_DIALOG_REGISTRATION kGainsDialog{GainsDialog()};
const fp_DIALOG_REGISTRATION kProfitsDialog{ProfitsDialog()};
// The sheet's own dialog has no controls: the fields belong to the three pages.
const fp_DIALOG_REGISTRATION kSheetDialog{{kIncomeSheetDialog, "Income", {}}};

// Runs at each load, because the picker can move from a CTAP of one edition to a CTAP of the other
// while the page stays open; control 21027, for example, then goes from "155" to "3". Without a
// window for the form nothing is written, and a control that is not found is skipped.
template <std::size_t N>
void WriteCaptions(fp_FORMDEF* form, const Caption (&captions)[N], std::int32_t code) {
    const bool earlier = CTAPStartsBeforeLegislationDate(code);
    HWND window = fp_formwpid(form);
    if (window == nullptr) return;
    for (const Caption& c : captions)
        if (HWND w = GetDlgItem(window, static_cast<int>(c.control))) SetWindowTextA(w, earlier ? c.earlier : c.current);
}

// Sets the value and displays the field at once, so that a reload shows on a page that is already
// open. LoadIncomePage writes out the same pair of calls for 21060, which holds an integer.
void Poke(fp_FORMDEF* form, long id, double v) {
    fp_pokemoney(form, id, v);
    fp_dispfield(form, id);
}

// Any form other than the gains and profits forms loads the income page. The result is 1 when the
// figures were loaded and 0 when the CTAP has no CT600Struct.
long ReloadPage(fp_FORMDEF* form, std::int32_t code) {
    if (form == &g_gainsForm) return LoadChargeableGainsPage(code);
    if (form == &g_profitsForm) return LoadProfitsBeforeDeductionsPage(code) ? 1 : 0;
    return LoadIncomePage(code);
}

// Finds which of the three pages is current, since they share one picker handler. The income page
// is the fallback when the current form is none of them.
fp_FORMDEF* CurrentPage() {
    for (fp_FORMDEF* f : {&g_incomeForm, &g_gainsForm, &g_profitsForm})
        if (fp_currentform() == f) return f;
    return &g_incomeForm;
}

// PickerHandler and EditIncome convert the other way with the same false as second argument; the
// two directions have to agree for a code to survive the round trip.
CTAPNo CTAPOf(std::int32_t code) { return CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false); }

long ButtonHandler(long field, long, int event) {
    // Held locally because the opened screen may move g_CurrentCTAPCode. The reload uses this
    // copy, and the global is put back from it at the end.
    const std::int32_t code = g_CurrentCTAPCode;
    // Done for every event and before any screen opens, so the related screen starts from saved
    // income.
    SaveIncome(code);
    if (event == FP_EXIT_PUSHED) {
        // Most buttons sit on the income page, so that is the default; the two cases for the other
        // pages name their own form, and an unknown field clears the pointer so that nothing is
        // reloaded.
        fp_FORMDEF* reload = &g_incomeForm;
        const long ctapNo = static_cast<long>(CTAPOf(code));
        switch (field) {
            case 21017: OpenRelatedScreen("ShowTradingProfitsOptions", {}); break;
            case 21018: OpenRelatedScreen("ShowInterestReceivedOptions", {}); break;
            case 21019: OpenRelatedScreen("ShowPropertyIncomeOptions", {}); break;
            case 21021: OpenRelatedScreen("RunNonTradingFixedAssetsDialog", {ctapNo, 0}); break;
            case 21041: OpenRelatedScreen("ShowOtherLossesOptions", {}); break;
            case 21055: OpenRelatedScreen("OpenLossesFromIncomePage", {}); break;
            case 21056: OpenRelatedScreen("ShowLoanRelationshipOptions", {}); break;
            case 21057: OpenRelatedScreen("OpenPostingsFromIncomePage", {}); break;
            case 21069: OpenRelatedScreen("EditScheduleDVForCTAP", {ctapNo}); break;
            case 21123:
                OpenRelatedScreen("OpenTradingLossesFromIncomePage", {});
                reload = &g_gainsForm;
                break;
            case 21223:
                OpenRelatedScreen("OpenLoanRelationshipLossesScreen", {});
                reload = &g_profitsForm;
                break;
            default: reload = nullptr; break;
        }
        // Brings in what the related screen changed: the loader recalculates before it fills the
        // fields.
        if (reload != nullptr) ReloadPage(reload, code);
    }
    g_CurrentCTAPCode = code;
    return 0;
}

long PickerHandler(long field, long, int event) {
    if (event == FP_EXIT_CHOICE) {
        fp_FORMDEF* page = CurrentPage();
        const long line = fp_getinteger(page, field);
        if (line >= 0 && line <= 3) {
            const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(
                CCTAPEnumerationSupport::ComboIndexToCTAPNo(line), false));
            // The save must come before the global changes, as it is meant for the CTAP being
            // left. The reload takes the new code as an argument and does not depend on the
            // global.
            SaveIncome(g_CurrentCTAPCode);
            ReloadPage(page, code);
            g_CurrentCTAPCode = code;
        }
    }
    // Reached on every event, not only on a choice, and works on whichever CTAP is current by
    // then. A CTAP without a CT600Struct is skipped.
    if (CT600Struct* r = GetCT600StructForCTAP(g_CurrentCTAPCode)) CalculateIncome(r, g_CurrentCTAPCode);
    return 0;
}

// Opens Capital Assets for the current CTAP and then refreshes the gains fields alone, without
// reloading the whole page. Events other than a push do nothing.
long CapitalAssetsButtonHandler(long, long, int event) {
    if (event != FP_EXIT_PUSHED) return 0;
    const std::int32_t code = g_CurrentCTAPCode;
    // True here means the gains are recorded as totals only, as the message tells the user.
    // LoadChargeableGainsPage uses the same test to choose where its figures come from.
    if (HasCapitalAssetsGains(code)) {
        wp_messagebox("Capital Assets",
                      "To use Capital Assets for this client please remove the tick against 'Record totals only'\n"
                      "on the Legacy Data Entry -> Chargeable Gains Totals screen.");
        return 0;
    }
    CCapAssDataCollection* assets = GetCapAssDataCollection();
    // May be null. Both ClearLoaded calls are then skipped, and ShowCapitalAssetsGains makes its
    // own look-up and reports the error if there is still no data.
    CCapAssCTAPData* data = assets != nullptr ? assets->GetCapAssCTAPData(CTAPOf(code)) : nullptr;
    if (data != nullptr) data->ClearLoaded();
    OpenRelatedScreen("JumpCapitalAssetsForCTAP", {static_cast<long>(CTAPOf(code))});
    g_CurrentCTAPCode = code;
    ShowCapitalAssetsGains(code);
    if (data != nullptr) data->ClearLoaded();
    return 0;
}

}  // namespace

// Fills the income page for the code given, which need not be the one in g_CurrentCTAPCode.
// Without a CT600Struct it reports error 392 and returns 0; the captions have changed by then, but
// the figures have not.
int LoadIncomePage(std::int32_t code) {
    WriteCaptions(&g_incomeForm, kIncomeCaptions, code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) {
        _BusTaxError(0, 392, 0, kSource, __LINE__);
        return 0;
    }
    // The calculation and the reads come before any field is filled, since the values below are
    // taken from the struct afterwards.
    CalculateIncome(r, code);
    ReadIncome(code);
    ReadNonTradingIntangibleFixedAssets(code);
    FillCTAPPeriodCombo(code, &g_incomeForm, 21020);
    // Repeated at each load, so the two buttons are disabled again after a picker change or a
    // return from another screen. Nothing in this function enables them; EditIncome settles that
    // before the sheet opens.
    if (g_CTaxCurrency.subtype == 1)
        for (long id : {kIncomeTradingProfitsButton, kIncomeTradingLossesButton}) fp_disablefield(&g_incomeForm, id, 1, 0);
    CT600IncomeBlockA& a = r->income.a;
    Poke(&g_incomeForm, 21016, a.TradingProfits);
    Poke(&g_incomeForm, 21015, a.TradingLossesBroughtForward);
    // The net figure is shown only when there are profits or losses brought forward above zero.
    // With both at 0 the field shows 0 whatever NetTradingProfits holds.
    const bool trading = kqdoubcmp(a.TradingProfits, 0.0) > 0 || kqdoubcmp(a.TradingLossesBroughtForward, 0.0) > 0;
    Poke(&g_incomeForm, 21014, trading ? a.NetTradingProfits : 0.0);
    // The floor is applied to the struct itself and not just to the field, which is why the block
    // is taken by non-const reference: a loss of 250 becomes 0 for later readers of the struct as
    // well.
    if (kqdoubcmp(a.LoanRelationshipProfits, 0.0) < 0) a.LoanRelationshipProfits = 0.0;
    Poke(&g_incomeForm, 21053, a.LoanRelationshipProfits);
    Poke(&g_incomeForm, 21010, a.IncomeTaxDeducted);
    Poke(&g_incomeForm, 21011, a.PropertyIncome);
    Poke(&g_incomeForm, 21013, a.AnnualPayments);
    Poke(&g_incomeForm, 21066, a.NonExemptDividends);
    fp_pokeinteger(&g_incomeForm, 21060, static_cast<long>(a.NetOfDeficitCarriedBack));
    fp_dispfield(&g_incomeForm, 21060);
    Poke(&g_incomeForm, 21012, GetIntangiblesGains(r));
    Poke(&g_incomeForm, 21037, a.OtherIncome);
    Poke(&g_incomeForm, 21039, a.TonnageTaxProfits);
    Poke(&g_incomeForm, 21074, a.TotalIncome);
    return 1;
}

int LoadChargeableGainsPage(std::int32_t code) {
    WriteCaptions(&g_gainsForm, kGainsCaptions, code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) {
        _BusTaxError(0, 392, 0, kSource, __LINE__);
        return 0;
    }
    CalculateIncome(r, code);
    ReadIncome(code);
    FillCTAPPeriodCombo(code, &g_gainsForm, 21144);
    const CT600IncomeBlockB& b = r->income.b;
    // With totals only, the three figures come from the return's own block; otherwise they come by
    // way of ShowCapitalAssetsGains, which also reports missing data.
    if (HasCapitalAssetsGains(code)) {
        Poke(&g_gainsForm, 21122, b.GrossChargeableGains);
        Poke(&g_gainsForm, 21110, b.AllowableLosses);
        Poke(&g_gainsForm, 21111, b.NetChargeableGains);
    } else {
        ShowCapitalAssetsGains(code);
    }
    // Written after both branches, so on a page load it replaces the total that
    // ShowCapitalAssetsGains has just put in this field. After the Capital Assets button the other
    // total stands.
    Poke(&g_gainsForm, 21124, b.TotalProfitsAndGains);
    return 1;
}

bool LoadProfitsBeforeDeductionsPage(std::int32_t code) {
    WriteCaptions(&g_profitsForm, kProfitsCaptions, code);
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) {
        _BusTaxError(0, 392, 0, kSource, __LINE__);
        return false;
    }
    CalculateIncome(r, code);
    ReadIncome(code);
    FillCTAPPeriodCombo(code, &g_profitsForm, 21224);
    const CT600IncomeBlockB& b = r->income.b;
    Poke(&g_profitsForm, 21216, b.LossesAgainstInvestmentIncome);
    // Shown without its sign, as the amount may be held as a negative: -1200 appears as 1200. The
    // struct keeps its value.
    Poke(&g_profitsForm, 21215, b.NonTradeDeficitsBroughtForward < 0 ? -b.NonTradeDeficitsBroughtForward
                                                                      : b.NonTradeDeficitsBroughtForward);
    Poke(&g_profitsForm, 21210, b.ProfitsBeforeOtherDeductions);
    return true;
}

// Combines two sources: the gross gains come from the return, the losses and net gains from the
// Capital Assets data. If either is missing it reports error 391 and leaves the fields alone.
void ShowCapitalAssetsGains(std::int32_t code) {
    const CT600Struct* r = GetCT600StructForCTAP(code);
    CCapAssDataCollection* assets = GetCapAssDataCollection();
    // Data is looked up only when the struct exists, so the one null test below covers both
    // pointers.
    CCapAssCTAPData* data = r != nullptr && assets != nullptr ? assets->GetCapAssCTAPData(CTAPOf(code)) : nullptr;
    if (data == nullptr) {
        _BusTaxError(0, 391, 0, kSource, __LINE__);
        return;
    }
    Poke(&g_gainsForm, 21122, r->income.b.CapitalAssetsGrossGains);
    Poke(&g_gainsForm, 21110, data->GetAllowableLosses());
    Poke(&g_gainsForm, 21111, data->GetNetChargeableGains());
    // Adds the net gains to the income total already in the struct, with no recalculation here:
    // net gains of 3000 and income of 10000 give 13000.
    Poke(&g_gainsForm, 21124, data->GetNetChargeableGains() + r->income.a.TotalIncome);
}

// Returns 1 after OK and 0 after Cancel or when the sheet does not open. Cancel skips only the
// final save: income saved by a button or the picker while the sheet was open stays saved.
int EditIncome(CTAPNo ctap, int startPage) {
    fp_PROPSHEET sheet;
    sheet.dialog_id = kIncomeSheetDialog;
    sheet.pages = {&g_incomeForm, &g_gainsForm, &g_profitsForm};
    // Callers count pages from 1 and the sheet from 0, so 2 opens the chargeable gains page;
    // anything outside 1 to 3 opens the first.
    sheet.start_page = startPage >= 1 && startPage <= 3 ? startPage - 1 : 0;
    g_CurrentCTAPCode = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    // The entry functions read the global each time they run instead of capturing ctap, so a CTAP
    // picked on one page is also the one loaded when the user moves to another page.
    fp_formentryfn_persist(&g_incomeForm, [](long) -> long { return LoadIncomePage(g_CurrentCTAPCode); });
    fp_formentryfn_persist(&g_gainsForm, [](long) -> long { return LoadChargeableGainsPage(g_CurrentCTAPCode); });
    fp_formentryfn_persist(&g_profitsForm,
                           [](long) -> long { return LoadProfitsBeforeDeductionsPage(g_CurrentCTAPCode) ? 1 : 0; });
    // A property company has no trade: neither the trading profits nor the trading losses open from here. The
    // pages are built from their tables, so the buttons' state is set there before the sheet opens.
    for (fp_FIELDDEF& row : g_incomeRows)
        if (row.id == kIncomeTradingProfitsButton || row.id == kIncomeTradingLossesButton) {
            // The row table is static and outlives the sheet, so the flag has to be cleared as
            // well as set; otherwise the buttons would stay greyed for the next client opened.
            if (g_CTaxCurrency.subtype == 1) row.flags |= FP_FLAG_GREYED;
            else row.flags &= ~FP_FLAG_GREYED;
        }
    if (fp_openpsVV(1, &sheet) != 0) return 0;
    const bool confirmed = fp_proceasy(0, 1) != 0;
    // Saves for the CTAP current at the end, which may differ from the one passed in, and does so
    // before the sheet is closed.
    if (confirmed) SaveIncome(g_CurrentCTAPCode);
    fp_closeps();
    g_SavedCTAPCode = kCTAPCode1;
    return confirmed ? 1 : 0;
}
