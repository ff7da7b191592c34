// The electronic return viewed through the host: `ctax run --script` opens the CT600 print of a demo company whose
// CTAP is under the version-3 return (command 11878), the return viewer shows it, and the XML and the HTML
// rendering the viewer wrote are checked: the message against the envelope schema, the rendering in a headless
// browser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// Drives the ctax binary from outside and judges it by what it leaves behind: exit codes,
// transcripts, error text and files under the data folder. The fixture imports the demo practice
// and computes ACME01 before each test; a test for another company has to compute it itself. The
// viewing tests run a key script through the return viewer, then collect what it wrote to Temp
// with ViewerFiles. The remaining tests use the credentials and import commands on the same folder
// and open no viewer.
class ElectronicReturnViewTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // A fatal failure inside a helper ends just that helper; the macro ends SetUp as well, so
        // the compute below does not run on a folder whose import failed.
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01").code, 0);
    }
    // The viewer's files: the rendering and the XML beside it.
    std::vector<fs::path> ViewerFiles(const char* extension) const {
        std::vector<fs::path> files;
        // directory_iterator throws on a folder that does not exist. With the guard a missing Temp
        // gives an empty list, and the caller's size check fails with its own message.
        if (!fs::exists(dir_ / "Temp")) return files;
        for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
            if (e.path().extension() == extension) files.push_back(e.path());
        // The order of the files is unspecified, so callers assert that there is exactly one
        // before they take the first.
        return files;
    }
};

TEST_F(ElectronicReturnViewTest, TheViewerShowsTheVersion3ReturnOfADemoCompany) {
    // The transcript lies beside the data folder, not in it, so it is entered in written_ by hand,
    // as are the other paths built from dir_ with a suffix.
    const fs::path transcript = dir_.string() + "_view.txt";
    written_.push_back(transcript);
    // The order of the lines matters: the print form comes up first, and the viewer appears after
    // its ok. Each expect form line pins the form that must be open before the next keys go in.
    const fs::path script = Write("view.key",
                                  "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                  "expect form Corporation Tax Self-Assessment Return Print\nuntick 10004\nok\n"
                                  "expect form CT600 Return Viewer\npush Close\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(transcript));
    // Read before the exit code is asserted, so that a failed run prints how far the script came.
    const std::string t = Slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    // The short main return: the company needs no supplementary page.
    EXPECT_NE(t.find("form \"CT600 Return Viewer\" (tax year 2024, IRmark \"\", pages 43)"), std::string::npos) << t;

    const std::vector<fs::path> xmls = ViewerFiles(".xml");
    const std::vector<fs::path> htmls = ViewerFiles(".html");
    // Fatal, because element 0 of both lists is read below.
    ASSERT_EQ(xmls.size(), 1u) << t;
    ASSERT_EQ(htmls.size(), 1u) << t;
    const std::string xml = Slurp(xmls[0]);
    EXPECT_NE(xml.find("<CompanyName>Acme Widgets Limited</CompanyName>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Version>11.9.0.0</Version>"), std::string::npos);

    // The message against the envelope schema, the signature schema through a catalog, no network.
    const fs::path hmrc = fs::path(CTAX_SOURCE_DIR) / "data" / "hmrc";
    const fs::path catalog = Write("catalog.xml",
                                   "<?xml version=\"1.0\"?>\n<catalog xmlns=\"urn:oasis:names:tc:entity:xmlns:xml:catalog\">"
                                   "<system systemId=\"http://www.w3.org/TR/2001/PR-xmldsig-core-20010820/"
                                   "xmldsig-core-schema.xsd\" uri=\"file://" +
                                       (hmrc / "xmldsig-core-schema.xsd").string() + "\"/></catalog>\n");
    const fs::path log = dir_.string() + "_xmllint.txt";
    written_.push_back(log);
    // The variable set in front of the command holds for this one xmllint run. Any non-zero status
    // fails the check, a missing xmllint included, and the log then holds the reason because
    // stderr is sent to it too.
    const int lint = std::system(("XML_CATALOG_FILES=" + Q(catalog) + " xmllint --nonet --noout --schema " +
                                  Q(hmrc / "envelope-v2-0-HMRC.xsd") + " " + Q(xmls[0]) + " >" + Q(log) + " 2>&1")
                                     .c_str());
    EXPECT_EQ(lint, 0) << Slurp(log);

    // The rendering names the company, also as a browser shows it.
    const std::string html = Slurp(htmls[0]);
    EXPECT_NE(html.find("Acme Widgets Limited"), std::string::npos) << html;
    // Skipping leaves the test here, after the schema and text checks have run; a failure already
    // recorded by them still counts.
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed at /usr/bin/chromium";
    const fs::path profile = dir_.string() + "_chromium";
    written_.push_back(profile);
    fs::create_directories(profile);
    const fs::path dom = dir_.string() + "_dom.html";
    written_.push_back(dom);
    // Chromium prints the page's DOM to stdout, which goes to the file, while its own messages are
    // dropped to keep them out of the markup. A hanging browser is ended after 120 seconds, and
    // timeout's non-zero status then fails the assertion.
    const std::string command =
        "timeout 120 /usr/bin/chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
        Q(profile) + " --dump-dom " + Q("file://" + fs::absolute(htmls[0]).string()) + " >" + Q(dom) + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string shown = Slurp(dom);
    EXPECT_NE(shown.find("<span id=\"company-name\">Acme Widgets Limited</span>"), std::string::npos) << shown;
}

TEST_F(ElectronicReturnViewTest, ABoxAskedForInTheViewerOpensItsPageAndTheReturnIsShownAgain) {
    const fs::path transcript = dir_.string() + "_drill.txt";
    written_.push_back(transcript);
    // Pressing ok with a box key set closes the viewer with a request for that box. The key
    // matches no box, so a message has to be answered before the viewer is expected a second time
    // and closed with nothing asked.
    const fs::path script = Write("drill.key",
                                  "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n"
                                  "expect form CT600 Return Viewer\nset Box = NoSuchBoxKey\nok\nanswer OK\n"
                                  "expect form CT600 Return Viewer\npush Close\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    EXPECT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("closed asking for box NoSuchBoxKey"), std::string::npos) << t;
    // Only viewed: no return is left in the data folder's return folders.
    if (fs::exists(dir_ / "Internet")) {
        // Searched at all depths, since a return could lie in a subfolder. If there is no Internet
        // folder, nothing was left and the check is met.
        for (const auto& e : fs::recursive_directory_iterator(dir_ / "Internet")) {
            EXPECT_NE(e.path().extension(), ".xml") << e.path();
        }
    }
}

}  // namespace

namespace {

using namespace ctaxtest;

TEST_F(ElectronicReturnViewTest, CredentialsAreSetFromStandardInputAndNeverShown) {
    const fs::path home = dir_.string() + "_home";
    written_.push_back(home);
    fs::create_directories(home);
    // An empty XDG_CONFIG_HOME counts as unset, so the configuration folder falls back to .config
    // under the scratch home and the user's own settings stay untouched. The trailing space
    // separates these settings from the program name.
    const std::string env = "HOME=" + Q(home) + " XDG_CONFIG_HOME= ";
    const fs::path input = Write("password.txt", "Sekr1t-Gw\n");
    // The refusal is checked first, before anything is stored for this agent.
    const Result refused = Ctax("credentials set " + Q(dir_) + " --agent AG-1 --user U1 --password Sekr1t-Gw");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("never given as an argument"), std::string::npos) << refused.err;
    // Run through the shell instead of Ctax, because these calls need the changed environment and
    // a redirected standard input.
    const std::string base = "env " + env + CTAX_BINARY + std::string(" credentials ");
    ASSERT_EQ(std::system((base + "set " + Q(dir_) + " --agent AG-1 --user U1 <" + Q(input) + " >/dev/null").c_str()), 0);
    const fs::path shown = dir_.string() + "_shown.txt";
    written_.push_back(shown);
    ASSERT_EQ(std::system((base + "show " + Q(dir_) + " --agent AG-1 >" + Q(shown) + " 2>&1").c_str()), 0);
    // Compared whole, with stderr merged in, so any extra line of output fails the test too.
    EXPECT_EQ(Slurp(shown), "agent AG-1: user id U1, password stored\n");
    // Reads the bytes of each regular file in the data folder. The scratch home is beside that
    // folder and is not part of this search.
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(Slurp(e.path()).find("Sekr1t-Gw"), std::string::npos) << e.path();
        }
    }
    // Shows that the environment above took effect: the key file is created under the scratch
    // home, apart from the data folder.
    EXPECT_TRUE(fs::exists(home / ".config" / "ctax" / "credentials.key"));
    ASSERT_EQ(std::system((base + "clear " + Q(dir_) + " --agent AG-1 >/dev/null").c_str()), 0);
    // After clear, show must report the missing entry through its exit status, as its output is
    // thrown away.
    EXPECT_NE(std::system((base + "show " + Q(dir_) + " --agent AG-1 >/dev/null 2>&1").c_str()), 0);
}

}  // namespace

namespace {

using namespace ctaxtest;

// The return of each demo company under the version-3 return, as the viewer shows it: its body validates against
// the CT600 schema, with the declaration and the summary the practice file gives.
TEST_F(ElectronicReturnViewTest, EveryDemoCompanysReturnValidatesAgainstTheReturnSchema) {
    const fs::path hmrc = fs::path(CTAX_SOURCE_DIR) / "data" / "hmrc";
    struct Case {
        const char* client;
        const char* declarant;
    };
    for (const Case& c : {Case{"ACME01", "Jane Smith"}, Case{"BRIDGE02", "Robert Bridgewater"},
                          Case{"LONG03", "Alan Longbow"}, Case{"SMALL04", "Sarah Smallwood"}}) {
        SCOPED_TRACE(c.client);
        // SetUp computed ACME01 alone; the other three companies have no computation until this
        // line.
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client " + c.client).code, 0);
        // Clears the files of the company before, which would otherwise make the count of XML
        // files below two on the second pass.
        fs::remove_all(dir_ / "Temp");
        const fs::path script = Write(std::string(c.client) + ".key",
                                      "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n"
                                      "expect form CT600 Return Viewer\npush Close\nleave\n");
        const Result r = Ctax("run " + Q(dir_) + " --client " + c.client + " --script " + Q(script));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        const std::vector<fs::path> xmls = ViewerFiles(".xml");
        ASSERT_EQ(xmls.size(), 1u);
        const std::string xml = Slurp(xmls[0]);
        EXPECT_NE(xml.find(std::string("<Name>") + c.declarant + "</Name>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<ThisPeriodAccounts>yes</ThisPeriodAccounts>"), std::string::npos) << xml;
        EXPECT_NE(xml.find("<ThisPeriodComputations>yes</ThisPeriodComputations>"), std::string::npos) << xml;
        // The return itself, cut out of its GovTalk message with the namespace it declares.
        const std::size_t from = xml.find("<IRenvelope");
        const std::size_t to = xml.find("</IRenvelope>");
        // Both positions must be found before the cut: substr throws when its start is npos. A
        // failure here ends the whole test, so the companies after this one are not tried.
        ASSERT_NE(from, std::string::npos);
        ASSERT_NE(to, std::string::npos);
        // The 13 is the length of the closing tag, which find places at its first character. With
        // from at 1000 and to at 5000 the cut is 4013 characters and ends just after the tag.
        const fs::path body = Write(std::string(c.client) + "_body.xml", "<?xml version=\"1.0\"?>\n" +
                                                                      xml.substr(from, to + 13 - from) + "\n");
        const fs::path log = Write(std::string(c.client) + "_lint.txt", "");
        const int lint = std::system(("xmllint --nonet --noout --schema " + Q(hmrc / "CT-2014-v1-993.xsd") + " " +
                                      Q(body) + " >" + Q(log) + " 2>&1")
                                         .c_str());
        EXPECT_EQ(lint, 0) << Slurp(log) << xml;
    }
}

// A return's answers in the practice file are checked before anything is written.
TEST_F(ElectronicReturnViewTest, ReturnAnswersOfThePracticeFileAreChecked) {
    const std::string demo = Slurp(Demo());
    // Must match the demo file character for character, line breaks and indentation included. If
    // the file is laid out differently, the assertion below stops the test before replace is
    // called with npos.
    const std::string anchor = "\"declaration\": {\n                \"name\": \"Jane Smith\",\n                \"status\": \"DIRECTOR\"\n              }";
    ASSERT_NE(demo.find(anchor), std::string::npos);
    struct Case {
        const char* what;
        std::string replacement;
        const char* expected;
    };
    // Each replacement breaks one rule: a name of one character where two are needed, a status
    // left out, a date given together with the blank flag, and a field the import does not know.
    const Case cases[] = {
        {"short name", "\"declaration\": {\"name\": \"J\", \"status\": \"DIRECTOR\"}", "declaration.name: must have at least 2 characters"},
        {"no status", "\"declaration\": {\"name\": \"Jane Smith\"}", "missing field \"status\""},
        {"blank and dated", "\"declaration\": {\"name\": \"Jane Smith\", \"status\": \"DIRECTOR\", \"date\": \"2024-06-30\", \"leave_date_blank\": true}",
         "declaration.date: a date cannot be given when it is left blank"},
        {"unknown field", "\"declaration\": {\"name\": \"Jane Smith\", \"status\": \"DIRECTOR\", \"signed\": true}", "signed"},
    };
    for (const Case& c : cases) {
        // Starts again from the unchanged demo text, so that one case's fault does not reach the
        // next.
        std::string text = demo;
        text.replace(text.find(anchor), anchor.size(), c.replacement);
        ExpectImportRefused(c.what, text, "$.clients[0].periods[0].ctaps[0].");
        const fs::path file = dir_.string() + "_bad.json";
        // Relies on the call above having left this case's text in the _bad.json file; the second
        // import is there to search the error for the wording of the rule.
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ": " << r.err;
    }
    const std::string summaryAnchor = "\"summary\": {\n                \"repayment\": \"as computed\",\n                \"accounts\": \"return period\",\n                \"computations\": \"return period\"\n              }";
    ASSERT_NE(demo.find(summaryAnchor), std::string::npos);
    // The reasons depend on the choice beside them: "none" needs a reason, 7 is outside 1 to 6,
    // reason 6 needs a text as well, and a reason given with "return period" is refused.
    const Case summaries[] = {
        {"no reason", "\"summary\": {\"accounts\": \"none\"}", "missing field \"no_accounts_reason\""},
        {"reason out of range", "\"summary\": {\"computations\": \"none\", \"no_computations_reason\": 7}", "no_computations_reason: must be from 1 to 6"},
        {"reason without its text", "\"summary\": {\"accounts\": \"none\", \"no_accounts_reason\": 6}", "no_accounts_reason_text: the reason given needs its text"},
        {"reason with attachments", "\"summary\": {\"accounts\": \"return period\", \"no_accounts_reason\": 2}", "no_accounts_reason: is given only when accounts is \"none\""},
        {"repayment", "\"summary\": {\"repayment\": \"maybe\"}", "summary.repayment: must be"},
    };
    for (const Case& c : summaries) {
        std::string text = demo;
        text.replace(text.find(summaryAnchor), summaryAnchor.size(), c.replacement);
        ExpectImportRefused(c.what, text, "$.clients[0].periods[0].ctaps[0].");
        const fs::path file = dir_.string() + "_bad.json";
        const Result r = Ctax("import " + Q(dir_) + " " + Q(file));
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ": " << r.err;
    }
}

}  // namespace

