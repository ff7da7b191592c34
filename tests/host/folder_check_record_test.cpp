// The folder check reads a file whole only when it changed since a check last found it whole: a command after an
// untouched folder runs no quick check, yet a file damaged after a good check (in place, keeping its size, or taken
// away) is still named by every command, and stays named until it is mended. The record of what was found whole is
// kept in parts (the files every command checks, and shares of the clients' posting files), so that a command reads
// no line of the clients it does not work on; a record of the earlier one-file form is taken over.
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// The quick checks a command ran, as its record store's statement log shows them.
int QuickChecks(const fs::path& log) {
    std::ifstream in(log);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        if (line.find("PRAGMA quick_check") != std::string::npos) ++n;
    return n;
}

// The lines of a part of the record between its first line and its end mark.
std::vector<std::string> EntryLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (line.rfind("end ", 0) != 0) lines.push_back(line);
    return lines;
}

// The file a line of the record is about (its last field).
std::string FileOf(const std::string& line) {
    std::istringstream in(line);
    std::string field;
    for (int i = 0; i < 10; ++i) in >> field;
    in >> std::ws;
    std::string rest;
    std::getline(in, rest);
    return rest;
}

class FolderCheckRecordTest : public DataFolderTest {
protected:
    // The parts of the record under .ctax-checked.d, by file name, with their text.
    std::map<std::string, std::string> Parts() const {
        std::map<std::string, std::string> parts;
        const fs::path folder = dir_ / ".ctax-checked.d";
        if (!fs::exists(folder)) return parts;
        for (const auto& e : fs::directory_iterator(folder)) parts[e.path().filename().string()] = Slurp(e.path());
        return parts;
    }
    // The part that holds `file`'s line ("" when none does).
    std::string PartHolding(const std::string& file) const {
        for (const auto& [name, text] : Parts())
            for (const std::string& line : EntryLines(text))
                if (FileOf(line) == file) return name;
        return {};
    }

    // Runs a command with the store's statements logged; the quick checks it ran.
    int ChecksOf(const std::string& command, Result* result) {
        const fs::path log = dir_.string() + "_statements.log";
        written_.push_back(log);
        fs::remove(log);
        ScopedEnv logged("CTAX_STORE_LOG", log.string());
        *result = Ctax(command);
        return QuickChecks(log);
    }
};

TEST_F(FolderCheckRecordTest, AnUntouchedFolderIsNotReadWholeAgainButAChangedFileIs) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result first, second, third;
    // The copied folder's files are new to the record: checked whole once.
    EXPECT_GT(ChecksOf(compute, &first), 10);
    ASSERT_EQ(first.code, 0) << first.err;
    // Nothing changed but what the compute wrote itself: nothing is read whole, and the figures are the same.
    EXPECT_EQ(ChecksOf(compute, &second), 0);
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
    // A listing reads no client's files and checks nothing either.
    Result listed;
    EXPECT_EQ(ChecksOf("clients " + Q(dir_), &listed), 0);
    EXPECT_EQ(listed.code, 0) << listed.err;
    // A file written by other means is checked whole again, and only that one.
    {
        const fs::path file = dir_ / "dvar1202.kql";
        const std::string bytes = Slurp(file);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    EXPECT_EQ(ChecksOf(compute, &third), 1);
    EXPECT_EQ(third.code, 0) << third.err;
    EXPECT_EQ(third.out, first.out);
}

TEST_F(FolderCheckRecordTest, AFileDamagedAfterAGoodCheckIsNamedByEveryCommandUntilMended) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01";
    ASSERT_EQ(Ctax(compute).code, 0);  // every file checked whole and recorded
    struct Case {
        std::string file;
        bool keepSize;  // overwritten in place with as many bytes, else cut short
    };
    const std::vector<Case> cases = {
        {"dvar1350.kql", true},          {"dvar1202.kql", false},         {"dvbo0100.kql", true},
        {"postings/eltd001p.kql", true}, {"dvcseltd.kql", false},         {"dvar1005.kql", true},
    };
    for (const Case& c : cases) {
        const fs::path file = dir_ / c.file;
        const std::string whole = Slurp(file);
        ASSERT_FALSE(whole.empty()) << c.file;
        std::string damaged = whole;
        if (c.keepSize) {
            // The pages past the file's header turned to rubbish, the size as it was.
            for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>('x' + i % 3);
        } else {
            damaged.resize(damaged.size() / 2);
        }
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        // Twice: a file found damaged is not taken as checked by the next command either.
        for (int round = 0; round < 2; ++round) {
            const Result r = Ctax(compute);
            EXPECT_EQ(r.code, 1) << c.file << " round " << round;
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << c.file << ": " << r.err;
            EXPECT_TRUE(r.out.empty()) << c.file << ": " << r.out;
        }
        // Mended, it is taken again.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
        const Result mended = Ctax(compute);
        EXPECT_EQ(mended.code, 0) << c.file << ": " << mended.err;
    }
}

TEST_F(FolderCheckRecordTest, ARecordThatIsCutShortOrForeignIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result base;
    ASSERT_GT(ChecksOf(compute, &base), 10);
    ASSERT_EQ(ChecksOf(compute, &base), 0);
    ASSERT_EQ(base.code, 0) << base.err;
    const fs::path record = dir_ / ".ctax-checked";
    ASSERT_TRUE(fs::exists(record));
    const std::string kept = Slurp(record);
    const std::vector<std::string> broken = {
        kept.substr(0, kept.size() / 2),                    // cut short: no end mark
        "ctax-checked 1 999999\n" + kept.substr(kept.find('\n') + 1),  // another user's
        "rubbish\n",
    };
    for (const std::string& text : broken) {
        std::ofstream(record, std::ios::binary | std::ios::trunc) << text;
        Result r;
        EXPECT_GT(ChecksOf(compute, &r), 10) << text.substr(0, 40);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, base.out);
    }
}

// A run over every client leaves the record every command reads as it was after one client's compute: the clients'
// posting files are kept in parts of their own, a client's two in one part, and a compute reads and checks only its
// client's. A part lost, cut short or another user's costs the files it held one whole check each, nothing more.
TEST_F(FolderCheckRecordTest, TheClientsPostingFilesAreKeptApartFromWhatEveryCommandReads) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result base;
    ASSERT_GT(ChecksOf(compute, &base), 10);
    ASSERT_EQ(base.code, 0) << base.err;
    const auto filesOf = [](const std::string& text) {
        std::set<std::string> files;
        for (const std::string& line : EntryLines(text)) files.insert(FileOf(line));
        return files;
    };
    const std::set<std::string> shared = filesOf(Slurp(dir_ / ".ctax-checked"));
    ASSERT_GT(shared.size(), 10u);
    for (const std::string& f : shared) EXPECT_NE(f.rfind("postings/", 0), 0u) << f;
    // ACME01's two posting files share one part.
    const std::string part = PartHolding("postings/eltd001p.kql");
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(PartHolding("postings/bteltd001.kql"), part);

    Result mined;
    ChecksOf("mine " + Q(dir_) + " --jobs 2", &mined);
    ASSERT_EQ(mined.code, 0) << mined.err;
    EXPECT_EQ(filesOf(Slurp(dir_ / ".ctax-checked")), shared);
    std::set<std::string> posting;
    for (const auto& [name, text] : Parts())
        for (const std::string& f : filesOf(text)) posting.insert(f);
    for (const std::string& f : {"postings/eltd002p.kql", "postings/bteltd002.kql", "postings/twn7007p.kql"})
        EXPECT_TRUE(posting.count(f)) << f;
    // What the run's workers wrote is checked by the next command, which records it: then nothing is checked.
    Result again;
    ChecksOf(compute, &again);
    EXPECT_EQ(again.out, base.out);
    EXPECT_EQ(ChecksOf(compute, &again), 0);

    const fs::path partPath = dir_ / ".ctax-checked.d" / part;
    const std::string kept = Slurp(partPath);
    const std::vector<std::string> broken = {
        "",                                                             // lost
        kept.substr(0, kept.size() - 3),                                // cut short inside its end mark
        "ctax-checked 2 999999\n" + kept.substr(kept.find('\n') + 1),  // another user's
        "ctax-checked 2 " + std::to_string(::geteuid()) + "\nrubbish\nend 1\n",
    };
    for (const std::string& text : broken) {
        if (text.empty())
            fs::remove(partPath);
        else
            std::ofstream(partPath, std::ios::binary | std::ios::trunc) << text;
        Result r;
        EXPECT_EQ(ChecksOf(compute, &r), 2) << text.substr(0, 40);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, base.out);
        EXPECT_EQ(ChecksOf(compute, &r), 0) << text.substr(0, 40);
    }
}

// A folder checked by the earlier form of the record (one file, a line for every file found whole) keeps what it
// found: the next command checks nothing whole again, writes the record in parts, and still names a file damaged
// since.
TEST_F(FolderCheckRecordTest, ARecordOfTheOneFileFormIsTakenOver) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    const std::string compute = "compute " + Q(dir_) + " --client ACME01 --json";
    Result base;
    ASSERT_GT(ChecksOf(compute, &base), 10);
    Result mined;
    ChecksOf("mine " + Q(dir_), &mined);
    ASSERT_EQ(mined.code, 0) << mined.err;
    // What the run's workers wrote is checked and recorded by the computes after it.
    for (const char* client : {"ACME01", "BRIDGE02"}) {
        Result r;
        ChecksOf("compute " + Q(dir_) + " --client " + client, &r);
        ASSERT_EQ(r.code, 0) << r.err;
    }
    // The same lines in the one-file form.
    std::vector<std::string> lines = EntryLines(Slurp(dir_ / ".ctax-checked"));
    for (const auto& [name, text] : Parts())
        for (const std::string& line : EntryLines(text)) lines.push_back(line);
    std::string single = "ctax-checked 1 " + std::to_string(::geteuid()) + "\n";
    for (const std::string& line : lines) single += line + "\n";
    single += "end " + std::to_string(lines.size()) + "\n";
    fs::remove_all(dir_ / ".ctax-checked.d");
    std::ofstream(dir_ / ".ctax-checked", std::ios::binary | std::ios::trunc) << single;

    Result taken;
    EXPECT_EQ(ChecksOf(compute, &taken), 0);
    ASSERT_EQ(taken.code, 0) << taken.err;
    EXPECT_EQ(taken.out, base.out);
    EXPECT_EQ(Slurp(dir_ / ".ctax-checked").rfind("ctax-checked 2 ", 0), 0u);
    EXPECT_FALSE(PartHolding("postings/bteltd002.kql").empty());
    Result other;
    EXPECT_EQ(ChecksOf("compute " + Q(dir_) + " --client BRIDGE02", &other), 0);
    EXPECT_EQ(other.code, 0) << other.err;

    // A posting file damaged after the take-over is named, the size as it was.
    const fs::path file = dir_ / "postings" / "bteltd002.kql";
    std::string damaged = Slurp(file);
    for (std::size_t i = 100; i < damaged.size(); ++i) damaged[i] = static_cast<char>('x' + i % 3);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
    const Result r = Ctax("compute " + Q(dir_) + " --client BRIDGE02");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
}

}  // namespace
