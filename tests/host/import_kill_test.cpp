// `ctax import` killed at points spread over the writes of a 24-client import over the demo practice (its own and
// its workers'): the next command puts the folder back whole, every record file passes SQLite's integrity check,
// and the folder holds exactly what it held before the import or exactly what it holds after a whole one; the
// folder then takes the import again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "folder_content.h"
#include "kill_points.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

class ImportKillTest : public DataFolderTest {};

// After a killed import and the next command: no journal is left, every record file passes SQLite's integrity check,
// and the folder is as it was before the import or as a whole import leaves it (counted in `asBefore`, `asAfter`).
void ExpectBeforeOrAfter(const fs::path& dir, const FolderContent& before, const FolderContent& after,
                         const std::string& when, int* asBefore, int* asAfter) {
    EXPECT_FALSE(fs::exists(dir / ".ctax-journal")) << when;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && EndsWith(e.path().string(), ".kql"))
            EXPECT_EQ(IntegrityCheck(e.path().string()), "ok") << e.path() << " " << when;
    const FolderContent now = Content(dir);
    if (now == before)
        ++*asBefore;
    else if (now == after)
        ++*asAfter;
    else
        ADD_FAILURE() << when << ": neither before nor after: " << Differences(before, now)
                      << " | against after: " << Differences(after, now);
}

TEST_F(ImportKillTest, AKilledImportLeavesTheFolderAsBeforeOrAsAfter) {
    // The demo practice, then 22 clients made from its companies (each of the demo's three times and more), two of
    // them replacing demo clients with other figures.
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    std::ifstream in(Demo());
    const json demo = json::parse(in, nullptr, false);
    ASSERT_FALSE(demo.is_discarded());
    json practice;
    practice["clients"] = json::array();
    constexpr int kClients = 22;
    for (int i = 0; i < kClients; ++i) {
        json c = demo["clients"][std::size_t(i) % demo["clients"].size()];
        c["id"] = "K" + std::to_string(1000 + i);
        c.erase("posting_code");
        practice["clients"].push_back(c);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        json c = demo["clients"][i];
        c["name"] = c["name"].get<std::string>() + " (re-imported)";
        practice["clients"].push_back(c);
    }
    const fs::path file = Write("many.json", practice.dump());

    const fs::path pristine = dir_.string() + "_before";
    written_.push_back(pristine);
    CopyFolder(dir_, pristine);
    const FolderContent before = Content(pristine);

    // A whole import gives the after content, and the steps of its writes: all its own with one process (--jobs 1);
    // with two workers (--jobs 2) theirs, counted together, and its own around them.
    const auto import = [&file](const fs::path& d, int jobs) {
        return "import " + Q(d) + " " + Q(file) + " --jobs " + std::to_string(jobs);
    };
    const fs::path whole = dir_.string() + "_after";
    written_.push_back(whole);
    std::map<int, StepCounts> steps;
    for (int jobs : {1, 2}) {
        CopyFolder(pristine, whole);
        Result first;
        steps[jobs] = CountedRun(import(whole, jobs), &first);
        ASSERT_EQ(first.code, 0) << first.err;
    }
    ASSERT_EQ(Ctax("clients " + Q(whole)).code, 0);
    const FolderContent after = Content(whole);
    ASSERT_NE(before, after);
    ASSERT_GT(steps[1].own, 0);
    ASSERT_GT(steps[2].workers, 0);
    std::cout << "steps: " << steps[1].own << " alone; " << steps[2].own << " with workers, who took "
              << steps[2].workers << "\n";

    // The points: spread over the steps of the import alone, over those of its workers (the one that takes the
    // point kills the import and itself), and a few over its own beside them. Two workers side by side take a few
    // steps more or fewer from run to run (which of them finds a log to copy into its file first), and the import
    // its own around them: those points stay within the first nine tenths of the counts.
    struct Point {
        int jobs;
        long step;
        bool inWorker;
    };
    std::vector<Point> points;
    for (long p : SpreadPoints(steps[1].own, 6)) points.push_back({1, p, false});
    for (long p : SpreadPoints(steps[2].workers * 9 / 10, 3)) points.push_back({2, p, true});
    for (long p : SpreadPoints(steps[2].own * 9 / 10, 2)) points.push_back({2, p, false});
    int asBefore = 0, asAfter = 0;
    for (const Point& p : points) {
        CopyFolder(pristine, dir_);
        const std::string at = std::string(p.inWorker ? "workers' step " : "step ") + std::to_string(p.step) +
                               " with --jobs " + std::to_string(p.jobs);
        const Result killed = KilledAtStep(import(dir_, p.jobs), p.step, p.inWorker);
        ASSERT_TRUE(Killed(killed)) << at << ": the import was not killed there (" << killed.code << ") " << killed.err;
        // The next command puts the folder back before it reads it.
        const Result list = Ctax("clients " + Q(dir_));
        ASSERT_EQ(list.code, 0) << at << ": " << list.err;
        ExpectBeforeOrAfter(dir_, before, after, "after the kill at " + at, &asBefore, &asAfter);
    }
    // The first step comes before anything is written, the last of the import alone after it is done.
    EXPECT_GE(asBefore, 1);
    EXPECT_GE(asAfter, 1);
    std::cout << "kills: " << points.size() << ", folder as before: " << asBefore << ", as after: " << asAfter << "\n";

    // The import run again lands whole on the folder as the kills left it: as before, it gives the after content;
    // as after (the last kill came once the import had landed), the same import run again on the whole import's
    // folder gives what it must.
    FolderContent expected = after;
    if (Content(dir_) == after) {
        ASSERT_EQ(Ctax(import(whole, 1)).code, 0);
        expected = Content(whole);
    }
    const Result again = Ctax("import " + Q(dir_) + " " + Q(file));
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(Content(dir_) == expected) << Differences(expected, Content(dir_));
    const Result compute = Ctax("compute " + Q(dir_) + " --client K1021 --json");
    EXPECT_EQ(compute.code, 0) << compute.err;
}

// A file's bytes and how it looks on disk (inode, size, modification and change times): a file rewritten with the
// same bytes, or put back from a copy, looks other than one left alone.
std::string BytesAndLook(const fs::path& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return "<missing>";
    return Slurp(path) + "|" + std::to_string(st.st_ino) + "/" + std::to_string(st.st_size) + "/" +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + "/" +
           std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

// One client added to a practice that already holds the demo's clients, killed at points spread evenly over the
// import's writes (from its first to its last, after it commits): the next command leaves the folder
// as before the import or as after a whole one, says which it did, leaves every record file whole on its own (no
// log or index beside any: a copy of the record files alone holds what the folder does), and leaves the files of
// the other clients (their posting files, the documents) not even rewritten: the journal copies and puts back only
// what the import names.
TEST_F(ImportKillTest, AKilledOneClientImportLeavesTheOtherClientsUntouched) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    std::ifstream in(Demo());
    const json demo = json::parse(in, nullptr, false);
    ASSERT_FALSE(demo.is_discarded());
    json one;
    json c = demo["clients"][0];
    c["id"] = "K2000";
    c.erase("posting_code");
    one["clients"] = json::array({c});
    const fs::path file = Write("one.json", one.dump());

    const fs::path pristine = dir_.string() + "_before";
    written_.push_back(pristine);
    CopyFolder(dir_, pristine);
    const FolderContent before = Content(pristine);
    // The files of the other clients: every posting file there is now and every document.
    std::vector<fs::path> others;
    for (const auto& e : fs::recursive_directory_iterator(pristine)) {
        const fs::path relative = e.path().lexically_relative(pristine);
        const std::string first = relative.begin()->string();
        if (e.is_regular_file() && (first == "postings" || first == "Documents")) others.push_back(relative);
    }
    ASSERT_GE(others.size(), 14u);

    const fs::path whole = dir_.string() + "_after";
    written_.push_back(whole);
    CopyFolder(pristine, whole);
    const std::string import = "import " + Q(dir_) + " " + Q(file);
    Result first;
    const long steps = CountedRun("import " + Q(whole) + " " + Q(file), &first).own;
    ASSERT_EQ(first.code, 0) << first.err;
    ASSERT_GT(steps, 0);
    const FolderContent after = Content(whole);
    ASSERT_NE(before, after);

    const fs::path backup = dir_.string() + "_backup";
    written_.push_back(backup);
    int asBefore = 0, asAfter = 0;
    const std::vector<long> points = SpreadPoints(steps, 10);
    for (const long point : points) {
        CopyFolder(pristine, dir_);
        std::map<fs::path, std::string> looks;
        for (const fs::path& f : others) looks[f] = BytesAndLook(dir_ / f);
        const Result killed = KilledAtStep(import, point);
        ASSERT_TRUE(Killed(killed)) << "step " << point << ": the import was not killed there (" << killed.code << ") "
                                    << killed.err;
        const Result list = Ctax("clients " + Q(dir_));
        ASSERT_EQ(list.code, 0) << "step " << point << ": " << list.err;
        // The next command finished the import or undid it, and says which, truly: no full disk is blamed. Every
        // record file is whole on its own (no log or index beside any), so a copy of the record files alone (a
        // backup) holds every client.
        const std::string at = "step " + std::to_string(point) + " of " + std::to_string(steps);
        EXPECT_EQ(list.err.find("a full disk left"), std::string::npos) << at << ": " << list.err;
        const bool finished = list.err.find("it has now been finished") != std::string::npos;
        const bool undone = list.err.find("it has been undone") != std::string::npos;
        EXPECT_FALSE(finished && undone) << at << ": " << list.err;
        const std::vector<std::string> left = LogsBesideRecordFiles(dir_);
        EXPECT_TRUE(left.empty()) << at << ": left beside record files: " << left.front();
        CopyWithoutLogs(dir_, backup);
        for (const fs::path& f : others)
            EXPECT_EQ(BytesAndLook(dir_ / f), looks[f]) << at << ": " << f << " was touched";
        ExpectBeforeOrAfter(dir_, before, after, "at " + at, &asBefore, &asAfter);
        const FolderContent now = Content(dir_);
        if (finished) EXPECT_TRUE(now == after) << at << ": said finished: " << Differences(after, now);
        if (undone) EXPECT_TRUE(now == before) << at << ": said undone: " << Differences(before, now);
        EXPECT_TRUE(Content(backup) == now) << at << ": the record files alone hold other than the folder: "
                                            << Differences(now, Content(backup));
    }
    // The first step comes before anything is written, the last after the import is done.
    EXPECT_GE(asBefore, 1);
    EXPECT_GE(asAfter, 1);
    std::cout << "kills: " << points.size() << ", folder as before: " << asBefore << ", as after: " << asAfter << "\n";
}

}  // namespace
