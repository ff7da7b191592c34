// A data folder busy with many commands at once, of two users sharing it: no command says that another was stopped,
// or that files were left beside the record files, where nothing was stopped; and a command killed in it is still
// cleared and named by the next.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// The lines of `said` that only what a stopped command left makes a command say.
std::string LinesOfAStoppedCommand(const std::string& said) {
    std::string found;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.find("stopped") != std::string::npos || line.find("did not close them") != std::string::npos ||
            line.find("left beside") != std::string::npos)
            found += line + "\n";
    return found;
}

// The lines of `said` that a file of the shared folder without the group's access makes a command say.
std::string LinesRefusingAMember(const std::string& said) {
    std::string found;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Permission denied") != std::string::npos) found += line + "\n";
    return found;
}

// A process number no process has now: a child's, once it has ended and been waited for.
pid_t NumberOfAnEndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The mark of a command that still runs is never taken for that of one stopped, whatever its process number says:
// a command whose number means nothing here (it runs in another set of process numbers, or the number was given to
// another process since) holds its mark. Once let go, the mark is a stopped command's: cleared and named.
TEST_F(DataFolderTest, AMarkItsCommandStillHoldsIsNeverTakenForAStoppedCommands) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const pid_t mine = NumberOfAnEndedProcess(), client = NumberOfAnEndedProcess();
    const fs::path mineMark = dir_ / (".ctax-mine." + std::to_string(mine));
    const fs::path clientMark = dir_ / (".ctax-client." + std::to_string(client));
    std::vector<int> held;
    for (const fs::path& mark : {mineMark, clientMark}) {
        const int fd = ::open(mark.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0) << mark;
        ASSERT_EQ(::flock(fd, LOCK_EX), 0) << mark;
        held.push_back(fd);
    }
    for (const std::string& command : {"clients " + Q(dir_), "compute " + Q(dir_) + " --client ACME01"}) {
        const Result r = Ctax(command);
        EXPECT_EQ(r.code, 0) << command << ": " << r.err;
        EXPECT_EQ(LinesOfAStoppedCommand(r.err), "") << command;
        EXPECT_TRUE(fs::exists(mineMark) && fs::exists(clientMark)) << command << ": a running command's mark went";
    }
    for (const int fd : held) ::close(fd);
    const Result next = Ctax("clients " + Q(dir_));
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("ctax: a mine run (process " + std::to_string(mine) + ") was stopped before its end"),
              std::string::npos)
        << next.err;
    EXPECT_FALSE(fs::exists(mineMark));
    EXPECT_FALSE(fs::exists(clientMark));
}

// A copy of the data folder taken while a command had a client open (held at its save's commit) holds that command's
// mark and the logs its connections had beside the posting and record files. A lone command on the copy, with no
// other command there, says what they are: the mark of a command that ran in the folder the copy was taken from,
// not one stopped, and logs the copy took while that command had them open, not left by one stopped. It clears them
// and computes the client; the command in the first folder ends as it should, and says nothing of the copy.
TEST_F(DataFolderTest, ACopyTakenWhileACommandRanSaysItWasCopiedNotThatACommandWasStopped) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path copy = dir_.string() + "_copy", hold = dir_.string() + "_hold", err = dir_.string() + "_save.err";
    written_.insert(written_.end(), {copy, hold, err});
    const fs::path losses = Write("losses.key", "menu 40007\nset Loss brought back from a later period = 1,000\nok\n");
    pid_t save = 0;
    {
        ScopedEnv held("CTAX_TEST_HOLD_COMMIT", hold.string());
        save = ::fork();
        if (save == 0) {
            if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen(err.c_str(), "w", stderr) == nullptr)
                ::_exit(126);
            ::execl(CTAX_BINARY, CTAX_BINARY, "run", dir_.c_str(), "--client", "ACME01", "--script", losses.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ASSERT_GT(save, 0);
    for (int i = 0; i < 1500 && !fs::exists(hold); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool reached = fs::exists(hold);
    std::string marks;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().rfind(".ctax-client.", 0) == 0) marks += e.path().filename().string();
    const int copied = reached ? std::system(("cp -a " + Q(dir_) + " " + Q(copy)).c_str()) : -1;
    fs::remove(hold);
    int status = 0;
    ASSERT_EQ(::waitpid(save, &status, 0), save);
    ASSERT_TRUE(reached) << "the save never reached its commit: " << Slurp(err);
    ASSERT_EQ(copied, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(err);
    EXPECT_EQ(Slurp(err).find("copied"), std::string::npos) << Slurp(err);
    ASSERT_EQ(marks, ".ctax-client." + std::to_string(save)) << "the command held no mark of its own";
    ASSERT_TRUE(fs::exists(copy / marks)) << "the copy holds the command's mark";

    const Result lone = Ctax("compute " + Q(copy) + " --client ACME01");
    EXPECT_EQ(lone.code, 0) << lone.err;
    EXPECT_EQ(lone.err.find("was stopped"), std::string::npos) << lone.err;
    EXPECT_EQ(lone.err.find("did not close them"), std::string::npos) << lone.err;
    EXPECT_NE(lone.err.find((copy / marks).string() + " is the mark of a command (process " + std::to_string(save) +
                            ") that ran in the folder this one was copied from"),
              std::string::npos)
        << lone.err;
    EXPECT_FALSE(fs::exists(copy / marks));
    // Said once: the copy is a folder of its own now.
    const Result next = Ctax("clients " + Q(copy));
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(LinesOfAStoppedCommand(next.err), "") << next.err;
    EXPECT_EQ(next.err.find("copied"), std::string::npos) << next.err;
}

// Starts `ctax ARGS` as `user` without waiting for it, its standard error into the file `err`; its process.
pid_t StartCtaxAs(const RunAsUser& user, const std::vector<std::string>& args, const fs::path& err) {
    const std::string binary = CtaxBinaryForOthers();
    const pid_t child = ::fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "r", stdin) == nullptr ||
            std::freopen(err.c_str(), "w", stderr) == nullptr)
            ::_exit(126);
        if (::setenv("HOME", user.home.c_str(), 1) != 0 || ::unsetenv("XDG_CONFIG_HOME") != 0) ::_exit(124);
        if (::setgroups(user.groups.size(), user.groups.data()) != 0 || ::setgid(user.gid) != 0 ||
            ::setuid(user.uid) != 0)
            ::_exit(125);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    return child;
}

// The demo practice's data folder shared with a group by its owner and a member, as the README says.
class BusyFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "runs commands as two other users, which only the superuser can";
        base_ = TempFolderEveryoneReaches() / ("ctax_busy_" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_);
        fs::permissions(base_, fs::perms(01777));
        owner_.home = (base_ / "owner").string();
        member_.home = (base_ / "member").string();
        for (const RunAsUser* u : {&owner_, &member_}) {
            fs::create_directories(u->home);
            ASSERT_EQ(::chown(u->home.c_str(), u->uid, u->gid), 0);
        }
        dir_ = base_ / "practice";
        const fs::path demo = base_ / "practice.json";
        fs::copy_file(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json", demo);
        fs::permissions(demo, fs::perms(0644));
        Result r = Ctax("init " + Q(dir_));
        ASSERT_EQ(r.code, 0) << r.err;
        ASSERT_EQ(std::system(("chown -R " + std::to_string(owner_.uid) + ":" + std::to_string(owner_.gid) + " " +
                               Q(dir_))
                                  .c_str()),
                  0);
        r = CtaxAsUser(owner_, {"import", dir_.string(), demo.string()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::string ini = Slurp(dir_ / "KQ.INI");
        ini.insert(ini.find("[PRACTICE]\n") + 11, "SHAREWITHGROUP=1\n");
        std::ofstream(dir_ / "KQ.INI", std::ios::trunc) << ini;
        ASSERT_EQ(std::system(("chgrp -R " + std::to_string(kGroup) + " " + Q(dir_) + " && chmod -R g+rwX " + Q(dir_) +
                               " && find " + Q(dir_) + " -type d -exec chmod g+s {} +")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        std::error_code ec;
        if (!base_.empty()) fs::remove_all(base_, ec);
    }

    static constexpr gid_t kGroup = 46200;
    RunAsUser owner_{46011, 46011, {46011, kGroup}, ""};
    RunAsUser member_{46012, 46012, {46012, kGroup}, ""};
    fs::path base_, dir_;
};

// Eight commands at once, for a while, of the owner and the member in turn: computations, reports, a mine of one job
// and a return, where nothing is stopped. None says a command was stopped or that files were left: each command's
// logs, indexes and marks are its own while it runs. Then a mine killed in the folder is named by the next command,
// which clears its mark.
TEST_F(BusyFolderTest, EightCommandsAtOnceOfTwoUsersSayNothingWasStoppedAndAKilledOneIsNamed) {
    const std::string d = dir_.string();
    const std::vector<std::vector<std::string>> commands = {
        {"compute", d, "--client", "ACME01"},
        {"mine", d, "--jobs", "1"},
        {"report", d, "--client", "ACME01", "--row", "10"},
        {"run", d, "--client", "BRIDGE02", "--event", "1005", "--overwrite"},
        {"compute", d, "--client", "ACME01"},
        {"clients", d},
        {"report", d, "--client", "BRIDGE02", "--row", "0"},
        {"compute", d, "--client", "LONG03"},
    };
    // Bounded by rounds, not by time: each of the eight runs its command and the next ones in turn.
    constexpr int kRounds = 6;
    std::mutex mutex;
    std::string untrue;
    int ran = 0, succeeded = 0;
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const std::vector<std::string>& command = commands[(t + std::size_t(round)) % commands.size()];
                // The user by the thread, the command by the round: each command is run by both users in turn
                // (a user chosen by the command's own turn would give each command to one user alone).
                const RunAsUser& user = t % 2 == 0 ? owner_ : member_;
                const Result r = CtaxAsUser(user, command);
                std::string said;
                for (const std::string& a : command) said += a + " ";
                const std::string lines = LinesOfAStoppedCommand(r.err) + LinesRefusingAMember(r.err);
                std::lock_guard lock(mutex);
                ++ran;
                if (r.code == 0) ++succeeded;
                if (!lines.empty()) untrue += said + "(" + (&user == &owner_ ? "owner" : "member") + "):\n" + lines;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(untrue, "") << "said where nothing was stopped";
    EXPECT_EQ(ran, 8 * kRounds);
    EXPECT_GT(succeeded, ran / 2) << "most commands should have done their work";

    // A mine of the member's killed once its mark is made: the owner's next command names it and clears its mark.
    const fs::path err = base_ / "killed.err";
    const pid_t mine = StartCtaxAs(member_, {"mine", d, "--jobs", "1"}, err);
    ASSERT_GT(mine, 0);
    const fs::path mark = dir_ / (".ctax-mine." + std::to_string(mine));
    for (int i = 0; i < 600 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool marked = fs::exists(mark);
    ::kill(mine, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(mine, &status, 0), mine);
    ASSERT_TRUE(marked) << "the mine made no mark: " << Slurp(err);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the mine ended before it was killed: " << Slurp(err);
    const Result next = CtaxAsUser(owner_, {"clients", d});
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("ctax: a mine run (process " + std::to_string(mine) + ") was stopped before its end"),
              std::string::npos)
        << next.err;
    EXPECT_FALSE(fs::exists(mark));
}

// A mine of the owner's with workers (each a process of its own) in the shared folder: every file and folder it made
// there, its workers' period locks and their folder among them, is the group's to read and write, as the owner's own command makes them; the
// member then computes each client without being refused a file.
TEST_F(BusyFolderTest, WhatAMinesWorkersMakeIsTheGroups) {
    const std::string d = dir_.string();
    fs::remove_all(dir_ / "locks");
    const Result mined = CtaxAsUser(owner_, {"mine", d, "--jobs", "2"});
    ASSERT_EQ(mined.code, 0) << mined.err;
    std::string private_;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) != 0) continue;
        if ((S_ISREG(st.st_mode) && (st.st_mode & 060) != 060) || (S_ISDIR(st.st_mode) && (st.st_mode & 070) != 070))
            private_ += e.path().string() + "\n";
    }
    EXPECT_EQ(private_, "") << "files of the shared folder without the group's access";
    for (const char* client : {"ACME01", "BRIDGE02", "LONG03"}) {
        const Result r = CtaxAsUser(member_, {"compute", d, "--client", client});
        EXPECT_EQ(r.code, 0) << client << ": " << r.err;
        EXPECT_EQ(LinesRefusingAMember(r.err), "") << client;
    }
}

}  // namespace
