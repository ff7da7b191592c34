// Report files of the report table printed one after another into one folder: each row's files, and each CTAP's,
// have names of their own, so no print replaces what another printed; printing a row again replaces its own files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

class ReportFileNamesTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // Prints the report and answers the files it names as written, each with its content as the print left it.
    std::map<std::string, std::string> Print(const std::string& client, const std::string& args) {
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " " + args + " --out " + Q(out_));
        EXPECT_EQ(r.code, 0) << args << ": " << r.err;
        std::map<std::string, std::string> files;
        std::size_t at = 0;
        for (std::size_t end = r.out.find('\n'); end != std::string::npos; at = end + 1, end = r.out.find('\n', at)) {
            const std::string file = r.out.substr(at, end - at);
            if (!file.empty()) files[file] = Slurp(file);
        }
        EXPECT_FALSE(files.empty()) << args << ": " << r.out;
        return files;
    }
    // Prints each case into the one folder; every file any print wrote is still there as its own print left it.
    std::map<std::string, std::map<std::string, std::string>> PrintAll(const std::string& client,
                                                                      const std::vector<std::string>& cases) {
        std::map<std::string, std::map<std::string, std::string>> printed;
        std::map<std::string, std::string> owner;  // file -> the case that wrote it
        for (const std::string& args : cases) {
            printed[args] = Print(client, args);
            for (const auto& [file, content] : printed[args]) {
                EXPECT_TRUE(owner.emplace(file, args).second)
                    << args << " wrote " << file << ", which " << owner[file] << " wrote before";
            }
        }
        for (const auto& [args, files] : printed)
            for (const auto& [file, content] : files) EXPECT_EQ(Slurp(file), content) << file << " of " << args;
        return printed;
    }
    static std::string TextOf(const std::map<std::string, std::string>& files) {
        for (const auto& [file, content] : files)
            if (fs::path(file).extension() == ".txt") return content;
        return {};
    }
    static std::string NameOf(const std::map<std::string, std::string>& files, const std::string& extension) {
        for (const auto& [file, content] : files)
            if (fs::path(file).extension() == extension) return fs::path(file).filename().string();
        return {};
    }
    fs::path out_;
};

// BRIDGE02's one CTAP: the tagged computations, the printed computation, the additions reports, the CT600 and the
// CT41G, all into one folder (the bring forward data report prints only from a bring forward's progress window).
TEST_F(ReportFileNamesTest, EveryRowOfOneClientKeepsItsOwnFiles) {
    const std::vector<std::string> rows = {"--row 0",  "--row 8",  "--row 16", "--row 14", "--row 11",
                                           "--row 12", "--row 10", "--row 7",  "--row 1"};
    auto printed = PrintAll("BRIDGE02", rows);
    const std::map<std::string, std::string> expected = {
        {"--row 0", "BRIDGE02-TaggedComputation-CTAP1.pdf"},
        {"--row 8", "BRIDGE02-TaggedComputationCurrent-CTAP1.pdf"},
        {"--row 16", "BRIDGE02-TaggedComputationPractice-CTAP1.pdf"},
        {"--row 14", "BRIDGE02-Computation-CTAP1.pdf"},
        {"--row 11", "BRIDGE02-Additions.pdf"},
        {"--row 12", "BRIDGE02-ShortLifeAdditions.pdf"},
        {"--row 10", "BRIDGE02-CT600-CTAP1.pdf"},
        {"--row 7", "BRIDGE02-CT41G.pdf"},
        {"--row 1", "BRIDGE02-BTC.pdf"},  // the only row of its report group keeps the table's name
    };
    for (const auto& [args, name] : expected) EXPECT_EQ(NameOf(printed.at(args), ".pdf"), name) << args;
    // The tagged computations write their tagged document beside the PDF under the same name.
    EXPECT_EQ(NameOf(printed.at("--row 0"), ".xhtml"), "BRIDGE02-TaggedComputation-CTAP1.xhtml");
    // The reports that hold different things print different texts.
    std::set<std::string> texts;
    for (const char* args : {"--row 0", "--row 14", "--row 11", "--row 12", "--row 10", "--row 7"}) {
        const std::string text = TextOf(printed.at(args));
        EXPECT_FALSE(text.empty()) << args;
        EXPECT_TRUE(texts.insert(text).second) << args << " printed the text of another row";
    }

    // A row printed again replaces its own files only.
    const fs::path computation = out_ / "BRIDGE02-Computation-CTAP1.txt";
    {
        std::ofstream stale(computation, std::ios::trunc);
        stale << "stale\n";
    }
    const auto again = Print("BRIDGE02", "--row 14");
    ASSERT_EQ(again.size(), printed.at("--row 14").size());
    for (const auto& [file, content] : printed.at("--row 14")) EXPECT_EQ(again.count(file), 1u) << file;
    EXPECT_EQ(Slurp(computation), TextOf(printed.at("--row 14")));
    printed.at("--row 14") = again;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(out_)) files += e.is_regular_file();
    std::size_t expectedFiles = 0;
    for (const auto& [args, written] : printed) expectedFiles += written.size();
    EXPECT_EQ(files, expectedFiles);
    for (const auto& [args, written] : printed)
        for (const auto& [file, content] : written) EXPECT_EQ(Slurp(file), content) << file;
}

// LONG03's two CTAPs: each CTAP's tagged and printed computation, and the two grouped, have files of their own.
TEST_F(ReportFileNamesTest, EachCTAPOfAPeriodKeepsItsOwnFiles) {
    const auto printed = PrintAll("LONG03", {"--row 0 --ctap 1", "--row 0 --ctap 2", "--row 0 --group-all",
                                             "--row 14", "--row 14 --ctap 2", "--row 10 --ctap 2"});
    const std::map<std::string, std::string> expected = {
        {"--row 0 --ctap 1", "LONG03-TaggedComputation-CTAP1.xhtml"},
        {"--row 0 --ctap 2", "LONG03-TaggedComputation-CTAP2.xhtml"},
        {"--row 0 --group-all", "LONG03-TaggedComputation-AllCTAPs.xhtml"},
    };
    for (const auto& [args, name] : expected) EXPECT_EQ(NameOf(printed.at(args), ".xhtml"), name) << args;
    EXPECT_EQ(NameOf(printed.at("--row 14"), ".pdf"), "LONG03-Computation-AllCTAPs.pdf");
    EXPECT_EQ(NameOf(printed.at("--row 14 --ctap 2"), ".pdf"), "LONG03-Computation-CTAP2.pdf");
    EXPECT_EQ(NameOf(printed.at("--row 10 --ctap 2"), ".pdf"), "LONG03-CT600-CTAP2.pdf");
    EXPECT_NE(TextOf(printed.at("--row 0 --ctap 1")), TextOf(printed.at("--row 0 --ctap 2")));
    EXPECT_NE(TextOf(printed.at("--row 14")), TextOf(printed.at("--row 14 --ctap 2")));
}

// SMALL04 has two periods: each period's reports carry its end, so the earlier period's return and computation stay
// beside the later one's, each with its own figures (box 145 is the period's turnover); a client of one period
// keeps the plain names (above).
TEST_F(ReportFileNamesTest, EachPeriodOfAClientOfTwoKeepsItsOwnFiles) {
    const auto printed = PrintAll("SMALL04", {"--period 2021-12-31 --row 10", "--row 10", "--period 2021-12-31 --row 14",
                                              "--period 2022-12-31 --row 14", "--period 2021-12-31 --row 0"});
    const std::map<std::string, std::string> expected = {
        {"--period 2021-12-31 --row 10", "SMALL04-CT600-CTAP1-2021-12-31.pdf"},
        {"--row 10", "SMALL04-CT600-CTAP1-2022-12-31.pdf"},
        {"--period 2021-12-31 --row 14", "SMALL04-Computation-CTAP1-2021-12-31.pdf"},
        {"--period 2022-12-31 --row 14", "SMALL04-Computation-CTAP1-2022-12-31.pdf"},
        {"--period 2021-12-31 --row 0", "SMALL04-TaggedComputation-CTAP1-2021-12-31.pdf"},
    };
    for (const auto& [args, name] : expected) EXPECT_EQ(NameOf(printed.at(args), ".pdf"), name) << args;
    EXPECT_EQ(NameOf(printed.at("--period 2021-12-31 --row 0"), ".xhtml"),
              "SMALL04-TaggedComputation-CTAP1-2021-12-31.xhtml");
    const std::string earlier = TextOf(printed.at("--period 2021-12-31 --row 10"));
    const std::string later = TextOf(printed.at("--row 10"));
    EXPECT_NE(earlier, later);
    EXPECT_NE(earlier.find("64,000"), std::string::npos) << "the earlier period's turnover: " << earlier;
    EXPECT_NE(later.find("112,000"), std::string::npos) << "the later period's turnover: " << later;
    EXPECT_NE(TextOf(printed.at("--period 2021-12-31 --row 14")), TextOf(printed.at("--period 2022-12-31 --row 14")));
}

// A print killed part way leaves its temporary file: the client's next command removes those whose writer is gone,
// in the data folder's Reports and in the folder it prints to, and leaves another client's and a running writer's.
TEST_F(ReportFileNamesTest, AKilledPrintsTemporaryFileGoesWithTheClientsNextCommand) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);  // its pid now names no process
    const std::string gone = ".tmp" + std::to_string(child) + ".1f2e3d";
    const std::string running = ".tmp" + std::to_string(::getpid()) + ".4c5b";
    const fs::path reports = dir_ / "Reports";
    fs::create_directories(reports);
    fs::create_directories(out_);
    const std::vector<fs::path> removed = {reports / ("SMALL04-QuarterlyInstalments-CTAP1.txt" + gone),
                                           out_ / ("SMALL04-CT600-CTAP1-2022-12-31.pdf" + gone)};
    const std::vector<fs::path> kept = {reports / ("ACME01-CT600-CTAP1.txt" + gone),
                                        out_ / ("SMALL04-CT600-CTAP1-2022-12-31.txt" + running),
                                        out_ / ("SMALL04-notes.tmp" + std::to_string(child))};
    for (const auto& files : {removed, kept})
        for (const fs::path& f : files) std::ofstream(f) << "part";
    const Result r = Ctax("report " + Q(dir_) + " --client SMALL04 --row 10 --out " + Q(out_));
    EXPECT_EQ(r.code, 0) << r.err;
    for (const fs::path& f : removed) {
        EXPECT_FALSE(fs::exists(f)) << f;
        EXPECT_NE(r.err.find("removed what a stopped print left: " + f.string()), std::string::npos) << r.err;
    }
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

// A command killed while it wrote the settings (a quarterly instalments run) or the computation beside a return
// leaves the temporary of that write: the next command removes those whose writer is gone, the settings' whatever
// the command, the return's with the client's command, and leaves a running writer's.
TEST_F(ReportFileNamesTest, AKilledWriteOfTheSettingsOrOfAReturnsComputationLeavesNothingAfterTheNextCommand) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);  // its pid now names no process
    const std::string gone = ".tmp" + std::to_string(child) + ".9a8b7c";
    const std::string running = ".tmp" + std::to_string(::getpid()) + ".4c5b";
    const fs::path internet = dir_ / "Internet";
    fs::create_directories(internet);
    const fs::path settings = dir_ / ("settings.reg" + gone);
    const fs::path computation = internet / ("CT1_45382_computation.html" + gone);
    const std::vector<fs::path> kept = {dir_ / ("settings.reg" + running),
                                        internet / ("CT1_45382_computation.html" + running)};
    for (const fs::path& f : {settings, computation}) std::ofstream(f) << "part";
    for (const fs::path& f : kept) std::ofstream(f) << "part";

    // Any command: the settings' temporary goes.
    Result r = Ctax("clients " + Q(dir_));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_NE(r.err.find("removed what a stopped change of the settings left: "), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(computation));
    // The client's command: the return's temporary goes.
    r = Ctax("compute " + Q(dir_) + " --client ACME01");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(fs::exists(computation));
    EXPECT_NE(r.err.find("what a stopped electronic return left: " + computation.string()), std::string::npos)
        << r.err;
    for (const fs::path& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}

// The tagged computation's form asks which CTAP when a person prints it: the files are named for the CTAP chosen
// there, or for every CTAP when "Group all" is ticked.
TEST_F(ReportFileNamesTest, TheCTAPChosenOnTheFormNamesTheFiles) {
    const struct {
        const char* keys;
        const char* name;
    } cases[] = {{"expect form Corporation Tax Computation Print\nset 50052 = 2: 01/07/2023 - 31/12/2023\nok\n",
                  "LONG03-TaggedComputation-CTAP2.txt"},
                 {"expect form Corporation Tax Computation Print\ntick 50053\nok\n", "LONG03-TaggedComputation-AllCTAPs.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(out_);
        const fs::path script = Write("choose.key", c.keys);
        const auto files = Print("LONG03", "--row 0 --script " + Q(script));
        EXPECT_EQ(NameOf(files, ".txt"), c.name);
    }
}

}  // namespace
