// The README's first walk through the demo, run as a newcomer would run it: each "$ " command of the walk's blocks in
// the folder that holds the demo practice, with `ctax` on the path, and what it prints checked against the lines the
// README shows after it ("..." standing for what is left out).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace fs = std::filesystem;

namespace {

using ctaxtest::Slurp;

struct WalkStep {
    std::string command;
    std::vector<std::string> expected;
};

// The "$ " commands of the fenced blocks of the README's walk, each with the lines shown after it.
std::vector<WalkStep> WalkSteps(const std::string& readme) {
    const size_t start = readme.find("\n## A first walk through the demo\n");
    if (start == std::string::npos) return {};
    const size_t end = readme.find("\n## ", start + 1);
    std::istringstream in(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::vector<WalkStep> steps;
    bool fenced = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
            continue;
        }
        if (!fenced) continue;
        if (line.rfind("$ ", 0) == 0) steps.push_back({line.substr(2), {}});
        else if (!steps.empty()) steps.back().expected.push_back(line);
    }
    return steps;
}

// A line the README shows as a pattern: "..." stands for any text; the rest is taken as written.
std::regex LinePattern(const std::string& shown) {
    std::string pattern;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown.compare(i, 3, "...") == 0) {
            pattern += ".*";
            i += 2;
            continue;
        }
        if (std::string("\\^$.|?*+()[]{}").find(shown[i]) != std::string::npos) pattern += '\\';
        pattern += shown[i];
    }
    return std::regex(pattern);
}

// The lines shown (other than "...") are found in the output in their order; answers the first one missing.
std::string FirstMissing(const std::vector<std::string>& expected, const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    size_t at = 0;
    for (const std::string& shown : expected) {
        if (shown == "...") continue;
        const std::regex pattern = LinePattern(shown);
        while (at < lines.size() && !std::regex_search(lines[at], pattern)) ++at;
        if (at == lines.size()) return shown;
        ++at;
    }
    return "";
}

TEST(ReadmeWalkTest, TheWalkRunsAsTheReadmeShowsItToAPrintedCT600) {
    const std::vector<WalkStep> steps = WalkSteps(Slurp(fs::path(CTAX_SOURCE_DIR) / "README.md"));
    ASSERT_GE(steps.size(), 5u) << "the README's walk has no commands";

    const fs::path work = fs::temp_directory_path() / ("ctax_readme_walk_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    // What scripts/demo does after its build: the demo practice in ./ctax-demo.
    const fs::path bin = fs::path(CTAX_BINARY).parent_path();
    const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    // The walk's credentials key goes to a configuration folder of its own, not the user's.
    const fs::path config = work / "config";
    auto run = [&](const std::string& command, std::string* out, std::string* err) {
        std::ofstream(work / "step.sh") << "set -e\n" << command << "\n";
        const std::string shell = "cd '" + work.string() + "' && PATH='" + path + "' XDG_CONFIG_HOME='" +
                                  config.string() + "' /bin/sh step.sh >step.out 2>step.err";
        const int status = std::system(shell.c_str());
        *out = Slurp(work / "step.out");
        *err = Slurp(work / "step.err");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string out, err;
    ASSERT_EQ(run("ctax demo", &out, &err), 0) << err;

    bool printedCT600 = false;
    for (const WalkStep& step : steps) {
        const int code = run(step.command, &out, &err);
        EXPECT_EQ(code, 0) << "$ " << step.command << "\n" << out << err;
        const std::string missing = FirstMissing(step.expected, out);
        EXPECT_EQ(missing, "") << "$ " << step.command << "\nprinted:\n" << out << err;
        if (step.command.find("--row 10") != std::string::npos) printedCT600 = code == 0;
    }
    EXPECT_TRUE(printedCT600) << "the walk prints no CT600";
    const std::string pdf = Slurp(work / "ctax-demo" / "Reports" / "ACME01-CT600-CTAP1.pdf");
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(Slurp(work / "ctax-demo" / "Reports" / "ACME01-CT600-CTAP1.txt").find("41,785.21"), std::string::npos);
    fs::remove_all(work);
}

// The README's patterns: "..." for any text, everything else as written, lines in their order.
TEST(ReadmeWalkTest, ShownLinesMatchInOrderWithEllipses) {
    const std::string output = "a/b/ctax-demo/Reports/X.pdf\nstatus: done (1+1)\nlast\n";
    EXPECT_EQ(FirstMissing({".../ctax-demo/Reports/X.pdf", "...", "status: done (1+1)"}, output), "");
    EXPECT_EQ(FirstMissing({"status: ...", "last"}, output), "");
    EXPECT_EQ(FirstMissing({"last", "status: done (1+1)"}, output), "status: done (1+1)");
    EXPECT_EQ(FirstMissing({"status: done (1-1)"}, output), "status: done (1-1)");
}

}  // namespace
