/*
 * Checks how required schedules are printed under their headers, with each schedule's printer
 * replaced by one that prints a single line, so that lines and pages can be counted whatever a
 * schedule contains. A test marks rows of the shared table by number, calls PrintScheduleHeader on
 * an open report and reads the result from the current report. Table, marks, log, currency and
 * report are global state, so the fixture saves or clears them around each test. The pounds
 * formatting is tested separately, without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/client/ClientRecord.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "recordstore/kqhelpers.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"

namespace {

void PrintOneLine(RP_INIT_t*) { rp_print("schedule line\n"); }

class PrintedSchedules : public ::testing::Test {
protected:
    void SetUp() override {
        rp_reset();
        ClearRequiredSchedules();
        WrapReportingFactory::ResetLog();
        std::memcpy(saved_, GetPrintedScheduleTable(), sizeof saved_);
        // The saved copy has one row more than this loop changes: the row after the counted ones
        // keeps its contents.
        for (std::uint32_t i = 0; i < kPrintedScheduleCount; ++i) GetPrintedScheduleTable()[i].printer = &PrintOneLine;
        saved_currency_ = g_CTaxCurrency;
        strncpy2(g_CTaxCurrency.visible_id, "ACME", sizeof g_CTaxCurrency.visible_id);
        // The record starts zeroed and only the name is filled in, which is why the header is
        // expected to say that the district and the reference are not specified.
        record_ = new CT600Struct{};
        strncpy2(record_->company_information.company_name, "Acme Ltd", 123);
        block_ = RP_INIT_t{};
        ASSERT_EQ(rp_openVV(2, &block_), 1);
    }
    void TearDown() override {
        std::memcpy(GetPrintedScheduleTable(), saved_, sizeof saved_);
        ClearRequiredSchedules();
        g_CTaxCurrency = saved_currency_;
        delete record_;
        rp_reset();
    }
    // Page and cell are fetched with at(), so a missing one throws and fails the test instead of
    // reading past the end.
    std::vector<std::string> Body(std::size_t page) const {
        std::vector<std::string> lines;
        for (const RpLine& line : rp_currentreport().pages.at(page).body) lines.push_back(rp_renderline(line).at(0));
        return lines;
    }
    PrintedScheduleRow saved_[kPrintedScheduleCount + 1];
    G_CURRENCY saved_currency_{};
    CT600Struct* record_ = nullptr;
    RP_INIT_t block_{};
};

TEST_F(PrintedSchedules, NoneMarkedBeginsNoReport) {
    PrintScheduleHeader(&block_, record_);
    EXPECT_TRUE(WrapReportingFactory::Log().calls.empty());
    EXPECT_TRUE(rp_currentreport().pages.empty());
}

TEST_F(PrintedSchedules, MarkingOutsideTheTableMarksNothing) {
    // 16 is the last number that can be marked, so 17 tests the edge and 0xFFFFFFFF the largest
    // possible value.
    for (std::uint32_t id : {17u, 100u, 0xFFFFFFFFu}) EXPECT_EQ(MarkScheduleRequired(id), nullptr) << id;
    for (std::uint32_t i = 0; i < kPrintedScheduleCount; ++i) EXPECT_EQ(GetPrintedScheduleTable()[i].required, 0u);
    ASSERT_NE(MarkScheduleRequired(16), nullptr);
    EXPECT_STREQ(MarkScheduleRequired(16)->suffix, "- CT600J");
}

TEST_F(PrintedSchedules, DirectorsSchedulesShareOneHeader) {
    ASSERT_NE(MarkScheduleRequired(0), nullptr);
    ASSERT_NE(MarkScheduleRequired(2), nullptr);
    PrintScheduleHeader(&block_, record_);
    const std::vector<std::string> body = Body(0);
    ASSERT_EQ(body.size(), 8u);  // five header lines, the flush, two schedules
    EXPECT_NE(body[0].find("Acme Ltd"), std::string::npos);
    EXPECT_NE(body[1].find("Tax District Not Specified"), std::string::npos);
    EXPECT_NE(body[2].find("Tax Ref not specified"), std::string::npos);
    EXPECT_NE(body[4].find("Schedule (ACME - 0001)"), std::string::npos);
    EXPECT_EQ(rp_currentreport().pages[0].body[0].cells.at(0).attribute, 2);
    // Every row has its begin and end, marked or not.
    EXPECT_EQ(WrapReportingFactory::Log().calls.size(), 2u * kPrintedScheduleCount);
    EXPECT_STREQ(block_.title, "VARUDE");
}

TEST_F(PrintedSchedules, AnotherFormStartsANewPage) {
    const struct {
        // Schedules 3 and 4 share a page, while each of the other pairs needs two.
        std::uint32_t first, second;
        std::size_t pages;
    } cases[] = {{3, 6, 2}, {3, 4, 1}, {0, 3, 2}, {10, 16, 2}};
    for (const auto& c : cases) {
        // Marks and pages would otherwise add up from one case to the next.
        rp_reset();
        ClearRequiredSchedules();
        ASSERT_EQ(rp_openVV(2, &block_), 1);
        ASSERT_NE(MarkScheduleRequired(c.first), nullptr);
        ASSERT_NE(MarkScheduleRequired(c.second), nullptr);
        PrintScheduleHeader(&block_, record_);
        rp_logicalclose();
        EXPECT_EQ(rp_currentreport().pages.size(), c.pages) << c.first << " " << c.second;
    }
}

TEST(FormatPoundsWithCommas, GroupsOfThree) {
    // Groups are counted from the right and a minus sign is not a digit: -1234 splits into 1 and
    // 234, with the pound sign placed before the minus.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"999", "\u00a3999"}, {"1234567", "\u00a31,234,567"}, {"123456", "\u00a3123,456"},
                 {"0", "\u00a30"},     {"1000", "\u00a31,000"},         {"-1234", "\u00a3-1,234"}};
    for (const auto& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.in);
        ASSERT_TRUE(FormatPoundsWithCommas(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, c.out);
    }
    // The digits and their end already fill all six bytes, leaving no room for a pound sign and a
    // comma. The call must then refuse and leave the text as it was.
    char small[6] = "12345";
    EXPECT_FALSE(FormatPoundsWithCommas(small, sizeof small));
    EXPECT_STREQ(small, "12345");
}

}  // namespace
