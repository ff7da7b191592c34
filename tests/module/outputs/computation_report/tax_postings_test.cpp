// The corporation tax handed to the client account: the 33-byte rows of one CTAP or of every CTAP, the amount
// before and after tax already paid, the due date, the end row, and the hand-over the client account keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../records/pages/pages_fixture.h"
#include "outputs/computation_report/TaxPostings.h"
#include "outputs/computation_report/basic/BasicComputation.h"
#include "practice/links.h"

namespace {

// The tests put tax figures on the return record of a CTAP, have the postings written to the
// client account, and read back the bytes that the practice link recorded. Record fetches the
// return record and dates it, WriteTaxPostingsToClientAccount packs and hands over the rows, and
// HandedOver with Unpack turns the recorded block back into fields. The call log is shared between
// tests, so it is emptied on both sides of each one. A CTAP must be loaded before its record can
// be asked for.
struct Row {
    std::uint8_t type;
    std::uint32_t end;
    std::uint32_t due;
    double amount;
    double second;
    double ringFence;
};

// The fields are copied out with memcpy because the one-byte type leaves the rest at unaligned
// offsets 1, 5, 9, 17 and 25. The end row is returned like any other, as a row of zeros, so a
// block with one posting gives two rows.
std::vector<Row> Unpack(const std::vector<std::uint8_t>& bytes) {
    std::vector<Row> rows;
    // A row is 1 + 4 + 4 + 8 + 8 + 8 = 33 bytes, and the bound leaves out a tail shorter than
    // that.
    for (std::size_t at = 0; at + 33 <= bytes.size(); at += 33) {
        Row r{};
        r.type = bytes[at];
        std::memcpy(&r.end, &bytes[at + 1], 4);
        std::memcpy(&r.due, &bytes[at + 5], 4);
        std::memcpy(&r.amount, &bytes[at + 9], 8);
        std::memcpy(&r.second, &bytes[at + 17], 8);
        std::memcpy(&r.ringFence, &bytes[at + 25], 8);
        rows.push_back(r);
    }
    return rows;
}

class TaxPostingsTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        // Emptied after the base set-up, so that a test sees only the calls made from its own body
        // on.
        practice::ClearLinkCalls();
    }
    void TearDown() override {
        practice::ClearLinkCalls();
        PagesFixture::TearDown();
    }
    // The end date is set here because the row's end and due date are checked against it. A code
    // without a record gives null and changes nothing.
    static CT600Struct* Record(std::int32_t code, long end) {
        CT600Struct* r = GetCT600StructForCTAP(code);
        if (r != nullptr) r->company_information.ctap_end.SetDay(static_cast<std::int32_t>(end));
        return r;
    }
    // The list the client account received last.
    static std::vector<std::uint8_t> HandedOver() {
        // Stays empty when nothing was handed over, which differs from the 33 zero bytes of an end
        // row on its own.
        std::vector<std::uint8_t> last;
        for (const PracticeLinkCall& c : practice::LinkCalls())
            if (c.function == "WritePostingsToClientAccount") last = c.block;
        return last;
    }
};

TEST_F(TaxPostingsTest, OneCTAPHandsOverItsRowAndTheEndRow) {
    LoadOneCTAP();
    CT600Struct* r = Record(6, Day(2021, 12, 31));
    ASSERT_NE(r, nullptr);
    r->reconciliation.TaxPayable = 19000.0;
    WriteTaxPostingsToClientAccount(&g_CTaxCurrency, 6);
    const std::vector<std::uint8_t> bytes = HandedOver();
    ASSERT_EQ(bytes.size(), 66u);
    const std::vector<Row> rows = Unpack(bytes);
    EXPECT_EQ(rows[0].type, 15);
    EXPECT_EQ(rows[0].end, static_cast<std::uint32_t>(Day(2021, 12, 31)));
    // Nine months after 31 December 2021 is 30 September 2022, and the tax is due the day after.
    EXPECT_EQ(rows[0].due, static_cast<std::uint32_t>(Day(2022, 10, 1)));
    EXPECT_EQ(rows[0].amount, 19000.0);
    EXPECT_EQ(rows[0].second, 0.0);
    EXPECT_EQ(rows[0].ringFence, 0.0);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 33, bytes.end()), std::vector<std::uint8_t>(33, 0));
    // The client account keeps what it was handed in the data folder.
    const std::vector<ClientAccountHandOver> kept = practice::ReadClientAccountHandOvers(GetDBPath());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rows, bytes);
    const std::uint32_t clientNo = g_CTaxCurrency.client_ref.client_no;
    EXPECT_EQ(kept[0].client_no, clientNo);
}

TEST_F(TaxPostingsTest, WithTaxAlreadyPaidTheAmountIsWhatIsOutstandingLessWhatIsOverpaid) {
    LoadOneCTAP();
    CT600Struct* r = Record(6, Day(2021, 12, 31));
    // Only a paid amount above zero brings in the other two figures: 5000 paid posts 14000 - 0,
    // and 25000 paid posts 0 - 6000 = -6000. With 0 or -1 paid the outstanding 4000 or 7 is
    // ignored and the whole 19000 is posted.
    const struct {
        double paid, outstanding, overpaid, posted;
    } cases[] = {{0.0, 4000.0, 0.0, 19000.0}, {5000.0, 14000.0, 0.0, 14000.0}, {25000.0, 0.0, 6000.0, -6000.0},
                 {-1.0, 7.0, 0.0, 19000.0}};
    for (const auto& c : cases) {
        r->reconciliation.TaxPayable = 19000.0;
        r->reconciliation.TaxAlreadyPaid = c.paid;
        r->reconciliation.TaxOutstanding = c.outstanding;
        r->reconciliation.TaxOverpaid = c.overpaid;
        // The rows are taken before packing, and the end row is not among them, so one CTAP gives
        // one row here against two in the block handed over.
        const std::vector<TaxPostingRow> rows = BuildTaxPostingRows(&g_CTaxCurrency, 6);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].amount, c.posted) << c.paid;
    }
}

TEST_F(TaxPostingsTest, EveryCTAPInOrderAndTheEndRowAloneWithoutOne) {
    LoadTwoCTAPs();
    Record(6, Day(2021, 12, 31))->reconciliation.TaxPayable = 100.0;
    Record(7, Day(2022, 6, 30))->reconciliation.TaxPayable = 50.0;
    // CTAP 0 asks for every CTAP of the client, where 6 or 7 would ask for one.
    WriteTaxPostingsToClientAccount(&g_CTaxCurrency, 0);
    std::vector<Row> rows = Unpack(HandedOver());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].amount, 100.0);
    EXPECT_EQ(rows[1].amount, 50.0);
    EXPECT_EQ(rows[1].end, static_cast<std::uint32_t>(Day(2022, 6, 30)));
    EXPECT_EQ(rows[1].due, static_cast<std::uint32_t>(Day(2023, 4, 1)));  // 30 June: 31 March, its month's end, and a day
    EXPECT_EQ(rows[2].type, 0);

    // A code without a return record, and a client record without its period: the end row alone.
    WriteTaxPostingsToClientAccount(&g_CTaxCurrency, 13);
    EXPECT_EQ(HandedOver(), std::vector<std::uint8_t>(33, 0));
    CAccountPeriod* period = g_CTaxCurrency.account_period;
    g_CTaxCurrency.account_period = nullptr;
    WriteTaxPostingsToClientAccount(&g_CTaxCurrency, 0);
    // Put back before the check, so that whatever runs next finds the client record complete.
    g_CTaxCurrency.account_period = period;
    EXPECT_EQ(HandedOver(), std::vector<std::uint8_t>(33, 0));
}

TEST_F(TaxPostingsTest, ThePrintedComputationPostsThroughTheClientAccount) {
    LoadOneCTAP();
    Record(6, Day(2021, 12, 31))->reconciliation.TaxPayable = 250.0;
    ASSERT_TRUE(GetTaxPostingsWriter().WriteCTAP(&g_CTaxCurrency, 6));
    const std::vector<Row> rows = Unpack(HandedOver());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].amount, 250.0);
    // The call ran with the client account module's instance current, and the instance is given back after.
    const PracticeLinkCall& call = practice::LinkCalls().back();
    EXPECT_NE(call.instance, nullptr);
    EXPECT_NE(call.instance, kq_getinstance());
}

}  // namespace
