// The indicators page: what it shows for each edition of the return, what OK stores, and a change of CTAP storing
// the CTAP left.
#include "issue_pages_fixture.h"

#include <string>

#include "outputs/ct600/CT600MainPages.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/InstalmentCompanySize.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "screens/pages/return/IndicatorsUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Tests set up records with Store, drive the page with Run and read the outcome with Stored, which
// looks at the record and not at what the page left in memory.
class IndicatorsScreenTest : public ReliefPagesFixture {
protected:
    void SetUp() override {
        ReliefPagesFixture::SetUp();
        // The indicators state outlives a fixture, so it is cleared on both sides of a test.
        ResetIndicatorsState();
    }
    void TearDown() override {
        // Open windows go first, before the state and the CTAPs that they show.
        wp_destroyall();
        ResetIndicatorsState();
        ReliefPagesFixture::TearDown();
    }

    void Load(long start, long end, std::initializer_list<double> shares = {1.0}) {
        LoadCTAPs(start, end, shares);
        // The CTAP's start date is copied into its company information, since the tests do not
        // read that page. A period with one CTAP has no structure for code 7, which is then
        // skipped.
        for (std::int32_t code : {6, 7})
            if (CT600Struct* r = GetCT600StructForCTAP(code))
                r->company_information.ctap_start.SetDay(static_cast<std::int32_t>(GetCTAPStartDate(code)));
    }

    // True means that the page closed with OK, false that it was cancelled.
    bool Run(const std::string& script, CTAPNo ctap = CTAPNo_1) {
        agent_ = ua::ScriptAgent::FromText(script, "indicators.key");
        ua::ScopedAgent scoped(agent_);
        return EditIndicators(ctap, 0);
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }

    // The indicators as stored, read afresh.
    static CT600IndicatorFigures Stored(std::int32_t code) {
        ResetIndicatorsState();
        // Both the indicators state and the loaded flag are cleared; with the flag still set,
        // ReadIndicators would keep the figures in memory and the check would prove nothing about
        // the record.
        Return(code).indicators.loaded = 0;
        static_cast<void>(ReadIndicators(code));
        return GetCT600Indicators(Return(code));
    }

    static void Store(std::int32_t code, const CT600IndicatorFigures& f) {
        // The block is loaded before f replaces its figures, so the write starts from a read
        // section.
        static_cast<void>(ReadIndicators(code));
        SetCT600Indicators(Return(code), f);
        ASSERT_EQ(WriteIndicators(code), 1);
    }

    ua::ScriptAgent agent_;
};

TEST_F(IndicatorsScreenTest, InstalmentSizeAndAnswersAreStoredOnOK) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    // The form opens on field 8314 for royalties and 8319 for the size. The script changes the
    // size to 8321 and royalties to 8313, ticks 8307 for group payment and 8311 for intangibles,
    // and keys 1,234.56, which is stored as 1235.
    ASSERT_TRUE(Run("expect form Indicators\n"
                    "expect field 8314 = chosen\n"  // nothing stored: "Use Computed"
                    "expect field 8319 = chosen\n"
                    "set 8321 = chosen\n"
                    "tick 8307\n"
                    "tick 8311\n"
                    "set 8313 = chosen\n"
                    "set 50260 = 1,234.56\n"
                    "ok\n"))
        << Failure();
    const CT600IndicatorFigures f = Stored(6);
    EXPECT_EQ(f.instalments, CorpTaxInstalmentType_VeryLarge);
    EXPECT_EQ(f.group_payment, 1);
    EXPECT_EQ(f.intangibles, 1);
    EXPECT_EQ(f.cross_border, kCrossBorderRoyaltiesNo);
    EXPECT_DOUBLE_EQ(f.eat_out_discounts, 1235.0);

    // Shown again as stored; Cancel stores nothing.
    EXPECT_FALSE(Run("expect field 8321 = chosen\n"
                     "expect field 8313 = chosen\n"
                     "expect field 8307 = ticked\n"
                     "set 8320 = chosen\n"
                     "cancel\n"
                     "answer Yes\n"))
        << Failure();
    // The cancelled run had chosen 8320, the large size, so a stored very large size shows that
    // the change was dropped after the question was answered.
    EXPECT_EQ(Stored(6).instalments, CorpTaxInstalmentType_VeryLarge);
}

TEST_F(IndicatorsScreenTest, EarlierEditionKeepsTheInstalmentsTick) {
    // A CTAP of 2014 gets the earlier edition, where instalments are a plain tick in field 8309
    // and not a choice of sizes.
    Load(Day(2014, 1, 1), Day(2014, 12, 31));
    ASSERT_TRUE(Run("expect form Indicators\n"
                    "tick 8309\n"
                    "ok\n"))
        << Failure();
    const CT600IndicatorFigures f = Stored(6);
    // The tick is stored as 1 in the same member that holds the size in the later edition.
    EXPECT_EQ(f.instalments, 1);
    EXPECT_EQ(f.group_payment, 0);
}

TEST_F(IndicatorsScreenTest, AStoredZeroForRoyaltiesShowsUseComputedAndIsSavedAsIt) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    CT600IndicatorFigures f;
    f.cross_border = 0;
    // A size is stored beside the 0 so that the test also shows that saving the royalties answer
    // leaves the size as it was.
    f.instalments = CorpTaxInstalmentType_Large;
    Store(6, f);
    // Nothing is changed before OK, so whatever differs in the record afterwards comes from how
    // the page showed and saved the stored values.
    ASSERT_TRUE(Run("expect field 8314 = chosen\n"
                    "expect field 8320 = chosen\n"
                    "ok\n"))
        << Failure();
    EXPECT_EQ(Stored(6).cross_border, kCrossBorderRoyaltiesUseComputed);
    EXPECT_EQ(Stored(6).instalments, CorpTaxInstalmentType_Large);
}

TEST_F(IndicatorsScreenTest, IntangibleFiguresFixTheIntangiblesTick) {
    Load(Day(2021, 1, 1), Day(2021, 12, 31));
    {
        // The inner block ends the record object's life before the page opens, so the page has to
        // find the gains in the file.
        NonTradingFixedAssetsDataAccess record(CTAPNo_1);
        record.gains = 500.0;
        ASSERT_TRUE(record.Write());
    }
    // The script does not tick 8311; the gains of 500 alone make it show as ticked.
    ASSERT_TRUE(Run("expect field 8311 = ticked\n"
                    "ok\n"))
        << Failure();
    // The tick the figures set is not the person's answer: the stored answer stays as it was, so the box clears
    // when the figures go (the return takes the tick from the figures themselves).
    EXPECT_EQ(Stored(6).intangibles, 0);
}

}  // namespace
