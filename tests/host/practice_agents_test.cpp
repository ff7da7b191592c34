// The practice's agents through the import: what is refused, what a client's agent reads back as, and how a
// re-import changes it.
#include <gtest/gtest.h>

#include <string>

#include "Practice.h"
#include "base/datafolder.h"
#include "ctax_runner.h"
#include "practice/agent.h"
#include "recordstore/btrieve.h"

namespace {

using namespace ctaxtest;

class PracticeAgentsTest : public DataFolderTest {
protected:
    void TearDown() override {
        recordstore::CloseIdleFiles();
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // A practice file of one client (with `client` added to its fields) and the `rest` of the practice's fields.
    static std::string File(const std::string& client, const std::string& rest) {
        return R"({"clients": [{"id": "AGT01", "name": "Agented Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
            "periods": [{"start": "2023-01-01", "end": "2023-12-31"}])" +
               client + "}]" + rest + "}";
    }
    void Import(const std::string& text) {
        const fs::path file = Write("practice.json", text);
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The client's agent as the module's side reads it: status, the agent block's lines and the GUID.
    struct Seen {
        int status = -1;
        std::vector<std::string> lines;
        std::string guid, email, main_email;
    };
    Seen Agent() {
        recordstore::CloseIdleFiles();  // another process wrote the files
        kq::SetDataFolder(dir_.string());
        host::ClientSummary client;
        EXPECT_TRUE(host::FindClient("AGT01", &client));
        const PM_AGENT agent(PMCO_INT_REF{kClientKindCompany, client.client_no});
        PM_AGENT_DTLS details;
        DVARADDR_ADDRESS address;
        Seen s;
        s.status = agent.get_details(&details);
        EXPECT_EQ(agent.get_address(&address), s.status);
        EXPECT_EQ(agent.get_main_Email(&s.main_email), s.status);
        s.lines = PmAgentBlockLines(details, address);
        s.guid = PmFieldText(details.guid, sizeof details.guid);
        s.email = PmFieldText(details.email, sizeof details.email);
        recordstore::CloseIdleFiles();
        return s;
    }
};

const std::string kSmiths = R"(, "agents": [{"id": 5, "name": "Smith & Sons <UK>", "address": ["1 High St", "", "Leeds",
    "", "", "LS1 1AA"], "guid": "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "email": "", "main_email": "office@smiths.example"}])";

TEST_F(PracticeAgentsTest, AgentsAndTheClientsChoiceAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::string client, rest, expected;
    };
    const Case cases[] = {
        {"agents not a list", "", R"(, "agents": {})", "$.agents: must be a list"},
        {"id 0", "", R"(, "agents": [{"id": 0, "name": "A"}])", "$.agents[0].id: must be from 1 to 2147483647"},
        {"no name", "", R"(, "agents": [{"id": 1}])", "$.agents[0]: missing field \"name\""},
        {"the same id twice", "", R"(, "agents": [{"id": 2, "name": "A"}, {"id": 2, "name": "B"}])",
         "$.agents[1].id: duplicate agent id 2"},
        {"a name of 41 characters", "", R"(, "agents": [{"id": 1, "name": ")" + std::string(41, 'n') + R"("}])",
         "$.agents[0].name: is longer than 40 characters"},
        {"a postcode of 11 characters", "",
         R"(, "agents": [{"id": 1, "name": "A", "address": ["", "", "", "", "", "AB12 3CDEFG"]}])",
         "$.agents[0].address[5]: is longer than 10 characters"},
        {"seven address lines", "",
         R"(, "agents": [{"id": 1, "name": "A", "address": ["1", "2", "3", "4", "5", "6", "7"]}])",
         "$.agents[0].address: must be a list of at most 6 lines"},
        {"a GUID no file may be named after", "", R"(, "agents": [{"id": 1, "name": "A", "guid": "../x"}])",
         "$.agents[0].guid: 1 to 64 letters"},
        {"a misspelt field", "", R"(, "agents": [{"id": 1, "name": "A", "e_mail": "a@b"}])",
         "$.agents[0].e_mail: unknown field"},
        {"a client's agent of id 0", R"(, "agent": 0)", "", "$.clients[0].agent: must be from 1 to 2147483647"},
        {"a client's agent as text", R"(, "agent": "5")", kSmiths, "$.clients[0].agent:"},
        {"an agent the practice does not have", R"(, "agent": 6)", kSmiths,
         "$.clients[0].agent: agent 6 is neither in agents nor kept in the data folder"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, File(c.client, c.rest), c.expected);
}

TEST_F(PracticeAgentsTest, TheImportSetsTheClientsAgentAndARe_importChangesOrRemovesIt) {
    Import(File("", kSmiths));
    EXPECT_EQ(Agent().status, kPmAgentNone);  // the practice has an agent, the client none

    Import(File(R"(, "agent": 5)", kSmiths));
    Seen s = Agent();
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Smith & Sons <UK>", "1 High St", "Leeds", "LS1 1AA"}));
    EXPECT_EQ(s.guid, "{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    EXPECT_EQ(s.email, "");
    EXPECT_EQ(s.main_email, "office@smiths.example");

    // An agent kept from an earlier import may be named without listing it again; its details stay.
    Import(File(R"(, "agent": 5)", ""));
    s = Agent();
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.lines.front(), "Smith & Sons <UK>");

    // The agent's new details reach the client.
    Import(File(R"(, "agent": 5)", R"(, "agents": [{"id": 5, "name": "Smith Partners LLP"}])"));
    s = Agent();
    ASSERT_EQ(s.status, 0);
    EXPECT_EQ(s.lines, (std::vector<std::string>{"Smith Partners LLP"}));
    EXPECT_EQ(s.main_email, "");

    // A client the file gives no agent has none.
    Import(File("", ""));
    EXPECT_EQ(Agent().status, kPmAgentNone);
}

}  // namespace
