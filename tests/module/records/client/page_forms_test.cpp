// The CTAP period list of old forms, enabling and disabling form fields, the period-start dialog and the set-up of
// a period whose start is not known.
#include "client_fixture.h"

#include "records/client/AccountPeriodSetup.h"
#include "screens/client/PageForms.h"
#include "forms/oldforms.h"
#include "records/client/ClientAddressTables.h"
#include "taxdata/DatesDataAccess.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

constexpr long kPeriodList = 9601;
constexpr long kNote = 9602;
fp_FIELDDEF g_rows[] = {
    {FPT_LIST, nullptr, nullptr, 40, 0, kPeriodList},
    {FPT_TEXT, nullptr, nullptr, 20, 0, kNote},
};
fp_FORMDEF g_form{9600, g_rows, 2, nullptr, nullptr};

class PageFormsTest : public ClientFixture {
protected:
    // Some tests close their form and others leave it open, so it is closed here only if there is
    // one. The fixture's own clearing up comes last, after forms and windows are gone.
    void TearDown() override {
        if (fp_currentform() != nullptr) fp_close();
        wp_destroyall();
        // This flag is global; left on, it would keep the period-start dialog from appearing in
        // later tests.
        g_RestoringSavedPeriod = false;
        ClientFixture::TearDown();
    }
    // A null form means the current one. The field object belongs to the open form, so it must be
    // fetched again after each open; the result is null if the field is not a list.
    static fp_COMBO_FIELD* List() {
        return dynamic_cast<fp_COMBO_FIELD*>(fp_formobject(nullptr)->find_field(kPeriodList));
    }
};

// Codes 6 and 7 choose the lines of CTAPs 1 and 2. Codes 13 and 14 stand for later CTAPs, so with
// two CTAPs they leave the choice empty, while an unrelated code such as 0 falls back to the first
// line.
TEST_F(PageFormsTest, PeriodListHoldsEachCTAPAndChoosesTheCodesLine) {
    // Fifteen months: two CTAPs.
    ASSERT_TRUE(LoadPeriod(Day(2022, 1, 1), Day(2023, 3, 31), 1001));
    struct Case {
        std::int32_t code;
        const char* chosen;
    };
    const Case cases[] = {
        {6, "1: 01/01/2022 - 31/12/2022"},
        {7, "2: 01/01/2023 - 31/03/2023"},
        {13, ""},  // the period has no third CTAP
        {14, ""},
        {0, "1: 01/01/2022 - 31/12/2022"},  // any other code: the first line
    };
    for (const Case& c : cases) {
        ASSERT_EQ(fp_openVV(1, 0, &g_form), 0);
        // An old line is put in first, to show that filling replaces the list instead of adding to
        // it.
        fp_pushstring(nullptr, kPeriodList, "left over");
        FillCTAPPeriodCombo(c.code, nullptr, kPeriodList);
        fp_COMBO_FIELD* list = List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->choices(),
                  (std::vector<std::string>{"1: 01/01/2022 - 31/12/2022", "2: 01/01/2023 - 31/03/2023"}))
            << "code " << c.code;
        EXPECT_EQ(list->get_text(), c.chosen) << "code " << c.code;
        fp_close();
    }
}

// No period is loaded here, so the client record has no CTAPs to list. The old line must survive,
// which means the list is not cleared before the period has been looked at.
TEST_F(PageFormsTest, PeriodListStaysAsItWasWithoutAPeriod) {
    ASSERT_EQ(fp_openVV(1, 0, &g_form), 0);
    fp_pushstring(nullptr, kPeriodList, "kept");
    FillCTAPPeriodCombo(6, nullptr, kPeriodList);
    EXPECT_EQ(List()->choices(), std::vector<std::string>{"kept"});
}

// The field object and the greyed flag in its row must change together. Null and the form's own
// address reach the same open form, so one call uses each.
TEST_F(PageFormsTest, FormFieldsAreEnabledAndDisabled) {
    ASSERT_EQ(fp_openVV(1, 0, &g_form), 0);
    const fp_FIELD* note = fp_formobject(nullptr)->find_field(kNote);
    DisableFormField(nullptr, kNote);
    EXPECT_FALSE(note->is_enabled());
    EXPECT_EQ(g_rows[1].flags & FP_FLAG_GREYED, FP_FLAG_GREYED);
    EnableFormField(&g_form, kNote);
    EXPECT_TRUE(note->is_enabled());
    EXPECT_EQ(g_rows[1].flags & FP_FLAG_GREYED, 0U);
}

// ---- The period-start dialog ----

struct DialogRun {
    bool confirmed;
    // A day number, or 0 when the dialog gave no start.
    long start;
    std::string transcript;
    bool failed;
};

// Shows the dialog under a scripted agent and copies the answer, the date and the transcript out,
// since the agent and the dialog both end with this call.
DialogRun RunDialog(const std::string& script, long periodEnd) {
    auto agent = ua::ScriptAgent::FromText(script, "start.key");
    ua::ScopedAgent scoped(agent);
    CTaxPeriodStartDateNotKnownDialog dialog(PMCO_INT_REF{kClientKindCompany, ClientFixture::kClient}, periodEnd);
    const bool confirmed = dialog.ShowDialog();
    return {confirmed, dialog.GetStartDate(), agent.transcript().Text(), agent.Failure().has_value()};
}

// Looks the start up by client and period end. The found flag decides, so 0 here means that no
// start is known for that period.
long StoredStart(long periodEnd) {
    bool found = false;
    const long start =
        CDatesDataAccess::GetPeriodStart(PMCO_INT_REF{kClientKindCompany, ClientFixture::kClient}, periodEnd, &found);
    return found ? start : 0;
}

// A previous period ending on 31/03/2022 gives the day after it, 1 April 2022, as the start. An
// incorporation or trade date is itself the start, so 15/06/2022 stays as it is.
TEST_F(PageFormsTest, DialogGivesTheStartFromEitherDateAndKeepsIt) {
    const long end = Day(2023, 3, 31);
    AddPeriod(kClient, end, 1001);
    struct Case {
        const char* script;
        bool confirmed;
        long start;
    };
    // The scripts that cancel after keying a date also answer yes to a question. The cancel in
    // CancellingFailsTheSetUp, with nothing keyed, gives no such answer.
    const Case cases[] = {
        {"expect form Period Start Date Not Known\nset Previous period = 31/03/2022\nok\n", true, Day(2022, 4, 1)},
        {"set Inc. / trade date = 15/06/2022\nok\n", true, Day(2022, 6, 15)},
        {"ok\n", true, 0},  // confirmed without a date
        {"set Previous period = 31/03/2022\ncancel\nanswer yes\n", false, 0},
        // A start that is not before the end is refused; the person then cancels.
        {"set Inc. / trade date = 31/03/2023\nok\nexpect box Period Start Date Not Known\nanswer ok\ncancel\n"
         "answer yes\n",
         false, 0},
        // Both dates: refused.
        {"set Previous period = 31/03/2022\nset Inc. / trade date = 01/05/2022\nok\nanswer ok\ncancel\nanswer yes\n",
         false, 0},
    };
    // The cases share one store, so their order matters. The first keeps 1 April 2022 and the
    // second replaces it with 15 June 2022. The third still answers 0, although a start is stored
    // by then, because the dialog gives only what was keyed.
    for (const Case& c : cases) {
        const DialogRun run = RunDialog(c.script, end);
        EXPECT_FALSE(run.failed) << c.script << run.transcript;
        EXPECT_EQ(run.confirmed, c.confirmed) << c.script;
        EXPECT_EQ(run.start, c.start) << c.script;
        if (c.start != 0) {
            EXPECT_EQ(StoredStart(end), c.start) << c.script;
        }
    }
    // The last date kept stays: refused and cancelled dialogs stored nothing.
    EXPECT_EQ(StoredStart(end), Day(2022, 6, 15));
}

TEST_F(PageFormsTest, DialogShowsTheModulesTexts) {
    const DialogRun run = RunDialog("cancel\n", Day(2023, 3, 31));
    EXPECT_FALSE(run.confirmed);
    EXPECT_NE(run.transcript.find("form \"Period Start Date Not Known\""), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("Previous period [date]"), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find("Inc. / trade date [date]"), std::string::npos) << run.transcript;
}

// ---- Setting up a period whose start is not known ----

class UnknownStartTest : public PageFormsTest {
protected:
    static constexpr std::uint32_t kPeriodId = 1001;
    // Posting entry 3 points at the period, and PrepareClient later chooses that same entry, so
    // the set-up reaches the period through it.
    void SetUp() override {
        PageFormsTest::SetUp();
        // No incorporation, trade or first-period date: the dates service cannot tell the start.
        AddPeriod(kClient, kEnd, kPeriodId);
        AddPostingCode(kClient, kPostingCode);
        AddPostingEntry(3, kPeriodId, 9);
    }
    // The client record with a result chain left from an earlier load, computed.
    static void PrepareWithChain() {
        // The old chain is freed before a new one is hung on the record; otherwise a second call
        // in the same test would lose the blocks of the first load. A chain must be present for
        // the set-up to ask at all, as NobodyIsAskedWithoutAResultChainOrInAnUnattendedRun shows.
        CTAPsInitialisation().FreeCTAPChain(&g_CTaxCurrency);
        PrepareClient(kClient, 3);
        g_CTaxCurrency.ctap_data = CTAPsInitialisation().AllocateCTAPData();
        g_CTaxCurrency.ctap_data->computed = 1;
    }
    // Runs the set-up under a script. A script failure is recorded without ending the test, so the
    // caller still gets the set-up's own answer and the transcript.
    bool SetUpPeriodWith(const std::string& script, std::string* transcript = nullptr) {
        auto agent = ua::ScriptAgent::FromText(script, "load.key");
        ua::ScopedAgent scoped(agent);
        const bool ok = ClientSetup(&g_CTaxCurrency).SetupAccountPeriod(&g_CTaxCurrency);
        if (transcript != nullptr) *transcript = agent.transcript().Text();
        EXPECT_FALSE(agent.Failure().has_value()) << agent.transcript().Text();
        return ok;
    }
    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        // The search goes on one character past the last match, so the loop always moves forward
        // and ends when nothing more is found.
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    // Declared after SetUp uses it, which works because member function bodies are compiled once
    // the whole class is known.
    static constexpr long kEnd = taxdata::DayNumber(2023, 3, 31);
};

// The date keyed in the dialog reaches the client record and the first CTAP, and is also stored
// against the period end.
TEST_F(UnknownStartTest, GivenStartSetsUpThePeriodAndTheNextLoadFindsIt) {
    PrepareWithChain();
    std::string t;
    ASSERT_TRUE(SetUpPeriodWith("set Previous period = 31/03/2022\nok\n", &t));
    EXPECT_EQ(Count(t, "form \"Period Start Date Not Known\" (2760) opened"), 1U) << t;
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), Day(2022, 4, 1));
    EXPECT_EQ(g_CTaxCurrency.period_end.GetDay(), kEnd);
    ASSERT_NE(g_CTaxCurrency.ctap_data, nullptr);
    EXPECT_EQ(g_CTaxCurrency.ctap_data->ctap_start.GetDay(), Day(2022, 4, 1));

    // The chain is put back so that the set-up would ask again if it could. No form this time
    // therefore means that the stored start was found.
    PrepareWithChain();
    ASSERT_TRUE(SetUpPeriodWith("", &t));
    EXPECT_EQ(Count(t, "Period Start Date Not Known"), 0U) << t;
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), Day(2022, 4, 1));
}

// An ok without a date gives start 0, which the set-up does not accept, so it opens the dialog
// again. Two opened forms and a start of 1 May 2022 show both rounds.
TEST_F(UnknownStartTest, ConfirmingWithoutADateAsksAgain) {
    PrepareWithChain();
    std::string t;
    ASSERT_TRUE(SetUpPeriodWith("ok\nset Inc. / trade date = 01/05/2022\nok\n", &t));
    EXPECT_EQ(Count(t, "form \"Period Start Date Not Known\" (2760) opened"), 2U) << t;
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), Day(2022, 5, 1));
}

// Cancelling is the way out of the repeated question: the set-up answers false, the start stays at
// 0 and nothing is stored for the period.
TEST_F(UnknownStartTest, CancellingFailsTheSetUp) {
    PrepareWithChain();
    EXPECT_FALSE(SetUpPeriodWith("cancel\n"));
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), 0);
    EXPECT_EQ(StoredStart(kEnd), 0);
}

// The first part lacks the chain, and the second has it but runs with the restoring flag on. In
// both the script is empty and no dialog opens. The unattended set-up fails, since the start stays
// unknown.
TEST_F(UnknownStartTest, NobodyIsAskedWithoutAResultChainOrInAnUnattendedRun) {
    PrepareClient(kClient, 3);  // a first load: no result chain yet
    std::string t;
    SetUpPeriodWith("", &t);
    EXPECT_EQ(Count(t, "Period Start Date Not Known"), 0U) << t;
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), 0);

    PrepareWithChain();
    g_RestoringSavedPeriod = true;
    EXPECT_FALSE(SetUpPeriodWith("", &t));
    EXPECT_EQ(Count(t, "Period Start Date Not Known"), 0U) << t;
    EXPECT_EQ(g_CTaxCurrency.period_start.GetDay(), 0);
}

}  // namespace
