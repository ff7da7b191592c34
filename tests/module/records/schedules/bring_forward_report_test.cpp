// The bring-forward data collection and the Bring Forward Data Report printed from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "reportwriter/rp.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "outputs/schedules/bring_forward/BringForwardReport.h"

namespace {

class BringForwardReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        rp_reset();
        CreateBringForwardDataCollection(&client_);
    }
    void TearDown() override {
        DestroyBringForwardDataCollection(&client_);
        rp_reset();
    }
    std::string Printed() {
        BringForwardReportCtax report(&client_, 44562, 44926);  // 1 January 2022 to 31 December 2022
        EXPECT_FALSE(report.Print());
        return rp_rendertext(rp_currentreport());
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    G_CURRENCY client_{};
};

TEST_F(BringForwardReportTest, TheWrappersSetTheirFlagsAndTheGettersAnswerWhatWasNoted) {
    using F = CBringForwardDataCollection;
    SetBroughtForwardBusinessSizeEC(36, &client_);
    SetBroughtForwardDeferredTax(25.0, &client_);
    SetBroughtForwardScheduleDVTradeList("Farm in France", 1200.0, &client_);
    SetBroughtForwardScheduleDVLandPropList("Villa", 300.0, &client_);
    TAX_AVOIDANCE_INFO first{}, second{};
    std::strcpy(first.scheme_reference, "12345678");
    std::strcpy(second.scheme_reference, "87654321");
    SetBroughtForwardTaxAvoidance(first, &client_);
    SetBroughtForwardTaxAvoidance(second, &client_);
    SetBroughtForwardPreviousEntry(7, &client_);
    MarkBroughtForwardNotes(&client_);
    const CBringForwardDataCollection& c = *client_.bring_forward;
    EXPECT_TRUE(c.GetFlag(F::kFlagBusinessSizeEC));
    EXPECT_TRUE(c.GetFlag(F::kFlagDeferredTax));
    EXPECT_TRUE(c.GetFlag(F::kFlagScheduleDV));
    EXPECT_TRUE(c.GetFlag(F::kFlagTaxAvoidance));
    EXPECT_TRUE(c.GetFlag(F::kFlagNotes));
    EXPECT_FALSE(c.GetFlag(F::kFlagPostingData));
    EXPECT_EQ(c.GetBusinessSizeEC(), 36);
    EXPECT_DOUBLE_EQ(c.GetDefferedTax(), 25.0);
    ASSERT_EQ(c.GetTaxAvoidance().size(), 2u);
    EXPECT_STREQ(c.GetTaxAvoidance()[0].scheme_reference, "12345678");  // in the order noted
    EXPECT_STREQ(c.GetTaxAvoidance()[1].scheme_reference, "87654321");
    ASSERT_EQ(c.GetSchDVTradeList().size(), 1u);
    EXPECT_EQ(c.GetSchDVTradeList()[0].description, "Farm in France");
    EXPECT_EQ(c.GetPreviousEntry(), 7);
    DestroyBringForwardDataCollection(&client_);
    EXPECT_EQ(client_.bring_forward, nullptr);
    SetBroughtForwardBusinessSizeEC(35, &client_);  // outside a run a wrapper notes nothing
    EXPECT_EQ(client_.bring_forward, nullptr);
}

TEST_F(BringForwardReportTest, WithoutACollectionNoSectionIsPrinted) {
    DestroyBringForwardDataCollection(&client_);
    EXPECT_TRUE(Printed().find_first_not_of("\n") == std::string::npos);
}

TEST_F(BringForwardReportTest, ARunThatBroughtNothingSaysSoUnderPostings) {
    const std::string text = Printed();
    EXPECT_TRUE(Has(text, "Postings")) << text;
    EXPECT_TRUE(Has(text, "No posting data to bring forward")) << text;
    EXPECT_FALSE(Has(text, "Losses and Reliefs")) << text;
}

TEST_F(BringForwardReportTest, SectionsPrintTheirLinesByTheirRules) {
    struct Case {
        const char* name;
        void (*note)(G_CURRENCY*);
        const char* present;
        const char* absent;
    };
    const Case cases[] = {
        {"company type 11 has no type line",
         [](G_CURRENCY* c) {
             CompInfoStruct info{};
             info.company_type = 11;
             info.close_company = 1;
             SetBroughtForwardCompanyInfo(info, c);
         },
         "Close company", "Company type"},
        {"company type 3",
         [](G_CURRENCY* c) {
             CompInfoStruct info{};
             info.company_type = 3;
             SetBroughtForwardCompanyInfo(info, c);
         },
         "Company in liquidation", nullptr},
        {"UK size 0 is invalid", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeUK(0, c); }, "Invalid", "EC"},
        {"UK size 2", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeUK(2, c); }, "Medium", "Invalid"},
        {"EC size 37", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeEC(37, c); }, "Large", "UK"},
        {"empty tonnage reference",
         [](G_CURRENCY* c) { SetBroughtForwardTonnageTaxInfo(SFTonnageTaxInfoStruct{}, c); }, "//", "Group name"},
        {"a ship without IMO number or tonnage",
         [](G_CURRENCY* c) {
             SFTonnageTaxProfitsList ship{};
             std::strcpy(ship.name_of_ship, "Mary Rose");
             std::strcpy(ship.interest_in_ship, "Y");
             SetBroughtForwardTonnageTaxProfit(ship, c);
         },
         "Interest in ship", "IMO number"},
        {"Schedule A losses without Case VI",
         [](G_CURRENCY* c) { SetBroughtForwardScheduleALosses(2500.0, c); }, "Losses and Reliefs",
         "Schedule case VI losses"},
        {"trading losses brought forward",
         [](G_CURRENCY* c) {
             BF1204 t{};
             t.field_50 = 15000.0;
             SetBroughtForwardTradingData(t, c);
         },
         "Schedule DI losses brought forward", "Chargeable losses"},
    };
    for (const Case& k : cases) {
        DestroyBringForwardDataCollection(&client_);
        CreateBringForwardDataCollection(&client_);
        rp_reset();
        k.note(&client_);
        const std::string text = Printed();
        EXPECT_TRUE(Has(text, k.present)) << k.name << ":\n" << text;
        if (k.absent != nullptr) {
            EXPECT_FALSE(Has(text, k.absent)) << k.name << ":\n" << text;
        }
    }
}

TEST_F(BringForwardReportTest, AmountsArePrintedWholeWithThousandsSeparators) {
    BF1204 t{};
    t.field_50 = 15000.0;
    t.field_42 = 1234.0;
    SetBroughtForwardTradingData(t, &client_);
    const std::string text = Printed();
    EXPECT_TRUE(Has(text, "15,000")) << text;
    EXPECT_TRUE(Has(text, "Chargeable losses")) << text;
    EXPECT_TRUE(Has(text, "1,234")) << text;
}

TEST(BringForwardDate, IsWrittenAsDayMonthYearAfterTwoSpaces) {
    char buffer[16];
    EXPECT_STREQ(FormatBringForwardDate(buffer, 44561), "  31/12/2021");
    EXPECT_STREQ(FormatBringForwardDate(buffer, 0), "    -     ");
}

}  // namespace
