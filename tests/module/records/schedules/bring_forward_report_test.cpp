// The bring-forward data collection and the Bring Forward Data Report printed from it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reportwriter/rp.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "outputs/schedules/bring_forward/BringForwardReport.h"

namespace {

// Gives each test a fresh report writer and an empty collection hanging off client_. A test notes
// items through the SetBroughtForward wrappers, prints them with Printed and searches the text
// with Has. Wrappers, getters and report meet in client_.bring_forward, so the collection must
// exist before an item is noted. A test that loops over cases has to destroy and create the
// collection itself between them.
class BringForwardReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        rp_reset();
        CreateBringForwardDataCollection(&client_);
    }
    void TearDown() override {
        // Some tests have already destroyed the collection by now, so this call also runs with
        // bring_forward null.
        DestroyBringForwardDataCollection(&client_);
        rp_reset();
    }
    // The report of a run into the period (1 January 2022 to 31 December 2022 unless given).
    std::string Printed(long start = 44562, long end = 44926) {
        // Periods are passed as day numbers, so 44562 stands for 1 January 2022 and 44926 is 364
        // days later. The report reads the collection through the client, which means that items
        // must be noted before this call.
        BringForwardReportCtax report(&client_, start, end);
        // Print answers false on success. A true answer marks the test as failed but does not stop
        // it, so the text is still returned and shows up in the caller's messages.
        EXPECT_FALSE(report.Print());
        return rp_rendertext(rp_currentreport());
    }
    // A plain, case-sensitive substring search over the whole report. A short word such as
    // "Schedule" therefore matches headings and longer lines too, which makes it a strict test
    // when it is expected to be absent.
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

    // Value-initialised, so bring_forward is null until SetUp creates the collection.
    G_CURRENCY client_{};
};

TEST_F(BringForwardReportTest, TheWrappersSetTheirFlagsAndTheGettersAnswerWhatWasNoted) {
    using F = CBringForwardDataCollection;
    // One call per kind of item, with different values, so that a getter answering from the wrong
    // item would show.
    SetBroughtForwardBusinessSizeEC(36, &client_);
    SetBroughtForwardDeferredTax(25.0, &client_);
    SetBroughtForwardScheduleDVTradeList("Farm in France", 1200.0, &client_);
    // The villa and the farm share the flag kFlagScheduleDV but go to separate lists, which is why
    // the trade list is expected to hold one entry further down.
    SetBroughtForwardScheduleDVLandPropList("Villa", 300.0, &client_);
    TAX_AVOIDANCE_INFO first{}, second{};
    // The structs are zeroed first, and each reference needs room for eight digits and the
    // terminating null.
    std::strcpy(first.scheme_reference, "12345678");
    std::strcpy(second.scheme_reference, "87654321");
    SetBroughtForwardTaxAvoidance(first, &client_);
    SetBroughtForwardTaxAvoidance(second, &client_);
    SetBroughtForwardPreviousEntry(7, &client_);
    MarkBroughtForwardNotes(&client_);
    // This reference is bound to the collection itself, so it must not be used once the collection
    // is destroyed near the end of the test.
    const CBringForwardDataCollection& c = *client_.bring_forward;
    EXPECT_TRUE(c.GetFlag(F::kFlagBusinessSizeEC));
    EXPECT_TRUE(c.GetFlag(F::kFlagDeferredTax));
    EXPECT_TRUE(c.GetFlag(F::kFlagScheduleDV));
    EXPECT_TRUE(c.GetFlag(F::kFlagTaxAvoidance));
    EXPECT_TRUE(c.GetFlag(F::kFlagNotes));
    // Nothing was noted as posting data, so this flag shows that the wrappers called above leave
    // an unrelated flag down.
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
    // Destroying must also clear the client's pointer, because the wrappers go by it to tell
    // whether a run is in progress.
    EXPECT_EQ(client_.bring_forward, nullptr);
    SetBroughtForwardBusinessSizeEC(35, &client_);  // outside a run a wrapper notes nothing
    EXPECT_EQ(client_.bring_forward, nullptr);
}

// Each wrapper raises its own item's flag and no other: a flag raised for another item would print that item's
// section (or leave its own out) on the report of the run.
TEST_F(BringForwardReportTest, EachWrapperRaisesItsOwnFlagAlone) {
    using F = CBringForwardDataCollection;
    // The lambdas capture nothing, so they convert to plain function pointers. Each notes one
    // item, mostly with an empty struct, since here the flag matters and the content does not.
    const struct {
        const char* name;
        int flag;
        void (*note)(G_CURRENCY*);
    } cases[] = {
        {"bank details", F::kFlagBankDetails,
         [](G_CURRENCY* c) { SetBroughtForwardBankDetails(RepaymentStruct{}, c); }},
        {"EC business size", F::kFlagBusinessSizeEC, [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeEC(36, c); }},
        {"UK business size", F::kFlagBusinessSizeUK, [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeUK(1, c); }},
        {"company information", F::kFlagCompanyInfo,
         [](G_CURRENCY* c) { SetBroughtForwardCompanyInfo(CompInfoStruct{}, c); }},
        {"declaration", F::kFlagDeclaration,
         [](G_CURRENCY* c) { SetBroughtForwardDeclaration(DeclarationStruct{}, c); }},
        {"tonnage tax information", F::kFlagTonnageTaxInfo,
         [](G_CURRENCY* c) { SetBroughtForwardTonnageTaxInfo(SFTonnageTaxInfoStruct{}, c); }},
        {"a tonnage tax ship", F::kFlagTonnageTaxProfits,
         [](G_CURRENCY* c) { SetBroughtForwardTonnageTaxProfit(SFTonnageTaxProfitsList{}, c); }},
        {"deferred tax", F::kFlagDeferredTax, [](G_CURRENCY* c) { SetBroughtForwardDeferredTax(25.0, c); }},
    };
    for (const auto& k : cases) {
        // Flags stay up for the life of a collection, so without a new one the flag of the
        // previous case would still be raised and fail this one.
        DestroyBringForwardDataCollection(&client_);
        CreateBringForwardDataCollection(&client_);
        k.note(&client_);
        // Goes through the whole range of flags and expects true at one index only. A new flag
        // below kFlagCount is covered without changing the loop.
        for (int flag = 0; flag < F::kFlagCount; ++flag)
            EXPECT_EQ(client_.bring_forward->GetFlag(flag), flag == k.flag) << k.name << ", flag " << flag;
    }
    // The bank details noted are the report's.
    DestroyBringForwardDataCollection(&client_);
    // The loop leaves a collection carrying its last case, deferred tax, so the bank details start
    // from an empty one.
    CreateBringForwardDataCollection(&client_);
    RepaymentStruct bank{};
    bank.bank_account_id = 12;
    SetBroughtForwardBankDetails(bank, &client_);
    const std::string text = Printed();
    EXPECT_TRUE(Has(text, "Bank Details")) << text;
    // Read after printing, so this also shows that the report leaves the noted details in the
    // collection.
    EXPECT_EQ(client_.bring_forward->GetBankDetails().bank_account_id, 12);
}

TEST_F(BringForwardReportTest, WithoutACollectionNoSectionIsPrinted) {
    // With bring_forward null the report must still print without an error. Its text may be empty
    // or consist of line breaks, and a single other character fails the test.
    DestroyBringForwardDataCollection(&client_);
    EXPECT_TRUE(Printed().find_first_not_of("\n") == std::string::npos);
}

TEST_F(BringForwardReportTest, ARunThatBroughtNothingSaysSoUnderPostings) {
    // The collection exists here but is empty, unlike in the test above, and that difference is
    // what brings out the Postings section with its message.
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
        // Text that must not appear, or null when the case has nothing to rule out.
        const char* absent;
    };
    // The two business sizes use separate scales. UK size 2 prints "Medium" and 0 prints "Not
    // recorded", while 2 noted as an EC size is outside that scale and also prints "Not recorded";
    // 37 is the EC "Large". The empty tonnage reference still prints its separators, hence the
    // search for "//".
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
        {"no UK size kept", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeUK(0, c); }, "Not recorded", "Invalid"},
        {"UK size 2", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeUK(2, c); }, "Medium", "Not recorded"},
        {"an EC size out of its range", [](G_CURRENCY* c) { SetBroughtForwardBusinessSizeEC(2, c); }, "Not recorded",
         "Medium"},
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
        {"property losses without miscellaneous losses",
         [](G_CURRENCY* c) { SetBroughtForwardScheduleALosses(2500.0, c); }, "Property losses",
         "Miscellaneous losses"},
        {"trading losses brought forward",
         [](G_CURRENCY* c) {
             BF1204 t{};
             t.field_50 = 15000.0;
             SetBroughtForwardTradingData(t, c);
         },
         "Trading losses brought forward", "Chargeable losses"},
        {"the name on the return in words",
         [](G_CURRENCY* c) {
             CompInfoStruct info{};
             info.name_type = 29;
             SetBroughtForwardCompanyInfo(info, c);
         },
         "Company name", "29"},
        {"a trading name",
         [](G_CURRENCY* c) {
             CompInfoStruct info{};
             info.name_type = 28;
             SetBroughtForwardCompanyInfo(info, c);
         },
         "Trading name", "28"},
    };
    for (const Case& k : cases) {
        DestroyBringForwardDataCollection(&client_);
        CreateBringForwardDataCollection(&client_);
        // The report writer is reset along with the collection, so that the text judged below
        // comes from this case alone.
        rp_reset();
        k.note(&client_);
        const std::string text = Printed();
        EXPECT_TRUE(Has(text, k.present)) << k.name << ":\n" << text;
        if (k.absent != nullptr) {
            EXPECT_FALSE(Has(text, k.absent)) << k.name << ":\n" << text;
        }
    }
}

// The losses are named as the law of the period brought into names them: Schedules and Cases, with surplus ACT, in
// a period of ACT's years; Schedules without it up to the rewrite; their sources from a period ending on 1 April
// 2009 (the first day of the new names) on.
TEST_F(BringForwardReportTest, LossesAreNamedAsThePeriodsLawNamesThem) {
    struct Case {
        const char* name;
        long start, end;
        std::vector<std::string> present, absent;
    };
    // The two lists name the same five lines in the same order, so a name changed in one has its
    // counterpart at the same place in the other.
    const std::vector<std::string> sources{"Trading losses brought forward", "Trading losses carried back",
                                           "Property losses brought forward", "Miscellaneous losses",
                                           "Overseas income"};
    const std::vector<std::string> schedules{"Schedule DI losses brought forward", "Schedule DI losses carried back",
                                             "Schedule A losses brought forward", "Schedule DVI losses",
                                             "Schedule D Case V"};
    // Day 39904 is 1 April 2009, so the third period is the earliest of this length to print the
    // new names. The single word "Schedule" rules out the whole of the old list, as each of its
    // names contains it.
    const Case cases[] = {
        {"a period of 1998-99", 35886, 36250, schedules, {"Trading losses", "Property losses"}},
        {"a period of 2004-05", 38078, 38442, schedules, {"Trading losses", "Property losses"}},
        {"a period ending on 1 April 2009", 39540, 39904, sources, {"Schedule"}},
        {"a period of 2022", 44562, 44926, sources, {"Schedule", "Case V"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DestroyBringForwardDataCollection(&client_);
        CreateBringForwardDataCollection(&client_);
        rp_reset();
        // The expected lines come from three sources, the trading data, the Case VI losses and the
        // overseas trade, so all of them are noted before the one print.
        BF1204 t{};
        t.field_50 = 15000.0;
        t.field_53 = 2000.0;
        t.field_80 = 700.0;
        SetBroughtForwardTradingData(t, &client_);
        SetBroughtForwardScheduleDCaseVI(400.0, &client_);
        SetBroughtForwardScheduleDVTradeList("Farm in France", 1200.0, &client_);
        const std::string text = Printed(k.start, k.end);
        for (const std::string& line : k.present) EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
        for (const std::string& line : k.absent) EXPECT_FALSE(Has(text, line)) << line << "\n" << text;
        // The period changes the names and not the amounts, so the 15,000 of field_50 must appear
        // in every case.
        EXPECT_TRUE(Has(text, "15,000")) << text;
    }
}

// The names the run's progress list gives the items, by the period brought into: surplus ACT only while ACT was
// paid (a period starting by 5 April 1999), Schedules to the rewrite, sources after.
TEST(BringForwardNames, FollowTheLawOfThePeriodBroughtInto) {
    struct Case {
        long start, end;
        const char* trading;
        const char* property;
        const char* miscellaneous;
        bool surplus_act;
    };
    // The rows sit on both sides of each change. A start on day 36256, 6 April 1999, is one day
    // too late for surplus ACT, though the Schedule names stay. Moving a period from 39539-39903
    // to 39540-39904 brings its end to 1 April 2009 and switches all three names.
    const Case cases[] = {
        {35886, 36250, "Schedule DI losses", "Schedule A losses", "Schedule DVI losses", true},   // 1998-99
        {36256, 36620, "Schedule DI losses", "Schedule A losses", "Schedule DVI losses", false},  // from 6 April 1999
        {39539, 39903, "Schedule DI losses", "Schedule A losses", "Schedule DVI losses", false},  // to 31 March 2009
        {39540, 39904, "Trading losses", "Property losses", "Miscellaneous losses", false},       // to 1 April 2009
        {44562, 44926, "Trading losses", "Property losses", "Miscellaneous losses", false},       // 2022
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.start) + " to " + std::to_string(k.end));
        const BringForwardNames& names =
            BringForwardNamesOfPeriod(static_cast<std::int32_t>(k.start), static_cast<std::int32_t>(k.end));
        // The names are C strings, so their text is compared and not their addresses.
        EXPECT_STREQ(names.trading_losses, k.trading);
        EXPECT_STREQ(names.property_losses, k.property);
        EXPECT_STREQ(names.miscellaneous_losses, k.miscellaneous);
        EXPECT_EQ(names.surplus_act, k.surplus_act);
    }
}

TEST_F(BringForwardReportTest, AmountsArePrintedWholeWithThousandsSeparators) {
    BF1204 t{};
    t.field_50 = 15000.0;
    // field_42 is what brings out the "Chargeable losses" line, which is absent when field_50
    // alone is set.
    t.field_42 = 1234.0;
    SetBroughtForwardTradingData(t, &client_);
    const std::string text = Printed();
    EXPECT_TRUE(Has(text, "15,000")) << text;
    EXPECT_TRUE(Has(text, "Chargeable losses")) << text;
    EXPECT_TRUE(Has(text, "1,234")) << text;
}

TEST(BringForwardDate, IsWrittenAsDayMonthYearAfterTwoSpaces) {
    // Holds the longer of the two results, two spaces and a ten-character date, with its
    // terminating null: 13 of the 16 characters.
    char buffer[16];
    // Day 44561 is the day before 1 January 2022, day 44562. A day number of 0 means no date and
    // gives a dash padded with spaces, not a date at the start of the calendar.
    EXPECT_STREQ(FormatBringForwardDate(buffer, 44561), "  31/12/2021");
    EXPECT_STREQ(FormatBringForwardDate(buffer, 0), "    -     ");
}

}  // namespace
