// Descriptions of chart accounts: the client's own chart record, the chart's default record and the chart table.
#include "client_fixture.h"

#include "bustaxaccounts/ChartAccounts.h"
#include "records/client/AccountDescriptionHelper.h"

namespace {

// Runs the description lookups against records that overlap on purpose: account 400 has a text
// from the client, from the chart default and from the chart table, so the text returned shows
// which source answered.
class AccountDescriptionTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar0503.kql", owner, false), kBsOk);
        // The second argument is the record's owner: kClient for the client's own chart record, 0
        // for the chart's default that the clients share.
        ASSERT_EQ(WriteChartAccount(kChart, kClient, 400, 0, "Client motor costs"), kBsOk);
        ASSERT_EQ(WriteChartAccount(kChart, 0, 400, 0, "Motor expenses"), kBsOk);
        ASSERT_EQ(WriteChartAccount(kChart, 0, 410, 0, "Rent and rates"), kBsOk);
        ASSERT_EQ(WriteChartDescription(kChart, 400, "Motor (chart table)"), kBsOk);
        ASSERT_EQ(WriteChartDescription(kChart, 420, "Light and heat"), kBsOk);
        ASSERT_EQ(WriteChartDescription("OTHR", 430, "Other chart only"), kBsOk);
        PrepareClient(kClient, 3);
    }
    void TearDown() override {
        // Closed before the base class removes the data folder. It also covers a test that stops
        // between opening and closing the structure file.
        CloseChartStructure();
        ClientFixture::TearDown();
    }
    void OpenChartStructure() {
        ASSERT_EQ(_btopen(&dvcs_fcb, 0, 0, 1040, 16, GetDBPath(), "dvcsELTD.kql", owner, kBtModeNormal, "test",
                          __LINE__, 1),
                  kBsOk);
        dvcs_open = 1;
    }
    static void CloseChartStructure() {
        // The null check lets the test body and TearDown both call this, since the second call
        // finds the pointer already cleared.
        if (dvcs_fcb != nullptr) _btclose(&dvcs_fcb, "test", __LINE__, 1);
        dvcs_fcb = nullptr;
        dvcs_open = 0;
    }
    std::string Chart(std::int32_t account, const char* chart = kChart, std::size_t width = 61) {
        char out[61];
        // Filled with non-zero bytes so that an empty result counts only if the helper wrote the
        // terminator itself.
        std::memset(out, 'x', sizeof out);
        AccountDescriptionHelper().GetChartAccountDescription(account, out, width, chart);
        return out;
    }
};

TEST_F(AccountDescriptionTest, ChartDescriptionComesFromTheChartStructureThenTheChartTable) {
    struct Case {
        bool structureOpen;
        std::int32_t account;
        const char* chart;
        const char* want;
    };
    const Case cases[] = {
        {true, 400, kChart, "Client motor costs"},      // the client's own record of the open structure file
        {true, 410, kChart, ""},                         // the client has no record: the chart table has none
        {true, 420, kChart, "Light and heat"},           // the chart table
        {false, 400, kChart, "Motor expenses"},          // structure file not open: the chart's default record
        {false, 410, kChart, "Rent and rates"},
        {false, 420, kChart, "Light and heat"},
        {false, 430, kChart, ""},                        // another chart's description is not taken
        {false, 430, "OTHR", "Other chart only"},
        {false, 0, kChart, ""},                          // account numbers below 1 give nothing
        {true, -5, kChart, ""},
    };
    for (const Case& c : cases) {
        if (c.structureOpen) OpenChartStructure();
        EXPECT_EQ(Chart(c.account, c.chart), c.want) << "account " << c.account << (c.structureOpen ? " open" : "");
        CloseChartStructure();
    }
}

TEST_F(AccountDescriptionTest, ChartDescriptionIsCutToTheBuffer) {
    // The width counts the terminator, so 5 leaves four bytes of text: "Rent and rates" becomes
    // "Rent".
    EXPECT_EQ(Chart(410, kChart, 5), "Rent");
    ASSERT_EQ(WriteChartAccount(kChart, 0, 440, 0, "Café £ costs"), kBsOk);
    EXPECT_EQ(Chart(440, kChart, 5), "Caf");  // "é" does not fit whole in the last byte left
}

TEST_F(AccountDescriptionTest, AccountDescriptionOfTheLoadedClient) {
    const BT_ORBA_ACCOUNT own{400, 0, 0, 0};
    const BT_ORBA_ACCOUNT shared{410, 0, 0, 0};
    const BT_ORBA_ACCOUNT none{999, 0, 0, 0};
    AccountDescriptionHelper helper;
    EXPECT_EQ(helper.GetAccountDescriptionString(&own), "Client motor costs");
    // The structure file is not open here, so account 410, which has no record of the client's
    // own, falls back to the chart's default. With that file open the same account gives an empty
    // text in the table above.
    EXPECT_EQ(helper.GetAccountDescriptionString(&shared), "Rent and rates");
    EXPECT_EQ(helper.GetAccountDescriptionString(&none), "");
    // Starts with old text to prove that a failed lookup empties the buffer as well as returning
    // false.
    char out[61] = "stale";
    EXPECT_FALSE(helper.GetAccountDescription(&none, out));
    EXPECT_STREQ(out, "");
}

}  // namespace
