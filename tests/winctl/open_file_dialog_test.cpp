// The open-file dialog as a modal point of the person: "pick PATH" or "cancel", the filter and folder shown, and
// the paths the dialog refuses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "useragent/agents.h"
#include "useragent/keying.h"
#include "winctl/filedialog.h"

namespace {

namespace fs = std::filesystem;

// Drives GetOpenFileNameA with one scripted answer per case and checks the result, the caller's
// buffer and the transcript, then checks how the keying parser reads the value of "pick". The
// dialog asks the scoped agent, which chooses a path or nothing. A refused path counts as a
// cancelled dialog, not as a failure of the script.
TEST(OpenFileDialog, PicksAPathOrNothing) {
    // The process id keeps test runs that share the temporary folder from using each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("ctax_open_file_" + std::to_string(::getpid()));
    // A folder whose name fits the *.pdf filter, so only a check of what the path is can refuse
    // it.
    fs::create_directories(dir / "folder.pdf");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before a dialog looks for it. The blank and the equals sign in its name must survive the
    // parser.
    std::ofstream(dir / "a b=c.pdf") << "x";
    const std::string good = (dir / "a b=c.pdf").string();
    const struct {
        const char* what;
        std::string keys;
        DWORD size;
        bool chosen;
        const char* note;
    } cases[] = {
        {"a file", "pick " + good + "\n", 260, true, "picked "},
        {"cancelled", "cancel\n", 260, false, "cancelled"},
        {"script ended", "", 260, false, "script ended: chooser \"Open\" cancelled"},
        {"something else next", "ok\n", 260, false, "script has nothing for chooser"},
        {"no such file", "pick " + (dir / "none.pdf").string() + "\n", 260, false, "is not a file: nothing chosen"},
        {"a folder", "pick " + (dir / "folder.pdf").string() + "\n", 260, false, "is not a file"},
        {"too long for the buffer", "pick " + good + "\n", 8, false, "too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ua::ScriptAgent agent;
        agent.LoadText(c.keys, "keys");
        ua::ScopedAgent scoped(agent);
        // The marker shows that a cancelled or refused dialog leaves the buffer alone.
        char file[260] = "untouched";
        OPENFILENAMEA dialog;
        dialog.lpstrFilter = "PDF (*.pdf)\0*.pdf\0";
        dialog.lpstrFile = file;
        // The size given to the dialog, not the real 260 bytes: with 8 the good path cannot fit
        // and must be refused rather than cut short.
        dialog.nMaxFile = c.size;
        dialog.lpstrInitialDir = "/somewhere";
        dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
        EXPECT_EQ(GetOpenFileNameA(&dialog) == TRUE, c.chosen);
        EXPECT_EQ(std::string(file), c.chosen ? good : std::string("untouched"));
        const std::string t = agent.transcript().Text();
        EXPECT_NE(t.find("chooser \"Open\" (open file, PDF (*.pdf), in /somewhere)"), std::string::npos) << t;
        EXPECT_NE(t.find(c.note), std::string::npos) << t;
        EXPECT_FALSE(agent.Failure().has_value()) << t;
    }
    fs::remove_all(dir);
}

TEST(OpenFileDialog, PickTakesTheRestOfTheLine) {
    const ua::ParsedLine p = ua::ParseKeyingLine("pick /data/My Accounts = final.pdf   # the file");
    ASSERT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.action->verb, ua::Verb::Pick);
    EXPECT_EQ(p.action->value, "/data/My Accounts = final.pdf");
    // Quotes keep # as part of the value; in the unquoted line above, the same sign begins a
    // comment and the blanks before it are dropped.
    EXPECT_EQ(ua::ParseKeyingLine("pick \"#1 | #2\"").action->value, "#1 | #2");
    EXPECT_FALSE(ua::ParseKeyingLine("pick").error.empty());
    EXPECT_NE(ua::KeyingHelp().find("pick VALUE"), std::string::npos);
}

}  // namespace
