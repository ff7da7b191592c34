/*
 * Checks the functions that put one value either into a printed box of a taxi layout (fill mode 1)
 * or into the electronic return as an element write (fill mode 2). The fixture writes a small
 * layout to a temporary file, loads it and fetches its seven boxes; a test then calls a writer and
 * reads back the box text or the recorded writes. In these calls a writer returns 0 when a box
 * took the value and -1 otherwise, so mode 2 gives -1 even for a value that was sent. Recorded
 * writes, errors and the reporting context outlive a single test, so the fixture resets them
 * first. The last two tests cover text conversions and need no layout.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/client/StringTableCTax.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "recordstore/kqerror.h"
#include "reporting/Reporting.h"
#include "reportwriter/BoxHelper.h"
#include "sharedtypes/dates.h"

namespace {

namespace fs = std::filesystem;
using Write = ElectronicReturnWrite;

// Box ids of the small layout below: one-line boxes 1-5, an address box of five lines and a two-line box.
constexpr const char* kLayout =
    "layout writers\n"
    "box 1 1 10 1 20\n"
    "box 2 1 10 2 20\n"
    "box 3 1 10 3 20\n"
    "box 4 1 10 4 20 # a comment after the width\n"
    "box 5 1 10 5 30\n"
    "box 6 1 10 6 40 5\n"
    "box 7 1 10 12 20 2\n";

class BoxWriters : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from overwriting
        // each other's layout.
        path_ = fs::temp_directory_path() / ("ctax_writers_" + std::to_string(::getpid()) + ".layout");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded below.
        std::ofstream(path_) << kLayout;
        layout_ = taxi_loadlayout(path_.c_str(), 0);
        ASSERT_GT(layout_, 0);
        // Entry i holds box i + 1, so the index given to a writer is one less than the id given to
        // Box(): index 5 is the address box 6.
        for (int i = 0; i < 7; ++i) ASSERT_EQ(taxi_getbox(layout_, i + 1, 0, &boxes_[i]), 0);
        Library().Clear();
        kq::ClearErrors();
        GetConfigInfo()->SetReportingContext(0);
    }
    void TearDown() override {
        taxi_freelayout(layout_);
        fs::remove(path_);
        Library().Clear();
        GetConfigInfo()->SetReportingContext(0);
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }
    std::string Box(long id) const { return taxi_boxtext(layout_, id); }
    const std::vector<Write>& Writes() const { return Library().Writes(); }

    fs::path path_;
    int layout_ = 0;
    TAXI_BOXDATA boxes_[7]{};
};

// Sixteen calls are made in mode 2 and eleven writes are expected: six calls send nothing, nine
// send one element and the tax reference sends two.
TEST_F(BoxWriters, EachKindInBothFillModes) {
    // Mode 2: what reaches the electronic return, in order.
    EXPECT_EQ(WriteMoneyBoxById(0.0, nullptr, 0, 2, 30001, 30004, false), -1);            // zero, not forced
    EXPECT_EQ(WriteMoneyBoxById(0.0, nullptr, 0, 2, 30001, 30004, true), -1);             // forced: 0
    EXPECT_EQ(WriteMoneyBoxByNames(1234.5, nullptr, 0, 2, "P", "Turnover", false), -1);
    // The tick text is recognised by its value: it goes out as a flag element with "1", not as a
    // text element.
    EXPECT_EQ(WriteStringBoxByNames(kBoxTick, nullptr, 0, 2, "P", "Flag", false, 0), -1);  // tick: flag element
    EXPECT_EQ(WriteStringBoxByNames("", nullptr, 0, 2, "P", "Empty", false, 0), -1);        // empty, not forced
    EXPECT_EQ(WriteStringBoxByNames("", nullptr, 0, 2, "P", "Forced", true, 0), -1);
    EXPECT_EQ(WriteTickBoxNamedElement(0, nullptr, 0, 2, 30001, "NoTick"), -1);
    EXPECT_EQ(WriteTickBoxNamedElement(1, nullptr, 0, 2, 30001, "Tick"), -1);
    // The office number and the reference part ways here: "123" becomes the district number
    // element, while "12345" and "67890" are joined into the UTR "1234567890".
    EXPECT_EQ(WriteTaxReferenceBoxById("123", "12345", "67890", nullptr, 0, 2, 30001, 30004), -1);
    // Dashes go from both ends and the inner one stays. Text that is all dashes is still sent, as
    // an empty element, whereas text that was empty from the start sends nothing.
    EXPECT_EQ(WriteStrippedStringBoxByNames("--AB-C--", nullptr, 0, 2, "P", "Stripped"), -1);
    EXPECT_EQ(WriteStrippedStringBoxByNames("---", nullptr, 0, 2, "P", "Dashes"), -1);
    EXPECT_EQ(WriteStrippedStringBoxByNames("", nullptr, 0, 2, "P", "NoText"), -1);
    EXPECT_EQ(WriteDateBoxByNames(civil::DayNumber(2024, 3, 31), nullptr, 0, 2, "P", "Date"), -1);
    EXPECT_EQ(WriteIntegerBoxById(7, nullptr, 0, 2, 30001, 30004), -1);
    EXPECT_EQ(WriteMoneyBoxById(50.0, nullptr, 0, 2, 30001, 30511, true), -1);  // "Null": never sent
    EXPECT_EQ(WriteMoneyBoxById(50.0, nullptr, 0, 3, 30001, 30004, true), -1);  // no such mode
    const std::string parent = "Return";
    ASSERT_EQ(CStringTableCTax::GetString(30001).str().empty(), false);
    const std::string p1 = CStringTableCTax::GetString(30001).str();
    const std::vector<Write> expected = {
        {"SetMoneyElement", p1, "TaxReference", "0.00"},
        {"SetMoneyElement", "P", "Turnover", "1234.50"},
        {"SetFlagElement", "P", "Flag", "1"},
        {"SetTextElement", "P", "Forced", ""},
        {"SetFlagElement", p1, "Tick", "1"},
        {"SetTextElement", p1, "TaxReferenceDistrictNumber", "123"},
        {"SetTextElement", p1, "TaxReferenceUTR", "1234567890"},
        {"SetTextElement", "P", "Stripped", "AB-C"},
        {"SetTextElement", "P", "Dashes", ""},
        {"SetTextElement", "P", "Date", "2024-03-31"},
        {"SetIntegerElement", p1, "TaxReference", "7"},
    };
    // Comparing the whole list also catches an extra write or a changed order, not just a missing
    // element.
    EXPECT_EQ(Writes(), expected);

    // Mode 1: the boxes; nothing reaches the electronic return.
    Library().Clear();
    EXPECT_EQ(WriteMoneyBoxById(0.0, boxes_, 0, 1, 30001, 30004, false), 0);  // a zero fills the box
    EXPECT_EQ(WriteStringBoxById(kBoxTick, boxes_, 1, 1, 30001, 30004, false, 0), 0);
    // An unticked box is left untouched, hence -1 here and the check below that box 3 was never
    // written.
    EXPECT_EQ(WriteTickBoxById(0, boxes_, 2, 1, 30001, 30004), -1);
    EXPECT_EQ(WriteTaxReferenceBoxById("123", "12345", "67890", boxes_, 3, 1, 30001, 30004), 0);
    // The row has no start (0), so the period's own 1 April 2023 is printed, while the row's end
    // of 31 December 2023 replaces 31 March 2024.
    EXPECT_EQ(WriteCompanyPeriodBox(civil::DayNumber(2023, 4, 1), civil::DayNumber(2024, 3, 31), 0,
                                    civil::DayNumber(2023, 12, 31), boxes_, 4, 1, "P", "Period"),
              0);
    EXPECT_EQ(Box(1), "0.00");
    EXPECT_EQ(Box(2), kBoxTick);
    EXPECT_FALSE(taxi_boxwritten(layout_, 3));
    EXPECT_EQ(Box(4), "1234567890");  // the printed box takes the ten-digit reference, without the office
    EXPECT_EQ(Box(5), "01/04/2023 - 31/12/2023");
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(BoxWriters, AddressSkipsAnEmptyThirdLineInTheBoxButSendsItEmpty) {
    // Value initialisation leaves line3 an empty string, the gap this test is about.
    CT600AddressLines address{};
    std::strcpy(address.line1, "1 High Street");
    std::strcpy(address.line2, "Newtown");
    std::strcpy(address.line4, "Kent");
    std::strcpy(address.line5, "TN1 1AA");
    EXPECT_EQ(WriteAddressBoxByNames(address, boxes_, 5, 1, "P", "Address"), 0);
    EXPECT_EQ(Box(6), "1 High Street\nNewtown\nKent\nTN1 1AA");
    EXPECT_EQ(WriteAddressBoxByNames(address, nullptr, 0, 2, "P", "Address"), -1);
    // All five lines are sent, so the numbers in the element names keep matching the address
    // lines; the box closes the gap and uses four of its five lines.
    ASSERT_EQ(Writes().size(), 5u);
    EXPECT_EQ(Writes()[2], (Write{"SetTextElement", "P", "Address3", ""}));
    EXPECT_EQ(Writes()[4], (Write{"SetTextElement", "P", "Address5", "TN1 1AA"}));
}

// The other company's period is stated whenever its row gives it, the same as the return's too; an end the row
// leaves open is the return's; a row with no dates states none.
TEST_F(BoxWriters, CompanyPeriodStatesWhatTheRowGives) {
    const long ps = civil::DayNumber(2023, 4, 1), pe = civil::DayNumber(2024, 3, 31);
    const long rs = civil::DayNumber(2023, 7, 1), re = civil::DayNumber(2023, 12, 31);
    const struct {
        long row_start, row_end;
        const char* start;  // null: nothing written
        const char* end;
    } cases[] = {
        {rs, re, "2023-07-01", "2023-12-31"}, {0, re, "2023-04-01", "2023-12-31"}, {rs, 0, "2023-07-01", "2024-03-31"},
        {ps, pe, "2023-04-01", "2024-03-31"}, {0, 0, nullptr, nullptr},
    };
    // The writes are cleared for each case because they accumulate. The name "Row" is a prefix, to
    // which StartDate and EndDate are added.
    for (const auto& c : cases) {
        Library().Clear();
        EXPECT_EQ(WriteCompanyPeriodBox(ps, pe, c.row_start, c.row_end, nullptr, 0, 2, "P", "Row"), -1);
        std::vector<Write> expected;
        if (c.start != nullptr)
            expected = {{"SetTextElement", "P", "RowStartDate", c.start}, {"SetTextElement", "P", "RowEndDate", c.end}};
        EXPECT_EQ(Writes(), expected) << (c.start != nullptr ? c.start : "none");
    }
}

TEST_F(BoxWriters, FullBoxUnfetchedBoxAndNullArrayTakeNothing) {
    // Index 6 is the two-line box 7: successive writes to the same fetched box take its next free
    // line, and the third finds none left.
    EXPECT_EQ(WriteStringBoxByNames("one", boxes_, 6, 1, "P", "E", false, 0), 0);
    EXPECT_EQ(WriteStringBoxByNames("two", boxes_, 6, 1, "P", "E", false, 0), 0);
    EXPECT_EQ(WriteStringBoxByNames("three", boxes_, 6, 1, "P", "E", false, 0), -1);  // two lines only
    EXPECT_EQ(Box(7), "one\ntwo");
    // A zeroed entry stands for a box that was never fetched. It must be refused even with the
    // value forced, and so must a null array.
    TAXI_BOXDATA unfetched[1]{};
    EXPECT_EQ(WriteMoneyBoxByNames(5.0, unfetched, 0, 1, "P", "E", true), -1);
    EXPECT_EQ(WriteMoneyBoxByNames(5.0, nullptr, 0, 1, "P", "E", true), -1);
    EXPECT_EQ(CBoxHelper::Money2Box(5.0, &unfetched[0]), -1);
    // A box fetched anew is filled anew.
    ASSERT_EQ(taxi_getbox(layout_, 7, 0, &boxes_[6]), 0);
    EXPECT_FALSE(taxi_boxwritten(layout_, 7));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(BoxWriters, AnIdWithoutTextIsReportedAndItsWriteDropped) {
    ASSERT_TRUE(CStringTableCTax::GetString(29999).str().empty());
    // Here the element name has no text, in the next call the parent; either one drops the write
    // and adds one error, which makes the two counted below.
    EXPECT_EQ(WriteMoneyBoxById(10.0, nullptr, 0, 2, 30001, 29999, true), -1);
    EXPECT_EQ(WriteStringBoxById("x", nullptr, 0, 2, 29999, 30004, true, 0), -1);
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(kq::Errors().size(), 2u);
    EXPECT_NE(kq::Errors()[0].message.find("29999"), std::string::npos);
    // In mode 1 the box is filled all the same: names are only needed by the electronic return.
    EXPECT_EQ(WriteMoneyBoxById(10.0, boxes_, 0, 1, 30001, 29999, true), 0);
    EXPECT_EQ(Box(1), "10.00");
}

TEST_F(BoxWriters, DetailedReturnByFillModeAndReportingContext) {
    // SetUp left the reporting context at 0, so mode 2 counts as full and detailed by itself; in
    // mode 1 the context decides.
    EXPECT_TRUE(IsFullReturnContext(2));
    EXPECT_TRUE(IsDetailedReturn(2));
    for (int context : {2, 3}) {
        GetConfigInfo()->SetReportingContext(context);
        EXPECT_TRUE(IsFullReturnContext(1)) << context;
        EXPECT_TRUE(IsDetailedReturn(1)) << context;
    }
    for (int context : {0, 1}) {
        GetConfigInfo()->SetReportingContext(context);
        EXPECT_FALSE(IsFullReturnContext(1)) << context;
    }
    // The loop above ended with context 1. Requesting the full return sets 3, and withdrawing the
    // request takes 3 back to 0 but leaves a context of 1 alone.
    SetFullReturnRequested(true);
    EXPECT_EQ(GetConfigInfo()->GetReportingContext(), 3);
    SetFullReturnRequested(false);
    EXPECT_EQ(GetConfigInfo()->GetReportingContext(), 0);
    GetConfigInfo()->SetReportingContext(1);
    SetFullReturnRequested(false);  // a print's own context stays
    EXPECT_EQ(GetConfigInfo()->GetReportingContext(), 1);
}

TEST(ElementTexts, SanitisedPrintableAndDates) {
    // Colons become dashes, semicolons full stops, tabs spaces and pound signs "GBP"; a line break
    // is kept. Literals such as "\xa3" "100" are split because a hex escape would otherwise
    // swallow the digits that follow.
    const struct {
        const char* in;
        const char* out;
    } sanitised[] = {
        {"Costs: \u00a3100; paid", "Costs- GBP100. paid"},
        {"Costs: \xa3" "100", "Costs- GBP100"},       // the old code page's pound sign
        {"\x9c" "5", "GBP5"},
        {"Fa\u00e7ade\t#1 (new) & co@x.uk", "Facade 1 (new) & co@x.uk"},
        {"a\"b<c>%d_e\u2713", "abcde"},
        {"line\nnext", "line\nnext"},
    };
    for (const auto& c : sanitised) EXPECT_EQ(SanitiseElementText(c.in), c.out) << c.in;
    EXPECT_EQ(SanitiseElementText(nullptr), "");
    // This filter is milder: tab, line break and pound sign pass, and just the control characters
    // 0x01 and 0x7f are dropped.
    EXPECT_EQ(KeepPrintableText("a\x01" "b\tc\u00a3\x7f\n"), "ab\tc\u00a3\n");
    EXPECT_EQ(DateToXsdText(0), "");
    EXPECT_EQ(DateToXsdText(civil::DayNumber(2024, 1, 5)), "2024-01-05");
}

TEST(XsdDate, DayNumbersAsXsdDates) {
    // Day number 0 means no date and gives empty text, not the first day of the count.
    EXPECT_EQ(fpw_DATE_VALUE::FromDay(0).xsd_string_value(), "");
    EXPECT_EQ(fpw_DATE_VALUE::FromDay(civil::DayNumber(2000, 2, 29)).xsd_string_value(), "2000-02-29");
    EXPECT_EQ(fpw_DATE_VALUE::FromDay(civil::DayNumber(1999, 12, 1)).xsd_string_value(), "1999-12-01");
}

}  // namespace
