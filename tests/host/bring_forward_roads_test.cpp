// Bring forward through `ctax` as a person runs it: capital losses brought forward by the run count as those keyed
// at import do, beside the new period's own gains; a previous period never computed is not taken as holding nothing;
// a run killed at any point of its writes leaves every record file whole and the figures as before or as after it;
// computations started beside a run never write back what they read before it stored its figures; and the
// distributions to non-corporate shareholders and the directors' remuneration left unpaid come into the new period
// once, however often the run is made.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "report_files.h"
#include "folder_content.h"
#include "kill_points.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

constexpr const char* kRunScript = "menu 11848\nanswer Yes\npush Close\nleave\n";
constexpr const char* kReRunScript = "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n";

// The demo's SMALL04 alone: a first period with chargeable gains of 1,000 and allowable losses of 5,000 (4,000
// carried forward), a second with gains of 10,000 of its own.
json Company(bool keyLossesAtImport) {
    json demo = json::parse(std::ifstream(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json"));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "SMALL04") company = c;
    json& periods = company["periods"];
    periods[0]["ctaps"][0]["chargeable_gains"] = 1000;
    periods[0]["ctaps"][0]["allowable_losses"] = 5000;
    periods[1]["ctaps"][0]["chargeable_gains"] = 10000;
    if (keyLossesAtImport) {
        periods[1]["ctaps"][0]["capital_losses_brought_forward"] = 4000;
    } else {
        // Brought forward by the run from the first period's computation, as the trading losses are.
        periods[1].erase("trading_losses_brought_forward");
    }
    demo["clients"] = json::array({company});
    return demo;
}

// The demo's company `id` alone, as the demo has it.
json DemoCompany(const std::string& id) {
    json demo = json::parse(std::ifstream(std::string(CTAX_SOURCE_DIR) + "/data/demo/practice.json"));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == id) company = c;
    demo["clients"] = json::array({company});
    return demo;
}

json FirstCtap(const fs::path& dir, const std::string& end, const std::string& id = "SMALL04") {
    const Result r = Ctax("compute " + Q(dir) + " --client " + id + " --period " + end + " --json");
    EXPECT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out, nullptr, false);
    return j.is_discarded() ? json() : j["ctaps"][0];
}

class BringForwardRoadsTest : public DataFolderTest {
protected:
    // Runs the bring forward of the second period unattended, answering Yes to the re-run question when a run
    // marked the period before; the transcript.
    std::string RunBringForward(const fs::path& dir) {
        const fs::path transcript = dir.string() + "_t.txt";
        written_.push_back(transcript);
        Result r;
        for (const char* script : {kRunScript, kReRunScript}) {
            r = Ctax("run " + Q(dir) + " --client SMALL04 --period 2022-12-31 --script " +
                     Q(Write("bf.key", script)) + " --transcript " + Q(transcript));
            if (r.code == 0) break;
        }
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        return Slurp(transcript);
    }
};

TEST_F(BringForwardRoadsTest, CapitalLossesBroughtForwardByTheRunCountAsThoseKeyedAtImport) {
    // Keyed at import.
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("keyed.json", Company(true).dump()))).code, 0);
    const json keyed = FirstCtap(dir_, "2022-12-31");
    // Brought forward by the run into a folder of its own.
    const fs::path other = dir_.string() + "_run";
    written_.push_back(other);
    ASSERT_EQ(Ctax("init " + Q(other)).code, 0);
    ASSERT_EQ(Ctax("import " + Q(other) + " " + Q(Write("run.json", Company(false).dump()))).code, 0);
    ASSERT_EQ(Ctax("compute " + Q(other) + " --client SMALL04 --period 2021-12-31").code, 0);
    const std::string t = RunBringForward(other);
    EXPECT_NE(t.find("Chargeable losses | Brought forward"), std::string::npos) << t;
    const json run = FirstCtap(other, "2022-12-31");

    ASSERT_TRUE(keyed.is_object() && run.is_object());
    EXPECT_DOUBLE_EQ(run["gains_for_period"].get<double>(), 10000);
    EXPECT_DOUBLE_EQ(run["capital_losses_bf"].get<double>(), 4000);
    for (const char* figure : {"gains_for_period", "capital_loss_for_period", "capital_losses_bf", "capital_losses_cf",
                               "net_chargeable_gains", "trading_losses_bf", "total_profits",
                               "corporation_tax", "tax_payable"})
        EXPECT_EQ(run[figure], keyed[figure]) << figure;
    // Computed again, the figures stay: the losses brought forward are kept apart from the module's own.
    EXPECT_EQ(FirstCtap(other, "2022-12-31"), run);
}

TEST_F(BringForwardRoadsTest, APreviousPeriodNeverComputedIsNotTakenAsHoldingNothing) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("run.json", Company(false).dump()))).code, 0);
    const json before = FirstCtap(dir_, "2022-12-31");
    const std::string refused = RunBringForward(dir_);
    EXPECT_NE(refused.find("has not been computed"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("Trading period details"), std::string::npos) << refused;
    EXPECT_EQ(FirstCtap(dir_, "2022-12-31"), before);

    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const std::string brought = RunBringForward(dir_);
    EXPECT_NE(brought.find("Trading losses | Brought forward"), std::string::npos) << brought;
    const json after = FirstCtap(dir_, "2022-12-31");
    EXPECT_DOUBLE_EQ(after["trading_losses_bf"].get<double>(), 15000);
    EXPECT_DOUBLE_EQ(after["capital_losses_bf"].get<double>(), 4000);
}

// Starts `ctax run` of the bring forward with its output thrown away.
pid_t StartRun(const fs::path& dir, const fs::path& script) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            ::_exit(126);
        const std::string d = dir.string(), s = script.string();
        ::execl(CTAX_BINARY, CTAX_BINARY, "run", d.c_str(), "--client", "SMALL04", "--period", "2022-12-31", "--script",
                s.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

// The folder's records: a record file without a record holds nothing, as one not there.
FolderContent StoredRecords(const fs::path& dir) {
    FolderContent content = Content(dir);
    for (auto it = content.begin(); it != content.end();)
        it = EndsWith(it->first, ".kql") && it->second.empty() ? content.erase(it) : std::next(it);
    return content;
}

// Kills `ctax ARGS` at its step `step`, then lets the next command that opens the folder finish or undo what it
// left.
void KillAtStep(const std::string& args, long step, const fs::path& dir) {
    const Result killed = KilledAtStep(args, step);
    EXPECT_TRUE(Killed(killed)) << "step " << step << ": not killed there (" << killed.code << ") " << killed.err;
    const Result next = Ctax("clients " + Q(dir));
    EXPECT_EQ(next.code, 0) << next.err;
}

TEST_F(BringForwardRoadsTest, AKilledRunLeavesTheFiguresAsBeforeOrAsAfterAndTheNextRunClearsWhatItLeft) {
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("run.json", Company(false).dump()))).code, 0);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
    const json before = FirstCtap(dir_, "2022-12-31");
    const fs::path pristine = dir_.string() + "_before";
    written_.push_back(pristine);
    CopyFolder(dir_, pristine);
    const fs::path script = Write("bf.key", kRunScript);

    // A whole run: the after figures, and the steps of its writes.
    const std::string run = "run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script);
    Result first;
    const long steps = CountedRun(run, &first).own;
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_GT(steps, 0);
    const json after = FirstCtap(dir_, "2022-12-31");
    ASSERT_NE(before, after);

    int asBefore = 0, asAfter = 0;
    // Six points spread over the run's writes.
    const std::vector<long> points = SpreadPoints(steps, 6);
    for (const long step : points) {
        CopyFolder(pristine, dir_);
        const Result killed = KilledAtStep(run, step);
        ASSERT_TRUE(Killed(killed)) << "step " << step << ": not killed there (" << killed.code << ") " << killed.err;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            if (e.is_regular_file() && EndsWith(e.path().string(), ".kql"))
                EXPECT_EQ(IntegrityCheck(e.path().string()), "ok") << e.path() << " after step " << step;
        // The next command that opens the folder finishes or undoes what the killed run left, and says so.
        bool leftTemporary = false, leftJournal = false;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            leftTemporary = leftTemporary || (EndsWith(name, ".tmp") && name.find(".kql.") != std::string::npos);
            leftJournal = leftJournal || name.rfind(".ctax-bring-forward.", 0) == 0;
        }
        const Result listed = Ctax("clients " + Q(dir_));
        EXPECT_EQ(listed.code, 0) << listed.err;
        if (leftTemporary) EXPECT_NE(listed.err.find("temporary file"), std::string::npos) << "step " << step;
        if (leftJournal) EXPECT_NE(listed.err.find("bring forward of client SMALL04"), std::string::npos) << listed.err;
        const json now = FirstCtap(dir_, "2022-12-31");
        if (now == before) {
            ++asBefore;
        } else {
            EXPECT_EQ(now, after) << "step " << step << ": neither before nor after";
            ++asAfter;
        }
        // The run that follows ends as a whole run does.
        const std::string t = RunBringForward(dir_);
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            // A record file's temporary file, or the mark of a run stopped while it committed.
            EXPECT_FALSE((EndsWith(name, ".tmp") && name.find(".kql.") != std::string::npos) ||
                         name.rfind(".ctax-bring-forward.", 0) == 0)
                << name << " left after step " << step << "\n" << t;
        }
        EXPECT_EQ(FirstCtap(dir_, "2022-12-31"), after) << "step " << step;
    }
    // The first step comes before the run stored anything, the last after it stored its figures.
    EXPECT_GE(asBefore, 1);
    EXPECT_GE(asAfter, 1);
    std::cout << "kills: " << points.size() << " of " << steps << " steps, figures as before: " << asBefore << ", as after: " << asAfter << "\n";
}

// Starts `ctax compute` of the period the run brings forward, its output into `out` and `err`; it waits for a period
// another command holds up to a minute.
pid_t StartCompute(const fs::path& dir, const fs::path& out, const fs::path& err, const std::string& id = "SMALL04",
                   const std::string& end = "2022-12-31") {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("CTAX_LOCK_WAIT_MS", "60000", 1);
        if (std::freopen(out.c_str(), "w", stdout) == nullptr || std::freopen(err.c_str(), "w", stderr) == nullptr)
            ::_exit(126);
        const std::string d = dir.string();
        ::execl(CTAX_BINARY, CTAX_BINARY, "compute", d.c_str(), "--client", id.c_str(), "--period", end.c_str(),
                "--json", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Waits up to a minute for `done`; whether it came.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        ::usleep(10000);
    }
    return done();
}

class BringForwardCommitTest : public BringForwardRoadsTest {
protected:
    void SetUp() override {
        BringForwardRoadsTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("run.json", Company(false).dump()))).code, 0);
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31").code, 0);
        before_ = FirstCtap(dir_, "2022-12-31");
        pristine_ = dir_.string() + "_pristine";
        written_.push_back(pristine_);
        CopyFolder(dir_, pristine_);
        script_ = Write("bf.key", kRunScript);
        // What a whole run brings: the 15,000 loss of 2021 brought forward (tax 608.00 in place of 3,458.00).
        ASSERT_EQ(Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script_)).code, 0);
        after_ = FirstCtap(dir_, "2022-12-31");
        ASSERT_DOUBLE_EQ(before_["trading_losses_bf"].get<double>(), 0);
        ASSERT_DOUBLE_EQ(after_["trading_losses_bf"].get<double>(), 15000);
    }
    // The journal or temporary files a stopped run leaves in the folder.
    std::vector<std::string> LeftOver() const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(".ctax-bring-forward.", 0) == 0 || (EndsWith(name, ".tmp") && name.find(".kql.") != std::string::npos))
                left.push_back(name);
        }
        return left;
    }
    json before_, after_;
    fs::path pristine_, script_;
};

// A run killed at points spread over its writes, from the computation its menu makes first to the end of its commit:
// once the next command has finished or undone what it left, every record of the folder is as before the run or as a whole run
// leaves it; no record holds a figure worked out on the way (the group-relief values of the period among them).
TEST_F(BringForwardCommitTest, ARunKilledAtAnyMomentLeavesEveryRecordAsBeforeOrAsAfter) {
    // What a whole run leaves, and the steps of its writes.
    const FolderContent before = StoredRecords(pristine_);
    CopyFolder(pristine_, dir_);
    const std::string run = "run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script_);
    Result first;
    const long steps = CountedRun(run, &first).own;
    ASSERT_EQ(first.code, 0) << first.err;
    const FolderContent after = StoredRecords(dir_);
    ASSERT_FALSE(before == after);

    int asBefore = 0, asAfter = 0;
    // Ten points spread over the run's writes (every one, were there fewer).
    const std::vector<long> points = SpreadPoints(steps, 10);
    for (const long step : points) {
        CopyFolder(pristine_, dir_);
        KillAtStep(run, step, dir_);
        const FolderContent now = StoredRecords(dir_);
        if (now == before) {
            ++asBefore;
        } else {
            EXPECT_TRUE(now == after) << "step " << step << ": neither before nor after; against after: "
                                  << Differences(after, now) << "; against before: " << Differences(before, now);
            ++asAfter;
        }
    }
    EXPECT_GE(asBefore, 1) << "no kill came before the run stored its figures";
    EXPECT_GE(asAfter, 1) << "no kill came after the run stored its figures";
    std::cout << "kills: " << points.size() << " of " << steps << " steps, records as before: " << asBefore
              << ", as after: " << asAfter << "\n";
}

// A run stopped at each step of its commit, as a kill stops it (with its journal half made, whole and no file
// committed, after each file, with every file committed): the next command that opens the folder finishes the commit
// whole or, the journal never made whole, keeps nothing of it; it says which, and leaves nothing behind. The figures
// are then those of a whole run, or those before it; never a mixture.
TEST_F(BringForwardCommitTest, ARunStoppedAtEachStepOfItsCommitIsFinishedOrUndoneByTheNextCommand) {
    int step = 1;
    for (; step < 40; ++step) {
        CopyFolder(pristine_, dir_);
        Result run;
        {
            ScopedEnv stop("CTAX_TEST_STOP_AT_COMMIT_STEP", std::to_string(step));
            run = Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script_));
        }
        if (run.code == 0) break;  // past the commit's last step
        ASSERT_EQ(run.code, 128 + SIGKILL) << "step " << step << ": " << run.err;
        ASSERT_FALSE(LeftOver().empty()) << "step " << step << ": a stopped commit leaves its journal";
        const Result next = Ctax("clients " + Q(dir_));
        EXPECT_EQ(next.code, 0) << next.err;
        EXPECT_NE(next.err.find("the bring forward of client SMALL04's period ending 2022-12-31 was stopped"),
                  std::string::npos)
            << "step " << step << ": " << next.err;
        EXPECT_NE(next.err.find(step == 1 ? "nothing of it was kept" : "they have now been stored whole"),
                  std::string::npos)
            << "step " << step << ": " << next.err;
        EXPECT_EQ(LeftOver(), std::vector<std::string>()) << "step " << step;
        EXPECT_EQ(FirstCtap(dir_, "2022-12-31"), step == 1 ? before_ : after_) << "step " << step;
        // Said once: the command after finds nothing to finish.
        EXPECT_EQ(Ctax("clients " + Q(dir_)).err.find("bring forward"), std::string::npos) << "step " << step;
    }
    // The journal half made and whole, one step a file (period, pools, losses, business objects' records ...), and
    // every file committed.
    EXPECT_GE(step, 6) << "the commit had fewer steps than the files a bring forward writes";
    EXPECT_LT(step, 40);
}

// A computation of the period started while a bring forward stores its figures (the run held at its commit): it waits
// for the period, says so, and computes what the bring forward stored; what the bring forward wrote stands.
TEST_F(BringForwardCommitTest, AComputeStartedBesideABringForwardWaitsForItAndLeavesWhatItBroughtForward) {
    for (int round = 1; round <= 3; ++round) {
        CopyFolder(pristine_, dir_);
        const fs::path hold = dir_.string() + "_hold", out = dir_.string() + "_c.out", err = dir_.string() + "_c.err";
        written_.insert(written_.end(), {hold, out, err});
        fs::remove(hold);
        pid_t run = 0;
        {
            ScopedEnv held("CTAX_TEST_HOLD_COMMIT", hold.string());
            run = StartRun(dir_, script_);
        }
        ASSERT_TRUE(WaitFor([&] { return fs::exists(hold); })) << "round " << round << ": the run never reached its commit";
        const pid_t compute = StartCompute(dir_, out, err);
        // The computation has read the client and waits for the period the bring forward holds.
        ASSERT_TRUE(WaitFor([&] { return Slurp(err).find("waiting for client SMALL04's period ending 2022-12-31") !=
                                          std::string::npos; }))
            << "round " << round << ": " << Slurp(err);
        fs::remove(hold);
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        ASSERT_EQ(::waitpid(compute, &status, 0), compute);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << Slurp(err);
        const json computed = json::parse(Slurp(out), nullptr, false);
        ASSERT_FALSE(computed.is_discarded()) << Slurp(out);
        EXPECT_EQ(computed["ctaps"][0], after_) << "round " << round << ": the computation did not see the bring forward";
        EXPECT_EQ(FirstCtap(dir_, "2022-12-31"), after_) << "round " << round << ": the bring forward was undone";
        // Marked as brought forward: a second run asks whether to run it again.
        const fs::path transcript = dir_.string() + "_t.txt";
        written_.push_back(transcript);
        EXPECT_EQ(Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " +
                       Q(Write("rerun.key", "menu 11848\nanswer No\nleave\n")) + " --transcript " + Q(transcript))
                      .code,
                  0);
        EXPECT_NE(Slurp(transcript).find("re-run the Bring Forward"), std::string::npos) << Slurp(transcript);
    }
}

// Computations of the period started 0 to 50 ms after a bring forward began, 200 in all, ten beside each run: each
// holds the period before it reads any of it, so a computation either ends before the bring forward loads the period
// or reads what it stored. None writes back what it read before the bring forward stored its figures: every record
// ends as the commands leave it one after another (a whole run alone, computations before it, or a computation after
// it), and each computation gives the figures before or after.
TEST_F(BringForwardCommitTest, ComputesStartedBesideABringForwardNeverUndoIt) {
    // The records a whole run leaves, and those a computation after it leaves (when every computation of a round got
    // the period before the run, the run is the last to write).
    const FolderContent ranLast = Content(dir_);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2022-12-31").code, 0);
    const FolderContent expected = Content(dir_);
    // Those a computation before the run and then the run leave: the computation's own records of the period that
    // the run does not write again stay as it left them.
    CopyFolder(pristine_, dir_);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2022-12-31").code, 0);
    ASSERT_EQ(Ctax("run " + Q(dir_) + " --client SMALL04 --period 2022-12-31 --script " + Q(script_)).code, 0);
    const FolderContent computedThenRan = Content(dir_);
    const auto serial = [&](const FolderContent& now) {
        return now == expected || now == ranLast || now == computedThenRan;
    };
    constexpr int kRounds = 20, kComputes = 10;
    std::mt19937 random(123);
    int undone = 0, asBefore = 0, asAfter = 0, waitsNamed = 0;
    for (int round = 1; round <= kRounds; ++round) {
        CopyFolder(pristine_, dir_);
        std::vector<long> offsets;
        for (int k = 0; k < kComputes; ++k) offsets.push_back(std::uniform_int_distribution<long>(0, 50000)(random));
        std::sort(offsets.begin(), offsets.end());
        std::vector<pid_t> computes;
        std::vector<fs::path> outs, errs;
        pid_t run = 0;
        {
            ScopedEnv wait("CTAX_LOCK_WAIT_MS", "120000");
            const auto start = std::chrono::steady_clock::now();
            run = StartRun(dir_, script_);
            for (int k = 0; k < kComputes; ++k) {
                outs.push_back(dir_.string() + "_c" + std::to_string(k) + ".out");
                errs.push_back(dir_.string() + "_c" + std::to_string(k) + ".err");
                written_.insert(written_.end(), {outs.back(), errs.back()});
                std::this_thread::sleep_until(start + std::chrono::microseconds(offsets[size_t(k)]));
                computes.push_back(StartCompute(dir_, outs.back(), errs.back()));
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(run, &status, 0), run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        for (int k = 0; k < kComputes; ++k) {
            ASSERT_EQ(::waitpid(computes[size_t(k)], &status, 0), computes[size_t(k)]);
            const std::string err = Slurp(errs[size_t(k)]);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round << ": " << err;
            if (err.find("ctax: waiting for client SMALL04's period ending 2022-12-31") != std::string::npos) ++waitsNamed;
            const json computed = json::parse(Slurp(outs[size_t(k)]), nullptr, false);
            ASSERT_FALSE(computed.is_discarded()) << "round " << round << ": " << err;
            if (computed["ctaps"][0] == before_) {
                ++asBefore;
            } else {
                EXPECT_EQ(computed["ctaps"][0], after_) << "round " << round << ": neither before nor after";
                ++asAfter;
            }
        }
        const FolderContent now = Content(dir_);
        if (!serial(now)) ++undone;
        EXPECT_TRUE(serial(now)) << "round " << round << ": " << Differences(expected, now) << "; from a computation "
                                 << "and then the run: " << Differences(computedThenRan, now);
    }
    EXPECT_EQ(undone, 0);
    // Computations wait for the period the bring forward holds (and for each other), and say so.
    EXPECT_GT(waitsNamed, 0);
    std::cout << "computes as before: " << asBefore << ", as after: " << asAfter << ", waits named: " << waitsNamed
              << "\n";
}

// A computation killed at any point of its writes leaves each record as before it or as a whole computation leaves
// it: the records it writes are each written once, with the figures of the whole return (the group-relief values of the
// period were once written with the profit 0 and later with the profit; the losses records of a company with two
// trades went through four images, each computation of the period on a partly read return writing its own).
TEST_F(BringForwardRoadsTest, AComputationKilledAtAnyMomentLeavesEachRecordAsBeforeOrAsAfter) {
    struct Case {
        const char* id;
        const char* end;
        json practice;
        const char* earlier;  // a period computed before, or null
        double totalProfits;  // of the first CTAP
        const char* written;  // a record file the computation writes
    };
    const Case cases[] = {
        {"SMALL04", "2022-12-31", Company(false), "2021-12-31", 28200, "bogrprel.kql"},
        {"TWIN07", "2024-03-31", DemoCompany("TWIN07"), nullptr, 213800, "botrloss.kql"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));  // a new folder for each company
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("run.json", c.practice.dump()))).code, 0);
        if (c.earlier != nullptr)
            ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client " + c.id + " --period " + c.earlier).code, 0);
        const fs::path pristine = dir_.string() + "_before_" + c.id;
        written_.push_back(pristine);
        CopyFolder(dir_, pristine);
        const FolderContent before = StoredRecords(pristine);
        const std::string compute = "compute " + Q(dir_) + " --client " + c.id + " --period " + c.end;
        Result first;
        const long steps = CountedRun(compute, &first).own;
        ASSERT_EQ(first.code, 0) << first.err;
        ASSERT_GT(steps, 0);
        const json whole = FirstCtap(dir_, c.end, c.id);
        const FolderContent after = StoredRecords(dir_);
        ASSERT_DOUBLE_EQ(whole["total_profits"].get<double>(), c.totalProfits);
        ASSERT_NE(after.count(c.written), 0u);
        ASSERT_NE(after.at(c.written), before.at(c.written));

        // Each record of the folder is one of the file's records before or after.
        const auto strays = [&](const FolderContent& now) {
            std::string found;
            for (const auto& [name, rows] : now) {
                const auto b = before.find(name), a = after.find(name);
                for (const std::string& row : rows)
                    if ((b == before.end() || std::find(b->second.begin(), b->second.end(), row) == b->second.end()) &&
                        (a == after.end() || std::find(a->second.begin(), a->second.end(), row) == a->second.end()))
                        found += name + " ";
            }
            return found;
        };
        // Eight points spread over the computation's writes: the first comes before it wrote anything, the last
        // once every record is written.
        int asBefore = 0, asAfter = 0;
        for (const long step : SpreadPoints(steps, 8)) {
            CopyFolder(pristine, dir_);
            KillAtStep(compute, step, dir_);
            const FolderContent left = StoredRecords(dir_);
            asBefore += left == before;
            asAfter += left == after;
            EXPECT_EQ(strays(left), "") << "step " << step << ": records neither before nor after";
            // The next computation ends as a whole one does.
            EXPECT_EQ(FirstCtap(dir_, c.end, c.id), whole) << "step " << step;
            EXPECT_TRUE(StoredRecords(dir_) == after)
                << "step " << step << ": " << Differences(after, StoredRecords(dir_));
        }
        EXPECT_GE(asBefore, 1);
        EXPECT_GE(asAfter, 1);
    }
}

// A company of two periods whose first carries a figure forward, brought into the second by the run.
class CarriedFigureTest : public DataFolderTest {
public:
    using DataFolderTest::Write;
    json Ctaps(const std::string& id, const std::string& end) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + id + " --period " + end + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        const json j = json::parse(r.out, nullptr, false);
        return j.is_discarded() ? json::array() : j["ctaps"];
    }
    // Runs the keying script on the client's period; the transcript.
    std::string Key(const std::string& id, const std::string& end, const std::string& keys, const fs::path& out = {}) {
        const fs::path transcript = dir_.string() + "_" + id + "_t.txt";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client " + id + " --period " + end + " --script " +
                              Q(Write(id + ".key", keys)) + " --transcript " + Q(transcript) +
                              (out.empty() ? std::string() : " --out " + Q(out)));
        EXPECT_EQ(r.code, 0) << r.err << r.out << Slurp(transcript);
        return Slurp(transcript);
    }
    // The printed computation (row 14) of the client's period, its first CTAP.
    std::string Printed(const std::string& id, const std::string& end) {
        const fs::path out = dir_ / (id + "_row14_" + end);
        const Result r = Ctax("report " + Q(dir_) + " --client " + id + " --row 14 --period " + end + " --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(out / (id + "-Computation-CTAP1-" + end + ".txt"));
    }
};

// Each line must be in the text.
void ExpectLines(const std::string& text, std::initializer_list<const char*> lines) {
    for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

// Worked figures:
// - distributions: the first period (FY2004) has profits of 8,000 and 12,000 distributed to non-corporate
//   shareholders: 8,000 pays the NCD rate of 19% (1,520) and the 4,000 the profits cannot cover is carried forward.
//   The second period (FY2005, profits 8,000, within the starting rate of 0%) distributes nothing of its own; with
//   the 4,000 brought forward, 4,000 of its profits pay 19%: 760 in place of 0;
// - directors: Jane Smith's remuneration of the first period leaves 2,000 not paid by the statutory period, and of
//   500 brought forward into it 200 is now paid: 2,300 is carried forward, the unpaid remuneration brought forward
//   of her details in the second period.
TEST_F(CarriedFigureTest, TheFigureCarriedForwardIsBroughtIntoTheNewPeriodOnceAndReported) {
    struct Item {
        const char* id;
        const char* periods;  // the practice file's periods
        const char* first_end;
        const char* second_end;
        const char* key_first;  // keyed into the first period before it is computed
        const char* progress;
        std::vector<std::string> report;  // in order
        std::function<void(CarriedFigureTest&, bool broughtForward)> holds;
    };
    const char* directorsPage = "page 43\n"
                                "select Categories = Posting categories/Directors' Remuneration\n"
                                "select Postings = 1. Jane Smith\n"
                                "push 1503\n"
                                "expect form Edit Director\n";
    const Item items[] = {
        {"NCD01",
         R"([{"start":"2004-04-01","end":"2005-03-31","totals":{"1000":8000},)"
         R"("ctaps":[{"non_corporate_distributions":12000}]},)"
         R"({"start":"2005-04-01","end":"2006-03-31","totals":{"1000":8000}}])",
         "2005-03-31", "2006-03-31", "", "Non-Corporate Distributions | Brought forward",
         {"Non Corporate Distribution", "Non corporate distribution", "4,000"},
         [](CarriedFigureTest& t, bool brought) {
             const json second = t.Ctaps("NCD01", "2006-03-31");
             ASSERT_EQ(second.size(), 1u);
             EXPECT_DOUBLE_EQ(second[0]["ct_chargeable"].get<double>(), brought ? 760 : 0);
             EXPECT_EQ(second[0]["ncd_tax_higher"].get<bool>(), brought);
             // The first period is as it was.
             const json first = t.Ctaps("NCD01", "2005-03-31");
             ASSERT_EQ(first.size(), 1u);
             EXPECT_DOUBLE_EQ(first[0]["ct_chargeable"].get<double>(), 1520);
         }},
        {"DIR01",
         R"([{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":90000,"335":-5000}},)"
         R"({"start":"2024-04-01","end":"2025-03-31","totals":{"1000":90000,"335":-5000}}])",
         "2024-03-31", "2025-03-31",
         "set 1616 = 2,000\nset 1619 = 500\nset 1620 = 200\nok\nok\nleave\n",
         "Posting data | Brought forward",
         {"Postings", "Unpaid Directors' Remuneration Brought Forward", "Director", "Jane Smith", "2300"},
         [directorsPage](CarriedFigureTest& t, bool brought) {
             // The director's details of the new period, as the posting screen reads them.
             t.Key("DIR01", "2025-03-31",
                   std::string(directorsPage) + "expect field 1619 = " + (brought ? "2,300" : "0") +
                       "\nexpect field 1620 = 0\nexpect field 1616 = 0\ncancel\nok\nleave\n");
         }},
    };
    for (const Item& item : items) {
        SCOPED_TRACE(item.id);
        const std::string practice =
            R"({"clients":[{"id":")" + std::string(item.id) +
            R"(","name":"Carried Ltd","accounts":[{"number":1000,"description":"Sales"},)"
            R"({"number":335,"description":"Directors' remuneration"}],)"
            R"("directors":[{"name":"Jane Smith","ni_number":"AB123456C"}],"periods":)" +
            item.periods + "}]}";
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write(std::string(item.id) + ".json", practice))).code, 0);
        if (*item.key_first != '\0') Key(item.id, item.first_end, std::string(directorsPage) + item.key_first);
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client " + item.id + " --period " + item.first_end).code, 0);
        ASSERT_NO_FATAL_FAILURE(item.holds(*this, false));

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE("run " + std::to_string(run));
            const fs::path out = dir_ / (std::string(item.id) + "_out" + std::to_string(run));
            const std::string t =
                Key(item.id, item.second_end,
                    std::string("menu 11848\n") + (run == 2 ? "answer Yes\n" : "") + "answer Yes\npush Print\npush Close\nleave\n",
                    out);
            if (run == 2)
                EXPECT_NE(t.find("Are you sure you want to re-run the Bring Forward option?"), std::string::npos) << t;
            EXPECT_NE(t.find(item.progress), std::string::npos) << t;
            const std::string report = Slurp(ReportFile(out, std::string(item.id) + "-BringForward", ".txt"));
            std::size_t at = 0;
            for (const std::string& text : item.report) {
                const std::size_t found = report.find(text, at);
                ASSERT_NE(found, std::string::npos) << text << " (in order) in\n" << report;
                at = found;
            }
            ASSERT_NO_FATAL_FAILURE(item.holds(*this, true));
        }
    }
}

// A new period starting after the distributions rules ended (31 March 2006) brings no distributions forward and
// has no line for them, whatever the period before carries.
TEST_F(CarriedFigureTest, NoDistributionsComeIntoAPeriodAfterTheRulesEnded) {
    const std::string practice =
        R"({"clients":[{"id":"NCD02","name":"Carried Ltd","accounts":[{"number":1000,"description":"Sales"}],)"
        R"("periods":[{"start":"2005-04-01","end":"2006-03-31","totals":{"1000":8000},)"
        R"("ctaps":[{"non_corporate_distributions":11000}]},)"
        R"({"start":"2006-04-01","end":"2007-03-31","totals":{"1000":8000}}]}]})";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("ncd02.json", practice))).code, 0);
    ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client NCD02 --period 2006-03-31").code, 0);
    const json before = Ctaps("NCD02", "2007-03-31");
    const std::string t = Key("NCD02", "2007-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    EXPECT_NE(t.find("Trading period details | Brought forward"), std::string::npos) << t;
    EXPECT_EQ(t.find("Non-Corporate Distributions"), std::string::npos) << t;
    EXPECT_EQ(Ctaps("NCD02", "2007-03-31"), before);
}

}  // namespace

namespace {

// A figure of a CTAP's result as `ctax compute --json` prints it: a name, or "object.name" for a nested one.
double Figure(const json& ctap, const std::string& name) {
    const std::size_t dot = name.find('.');
    const json& v = dot == std::string::npos ? ctap[name] : ctap[name.substr(0, dot)][name.substr(dot + 1)];
    return v.is_number() ? v.get<double>() : -999999.99;
}

}  // namespace

// Each figure the bring forward carries, through a company of two or three periods: the first period is computed,
// Edit > Bring Forward is run on the next and that one computed, and so on. What a period shows as brought forward
// is what the period before carried forward, to the penny, and the next period's tax uses it as the law has it.
// Worked figures (each period a year; the small profits rate of 19% from FY2023 and 19% in FY2017 to FY2022):
// - trading losses after 1 April 2017 (TLS23): a loss of 10,000 in 2022-23 against the trade's 30,000 in 2023-24
//   (CTA 2010 s.45B): 20,000 at 19% = 3,800, nothing carried on;
// - trading losses before 2008 (TLS04): a loss of 7,000 in 2004 set against 20,000 of the same trade in 2005 (s.393
//   ICTA 1988): profits 13,000, all of the loss an earlier-law loss (pre 2017);
// - a loss across 1 April 2017 set against other income (TLS17): 12,000 lost in 2017 is 2,958.90 before (90 of 365
//   days) and 9,041.10 after. In 2018 the trade's 5,000 takes the losses first (the earlier ones, then 2,041.10 of the
//   later); the claim of 2,000 against total profits (s.45A) takes later losses against the rent of 3,000: profits
//   1,000 at 19% = 190 and 5,000 of later losses carried on;
// - a balance carried across two years (TLS3Y): 30,000 lost in 2021-22, 10,000 used in 2022-23, the 20,000 left
//   brought into 2023-24 against 50,000: 30,000 at 19% = 5,700;
// - property losses (PRP23): 4,000 lost on property in 2022-23 with no other profits is carried forward and set
//   against the total profits of 2023-24 (s.62(5)): 21,000 less 4,000 = 17,000 at 19% = 3,230;
// - non-trading loan-relationship deficits (NTD23): 3,000 of 2022-23 against the non-trading profits of 1,000 of
//   2023-24 (CTA 2009 s.463H), 2,000 carried on; the trade's 20,000 at 19% = 3,800;
// - capital losses (CAP23): 5,000.40 lost against gains of 1,000 leaves 4,000.40, set against 10,000 of gains next
//   year: 5,999.60 chargeable;
// - capital allowance pools (POL23): 10,000 main and 5,000 special rate brought in: 18% and 6% leave 8,200 and 4,700,
//   which next year give 1,476 and 282;
// - surplus ACT (ACT97, three years): 5,000 paid on profits of 10,000 (1997-98) sets off at most 20% of the profits,
//   2,000: 3,000 surplus; 1998-99 sets off 2,000 more, 1,000 surplus; 1999-2000, after ACT ended, sets off the last
//   1,000 against 20,000 of the tax on 100,000;
// - miscellaneous losses (MSC23, three years): 2,500 lost in 2022-23 (CTA 2010 s.91) against other income of 1,000
//   in 2023-24 (profits 10,000 at 19% = 1,900, 1,500 carried on) and of 4,000 in 2024-25 (12,500 at 19% = 2,375);
// - structures and buildings (SBA23): 3% of 100,000 is 3,000 a year, in the next year again;
// - the car pool and assets treated on their own (POLS): 10,000 in the car pool at 18% leaves 8,200, which gives
//   1,476 next year; a press of 20,000 bought in 2022-23 (no addition given: it is added at its cost) takes 3,600 at
//   18% and brings 16,400 forward, 2,952 next year; a chiller of 8,000 at the special rate takes 480 at 6% and brings
//   7,520, 451 next year (451.20 to the pound): profits 50,000 less 1,476, 2,952 and 451 = 45,121;
// - shadow ACT (SHA00, the Corporation Tax (Treatment of Unrelieved Surplus Advance Corporation Tax) Regulations
//   1999): 30,000 of surplus ACT brought into 2000-01 with 5,000 of shadow ACT for its distributions. The room of
//   20% of the profits of 10,000 (2,000) is cut to the tax of 1,000 (10% starting rate); the shadow ACT takes it
//   first: 4,000 of shadow ACT and all 30,000 of surplus ACT carried forward. In 2001-02 the tax is 20,000 (100,000
//   at 20%) and so is the room: the 4,000 of shadow ACT brought forward takes its part first, so 16,000 of surplus ACT
//   is set off (not 20,000), 14,000 is carried on and 4,000 of tax is payable;
// - losses on non-trading intangible fixed assets (NTL23, CTA 2009 s.753): 5,000 lost in 2022-23 with no profits
//   is carried forward, treated as a debit of 2023-24 and set against its total profits: 20,000 less 5,000 at 19% =
//   2,850; the printed memo shows 5,000 brought forward, 5,000 utilised and nothing carried forward;
// - the R&D expenditure credit (RDC23, CTA 2009 s.104A, s.104N): a large company's 100,000 of qualifying
//   expenditure in 2023-24 gives a credit of 20% (20,000), a receipt of the trade: the loss of 50,000 is 30,000. With
//   no tax to discharge, the notional tax held back at step 2 and the rest held back at step 3 (no PAYE to lift the
//   cap) are carried forward; in 2024-25 (300,000 less the 30,000 of losses at 25% = 67,500) the 20,000 brought
//   forward discharges its tax: 47,500 outstanding.
struct CarriedItem {
    struct Carried {
        const char* carried;  // in the earlier period
        const char* brought;  // in the later
    };
    const char* id;
    const char* periods;
    std::vector<std::string> ends;
    const char* progress;  // the progress line of each run
    std::vector<Carried> figures;
    std::function<void(const std::vector<json>&)> law;  // the first CTAP of each period, after the runs
    const char* key_first = nullptr;  // a keying script run on the first period before it is computed
};

// Imports the companies in one practice file, then for each computes its first period and brings each later one
// forward and computes it; checks what each brings forward against what the period before carried forward, then the
// law's figures.
void BringEachForward(CarriedFigureTest& t, const fs::path& dir, const std::vector<CarriedItem>& items) {
    // One practice file of every company, imported once.
    std::string clients;
    for (const CarriedItem& item : items)
        clients += std::string(clients.empty() ? "" : ",") + R"({"id":")" + item.id +
                   R"(","name":"Carried Ltd","accounts":[{"number":1000,"description":"Sales"},)"
                   R"({"number":2000,"description":"Rents","group":306},)"
                   R"({"number":3000,"description":"Interest","group":310}],"periods":)" +
                   item.periods + "}";
    ASSERT_EQ(Ctax("import " + Q(dir) + " " + Q(t.Write("carried.json", R"({"clients":[)" + clients + "]}"))).code, 0);
    for (const CarriedItem& item : items) {
        SCOPED_TRACE(item.id);
        std::vector<json> first;
        // Computed by the first compute, which also marks it computed for the bring forward.
        if (item.key_first != nullptr) t.Key(item.id, item.ends[0], item.key_first);
        const json earliest = t.Ctaps(item.id, item.ends[0]);
        ASSERT_FALSE(earliest.empty());
        first.push_back(earliest[0]);
        for (std::size_t n = 1; n < item.ends.size(); ++n) {
            const std::string tr = t.Key(item.id, item.ends[n], "menu 11848\nanswer Yes\npush Close\nleave\n");
            EXPECT_NE(tr.find(item.progress), std::string::npos) << item.ends[n] << "\n" << tr;
            const json ctaps = t.Ctaps(item.id, item.ends[n]);
            ASSERT_FALSE(ctaps.empty());
            first.push_back(ctaps[0]);
            for (const CarriedItem::Carried& f : item.figures)
                EXPECT_DOUBLE_EQ(Figure(first[n], f.brought), Figure(first[n - 1], f.carried))
                    << f.brought << " of " << item.ends[n] << " against " << f.carried << " of " << item.ends[n - 1];
        }
        item.law(first);
    }
}

TEST_F(CarriedFigureTest, TradingLossesBroughtForwardAreUsedAtTheFigureCarried) {
    BringEachForward(*this, dir_, {
        {"TLS23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":-10000}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":30000}}])",
         {"2023-03-31", "2024-03-31"}, "Trading losses | Brought forward",
         {{"trading_losses_cf", "trading_losses_bf"}, {"trading_losses_cf_post", "trading_losses_bf_post"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_bf"), 10000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_used"), 10000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_cf"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 3800);
         }},
        {"TLS04",
         R"([{"start":"2004-01-01","end":"2004-12-31","totals":{"1000":-7000}},)"
         R"({"start":"2005-01-01","end":"2005-12-31","totals":{"1000":20000}}])",
         {"2004-12-31", "2005-12-31"}, "Schedule DI losses | Brought forward",
         {{"trading_losses_cf", "trading_losses_bf"}, {"trading_losses_cf_pre", "trading_losses_bf_pre"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_bf_pre"), 7000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_used"), 7000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "total_profits"), 13000);
         }},
        {"TLS17",
         R"([{"start":"2017-01-01","end":"2017-12-31","totals":{"1000":-12000}},)"
         R"({"start":"2018-01-01","end":"2018-12-31","totals":{"1000":5000,"2000":3000},)"
         R"("ctaps":[{"trading_losses_claimed_against_total_profits":2000}]}])",
         {"2017-12-31", "2018-12-31"}, "Trading losses | Brought forward",
         {{"trading_losses_cf", "trading_losses_bf"},
          {"trading_losses_cf_pre", "trading_losses_bf_pre"},
          {"trading_losses_cf_post", "trading_losses_bf_post"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "trading_losses_cf_pre"), 2958.90);
             EXPECT_DOUBLE_EQ(Figure(c[0], "trading_losses_cf_post"), 9041.10);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_used"), 5000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "losses_brought_forward.trading_losses_claimed_against_total_profits"), 2000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_cf"), 5000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_cf_pre"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 190);
         }},
        {"TLS3Y",
         R"([{"start":"2021-04-01","end":"2022-03-31","totals":{"1000":-30000}},)"
         R"({"start":"2022-04-01","end":"2023-03-31","totals":{"1000":10000}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":50000}}])",
         {"2022-03-31", "2023-03-31", "2024-03-31"}, "Trading losses | Brought forward",
         {{"trading_losses_cf", "trading_losses_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "trading_losses_cf"), 20000);
             EXPECT_DOUBLE_EQ(Figure(c[2], "trading_losses_used"), 20000);
             EXPECT_DOUBLE_EQ(Figure(c[2], "ct_chargeable"), 5700);
         }},
    });
}

TEST_F(CarriedFigureTest, OtherLossesBroughtForwardAreUsedAtTheFigureCarried) {
    BringEachForward(*this, dir_, {
        {"PRP23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":0,"2000":-4000}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":20000,"2000":1000}}])",
         {"2023-03-31", "2024-03-31"}, "Property losses | Brought forward",
         {{"sch_a_losses_cf", "sch_a_losses_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "sch_a_losses_cf"), 4000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "sch_a_losses_cf"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 3230);
         }},
        {"NTD23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":0,"3000":-3000}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":20000,"3000":1000}}])",
         {"2023-03-31", "2024-03-31"}, "Non-trade deficits on loan relationships | Brought forward",
         {{"losses_brought_forward.deficits_carried_forward", "losses_brought_forward.deficits_brought_forward"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "losses_brought_forward.deficits_carried_forward"), 3000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "losses_brought_forward.deficits_against_non_trading_profits"), 1000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "losses_brought_forward.deficits_carried_forward"), 2000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 3800);
         }},
        {"CAP23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":10000},)"
         R"("ctaps":[{"chargeable_gains":1000,"allowable_losses":5000.40}]},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":10000},"ctaps":[{"chargeable_gains":10000}]}])",
         {"2023-03-31", "2024-03-31"}, "Chargeable losses | Brought forward",
         {{"capital_losses_cf", "capital_losses_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "capital_losses_bf"), 4000.40);
             EXPECT_DOUBLE_EQ(Figure(c[1], "net_chargeable_gains"), 5999.60);
             EXPECT_DOUBLE_EQ(Figure(c[1], "capital_losses_cf"), 0);
         }},
        {"MSC23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":10000},)"
         R"("postings":[{"type":1,"amount":-2500,"description":"Loss on venture"}]},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":10000},)"
         R"("postings":[{"type":1,"amount":1000,"description":"Commission"}]},)"
         R"({"start":"2024-04-01","end":"2025-03-31","totals":{"1000":10000},)"
         R"("postings":[{"type":1,"amount":4000,"description":"Commission"}]}])",
         {"2023-03-31", "2024-03-31", "2025-03-31"}, "Miscellaneous losses | Brought forward", {},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "ct_chargeable"), 1900);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 1900);
             EXPECT_DOUBLE_EQ(Figure(c[2], "sch_d_case6"), 2500);
             EXPECT_DOUBLE_EQ(Figure(c[2], "ct_chargeable"), 2375);
         }},
        {"NTL23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":0}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":20000}}])",
         {"2023-03-31", "2024-03-31"}, "Non-Trading intangible fixed assets | Brought forward",
         {{"losses_brought_forward.intangibles_losses_carried_forward",
           "losses_brought_forward.intangibles_losses_brought_forward"}},
         [this](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "losses_brought_forward.intangibles_losses_carried_forward"), 5000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "losses_brought_forward.intangibles_losses_deducted"), 5000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "losses_brought_forward.intangibles_losses_carried_forward"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[1], "pcct"), 15000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 2850);
             const std::string printed = Printed("NTL23", "2024-03-31");
             ExpectLines(printed, {"Non-trading losses on intangible fixed assets                        (5,000)",
                                   "Losses brought forward                         5,000",
                                   "Losses utilised                              (5,000)",
                                   "Losses carried forward                           NIL"});
             EXPECT_EQ(printed.find("Losses incurred"), std::string::npos) << printed;
         },
         "page 76\nset 31010 = 5,000\nok\nleave\n"},
    });
}

TEST_F(CarriedFigureTest, AllowancesAndACTBroughtForwardAreUsedAtTheFigureCarried) {
    BringEachForward(*this, dir_, {
        {"POL23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":50000},)"
         R"("pools_brought_forward":{"main":10000,"special":5000}},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":50000}}])",
         {"2023-03-31", "2024-03-31"}, "Pools | Brought forward",
         {{"general_pool.wdvcf", "general_pool.wdv_bf"}, {"special_pool.wdvcf", "special_pool.wdv_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "general_pool.wdv_bf"), 8200);
             EXPECT_DOUBLE_EQ(Figure(c[1], "special_pool.wdv_bf"), 4700);
             EXPECT_DOUBLE_EQ(Figure(c[1], "general_pool.wda"), 1476);
             EXPECT_DOUBLE_EQ(Figure(c[1], "special_pool.wda"), 282);
         }},
        {"ACT97",
         R"([{"start":"1997-04-01","end":"1998-03-31","totals":{"1000":10000},"advance_corporation_tax_paid":5000},)"
         R"({"start":"1998-04-01","end":"1999-03-31","totals":{"1000":10000}},)"
         R"({"start":"1999-04-01","end":"2000-03-31","totals":{"1000":100000}}])",
         {"1998-03-31", "1999-03-31", "2000-03-31"}, "Surplus ACT | Brought forward",
         {{"act_cf", "act_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "act_cf"), 3000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "act_set_off"), 2000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "act_cf"), 1000);
             EXPECT_DOUBLE_EQ(Figure(c[2], "act_set_off"), 1000);
             EXPECT_DOUBLE_EQ(Figure(c[2], "act_cf"), 0);
         }},
        {"SBA23",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":50000},"ctaps":[{"buildings_allowances":)"
         R"({"structures_allowance":3000,"structures_qualifying_expenditure":100000},"structures_and_buildings":)"
         R"([{"description":"Warehouse","acquired":"2022-05-01","brought_into_use":"2022-05-01",)"
         R"("qualifying_expenditure":100000,"writing_down_allowance":3000,"wdv_carried_forward":97000}]}]},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":50000}}])",
         {"2023-03-31", "2024-03-31"}, "Structures and Buildings Allowance | Brought forward", {},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[1], "sba_wda"), 3000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "total_profits"), 47000);
         }},
        {"POLS",
         R"([{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":50000},"pools_brought_forward":{"motor":10000},)"
         R"("assets":[{"group":1,"number":1,"purchased":"2022-05-01","description":"Press","price":20000,)"
         R"("pooled":false,"no_aia":true,"allowance":3600},{"group":1,"number":2,"purchased":"2022-05-01",)"
         R"("description":"Chiller","price":8000,"pooled":false,"special_rate":true,"no_aia":true,"allowance":480}]},)"
         R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":50000}}])",
         {"2023-03-31", "2024-03-31"}, "Individual assets | Brought forward",
         {{"motor_pool.wdvcf", "motor_pool.wdv_bf"}},
         [this](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "wda"), 4080);
             EXPECT_DOUBLE_EQ(Figure(c[1], "motor_pool.wdv_bf"), 8200);
             EXPECT_DOUBLE_EQ(Figure(c[1], "motor_wda"), 1476);
             EXPECT_DOUBLE_EQ(Figure(c[1], "wda"), 3403);
             EXPECT_DOUBLE_EQ(Figure(c[1], "total_profits"), 45121);
             ExpectLines(Printed("POLS", "2023-03-31"),
                         {"Press 18%                      -      20,000           -           -           -       3,600      16,400",
                          "Chiller 6%                     -       8,000           -           -           -         480       7,520"});
             ExpectLines(Printed("POLS", "2024-03-31"),
                         {"Press 18%                 16,400           -           -           -           -       2,952      13,448",
                          "Chiller 6%                 7,520           -           -           -           -         451       7,069",
                          "Car pool 18%               8,200           -           -           -           -       1,476       6,724"});
         }},
        {"SHA00",
         R"([{"start":"2000-04-01","end":"2001-03-31","totals":{"1000":10000},)"
         R"("advance_corporation_tax_brought_forward":30000},)"
         R"({"start":"2001-04-01","end":"2002-03-31","totals":{"1000":100000}}])",
         {"2001-03-31", "2002-03-31"}, "Trading period details | Brought forward",
         {{"shadow_act_cf", "shadow_act_bf"}, {"act_cf", "act_bf"}},
         [this](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "shadow_act_set_off"), 1000);
             EXPECT_DOUBLE_EQ(Figure(c[0], "shadow_act_cf"), 4000);
             EXPECT_DOUBLE_EQ(Figure(c[0], "act_cf"), 30000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "shadow_act_bf"), 4000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "shadow_act_set_off"), 4000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "act_set_off"), 16000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "act_cf"), 14000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "tax_payable"), 4000);
             ExpectLines(Printed("SHA00", "2002-03-31"), {"Shadow ACT brought forward                              4,000.00",
                                                          "Less shadow ACT utilised                                4,000.00"});
         },
         // The shadow ACT of the year's distributions, on the ACT screens of Reliefs in terms of tax.
         "page 8\npush 21442\ndblclick Options = Shadow ACT\nset 9616 = 5,000\nok\ncancel\ncancel\nleave\n"},
        {"RDC23",
         R"([{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":-50000}},)"
         R"({"start":"2024-04-01","end":"2025-03-31","totals":{"1000":300000}}])",
         {"2024-03-31", "2025-03-31"}, "Above the Line | Brought forward",
         {{"trading_losses_cf", "trading_losses_bf"}},
         [](const std::vector<json>& c) {
             EXPECT_DOUBLE_EQ(Figure(c[0], "trading_losses_cf"), 30000);
             EXPECT_DOUBLE_EQ(Figure(c[0], "research_and_development_credit"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[0], "payable_rd_expenditure_credit"), 0);
             EXPECT_DOUBLE_EQ(Figure(c[1], "ct_chargeable"), 67500);
             EXPECT_DOUBLE_EQ(Figure(c[1], "research_and_development_credit"), 20000);
             EXPECT_DOUBLE_EQ(Figure(c[1], "tax_outstanding"), 47500);
         },
         "page 12\ntick 1129\npush 20056\nset 39907 = 100,000\nok\nok\nleave\n"},
    });
}

// Loans to participators (CTA 2010 s.455): 10,000 lent to a director on 1 June 2022 and outstanding at 31 March
// 2023 bears tax at 33.75%, 3,375 beside the 1,900 of 2022-23. Bringing 2023-24 forward brings the loan in at
// 10,000, which bears no tax again there (1,900). The loan is then found repaid on 1 February 2024, more than nine
// months after 2022-23 ended: the repayment is keyed on 2022-23's loan (its relief, s.458, belongs to the period of
// the loan) and the bring forward is run again. The loan is no longer outstanding, so 2023-24 brings in nothing and
// the loan the first run brought is gone from it, not left at 10,000 to be carried on for ever; the run's progress
// says it took the repaid loan out (not that there was nothing to bring forward).
TEST_F(CarriedFigureTest, ALoanRepaidSinceAnEarlierRunIsNoLongerBroughtForward) {
    const std::string practice =
        R"({"clients":[{"id":"LNP23","name":"Carried Ltd","accounts":[{"number":1000,"description":"Sales"}],)"
        R"("periods":[{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":10000},"loans_to_participators":)"
        R"([{"name":"Jane Smith","director":true,"date":"2022-06-01","advanced":10000}]},)"
        R"({"start":"2023-04-01","end":"2024-03-31","totals":{"1000":10000}}]}]})";
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("lnp.json", practice))).code, 0);
    const json first = Ctaps("LNP23", "2023-03-31");
    ASSERT_FALSE(first.empty());
    EXPECT_DOUBLE_EQ(first[0]["tax_payable"].get<double>(), 5275);

    std::string t = Key("LNP23", "2024-03-31", "menu 11848\nanswer Yes\npush Close\nleave\n");
    EXPECT_NE(t.find("Loans to Participators | Brought forward"), std::string::npos) << t;
    t = Key("LNP23", "2024-03-31", "page 20\nexpect field 4532 = Jane Smith\nexpect field 4535 = 10,000\ncancel\nleave\n");
    EXPECT_EQ(t.find("expected"), std::string::npos) << t;
    json second = Ctaps("LNP23", "2024-03-31");
    ASSERT_FALSE(second.empty());
    EXPECT_DOUBLE_EQ(second[0]["tax_payable"].get<double>(), 1900);

    Key("LNP23", "2023-03-31", "page 20\nset 4541 = 10,000\nset 4543 = 01/02/2024\nok\nleave\n");
    ASSERT_FALSE(Ctaps("LNP23", "2023-03-31").empty());
    // The run says what it did: it took the repaid loan out of 2023-24, and brought no loan forward.
    t = Key("LNP23", "2024-03-31", "menu 11848\nanswer Yes\nanswer Yes\npush Close\nleave\n");
    EXPECT_NE(t.find("Loans to Participators | Repaid loans brought forward as nothing: Jane Smith"), std::string::npos)
        << t;
    EXPECT_EQ(t.find("Loans to Participators | Nothing to bring forward"), std::string::npos) << t;
    EXPECT_EQ(t.find("Loans to Participators | Brought forward"), std::string::npos) << t;
    t = Key("LNP23", "2024-03-31", "page 20\nexpect field 4532 = \nexpect field 4535 = 0\ncancel\nleave\n");
    EXPECT_EQ(t.find("expected"), std::string::npos) << t;
    second = Ctaps("LNP23", "2024-03-31");
    ASSERT_FALSE(second.empty());
    EXPECT_DOUBLE_EQ(second[0]["tax_payable"].get<double>(), 1900);
}

// The pools of a company of two trades (the demo's TWIN07) brought into its next period: the run shows each trade's
// pools worked out from 2023-24 (Retail's main pool 40,000 less its 18% writing-down allowance: 32,800, its additions
// all taken by the AIA; Wholesale's main pool 10,000 less 18%: 8,200, and its special rate pool 5,000 less 6%: 4,700),
// and, taken, the progress and the report say the pools were brought forward (41,000 to the main pools, 4,700 to the
// special rate pool), not that there was nothing to bring forward.
TEST_F(CarriedFigureTest, PoolsOfSeveralTradesAreReportedAsBroughtForward) {
    json practice = DemoCompany("TWIN07");
    json& periods = practice["clients"][0]["periods"];
    periods.push_back(json{{"start", "2024-04-01"},
                           {"end", "2025-03-31"},
                           {"totals", periods[0]["totals"]},
                           {"trade_allocations", periods[0]["trade_allocations"]}});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("twin.json", practice.dump()))).code, 0);
    ASSERT_FALSE(Ctaps("TWIN07", "2024-03-31").empty());
    const fs::path out = dir_ / "twin_out";
    const std::string t = Key("TWIN07", "2025-03-31",
                              "menu 11848\nanswer Yes\nexpect form Pools Brought Forward by Trade\n"
                              "expect field 27800 = 32,800.00\nexpect field 27801 = 0.00\n"
                              "expect field 27803 = 8,200.00\nexpect field 27804 = 4,700.00\nok\n"
                              "push Print\npush Close\nleave\n",
                              out);
    EXPECT_EQ(t.find("expected"), std::string::npos) << t;
    EXPECT_NE(t.find("Pools | Brought forward"), std::string::npos) << t;
    EXPECT_EQ(t.find("Pools | Nothing to bring forward"), std::string::npos) << t;
    const std::string report = Slurp(out / "TWIN07-BringForward-2025-03-31.txt");
    const auto line = [&report](const std::string& caption) {
        const std::size_t at = report.find(caption);
        return at == std::string::npos ? std::string() : report.substr(at, report.find('\n', at) - at);
    };
    const std::string general = line("General pool WDV brought forward");
    const std::string special = line("Special pool WDV brought forward");
    EXPECT_TRUE(EndsWith(general, " 41,000")) << report;
    EXPECT_TRUE(EndsWith(special, " 4,700")) << report;
}

// Excess management expenses (CTA 2009 s.1219, carried forward by s.1223): an investment company keys 10,000 of
// expenses against investment income of 3,000, and its accounts are then put right to 5,000 of income before the
// period is computed. The period uses 5,000 and carries 5,000 forward; the next period brings those 5,000 in (not the
// 7,000 the page showed when it was keyed), uses 2,000 against its income of 2,000 (no tax where 380 would be due
// at 19%) and carries 3,000 on. The bring-forward report and the printed computation say the same.
TEST_F(CarriedFigureTest, ManagementExpensesBroughtForwardAreThoseTheComputationCarriedForward) {
    const auto practice = [](int income) {
        return R"({"clients":[{"id":"MGT23","name":"Carried Ltd","business_type":8002,)"
               R"("accounts":[{"number":1000,"description":"Sales"},{"number":3000,"description":"Interest","group":310}],)"
               R"("periods":[{"start":"2022-04-01","end":"2023-03-31","totals":{"1000":0,"3000":)" +
               std::to_string(income) +
               R"(}},{"start":"2023-04-01","end":"2024-03-31","totals":{"1000":0,"3000":2000}}]}]})";
    };
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("mgt.json", practice(3000)))).code, 0);
    Key("MGT23", "2023-03-31", "page 56\nexpect form Excess management expenses\nset 50115 = 10,000\nok\nleave\n");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("mgt2.json", practice(5000)))).code, 0);
    const json first = Ctaps("MGT23", "2023-03-31");
    ASSERT_FALSE(first.empty());
    EXPECT_DOUBLE_EQ(first[0]["ct_chargeable"].get<double>(), 0);

    const fs::path out = dir_ / "mgt_out";
    const std::string t = Key("MGT23", "2024-03-31", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n", out);
    EXPECT_NE(t.find("Management expenses | Brought forward"), std::string::npos) << t;
    const std::string report = Slurp(out / "MGT23-BringForward-2024-03-31.txt");
    EXPECT_NE(report.find("Management expenses                                         5,000"), std::string::npos)
        << report;
    const json second = Ctaps("MGT23", "2024-03-31");
    ASSERT_FALSE(second.empty());
    EXPECT_DOUBLE_EQ(second[0]["total_profits"].get<double>(), 2000);
    EXPECT_DOUBLE_EQ(second[0]["ct_chargeable"].get<double>(), 0);
    const fs::path printed = dir_ / "mgt_row14";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client MGT23 --row 14 --period 2024-03-31 --out " + Q(printed)).code, 0);
    const std::string computation = Slurp(printed / "MGT23-Computation-CTAP1-2024-03-31.txt");
    for (const char* line : {"Expenses brought forward                       5,000",
                             "Expenses utilised                            (2,000)",
                             "Expenses carried forward                       3,000"})
        EXPECT_NE(computation.find(line), std::string::npos) << line << " in\n" << computation;
}
