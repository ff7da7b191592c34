// The earlier edition's printed charges and allowances boxes (callback 34) and the losses boxes' fetch (callback
// 35) against small layouts: the order of the fetch, the research and development ticks and the boxes left blank.
#include "issue_pages_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "outputs/ct600/ChargesAllowancesBoxes.h"
#include "outputs/ct600/LossesBoxes.h"
#include "reportwriter/BoxHelper.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// The charges layout's boxes by CT600 box, in the fetcher's order.
const std::vector<std::pair<int, long>> kChargesLayout = {
    {171, 9171}, {81, 981},  {82, 982},  {83, 983},  {84, 984},   {85, 985},   {86, 986},   {87, 987},
    {88, 988},   {89, 989},  {90, 990},  {91, 991},  {92, 992},   {93, 993},   {94, 994},   {95, 995},
    {151, 8101}, {156, 8102}, {166, 9166}, {167, 9167}, {168, 9168}, {169, 9169}};

// Each test writes a small layout file, loads it and makes it current, and the fetch under test
// then fills that layout's boxes. Text and Written read the result back, Written telling a blank
// box from one printed as zero. A layout_ of 0 means that none is held.
class ChargesBoxesTest : public ReliefPagesFixture {
protected:
    void TearDown() override {
        if (layout_ > 0) {
            // The layout is deselected before it is freed, so that the current layout never refers
            // to one that is gone.
            taxi_setcurrentlayout(0);
            taxi_freelayout(layout_);
        }
        std::remove(path_.c_str());
        ua::SetAgent(nullptr);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // Loads a layout of the given layout boxes and makes it the one being printed.
    void UseLayout(const std::vector<long>& ids) {
        // The file is named after the running test, so tests of this class do not write over each
        // other's layouts.
        path_ = ::testing::TempDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                ".layout";
        std::FILE* f = std::fopen(path_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "layout charges-test\n");
        int line = 10;
        for (long id : ids) std::fprintf(f, "box %ld 1 10 %d 14\n", id, line++);
        // The file is closed before it is loaded, since until then part of the text may still be
        // in the stream's buffer.
        std::fclose(f);
        layout_ = taxi_loadlayout(path_.c_str(), 0);
        ASSERT_GT(layout_, 0);
        taxi_setcurrentlayout(layout_);
    }
    void UseChargesLayout() {
        std::vector<long> ids;
        for (const auto& [box, id] : kChargesLayout) ids.push_back(id);
        UseLayout(ids);
    }
    std::string Text(long id) const { return taxi_boxtext(layout_, id); }
    bool Written(long id) const { return taxi_boxwritten(layout_, id); }
    // Gives 0 for a box that the charges layout does not list, so callers should pass boxes of
    // that table.
    static long Id(int box) {
        for (const auto& [b, id] : kChargesLayout)
            if (b == box) return id;
        return 0;
    }

    int layout_ = 0;
    std::string path_;
};

TEST_F(ChargesBoxesTest, AmountsGoToTheirBoxesAndBoxes94And95StayBlank) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    // The fetch takes no argument. The CTAP to print is named through this global, which has to be
    // set before the call.
    g_ComputeCTAPCode = 6;
    CT600ChargesAndAllowances& c = Return(6).charges_and_allowances;
    // The amounts from here to box 93 equal their box numbers, so two boxes that changed places
    // would show at once. Box 151 gets 151.5 to check the pence as well.
    c.ExpenditureOnMachineryWhereFYAIsClaimed = 81;
    c.QualifyingExpenditureOnMachineryAndPlantOnLLAssets = 82;
    c.QualifyingExpenditureOnMachineryAndPlantOnOthAssets = 83;
    c.CarsOutsideGeneralPoolBalancingCharges = 84;
    c.CarsOutsideGeneralPoolCapitalAllowances = 85;
    c.MachineryAndPlantLongLifeBalancingCharges = 86;
    c.MachineryAndPlantLongLifeCapitalAllowances = 87;
    c.MachineryAndPlantOtherBalancingCharges = 88;
    c.MachineryAndPlantOtherCapitalAllowances = 89;
    c.IndustrialBuildingsAndStructuresBalancingCharges = 90;
    c.IndustrialBuildingsAndStructuresCapitalAllowances = 91;
    c.OtherChargesAndAllowancesBalancingCharges = 92;
    c.OtherChargesAndAllowancesCapitalAllowances = 93;
    c.BusinessPremisesRenovationCapitalAllowances = 1000;  // no box of this edition
    Return(6).enhanced_expenditure.LandRemEnhancedExpenditureCT600 = 151.5;
    Return(6).enhanced_expenditure.Films.EnhancedExpenditure = 156;
    // This flag alone can tick box 171, as a later test shows, so it is cleared for the check that
    // the box stays blank.
    g_CTaxCurrency.ctap_data->environmental_fya = 0;
    UseChargesLayout();

    EXPECT_EQ(FetchChargesAndAllowancesBoxes(), 0);
    for (int box = 81; box <= 93; ++box) EXPECT_EQ(Text(Id(box)), std::to_string(box) + ".00") << box;
    EXPECT_EQ(Text(Id(151)), "151.50");
    EXPECT_EQ(Text(Id(156)), "156.00");
    for (int box : {94, 95, 171}) EXPECT_FALSE(Written(Id(box))) << box;
}

TEST_F(ChargesBoxesTest, ResearchAndDevelopmentTicksFollowTheClaimantsSize) {
    struct Case {
        long start, end;
        std::int16_t size;
        double box151, box168, box169;
        bool tick166, tick167;
    };
    // Sizes 35 and 36 tick box 166 and size 37 ticks box 167, provided that one of the three
    // amounts is not 0. The second case has an amount in box 169 alone, and that is enough for the
    // tick.
    const Case cases[] = {
        {Day(2014, 1, 1), Day(2014, 12, 31), 35, 0, 100, 40, true, false},
        {Day(2014, 1, 1), Day(2014, 12, 31), 36, 0, 0, 40, true, false},
        {Day(2014, 1, 1), Day(2014, 12, 31), 37, 0, 100, 0, false, true},
        {Day(2014, 1, 1), Day(2014, 12, 31), 37, 5, 0, 0, false, true},  // box 151 alone is enough
        {Day(2014, 1, 1), Day(2014, 12, 31), 35, 0, 0, 0, false, false},  // all three 0: nothing printed
        {Day(2014, 1, 1), Day(2014, 12, 31), 37, 0, 0, 0, false, false},
    };
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "size " << k.size << " end " << k.end << " 168 " << k.box168);
        g_ComputeCTAPCode = 6;
        CT600EnhancedExpenditure& e = Return(6).enhanced_expenditure;
        e.CompanySize = k.size;
        e.LandRemEnhancedExpenditureCT600 = k.box151;
        e.RAndD = k.box168;
        e.SubconResearchExpenditure = k.box169;
        UseChargesLayout();
        EXPECT_EQ(FetchChargesAndAllowancesBoxes(), 0);
        EXPECT_EQ(Written(Id(166)), k.tick166);
        EXPECT_EQ(Written(Id(167)), k.tick167);
        if (k.tick166) {
            EXPECT_EQ(Text(Id(166)), kBoxTick);
        }
        if (k.tick167) {
            EXPECT_EQ(Text(Id(167)), kBoxTick);
        }
        const bool anything = k.box151 != 0 || k.box168 != 0 || k.box169 != 0;
        // Box 168 is printed as soon as any of the three amounts is there, even when its own is 0:
        // the second case expects "0.00" in it.
        EXPECT_EQ(Written(Id(168)), anything);
        if (anything) {
            // Adding ".00" to the printed number works because the amounts of box 168 in the cases
            // are whole pounds.
            EXPECT_EQ(Text(Id(168)), testing::PrintToString(k.box168) + ".00");
        }
        // Box 169 goes with the tick of box 166. For size 37 it stays blank, even in the cases
        // where box 168 is printed.
        EXPECT_EQ(Written(Id(169)), k.tick166);
        // Each pass loads a layout of its own, so this one is released here. Setting layout_ back
        // to 0 keeps TearDown from freeing it a second time.
        taxi_setcurrentlayout(0);
        taxi_freelayout(layout_);
        layout_ = 0;
    }
}

TEST_F(ChargesBoxesTest, TheFirstResultRecordsFlagTicksBox171WithoutAssetsInTheRegister) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    // Neither an amount nor an asset is set up in this test, so the tick can come from this flag
    // alone.
    g_CTaxCurrency.ctap_data->environmental_fya = 1;
    UseChargesLayout();
    EXPECT_EQ(FetchChargesAndAllowancesBoxes(), 0);
    EXPECT_EQ(Text(Id(171)), kBoxTick);
}

TEST_F(ChargesBoxesTest, AMissingBoxIsReportedAndTheOthersKeepTheirPlaces) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    // These two boxes follow the missing box 83 in the fetch order. If the missing box shifted the
    // rest by one, 84 and 85 would turn up in the wrong places.
    Return(6).charges_and_allowances.CarsOutsideGeneralPoolBalancingCharges = 84;
    Return(6).charges_and_allowances.CarsOutsideGeneralPoolCapitalAllowances = 85;
    std::vector<long> ids;
    for (const auto& [box, id] : kChargesLayout)
        if (box != 83) ids.push_back(id);
    UseLayout(ids);
    // One answer is scripted because one message is expected, for the one box left out.
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer OK\n", "charges.key");
    {
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(FetchChargesAndAllowancesBoxes(), 0);
    }
    const std::vector<std::string> shown = agent.transcript().Of(ua::EntryKind::Box);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Box 83 could not be retrieved"), std::string::npos) << shown[0];
    EXPECT_EQ(Text(Id(84)), "84.00");
    EXPECT_EQ(Text(Id(85)), "85.00");
}

TEST_F(ChargesBoxesTest, TheLossesFetchHandsEveryBoxInOrderWhenSomeAreMissing) {
    LoadCTAPs(Day(2014, 1, 1), Day(2014, 12, 31), {1.0});
    g_ComputeCTAPCode = 6;
    const std::uint32_t detailed = 1;
    // The number goes in as raw bytes, which needs no assumption about the type or alignment of
    // lead.
    std::memcpy(Return(6).lead, &detailed, sizeof detailed);
    CT600Losses& l = Return(6).losses;
    l.TradingLossesCaseIArising = 96;
    l.TradingLossesCaseVArising = 98;
    l.LossesCaseVArising = 104;
    l.ExcessInterestDistributionsArising = 110;
    l.NonTradingLossesOnIntangiableFixedAssetsArising = 172;
    // Boxes 97 and 173 are missing from the layout.
    UseLayout({996, 998, 999, 9100, 9101, 9102, 9103, 9104, 9105, 9106, 9107, 9108, 9109, 9110, 9172});
    // Two answers for the two missing boxes, 97 and 173, matching the two messages counted below.
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("answer OK\nanswer OK\n", "losses.key");
    {
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(FetchLossesDeficitsBoxes(), 0);
    }
    EXPECT_EQ(agent.transcript().Of(ua::EntryKind::Box).size(), 2u);
    EXPECT_EQ(Text(996), "96.00");
    // Box 98 comes right after the missing box 97, so its own amount here shows that the order
    // held across the gap.
    EXPECT_EQ(Text(998), "98.00");
    EXPECT_EQ(Text(9104), "104.00");
    EXPECT_EQ(Text(9110), "110.00");
    EXPECT_EQ(Text(9172), "172.00");
}

}  // namespace
