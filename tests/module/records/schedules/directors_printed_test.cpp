// The CT600 directors' remuneration page (through a small layout of its boxes) and the directors' remuneration
// memorandum of the printed computation (through the report writer).
#include "../../computation/steps_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bustax/paths.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqerror.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "records/schedules/directors/Directors.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

namespace fs = std::filesystem;

// Checks two printed forms of the directors' figures. The page tests build lists of lines and
// adjustments by hand on the CT600 struct, make a layout current, call
// FetchDirectorsRemunerationBoxes and read the boxes back by number. The memorandum tests store
// ledger lines, directors and postings, call PrintDirectorsRemuneration and search the rendered
// report text. The current layout, agent, error list, required schedules and report are shared by
// the whole process, so the fixtures reset them around each test.
DirectorFigures* AddLine(CT600Struct* r, const char* name, double salary, double bonus, long from = 0, long to = 0) {
    auto* line = new DirectorFigures{};
    std::snprintf(line->name, sizeof line->name, "%s", name);
    // Derived from the name, so a check on an NI box also shows that it belongs to the right
    // director.
    std::snprintf(line->niNumber, sizeof line->niNumber, "NI %s", name);
    line->salary = salary;
    line->bonus = bonus;
    line->dateCommenced = static_cast<std::int32_t>(from);
    line->dateCeased = static_cast<std::int32_t>(to);
    // `at` points at the link rather than at a node, so an empty list and a filled one are
    // extended by the same code and lines keep the order in which they were added.
    DirectorFigures** at = &r->directors_remuneration.directors;
    while (*at != nullptr) at = &(*at)->next;
    *at = line;
    return line;
}

// Adds at the tail, so the first adjustment added is the first row on the page.
void AddAdjustment(CT600Struct* r, const char* description, std::int32_t amount) {
    auto* a = new ReconcileAdjustment{};
    std::snprintf(a->description, sizeof a->description, "%s", description);
    a->amount = amount;
    ReconcileAdjustment** at = &r->directors_remuneration.adjustments;
    while (*at != nullptr) at = &(*at)->next;
    *at = a;
}

class DirectorsPageTest : public StepsFixture {
protected:
    // The client has to be loaded before r_ is fetched, and the particulars are then written
    // straight into the struct instead of being read from records.
    void SetUp() override {
        StepsFixture::SetUp();
        LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
        std::strcpy(g_CTaxCurrency.visible_id, "ACME01");
        r_ = GetCT600StructForCTAP(6);
        ASSERT_NE(r_, nullptr);
        DirectorsRemunerationDetails& d = r_->directors_remuneration.details;
        // The line break must come out as a single space in the one-line company box.
        std::strcpy(d.company_name, "Acme\r\nWidgets Ltd");
        // Longer than the 25 characters its box takes, so the cut can be seen.
        std::strcpy(d.paye_district_text, "123 A District Name Thirty Chars");
        std::strcpy(d.paye_reference, "123/AB456");
        d.accounts_from = static_cast<std::int32_t>(Day(2023, 4, 1));
        d.accounts_to = static_cast<std::int32_t>(Day(2024, 3, 31));
        d.remuneration_claimed = 45000;
        d.date_accounts_laid = static_cast<std::int32_t>(Day(2024, 7, 15));
        // Schedules required or errors logged by an earlier test would otherwise upset the checks
        // on the required counts and on the last error.
        ClearRequiredSchedules();
        ua::SetAgent(&agent_);
        kq::ClearErrors();
    }
    void TearDown() override {
        // The agent is a member of this fixture, so it is unregistered before the fixture is
        // destroyed.
        ua::SetAgent(nullptr);
        // The layout stops being current before it is freed, so nothing is left pointing at a
        // freed layout.
        taxi_setcurrentlayout(0);
        if (layout_ != 0) taxi_freelayout(layout_);
        ClearRequiredSchedules();
        wp_destroyall();
        StepsFixture::TearDown();
    }

    // A layout of the page's boxes, without those named in `leaveOut`; made current as the driver makes it.
    void Layout(std::vector<long> leaveOut = {}) {
        const fs::path file = fs::path(GetDBPath()) / "directors.layout";
        std::ofstream out(file);
        out << "layout directors\npage 1 Directors' remuneration\ncallback 39 1\n";
        int y = 1;
        for (int i = 0; i < kDirectorsPageBoxCount; ++i) {
            const long box = DirectorsPageBoxNumbers()[i];
            bool skip = false;
            for (long b : leaveOut) skip = skip || b == box;
            // The row advances only for boxes that are written, so leaving one out makes no gap.
            if (!skip) out << "box " << box << " 1 2 " << y++ << " 40 \"Box " << box << "\"\n";
        }
        // Closing flushes the text to disk, which has to happen before the loader opens the file.
        out.close();
        layout_ = taxi_loadlayout(file.c_str(), 0);
        ASSERT_NE(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }
    // These are the message boxes recorded by the scripted agent, not the boxes of the page that
    // Box reads.
    std::vector<std::string> Boxes() const { return agent_.transcript().Of(ua::EntryKind::Box); }

    CT600Struct* r_ = nullptr;
    // Zero means that no layout is loaded, and TearDown then has nothing to free.
    int layout_ = 0;
    ua::ScriptAgent agent_;
};

TEST_F(DirectorsPageTest, ParticularsAndEightDirectorsFitThePage) {
    // Salaries differ by row, and only the second director has no bonus, so a value in the wrong
    // row would show.
    for (int i = 1; i <= 8; ++i) AddLine(r_, ("DIRECTOR " + std::to_string(i)).c_str(), 1000.0 * i, i == 2 ? 0 : 10);
    Layout();
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    EXPECT_EQ(Box(12134), "Acme Widgets Ltd");
    EXPECT_EQ(Box(12135), "123 A District Name Thirt");  // the first 25 characters
    EXPECT_EQ(Box(12136), "123/AB456");
    EXPECT_EQ(Box(12137), "01/04/2023");
    EXPECT_EQ(Box(12138), "31/03/2024");
    EXPECT_EQ(Box(12139), "45000.00");
    EXPECT_EQ(Box(12140), "15/07/2024");
    EXPECT_EQ(Box(12145), "DIRECTOR 1");
    EXPECT_EQ(Box(12152), "DIRECTOR 8");
    EXPECT_EQ(Box(12153), "NI DIRECTOR 1");
    // Each column has eight boxes in a row: names from 12145, NI numbers from 12153, salaries from
    // 12161 and bonuses from 12169. This is the second salary, and 12170 is the second bonus,
    // printed as 0.00 and not left blank.
    EXPECT_EQ(Box(12162), "2000.00");
    EXPECT_EQ(Box(12170), "0.00");
    EXPECT_FALSE(taxi_boxwritten(layout_, 12142));
    EXPECT_EQ(r_->directors_remuneration.directors_overflow, 0);
    EXPECT_EQ(GetPrintedScheduleTable()[0].required, 0u);
}

TEST_F(DirectorsPageTest, ANinthLineSendsTheListToTheSchedule) {
    for (int i = 1; i <= 8; ++i) AddLine(r_, ("DIRECTOR " + std::to_string(i)).c_str(), 1000, 0);
    // The ninth line is one more than the page holds. The whole list then moves to the schedule:
    // only the first name box is filled, with the reference, and the tick is set.
    AddLine(r_, "UNSPECIFIED DIRECTORS", 10, 0);
    Layout();
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    EXPECT_EQ(Box(12145), "See Schedule ACME01 - 0001");
    EXPECT_EQ(Box(12142), "\u2713");
    EXPECT_FALSE(taxi_boxwritten(layout_, 12146));
    EXPECT_EQ(r_->directors_remuneration.directors_overflow, 1);
    EXPECT_EQ(GetPrintedScheduleTable()[0].required, 1u);
}

TEST_F(DirectorsPageTest, LinesWithoutAmountsTakeNoRowButCountForTheSchedule) {
    AddLine(r_, "ZERO", 0, 0);
    AddLine(r_, "PAID", 500, 0);
    Layout();
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    EXPECT_EQ(Box(12145), "PAID");
    // The line of zeros is skipped on the page but still counted.
    EXPECT_EQ(CountDirectorFigures(*r_), 2);
    // That makes 2 + 8 = 10 lines, above the limit of eight although only PAID has an amount.
    for (int i = 0; i < 8; ++i) AddLine(r_, "ZERO", 0, 0);
    SetDirectorsPageOverflowFlags(*r_);
    EXPECT_EQ(r_->directors_remuneration.directors_overflow, 1);
}

TEST_F(DirectorsPageTest, FiveAdjustmentsFitUnlessAFigureCountsAsARow) {
    for (int i = 1; i <= 5; ++i) AddAdjustment(r_, ("Adjustment " + std::to_string(i)).c_str(), 100 * i);
    Layout();
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    EXPECT_EQ(Box(12177), "Adjustment 1");
    EXPECT_EQ(Box(12186), "500.00");
    EXPECT_EQ(GetPrintedScheduleTable()[1].required, 0u);

    // A figure other than zero takes a row of its own, making six rows where five fit.
    r_->directors_remuneration.postings_figure = 250;
    // Emptied so that text from the first filling cannot be taken for the result of the second.
    taxi_clearboxes(layout_);
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    // The schedule is still number 0001, because the first filling required none.
    EXPECT_EQ(Box(12177), "See Schedule ACME01 - 0001");
    EXPECT_EQ(GetPrintedScheduleTable()[1].required, 1u);
}

TEST_F(DirectorsPageTest, DirectorsDatedInThePeriodBothEndsIncluded) {
    struct Case {
        const char* what;
        long commenced;
        long ceased;
        bool counts;
    };
    // The period is 1 April 2023 to 31 March 2024. Each date is tried on its boundary and one day
    // outside it, and a director without dates is not counted.
    const Case cases[] = {{"appointed on the first day", Day(2023, 4, 1), 0, true},
                          {"appointed the day before", Day(2023, 3, 31), 0, false},
                          {"ceased on the last day", 0, Day(2024, 3, 31), true},
                          {"ceased the day after", 0, Day(2024, 4, 1), false},
                          {"no dates", 0, 0, false}};
    for (const Case& c : cases) {
        FreeDirectorsList(r_->directors_remuneration.directors, false);
        // The head is cleared by hand so that AddLine starts a new list and each case counts a
        // single director.
        r_->directors_remuneration.directors = nullptr;
        AddLine(r_, "D", 100, 0, c.commenced, c.ceased);
        EXPECT_EQ(CountDirectorsWithDatesInPeriod(*r_), c.counts ? 1 : 0) << c.what;
    }
    FreeDirectorsList(r_->directors_remuneration.directors, false);
    r_->directors_remuneration.directors = nullptr;
    AddLine(r_, "NEW", 100, 0, Day(2023, 4, 1));
    // Appointed before the period and never ceased, so OLD stays out of the block of dated
    // directors and its second name box is unwritten.
    AddLine(r_, "OLD", 100, 0, Day(2020, 1, 1));
    Layout();
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    EXPECT_EQ(Box(12187), "NEW");
    EXPECT_EQ(Box(12195), "01/04/2023");
    EXPECT_FALSE(taxi_boxwritten(layout_, 12188));
}

TEST_F(DirectorsPageTest, ABoxMissingFromTheLayoutIsReportedAndTheRestFilled) {
    AddLine(r_, "ANNE", 100, 0);
    // Leaves out the company name box, which is the first particular, so the later checks prove
    // that filling carries on after the failure.
    Layout({12134});
    EXPECT_EQ(FetchDirectorsRemunerationBoxes(), 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CT600 Form Error"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("12134 could not be retrieved"), std::string::npos) << boxes[0];
    ASSERT_FALSE(kq::Errors().empty());
    EXPECT_EQ(kq::Errors().back().code, 701);
    EXPECT_EQ(Box(12136), "123/AB456");
    EXPECT_EQ(Box(12145), "ANNE");
}

TEST(DirectorsPageLayout, TheFormWithTheDirectorsPageHoldsEveryBoxTheFillerFetches) {
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    // Without the environment variable the path is taken from the working directory, which must
    // then be the source root.
    const fs::path file = fs::path(root != nullptr ? root : ".") / "data/layouts/28.layout";
    const int layout = taxi_loadlayout(file.c_str(), 0);
    ASSERT_NE(layout, 0) << file;
    for (int i = 0; i < kDirectorsPageBoxCount; ++i) {
        TAXI_BOXDATA box{};
        // A result of 0 means the box was found. These checks are not fatal, so one run names
        // every box that is absent or on another page.
        EXPECT_EQ(taxi_getbox(layout, DirectorsPageBoxNumbers()[i], 0, &box), 0) << DirectorsPageBoxNumbers()[i];
        EXPECT_EQ(box.page, 14) << DirectorsPageBoxNumbers()[i];
    }
    taxi_freelayout(layout);
}

// ---- The memorandum -------------------------------------------------------------------------------------------

class DirectorsMemorandumTest : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // Clears the report so that text printed by an earlier test cannot satisfy a search in
        // this one.
        rp_reset();
        // Read during SetUp, so a derived fixture has to set the flag before calling this method.
        if (two_ctaps_)
            LoadComputationClient(Day(2020, 4, 1), Day(2021, 9, 30), {0.67, 0.33});
        else
            LoadOneCTAP(Day(2023, 4, 1), Day(2024, 3, 31));
    }
    void TearDown() override {
        rp_reset();
        StepsFixture::TearDown();
    }
    void Posting(int slot, double unpaid, double broughtForward, double nowPaid) {
        POSTING p{};
        p.kind = kPostingKindSpecific;
        p.entry = kBtEntry;
        p.posting_type = 11;
        // Slots count from 0 and posting numbers from 1, so slot 2 is stored as 3 and printed as
        // DIRECTOR 3.
        p.number = static_cast<std::uint32_t>(slot + 1);
        p.directors[1] = unpaid;
        p.directors[3] = broughtForward;
        p.directors[4] = nowPaid;
        ASSERT_EQ(WriteBusinessTaxPosting(btpost_fcb, p), kBsOk);
    }
    static std::string Printed() { return rp_rendertext(rp_currentreport()); }
    // Splits the report at line feeds. Text after the last one is kept as a line, while a closing
    // line feed adds no empty line.
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        const std::string text = Printed();
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return out;
    }
    bool two_ctaps_ = false;
    // Counts matches that do not overlap, moving on by the length of `what`, which must therefore
    // not be empty.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
        return n;
    }
};

TEST(FormatMoneyOrDash, ZeroIsADashAndAmountsAreWholePoundsInTwelve) {
    char buffer[24];
    EXPECT_STREQ(FormatMoneyOrDash(0.0, buffer, sizeof buffer), "          -");
    EXPECT_EQ(std::string(FormatMoneyOrDash(1234.4, buffer, sizeof buffer)).size(), 12u);
    EXPECT_NE(std::string(buffer).find("1,234"), std::string::npos) << buffer;
    char tiny[4];
    // Four bytes leave room for three characters and the terminator.
    EXPECT_EQ(std::strlen(FormatMoneyOrDash(1234567, tiny, sizeof tiny)), 3u);  // cut, and ended inside
}

TEST_F(DirectorsMemorandumTest, OneLineGetsTheDoubleRuleOnly) {
    AddLedgerLine(1, 335, 0, 20000, Day(2023, 6, 1));
    ReadTotals();
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    const std::string text = Printed();
    EXPECT_NE(text.find("DIRECTORS' REMUNERATION"), std::string::npos) << text;
    EXPECT_NE(text.find("** DIRECTOR 1 **"), std::string::npos) << text;
    EXPECT_NE(text.find("20,000"), std::string::npos) << text;
    // The rule is drawn under five amount columns, each 16 characters wide. With one director
    // there is nothing to add up, so the single rule above the totals is absent.
    EXPECT_EQ(Count(text, "\u2550"), 5 * 16) << text;  // five double rules
    EXPECT_EQ(Count(text, "\u2500"), 0) << text;
}

TEST_F(DirectorsMemorandumTest, TwoLinesGetTotalsBetweenTheRules) {
    AddLedgerLine(1, 335, 0, 20000, Day(2023, 6, 1));
    // Accounts are 6 apart for each slot, so 335 + 12 belongs to slot 2. With slot 0 the total is
    // 20,000 + 5,000 = 25,000.
    AddLedgerLine(2, 335 + 12, 0, 5000, Day(2023, 6, 1));
    ReadTotals();
    Posting(2, 700, 0, 0);
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    const std::string text = Printed();
    // An unnamed slot 2 is printed as the third director.
    EXPECT_NE(text.find("** DIRECTOR 3 **"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "\u2500"), 5 * 16) << text;
    EXPECT_EQ(Count(text, "\u2550"), 5 * 16) << text;
    EXPECT_NE(text.find("25,000"), std::string::npos) << text;
}

TEST_F(DirectorsMemorandumTest, AnAmountBroughtForwardAlonePrintsDashesElsewhere) {
    DIR_REC anne{};
    std::strcpy(anne.name, "ANNE SMITH");
    ASSERT_TRUE(CBT2021DataAccess::ReplaceDirectors(kClient, {anne}));
    Posting(0, 0, 1500, 0);
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    std::string line;
    for (const std::string& l : Lines())
        if (l.find("ANNE SMITH") != std::string::npos) line = l;
    ASSERT_FALSE(line.empty()) << Printed();
    // Nothing is paid or added this year, so the 1,500 brought forward is also what is carried
    // forward, and the other three columns show dashes.
    EXPECT_EQ(Count(line, "          -"), 3) << line;  // voted, now paid, unpaid this year
    EXPECT_EQ(Count(line, "1,500"), 2) << line;        // brought forward and carried forward
}

// With no amounts at all, even the heading is left out.
TEST_F(DirectorsMemorandumTest, NothingToShowPrintsNothing) {
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    EXPECT_EQ(Printed().find("DIRECTORS' REMUNERATION"), std::string::npos);
}

TEST_F(DirectorsMemorandumTest, AVersionTwoSlotBeyondTheListUsesItsOwnName) {
    g_CTaxCurrency.version2 = 1;
    std::strcpy(g_CTaxCurrency.base_chart, "LTD2");
    DIR_REC anne{}, bob{};
    std::strcpy(anne.name, "ANNE");
    anne.order_key = 1;
    std::strcpy(bob.name, "BOB");
    bob.order_key = 2;
    ASSERT_TRUE(CBT2021DataAccess::ReplaceDirectors(kClient, {anne, bob}));
    // The list is given ANNE only, although BOB is stored too. The posting for slot 2 finds no
    // line there, so it must print under its own number and not repeat ANNE.
    AddLine(GetCT600StructForCTAP(6), "ANNE", 1000, 0);
    Posting(2, 0, 300, 0);  // the third slot has a posting but no line of the list
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    const std::string text = Printed();
    EXPECT_NE(text.find("ANNE"), std::string::npos) << text;
    EXPECT_NE(text.find("** DIRECTOR 3 **"), std::string::npos) << text;
    EXPECT_EQ(Count(text, "ANNE"), 1) << text;
}

class DirectorsMemorandumTwoCTAPsTest : public DirectorsMemorandumTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which chooses the periods from this flag.
        two_ctaps_ = true;
        DirectorsMemorandumTest::SetUp();
    }
};

// The accounts cover 18 months split into two CTAPs, and the sentence must give the first and last
// day of the whole, not of one CTAP.
TEST_F(DirectorsMemorandumTwoCTAPsTest, TheSentenceNamesTheWholePeriod) {
    AddLedgerLine(1, 335, 0, 100, Day(2020, 6, 1));
    ReadTotals();
    PrintDirectorsRemuneration(&g_CTaxCurrency);
    EXPECT_NE(Printed().find("entire company period from 1/4/2020 to 30/9/2021"), std::string::npos) << Printed();
}

}  // namespace
