// ctax plays the practice manager: a new data folder has its client-services link on, an older one gets it at its
// next import, so the company number and address of the practice file reach the company information page and the
// return without anything keyed. Clients are found by id whatever the case, as the import matches them.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

class ClientLinkTest : public DataFolderTest {
protected:
    // Opens the company information page of a demo client, checks what it shows and leaves it without a change.
    void ExpectPageShows(const std::string& id, const std::string& number, const std::vector<std::string>& address) {
        std::string script = "menu 19000\nexpect form Company Information\nexpect field Company registration number = " +
                             number + "\n";
        for (size_t i = 0; i < address.size(); ++i)
            if (!address[i].empty())
                script += "expect field Address line " + std::to_string(i + 1) + " = " + address[i] + "\n";
        script += "cancel\nleave\n";
        const fs::path transcript = Write(id + ".txt", "");
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --script " + Q(Write(id + ".key", script)) +
                              " --transcript " + Q(transcript));
        EXPECT_EQ(r.code, 0) << id << ": " << r.err << Slurp(transcript);
    }
    void ExpectReturnHolds(const std::string& id, const std::string& number, const std::vector<std::string>& address) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        ASSERT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out);
        ASSERT_FALSE(j["ctaps"].empty()) << id;
        for (const json& ctap : j["ctaps"]) {
            const json& ci = ctap["return_company_information"];
            EXPECT_EQ(ci["registration_number"], number) << id;
            ASSERT_EQ(ci["address"].size(), 6u) << id;
            for (size_t i = 0; i < address.size(); ++i) EXPECT_EQ(ci["address"][i], address[i]) << id << " line " << i;
        }
    }
};

TEST_F(ClientLinkTest, TheDemoCompaniesNumberAndAddressReachThePageAndTheReturn) {
    EXPECT_NE(Slurp(dir_ / "KQ.INI").find("CLIENTSERVICES=1"), std::string::npos);
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = json::parse(Slurp(Demo()));
    int checked = 0;
    for (const json& c : demo["clients"]) {
        const std::string id = c["id"];
        const std::vector<std::string> address = c["address"];
        ExpectPageShows(id, c["company_number"], address);
        ExpectReturnHolds(id, c["company_number"], address);
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(demo["clients"].size()));
}

// A data folder made before the link was turned on by `ctax init` gets it at its next import; one turned off on
// purpose stays off.
TEST_F(ClientLinkTest, AnOlderDataFolderGetsTheLinkAtItsNextImport) {
    {
        std::ofstream ini(dir_ / "KQ.INI", std::ios::trunc);
        ini << "[CTAX]\nPOSTINGPATH=postings\n";
    }
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
    EXPECT_NE(Slurp(dir_ / "KQ.INI").find("CLIENTSERVICES=1"), std::string::npos);
    ExpectReturnHolds("BRIDGE02", "07654321", {"12 Canal Street", "Manchester", "", "", "", "M1 3HE"});

    {
        std::ofstream ini(dir_ / "KQ.INI", std::ios::trunc);
        ini << "[CTAX]\nPOSTINGPATH=postings\n[PRACTICE]\nCLIENTSERVICES=0\n";
    }
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
    EXPECT_NE(Slurp(dir_ / "KQ.INI").find("CLIENTSERVICES=0"), std::string::npos);
    ExpectReturnHolds("BRIDGE02", "", {"", "", "", "", "", ""});
}

// An address the practice file no longer gives is not kept: the return shows none.
TEST_F(ClientLinkTest, AReimportWithoutAnAddressLeavesNone) {
    const char* const with = R"({"clients": [{"id": "ADDR01", "name": "Address Ltd", "company_number": "01234567",
        "address": ["1 High Street", "York", "", "", "", "YO1 1AA"],
        "accounts": [{"number": 4000, "description": "Sales"}],
        "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"4000": 1000}}]}]})";
    const char* const without = R"({"clients": [{"id": "addr01", "name": "Address Ltd",
        "accounts": [{"number": 4000, "description": "Sales"}],
        "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"4000": 1000}}]}]})";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("with.json", with))).code, 0);
    ExpectReturnHolds("ADDR01", "01234567", {"1 High Street", "York", "", "", "", "YO1 1AA"});
    // The same client, its id written in lower case: replaced, not added.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("without.json", without))).code, 0);
    EXPECT_EQ(json::parse(Ctax("clients " + Q(dir_) + " --json").out).size(), 1u);
    ExpectReturnHolds("addr01", "", {"", "", "", "", "", ""});
}

TEST_F(ClientLinkTest, ComputeAndRunFindAClientWhateverTheCaseOfItsId) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    for (const char* id : {"acme01", "Acme01", "ACME01"}) {
        const Result compute = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        ASSERT_EQ(compute.code, 0) << id << ": " << compute.err;
        EXPECT_EQ(json::parse(compute.out)["client"], "ACME01") << id;
        EXPECT_EQ(Ctax("run " + Q(dir_) + " --client " + id).code, 0) << id;
    }
    const Result unknown = Ctax("compute " + Q(dir_) + " --client ACME0");
    EXPECT_NE(unknown.code, 0);
    EXPECT_NE(unknown.err.find("no client \"ACME0\""), std::string::npos) << unknown.err;
}

}  // namespace
