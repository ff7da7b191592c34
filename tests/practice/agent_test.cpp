// The practice manager's agents: what a client's agent reads back as, the agent block's lines, and what the writers
// refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../base/base_test_folder.h"
#include "bustax/datafile.h"
#include "practice/agent.h"
#include "recordstore/btrieve.h"

namespace {

// A client gets its agent in two steps: WritePmAgent stores the agent under its id, then
// SetClientPmAgent ties the client to that id. Read then fetches the result through a PM_AGENT, so
// a test can stop after either step and see what a client has at that point.
class PmAgentTest : public DataFolderTest {};

constexpr PMCO_INT_REF kClient{kClientKindCompany, 7};
// Differs from kClient in the number alone, so a lookup that went by the kind would find the wrong
// client's agent.
constexpr PMCO_INT_REF kOtherClient{kClientKindCompany, 8};

PmAgentSpec Smiths() {
    PmAgentSpec a;
    a.agent_id = 3;
    a.name = "Smith & Sons <Accountants>";
    a.address = {"1 High Street", "", "Leeds", "West Yorkshire", "", "LS1 1AA"};
    a.guid = "{0F8FAD5B-D9CB-469F-A165-70867728950E}";
    a.email = "returns@smiths.example";
    a.main_email = "office@smiths.example";
    return a;
}

// Reads every part of the client's agent into records that start out dirty, so that zeroing is seen.
struct ReadBack {
    int details_status, address_status, email_status;
    PM_AGENT_DTLS details;
    DVARADDR_ADDRESS address;
    std::string main_email;
};
ReadBack Read(const PMCO_INT_REF& client) {
    ReadBack r{};
    std::memset(&r.details, 0x5A, sizeof r.details);
    std::memset(&r.address, 0x5A, sizeof r.address);
    r.main_email = "stale";
    // The object is made anew on each call, so a Read after a change does not lean on what an
    // earlier one fetched.
    const PM_AGENT agent(client);
    r.details_status = agent.get_details(&r.details);
    r.address_status = agent.get_address(&r.address);
    r.email_status = agent.get_main_Email(&r.main_email);
    return r;
}

// Compares raw bytes, so a record counts as zeroed only if the whole of it was cleared, including
// what follows the end of a text.
bool AllZero(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

// Without a usable agent, the three reads have to give the same status and leave nothing in their
// output. The status is passed in because no agent chosen and a chosen agent that is gone are told
// apart by it alone.
void ExpectNoAgent(const ReadBack& r, int status) {
    EXPECT_EQ(r.details_status, status);
    EXPECT_EQ(r.address_status, status);
    EXPECT_EQ(r.email_status, status);
    EXPECT_TRUE(AllZero(&r.details, sizeof r.details));
    EXPECT_TRUE(AllZero(&r.address, sizeof r.address));
    EXPECT_TRUE(r.main_email.empty());
}

TEST_F(PmAgentTest, AClientWithoutAnAgentReadsZeroedRecords) {
    ExpectNoAgent(Read(kClient), kPmAgentNone);  // no files at all
    std::string error;
    ASSERT_TRUE(WritePmAgent(Smiths(), &error)) << error;
    ExpectNoAgent(Read(kClient), kPmAgentNone);  // agents, but none set for the client
    ASSERT_TRUE(SetClientPmAgent(kOtherClient, 3, &error)) << error;
    ExpectNoAgent(Read(kClient), kPmAgentNone);  // another client's agent is not this one's
}

TEST_F(PmAgentTest, TheClientsAgentReadsBackWhole) {
    std::string error;
    ASSERT_TRUE(WritePmAgent(Smiths(), &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(kClient, 3, &error)) << error;
    const ReadBack r = Read(kClient);
    // The texts below mean nothing if this read failed, so the test stops here.
    ASSERT_EQ(r.details_status, 0);
    EXPECT_EQ(r.address_status, 0);
    EXPECT_EQ(r.email_status, 0);
    EXPECT_STREQ(r.details.name, "Smith & Sons <Accountants>");
    EXPECT_STREQ(r.details.guid, "{0F8FAD5B-D9CB-469F-A165-70867728950E}");
    EXPECT_STREQ(r.details.email, "returns@smiths.example");
    EXPECT_EQ(r.details.agent_id, 3u);
    EXPECT_EQ(r.main_email, "office@smiths.example");
    EXPECT_STREQ(r.address.line1, "1 High Street");
    EXPECT_STREQ(r.address.line2, "");
    EXPECT_STREQ(r.address.line3, "Leeds");
    EXPECT_STREQ(r.address.line4, "West Yorkshire");
    EXPECT_STREQ(r.address.line5, "");
    EXPECT_STREQ(r.address.line6, "LS1 1AA");
    // The block leaves the empty lines out and keeps the order.
    EXPECT_EQ(PmAgentBlockLines(r.details, r.address),
              (std::vector<std::string>{"Smith & Sons <Accountants>", "1 High Street", "Leeds", "West Yorkshire",
                                        "LS1 1AA"}));
}

TEST_F(PmAgentTest, ReplacingAnAgentOrTheClientsChoiceIsSeenAndZeroTakesItAway) {
    std::string error;
    PmAgentSpec other = Smiths();
    other.agent_id = 9;
    other.name = "Jones \xC2\xA3 Co";  // a pound sign is two bytes of UTF-8
    other.address = {"2 Low Road"};
    other.email.clear();
    ASSERT_TRUE(WritePmAgent(Smiths(), &error)) << error;
    ASSERT_TRUE(WritePmAgent(other, &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(kClient, 3, &error)) << error;
    // The second choice replaces the first: a client has one agent at a time.
    ASSERT_TRUE(SetClientPmAgent(kClient, 9, &error)) << error;
    ReadBack r = Read(kClient);
    ASSERT_EQ(r.details_status, 0);
    EXPECT_STREQ(r.details.name, "Jones \xC2\xA3 Co");
    EXPECT_STREQ(r.details.email, "");
    EXPECT_STREQ(r.address.line1, "2 Low Road");
    EXPECT_STREQ(r.address.line6, "");

    other.name = "Jones Partners";
    // Writing an id that is already stored replaces that agent. The client is tied to the id and
    // not to a copy, so the new name shows without choosing the agent again.
    ASSERT_TRUE(WritePmAgent(other, &error)) << error;
    EXPECT_STREQ(Read(kClient).details.name, "Jones Partners");

    // 0 can stand for no agent because WritePmAgent refuses an agent with that id.
    ASSERT_TRUE(SetClientPmAgent(kClient, 0, &error)) << error;
    ExpectNoAgent(Read(kClient), kPmAgentNone);
    ASSERT_TRUE(SetClientPmAgent(kClient, 0, &error)) << error;  // taking away what is not there is no fault
}

TEST_F(PmAgentTest, AClientNamingAnAgentThatIsGoneIsAFailureNotNoAgent) {
    std::string error;
    ASSERT_TRUE(WritePmAgent(Smiths(), &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(kClient, 3, &error)) << error;
    // A new, empty agents file takes the place of the old one, keyed by the four-byte number at
    // the start of the record. Agent 3 is gone, while the client's choice still names it.
    const FileSpec empty = bustax::OneKeyFileSpec(kPmAgentRecordLength, {KeySegment{0, 4, KeyType::Unsigned}});
    ASSERT_EQ(bustax::CreateDataFile(kPmAgentsFile, empty, true, "agent_test"), kBsOk);
    // Had this answered kPmAgentNone, a caller would take lost data for a client that simply has
    // no agent. The output is zeroed either way.
    ExpectNoAgent(Read(kClient), kPmAgentMissing);
}

TEST_F(PmAgentTest, WritersRefuseWhatDoesNotFitAndWriteNothing) {
    struct Case {
        const char* what;
        // Spoils one field of an otherwise valid agent, so the refusal can have just that one
        // cause.
        void (*spoil)(PmAgentSpec&);
    };
    // Lengths count in bytes, not characters: 39 letters and a pound sign are 40 characters but 41
    // bytes, one more than a name may have. The last case passes the length 3 because a string
    // made from the literal alone would end at the NUL and be a valid "a".
    const Case cases[] = {
        {"id 0", [](PmAgentSpec& a) { a.agent_id = 0; }},
        {"name of 41 bytes", [](PmAgentSpec& a) { a.name = std::string(41, 'N'); }},
        {"name cut in a character", [](PmAgentSpec& a) { a.name = std::string(39, 'N') + "\xC2\xA3"; }},
        {"town of 26 bytes", [](PmAgentSpec& a) { a.address[3] = std::string(26, 'T'); }},
        {"postcode of 11 bytes", [](PmAgentSpec& a) { a.address[5] = "AB12 3CDEFG"; }},
        {"seven address lines", [](PmAgentSpec& a) { a.address.push_back("x"); }},
        {"GUID of 67 bytes", [](PmAgentSpec& a) { a.guid = std::string(67, 'g'); }},
        {"e-mail of 256 bytes", [](PmAgentSpec& a) { a.email = std::string(256, 'e'); }},
        {"main e-mail with a NUL", [](PmAgentSpec& a) { a.main_email = std::string("a\0b", 3); }},
    };
    for (const Case& c : cases) {
        PmAgentSpec a = Smiths();
        c.spoil(a);
        std::string error;
        EXPECT_FALSE(WritePmAgent(a, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Choosing agent 3 serves as the probe: it succeeds only if the agent is stored, so a
        // refusal here shows that the failed write left nothing behind. It has its own error text,
        // so the writer's message is not mixed with it.
        std::string setError;
        EXPECT_FALSE(SetClientPmAgent(kClient, 3, &setError)) << c.what << ": the agent must not have been stored";
    }
    // The widest texts that fit are kept whole.
    PmAgentSpec a = Smiths();
    a.name = std::string(40, 'N');
    // The lines are 40, 40, 40, 25, 20 and 10 bytes long, one less than the widths of their
    // fields, which leaves room for the closing NUL. Each has its own letter, so a swapped or cut
    // line shows.
    a.address = {std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c'), std::string(25, 'd'),
                 std::string(20, 'e'), std::string(10, 'f')};
    std::string error;
    ASSERT_TRUE(WritePmAgent(a, &error)) << error;
    ASSERT_TRUE(SetClientPmAgent(kClient, 3, &error)) << error;
    const ReadBack r = Read(kClient);
    // No line is empty, so the block has the name and all six address lines, seven in all.
    std::vector<std::string> expected{a.name};
    expected.insert(expected.end(), a.address.begin(), a.address.end());
    EXPECT_EQ(PmAgentBlockLines(r.details, r.address), expected);
}

TEST_F(PmAgentTest, SettingAnAgentThePracticeDoesNotHaveIsRefused) {
    std::string error;
    // A missing agents file is answered like an unknown agent, with a message the user can read,
    // not as a file error.
    EXPECT_FALSE(SetClientPmAgent(kClient, 3, &error));  // no agent file
    EXPECT_NE(error.find("not one of the practice's agents"), std::string::npos) << error;
    ASSERT_TRUE(WritePmAgent(Smiths(), &error)) << error;
    // Agent 3 exists by now, but 4 does not. The read after it shows that the refused choice was
    // not stored for the client.
    EXPECT_FALSE(SetClientPmAgent(kClient, 4, &error));
    ExpectNoAgent(Read(kClient), kPmAgentNone);
}

TEST(PmFieldText, StopsAtTheFirstNulOrTheFieldsWidth) {
    const char full[5] = {'A', 'B', 'C', 'D', 'E'};  // no NUL: read to the width, never beyond
    EXPECT_EQ(PmFieldText(full, sizeof full), "ABCDE");
    // The D and E after the NUL stand for the remains of a longer, older text and must not come
    // back.
    const char early[5] = {'A', 'B', '\0', 'D', 'E'};
    EXPECT_EQ(PmFieldText(early, sizeof early), "AB");
    EXPECT_EQ(PmFieldText(nullptr, 5), "");

    // An address whose fields are all filled to their widths (damaged data) gives each field's bytes only.
    DVARADDR_ADDRESS address;
    // There is no NUL anywhere in the record, so a read that looked for one would run from each
    // field into the next and past the end after the last.
    std::memset(&address, 'x', sizeof address);
    // The zeroed name is empty and left out of the block, which is why six lines are expected and
    // not seven.
    PM_AGENT_DTLS details{};
    const std::vector<std::string> lines = PmAgentBlockLines(details, address);
    ASSERT_EQ(lines.size(), 6u);
    // These are the full field widths, one byte more than the longest text the writer accepts, as
    // here the place of the NUL is filled too.
    const std::size_t widths[6] = {41, 41, 41, 26, 21, 11};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(lines[i], std::string(widths[i], 'x')) << "line " << i + 1;
}

}  // namespace
