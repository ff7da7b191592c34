// The master-user check (user file, form 2706) and the description check of old forms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "records/client/MasterUserCheck.h"
#include "records/client/ModuleFiles.h"
#include "forms/oldforms.h"
#include "recordstore/btrieve.h"
#include "sharedtypes/bytes.h"
#include "useragent/agents.h"
#include "winctl/window.h"

namespace {

// Joins the texts of all forms the agent saw opened, one per line, so a test can search for a
// title or a field text. An empty result shows that no form was opened.
std::string Forms(const ua::ScriptAgent& agent) {
    std::string out;
    for (const std::string& f : agent.transcript().Of(ua::EntryKind::FormOpened)) out += f + "\n";
    return out;
}

class MasterUserTest : public ::testing::Test {
protected:
    // The folder name holds the process number and the test name, so test processes running side
    // by side do not share a user file. Anything an earlier run left at that path is removed
    // before the folder is made.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("ctax_master_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        kq::SetDataFolder(folder_.string());
        g_SessionUserNumber = 0;
    }
    // The session user and the data folder are global, so both are put back for whichever test
    // runs next in this process.
    void TearDown() override {
        g_SessionUserNumber = 0;
        wp_destroyall();
        kq::SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }

    // The user file with its users: 1 the master user, 2 an ordinary user, 3 a user named in lower case.
    static void AddUsers() {
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar0000.kql", owner, false), kBsOk);
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(_btopen(&fcb, 0, 0, 195, 9, GetDBPath(), "dvar0000.kql", owner, kBtModeNormal, "test", __LINE__, 1),
                  kBsOk);
        for (const auto& [number, name] : {std::pair<std::uint32_t, const char*>{1, "MASTER"}, {2, "J SMITH"},
                                           {3, "master"}}) {
            // The user number takes the first four bytes and the name starts at byte 4. The record
            // is cleared for each user because only the letters are copied: "master" (6) written
            // over "J SMITH" (7) would otherwise read "masterH".
            std::memset(fcb->rec, 0, fcb->record_length);
            le::Put(fcb->rec, 0, number);
            std::memcpy(fcb->rec + 4, name, std::strlen(name));
            fcb->data_length = fcb->record_length;
            EXPECT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        }
        _btclose(&fcb, "test", __LINE__, 1);
    }

    std::filesystem::path folder_;
};

// User 1 is named MASTER in capitals, so the check passes without asking. The script is empty
// because no form is expected.
TEST_F(MasterUserTest, TheMasterUserPassesWithoutAForm) {
    AddUsers();
    g_SessionUserNumber = 1;
    auto agent = ua::ScriptAgent::FromText("");
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(CheckMasterRecord());
    EXPECT_TRUE(IsMasterUser());
    EXPECT_EQ(Forms(agent), "");
    // The user file was closed again: it can be replaced.
    EXPECT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar0000.kql", owner, true), kBsOk);
}

// The number alone does not decide, and neither does the name in the wrong case. The form shows
// the name that was found; user 7 has none, so nothing stands between "= " and " (disabled)" in
// the expected text.
TEST_F(MasterUserTest, AnotherUserIsToldToLogInAsMaster) {
    AddUsers();
    struct Case {
        std::uint16_t user;
        const char* shown_name;
    };
    // 3 is "master" in lower case; 7 has no user record.
    for (const Case& c : {Case{2, "J SMITH"}, Case{3, "master"}, Case{7, ""}}) {
        SCOPED_TRACE(c.user);
        g_SessionUserNumber = c.user;
        EXPECT_FALSE(IsMasterUser());
        // A new agent for each case gives each its own transcript, so the count of one closed form
        // below belongs to this case alone.
        auto agent = ua::ScriptAgent::FromText("expect form Operation needs MASTER login\nok\n", "master.key");
        ua::ScopedAgent scoped(agent);
        EXPECT_FALSE(CheckMasterRecord());
        EXPECT_FALSE(agent.Failure().has_value()) << agent.Failure()->Message();
        const std::string forms = Forms(agent);
        EXPECT_NE(forms.find("form \"Operation needs MASTER login\" (2706) opened"), std::string::npos) << forms;
        EXPECT_NE(forms.find("27061 You are currently logged in as [text] = " + std::string(c.shown_name) +
                             " (disabled)"),
                  std::string::npos)
            << forms;
        // The refusal must also clear up after itself: its form is closed and no form is left as
        // the current one.
        EXPECT_EQ(agent.transcript().Of(ua::EntryKind::FormClosed).size(), 1u);
        EXPECT_EQ(fp_currentform(), nullptr);
    }
}

// The test creates no user file, so even number 1, which passes when AddUsers has run, is refused:
// there is no name to compare.
TEST_F(MasterUserTest, WithoutAUserFileNobodyIsTheMasterUser) {
    g_SessionUserNumber = 1;
    EXPECT_FALSE(IsMasterUser());
    auto agent = ua::ScriptAgent::FromText("");  // the run ends: the form is cancelled
    ua::ScopedAgent scoped(agent);
    EXPECT_FALSE(CheckMasterRecord());
    EXPECT_NE(Forms(agent).find("(2706) opened"), std::string::npos);
    EXPECT_EQ(fp_currentform(), nullptr);
}

// ---- The description check ----

constexpr long kDescriptionField = 9301;
constexpr long kAmountField = 9302;
// Only the description row has a check function. The rows also receive the keyed values, which the
// last test reads through their value pointers. The count 2 in g_form must follow the number of
// rows.
fp_FIELDDEF g_rows[] = {
    {FPT_TEXT, RequireDescription, nullptr, 40, 0, kDescriptionField},
    {FPT_MONEY, nullptr, nullptr, 14, 0, kAmountField},
};
fp_FORMDEF g_form{9300, g_rows, 2, nullptr, nullptr};
// Gives the form its title and the fields the names that scripts use, as in "set Description". The
// title also heads the message box. Being a namespace object, it is registered before any test
// runs.
const fp_DIALOG_REGISTRATION kTable{{9300, "Sample Entry", {{kDescriptionField, "Description"}, {kAmountField, "Amount"}}}};

// Calls the check directly, outside the form's own loop. It answers 0 to accept and 4 to refuse,
// with a message box only on refusal. Spaces alone count as empty, but " x" passes because it
// holds a letter.
TEST(RequireDescriptionTest, OnlyAFilledDescriptionPasses) {
    struct Case {
        const char* text;
        long result;
    };
    // RequireDescription is given only a field number, so the form must be open for it to find the
    // text and the title.
    ASSERT_EQ(fp_openVV(1, 0, &g_form), 0);
    for (const Case& c : {Case{"", 4}, Case{"   ", 4}, Case{"Van hire", 0}, Case{" x", 0}}) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        fp_pokestring(&g_form, kDescriptionField, c.text);
        auto agent = ua::ScriptAgent::FromText("");
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(RequireDescription(kDescriptionField, 0, FP_EXIT_LEFT), c.result);
        const auto boxes = agent.transcript().Of(ua::EntryKind::Box);
        if (c.result == 0) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("box \"Sample Entry\": A description is required [OK]"), std::string::npos)
                << boxes[0];
        }
    }
    fp_close();
    wp_destroyall();
}

// Runs the same check from within the form's loop. The first ok is refused with a box, the script
// answers it and fills both fields, and the second ok ends the loop with 1.
TEST(RequireDescriptionTest, TheFormStaysOnTheFieldUntilADescriptionIsKeyed) {
    ASSERT_EQ(fp_openVV(1, 0, &g_form), 0);
    auto agent = ua::ScriptAgent::FromText(
        "ok\n"  // refused: no description
        "answer OK\n"
        "set Description = Van hire\n"
        "set Amount = 25\n"
        "ok\n",
        "entry.key");
    {
        ua::ScopedAgent scoped(agent);
        EXPECT_EQ(fp_proceasy(0, 0), 1) << (agent.Failure() ? agent.Failure()->Message() : "");
    }
    EXPECT_TRUE(agent.transcript().Contains("A description is required"));
    EXPECT_EQ(agent.transcript().Of(ua::EntryKind::Box).size(), 1u);
    // The 4 is the value RequireDescription returned for an empty text in the test above.
    EXPECT_TRUE(agent.transcript().Contains("stays at field 4"));
    // A text field's value points at characters and a money field's at a double, hence the
    // different casts.
    EXPECT_STREQ(static_cast<const char*>(g_rows[0].value), "Van hire");
    EXPECT_DOUBLE_EQ(*static_cast<double*>(g_rows[1].value), 25.0);
    fp_close();
    wp_destroyall();
}

}  // namespace
