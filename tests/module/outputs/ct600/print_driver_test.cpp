// The CT600 print driver's selection form: the pre-ticks from the print choices and the page-required flags, the
// labels for a CTAP before and after the version-3 date, the CTAP combo, and OK with nothing ticked or Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "screens/client/PageForms.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/efiling/ElectronicReturnOptions.h"
#include "forms/oldforms.h"
#include "useragent/agents.h"

namespace {

using namespace ct600form;

class PrintDriverTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ua::SetAgent(&agent_);
    }
    void TearDown() override {
        while (fp_isformopen(CT600PrintSelectionFormHandle()) != 0) fp_close();
        PagesFixture::TearDown();
    }
    static CT600Struct* Record(std::int32_t code, long start) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r == nullptr) return nullptr;
        r->company_information.ctap_start.SetDay(static_cast<std::int32_t>(start));
        r->summary.loaded = 1;  // the choices as the test keys them
        return r;
    }
    static void Open() { ASSERT_EQ(fp_openVV(1, 0, CT600PrintSelectionFormHandle()), 0); }
    static bool Ticked(long id) { return fp_getcheckbox(CT600PrintSelectionFormHandle(), id) == 1; }
    static std::string Label(long id) { return fp_formobject(CT600PrintSelectionFormHandle())->caption_of(id); }

    ua::ScriptAgent agent_;
};

TEST_F(PrintDriverTest, PreTicksFollowTheChoiceAndTheRequiredFlag) {
    LoadOneCTAP();
    g_CurrentCTAPCode = 6;
    CT600Struct* r = Record(6, Day(2021, 1, 1));
    ASSERT_NE(r, nullptr);
    const struct {
        int page;
        std::uint16_t choice;
        bool data;
        double ringFence;
        bool ticked;
        std::int16_t required;
    } cases[] = {
        {kPageB, 5, true, 0.0, false, 0},    // never: neither ticked nor required, data or not
        {kPageB, 0, true, 0.0, true, 1},     // no choice: ticked exactly when required
        {kPageB, 0, false, 0.0, false, 0},
        {kPageB, 6, true, 0.0, true, 1},     // when required
        {kPageB, 6, false, 0.0, false, 0},
        {kPageB, 4, false, 0.0, true, 0},    // always: ticked without data, the flag stays 0
        {kPageI, 37, true, 0.0, false, 0},   // page I's never code is 37
        {kPageI, 32, true, 0.0, false, 1},   // 32 is no code of page I's: the data make it required
        {kPageI, 37, false, 10.0, false, 1}, // a ring-fence profit makes page I required whatever its choice
        {kPageI, 0, false, -5.0, true, 1},
    };
    for (const auto& c : cases) {
        r->summary.supplementary_page_included[kPageB] = 0;
        r->summary.supplementary_page_included[kPageI] = 0;
        r->summary.supplementary_page_included[c.page] = c.choice;
        r->controlled_foreign_companies.data_present = c.page == kPageB && c.data ? 1 : 0;
        r->ring_fence_trades.data_present = c.page == kPageI && c.data ? 1 : 0;
        r->tax_calculation.ring_fence_fy1.profit = c.ringFence;
        Open();
        EXPECT_EQ(Ticked(kPageTick[c.page]), c.ticked) << c.page << " " << c.choice;
        EXPECT_EQ(r->summary.supplementary_page_required[c.page], c.required) << c.page << " " << c.choice;
        EXPECT_EQ(r->summary.supplementary_page_included[c.page], c.choice);  // the choice is only read
        // A "Blank?" field can be ticked only with its page.
        EXPECT_EQ(fp_formobject(CT600PrintSelectionFormHandle())->find_field(kPageBlank[c.page])->is_enabled(), c.ticked);
        fp_close();
    }
}

TEST_F(PrintDriverTest, ChoosingTheSecondCTAPRelabelsTheMainReturnAndRedoesThePreTicks) {
    // Eighteen months from 1 July 2014: the first CTAP starts before the version-3 date, the second after it.
    LoadComputationClient(Day(2014, 7, 1), Day(2015, 12, 31), {0.67, 0.33});
    WithoutPostings();
    OpenModuleFiles();
    g_CurrentCTAPCode = 6;
    ASSERT_NE(Record(6, Day(2014, 7, 1)), nullptr);
    CT600Struct* second = Record(7, Day(2015, 7, 1));
    ASSERT_NE(second, nullptr);
    second->summary.supplementary_page_included[kPageE] = 13;  // always
    Open();
    EXPECT_NE(Label(kMainTick).find("CT600 &Main return ("), std::string::npos) << Label(kMainTick);
    EXPECT_EQ(Label(kPageTick[kPageG]), "CT600&G Corporate venturing scheme");
    EXPECT_FALSE(Ticked(kPageTick[kPageE]));
    FillCTAPPeriodCombo(6, CT600PrintSelectionFormHandle(), kCTAPCombo);
    EXPECT_EQ(GetSelectedPrintCTAPCode(), 6);
    fp_pokeinteger(CT600PrintSelectionFormHandle(), kCTAPCombo, 1);
    EXPECT_EQ(GetSelectedPrintCTAPCode(), 7);
    OnCT600PrintCTAPChanged(kCTAPCombo, 0, 9);
    EXPECT_EQ(g_CurrentCTAPCode, 7);
    EXPECT_EQ(Label(kMainTick), "CT600 &Main return");
    EXPECT_EQ(Label(kPageTick[kPageG]), "CT600G Northern Ireland");
    EXPECT_TRUE(Ticked(kPageTick[kPageE]));
    // Another event of the combo changes nothing.
    fp_pokeinteger(CT600PrintSelectionFormHandle(), kCTAPCombo, 0);
    OnCT600PrintCTAPChanged(kCTAPCombo, 0, 0);
    EXPECT_EQ(g_CurrentCTAPCode, 7);
    fp_close();
}

TEST_F(PrintDriverTest, OKWithNothingTickedAsksAgainAndCancelEndsTheRun) {
    LoadOneCTAP();
    g_CurrentCTAPCode = 6;
    ASSERT_NE(Record(6, Day(2014, 1, 1)), nullptr);
    agent_.LoadText("untick 10003\nuntick 10004\nok\nanswer OK\ncancel\n", "test");
    RP_INIT_t block{};
    RunCT600Driver(&block);
    EXPECT_TRUE(agent_.transcript().Contains("box \"Nothing Selected\""));
    EXPECT_TRUE(agent_.transcript().Contains("CT600 print has been cancelled"));
    EXPECT_EQ(fp_isformopen(CT600PrintSelectionFormHandle()), 0);
    EXPECT_EQ(g_CurrentCTAPCode, 6);
}

TEST_F(PrintDriverTest, ALaterCTAPGoesToTheElectronicReturnWithItsTickedPages) {
    LoadOneCTAP();
    g_CurrentCTAPCode = 6;
    ASSERT_NE(Record(6, Day(2021, 1, 1)), nullptr);
    // The fixture surrenders no group relief: page C is not pre-ticked (the short main return goes with the page
    // ticked here).
    agent_.LoadText("tick " + std::to_string(kPageTick[kPageL]) + "\nok\n", "test");
    RP_INIT_t block{};
    RunCT600Driver(&block);
    EXPECT_TRUE(agent_.transcript().Contains("10004 CT600C Group companies [tick] = not ticked"))
        << agent_.transcript().Text();
    // The pages reach the options model and the return viewer shows them.
    EXPECT_TRUE(agent_.transcript().Contains("pages 43 60)")) << agent_.transcript().Text();
}

}  // namespace
