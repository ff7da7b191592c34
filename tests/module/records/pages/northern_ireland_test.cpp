// Northern Ireland: the whole-company record refreshed from the return record, the splits as stored.
#include "issue_pages_fixture.h"

#include <cstring>

#include "records/pages/return/NorthernIrelandDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"

namespace {

class NorthernIrelandRecords : public ReliefPagesFixture {
protected:
    void Load(int year) {
        LoadCTAPs(Day(year, 1, 1), Day(year, 12, 31), {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(year, 1, 1)));
    }
    static double Figure(int split, int amount) {
        double v = 0;
        std::memcpy(&v, Return(6).northern_ireland.trading[split].data + (amount - 1) * 8, sizeof v);
        return v;
    }
    static bool Has(std::uint32_t sequence, NorthernIrelandRecord* record) {
        NorthernIrelandFieldMap map(*record);
        return ReadTypedPageRecord(kNorthernIrelandRecordType, 6, sequence, map.Rows(), "test") == 0;
    }
};

TEST_F(NorthernIrelandRecords, WithoutSplitsTheRestOfTheUKIsTheWholeCompany) {
    Load(2021);
    Return(6).income.a.TradingProfits = 5000;
    Return(6).deductions_and_reliefs.GroupRelief = 700;
    ASSERT_EQ(ReadNorthernIreland(6, true), 1);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 5000);
    EXPECT_DOUBLE_EQ(Figure(2, 1), 5000);
    EXPECT_DOUBLE_EQ(Figure(0, 25), 700);  // field 13525 is amount 25
    EXPECT_DOUBLE_EQ(Figure(1, 1), 0);
    EXPECT_EQ(Return(6).northern_ireland.spare[kNorthernIrelandSplitFoundAt], 0);
    NorthernIrelandRecord stored{};
    ASSERT_TRUE(Has(0, &stored));
    EXPECT_DOUBLE_EQ(stored.amounts1[0], 5000);

    // Split records stored by the split screen are kept apart; a later change shows at the next read.
    NorthernIrelandRecord ni{};
    ni.amounts1[0] = 1000;
    NorthernIrelandRecord uk{};
    uk.amounts1[0] = 4000;
    {
        NorthernIrelandFieldMap m1(ni);
        ASSERT_EQ(WriteTypedPageRecord(kNorthernIrelandRecordType, 6, 1, m1.Rows(), "test"), 0);
        NorthernIrelandFieldMap m2(uk);
        ASSERT_EQ(WriteTypedPageRecord(kNorthernIrelandRecordType, 6, 2, m2.Rows(), "test"), 0);
    }
    Return(6).income.a.TradingProfits = 6000;
    ASSERT_EQ(ReadNorthernIreland(6, false), 1);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 5000) << "a loaded block is kept until forced";
    ASSERT_EQ(ReadNorthernIreland(6, true), 1);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 6000);
    EXPECT_DOUBLE_EQ(Figure(1, 1), 1000);
    EXPECT_DOUBLE_EQ(Figure(2, 1), 4000);
    EXPECT_EQ(Return(6).northern_ireland.spare[kNorthernIrelandSplitFoundAt], 1);
}

// The whole company's totals are the main return's boxes, so that page G's totals are the boxes they split: net
// trading profits (box 165), the total profits before the losses and deficits brought forward against them (box 235
// + 225 + 230 = 20,000 + 1,500 + 500 = 22,000) and the non-trading part of those (22,000 - 18,000 = 4,000), box 235,
// the total of deductions (295), the profits before donations and group relief (300) and the chargeable profits
// (315). Writing a split stores both splits and the answers on the whole-company record, whose figures stay the
// return's.
TEST_F(NorthernIrelandRecords, TheWholeCompanysTotalsAreTheReturnsBoxesAndTheSplitIsStoredWithItsAnswers) {
    Load(2021);
    CT600Struct& r = Return(6);
    r.income.a.TradingProfits = 20000;
    r.income.a.TradingLossesBroughtForward = 2000;
    r.income.a.NetTradingProfits = 18000;
    r.income.b.LossesAgainstInvestmentIncome = 1500;
    r.income.b.NonTradeDeficitsBroughtForward = 500;
    r.income.b.ProfitsBeforeOtherDeductions = 20000;
    r.deductions_and_reliefs.TotalDeductionsAndReliefs = 3000;
    r.deductions_and_reliefs.ProfitsBeforeChargesAndGroupRelief = 17000;
    r.deductions_and_reliefs.profits = 16000;
    ::NorthernIrelandRecords records;
    ASSERT_TRUE(ReadNorthernIrelandRecords(6, &records));
    const struct {
        int item;
        double amount;
    } expected[] = {{0, 20000}, {1, 2000}, {3, 18000}, {4, 4000}, {5, 22000}, {6, 1500}, {7, 500},
                    {8, 20000}, {21, 3000}, {22, 17000}, {26, 16000}};
    for (const auto& e : expected)
        EXPECT_DOUBLE_EQ(NorthernIrelandItemAmount(records.company, e.item), e.amount) << e.item;

    SetNorthernIrelandItemAmount(records.northern_ireland, 0, 5000);
    SetNorthernIrelandItemAmount(records.rest_of_uk, 0, 15000);
    records.company.flags[1] = 1;  // pre-commencement assets
    SetNorthernIrelandItemAmount(records.company, 0, 1);  // not stored: the whole company is the return's
    ASSERT_TRUE(WriteNorthernIrelandSplit(6, records));
    ASSERT_EQ(ReadNorthernIreland(6, true), 1);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 20000);
    EXPECT_DOUBLE_EQ(Figure(1, 1), 5000);
    EXPECT_DOUBLE_EQ(Figure(2, 1), 15000);
    EXPECT_EQ(r.northern_ireland.spare[kNorthernIrelandFlagsAt + 2], 1);
    EXPECT_EQ(r.northern_ireland.spare[kNorthernIrelandFlagsAt + 0], 0);
    EXPECT_EQ(r.northern_ireland.has_data, 1);

    // The split keyed back to nothing for Northern Ireland holds no Northern Ireland figures.
    SetNorthernIrelandItemAmount(records.northern_ireland, 0, 0);
    SetNorthernIrelandItemAmount(records.rest_of_uk, 0, 20000);
    ASSERT_TRUE(WriteNorthernIrelandSplit(6, records));
    ASSERT_EQ(ReadNorthernIreland(6, true), 1);
    EXPECT_DOUBLE_EQ(Figure(1, 1), 0);
    EXPECT_EQ(r.northern_ireland.has_data, 0);
}

TEST_F(NorthernIrelandRecords, CTAPBeforeTheVersionThreeReturnWritesNoRecord) {
    Load(2014);
    Return(6).income.a.TradingProfits = 5000;
    ASSERT_EQ(ReadNorthernIreland(6, true), 1);
    EXPECT_DOUBLE_EQ(Figure(0, 1), 0);
    NorthernIrelandRecord stored{};
    EXPECT_FALSE(Has(0, &stored));
}

}  // namespace
