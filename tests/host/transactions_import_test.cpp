// Client transactions in the practice file: validated with the rest of the file, written to the client
// transactions table, replaced with the client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Practice.h"
#include "base/datafolder.h"
#include "records/client/ClientTransactions.h"
#include "ctax_runner.h"
#include "recordstore/kqhelpers.h"

namespace {

using namespace ctaxtest;

class TransactionsImportTest : public DataFolderTest {
protected:
    void TearDown() override {
        // The write test below points kq at dir_, a setting that outlasts the test body, so it is
        // cleared before the base class tears the folder down.
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // The argument is spliced in as raw JSON, so a case can pass a value of the wrong shape such
    // as {} or [1]. The one client sits at index 0, which is why the expected paths start with
    // $.clients[0].
    static std::string Practice(const std::string& transactions) {
        return R"({"clients": [{"id": "PAY01", "name": "Payer Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
            "periods": [{"start": "2023-01-01", "end": "2023-12-31"}],
            "transactions": )" +
               transactions + "}]}";
    }
};

TEST_F(TransactionsImportTest, BadTransactionsAreRefusedWithTheirPathAndChangeNothing) {
    // The demo goes in first so that a refused import has existing data it could have disturbed.
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string good = R"({"type": 17, "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": 100})";
    struct Case {
        const char* name;
        std::string transactions;
        std::string expected;
    };
    // Each case breaks one thing and keeps the rest valid, so the message can only come from that
    // fault. 0 and 256 lie just outside the range 1 to 255. A missing field is reported at its
    // object's path, a bad value at the field's own. The text amount follows a good entry, so its
    // path must say [1].
    const Case cases[] = {
        {"not a list", "{}", "$.clients[0].transactions: must be a list"},
        {"not an object", "[1]", "$.clients[0].transactions[0]: must be an object"},
        {"no date", R"([{"type": 17, "ctap_end": "2023-12-31", "amount": 100}])",
         "$.clients[0].transactions[0]: missing field \"date\""},
        {"type 0", R"([{"type": 0, "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": 1}])",
         "$.clients[0].transactions[0].type: must be from 1 to 255"},
        {"type 256", R"([{"type": 256, "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": 1}])",
         "$.clients[0].transactions[0].type: must be from 1 to 255"},
        {"a text type", R"([{"type": "17", "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": 1}])",
         "$.clients[0].transactions[0].type: must be a whole number"},
        {"a text amount", "[" + good + R"(, {"type": 17, "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": "1"}])",
         "$.clients[0].transactions[1].amount: must be an amount"},
        {"a bad key date", R"([{"type": 17, "date": "2023-07-14", "ctap_end": "2023-13-31", "amount": 1}])",
         "$.clients[0].transactions[0].ctap_end: not a date (YYYY-MM-DD)"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, Practice(c.transactions), c.expected);
}

TEST_F(TransactionsImportTest, TransactionsAreWrittenAndReplacedWithTheClient) {
    const fs::path first = Write("first.json", Practice(R"([
        {"type": 15, "date": "2023-07-14", "ctap_end": "2023-12-31", "amount": 50},
        {"type": 18, "date": "2023-10-14", "ctap_end": "2023-12-31", "amount": 2500.55}])"));
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(first)).code, 0);
    // The import got its folder as an argument; the direct reads below take none, so it has to be
    // set before them.
    kq::SetDataFolder(dir_.string());
    const std::uint32_t number = host::ListClients().at(0).client_no;
    // Rows are keyed by client number, not by the id PAY01. The demo is not imported here and the
    // file has one client, so entry 0 is that client.
    const PMCO_INT_REF key{kClientKindCompany, number};
    long end = 0;
    // Rows are looked up by the day number of ctap_end, which both entries share, not by their own
    // dates.
    ASSERT_TRUE(host::ParseIsoDate("2023-12-31", &end));
    std::vector<ClientTransaction> rows;
    CollectClientTransactions(key, static_cast<std::uint32_t>(end), rows, 1);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].type, 15);
    EXPECT_EQ(rows[1].type, 18);
    EXPECT_DOUBLE_EQ(rows[1].amount, 2500.55);
    // Type 18 alone answers this, as 15 lies outside 16 to 20.
    EXPECT_TRUE(ClientHasTransactionOfTypes16To20(key, static_cast<std::uint32_t>(end)));

    // Importing the client again replaces its transactions.
    const fs::path second = Write("second.json", Practice("[]"));
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(second)).code, 0);
    // Emptied so that the check below sees only what the second read finds.
    rows.clear();
    CollectClientTransactions(key, static_cast<std::uint32_t>(end), rows, 1);
    EXPECT_TRUE(rows.empty());
}

}  // namespace
