// The examples of the documentation run as written: every fenced block of docs/keying.md is a keying script that
// `ctax run` carries out on the client it was written for, in a folder laid out as the README's walk lays it out (the
// data folder `ctax-demo` in the folder the commands run in), and the practice file of docs/practice-format.md's
// "Shape" imports. A block the table below does not know fails the test by its first line: a new example must run
// too.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

struct FencedBlock {
    int line = 0;  // the line of its opening fence, from 1
    std::string text;
    std::string first;  // its first line, as written
};

// The fenced blocks of a Markdown text whose opening fence is "```" followed by `language` ("" for none).
std::vector<FencedBlock> FencedBlocks(const std::string& markdown, const std::string& language) {
    std::vector<FencedBlock> blocks;
    std::istringstream in(markdown);
    bool open = false, wanted = false;
    int number = 0;
    FencedBlock block;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            if (!open) {
                wanted = line.substr(3) == language;
                block = FencedBlock{number, "", ""};
            } else if (wanted) {
                blocks.push_back(block);
            }
            open = !open;
            continue;
        }
        if (!open || !wanted) continue;
        if (block.text.empty()) block.first = line;
        block.text += line + "\n";
    }
    return blocks;
}

// A company with a trading loss after a year of profits, and one with losses from 1 April 2017 brought forward and
// other profits, as docs/practice-format.md describes the file.
constexpr const char* kLossesPractice = R"({"clients": [
 {"id": "LOSS01", "name": "Carry Back Ltd", "tax_reference": "1234567890", "company_number": "08123457",
  "accounts": [{"number": 1000, "description": "Sales"}, {"number": 3000, "description": "Wages"}],
  "periods": [
   {"start": "2022-04-01", "end": "2023-03-31", "totals": {"1000": 40000}},
   {"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 10000, "3000": -60000}}]},
 {"id": "BFWD01", "name": "Brought Forward Ltd", "tax_reference": "2234567890", "company_number": "08123458",
  "accounts": [{"number": 1000, "description": "Sales"}],
  "periods": [
   {"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 10000},
    "trading_losses_brought_forward": 50000, "trading_losses_brought_forward_pre_2017": 0,
    "ctaps": [{"chargeable_gains": 40000}]}]}
]}
)";

// What an example needs to run, and what shows that it did what it says.
struct Example {
    const char* first;  // the block's first line, as written
    const char* client;
    bool demo;             // on the demo practice; else on a data folder that holds only kLossesPractice
    const char* before;    // shell commands run first in the walk's folder ("" none)
    const char* shows;     // a line the run's transcript holds ("" none)
    const char* check;     // a keying script run afterwards on the client: what the example stored ("" none)
    const char* compute;   // arguments of a `ctax compute ctax-demo` afterwards ("" none) ...
    const char* computed;  // ... and a line of what it prints
};

const Example kExamples[] = {
    {"page 7", "ACME01", true, "", "", "page 7\nexpect field Associated companies = 1\ncancel\n", "", ""},
    // Communication Tracking offers the client's documents: one is added first, and the agent's gateway
    // credentials the options form reads are kept.
    {"menu 11886", "ACME01", true,
     "printf '%%PDF-1.4\\n%%%%EOF\\n' > a.pdf\n"
     "ctax docs add ctax-demo --client ACME01 --template 0x41470001 --category 5 a.pdf\n"
     "echo pw | ctax credentials set ctax-demo --agent 8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3 --user DEMOAGENT\n",
     "chooser \"Communication Tracking\": picked #1", "", "", ""},
    // The tagged computation the editor opens is the one `ctax report --row 0` prints.
    {"menu 20402", "ACME01", true, "ctax report ctax-demo --client ACME01 --row 0\n", "editor \"iXBRL Editor\": saved",
     "", "", ""},
    // "Apply to every account" gives the second account the shares keyed for the first.
    {"menu 40012", "TWIN07", true, "", "",
     "menu 40011\nchoose Account = #2\nexpect field Retail % = 50.00\nexpect field Consultancy % = 20.00\ncancel\n", "",
     ""},
    // OLD05's profits chargeable are 66,600.00: less interest distributions of 1,200.00 they are 65,400.00.
    {"menu 19007", "OLD05", true, "", "",
     "menu 19007\nexpect field Interest distributions = 1,200.00\nexpect field 7862 = 65,400.00\ncancel\n", "", ""},
    {"page 1", "ACME01", true, "", "box \"Northern Ireland data entered\"",
     "menu 19007\nexpect field 7950 = 0.00\ncancel\n", "", ""},
    {"menu 19007           # Data Entry > Calculation > Deductions and Reliefs", "ACME01", true, "",
     "form \"Deductions and Reliefs\" closed: Cancel", "", "", ""},
    {"page 18", "ACME01", true, "", "",
     "page 18\nexpect field Do not repay sums of = 100.00\ntab #3\nexpect field Authorise = Jane Smith\n"
     "expect field Nominee reference = JS001\n"
     "expect field Postcode = LS1 1AA\ncancel\n",
     "", ""},
    {"menu 11844", "ACME01", true, "", "list menu row chosen: 001/001", "", "", ""},
    // Ring fence profits without box 320 are a client warning as the client opens again.
    {"page 37", "ACME01", true, "", "",
     "expect form Client Warnings\ncancel\npage 37\nexpect field Profits of ring fence trades = 100,000.00\ncancel\n"
     "menu 20020\nchoose Company = 1 Offshore Widgets SA\nexpect field Tax chargeable = 6,000.00\n"
     "choose Company = 2 Second Co BV\ncancel\n",
     "", ""},
    {"menu 20090", "ACME01", true, "", "",
     "menu 20090\nchoose Company = #1\nexpect field Company name = Beta Ltd\n"
     "expect field Amount claimed or surrendered = 10,000.00\ncancel\n",
     "", ""},
    // The loss of 50,000.00 (sales 10,000.00, wages 60,000.00) carries 13,000.00 back to the year before, whose
    // trading profits of 40,000.00 leave 27,000.00 chargeable.
    {"menu 40007", "LOSS01", false, "", "", "", "--client LOSS01 --period 2023-03-31",
     "    Profits chargeable                              27,000.00"},
    // Trading profits of 10,000.00 take that much of the 50,000.00 brought forward (all from 1 April 2017); the
    // claim of 20,000.00 comes off the gains of 40,000.00: 20,000.00 chargeable, 20,000.00 carried forward.
    {"menu 40007           # Edit > Losses", "BFWD01", false, "", "", "", "--client BFWD01",
     "    Profits chargeable                              20,000.00"},
    {"page 12", "ACME01", true, "", "", "page 12\npush 20056\nexpect field 39907 = 100,000.00\ncancel\ncancel\n", "",
     ""},
};

class DocsExamplesRunTest : public DataFolderTest {
protected:
    // The data folder is `ctax-demo` in a folder of its own, where the commands run.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(DataFolderTest::SetUp());
        fs::remove_all(dir_);
        walk_ = dir_.string() + "_walk";
        fs::remove_all(walk_);
        written_.push_back(walk_);
        dir_ = walk_ / "ctax-demo";
    }
    // Runs shell commands in the walk's folder with `ctax` on the path and a configuration folder of the test's.
    int Shell(const std::string& commands, std::string* output) {
        std::ofstream(walk_ / "step.sh") << "set -e\n" << commands << "\n";
        const fs::path bin = fs::path(CTAX_BINARY).parent_path();
        const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        const std::string shell = "cd " + Q(walk_) + " && PATH='" + path + "' XDG_CONFIG_HOME=" + Q(walk_ / "config") +
                                  " /bin/sh step.sh >step.out 2>&1";
        const int status = std::system(shell.c_str());
        *output = Slurp(walk_ / "step.out");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    fs::path walk_;
};

TEST_F(DocsExamplesRunTest, EveryKeyingExampleRunsAsWritten) {
    const fs::path doc = fs::path(CTAX_SOURCE_DIR) / "docs" / "keying.md";
    const std::vector<FencedBlock> blocks = FencedBlocks(Slurp(doc), "");
    ASSERT_GE(blocks.size(), 10u) << "docs/keying.md holds no examples";

    std::map<std::string, int> seen;
    for (const FencedBlock& block : blocks) {
        SCOPED_TRACE("docs/keying.md:" + std::to_string(block.line) + " " + block.first);
        if (++seen[block.first] > 1) {
            ADD_FAILURE() << "two examples begin with the same line: the table cannot tell them apart";
            continue;
        }
        const Example* example = nullptr;
        for (const Example& e : kExamples)
            if (block.first == e.first) example = &e;
        if (example == nullptr) {
            ADD_FAILURE() << "an example no test runs: add it to the table of examples";
            continue;
        }
        fs::remove_all(walk_);  // each example starts afresh: nothing of the one before is left
        if (example->demo) {
            ASSERT_NO_FATAL_FAILURE(ImportDemo());
        } else {
            ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
            std::ofstream(walk_ / "losses.json") << kLossesPractice;
        }
        std::string out;
        if (!example->demo) ASSERT_EQ(Shell("ctax import ctax-demo losses.json", &out), 0) << out;
        if (*example->before != '\0') ASSERT_EQ(Shell(example->before, &out), 0) << out;

        std::ofstream(walk_ / "example.key") << block.text;
        const int code = Shell(std::string("ctax run ctax-demo --client ") + example->client +
                                   " --script example.key --transcript example.transcript",
                               &out);
        const std::string transcript = Slurp(walk_ / "example.transcript");
        EXPECT_EQ(code, 0) << out << transcript;
        EXPECT_EQ(transcript.find("error:"), std::string::npos) << transcript;
        if (*example->shows != '\0') EXPECT_NE(transcript.find(example->shows), std::string::npos) << transcript;
        if (*example->check != '\0') {
            std::ofstream(walk_ / "check.key") << example->check;
            EXPECT_EQ(Shell(std::string("ctax run ctax-demo --client ") + example->client +
                                " --script check.key --transcript check.transcript",
                            &out),
                      0)
                << out << Slurp(walk_ / "check.transcript");
        }
        if (*example->compute != '\0') {
            EXPECT_EQ(Shell(std::string("ctax compute ctax-demo ") + example->compute, &out), 0) << out;
            EXPECT_NE(out.find(example->computed), std::string::npos) << out;
        }
    }
    // An entry no example begins with any more is stale: the example it ran has changed.
    for (const Example& e : kExamples) EXPECT_EQ(seen.count(e.first), 1u) << "no example begins with " << e.first;
}

// The practice file that docs/practice-format.md shows as the file's shape imports as written, with the figures it
// gives: sales 850,000 less depreciation 24,000 is a profit of 826,000; the depreciation (group 305) added back and
// the client entertaining of 3,500 disallowed, less the structures allowance of 900, leave trading profits of
// 852,600. Less the losses of 12,000 brought forward, and with gains of 48,000 less losses of 6,500, the total
// profits are 882,100.
TEST_F(DocsExamplesRunTest, ThePracticeFileShapeImportsAsWritten) {
    const std::vector<FencedBlock> blocks =
        FencedBlocks(Slurp(fs::path(CTAX_SOURCE_DIR) / "docs" / "practice-format.md"), "json");
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_NO_FATAL_FAILURE(UseSharedFolder("init", {}, {}));
    std::ofstream(walk_ / "practice.json") << blocks[0].text;
    std::string out;
    ASSERT_EQ(Shell("ctax import ctax-demo practice.json", &out), 0) << out;
    EXPECT_NE(out.find("Imported 1 client(s) into ctax-demo."), std::string::npos) << out;
    ASSERT_EQ(Shell("ctax compute ctax-demo --client ACME01", &out), 0) << out;
    EXPECT_NE(out.find("    Trading profits                                852,600.00"), std::string::npos) << out;
    EXPECT_NE(out.find("    Trading losses brought forward                  12,000.00"), std::string::npos) << out;
    EXPECT_NE(out.find("    Total profits                                  882,100.00"), std::string::npos) << out;
}

}  // namespace
