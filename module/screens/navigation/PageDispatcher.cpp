// The page dispatcher's table: for each page id, the launcher and its arguments.
#include "screens/navigation/PageDispatcher.h"

#include <string>
#include <utility>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/navigation/NavigationPanel.h"
#include "sharedtypes/toolbar.h"
#include "suite/hostservices.h"
#include "records/client/HostContext.h"
#include "taxdata/LegislationDates.h"
#include "winctl/window.h"

namespace {

// Turns the CTAP's number into the code that GetCTAPDataForCTAP and a few of the launchers expect.
// A number and a code both travel as plain integers, so mixing them up compiles without complaint.
long Code(CTAPNo ctap) { return CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false); }

// A launch without a parent leaves the window null, which is how PageLaunch marks a launcher that
// takes none.
PageLaunch Launch(std::string launcher, std::vector<long> args, HWND parent = nullptr) {
    return PageLaunch{std::move(launcher), std::move(args), parent};
}

}  // namespace

// A CTAP without a result record counts as filing the older return. PlanDataEntrySection then
// opens pages 32 to 34 for it and gives no plan for pages 35, 39, 40 and 67.
bool CTAPUsesPostApril2015CT600(CTAPNo ctap) {
    const ctap_datastruct* data = GetCTAPDataForCTAP(static_cast<std::int32_t>(Code(ctap)));
    return data != nullptr && CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(data->ctap_start.GetDay());
}

// The commands follow no formula from the page id, so each page is listed. Page 80 falls to the
// default, and its 0 tells RunSectionCommand to send nothing.
int SA700PageHostCommand(std::int32_t pageId) {
    switch (pageId) {
        case 81: return 11848;
        case 82: return 40031;
        case 83: return 11845;
        case 84: return 11873;
        case 85: return 11903;
        case 86: return 19000;
        case 87: return 40024;
        case 88: return 40007;
        case 89: return 40009;
        case 90: return 40010;
        case 91: return 40025;
        case 92: return 40026;
        case 93: return 40027;
        case 94: return 40011;
        case 95: return 40014;
        case 96: return 40015;
        case 97: return 40016;
        case 98: return 40017;
        case 99: return 40018;
        default: return 0;
    }
}

// Only describes the launch and opens no screen. The client, period and dates come from the global
// g_CTaxCurrency, so the right client must be loaded before the call, while the CTAP comes from
// the argument.
std::optional<PagePlan> PlanDataEntrySection(const DrilldownTarget& t, HWND h, CTAPNo ctap) {
    const G_CURRENCY& client = g_CTaxCurrency;
    // c is the CTAP's number and code its code. Most launchers below take c; pages 55, 56 and 59
    // take code. The values are cast to long because PageLaunch carries its arguments as a vector
    // of long.
    const long c = static_cast<long>(ctap);
    const long code = Code(ctap);
    const long k = static_cast<long>(client.client_ref.client_no);
    const long p = static_cast<long>(client.period_id);
    const long s = client.period_start.GetDay();
    const long e = client.period_end.GetDay();
    const long pg = t.page;
    const long fld = t.field;
    const long x = t.extra;
    const bool post2015 = CTAPUsesPostApril2015CT600(ctap);

    // The two wrappers differ only in answerIsResult. With result, an answer other than 1 makes
    // OpenDataEntrySection return false; with always, the answer has no effect on what it returns.
    auto result = [](PageLaunch l) { return std::optional<PagePlan>(PagePlan{std::move(l), true}); };
    auto always = [](PageLaunch l) { return std::optional<PagePlan>(PagePlan{std::move(l), false}); };
    // The tab is fixed by the page, while the field is either the target's or 0. Pages 13 and 14
    // both give tab 1 and field 0, so a drill-down field is dropped there; pages 15 and 58 pass it
    // on to tab 2.
    auto claims = [&](long tab, long field) {
        return result(Launch("RunClaimsForCapitalAllowances", {p, s, k, c, tab, field}, h));
    };
    auto overpayments = [&](long tab) { return result(Launch("RunOverpaymentsTabbedUI", {p, s, k, c, tab, fld}, h)); };
    auto charities = [&](long tab, long field) {
        return result(Launch("RunCharitiesCASCsUI", {p, s, k, c, tab, field}, h));
    };
    auto researchAndDevelopment = [&]() -> std::optional<PagePlan> {
        if (!post2015) return std::nullopt;
        return result(Launch("OpenResearchAndDevelopmentFromSection", {static_cast<long>(GetSelectedTreeviewCTAP())}));
    };

    // Argument order belongs to the launcher and is not uniform: the tabbed screens take period,
    // start, client, CTAP (p, s, k, c), page 9 takes k, c, p, s and page 38 takes k, p, s, e, c.
    // As they are all long, the compiler cannot catch a swap.
    switch (t.pageId) {
        case 1: return result(Launch("ShowCompanyInformation", {c, pg, fld}));
        case 2: return result(Launch("EditSummary", {c}));
        case 3: return result(Launch("EditDeclaration", {c, fld}));
        case 4: return result(Launch("EditTurnover", {c, fld}));
        case 5: return result(Launch("EditIncome", {c, 1}));
        case 6: return result(Launch("EditDeductionsAndReliefs", {c, fld}));
        case 7: return result(Launch("EditTaxCalculation", {c}));
        case 8: return result(Launch("EditReliefsAndDeductionsInTermsOfTax", {c}));
        case 9: return always(Launch("RunCoronavirusSupportSchemeAndOverpaymentsForm", {k, c, p, s, fld}));
        case 10: return result(Launch("RunTaxReconciliationUI", {p, s, k, c, fld}));
        case 11: return result(Launch("EditIndicators", {c, fld}));
        case 12: return result(Launch("RunEnhancedExpenditureUI", {p, s, e, k, c, fld}));
        case 13: case 14: return claims(1, 0);
        case 15: case 58: return claims(2, fld);
        case 16: return claims(3, 0);
        case 17: return result(Launch("EditLosses", {c, fld}));
        case 18: case 77: return overpayments(1);
        // The continue screen answers a choice and not a completion, so the answer must not be
        // read as the page's result. OpenDataEntrySection stores it instead.
        case 19: return always(Launch("RunContinueAutoPilotUI", {c}, h));
        case 20: return result(Launch("CT600Entry_CT600AParticipantLoans", {c}, h));
        case 21: return result(Launch("ShowControlledForeignCompaniesPage", {c, pg, fld}));
        // Pages 22 to 24 share one launcher and are told apart only by its second argument: -1, 1
        // and 2.
        case 22: return result(Launch("CT600Entry_CT600CGroupAndConsortium", {c, -1}, h));
        case 23: return result(Launch("CT600Entry_CT600CGroupAndConsortium", {c, 1}, h));
        case 24: return result(Launch("CT600Entry_CT600CGroupAndConsortium", {c, 2}, h));
        case 25: return result(Launch("EditInsurance", {c}));
        case 26: case 27: return charities(1, fld);
        case 28: return charities(2, 0);
        case 29: return charities(3, fld);
        case 30: return charities(4, fld);
        case 31: return result(Launch("RunTonnageTaxTabbedUI", {p, s, k, c, 1, 0}, h));
        // Pages 32 to 34 open only for a CTAP on the older return, and pages 35 and 39 only for
        // one on the newer. Without a plan the page opens nothing, yet still counts as completed.
        case 32: if (post2015) return std::nullopt; return result(Launch("EditInvestmentRelief", {c}));
        case 33: if (post2015) return std::nullopt; return result(Launch("EditReliefForLosses", {c}));
        case 34: if (post2015) return std::nullopt; return result(Launch("EditDeferralRelief", {c}));
        case 35: if (!post2015) return std::nullopt; return result(Launch("ShowNorthernIrelandPage", {c, pg, fld}));
        case 36: return result(Launch("EditCrossBorderRoyalties", {c}));
        case 37: return result(Launch("ShowRingFenceTradesPage", {c, pg, fld, x}));
        case 38: return always(Launch("RunTaxAvoidanceListView", {k, p, s, e, c}));
        case 39: if (!post2015) return std::nullopt; return result(Launch("RunRestitutionTaxDialog", {c, fld}));
        case 40: case 67: return researchAndDevelopment();
        case 41: case 42: return always(Launch("ShowClientMaintenance", {pg, fld, 0, 3}, h));
        case 43: return always(Launch("OpenPostingScreen", {15}, h));
        case 44: return always(Launch("ShowTradingProfitsOptions", {}));
        case 45: return always(Launch("RunLossesModule", {0, 0, fld}, h));
        case 46: return always(Launch("RunLossesModule", {1, 0, fld}, h));
        case 47: return always(Launch("EditScheduleDVForCTAP", {c}));
        case 48: return always(Launch("ShowInterestReceivedOptions", {}));
        case 49: return always(Launch("ShowPropertyIncomeOptions", {}));
        case 50: return always(Launch("ShowOtherLossesOptions", {}));
        // The launcher's second argument is derived from the page id: page 51 gives 1, page 52
        // gives 2 and page 53 gives 3.
        case 51: case 52: case 53: return always(Launch("TonnageTaxEntry", {c, t.pageId - 50L, fld}));
        case 54: return always(Launch("JumpCapitalAssetsForCTAP", {c}));
        case 55: return always(Launch("EditCVSAndUnquotedSharesLosses", {code, fld}));
        case 56: return always(Launch("EditManagementExpenses", {code, fld}));
        case 57: return always(Launch("RunLossesModule", {3, 0, fld}, h));
        case 59: return always(Launch("ShowGroupReliefChargesOptions", {code}));
        case 60: return always(Launch("ShowBox450Form", {c, fld}));
        case 61: return always(Launch("ShowACTOptions", {c}));
        // Same launcher and arguments as page 21, but here the answer is not taken as the page's
        // result.
        case 62: return always(Launch("ShowControlledForeignCompaniesPage", {c, pg, fld}));
        case 63: return result(Launch("EditTaxOutstandingOrOverpaid", {c, fld}));
        case 64: return always(Launch("ShowLoanRelationshipOptions", {}));
        case 65: return result(Launch("ShowStructuresAndBuildingsAllowance", {c, pg, fld, x}));
        case 66: return always(Launch("JumpIndustrialAgriculturalAllowance", {0}, h));
        // Opens exactly what page 5 opens; pages 69 and 70 differ from it only in the last
        // argument.
        case 68: return result(Launch("EditIncome", {c, 1}));
        case 69: return result(Launch("EditIncome", {c, 2}));
        case 70: return result(Launch("EditIncome", {c, 3}));
        // This launcher gets the CTAP's own start and end, not the period's dates in s and e, and
        // zeros when the CTAP has no result record. The braces are needed because later case
        // labels may not jump over the initialised variables.
        case 71: {
            const ctap_datastruct* data = GetCTAPDataForCTAP(static_cast<std::int32_t>(code));
            const long start = data != nullptr ? data->ctap_start.GetDay() : 0;
            const long end = data != nullptr ? data->ctap_end.GetDay() : 0;
            return always(Launch("RunAboveTheLineTaxCreditTabbedUI", {k, p, c, start, end, pg, fld}));
        }
        case 72: return always(Launch("ShowTradingLossesSectionOptions", {0}));
        case 73: return always(Launch("ShowLoanRelationshipsSectionOptions", {}));
        case 74: return always(Launch("ShowPropertyExpensesSectionOptions", {0}));
        case 75: return always(Launch("ShowOtherLossesSectionOptions", {0}));
        case 76: return always(Launch("RunNonTradingFixedAssetsDialog", {c, fld}));
        case 78: return overpayments(2);
        case 79: return overpayments(3);
        default: return std::nullopt;  // 0, the group nodes, 80-99 and anything outside 1 to 99
    }
}

// The CTAP worked on is page_ctap; the context's own ctap member plays no part here.
bool SectionRunContext::OpenDataEntrySection(DrilldownTarget target, HWND parent, fpw_DATE_VALUE, CTAPNo page_ctap) {
    // Must come before planning: PlanDataEntrySection has no plan for 80 to 99, so these pages
    // would otherwise return true without their command being sent.
    if (target.pageId >= 80 && target.pageId <= 99) {
        RunSectionCommand(target.pageId);
        return true;
    }
    const std::optional<PagePlan> plan = PlanDataEntrySection(target, parent, page_ctap);
    // A page that opens nothing is reported as completed, so false is left to mean that a launcher
    // ran and did not answer 1.
    if (!plan) return true;
    const long answer = RunPageLaunch(plan->launch);
    // Keeps the choice where the caller can read it after the call. Even choice 0 returns true, so
    // callers must look at autopilotChoice and not at the return value.
    if (target.pageId == 19) {
        autopilotChoice = static_cast<std::uint32_t>(answer);
        return true;
    }
    // If the launcher answers 0, page 6 returns false because its answer is its result, while page
    // 38 returns true.
    return plan->answerIsResult ? answer == 1 : true;
}

// Opens the page with no particular page number, field or extra value, as opposed to a drill-down,
// which fills them in.
bool SectionRunContext::RunSection(std::int32_t pageId, HWND parent, fpw_DATE_VALUE date, CTAPNo page_ctap) {
    return OpenDataEntrySection(DrilldownTarget{pageId, 0, 0, 0}, parent, date, page_ctap);
}

void SectionRunContext::RunSectionCommand(std::int32_t pageId) {
    const int command = SA700PageHostCommand(pageId);
    // Page 80 has no host command: asking the host's menu for command 0 would run nothing it knows.
    if (command == 0) return;
    // The command goes to the host's main window, not to the parent given to OpenDataEntrySection,
    // and it carries no CTAP. Nothing comes back, so the caller cannot tell how the page ended.
    CMainMenu::Invoke(wp_getparentwindow(), command, g_HostContext);
}
