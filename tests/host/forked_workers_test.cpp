// Work shared out among forked processes: every item done once, stderr in the items' order, a failing run's reason
// and a killed worker told, never taken for success.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ForkedWorkers.h"

namespace {

namespace fs = std::filesystem;

// What the work writes to stderr while `body` runs, caught in a file.
template <class Body>
std::string StderrOf(Body body) {
    // The process id in the name keeps test processes running at the same time from writing to one
    // another's file.
    const fs::path file = fs::temp_directory_path() / ("forked_workers_" + std::to_string(::getpid()) + ".err");
    std::fflush(stderr);
    // A duplicate of the real stderr is kept so that it can be put back after the body has run.
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* out = std::fopen(file.c_str(), "w");
    // The text returned here matches neither an expected item list nor an empty string, so the
    // calling test fails.
    if (out == nullptr || saved < 0) return "cannot catch stderr";
    ::dup2(::fileno(out), STDERR_FILENO);
    // The redirection is made on the descriptor itself, which forked processes inherit, so what
    // the workers write is caught as well.
    body();
    // Flushed before the descriptor is switched back, or buffered text would end up on the real
    // stderr.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(out);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    fs::remove(file);
    return text.str();
}

TEST(ForkedWorkersTest, EveryItemIsDoneOnceAndStderrReadsInTheItemsOrder) {
    // The counts cover a single job, shares that cannot be equal (25 items among 3 or 8) and more
    // jobs than items (40).
    for (int jobs : {1, 3, 8, 40}) {
        std::string error;
        bool ok = false;
        const std::string err = StderrOf([&] {
            ok = host::RunInForkedWorkers(
                25, jobs,
                [](std::size_t first, std::size_t last, std::string*) {
                    // The range is half-open: `last` belongs to the next run, and printing it here
                    // would show an item twice.
                    for (std::size_t i = first; i < last; ++i) std::fprintf(stderr, "item %zu\n", i);
                    return true;
                },
                &error);
        });
        EXPECT_TRUE(ok) << "jobs " << jobs << ": " << error;
        std::string expected;
        for (int i = 0; i < 25; ++i) expected += "item " + std::to_string(i) + "\n";
        EXPECT_EQ(err, expected) << "jobs " << jobs;
    }
    // With no items the result must be success although the work returns false, so a run made for
    // an empty range would show up as a failure.
    std::string error;
    EXPECT_TRUE(host::RunInForkedWorkers(
        0, 4, [](std::size_t, std::size_t, std::string*) { return false; }, &error));
}

TEST(ForkedWorkersTest, TheFirstFailingRunsReasonIsTheFailureAndEveryRunsStderrStays) {
    std::string error;
    // Starts as the opposite of the expected result, so the check below passes only if the call
    // set it.
    bool ok = true;
    const std::string err = StderrOf([&] {
        ok = host::RunInForkedWorkers(
            12, 4,
            [](std::size_t first, std::size_t last, std::string* why) {
                for (std::size_t i = first; i < last; ++i) {
                    std::fprintf(stderr, "item %zu\n", i);
                    // Two separate runs fail, at 7 and at 10. The reason reported must be that of
                    // the earlier run in item order, whichever worker ends first.
                    if (i == 7 || i == 10) {
                        *why = "item " + std::to_string(i) + " could not be done";
                        return false;
                    }
                }
                return true;
            },
            &error);
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "item 7 could not be done");
    // Runs of three: 0-2, 3-5, 6-8 (stopped at 7), 9-11 (stopped at 10).
    EXPECT_EQ(err, "item 0\nitem 1\nitem 2\nitem 3\nitem 4\nitem 5\nitem 6\nitem 7\nitem 9\nitem 10\n");
}

TEST(ForkedWorkersTest, AWorkerThatDiesIsNamedAsSuch) {
    std::string error;
    bool ok = true;
    const std::string err = StderrOf([&] {
        ok = host::RunInForkedWorkers(
            6, 3,
            [](std::size_t first, std::size_t, std::string*) {
                // Six items in three jobs make the runs 0-1, 2-3 and 4-5, so the second run's
                // worker dies. SIGKILL cannot be caught, which leaves the worker no chance to give
                // a reason itself.
                if (first == 2) ::raise(SIGKILL);
                // A run that fails without a reason is failed all the same.
                return first != 4;
            },
            &error);
    });
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("was killed by signal 9"), std::string::npos) << error;
    // Position 0 means the message begins with these words. The third run fails too, but the
    // killed worker comes first.
    EXPECT_EQ(error.find("a worker process ("), 0u) << error;
    // The work prints nothing here, so the death must be told through `error` alone and not on
    // stderr.
    EXPECT_TRUE(err.empty()) << err;
}

}  // namespace
