// ctax mine --jobs N: the clients shared out among worker processes give the table and the output of one process,
// a client that fails (or whose file is damaged) is named either way, and a worker killed mid-run fails the run
// naming the clients not done.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "ctax_runner.h"
#include "folder_content.h"
#include "outputs/datamining/DataMiningRecord.h"
#include "recordstore/btrieve.h"

namespace {

using ctaxtest::Ctax;
using ctaxtest::Q;
using ctaxtest::Result;
namespace fs = std::filesystem;

const char* const kDemoIds[] = {"ACME01", "BRIDGE02", "GRANGE06", "LONG03", "OLD05", "SMALL04", "TWIN07"};

// Every row of the data-mining table in key order, as stored, with the time of its write blanked (the one field
// that differs between two runs of the same work).
std::vector<std::string> MiningRows(const fs::path& dir) {
    kq::SetDataFolder(dir.string());
    std::vector<std::string> rows;
    KQ_FCB* fcb = nullptr;
    if (_btopen(&fcb, 0, 0, sizeof(DVAR1460_REC), sizeof(DVAR1460_KEYBUF), GetDBPath(), "dvar1460.kql", owner,
                kBtModeReadOnly, "test", __LINE__, 0) != kBsOk) {
        ADD_FAILURE() << "the data-mining table of " << dir << " cannot be opened";
        return rows;
    }
    for (int op = kBtGetFirst; _bt(op, fcb, 0, "test", __LINE__, 0) == kBsOk; op = kBtGetNext) {
        std::string row(fcb->rec, fcb->data_length);
        PMCO_TIMESTAMP written{};
        std::memcpy(&written, row.data() + offsetof(DVAR1460_REC, written), sizeof written);
        EXPECT_NE(written.day, 0u) << "a row without the time it was written";
        std::memset(row.data() + offsetof(DVAR1460_REC, written), 0, sizeof written);
        rows.push_back(row);
    }
    static_cast<void>(_btclose(&fcb, "test", __LINE__, 0));
    recordstore::CloseAllFiles();
    return rows;
}

// Holds the lock of ACME01's period (client 1, period 101) as a person in the module would.
class HeldPeriod {
public:
    explicit HeldPeriod(const fs::path& dir) {
        fs::create_directories(dir / "locks");
        fd_ = ::open((dir / "locks" / "1-101.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~HeldPeriod() {
        if (fd_ >= 0) ::close(fd_);
    }
    HeldPeriod(const HeldPeriod&) = delete;
    HeldPeriod& operator=(const HeldPeriod&) = delete;
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

class MineJobsTest : public ctaxtest::DataFolderTest {
protected:
    struct Mined {
        Result run;
        std::vector<std::string> rows;
    };
    // The demo practice in a fresh folder, mined with `jobs` workers.
    Mined MineDemo(int jobs) {
        Mined m;
        EXPECT_NO_FATAL_FAILURE(ImportDemo());
        m.run = Ctax("mine " + Q(dir_) + " --jobs " + std::to_string(jobs));
        m.rows = MiningRows(dir_);
        return m;
    }
};

TEST_F(MineJobsTest, TheTableAndTheOutputAreThoseOfOneProcessWhateverTheNumberOfWorkers) {
    const Mined one = MineDemo(1);
    ASSERT_EQ(one.run.code, 0) << one.run.err;
    // The demo's nine CTAPs, each client's marker or request rows beside them.
    ASSERT_GE(one.rows.size(), 9u);
    EXPECT_NE(one.run.out.find("\n9 record(s) written\n"), std::string::npos) << one.run.out;
    for (int jobs : {2, 3, 8}) {
        SCOPED_TRACE("--jobs " + std::to_string(jobs));
        const Mined many = MineDemo(jobs);
        EXPECT_EQ(many.run.code, 0) << many.run.err;
        EXPECT_EQ(many.run.out, one.run.out);
        EXPECT_EQ(many.run.err, one.run.err);
        ASSERT_EQ(many.rows.size(), one.rows.size());
        for (std::size_t i = 0; i < one.rows.size(); ++i) EXPECT_TRUE(many.rows[i] == one.rows[i]) << "row " << i;
    }
    // A second run with workers finds everything mined.
    const Result again = Ctax("mine " + Q(dir_) + " --jobs 3");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.out.find("\n0 record(s) written\n"), std::string::npos) << again.out;
    EXPECT_EQ(MiningRows(dir_).size(), one.rows.size());
}

TEST_F(MineJobsTest, AClientThatFailsIsNamedAndFailsTheRunWhateverTheNumberOfWorkers) {
    ctaxtest::ScopedEnv noWait("CTAX_LOCK_WAIT_MS", "0");
    std::vector<Mined> runs;
    for (int jobs : {1, 3}) {
        SCOPED_TRACE("--jobs " + std::to_string(jobs));
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        HeldPeriod held(dir_);
        ASSERT_TRUE(held.Held());
        Mined m;
        m.run = Ctax("mine " + Q(dir_) + " --jobs " + std::to_string(jobs));
        m.rows = MiningRows(dir_);
        EXPECT_EQ(m.run.code, 1) << m.run.err;
        EXPECT_NE(m.run.err.find("ctax: client ACME01: 1 of 1 period(s) could not be loaded and computed"),
                  std::string::npos)
            << m.run.err;
        EXPECT_NE(m.run.err.find("ctax: client ACME01: This accounting period is in use by another user."),
                  std::string::npos)
            << m.run.err;
        // The other clients are mined all the same.
        EXPECT_EQ(m.run.out.find("ACME01"), std::string::npos) << m.run.out;
        EXPECT_NE(m.run.out.find("LONG03      1 period(s) computed, 2 record(s) written"), std::string::npos)
            << m.run.out;
        runs.push_back(m);
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].run.out, runs[0].run.out);
    EXPECT_EQ(runs[1].run.err, runs[0].run.err);
    EXPECT_TRUE(runs[1].rows == runs[0].rows);
}

// A client's own file damaged: the process that mines it checks it before it mines, names it, and mines nothing of
// that client; the other clients are mined all the same, and the run fails. So with one process or many, and the
// file is named again by the next run until it is mended.
TEST_F(MineJobsTest, AClientsDamagedPostingFileIsNamedAndTheOtherClientsAreMinedWhateverTheNumberOfWorkers) {
    std::vector<Mined> runs;
    for (int jobs : {1, 3}) {
        SCOPED_TRACE("--jobs " + std::to_string(jobs));
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const fs::path file = dir_ / "postings" / "eltd001p.kql";
        const std::string whole = ctaxtest::Slurp(file);
        ASSERT_GT(whole.size(), 100u);
        std::string damaged = whole;  // the pages past the file's header turned to rubbish, the size as it was
        for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>('x' + i % 3);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        const std::string mine = "mine " + Q(dir_) + " --jobs " + std::to_string(jobs);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Mined m;
            m.run = Ctax(mine);
            EXPECT_EQ(m.run.code, 1) << m.run.err;
            EXPECT_NE(m.run.err.find("ctax: client ACME01: not mined: " + file.string() + ": "), std::string::npos)
                << m.run.err;
            EXPECT_EQ(m.run.out.find("ACME01"), std::string::npos) << m.run.out;
            if (round == 0) {
                EXPECT_NE(m.run.out.find("LONG03      1 period(s) computed, 2 record(s) written"), std::string::npos)
                    << m.run.out;
                m.rows = MiningRows(dir_);
                runs.push_back(m);
            }
        }
        // Mined alone, the client's posting file is found by its own posting code and named the same way.
        const Result alone = Ctax("mine " + Q(dir_) + " --client ACME01");
        EXPECT_EQ(alone.code, 1) << alone.err;
        EXPECT_NE(alone.err.find("ctax: client ACME01: not mined: " + file.string() + ": "), std::string::npos)
            << alone.err;
        // Mended, the client is mined.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
        const Result mended = Ctax(mine);
        EXPECT_EQ(mended.code, 0) << mended.err;
        EXPECT_NE(mended.out.find("ACME01      1 period(s) computed"), std::string::npos) << mended.out;
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].run.out, runs[0].run.out);
    EXPECT_EQ(runs[1].run.err, runs[0].run.err);
    EXPECT_TRUE(runs[1].rows == runs[0].rows);
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* e = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(e->d_name));
        if (pid <= 0) continue;
        // Read with plain calls: a process that ends while its file is read fails the read (ESRCH), which a stream
        // throws for; such a process is no child any more.
        std::string text;
        const int fd = ::open(("/proc/" + std::string(e->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char buffer[1024];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 1));
        std::string state;
        long ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(pid);
    }
    ::closedir(proc);
    return children;
}

// Starts `ctax mine DIR --jobs 2` (its output to `out` and `err`) with a long wait for a period, and waits for both
// workers to be up and a moment more for them to take their clients; the workers still there then in *workers.
pid_t StartMineOfTwoWorkers(const fs::path& dir, const fs::path& out, const fs::path& err, std::vector<pid_t>* workers) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("CTAX_LOCK_WAIT_MS", "60000", 1);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(err.c_str(), "w", stderr) == nullptr)
            ::_exit(126);
        const std::string data = dir.string();
        ::execl(CTAX_BINARY, CTAX_BINARY, "mine", data.c_str(), "--jobs", "2", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid <= 0) return pid;
    for (int i = 0; i < 600 && workers->size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        *workers = ChildrenOf(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    *workers = ChildrenOf(pid);
    return pid;
}

TEST_F(MineJobsTest, AKilledWorkerFailsTheRunNamingTheClientsNotDone) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // ACME01 (the first client) waits for its period, which this test holds, while the other worker goes on.
    HeldPeriod held(dir_);
    ASSERT_TRUE(held.Held());
    const fs::path out = dir_.string() + "_mine.out", err = dir_.string() + "_mine.err";
    written_.push_back(out);
    written_.push_back(err);
    // Both workers up, then a moment for them to take their clients; then every worker still there is killed.
    std::vector<pid_t> workers;
    const pid_t pid = StartMineOfTwoWorkers(dir_, out, err, &workers);
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(workers.empty()) << "the worker mining ACME01 should still be waiting for its period";
    for (pid_t w : workers) ::kill(w, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string printed = ctaxtest::Slurp(out), said = ctaxtest::Slurp(err);
    EXPECT_NE(said.find("ctax: client ACME01: not done: the worker mining it (process "), std::string::npos) << said;
    EXPECT_NE(said.find("was killed by signal 9"), std::string::npos) << said;
    const std::size_t list = said.find("client(s) not done: ");
    ASSERT_NE(list, std::string::npos) << said;
    const std::string notDone = said.substr(list, said.find('\n', list) - list);
    EXPECT_NE(notDone.find("ACME01"), std::string::npos) << notDone;
    // No client is passed over in silence: each has its line of what was mined, or is named as not done.
    for (const char* id : kDemoIds) {
        const bool mined = printed.find(std::string(id) + " ") != std::string::npos;
        const bool named = notDone.find(id) != std::string::npos;
        EXPECT_NE(mined, named) << id << "\n" << printed << said;
    }
    // The run cleared what its killed workers left beside the posting files they read.
    const std::vector<std::string> left = ctaxtest::LogsBesideRecordFiles(dir_);
    EXPECT_TRUE(left.empty()) << "left beside record files: " << left.front() << "\n" << said;
}

// A mine killed with its workers while one waits for a period: the next command (a listing) clears what they left
// and says so; no log or index is left beside any record file, so a copy of the record files alone holds what the
// folder holds; and the folder is mined again whole.
TEST_F(MineJobsTest, AMineKilledWithItsWorkersLeavesNothingBesideTheRecordFilesOnceTheNextCommandRan) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    pid_t pid = -1;
    {
        HeldPeriod held(dir_);
        ASSERT_TRUE(held.Held());
        std::vector<pid_t> workers;
        pid = StartMineOfTwoWorkers(dir_, "/dev/null", "/dev/null", &workers);
        ASSERT_GT(pid, 0);
        EXPECT_FALSE(workers.empty()) << "the worker mining ACME01 should still be waiting for its period";
        ::kill(pid, SIGKILL);
        for (pid_t w : workers) ::kill(w, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        for (int i = 0; i < 200 && !ChildrenOf(pid).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Result next = Ctax("clients " + Q(dir_));
    ASSERT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("ctax: a mine run (process " + std::to_string(pid) + ") was stopped before its end"),
              std::string::npos)
        << next.err;
    EXPECT_EQ(next.err.find("a full disk left"), std::string::npos) << next.err;
    const std::vector<std::string> left = ctaxtest::LogsBesideRecordFiles(dir_);
    EXPECT_TRUE(left.empty()) << "left beside record files: " << left.front();
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind(".ctax-mine.", 0), 0u) << e.path();
    const fs::path backup = dir_.string() + "_backup";
    written_.push_back(backup);
    ctaxtest::CopyWithoutLogs(dir_, backup);
    const ctaxtest::FolderContent now = ctaxtest::Content(dir_);
    EXPECT_TRUE(ctaxtest::Content(backup) == now) << ctaxtest::Differences(now, ctaxtest::Content(backup));
    // Mined again, whole, with nothing left beside the record files.
    const Result again = Ctax("mine " + Q(dir_) + " --jobs 2");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(ctaxtest::LogsBesideRecordFiles(dir_).empty());
}

TEST_F(MineJobsTest, WorkerCountsAndAWorkerStartedByHandAreRefused) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const auto before = ctaxtest::Snapshot(dir_);
    const struct {
        std::string args;
        const char* reason;
    } cases[] = {
        {"mine " + Q(dir_) + " --jobs 0", "--jobs: not a number of workers from 1 to 256: 0"},
        {"mine " + Q(dir_) + " --jobs 257", "--jobs: not a number of workers from 1 to 256: 257"},
        {"mine " + Q(dir_) + " --jobs two", "--jobs: not a number of workers from 1 to 256: two"},
        {"mine " + Q(dir_) + " --jobs", "--jobs needs a value"},
        {"mine-worker " + Q(dir_), "mine-worker is started by ctax mine only"},
        {"mine-worker " + Q(dir_) + " 3<" + Q(dir_ / ".ctax-folder.lock") + " 4<" + Q(dir_ / ".ctax-folder.lock"),
         "mine-worker is started by ctax mine only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = Ctax(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    EXPECT_TRUE(ctaxtest::Snapshot(dir_) == before) << "the data folder changed";
    const Result help = Ctax("mine --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--jobs N"), std::string::npos) << help.out;
}

}  // namespace
