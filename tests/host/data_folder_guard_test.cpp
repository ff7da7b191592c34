// A data folder that stays whole: imports queue behind one another and never run beside the commands that read the
// folder; an import does not replace a client a run has open; a disk that fills ends an import with the reason and
// the folder as it was; a damaged or missing file of the folder stops every command with the file's name.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "../recordstore/sqlite_integrity.h"
#include "DataFolderGuard.h"
#include "ctax_runner.h"
#include "folder_content.h"
#include "recordstore/callersynced.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;
using host::HasImportJournal;
using host::ImportJournal;
using host::RecoverDataFolder;


// Holds one of the folder's lock files as another process would.
struct HeldLock {
    int fd = -1;
    HeldLock(const fs::path& path, int operation) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0 && ::flock(fd, operation | LOCK_NB) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~HeldLock() {
        if (fd >= 0) ::close(fd);
    }
};

json DemoPractice(const std::string& file) {
    std::ifstream in(file);
    return json::parse(in, nullptr, false);
}

// `count` clients made from the demo companies, ids PREFIX000...
json ManyClients(const json& demo, const std::string& prefix, int count) {
    json practice;
    practice["clients"] = json::array();
    for (int i = 0; i < count; ++i) {
        json c = demo["clients"][std::size_t(i) % demo["clients"].size()];
        char id[16];
        std::snprintf(id, sizeof id, "%s%03d", prefix.c_str(), i);
        c["id"] = id;
        c.erase("posting_code");
        practice["clients"].push_back(c);
    }
    return practice;
}

// The client index as stored: visible id -> client number.
std::map<std::string, std::uint32_t> ClientIndex(const fs::path& dir) {
    std::map<std::string, std::uint32_t> index;
    for (const std::string& row : Records(dir / "dvar1005.kql")) {
        if (row.size() < 16) continue;
        std::uint32_t number = 0;
        std::memcpy(&number, row.data() + 12, 4);
        index[std::string(row.c_str(), strnlen(row.c_str(), 11))] = number;
    }
    return index;
}

pid_t Start(const std::vector<std::string>& args, int stdinFd = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (stdinFd >= 0) ::dup2(stdinFd, 0);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(126);
        std::vector<char*> argv{const_cast<char*>(CTAX_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(CTAX_BINARY, argv.data());
        ::_exit(127);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FolderLockTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
};

TEST_F(FolderLockTest, AnImportWaitsForTheFolderAndRefusesWhenItStaysTaken) {
    ScopedEnv wait("CTAX_LOCK_WAIT_MS", "200");
    const FolderContent before = Content(dir_);
    {
        // Another import holds the folder.
        HeldLock importing(dir_ / ".ctax-import.lock", LOCK_EX);
        ASSERT_GE(importing.fd, 0);
        HeldLock folder(dir_ / ".ctax-folder.lock", LOCK_EX);
        ASSERT_GE(folder.fd, 0);
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Demo()));
        EXPECT_EQ(imported.code, 1);
        EXPECT_NE(imported.err.find("the data folder is being imported into"), std::string::npos) << imported.err;
        // The wait is named as it begins, before the refusal.
        const std::size_t named = imported.err.find("ctax: waiting for the data folder: another ctax command is "
                                                    "importing into it; waiting up to 200 ms (CTAX_LOCK_WAIT_MS)");
        EXPECT_NE(named, std::string::npos) << imported.err;
        EXPECT_LT(named, imported.err.find("the data folder is being imported into")) << imported.err;
        // Readers wait for the import too, and say why they stop.
        for (const std::string& command : {"clients " + Q(dir_), "compute " + Q(dir_) + " --client ACME01",
                                          "run " + Q(dir_) + " --client ACME01"}) {
            const Result r = Ctax(command);
            EXPECT_EQ(r.code, 1) << command;
            EXPECT_NE(r.err.find("the data folder is being imported into"), std::string::npos) << command << r.err;
            EXPECT_EQ(r.out.find("Tax payable"), std::string::npos) << command;
        }
    }
    {
        // A reader holds it: the import waits, then refuses.
        HeldLock reading(dir_ / ".ctax-folder.lock", LOCK_SH);
        ASSERT_GE(reading.fd, 0);
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Demo()));
        EXPECT_EQ(imported.code, 1);
        EXPECT_NE(imported.err.find("in use by another ctax command"), std::string::npos) << imported.err;
        EXPECT_NE(imported.err.find("ctax: waiting for the data folder: another ctax command (run, compute, clients "
                                    "or an import) is using it"),
                  std::string::npos)
            << imported.err;
        // Readers go together, with no wait to name.
        const Result together = Ctax("clients " + Q(dir_));
        EXPECT_EQ(together.code, 0);
        EXPECT_EQ(together.err.find("waiting for the data folder"), std::string::npos) << together.err;
    }
    EXPECT_TRUE(Content(dir_) == before) << Differences(before, Content(dir_));
    // Let go, the folder takes the import.
    EXPECT_EQ(Ctax("import " + Q(dir_) + " " + Q(Demo())).code, 0);
}

TEST_F(FolderLockTest, TwoImportsStartedTogetherKeepEveryClientWithNumbersOfTheirOwn) {
    // Long enough a wait that the second import queues behind the first rather than refusing.
    ScopedEnv wait("CTAX_LOCK_WAIT_MS", "120000");
    const json demo = DemoPractice(Demo());
    const fs::path a = Write("a.json", ManyClients(demo, "A", 30).dump());
    const fs::path b = Write("b.json", ManyClients(demo, "B", 30).dump());
    const pid_t first = Start({"import", dir_.string(), a.string()});
    const pid_t second = Start({"import", dir_.string(), b.string()});
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    const auto index = ClientIndex(dir_);
    EXPECT_EQ(index.size(), demo["clients"].size() + 60u);
    std::set<std::uint32_t> numbers;
    for (const auto& [id, number] : index) EXPECT_TRUE(numbers.insert(number).second) << id << " shares " << number;
    for (const char* id : {"A000", "A029", "B000", "B029", "ACME01"}) {
        EXPECT_EQ(index.count(id), 1u) << id;
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --json");
        EXPECT_EQ(r.code, 0) << id << ": " << r.err;
    }
}

TEST_F(FolderLockTest, AComputeDuringAnImportGivesTheFiguresBeforeOrAfterOrRefuses) {
    json demo = DemoPractice(Demo());
    json practice = ManyClients(demo, "C", 40);
    // ACME01 again with its sales doubled: other figures after the import.
    json acme = demo["clients"][0];
    for (json& period : acme["periods"])
        for (auto& [account, total] : period["totals"].items()) total = total.get<double>() * 2;
    practice["clients"].push_back(acme);
    const fs::path file = Write("c.json", practice.dump());
    const Result beforeRun = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
    ASSERT_EQ(beforeRun.code, 0) << beforeRun.err;
    const fs::path copy = dir_.string() + "_copy";
    written_.push_back(copy);
    fs::copy(dir_, copy, fs::copy_options::recursive);
    ASSERT_EQ(Ctax("import " + Q(copy) + " " + Q(file)).code, 0);
    const Result afterRun = Ctax("compute " + Q(copy) + " --client ACME01 --json");
    ASSERT_EQ(afterRun.code, 0);
    ASSERT_NE(beforeRun.out, afterRun.out);

    // The import waits its turn as long as it takes; the computes give up soon.
    pid_t import = -1;
    {
        ScopedEnv patient("CTAX_LOCK_WAIT_MS", "120000");
        import = Start({"import", dir_.string(), file.string()});
    }
    ScopedEnv wait("CTAX_LOCK_WAIT_MS", "100");
    int refused = 0, figures = 0;
    for (int i = 0; i < 6; ++i) {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01 --json");
        if (r.code == 0) {
            ++figures;
            EXPECT_TRUE(r.out == beforeRun.out || r.out == afterRun.out) << r.out;
        } else {
            ++refused;
            EXPECT_NE(r.err.find("the data folder is being imported into"), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
        }
    }
    EXPECT_EQ(Wait(import), 0);
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01 --json").out, afterRun.out);
    std::cout << "computes during the import: " << figures << " with figures, " << refused << " refused\n";
}

// The logs a run's connections keep beside the client's posting files while it has the client open: a run killed
// then leaves them (no command ever opens most clients' files again soon), and the next command, whatever it is (a
// listing of the clients), clears them.
TEST_F(FolderLockTest, TheLogsAKilledRunLeftBesideThePostingFilesGoWithTheNextCommand) {
    const auto logs = [this] {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (EndsWith(name, "-wal") || EndsWith(name, "-shm")) found.push_back(fs::relative(e.path(), dir_).string());
        }
        return found;
    };
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t run = Start({"run", dir_.string(), "--client", "ACME01", "--interactive"}, pipeFds[0]);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WaitUntilALockIsHeld(dir_)) << "the run did not open the client";
    bool beside = false;
    for (int i = 0; i < 300 && !beside; ++i) {
        for (const std::string& f : logs())
            if (f.rfind("postings/", 0) == 0) beside = true;
        if (!beside) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(run, SIGKILL);
    Wait(run);
    ::close(pipeFds[1]);
    ASSERT_TRUE(beside) << "the run kept no log beside the posting files";
    const Result next = Ctax("clients " + Q(dir_));
    EXPECT_EQ(next.code, 0) << next.err;
    const std::vector<std::string> left = logs();
    EXPECT_TRUE(left.empty()) << "left after the next command: " << left.front();
    EXPECT_FALSE(fs::exists(dir_ / (".ctax-client." + std::to_string(run))));
    // A command that ends as it should leaves no mark.
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01").code, 0);
    for (const auto& e : fs::directory_iterator(dir_))
        EXPECT_NE(e.path().filename().string().rfind(".ctax-client.", 0), 0u) << e.path();
}

// A posting file another process has open keeps its log and index while a command clears what a stopped command
// left beside the posting files. ACME01's posting file is held open here (a read, and a write in its log), while
// `clients` and a compute of another client each run after a command with a client open was stopped (its mark left,
// nothing beside the posting files): neither says it removed or put in files left by a command that did not close
// them, the log and the index stay, and the connection here still reads and writes. With the file closed, the log
// pair of a run killed with the client open is cleared by the next command and named.
TEST_F(FolderLockTest, ALogPairAnotherProcessHasOpenIsNotTakenForOneLeft) {
    const std::string posting = (dir_ / "postings" / "eltd001p.kql").string();  // ACME01's, the demo's first client
    ASSERT_TRUE(fs::is_regular_file(posting));
    sqlite3* held = nullptr;
    const int opened = sqlite3_open_v2(posting.c_str(), &held, SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> connection(held, sqlite3_close);  // closed however the test ends
    ASSERT_EQ(opened, SQLITE_OK);
    sqlite3_busy_timeout(held, 10000);
    // A read, and a write whose two changes leave the figures as they were.
    const auto readAndWrite = [held] {
        return sqlite3_exec(held, "SELECT count(*) FROM records", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_exec(held,
                            "BEGIN IMMEDIATE; UPDATE kq_meta SET version = version + 1 WHERE id = 1; "
                            "UPDATE kq_meta SET version = version - 1 WHERE id = 1; COMMIT",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    ASSERT_EQ(sqlite3_exec(held, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(readAndWrite()) << sqlite3_errmsg(held);
    ASSERT_TRUE(fs::exists(posting + "-shm"));
    ASSERT_GT(fs::file_size(posting + "-wal"), 0u) << "nothing in the log";
    for (const std::string& command : {"clients " + Q(dir_), "compute " + Q(dir_) + " --client BRIDGE02"}) {
        // The mark of a command gone before its end (one stopped before it opened a posting file leaves nothing
        // else): the command clears what is left beside the posting files, then the mark.
        const pid_t gone = ::fork();
        if (gone == 0) ::_exit(0);
        ASSERT_EQ(Wait(gone), 0);
        const fs::path mark = dir_ / (".ctax-client." + std::to_string(gone));
        std::ofstream(mark).put('\n');
        const Result r = Ctax(command);
        EXPECT_EQ(r.code, 0) << command << ": " << r.err;
        EXPECT_EQ(r.err.find("did not close them"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(r.err.find("eltd001p.kql"), std::string::npos) << command << ": " << r.err;
        EXPECT_FALSE(fs::exists(mark)) << command << ": the stopped command's mark is left";
        for (const char* tail : {"-wal", "-shm"})
            EXPECT_TRUE(fs::exists(posting + tail)) << command << ": the held file's " << tail << " is gone";
        EXPECT_TRUE(readAndWrite()) << command << ": " << sqlite3_errmsg(held);
    }
    ASSERT_EQ(sqlite3_close(connection.release()), SQLITE_OK);
    for (const char* tail : {"-wal", "-shm"}) EXPECT_FALSE(fs::exists(posting + tail)) << tail << " left by the close";
    EXPECT_EQ(IntegrityCheck(posting), "ok");

    // A run killed with ACME01 open leaves its mark and the logs of its connections beside the posting files.
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t run = Start({"run", dir_.string(), "--client", "ACME01", "--interactive"}, pipeFds[0]);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WaitUntilALockIsHeld(dir_)) << "the run did not open the client";
    std::vector<std::string> left;
    for (int i = 0; i < 300 && left.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(dir_ / "postings"))
            if (EndsWith(e.path().string(), "-wal") || EndsWith(e.path().string(), "-shm"))
                left.push_back(e.path().filename().string());
        if (left.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(run, SIGKILL);
    Wait(run);
    ::close(pipeFds[1]);
    ASSERT_FALSE(left.empty()) << "the run kept no log beside the posting files";
    const Result next = Ctax("clients " + Q(dir_));
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_NE(next.err.find("by a command that did not close them"), std::string::npos) << next.err;
    // Each named by its posting file (an empty log or an index removed, a log with figures put into its file).
    for (const std::string& name : left) {
        EXPECT_NE(next.err.find(" " + name.substr(0, name.size() - 4)), std::string::npos)
            << name << " is not named: " << next.err;
        EXPECT_FALSE(fs::exists(dir_ / "postings" / name)) << name << " is left";
    }
    EXPECT_FALSE(fs::exists(dir_ / (".ctax-client." + std::to_string(run))));
}

TEST_F(FolderLockTest, AnImportDoesNotReplaceAClientThatARunHasOpen) {
    int pipeFds[2];
    // Close-on-exec: a run that kept the pipe's writing end open itself would never see the end of its input.
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t run = Start({"run", dir_.string(), "--client", "ACME01", "--interactive"}, pipeFds[0]);
    ::close(pipeFds[0]);
    // The run has the client once one of its period locks is held.
    ASSERT_TRUE(WaitUntilALockIsHeld(dir_)) << "the run did not open the client";
    {
        ScopedEnv wait("CTAX_LOCK_WAIT_MS", "200");
        // The run itself writes while it is open: what an import would change is the client index and periods.
        const auto index = ClientIndex(dir_);
        const auto periods = Records(dir_ / "dvar1202.kql");
        const Result replacing = Ctax("import " + Q(dir_) + " " + Q(Demo()));
        EXPECT_EQ(replacing.code, 1);
        EXPECT_NE(replacing.err.find("This accounting period is in use by another user."), std::string::npos)
            << replacing.err;
        EXPECT_NE(replacing.err.find("ACME01"), std::string::npos) << replacing.err;
        // A client the run does not have: the folder is still in use.
        const json demo = DemoPractice(Demo());
        const Result other = Ctax("import " + Q(dir_) + " " + Q(Write("d.json", ManyClients(demo, "D", 1).dump())));
        EXPECT_EQ(other.code, 1);
        EXPECT_NE(other.err.find("in use by another ctax command"), std::string::npos) << other.err;
        // The wait and the refusal name what holds the folder, and the refusal how long it waited: no longer than
        // the wait it named (one wait for every lock on the way in, whatever their number).
        const std::string holder = "ctax run (process " + std::to_string(run) + ")";
        EXPECT_NE(other.err.find("waiting up to 200 ms (CTAX_LOCK_WAIT_MS); it is held by " + holder),
                  std::string::npos)
            << other.err;
        EXPECT_NE(other.err.find("; held by " + holder), std::string::npos) << other.err;
        const std::size_t waited = other.err.find("(waited ");
        ASSERT_NE(waited, std::string::npos) << other.err;
        const long said = std::strtol(other.err.c_str() + waited + 8, nullptr, 10);
        EXPECT_GE(said, 200) << other.err;
        EXPECT_LT(said, 1200) << other.err;
        EXPECT_FALSE(fs::exists(dir_ / ".ctax-journal"));
        EXPECT_EQ(ClientIndex(dir_), index);
        EXPECT_EQ(Records(dir_ / "dvar1202.kql"), periods);
    }
    // The run ends at the end of its input.
    ::close(pipeFds[1]);
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i) {
        int status = 0;
        ended = ::waitpid(run, &status, WNOHANG) == run;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) {
        ::kill(run, SIGKILL);
        ::waitpid(run, nullptr, 0);
    }
    EXPECT_TRUE(ended) << "the run did not end at the end of its input";
    EXPECT_EQ(Ctax("import " + Q(dir_) + " " + Q(Demo())).code, 0);
}

// ---- An import shared among processes ---------------------------------------------------------------------------

class ImportWorkersTest : public DataFolderTest {};

// The capital allowances of a large import are worked out by several processes: the folder holds the same records,
// and stderr and stdout say the same, as when one process does it all; the clients compute.
TEST_F(ImportWorkersTest, WorkersLeaveWhatOneProcessLeaves) {
    const json demo = DemoPractice(Demo());
    json practice = ManyClients(demo, "W", 17);
    for (const json& c : demo["clients"]) practice["clients"].push_back(c);  // the demo's clients replaced too
    const fs::path file = Write("w.json", practice.dump());
    std::map<int, FolderContent> content;
    std::map<int, Result> runs;
    for (int jobs : {1, 3}) {
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        runs[jobs] = Ctax("import " + Q(dir_) + " " + Q(file) + " --jobs " + std::to_string(jobs));
        ASSERT_EQ(runs[jobs].code, 0) << runs[jobs].err;
        content[jobs] = Content(dir_);
    }
    EXPECT_EQ(runs[1].out, runs[3].out);
    EXPECT_EQ(runs[1].err, runs[3].err);
    EXPECT_TRUE(content[1] == content[3]) << Differences(content[1], content[3]);
    // The pools the workers worked out are the client's: BRIDGE02's allowances reach its computation.
    const Result bridge = Ctax("compute " + Q(dir_) + " --client W015 --json");
    ASSERT_EQ(bridge.code, 0) << bridge.err;
    const json figures = json::parse(bridge.out, nullptr, false);
    ASSERT_FALSE(figures.is_discarded()) << bridge.out;
    const json& ctap = figures["ctaps"][0];
    EXPECT_DOUBLE_EQ(ctap["aia_used"].get<double>(), 107500.0);
    EXPECT_DOUBLE_EQ(ctap["general_pool"]["wda"].get<double>(), 7560.0);
    EXPECT_DOUBLE_EQ(ctap["special_pool"]["wda"].get<double>(), 750.0);
    for (const char* bad : {"--jobs 0", "--jobs 257", "--jobs x", "--jobs"}) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file) + " " + bad);
        EXPECT_EQ(r.code, 1) << bad;
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << bad << ": " << r.err;
    }
}

// ---- A disk that fills ------------------------------------------------------------------------------------------

class FullDiskTest : public DataFolderTest {};

TEST_F(FullDiskTest, AnImportOnAFullDiskStopsWithTheReasonAndLeavesTheFolderAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = DemoPractice(Demo());
    json practice = ManyClients(demo, "F", 12);
    for (const json& c : demo["clients"]) practice["clients"].push_back(c);  // replacing the demo clients too
    const fs::path file = Write("f.json", practice.dump());
    const FolderContent before = Content(dir_);
    // The disk fills at moments spread over the import: while the folder is copied, while the earlier records go,
    // while the new ones are written, at the end.
    std::uintmax_t folderBytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_))
        if (e.is_regular_file()) folderBytes += e.file_size();
    const std::vector<std::uintmax_t> limits = {0,
                                                4096,
                                                folderBytes / 2,
                                                folderBytes + 1000,
                                                folderBytes + 50000,
                                                folderBytes + 400000,
                                                folderBytes * 2,
                                                folderBytes * 4};
    int failed = 0;
    for (std::uintmax_t limit : limits) {
        const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(limit));
        const auto started = std::chrono::steady_clock::now();
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 120) << "limit " << limit;  // no endless retrying
        if (r.code == 0) continue;  // enough room after all
        ++failed;
        EXPECT_EQ(r.code, 1) << "limit " << limit;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << "limit " << limit << ": " << r.err;
        EXPECT_NE(r.err.find(dir_.string() + "/"), std::string::npos) << "no file named: " << r.err;
        EXPECT_NE(r.err.find(" failed: "), std::string::npos) << "no operation named: " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / ".ctax-journal")) << "limit " << limit;
        const FolderContent now = Content(dir_);
        EXPECT_TRUE(now == before) << "limit " << limit << ": " << Differences(before, now);
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            EXPECT_FALSE(EndsWith(e.path().string(), ".tmp")) << "half-made file left: " << e.path();
            // The files are closed: an empty write-ahead log would be one the roll-back put back for nothing.
            if (EndsWith(e.path().string(), "-wal")) {
                EXPECT_GT(fs::file_size(e.path()), 0u) << "limit " << limit << ": empty log left: " << e.path();
            }
        }
    }
    EXPECT_GE(failed, 5);
    // Room again: the import goes through and the clients compute.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(file)).code, 0);
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client F003 --json").code, 0);
}

// A client whose trades fill most of the import: the disk fills while they are written, and each run stops with
// the reason and leaves the folder as it was.
TEST_F(FullDiskTest, AnImportThatFillsTheDiskWhileWritingTradesStopsAndLeavesTheFolderAsItWas) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const json demo = DemoPractice(Demo());
    json practice = ManyClients(demo, "T", 1);
    json& trades = practice["clients"][0]["trades"] = json::array();
    for (int id = 1; id <= 3000; ++id)
        trades.push_back({{"id", id}, {"name", "Trade " + std::to_string(id) + std::string(28, 'x')}});
    // Without assets to pool the import computes nothing, whose three thousand trades would take minutes: what
    // fills the disk is the trades.
    for (json& period : practice["clients"][0]["periods"]) period.erase("assets");
    const fs::path file = Write("t.json", practice.dump());
    FolderContent before = Content(dir_);
    // The bytes the import's journal copies before the import writes: the installed files are not copied, nor the
    // folder's record files (an import of one client keeps them by their logs).
    std::uintmax_t folderBytes = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        const fs::path relative = e.path().lexically_relative(dir_);
        const std::string first = relative.begin()->string();
        const bool heldByLog = !relative.has_parent_path() && EndsWith(first, ".kql");
        if (e.is_regular_file() && first != "layouts" && first != "Tax Files" && !heldByLog)
            folderBytes += e.file_size();
    }
    int failed = 0;
    for (std::uintmax_t extra : {20000u, 60000u, 120000u, 200000u, 300000u}) {
        const std::uintmax_t limit = folderBytes + extra;
        const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(limit));
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        // Enough room after all: the client is in, and the next run's import replaces it.
        if (r.code == 0) {
            before = Content(dir_);
            continue;
        }
        ++failed;
        EXPECT_EQ(r.code, 1) << "limit " << limit;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << "limit " << limit << ": " << r.err;
        EXPECT_NE(r.err.find(dir_.string() + "/"), std::string::npos) << "no file named: " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / ".ctax-journal")) << "limit " << limit;
        const FolderContent now = Content(dir_);
        EXPECT_TRUE(now == before) << "limit " << limit << ": " << Differences(before, now);
    }
    EXPECT_GE(failed, 1);
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(file)).code, 0);
    EXPECT_EQ(ClientIndex(dir_).count("T000"), 1u);
}

TEST_F(FullDiskTest, AComputeWhoseResultsCannotBeWrittenFails) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", "0");
    // BRIDGE02's first computation after the import has results to store (a computation whose stored results are
    // already current writes nothing, and needs no room).
    for (const char* format : {"", " --json"}) {
        const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02" + format);
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.err.find("could not be written"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

// ---- A disk that fills inside each command ----------------------------------------------------------------------

// A file a full disk may leave that the next command must not: a record file's log or shared-memory index (every
// command closes its files, which removes them), a half-made file, a return's staging folder, a journal.
std::vector<std::string> LeftByAFullDisk(const fs::path& folder) {
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (EndsWith(name, "-wal") || EndsWith(name, "-shm") || name.find(".tmp") != std::string::npos ||
            EndsWith(name, ".partial") || name.rfind(".ctax-bring-forward.", 0) == 0 ||
            name.rfind(".ctax-save.", 0) == 0 || name == ".ctax-journal")
            left.push_back(fs::relative(e.path(), folder).string());
    }
    return left;
}

// The bytes a command's process charged against the write limit (its "write limit:" line with the counters).
long long ChargedBytes(const Result& r) {
    const std::string tag = "write limit: ";
    const std::size_t at = r.err.find(tag);
    return at == std::string::npos ? -1 : std::stoll(r.err.substr(at + tag.size()));
}

class DiskFillingSweepTest : public DataFolderTest {
protected:
    // The folder as it stands becomes the one every run starts from.
    void KeepAsStart() {
        start_ = dir_.string() + "_start";
        written_.push_back(start_);
        out_ = dir_.string() + "_out";
        written_.push_back(out_);
        fs::remove_all(start_);
        fs::copy(dir_, start_, fs::copy_options::recursive);
    }
    void Restore() {
        fs::remove_all(dir_);
        fs::remove_all(out_);
        fs::copy(start_, dir_, fs::copy_options::recursive);
    }
    std::string Expand(std::string command) const {
        for (std::size_t at; (at = command.find("{DIR}")) != std::string::npos;) command.replace(at, 5, Q(dir_));
        for (std::size_t at; (at = command.find("{OUT}")) != std::string::npos;) command.replace(at, 5, Q(out_));
        return command;
    }
    // The printed text files a run names (on stdout or stderr), each with its text.
    std::string Printed(const Result& r) const {
        std::string text;
        std::istringstream lines(r.out + r.err);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t from = line.find(out_.string() + "/"), txt = line.rfind(".txt");
            if (from != std::string::npos && txt != std::string::npos && txt > from)
                text += line.substr(from, txt + 4 - from) + "\n" + Slurp(line.substr(from, txt + 4 - from));
        }
        return text;
    }

    // Measures what the command writes (the record files' shared-memory index charged, then not), and runs it with
    // the disk filling at the start, the middle and the end of each, every run on the folder as it started. Each run
    // exits 0 with the output and prints of the run with room, or exits 1 naming the full disk, with no figure and
    // no other cause named. With room again the next command leaves nothing of the fault behind, and `check` shows
    // the folder as the run with room left it, or (after a failure) as it was before.
    // The command is `runs` ({DIR} the data folder, {OUT} the folder prints go to), a level taking the next of them in
    // turn (the first is measured); `check` a command whose output shows what the folder holds; `nextCommand` the
    // command run first with room again, where it is not `check`; `outputOnFailure` for a command that names what it
    // did before the fault (the clients mined, the clients imported); `fewer` for a long command, swept at fewer
    // levels.
    // For a run that keys figures (`keyed_`), a failed run after which the folder holds the figures says what it kept;
    // `afterEach_`, when set, checks the folder once more after each level (`at` names the level).
    void Sweep(const std::vector<std::string>& runs, const std::string& check, const std::string& nextCommand = "",
               bool outputOnFailure = false, bool fewer = false) {
        const ScopedEnv counted("CTAX_STORE_COUNTERS", "1");
        Restore();
        const Result before = Ctax(Expand(check));
        Restore();
        Result unfaulted, unindexed;
        {
            const ScopedEnv room("CTAX_TEST_WRITE_LIMIT", "1000000000000");
            {
                const ScopedEnv index("CTAX_TEST_WRITE_LIMIT_INDEX", "1");
                unfaulted = Ctax(Expand(runs[0]));
            }
            ASSERT_EQ(unfaulted.code, 0) << runs[0] << ": " << unfaulted.err;
            Restore();
            unindexed = Ctax(Expand(runs[0]));
            ASSERT_EQ(unindexed.code, 0) << runs[0] << ": " << unindexed.err;
        }
        const std::string printed = Printed(unfaulted);
        const Result after = Ctax(Expand(check));
        const long long indexed = ChargedBytes(unfaulted), written = ChargedBytes(unindexed);
        ASSERT_GT(written, 0) << runs[0] << " writes nothing: " << unindexed.err;
        ASSERT_GT(indexed, written) << runs[0];
        struct Level {
            bool index;
            long long bytes;
        };
        std::vector<Level> levels = {{true, indexed / 3}, {true, indexed * 2 / 3}, {true, indexed - 1},
                                     {false, 0},          {false, written / 2},     {false, written - 1}};
        // A long command is swept at the middle and the end of each alone.
        if (fewer) levels = {{true, indexed / 2}, {true, indexed - 1}, {false, written / 2}, {false, written - 1}};
        int failed = 0;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const std::string& run = runs[i % runs.size()];
            const std::string at = run + " with " + std::to_string(levels[i].bytes) + " bytes of room" +
                                   (levels[i].index ? " (the index charged)" : "") + ": ";
            Restore();
            Result r;
            {
                const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(levels[i].bytes));
                std::optional<ScopedEnv> index;
                if (levels[i].index) index.emplace("CTAX_TEST_WRITE_LIMIT_INDEX", "1");
                r = Ctax(Expand(run));
            }
            if (r.code == 0) {
                EXPECT_EQ(r.out, unfaulted.out) << at << r.err;
                EXPECT_EQ(Printed(r), printed) << at;
            } else {
                ++failed;
                EXPECT_EQ(r.code, 1) << at << r.err;
                EXPECT_TRUE(r.err.find("No space left on device") != std::string::npos ||
                            r.err.find("the disk is full") != std::string::npos)
                    << at << r.err;
                for (const char* wrong : {"damaged", "No such file", "not in the data folder", "input/output error",
                                          "credentials are kept", "status 59"})
                    EXPECT_EQ(r.err.find(wrong), std::string::npos) << at << "says \"" << wrong << "\": " << r.err;
                if (!outputOnFailure) EXPECT_EQ(r.out, "") << at << r.err;
            }
            // With room again: the next command leaves nothing of the fault behind.
            const Result next = Ctax(Expand(nextCommand.empty() ? check : nextCommand));
            if (r.code == 0) EXPECT_EQ(next.code, nextCommand.empty() ? after.code : 0) << at << next.err;
            const std::vector<std::string> left = LeftByAFullDisk(dir_);
            EXPECT_TRUE(left.empty()) << at << "left after the next command: " << left.front();
            // The folder holds what the run with room stored, or what it held before when this run failed.
            const Result checked = nextCommand.empty() ? next : Ctax(Expand(check));
            EXPECT_TRUE(checked.out == after.out || (r.code != 0 && checked.out == before.out))
                << at << "the folder now holds:\n" << checked.out << checked.err;
            // Figures keyed and kept by a run that then failed are named as kept (or as finished by the next
            // command), so that nobody keys them again.
            if (keyed_ && r.code != 0 && checked.out == after.out && after.out != before.out)
                EXPECT_TRUE(r.err.find("kept: the figures keyed on ") != std::string::npos ||
                            r.err.find("the next command run on it stores the whole of what was keyed") !=
                                std::string::npos)
                    << at << "the figures are kept, and the run does not say so: " << r.err;
            if (afterEach_) afterEach_(at);
        }
        // The disk filled inside the command: at the start of its reads and of its writes at least.
        EXPECT_GE(failed, 2) << runs[0];
    }

    fs::path start_, out_;
    bool keyed_ = false;
    std::function<void(const std::string&)> afterEach_;
};

TEST_F(DiskFillingSweepTest, Compute) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    // BRIDGE02's first computation after the import has results to store.
    Sweep({"compute {DIR} --client BRIDGE02"}, "compute {DIR} --client BRIDGE02 --json");
}

TEST_F(DiskFillingSweepTest, APageSave) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    // A claim of 2,001 keyed on the capital allowances claims page comes off ACME01's profits chargeable (171,831
    // before, 169,830 after), whole or not at all.
    const fs::path script = Write("page.key", "page 15\nset 50075 = 2001\nok\nleave\n");
    keyed_ = true;
    Sweep({"run {DIR} --client ACME01 --script " + Q(script)}, "compute {DIR} --client ACME01");
}

// A save of the Group and Consortium form is one: the entries it replaces and its new ones are kept together, or
// none of them, whatever room the disk has. GRANGE06's claim of 20,000 from Grange Group Holdings Ltd (its
// total profits 104,800, 84,800 chargeable with the claim) changed to 15,000 leaves 89,800 chargeable; after
// every run, failed or not, the form opens on the company with the claim of 20,000 or of 15,000, never without it.
TEST_F(DiskFillingSweepTest, AGroupReliefSave) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    const fs::path script = Write("group.key", "menu 20090\nexpect form Group and Consortium (CT600C)\n"
                                               "choose Company = #1\nset Amount claimed or surrendered = 15,000.00\n"
                                               "ok\nleave\n");
    const fs::path shown = Write("shown.key", "menu 20090\nchoose Company = #1\n"
                                              "expect field Company name = Grange Group Holdings Ltd\ncancel\nleave\n");
    keyed_ = true;
    afterEach_ = [&](const std::string& at) {
        const Result r = Ctax("run " + Q(dir_) + " --client GRANGE06 --script " + Q(shown));
        EXPECT_EQ(r.code, 0) << at << "the entries are gone: " << r.err;
    };
    const std::string run = "run {DIR} --client GRANGE06 --script " + Q(script);
    Sweep({run}, "compute {DIR} --client GRANGE06");
    // The disk filled at each eighth of what the save writes: each run keeps the claim of 20,000 (84,800
    // chargeable) or of 15,000 (89,800), never neither.
    const ScopedEnv counted("CTAX_STORE_COUNTERS", "1");
    Restore();
    Result whole;
    {
        const ScopedEnv room("CTAX_TEST_WRITE_LIMIT", "1000000000000");
        whole = Ctax(Expand(run));
    }
    ASSERT_EQ(whole.code, 0) << whole.err;
    const long long written = ChargedBytes(whole);
    ASSERT_GT(written, 0) << whole.err;
    EXPECT_NE(Ctax(Expand("compute {DIR} --client GRANGE06")).out.find("89,800.00"), std::string::npos);
    for (int eighth = 1; eighth < 8; ++eighth) {
        const std::string at = std::to_string(eighth) + "/8 of the room: ";
        Restore();
        Result r;
        {
            const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(written * eighth / 8));
            r = Ctax(Expand(run));
        }
        const std::string computed = Ctax(Expand("compute {DIR} --client GRANGE06")).out;
        EXPECT_TRUE(computed.find("84,800.00") != std::string::npos || computed.find("89,800.00") != std::string::npos)
            << at << computed;
        if (r.code == 0) EXPECT_NE(computed.find("89,800.00"), std::string::npos) << at << computed;
        afterEach_(at);
    }
}

// A page stored whole before the disk filled (the CTAP's computation after it then had no room) is named as kept, so
// that nobody keys its figures again; a run that stored nothing says nothing is kept. ACME01's claim of 2,001 on the
// capital allowances claims page takes its profits chargeable from 171,831 to 169,830: the folder shows one or the
// other after each run, and the run says which.
TEST_F(DiskFillingSweepTest, APageStoredBeforeTheDiskFilledIsNamedAsKept) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    const fs::path script = Write("page.key", "page 15\nset 50075 = 2001\nok\nleave\n");
    const std::string run = Expand("run {DIR} --client ACME01 --script " + Q(script));
    const std::string compute = Expand("compute {DIR} --client ACME01");
    const ScopedEnv counted("CTAX_STORE_COUNTERS", "1");
    Restore();
    const std::string before = Ctax(compute).out;
    Restore();
    Result whole;
    {
        const ScopedEnv room("CTAX_TEST_WRITE_LIMIT", "1000000000000");
        whole = Ctax(run);
    }
    ASSERT_EQ(whole.code, 0) << whole.err;
    const long long written = ChargedBytes(whole);
    ASSERT_GT(written, 0) << whole.err;
    const std::string after = Ctax(compute).out;
    ASSERT_NE(before, after);
    ASSERT_NE(after.find("169,830"), std::string::npos) << after;
    int kept = 0;
    for (int eighth = 1; eighth < 8; ++eighth) {
        Restore();
        Result r;
        {
            const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(written * eighth / 8));
            r = Ctax(run);
        }
        if (r.code == 0) continue;
        const std::string now = Ctax(compute).out;
        const bool said = r.err.find("kept: the figures keyed on ") != std::string::npos;
        if (now == after) {
            ++kept;
            EXPECT_TRUE(said) << eighth << "/8: " << r.err;
            EXPECT_NE(r.err.find("need not be keyed again"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(now, before) << eighth << "/8";
            EXPECT_FALSE(said) << eighth << "/8: " << r.err;
        }
    }
    EXPECT_GE(kept, 1) << "no run stored the page and then met the full disk";
}

// The R&D overview's figures go to several record files in one save, and a save kept before the disk filled says so.
// ACME01's "R&D enhanced expenditure adjustment" of 10,000 keyed on page 40 takes its trading profits from 170,631 to
// 160,631: with the disk filling at each eighth of what the run writes, a failed run leaves one or the other, and
// says the figures are kept when they are.
TEST_F(DiskFillingSweepTest, TheRAndDPageStoredBeforeTheDiskFilledIsNamedAsKept) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    const std::string run =
        Expand("run {DIR} --client ACME01 --script " + Q(Write("rd.key", "page 40\nset 39901 = 10,000\nok\nleave\n")));
    const std::string compute = Expand("compute {DIR} --client ACME01");
    const ScopedEnv counted("CTAX_STORE_COUNTERS", "1");
    Restore();
    ASSERT_NE(Ctax(compute).out.find("170,631.00"), std::string::npos);
    Restore();
    Result whole;
    {
        const ScopedEnv room("CTAX_TEST_WRITE_LIMIT", "1000000000000");
        whole = Ctax(run);
    }
    ASSERT_EQ(whole.code, 0) << whole.err;
    const long long written = ChargedBytes(whole);
    ASSERT_GT(written, 0) << whole.err;
    ASSERT_NE(Ctax(compute).out.find("160,631.00"), std::string::npos);
    int kept = 0;
    for (int eighth = 1; eighth < 8; ++eighth) {
        Restore();
        Result r;
        {
            const ScopedEnv full("CTAX_TEST_WRITE_LIMIT", std::to_string(written * eighth / 8));
            r = Ctax(run);
        }
        if (r.code == 0) continue;
        const std::string now = Ctax(compute).out;
        // Kept, or kept aside for the next command (the compute) to finish whole.
        const bool said = r.err.find("kept: the figures keyed on ") != std::string::npos ||
                          r.err.find("the next command run on it stores the whole of what was keyed") !=
                              std::string::npos;
        if (now.find("160,631.00") != std::string::npos) {
            ++kept;
            EXPECT_TRUE(said) << eighth << "/8: " << r.err;
        } else {
            EXPECT_NE(now.find("170,631.00"), std::string::npos) << eighth << "/8: " << now;
            EXPECT_FALSE(said) << eighth << "/8: " << r.err;
        }
    }
    EXPECT_GE(kept, 1) << "no run stored the page and then met the full disk";
}

TEST_F(DiskFillingSweepTest, BringForward) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    // The demo's SMALL04 with trading losses and capital losses to bring forward: 15,000 and 4,000 of the first
    // period come off the second's profits (28,200 to 9,200), as the run stores them.
    json demo = json::parse(std::ifstream(Demo()));
    json company;
    for (const json& client : demo["clients"])
        if (client["id"] == "SMALL04") company = client;
    json& periods = company["periods"];
    periods[0]["ctaps"][0]["chargeable_gains"] = 1000;
    periods[0]["ctaps"][0]["allowable_losses"] = 5000;
    periods[1]["ctaps"][0]["chargeable_gains"] = 10000;
    periods[1].erase("trading_losses_brought_forward");
    demo["clients"] = json::array({company});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("small.json", demo.dump()))).code, 0);
    for (const char* end : {"2021-12-31", "2022-12-31"})
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period " + end).code, 0);
    KeepAsStart();
    const fs::path script = Write("bf.key", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n");
    Sweep({"run {DIR} --client SMALL04 --period 2022-12-31 --script " + Q(script) + " --out {OUT}"},
           "compute {DIR} --client SMALL04 --period 2022-12-31");
}

TEST_F(DiskFillingSweepTest, TheElectronicReturn) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path config = dir_.string() + "_config";
    written_.push_back(config);
    const ScopedEnv keys("XDG_CONFIG_HOME", config.string());
    ASSERT_EQ(Ctax("credentials set " + Q(dir_) + " --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user DEMOAGENT <" +
                   Q(Write("password.txt", "Gw-Sekr1t-4417\n")))
                  .code,
              0);
    // The return goes to the gateway's test service.
    std::string ini = Slurp(dir_ / "KQ.INI");
    const std::size_t section = ini.find("[CTAX]\n");
    ASSERT_NE(section, std::string::npos);
    ini.insert(section + 7, "GATEWAYTEST=1\n");
    std::ofstream(dir_ / "KQ.INI", std::ios::binary | std::ios::trunc) << ini;
    KeepAsStart();
    Sweep({"run {DIR} --client ACME01 --event 1005 --overwrite"}, "compute {DIR} --client ACME01");
}

TEST_F(DiskFillingSweepTest, TheCT600Print) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    Sweep({"report {DIR} --client BRIDGE02 --row 10 --out {OUT}"}, "compute {DIR} --client BRIDGE02");
}

TEST_F(DiskFillingSweepTest, ThePrintedComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    Sweep({"report {DIR} --client GRANGE06 --row 14 --out {OUT}"}, "compute {DIR} --client GRANGE06");
}

TEST_F(DiskFillingSweepTest, TheTaggedComputation) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    Sweep({"report {DIR} --client ACME01 --row 0 --out {OUT}"}, "compute {DIR} --client ACME01");
}

TEST_F(DiskFillingSweepTest, TheInstalments) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    Sweep({"run {DIR} --client BRIDGE02 --event 1010 --out {OUT}"}, "compute {DIR} --client BRIDGE02");
}

TEST_F(DiskFillingSweepTest, AnImport) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    // A client new to the folder, a copy of ACME01 (listed after the import, not before).
    json demo = json::parse(std::ifstream(Demo()));
    json company;
    for (const json& client : demo["clients"])
        if (client["id"] == "ACME01") company = client;
    company["id"] = "ACME01B";
    company["name"] = "Acme Widgets B Ltd";
    demo["clients"] = json::array({company});
    // The next command opens the new client's posting files (a log a full disk left beside a posting file is put
    // into it by the next command that opens the client).
    Sweep({"import {DIR} " + Q(Write("acme01b.json", demo.dump()))}, "clients {DIR}", "compute {DIR} --client ACME01B",
          true, true);
}

TEST_F(DiskFillingSweepTest, Mine) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    KeepAsStart();
    // Measured mined in this process; every other level mined by workers, which each start with the room left. The
    // next command mines again (it opens every client's files).
    Sweep({"mine {DIR} --jobs 1", "mine {DIR} --jobs 3"}, "compute {DIR} --client BRIDGE02", "mine {DIR}", true,
          true);
}

// ---- Damaged folders --------------------------------------------------------------------------------------------

enum class Damage { Deleted, Truncated, Overwritten, Unreadable };

const char* DamageName(Damage d) {
    switch (d) {
        case Damage::Deleted: return "deleted";
        case Damage::Truncated: return "truncated";
        case Damage::Overwritten: return "overwritten";
        case Damage::Unreadable: return "unreadable";
    }
    return "";
}

void Inflict(const fs::path& file, Damage damage) {
    const auto size = fs::file_size(file);
    switch (damage) {
        case Damage::Deleted:
            fs::remove(file);
            break;
        case Damage::Truncated:
            fs::resize_file(file, size / 2);
            break;
        case Damage::Overwritten: {
            std::string junk;
            while (junk.size() < size) junk += "this is not what the file held. ";
            std::ofstream(file, std::ios::binary | std::ios::trunc) << junk.substr(0, size);
            break;
        }
        case Damage::Unreadable:
            // Permissions do not stop the superuser reading: then a folder takes the file's place.
            if (::geteuid() == 0) {
                fs::remove(file);
                fs::create_directory(file);
            } else {
                fs::permissions(file, fs::perms::none);
            }
            break;
    }
}

class DamagedFolderTest : public DataFolderTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFolderTest, EveryCommandStopsNamingTheDamagedFile) {
    const Damage damage = GetParam();
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const fs::path pristine = dir_.string() + "_whole";
    written_.push_back(pristine);
    fs::copy(dir_, pristine, fs::copy_options::recursive);
    std::vector<std::string> files = {"dvar1005.kql", "dvar1202.kql", "dvar1203.kql", "dvar1204.kql",
                                      "dvar1350.kql", "dvar1201.kql", "dvar0503.kql", "dvar3000.kql",
                                      "dvar1008.kql", "dvbo0100.kql", "dvar1000.kql", "dvar4002.kql",
                                      "dvar1205.kql", "dvar1325.kql", "dvar3101.kql", "dvar1460.kql",
                                      "dvar1009.kql", "dvar1001.kql", "dvar1003.kql", "settings.reg",
                                      "dvcseltd.kql", "postings/eltd001p.kql", "postings/bteltd001.kql"};
    for (const std::string& name : files) {
        {
            // The settings file is text: cut at a line's end it is still whole (the lines with damage inside it are
            // the next test's).
            if (name == "settings.reg" && damage == Damage::Truncated) continue;
            const std::string what = name + " " + DamageName(damage);
            fs::permissions(dir_, fs::perms::owner_all);
            fs::remove_all(dir_);
            fs::copy(pristine, dir_, fs::copy_options::recursive);
            ASSERT_TRUE(fs::exists(dir_ / name)) << what;
            Inflict(dir_ / name, damage);
            // Every command on a damaged folder: a listing, a computation, a run. The files of one client's chart
            // and postings stop the commands that load that client.
            const bool ofClient = name.rfind("dvcs", 0) == 0 || name.rfind("postings/", 0) == 0;
            std::vector<std::string> commands = {"compute " + Q(dir_) + " --client ACME01"};
            if (!ofClient) commands.push_back("clients " + Q(dir_));
            if (name == files.front() || name == "dvar1204.kql" || name == "dvcseltd.kql")
                commands.push_back("run " + Q(dir_) + " --client ACME01");
            for (const std::string& command : commands) {
                const Result r = Ctax(command);
                EXPECT_EQ(r.code, 1) << what << ": " << command;
                EXPECT_NE(r.err.find((dir_ / name).string()), std::string::npos) << what << ": " << r.err;
                EXPECT_TRUE(r.out.empty()) << what << ": " << command << " printed " << r.out;
            }
        }
    }
    if (damage != Damage::Truncated) return;
    // KQ.INI marks the data folder: without it the folder is not one.
    fs::remove_all(dir_);
    fs::copy(pristine, dir_, fs::copy_options::recursive);
    fs::remove(dir_ / "KQ.INI");
    const Result r = Ctax("compute " + Q(dir_) + " --client ACME01");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find((dir_ / "KQ.INI").string()), std::string::npos) << r.err;
    // A damaged folder does not take an import either.
    fs::remove_all(dir_);
    fs::copy(pristine, dir_, fs::copy_options::recursive);
    Inflict(dir_ / "dvar1202.kql", Damage::Truncated);
    const Result imported = Ctax("import " + Q(dir_) + " " + Q(Demo()));
    EXPECT_EQ(imported.code, 1);
    EXPECT_NE(imported.err.find((dir_ / "dvar1202.kql").string()), std::string::npos) << imported.err;
}

// Damage inside the two text files the folder keeps: every command stops naming the file and the line.
TEST_F(DataFolderTest, DamagedLinesInTheIniAndSettingsFilesStopEveryCommand) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string ini = Slurp(dir_ / "KQ.INI");
    const std::string settings = Slurp(dir_ / "settings.reg");
    ASSERT_FALSE(ini.empty());
    ASSERT_FALSE(settings.empty());
    const struct {
        const char* name;
        const char* file;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a NUL byte in a setting", "KQ.INI", ini + "[EXTRA]\nKEY=va" + std::string(1, '\0') + "lue\n", "NUL"},
        {"bytes that are not UTF-8", "KQ.INI", ini + "[EXTRA]\nKEY=\xC3\x28\n", "not UTF-8"},
        {"a line of junk", "KQ.INI", ini + "this is not a setting\n", "neither a section"},
        {"a section never closed", "KQ.INI", "[PRACTICE\n" + ini, "line 1"},
        {"a setting before any section", "KQ.INI", "KEY=value\n" + ini, "before any section"},
        {"a quote never closed", "settings.reg", settings + "[Extra]\n\"Name\"=\"text\n", "not a value line"},
        {"a value before any key", "settings.reg", "\"Name\"=dword:00000001\n" + settings, "before any key"},
        {"a NUL byte", "settings.reg", settings + std::string(1, '\0') + "\n", "NUL"},
        {"a dword too short", "settings.reg", settings + "[Extra]\n\"Name\"=dword:1\n", "not a value line"},
    };
    for (const auto& c : cases) {
        std::ofstream(dir_ / "KQ.INI", std::ios::binary | std::ios::trunc) << ini;
        std::ofstream(dir_ / "settings.reg", std::ios::binary | std::ios::trunc) << settings;
        std::ofstream(dir_ / c.file, std::ios::binary | std::ios::trunc) << c.text;
        const std::vector<std::string> commands = {"compute " + Q(dir_) + " --client ACME01", "clients " + Q(dir_),
                                                   "run " + Q(dir_) + " --client ACME01"};
        for (const std::string& command : commands) {
            const Result r = Ctax(command);
            EXPECT_EQ(r.code, 1) << c.name << ": " << command;
            EXPECT_NE(r.err.find((dir_ / c.file).string() + ": damaged (line "), std::string::npos)
                << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << c.name << ": " << command << " printed " << r.out;
        }
    }
    // Whole again: the commands work.
    std::ofstream(dir_ / "KQ.INI", std::ios::binary | std::ios::trunc) << ini;
    std::ofstream(dir_ / "settings.reg", std::ios::binary | std::ios::trunc) << settings;
    EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01").code, 0);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedFolderTest,
                         ::testing::Values(Damage::Deleted, Damage::Truncated, Damage::Overwritten,
                                           Damage::Unreadable),
                         [](const ::testing::TestParamInfo<Damage>& info) { return std::string(DamageName(info.param)); });

// ---- What the import journal keeps a copy of --------------------------------------------------------------------

// A file's bytes and how it looks on disk (inode, size, modification and change times to the nanosecond): a file
// put back from a copy, or written again with the same bytes, looks other than one left alone.
std::string BytesAndLook(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "<missing>";
    return Slurp(path) + "|" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

class ImportJournalScopeTest : public DataFolderTest {};

// One client imported and one re-imported into a folder holding other clients: the other clients' posting files
// and documents are left byte for byte and time for time as they were, whether the import lands or a disk that fills
// while it writes refuses it (before its records land, or after, while the capital allowances are worked out); a
// refused import leaves the re-imported client's posting files with the records they had and none of the new
// client's. (A posting file written in place and then put back from the journal's copy: ImportJournalTest.)
TEST_F(ImportJournalScopeTest, AnImportLeavesTheFilesOfClientsItDoesNotNameUntouchedWhetherItLandsOrNot) {
    const json demo = DemoPractice(Demo());
    json practice;
    practice["clients"] = json::array();
    json acme = demo["clients"][0];
    ASSERT_EQ(acme["id"], "ACME01");
    // Other balances in its ledger posting file, another posting in its business tax posting file.
    acme["periods"][0]["totals"]["1000"] = 850001;
    acme["periods"][0]["postings"][0]["amount"] = 3600;
    practice["clients"].push_back(acme);
    practice["clients"].push_back(ManyClients(demo, "N", 1)["clients"][0]);  // a new company with assets to pool
    const fs::path file = Write("scope.json", practice.dump());

    const std::set<std::string> named = {"postings/eltd001p.kql", "postings/bteltd001.kql"};  // ACME01's
    struct Case {
        const char* name;
        std::vector<std::uintmax_t> extras;  // write limits past what the journal copies; none: no limit
    };
    const Case cases[] = {{"the import lands", {}},
                          {"the disk fills while the import writes",
                           {20000, 100000, 200000, 250000, 275000, 300000, 325000, 350000, 400000}}};
    for (const Case& c : cases) {
        std::vector<std::optional<std::uintmax_t>> limits;
        for (std::uintmax_t extra : c.extras) limits.push_back(extra);
        if (limits.empty()) limits.push_back(std::nullopt);
        int refusedAfterTheRecordsLanded = 0;
        for (const std::optional<std::uintmax_t>& extra : limits) {
            ASSERT_NO_FATAL_FAILURE(ImportDemo());
            // Every file of the other clients (posting files, documents) as it is, and the records of ACME01's.
            std::map<std::string, std::string> others;
            std::map<std::string, std::vector<std::string>> acmeRecords;
            // What the journal copies: the folder's own files but its record files (an import of a few clients keeps
            // those by their logs) and ACME01's.
            std::uintmax_t journalled = 0;
            for (const auto& e : fs::recursive_directory_iterator(dir_)) {
                const fs::path relative = e.path().lexically_relative(dir_);
                const std::string first = relative.begin()->string();
                if (!e.is_regular_file() || first == "layouts" || first == "Tax Files") continue;
                if (named.count(relative.string())) {
                    acmeRecords[relative.string()] = Records(e.path());
                    journalled += e.file_size();
                } else if (first == "postings" || (first == "Documents" && relative.has_parent_path() &&
                                                    relative.parent_path() != "Documents")) {
                    others[relative.string()] = BytesAndLook(e.path());
                } else if (!relative.has_parent_path() && !EndsWith(relative.string(), ".kql")) {
                    journalled += e.file_size();
                }
            }
            ASSERT_EQ(acmeRecords.size(), 2u);
            ASSERT_GE(others.size(), 12u);
            const FolderContent before = Content(dir_);
            std::optional<ScopedEnv> full;
            if (extra) full.emplace("CTAX_TEST_WRITE_LIMIT", std::to_string(journalled + *extra));
            const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
            const std::string label = std::string(c.name) + (extra ? " (limit +" + std::to_string(*extra) + ")" : "");
            for (const auto& [name, look] : others)
                EXPECT_EQ(BytesAndLook(dir_ / name), look) << label << ": " << name << " was touched";
            EXPECT_FALSE(fs::exists(dir_ / ".ctax-journal")) << label;
            if (r.code == 0) {
                for (const auto& [name, records] : acmeRecords)
                    EXPECT_NE(Records(dir_ / name), records) << label << ": " << name << " not written again";
                EXPECT_TRUE(fs::exists(dir_ / "postings/eltd008p.kql")) << label;
                continue;
            }
            ASSERT_TRUE(extra.has_value()) << label << ": " << r.err;
            EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << label << ": " << r.err;
            if (r.err.find("capital allowances") != std::string::npos) ++refusedAfterTheRecordsLanded;
            // ACME01's posting files back as they were, the new client's gone, the rest as before.
            for (const auto& [name, records] : acmeRecords)
                EXPECT_EQ(Records(dir_ / name), records) << label << ": " << name;
            const FolderContent now = Content(dir_);
            EXPECT_TRUE(now == before) << label << ": " << Differences(before, now);
        }
        // A refusal after the records landed (the posting files among them) proves ACME01's were put back.
        if (!c.extras.empty()) EXPECT_GE(refusedAfterTheRecordsLanded, 1) << c.name;
    }
}

// The journal itself, file by file: a posting folder of a named file, a file the import may make, and a file of
// another client; the document store's documents; a record file of the folder. What the import then does, and how
// it ends (committed, undone, or killed and put back by the next command), against what each file is left as. The
// journal covers what the import names and the folder's own files, nothing else: another client's posting file and
// the documents are neither copied nor listed, and what happens to them is left as it is however the import ends.
TEST(ImportJournalTest, TheJournalCoversTheFilesTheImportWritesAndLeavesTheRestAlone) {
    const fs::path dir = fs::temp_directory_path() / ("ctax_journal_" + std::to_string(::getpid()));
    enum class End { Commit, RollBack, Killed };
    enum class Does { WritesItsOwnFiles, ChangesAnotherPostingFile, MakesAPostingFileItDidNotName, DeletesADocument };
    struct Case {
        const char* name;
        Does does;
        End end;
    };
    const Case cases[] = {
        {"its own files, committed", Does::WritesItsOwnFiles, End::Commit},
        {"its own files, undone", Does::WritesItsOwnFiles, End::RollBack},
        {"its own files, killed", Does::WritesItsOwnFiles, End::Killed},
        {"another client's posting file changed, committed", Does::ChangesAnotherPostingFile, End::Commit},
        {"another client's posting file changed, killed", Does::ChangesAnotherPostingFile, End::Killed},
        {"a posting file not named made, undone", Does::MakesAPostingFileItDidNotName, End::RollBack},
        {"a document deleted, killed", Does::DeletesADocument, End::Killed},
    };
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        write("dvar1005.kql", "the client index");
        write("KQ.INI", "[CTAX]\nPOSTINGPATH=postings\n");
        write("postings/eltd001p.kql", "the named client's ledger");
        write("postings/eltd001p.kql-wal", "");  // an empty log: nothing to copy, but not to be left written
        write("postings/other.kql", "another client's ledger");
        write("Documents/index.txt", "1\t1\ta.xhtml\n");
        write("Documents/000001/a.xhtml", "a document");
        std::optional<ImportJournal> journal(std::in_place);
        std::string error;
        ImportJournal::Scope scope{(dir / "postings/").string(), {"ELTD001P.KQL", "bteltd001.kql", "eltd008p.kql"}};
        ASSERT_TRUE(journal->Begin(dir.string(), scope, &error)) << c.name << ": " << error;
        // Copies of the files the import can write, none of the rest; the list names nothing else either.
        EXPECT_TRUE(fs::exists(dir / ".ctax-journal/data/postings/eltd001p.kql")) << c.name;
        EXPECT_TRUE(fs::exists(dir / ".ctax-journal/data/dvar1005.kql")) << c.name;
        for (const char* outside : {"postings/other.kql", "Documents/000001/a.xhtml", "Documents/index.txt"})
            EXPECT_FALSE(fs::exists(dir / ".ctax-journal/data" / outside)) << c.name << ": " << outside;
        const std::string list = Slurp(dir / ".ctax-journal/files");
        EXPECT_EQ(list.find("other.kql"), std::string::npos) << c.name << ": " << list;
        EXPECT_EQ(list.find("a.xhtml"), std::string::npos) << c.name << ": " << list;
        EXPECT_NE(list.find("n postings/eltd008p.kql\n"), std::string::npos) << c.name << ": " << list;

        write("dvar1005.kql", "the client index, two clients");
        write("dvar1006.kql", "a record file the import made");
        write("postings/eltd001p.kql", "the named client's ledger, again");
        write("postings/eltd001p.kql-wal", "what the import logged");
        write("postings/eltd008p.kql", "a new client's ledger");
        write("postings/eltd008p.kql-wal", "its log");
        if (c.does == Does::ChangesAnotherPostingFile) write("postings/other.kql", "written over");
        if (c.does == Does::MakesAPostingFileItDidNotName) write("postings/stray.kql", "made");
        if (c.does == Does::DeletesADocument) fs::remove(dir / "Documents/000001/a.xhtml");
        // What happened outside the journal, as it is now: however the import ends, it is left so.
        std::map<std::string, std::string> outside;
        for (const char* f : {"postings/other.kql", "postings/stray.kql", "Documents/000001/a.xhtml"})
            outside[f] = BytesAndLook(dir / f);

        bool undone = false;
        if (c.end == End::Commit) {
            ASSERT_TRUE(journal->Commit(&error)) << c.name << ": " << error;
        } else if (c.end == End::RollBack) {
            ASSERT_TRUE(journal->RollBack(&error)) << c.name << ": " << error;
            undone = true;
        } else {
            journal.reset();  // killed: the journal stays live for the next command
            ASSERT_TRUE(HasImportJournal(dir.string())) << c.name;
            ASSERT_TRUE(RecoverDataFolder(dir.string(), &error)) << c.name << ": " << error;
            undone = true;
        }
        EXPECT_FALSE(HasImportJournal(dir.string())) << c.name;
        if (undone) {
            EXPECT_EQ(Slurp(dir / "dvar1005.kql"), "the client index") << c.name;
            EXPECT_EQ(Slurp(dir / "postings/eltd001p.kql"), "the named client's ledger") << c.name;
            for (const char* made :
                 {"dvar1006.kql", "postings/eltd008p.kql", "postings/eltd008p.kql-wal", "postings/eltd001p.kql-wal"})
                EXPECT_FALSE(fs::exists(dir / made)) << c.name << ": " << made;
        } else {
            EXPECT_EQ(Slurp(dir / "dvar1005.kql"), "the client index, two clients") << c.name;
            EXPECT_EQ(Slurp(dir / "postings/eltd001p.kql"), "the named client's ledger, again") << c.name;
            EXPECT_EQ(Slurp(dir / "postings/eltd008p.kql"), "a new client's ledger") << c.name;
        }
        for (const auto& [f, look] : outside) EXPECT_EQ(BytesAndLook(dir / f), look) << c.name << ": " << f;
    }
    fs::remove_all(dir);
}

// An import of a few clients keeps the folder's record files by their logs, not by copies: each is listed with how it
// looked, its log (made by the import) goes at a roll-back and the file stays; a file with something waiting in a
// log of its own is copied as before. A file kept by its log that is found changed in place is not guessed at: the
// roll-back refuses, naming it, and the journal stays for a later look.
TEST(ImportJournalTest, RecordFilesAreKeptByTheirLogsInAnImportOfAFewClients) {
    const fs::path dir = fs::temp_directory_path() / ("ctax_journal_held_" + std::to_string(::getpid()));
    const auto write = [&](const std::string& name, const std::string& text) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
    };
    for (const bool changedInPlace : {false, true}) {
        fs::remove_all(dir);
        write("dvar1005.kql", "the client index");
        write("bopools.kql", "the pools");
        write("bopools.kql-wal", "a log a full disk left");
        write("KQ.INI", "[CTAX]\nPOSTINGPATH=postings\n");
        fs::create_directories(dir / "postings");
        ImportJournal journal;
        std::string error;
        ImportJournal::Scope scope{(dir / "postings").string(), {"eltd008p.kql"}, true};
        ASSERT_TRUE(journal.Begin(dir.string(), scope, &error)) << error;
        const std::string list = Slurp(dir / ".ctax-journal/files");
        EXPECT_FALSE(fs::exists(dir / ".ctax-journal/data/dvar1005.kql"));
        // Listed with its inode, size and modification time.
        EXPECT_TRUE(std::regex_search(list, std::regex("\nw [0-9]+ 16 [0-9]+ dvar1005\\.kql\n"))) << list;
        // The file whose log holds something of its own is copied with its log.
        EXPECT_EQ(Slurp(dir / ".ctax-journal/data/bopools.kql"), "the pools");
        EXPECT_EQ(Slurp(dir / ".ctax-journal/data/bopools.kql-wal"), "a log a full disk left");
        EXPECT_NE(list.find("f KQ.INI\n"), std::string::npos) << list;

        write("dvar1005.kql-wal", "what the import wrote");
        write("bopools.kql-wal", "a longer log, with the import's pools");
        if (changedInPlace) write("dvar1005.kql", "written in place");
        if (!changedInPlace) {
            ASSERT_TRUE(journal.RollBack(&error)) << error;
            EXPECT_FALSE(HasImportJournal(dir.string()));
            EXPECT_EQ(Slurp(dir / "dvar1005.kql"), "the client index");
            EXPECT_FALSE(fs::exists(dir / "dvar1005.kql-wal"));
            EXPECT_EQ(Slurp(dir / "bopools.kql-wal"), "a log a full disk left");
            continue;
        }
        EXPECT_FALSE(journal.RollBack(&error));
        EXPECT_NE(error.find("dvar1005.kql is not as it was before the import"), std::string::npos) << error;
        EXPECT_TRUE(HasImportJournal(dir.string()));
        EXPECT_EQ(Slurp(dir / "dvar1005.kql"), "written in place");
        EXPECT_FALSE(RecoverDataFolder(dir.string(), &error));
        // A command that could not put the folder back ends there, the logs still held; this test goes on.
        recordstore::ReleaseLogs();
    }
    fs::remove_all(dir);
}

// A named posting file there under another spelling only: the import makes its own under the lower-case name beside
// it (the record store never writes the other spelling for it), so a roll-back deletes the import's file and the other
// spelling is as it was, never read or copied.
TEST(ImportJournalTest, ANamedPostingFileUnderAnotherSpellingIsLeftAsItWas) {
    const fs::path dir = fs::temp_directory_path() / ("ctax_journal_case_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "postings");
    std::ofstream(dir / "postings/ELTD001P.KQL", std::ios::binary) << "as before";
    ImportJournal journal;
    std::string error;
    ImportJournal::Scope scope{(dir / "postings").string(), {"eltd001p.kql"}};
    ASSERT_TRUE(journal.Begin(dir.string(), scope, &error)) << error;
    EXPECT_FALSE(fs::exists(dir / ".ctax-journal.new/data/postings/ELTD001P.KQL"));
    std::ofstream(dir / "postings/eltd001p.kql", std::ios::binary) << "made by the import";
    ASSERT_TRUE(journal.RollBack(&error)) << error;
    EXPECT_FALSE(fs::exists(dir / "postings/eltd001p.kql"));
    EXPECT_EQ(Slurp(dir / "postings/ELTD001P.KQL"), "as before");
    fs::remove_all(dir);
}

// A journal a killed import left: one of an earlier ctax (folders and copied files only) is put back; one with an
// entry this ctax does not know is refused naming it, and the folder is not touched.
TEST(ImportJournalTest, ALeftoverJournalOfAnEarlierFormIsPutBackAndAnUnknownOneRefused) {
    const fs::path dir = fs::temp_directory_path() / ("ctax_journal_left_" + std::to_string(::getpid()));
    const struct {
        const char* name;
        const char* list;
        const char* refusal;  // what a refusal names; empty: put back
    } cases[] = {
        {"folders and copies", "d postings\nf dvar1005.kql\nf postings/eltd001p.kql\nend\n", ""},
        {"an entry not known", "d postings\nf dvar1005.kql\nx postings/eltd001p.kql\nend\n", "line 3"},
        {"cut short", "d postings\nf dvar1005.kql\n", "cut short"},
    };
    const auto write = [&](const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        write(dir / "dvar1005.kql", "written by the import");
        write(dir / "postings/eltd001p.kql", "written by the import");
        write(dir / "postings/eltd008p.kql", "made by the import");
        write(dir / ".ctax-journal/data/dvar1005.kql", "as before");
        write(dir / ".ctax-journal/data/postings/eltd001p.kql", "as before");
        write(dir / ".ctax-journal/files", c.list);
        const bool recovers = *c.refusal == '\0';
        std::string error;
        EXPECT_EQ(RecoverDataFolder(dir.string(), &error), recovers) << c.name << ": " << error;
        const char* left = recovers ? "as before" : "written by the import";
        EXPECT_EQ(Slurp(dir / "dvar1005.kql"), left) << c.name;
        EXPECT_EQ(Slurp(dir / "postings/eltd001p.kql"), left) << c.name;
        EXPECT_EQ(fs::exists(dir / "postings/eltd008p.kql"), !recovers) << c.name;
        EXPECT_EQ(HasImportJournal(dir.string()), !recovers) << c.name;
        if (!recovers) {
            EXPECT_NE(error.find((dir / ".ctax-journal/files").string()), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << ": " << error;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
