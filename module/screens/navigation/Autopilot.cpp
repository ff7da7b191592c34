// The Autopilot's walk through the pages and its continue screen.
#include "screens/navigation/Autopilot.h"

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "computation/ComputationCurrency.h"
#include "screens/navigation/PageDispatcher.h"
#include "screens/navigation/PageLaunchers.h"
#include "taxdata/LegislationDates.h"
#include "winctl/boxes.h"

// The walk opens the sections in this order, not by number: 63 comes between 9 and 10.
// RunAutopilot treats 19 specially, so its place decides what is still to come when the person is
// asked whether to continue: the 15 sections from 20 to 40.
const std::vector<std::int32_t> g_AutopilotSections = {1,  2,  3,  4,  5,  6,  7,  8,  9,  63, 10,
                                                       11, 12, 13, 17, 18, 19, 20, 21, 22, 25, 26,
                                                       31, 32, 33, 34, 35, 36, 37, 38, 39, 40};

namespace {

// The caption given here for 1128 is the one for a CTAP before the April 2015 form; Run sets it
// again by the CTAP's start before the form is shown.
const fp_DIALOG_REGISTRATION kContinueTable{
    {kContinueAutoPilotDialog,
     "Continue with Autopilot?",
     {{-1, "The Autopilot has completed for the main CT600.\nWould you like to...", fp_CONTROL_KIND::Static},
      {kAutopilotRadioClose, "Close the Autopilot"},
      {kAutopilotRadioAll, "View the data entry for all supplementary pages"},
      {kAutopilotRadioSelected, "View the section selected below"},
      {-2, "Select the supplementary data entry screens to display", fp_CONTROL_KIND::Group},
      {11211, "CT600A - Loans To Participators By Close Companies"},
      {1122, "CT600B - Controlled Foreign Companies"},
      {1123, "CT600C - Group Relief"},
      {1125, "CT600D - Insurance"},
      {1126, "CT600E - Charities and CASC's"},
      {1127, "CT600F - Tonnage Tax Profits"},
      {1128, "CT600G - Corporate Venturing Scheme"},
      {1129, "CT600H - Cross Border Royalty Payments"},
      {1130, "CT600I - Ring Fence Trades"},
      {1131, "CT600J - Disclosure of Tax Avoidance Schemes"},
      {1132, "CT600K - Restitution Tax"},
      {1133, "CT600L - Research and Development"}}}};

// The CTAP's record and the legislation date test are looked up by this code, while the page
// launches are given the enum's own value: the two must not be exchanged.
long CodeOf(CTAPNo ctap) { return CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false); }

}  // namespace

bool ConfirmQuitAutopilot(HWND parent) {
    return MessageBoxA(parent, kAutopilotQuitText, "Quit", MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The CTAP's start decides the form version and which ticks can be used. When the CTAP has no
// result record, ctap_start_ keeps its initial value.
CContinueAutoPilotUI::CContinueAutoPilotUI(HWND parent, CTAPNo ctap)
    : fp_FORM(kContinueAutoPilotDialog), ctap_(ctap), parent_(parent) {
    if (const ctap_datastruct* data = GetCTAPDataForCTAP(static_cast<std::int32_t>(CodeOf(ctap))))
        ctap_start_ = data->ctap_start;
}

// The ticks go in two groups because the last two, CT600K and CT600L, depend on the CTAP's start
// date as well as on the radio chosen.
void CContinueAutoPilotUI::EnableTicks(bool firstTen, bool lastTwo) {
    for (int i = 0; i < 12; ++i) ticks_[i].enable(i < 10 ? firstTen : lastTwo);
}

// Starts on the first choice, closing, with all the ticks disabled to match it. The answer is what
// form_exit left in result_: 1 to view all the supplementary pages, 2 to end the walk.
std::uint32_t CContinueAutoPilotUI::Run() {
    choice_.set(1);
    const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(ctap_start_.GetDay());
    set_control_text(1128, post2015 ? "CT600G - Northern Ireland" : "CT600G - Corporate Venturing Scheme");
    EnableTicks(false, false);
    process();
    return result_;
}

long CContinueAutoPilotUI::field_pushed(long field, bool&) {
    if (field == kAutopilotRadioClose || field == kAutopilotRadioAll) {
        EnableTicks(false, false);
    } else if (field == kAutopilotRadioSelected) {
        EnableTicks(true, !CTAPStartsBeforeLegislationDate(static_cast<std::int32_t>(CodeOf(ctap_))));
    }
    return 0;
}

// An answer of 0 lets the form close; a radio's id is returned when the choice cannot stand,
// either because quitting was not confirmed or because no page was ticked. result_ is set only on
// the paths that go through, so a refused choice leaves it as it was.
long CContinueAutoPilotUI::form_exit() {
    switch (choice_.get()) {
        case 1:
            if (!ConfirmQuitAutopilot(parent_)) return kAutopilotRadioClose;
            result_ = 2;
            return 0;
        case 2:
            result_ = 1;
            return 0;
        case 3: {
            bool any = false;
            for (const fp_TICK_FIELD& t : ticks_) any = any || t.get();
            if (!any) {
                MessageBoxA(nullptr, "Please select the supplementary pages to be displayed",
                            "Select Autopilot Sections", MB_OK | MB_ICONINFORMATION);
                return kAutopilotRadioSelected;
            }
            RunSelectedPages();
            // The ticked pages have been shown by now, so the answer is the same as for closing:
            // the walk does not go on to the full run of supplementary sections.
            result_ = 2;
            return 0;
        }
        default:
            return 0;
    }
}

// Launches the ticked pages in the order of the ticks. Confirming the quit question drops every
// page still to come, including the rest of the same tick.
void CContinueAutoPilotUI::RunSelectedPages() {
    const G_CURRENCY& client = g_CTaxCurrency;
    const long c = static_cast<long>(ctap_);
    const long k = static_cast<long>(client.client_ref.client_no);
    const long p = static_cast<long>(client.period_id);
    const long s = client.period_start.GetDay();
    const long e = client.period_end.GetDay();
    const bool post2015 = CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(ctap_start_.GetDay());

    // Each entry: the launch and whether a false answer asks the quit question.
    struct Step {
        PageLaunch launch;
        bool ask;
    };
    // One tick can stand for several pages or none. Tick 6 gives the Northern Ireland page on the
    // newer form, but three relief pages in turn on the older one; tick 11 gives nothing on the
    // older form.
    auto steps = [&](int tick) -> std::vector<Step> {
        switch (tick) {
            case 0: return {{{"CT600Entry_CT600AParticipantLoans", {c}, parent_}, true}};
            case 1: return {{{"ShowControlledForeignCompaniesPage", {c, 0, 0}}, true}};
            case 2: return {{{"CT600Entry_CT600CGroupAndConsortium", {c, 0}, parent_}, true}};
            case 3: return {{{"EditInsurance", {c}}, true}};
            case 4: return {{{"RunCharitiesCASCsUI", {p, s, k, c, 1, 0}, parent_}, true}};
            case 5: return {{{"RunTonnageTaxTabbedUI", {p, s, k, c, 1, 0}, parent_}, true}};
            case 6:
                if (post2015) return {{{"ShowNorthernIrelandPage", {c, 0, 0}}, true}};
                return {{{"EditInvestmentRelief", {c}}, true},
                        {{"EditReliefForLosses", {c}}, true},
                        {{"EditDeferralRelief", {c}}, true}};
            case 7: return {{{"EditCrossBorderRoyalties", {c}}, true}};
            case 8: return {{{"ShowRingFenceTradesPage", {c, 0, 0, 0}}, true}};
            case 9: return {{{"RunTaxAvoidanceListView", {k, p, s, e, c}}, false}};
            case 10: return {{{"RunRestitutionTaxDialog", {c, 0}}, true}};
            case 11:
                if (!post2015) return {};
                return {{{"JumpResearchAndDevelopment", {0}}, false}};
            default: return {};
        }
    };
    for (int i = 0; i < 12; ++i) {
        if (!ticks_[i].get()) continue;
        for (const Step& step : steps(i)) {
            // Only an answer of 1 counts as done. For a step that does not ask, any other answer
            // just moves on to the next page.
            const bool ok = RunPageLaunch(step.launch) == 1;
            if (!ok && step.ask && ConfirmQuitAutopilot(parent_)) return;
        }
    }
}

std::uint32_t RunContinueAutoPilotUI(HWND parent, CTAPNo ctap) {
    CContinueAutoPilotUI screen(parent, ctap);
    return screen.Run();
}

void SectionRunContext::RunAutopilot(HWND parent, fpw_DATE_VALUE date) {
    const size_t count = g_AutopilotSections.size();
    for (size_t i = 0; i < count; ++i) {
        const std::int32_t page = g_AutopilotSections[i];
        // A section is passed over without a question when the computation is not current; the
        // check is made again for the next one.
        if (!EnsureComputationCurrentFromMenu()) continue;
        bool ok = RunSection(page, parent, date, ctap);
        // After section 19 the choice replaces the section's own answer: 0 leads to the quit
        // question, 1 carries on with section 20, and 2 ends the walk without asking again.
        if (page == 19) {
            if (autopilotChoice == 0) ok = false;
            else if (autopilotChoice == 1) ok = true;
            else if (autopilotChoice == 2) return;
        }
        // The last section never asks, as there is nothing left to quit.
        if (!ok && i + 1 < count && ConfirmQuitAutopilot(parent)) return;
    }
}
