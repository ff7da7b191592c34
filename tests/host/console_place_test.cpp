// Finding one's way in `ctax run`: at a terminal the module opens on where the person is (client, period, CTAP, the
// navigation tree's top); `menus`, `pages` and `where` answer at the terminal and in scripts; captions show no
// accelerator marks; a waiting box names its buttons; a print names the files it wrote.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "ctax_runner.h"

namespace fs = std::filesystem;

namespace {

using namespace ctaxtest;

// Reads from the terminal until the text has been seen after `from`; false when the child ends or a minute passes.
bool ReadUntil(int fd, const std::string& want, std::string* seen, size_t from = 0) {
    char buf[4096];
    while (seen->find(want, from) == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0) return false;
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        // The terminal ends its lines with "\r\n".
        for (ssize_t i = 0; i < n; ++i)
            if (buf[i] != '\r') *seen += buf[i];
    }
    return true;
}

bool Type(int fd, const std::string& line) {
    const std::string text = line + "\n";
    return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// A '&' that still marks an accelerator: one followed by a letter or digit (an ampersand of the text stands alone).
std::string LoneMarks(const std::string& text) {
    static const std::regex mark("&[A-Za-z0-9(]");
    std::string found;
    for (std::sregex_iterator it(text.begin(), text.end(), mark), end; it != end; ++it) {
        const size_t at = static_cast<size_t>(it->position());
        const size_t start = text.rfind('\n', at);
        const size_t stop = text.find('\n', at);
        found += text.substr(start == std::string::npos ? 0 : start + 1,
                             (stop == std::string::npos ? text.size() : stop) - (start == std::string::npos ? 0 : start + 1)) +
                 "\n";
    }
    return found;
}

class ConsolePlaceTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
    }
    // Runs a keying script with a transcript; answers the run and fills `transcript`.
    Result RunScript(const std::string& keys, std::string* transcript, const std::string& extra = "") {
        const fs::path script = Write("place.key", keys);
        const fs::path kept = dir_.string() + "_place_transcript.txt";
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(kept) +
                              extra);
        *transcript = Slurp(kept);
        fs::remove(kept);
        return r;
    }
};

// The acceptance walk at a pseudo-terminal: the first screen, menus, pages, help, the Summary page, and the
// Autopilot's quit box answering "ok" with its buttons.
TEST_F(ConsolePlaceTest, AtATerminalTheModuleOpensOnWhereThePersonIs) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(CTAX_BINARY, "ctax", "run", dir_.c_str(), "--client", "ACME01", "--interactive", nullptr);
        _exit(127);
    }
    std::string seen;
    ASSERT_TRUE(ReadUntil(master, "> ", &seen)) << seen;
    for (const char* want : {"Client: ACME01  Acme Widgets Ltd\n", "Accounting period: 01/04/2023 to 31/03/2024\n",
                             "CTAP: 1 of 1, 01/04/2023 - 31/03/2024", "  Acme Widgets Ltd\n", "    CT600\n",
                             "       1  Company Information  (has data)\n", "       2  Summary", "       3  Declaration",
                             "      Calculation ...\n", "      40  Research and Development (CT600L)\n",
                             "status: Computation complete"})
        EXPECT_NE(seen.find(want), std::string::npos) << want << "\n" << seen;
    // The top level as the tree holds it: the pages under the collapsed Calculation group are not listed.
    EXPECT_EQ(seen.find("5  Income"), std::string::npos) << seen;

    size_t from = seen.size();
    ASSERT_TRUE(Type(master, "menus"));
    ASSERT_TRUE(ReadUntil(master, "Help > About", &seen, from)) << seen.substr(from);
    ASSERT_TRUE(ReadUntil(master, "> ", &seen, seen.find("Help > About", from))) << seen.substr(from);
    for (const char* want : {"  19030  Data Entry > Autopilot\n", "  11862  Reports > Corporation Tax > Basic\n",
                             "  11886  Reports > Electronic Tax Return\n", "  40014  Edit > HM Revenue & Customs Interest Rates\n"})
        EXPECT_NE(seen.find(want, from), std::string::npos) << want << "\n" << seen.substr(from);

    from = seen.size();
    ASSERT_TRUE(Type(master, "pages"));
    ASSERT_TRUE(ReadUntil(master, "(CT600L)", &seen, from)) << seen.substr(from);
    EXPECT_NE(seen.find("      Calculation\n         5  Income\n", from), std::string::npos) << seen.substr(from);

    from = seen.size();
    ASSERT_TRUE(Type(master, "help"));
    ASSERT_TRUE(ReadUntil(master, "  pages ", &seen, from)) << seen.substr(from);
    EXPECT_NE(seen.find("  where ", from), std::string::npos) << seen.substr(from);
    EXPECT_NE(seen.find("  menus ", from), std::string::npos) << seen.substr(from);

    // The Summary page: the captions of its form, no placeholder among them.
    from = seen.size();
    ASSERT_TRUE(Type(master, "page 2"));
    ASSERT_TRUE(ReadUntil(master, "Disclosable avoidance schemes", &seen, from)) << seen.substr(from);
    const std::string summary = seen.substr(from);
    EXPECT_NE(summary.find("4810  For return period  [tick]"), std::string::npos) << summary;
    EXPECT_NE(summary.find("4830  Loans to participators by close companies (CT600A) Use Computed  [radio]"),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("Field 4809"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("4809 "), std::string::npos) << summary;
    from = seen.size();
    ASSERT_TRUE(Type(master, "cancel"));
    ASSERT_TRUE(ReadUntil(master, "== module ==", &seen, from)) << seen.substr(from);

    // The Autopilot's first page cancelled asks to quit; "ok" is answered with the box's title and buttons.
    ASSERT_TRUE(Type(master, "menu 19030"));
    ASSERT_TRUE(ReadUntil(master, "== Company Information ==", &seen, from)) << seen.substr(from);
    from = seen.size();
    ASSERT_TRUE(Type(master, "cancel"));
    ASSERT_TRUE(ReadUntil(master, "== Quit ==", &seen, from)) << seen.substr(from);
    from = seen.size();
    ASSERT_TRUE(Type(master, "ok"));
    ASSERT_TRUE(ReadUntil(master, "error: box \"Quit\" waits: answer Yes or No", &seen, from)) << seen.substr(from);
    ASSERT_TRUE(Type(master, "answer yes"));
    ASSERT_TRUE(ReadUntil(master, "== module ==", &seen, from)) << seen.substr(from);
    ASSERT_TRUE(Type(master, "where"));
    ASSERT_TRUE(Type(master, "leave"));
    int status = 0;
    std::string rest;
    ReadUntil(master, "\x04never", &rest);  // the rest, until the child closes the terminal
    seen += rest;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
    // "where" at the loop shows the place again.
    EXPECT_NE(rest.find("Client: ACME01  Acme Widgets Ltd"), std::string::npos) << rest;
    EXPECT_EQ(LoneMarks(seen), "") << "lines with an accelerator mark";
}

// The three verbs in a script: their text on standard output and in the transcript, the run going on.
TEST_F(ConsolePlaceTest, AScriptAsksWhereMenusAndPages) {
    std::string transcript;
    const Result r = RunScript("where\nmenus\npages\nleave\n", &transcript);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* want : {"Client: ACME01  Acme Widgets Ltd", "Accounting period: 01/04/2023 to 31/03/2024",
                             "  19030  Data Entry > Autopilot", "  11862  Reports > Corporation Tax > Basic",
                             "  11886  Reports > Electronic Tax Return", "         5  Income"}) {
        EXPECT_NE(r.out.find(want), std::string::npos) << want << "\n" << r.out;
        EXPECT_NE(transcript.find(want), std::string::npos) << want << "\n" << transcript;
    }
    EXPECT_EQ(LoneMarks(r.out + transcript), "");
}

// A script typing "ok" at the Autopilot's quit box stops with the box's title and its buttons.
TEST_F(ConsolePlaceTest, AScriptOkAtTheQuitBoxFailsNamingItsButtons) {
    std::string transcript;
    const Result r = RunScript("menu 19030\nexpect form Company Information\ncancel\nok\nleave\n", &transcript);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(":4: box \"Quit\" waits: answer Yes or No"), std::string::npos) << r.err;
    EXPECT_NE(transcript.find("box \"Quit\" waits: answer Yes or No"), std::string::npos) << transcript;
}

// The printed computation from its menu command: the status line and the transcript name the PDF written.
TEST_F(ConsolePlaceTest, APrintFromAScriptNamesTheFilesItWrote) {
    const fs::path out = dir_.string() + "_place_out";
    written_.push_back(out);
    std::string transcript;
    const Result r =
        RunScript("menu 11862\nexpect form Report Options - Computation\nok\nanswer PDF file\nleave\n", &transcript,
                  " --out " + Q(out));
    EXPECT_EQ(r.code, 0) << r.err << transcript;
    const fs::path pdf = out / "ACME01-Computation-CTAP1.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << transcript;
    EXPECT_EQ(Slurp(pdf).substr(0, 5), "%PDF-");
    EXPECT_NE(transcript.find("status: Corporation Tax written: " + pdf.string()), std::string::npos) << transcript;
    // The output box showed its buttons as read, and the choice was keyed without the mark.
    EXPECT_NE(transcript.find("[Preview|Text file|HTML file|PDF file|Printer|Cancel] -> PDF file"), std::string::npos)
        << transcript;
    EXPECT_EQ(LoneMarks(transcript), "");
}

}  // namespace
