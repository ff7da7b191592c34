// The client's full name end to end: with a registered name kept it heads the printed computation and the tagged
// cover sheet, and is the name the iXBRL Editor asks of a computation; a company whose practice record gives no
// registered name keeps its business name in all three, so the editor takes its own computation, which names it by
// that business name, and refuses the registered-name company's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// The demo's ACME01 again as PLAIN01, with the same business name and tax reference but no registered name: only
// the full name tells the two apart.
json PlainPractice(const std::string& demoPath) {
    const json demo = json::parse(Slurp(demoPath));
    json plain;
    for (const json& c : demo["clients"])
        if (c["id"] == "ACME01") plain = c;
    plain["id"] = "PLAIN01";
    plain.erase("registered_name");
    plain["company_number"] = "08999999";
    json practice = json::object();
    practice["clients"] = json::array({plain});
    return practice;
}

class ClientFullNameRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const fs::path practice = Write("plain.json", PlainPractice(Demo()).dump(2));
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(practice));
        ASSERT_EQ(imported.code, 0) << imported.err;
    }

    // The client's tagged computation (report row 0) and, in `printed`, the printed report's text.
    std::string Report(const std::string& client, std::string* printed) {
        const fs::path out = dir_ / ("out-" + client);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 0 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err;
        *printed = Slurp(out / (client + "-TaggedComputation-CTAP1.txt"));
        return Slurp(out / (client + "-TaggedComputation-CTAP1.xhtml"));
    }

    // The client's computation as the module makes it for the editor (practice event 1001), written aside.
    fs::path Computation(const std::string& client) {
        const fs::path out = dir_.string() + "_out_" + client;
        written_.push_back(out);
        const Result made = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001 --out " + Q(out));
        EXPECT_EQ(made.code, 0) << made.err;
        std::string document;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") document = Slurp(e.path());
        EXPECT_FALSE(document.empty()) << made.out << made.err;
        return Write(client + ".xhtml", document);
    }

    // Administration > iXBRL Editor on `client` with `computation` chosen; the transcript.
    std::string Edit(const std::string& client, const fs::path& computation, const std::string& then) {
        const fs::path script = Write("editor.key", "menu 20402\npush 1021\npick " + computation.string() + "\n" +
                                                        then + "leave\n");
        const fs::path t = dir_.string() + "_transcript.txt";
        written_.push_back(t);
        const Result r =
            Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(script) + " --transcript " + Q(t));
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(t);
    }
};

// The printed heading's first line and the cover sheet's name line: the registered name where one is kept, else
// the business name.
TEST_F(ClientFullNameRunTest, HeadingsNameTheRegisteredNameOrElseTheBusinessName) {
    const struct {
        const char* client;
        const char* heading;
        const char* other;  // the company's other name form, which heads neither
    } cases[] = {
        {"ACME01", "Acme Widgets Limited", "Acme Widgets Ltd"},
        {"PLAIN01", "Acme Widgets Ltd", "Acme Widgets Limited"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.client);
        std::string printed;
        const std::string document = Report(c.client, &printed);
        ASSERT_FALSE(document.empty());
        ASSERT_FALSE(printed.empty());
        // The first non-blank line of the printed computation is the company's name.
        const std::size_t first = printed.find_first_not_of(" \n\f");
        ASSERT_NE(first, std::string::npos);
        const std::string line = printed.substr(first, printed.find('\n', first) - first);
        EXPECT_EQ(line.substr(line.find_first_not_of(' ')), c.heading) << printed.substr(0, 400);
        EXPECT_EQ(printed.find(c.other), std::string::npos) << printed.substr(0, 400);
        EXPECT_NE(document.find(std::string("<b>") + c.heading + "</b>"), std::string::npos);
        EXPECT_EQ(document.find(std::string("<b>") + c.other + "</b>"), std::string::npos);
    }
}

// Without a registered name the company's own computation names it by its business name, its full name, and the
// editor takes it as it is; the registered-name company's computation, with the same tax reference and business
// name, is another company's by its name and refused with both names shown.
TEST_F(ClientFullNameRunTest, WithoutARegisteredNameTheEditorTakesTheOwnComputationAndRefusesTheOther) {
    const fs::path own = Computation("PLAIN01");
    const fs::path other = Computation("ACME01");
    ASSERT_NE(Slurp(own).find(">Acme Widgets Ltd<"), std::string::npos);
    ASSERT_EQ(Slurp(own).find("Acme Widgets Limited"), std::string::npos);
    ASSERT_NE(Slurp(other).find(">Acme Widgets Limited<"), std::string::npos);

    std::string t = Edit("PLAIN01", own, "expect field 1011 = chosen\nok\neditor close\n");
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(t.find("Confirm Client Details"), std::string::npos) << t;
    EXPECT_NE(t.find("editor \"iXBRL Editor\" on " + own.string() + "\n"), std::string::npos) << t;

    t = Edit("PLAIN01", other,
             "expect form iXBRL Editor - Confirm Client Details\n"
             "expect field 3001 = 1234567890\n"
             "expect field 3002 = 1234567890\n"
             "expect field 3003 = Acme Widgets Limited\n"
             "expect field 3004 = Acme Widgets Ltd\n"
             "ok\ncancel\n");
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(t.find("editor \"iXBRL Editor\" on"), std::string::npos) << t;
}

}  // namespace
