// `ctax import` killed at random moments of a 200-client import that replaces the folder's clients: every record
// file of the data folder stays whole (SQLite's integrity check), the folder takes the import again afterwards and
// then lists and computes its clients.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

std::string IntegrityCheck(const fs::path& path) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Starts `ctax import DIR FILE` with its output thrown away.
pid_t StartImport(const fs::path& dir, const fs::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(126);
        ::execl(CTAX_BINARY, CTAX_BINARY, "import", dir.c_str(), file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

class ImportKillTest : public DataFolderTest {};

TEST_F(ImportKillTest, AKilledImportLeavesEveryRecordFileWhole) {
    // 200 clients made from the demo's companies.
    std::ifstream in(Demo());
    const json demo = json::parse(in, nullptr, false);
    ASSERT_FALSE(demo.is_discarded());
    json practice;
    practice["clients"] = json::array();
    constexpr int kClients = 200;
    for (int i = 0; i < kClients; ++i) {
        json c = demo["clients"][std::size_t(i) % demo["clients"].size()];
        c["id"] = "K" + std::to_string(1000 + i);
        c.erase("posting_code");
        practice["clients"].push_back(c);
    }
    const fs::path file = Write("many.json", practice.dump());
    // The folder holds the clients already, and how long a whole import takes is known: each import killed below
    // replaces them.
    const auto start = std::chrono::steady_clock::now();
    const Result first = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(first.code, 0) << first.err;
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    // Twenty kills at random moments of an import; an import that ends before its moment shortens the window to
    // what an import takes now (replacing clients costs less than the first import).
    std::mt19937 random(16);
    long window = whole.count();
    int killed = 0, rounds = 0;
    while (killed < 20 && rounds < 60) {
        ++rounds;
        const auto began = std::chrono::steady_clock::now();
        const pid_t child = StartImport(dir_, file);
        ASSERT_GT(child, 0);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<long>(0, window)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "an import failed";
            window = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began)
                         .count();
        }
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (!e.is_regular_file() || name.size() < 4 || name.substr(name.size() - 4) != ".kql") continue;
            EXPECT_EQ(IntegrityCheck(e.path()), "ok") << e.path() << " after round " << rounds;
        }
    }
    EXPECT_EQ(killed, 20) << "the imports ended before they could be killed";
    const Result again = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(again.code, 0) << again.err;
    const Result list = Ctax("clients " + Q(dir_) + " --json");
    ASSERT_EQ(list.code, 0) << list.err;
    const json clients = json::parse(list.out, nullptr, false);
    ASSERT_TRUE(clients.is_array());
    EXPECT_EQ(clients.size(), std::size_t(kClients));
    const Result compute = Ctax("compute " + Q(dir_) + " --client K1100 --json");
    EXPECT_EQ(compute.code, 0) << compute.err;
}

}  // namespace
