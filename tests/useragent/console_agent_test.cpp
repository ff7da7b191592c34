// The console agent under a pseudo-terminal: it shows a form and accepts a set and OK.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../forms/sample_form.h"
#include "useragent/agents.h"

namespace {

// Reads from the terminal until the text has been seen; false when the child ends first.
bool ReadUntil(int fd, const std::string& want, std::string* seen) {
    char buf[512];
    // The whole of seen is searched again after each read, because the terminal may deliver a
    // phrase in pieces: "> " split over two reads is still found. Whatever arrived after the
    // phrase stays in seen too.
    while (seen->find(want) == std::string::npos) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // Once the child has gone, Linux fails the read on the master side with an error rather
        // than reporting zero bytes, so both results count as the end.
        if (n <= 0) return false;
        seen->append(buf, static_cast<size_t>(n));
    }
    return true;
}

TEST(ConsoleAgentTest, ShowsAFormAndAcceptsASetAndOk) {
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    // The fork splits the test in two: the child runs the form on the terminal, while the parent
    // types lines and reads what comes back.
    if (pid == 0) {
        // The child: the person's terminal is stdin and stdout.
        ua::ConsoleAgent agent(stdin, stdout);
        ua::ScopedAgent scoped(agent);
        sample::SampleForm form;
        const bool ok = form.process();
        std::fflush(stdout);
        // _exit skips the exit handlers and stream flushing inherited from the test runner, which
        // is why stdout is flushed just before. The verdict travels as the exit code: 0 needs both
        // an accepted form and the keyed name, anything else gives 3.
        _exit(ok && form.name.get() == "Acme" ? 0 : 3);
    }
    std::string seen;
    ASSERT_TRUE(ReadUntil(master, "> ", &seen)) << seen;
    EXPECT_NE(seen.find("== Sample Figures == (form 9001)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("9002  Name  [text] = "), std::string::npos) << seen;
    EXPECT_NE(seen.find("9008  Total  [money] = 0.00  (disabled)"), std::string::npos) << seen;
    EXPECT_NE(seen.find("#2 Charity"), std::string::npos) << seen;

    const std::string help = "help\n";
    ASSERT_EQ(write(master, help.data(), help.size()), static_cast<ssize_t>(help.size()));
    // Clearing after the write loses nothing, since output is only collected inside ReadUntil, and
    // it stops text from an earlier step from satisfying the next wait.
    seen.clear();
    ASSERT_TRUE(ReadUntil(master, "dblclick FIELD", &seen)) << seen;

    const std::string bad = "set Nothing = 1\n";
    ASSERT_EQ(write(master, bad.data(), bad.size()), static_cast<ssize_t>(bad.size()));
    seen.clear();
    ASSERT_TRUE(ReadUntil(master, "has no field \"Nothing\"", &seen)) << seen;

    const std::string keys = "set Name = Acme\n";
    ASSERT_EQ(write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    seen.clear();
    // The terminal may echo the typed line, so the wait is for "[text] = Acme", which only a
    // redrawn form contains, and not for "Name = Acme".
    ASSERT_TRUE(ReadUntil(master, "[text] = Acme", &seen)) << seen;
    const std::string ok = "ok\n";
    ASSERT_EQ(write(master, ok.data(), ok.size()), static_cast<ssize_t>(ok.size()));
    int status = 0;
    // The child is reaped before the master is closed, because closing it first would hang up the
    // child's terminal while it may still be running.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ConsoleAgentTest, RendersABoxWithItsDefault) {
    ua::BoxView box;
    box.title = "Northern Ireland data entered";
    box.text = "Please be aware";
    // No default_button is set here, and the first button is the one expected to carry the default
    // mark.
    box.buttons = {"Continue", "cAncel"};
    EXPECT_EQ(ua::ConsoleAgent::Render(box),
              "== Northern Ireland data entered ==\nPlease be aware\n  [Continue] (default)  [cAncel]\n");
}

// What a form shows comes from data: a name with control characters reaches the terminal escaped.
TEST(ConsoleAgentTest, WritesNoControlByteOfDataToTheTerminal) {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    {
        ua::ConsoleAgent agent(in, out);
        ua::BoxView box;
        box.title = "Client \x1b[2JAcme\x07";
        box.text = "Name:\tAcme\x1b]0;title\x07\nnext line";
        box.buttons = {"OK"};
        (void)agent.AnswerBox(box);  // the end of input takes the default
    }
    // The agent wrote through this same stream, so rewinding also flushes its buffered output
    // before the reading starts.
    std::rewind(out);
    std::string shown;
    for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) shown += static_cast<char>(ch);
    std::fclose(in);
    std::fclose(out);
    EXPECT_NE(shown.find("Client \\x1b[2JAcme\\x07"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Name:\tAcme\\x1b]0;title\\x07\nnext line"), std::string::npos) << shown;
    for (const char ch : shown) {
        // Without the unsigned cast, bytes above 0x7f could be negative and would wrongly count as
        // below 0x20.
        const unsigned char c = static_cast<unsigned char>(ch);
        EXPECT_FALSE((c < 0x20 && c != '\n' && c != '\t') || c == 0x7f) << "raw byte " << int(c) << " in " << shown;
    }
}

}  // namespace
