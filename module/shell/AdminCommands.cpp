// Administration, help and the links to other modules of the suite: the practice manager's module links, the
// libraries reached by name, and the losses link other modules call.
#include <cstring>
#include <string>

#include "records/client/BusinessDetails.h"
#include "bustaxperiod/SessionGlobals.h"
#include "records/client/ClientRecord.h"
#include "records/client/ClientSetup.h"
#include "taxdata/CTAPEnumerationSupport.h"
#include "computation/CompDriver.h"
#include "practice/links.h"
#include "practice/paeh080.h"
#include "practice/privileges.h"
#include "recordstore/kqhelpers.h"
#include "screens/efiling/IxbrlEditor.h"
#include "screens/navigation/NavigationPanel.h"
#include "screens/pages/losses/TradingLossesEntryUI.h"
#include "outputs/computation_report/BlackBox.h"
#include "outputs/instalments/QuarterlyInstalmentServices.h"
#include "shell/CommandDispatch.h"
#include "shell/MainEntry.h"
#include "shell/ShellCommands.h"
#include "suite/hostservices.h"
#include "suite/toolbar.h"
#include "useragent/useragent.h"
#include "winctl/boxes.h"
#include "winctl/loop.h"

namespace {

constexpr int kLinkLosses = 2465;
constexpr int kLinkDirectors = 1051;
constexpr int kLink648Report = 2202;
constexpr int kLink648Options = 2364;

// Checks a practice-manager link and, when it is available, hands it the block. True when the link ran.
bool CallPracticeLink(int link, const void* block, std::size_t size) {
    const PM_CHECK_BLACK_BOX check(link, nullptr);
    if (!check.OK(true, true)) return false;
    SDM_DLL_LINK library(check.library());
    return library.call_link(check.function(), block, size) == 0;
}

#pragma pack(push, 1)
struct DirectorsLinkBlock {
    PMCO_INT_REF client;
};
struct Authority648Block {
    PMCO_INT_REF client;
    std::int32_t value;
};
#pragma pack(pop)
static_assert(sizeof(DirectorsLinkBlock) == 5);
static_assert(sizeof(Authority648Block) == 9);

PMCO_INT_REF CompanyKey(std::uint32_t clientNo) { return PMCO_INT_REF{kClientKindCompany, clientNo}; }

// The losses module for a client and period, then the computation driver's saved period put back.
void CallLossesModule(long clientNo, long period, int mode, int argument) {
    LossesLinkBlock block{};
    block.client = CompanyKey(static_cast<std::uint32_t>(clientNo));
    block.period = static_cast<std::int32_t>(period);
    block.mode = mode;
    block.run_computation = &RunComputation;
    block.group_browser = &GroupBrowser;
    block.argument = argument;
    block.context = g_HostContext;
    const PM_CHECK_BLACK_BOX check(kLinkLosses, nullptr);
    if (!check.OK(true, true)) return;
    SDM_DLL_LINK library(check.library());
    if (library.call_link(check.function(), &block, sizeof block) == 0) {
        // The losses module's screen of the mode: the trading-loss claims (0) of the loaded client's CTAP chosen in
        // the navigation panel, its loan-relationship losses (1) or its property losses (2 from the deductions
        // page, 3) of the CTAP the page shows; another client's losses are kept where that client is worked on.
        const bool loaded = static_cast<std::uint32_t>(clientNo) == g_CTaxCurrency.client_no && clientNo != 0 &&
                            static_cast<std::uint32_t>(period) == g_CTaxCurrency.period_id;
        const char* title = mode == 1 ? "Loan Relationship Losses" : mode == 2 || mode == 3 ? "Property Losses"
                                                                                            : "Trading Losses";
        if (!loaded) {
            wp_display((std::string(title) + ": load the client and period first.").c_str());
        } else if (mode == 1 || mode == 2 || mode == 3) {
            const std::int32_t code = g_CurrentCTAPCode;
            const CTAPNo ctap = code == 6 || code == 7 || code == 13 || code == 14
                                    ? CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code, false)
                                    : GetSelectedTreeviewCTAP();
            // Each reports what it could not do.
            static_cast<void>(mode == 1 ? RunLoanRelationshipLossesEntry(ctap) : RunPropertyLossesEntry(ctap));
        } else {
            static_cast<void>(RunTradingLossesEntry(GetSelectedTreeviewCTAP()));  // it reports what it could not do
        }
    }
    RestoreSavedPeriodAfterComputation(true);
}

// No browser starts here: the link is noted in the transcript, as help is.
void ShowHelpLink(const char* what) { ua::Agent().transcript().Add(ua::EntryKind::Note, std::string("link: ") + what); }

}  // namespace

const char* getHelpFilePath(int file) { return file == 5 ? "kelvctax-tutorial.chm" : "kelvctax.chm"; }
long getHelpFileDefaultContext() { return 1; }

void GroupBrowser() { wp_display("Account groups of the client"); }

void RunLossesModule(HWND, int mode, bool argument, int furtherArgument) {
    (void)argument;
    CallLossesModule(static_cast<long>(g_CTaxCurrency.client_no), static_cast<long>(g_CTaxCurrency.period_id), mode,
                     furtherArgument);
}

extern "C" void JumpLossesExternal(long clientNo, long period, int mode) { CallLossesModule(clientNo, period, mode, 0); }

void JumpLosses(HWND frame, bool launchedByHost) { RunLossesModule(frame, 0, launchedByHost, 0); }

void JumpDirectors(HWND, bool) {
    const DirectorsLinkBlock block{CompanyKey(g_CTaxCurrency.client_no)};
    (void)CallPracticeLink(kLinkDirectors, &block, sizeof block);  // an unavailable link changes nothing
    BusinessTaxRefresh().Refresh(g_CTaxCurrency.client_ref, 0);
}

void Jump648(HWND, bool) {
    const Authority648Block block{CompanyKey(g_CTaxCurrency.client_no), 2};
    if (CallPracticeLink(kLink648Report, &block, sizeof block)) {
        ClientSetup setup(&g_CTaxCurrency);
        setup.RefreshPostings();
    }
}

void Jump648Options(HWND, bool) {
    const DirectorsLinkBlock block{PMCO_INT_REF{0, 0}};
    (void)CallPracticeLink(kLink648Options, &block, sizeof block);  // an unavailable link changes nothing
}

void JumpClientAccount(HWND, bool) {
    PMCO_INT_REF client{};
    if (!GetRefFromVisibleID(GetToolBar()->visible_id, &client)) return;
    const BlackBoxTemplate::ModuleFunction f =
        BlackBoxTemplate::MakeModuleHandle("kelvptcd.dll", "ClientAccountFunction", 33, "JumpClientAccount");
    if (f.address == nullptr) return;
    using ClientAccountFn = void (*)(PMCO_INT_REF, const RP_SESSIONDATA*, int, long);
    RP_SESSIONDATA session{};
    GetSessionData(&session);
    void* kept = kq_getinstance();
    kq_setinstance(f.handle->library_handle());
    f.As<ClientAccountFn>()(client, &session, 1, static_cast<long>(g_CTaxCurrency.period_end.GetDay()));
    kq_setinstance(kept);
}

void JumpQuarterlyInstalments(HWND, bool) {
    const G_CURRENCY& c = g_CTaxCurrency;
    PAEH_CTAP_DATA data{};
    if (!paeh085_get_ctap_data(&c.client_ref, static_cast<std::uint32_t>(c.period_end.GetDay()), &data)) {
        wp_display("The practice manager has no CTAP data for the client's period: the quarterly instalments were "
                   "not calculated.");
        return;
    }
    const BlackBoxTemplate::ModuleFunction f = BlackBoxTemplate::MakeModuleHandle(
        kQuarterlyInstalmentsLibrary, kQuarterlyInstalmentsFunction, 74, "JumpQuarterlyInstalments");
    if (f.address == nullptr) return;
    InstallQuarterlyInstalmentServices();
    std::int32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t*>(&data) + 69, sizeof value);
    PMCO_INT_REF client = c.client_ref;
    using InstalmentsFn = bool (*)(PMCO_INT_REF*, std::int32_t);
    if (!f.As<InstalmentsFn>()(&client, value)) wp_display("The quarterly instalments were not calculated.");
}

void JumpCorporationTaxPayments(HWND, bool) { (void)sdco004_call_DLL(2147, nullptr); }  // answers nothing to act on

// Administration > iXBRL Editor: without the right to edit, the person agrees to a read-only editor first; the
// editor's form then chooses the client's computation, edits it and files a saved edit.
void JumpIXBRLEditor(HWND, bool) {
    if (!allowed_to_edit_ixbrl() &&
        wp_promptbox("iXBRL Editor",
                     "^eInsufficient privileges exist to edit iXBRL files in the iXBRL Editor, the \niXBRL editor will "
                     "be opened in read only mode.\n\nTo enable full functionality in the iXBRL Editor, the Privilege "
                     "Can edit \niXBRL files within the iXBRL editor must be set, select Setup | Staff \nMaintenance"
                     "\n\nSelect OK to open file in read only mode or Cancel to abort.",
                     "OK|Cancel", 'C', 0) != 'O')
        return;
    CiXbrlEditor editor(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_end);
    static_cast<void>(editor.process());  // the form files what was saved itself; Cancel leaves everything as it was
}

void JumpHelp(HWND frame, bool) {
    const int search = wp_lastkeypressed() == 0x30070 ? 1 : 0;
    wp_help(frame, search, getHelpFilePath(3), getHelpFileDefaultContext());
}
void JumpTutorial(HWND frame, bool) { wp_help(frame, 0, getHelpFilePath(5), getHelpFileDefaultContext()); }
void JumpAbout(HWND, bool) { (void)pmco051_help_about(nullptr, nullptr, nullptr, nullptr); }  // a box, nothing to act on
void JumpKnowledgeBase(HWND, bool) { ShowHelpLink("link: KnowledgeBase"); }
void JumpHelpContact(HWND, bool) { ShowHelpLink("link: Contact"); }
void JumpTrainingSite(HWND, bool) { ShowHelpLink("link: Training"); }
void JumpDownloads(HWND, bool) { ShowHelpLink("link: Check for Downloads"); }
void JumpHelpWebSite(HWND, bool) { ShowHelpLink("link: Website"); }
void JumpHelpQuaymark(HWND, bool) { ShowHelpLink("link: Quaymark"); }
void JumpTaxDistricts(HWND, bool) { wp_display(kNotAvailableText); }
void JumpBranchMaintenance(HWND, bool) { wp_display(kNotAvailableText); }
void JumpStaffMaintenance(HWND, bool) { wp_display(kNotAvailableText); }
