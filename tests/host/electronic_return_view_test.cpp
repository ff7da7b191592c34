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

class ElectronicReturnViewTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Demo()).code, 0);
        ASSERT_EQ(Ctax("compute " + Q(dir_) + " --client ACME01").code, 0);
    }
    // The viewer's files: the rendering and the XML beside it.
    std::vector<fs::path> ViewerFiles(const char* extension) const {
        std::vector<fs::path> files;
        if (!fs::exists(dir_ / "Temp")) return files;
        for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
            if (e.path().extension() == extension) files.push_back(e.path());
        return files;
    }
};

TEST_F(ElectronicReturnViewTest, TheViewerShowsTheVersion3ReturnOfADemoCompany) {
    const fs::path transcript = dir_.string() + "_view.txt";
    written_.push_back(transcript);
    const fs::path script = Write("view.key",
                                  "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\n"
                                  "expect form Corporation Tax Self-Assessment Return Print\nuntick 10004\nok\n"
                                  "expect form CT600 Return Viewer\npush Close\nleave\n");
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(transcript));
    const std::string t = Slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("form \"CT600 Return Viewer\" (tax year 2024, IRmark \"\", pages 42)"), std::string::npos) << t;

    const std::vector<fs::path> xmls = ViewerFiles(".xml");
    const std::vector<fs::path> htmls = ViewerFiles(".html");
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
    const int lint = std::system(("XML_CATALOG_FILES=" + Q(catalog) + " xmllint --nonet --noout --schema " +
                                  Q(hmrc / "envelope-v2-0-HMRC.xsd") + " " + Q(xmls[0]) + " >" + Q(log) + " 2>&1")
                                     .c_str());
    EXPECT_EQ(lint, 0) << Slurp(log);

    // The rendering names the company, also as a browser shows it.
    const std::string html = Slurp(htmls[0]);
    EXPECT_NE(html.find("Acme Widgets Limited"), std::string::npos) << html;
    if (!fs::exists("/usr/bin/chromium")) GTEST_SKIP() << "chromium is not installed at /usr/bin/chromium";
    const fs::path profile = dir_.string() + "_chromium";
    written_.push_back(profile);
    fs::create_directories(profile);
    const fs::path dom = dir_.string() + "_dom.html";
    written_.push_back(dom);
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
    const std::string env = "HOME=" + Q(home) + " XDG_CONFIG_HOME= ";
    const fs::path input = Write("password.txt", "Sekr1t-Gw\n");
    const Result refused = Ctax("credentials set " + Q(dir_) + " --agent AG-1 --user U1 --password Sekr1t-Gw");
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("never given as an argument"), std::string::npos) << refused.err;
    const std::string base = "env " + env + CTAX_BINARY + std::string(" credentials ");
    ASSERT_EQ(std::system((base + "set " + Q(dir_) + " --agent AG-1 --user U1 <" + Q(input) + " >/dev/null").c_str()), 0);
    const fs::path shown = dir_.string() + "_shown.txt";
    written_.push_back(shown);
    ASSERT_EQ(std::system((base + "show " + Q(dir_) + " --agent AG-1 >" + Q(shown) + " 2>&1").c_str()), 0);
    EXPECT_EQ(Slurp(shown), "agent AG-1: user id U1, password stored\n");
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(Slurp(e.path()).find("Sekr1t-Gw"), std::string::npos) << e.path();
        }
    }
    EXPECT_TRUE(fs::exists(home / ".config" / "ctax" / "credentials.key"));
    ASSERT_EQ(std::system((base + "clear " + Q(dir_) + " --agent AG-1 >/dev/null").c_str()), 0);
    EXPECT_NE(std::system((base + "show " + Q(dir_) + " --agent AG-1 >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
