// The printed basic computation through the host: `ctax report --row 14` on the demo practice and the keyed
// command of the reports menu; each CTAP's profits chargeable printed as computed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class BasicComputationReportTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
        out_ = dir_ / "out";
    }
    // The profits chargeable of each CTAP as `ctax compute --json` gives them, in whole pounds with digit groups.
    std::vector<std::string> ComputedProfitsChargeable(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<std::string> amounts;
        const json parsed = json::parse(r.out);
        for (const json& ctap : parsed["ctaps"]) {
            const long long pounds = std::llround(ctap["pcct"].get<double>());
            std::string digits = std::to_string(pounds);
            for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
            amounts.push_back(digits);
        }
        return amounts;
    }
    // The amount ending each line that names the profits chargeable, in order.
    static std::vector<std::string> PrintedProfitsChargeable(const std::string& text) {
        std::vector<std::string> amounts;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.find("PROFITS CHARGEABLE TO CORPORATION TAX") == std::string::npos &&
                line.find("Profits chargeable to corporation tax") == std::string::npos)
                continue;
            while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
            amounts.push_back(line.substr(line.find_last_of(' ') + 1));
        }
        return amounts;
    }
    static std::string PdfText(const fs::path& pdf) {
        const fs::path text = pdf.string() + ".pdftotext";
        const std::string cmd = "pdftotext -layout " + Q(pdf) + " " + Q(text);
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        const std::string s = Slurp(text);
        fs::remove(text);
        return s;
    }
    fs::path out_;
};

TEST_F(BasicComputationReportTest, EachCTAPPrintsItsProfitsChargeableAsComputed) {
    for (const std::string client : {"ACME01", "LONG03"}) {
        SCOPED_TRACE(client);
        const std::vector<std::string> computed = ComputedProfitsChargeable(client);
        ASSERT_EQ(computed.size(), client == "LONG03" ? 2u : 1u);
        if (client == "ACME01") {
            EXPECT_EQ(computed[0], "171,831");
        }
        const fs::path out = out_ / client;
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 14 --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        const fs::path pdf = out / (client + "-VAR.pdf");
        const fs::path txt = out / (client + "-VAR.txt");
        EXPECT_NE(r.out.find(pdf.string()), std::string::npos) << r.out;
        EXPECT_EQ(PrintedProfitsChargeable(Slurp(txt)), computed) << Slurp(txt);
        EXPECT_EQ(PrintedProfitsChargeable(PdfText(pdf)), computed);
    }
}

TEST_F(BasicComputationReportTest, TheKeyedBasicComputationWritesTheReportAndCompletes) {
    const fs::path transcript = dir_.string() + "_basic.txt";
    const fs::path script = Write("basic.key", "menu 11862\nexpect form Report Options - Computation\nok\n"
                                               "answer PDF file\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --out " + Q(out_) + " --script " + Q(script) +
                          " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    fs::remove(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("Report completed"), std::string::npos) << t;
    ASSERT_TRUE(fs::exists(out_ / "ACME01-VAR.pdf")) << t;
    EXPECT_EQ(PrintedProfitsChargeable(PdfText(out_ / "ACME01-VAR.pdf")).size(), 1u);
}

}  // namespace
