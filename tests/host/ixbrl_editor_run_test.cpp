// The iXBRL Editor through ctax: Administration > iXBRL Editor (command 20402) on a demo company, a computation of
// its own chosen from disk, edited and saved, filed in Communication Tracking; without the right to edit, the
// read-only prompt first and nothing filed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

// A computation of ACME01 (the demo's tax reference and name) as this product writes its author.
std::string AcmeComputation() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ix=\"http://www.xbrl.org/2008/inlineXBRL\" "
           "xmlns:link=\"http://www.xbrl.org/2003/linkbase\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:ct-comp=\"http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01\">\n"
           "<head><meta name=\"author\" content=\"ORBA Vazivudi Rur Corporation Tax\"/><title>ACME01</title></head>\n"
           "<body><div style=\"display:none\"><ix:header><ix:hidden>"
           "<ix:nonNumeric name=\"ct-comp:CompanyName\" contextRef=\"c\">Acme Widgets Ltd</ix:nonNumeric>"
           "<ix:nonNumeric name=\"ct-comp:TaxReference\" contextRef=\"c\">1234567890</ix:nonNumeric>"
           "</ix:hidden><ix:references><link:schemaRef xlink:type=\"simple\" "
           "xlink:href=\"http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd\"/></ix:references>"
           "</ix:header></div><p>Corporation tax computation</p></body></html>\n";
}

class IxbrlEditorRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        computation_ = Write("acme.html", AcmeComputation());
    }
    Result Run(const std::string& keys, std::string* transcript) {
        const fs::path script = Write("editor.key", keys);
        const fs::path t = dir_.string() + "_transcript.txt";
        written_.push_back(t);
        const Result r =
            Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " + Q(t));
        *transcript = Slurp(t);
        return r;
    }
    bool TemporaryFilesLeft() const {
        if (!fs::exists(dir_ / "Temp")) return false;
        return !fs::is_empty(dir_ / "Temp");
    }
    fs::path computation_;
};

TEST_F(IxbrlEditorRunTest, ASavedEditIsFiledInCommunicationTracking) {
    std::string t;
    const Result r = Run("menu 20402\n"
                         "expect form iXBRL Editor - Choose Computation for Editing\n"
                         "expect field 1001 = ACME01\n"
                         "push 1021\n"
                         "pick " + computation_.string() + "\n"
                         "expect field 1011 = chosen\n"
                         "ok\n"
                         "editor save\n"
                         "leave\n",
                         &t);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(t.find("box \"iXBRL Editor\""), std::string::npos) << t;  // the right is held: no prompt
    EXPECT_NE(t.find("editor \"iXBRL Editor\" on " + computation_.string() + "\n"), std::string::npos) << t;
    const Result listed = Ctax("docs list " + Q(dir_) + " --client ACME01");
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("template 0x58430007  category 9  status 3"), std::string::npos) << listed.out;
    EXPECT_FALSE(TemporaryFilesLeft());
    // Filed again from the store, closed without saving: nothing more is filed and the copy is gone.
    const Result again = Run("menu 20402\n"
                             "push 1020\n"
                             "pick #1\n"
                             "ok\n"
                             "editor close\n"
                             "leave\n",
                             &t);
    ASSERT_EQ(again.code, 0) << again.err << t;
    EXPECT_EQ(Ctax("docs list " + Q(dir_) + " --client ACME01").out, listed.out);
    EXPECT_FALSE(TemporaryFilesLeft());
}

TEST_F(IxbrlEditorRunTest, WithoutTheRightTheReadOnlyPromptComesAndNothingIsFiled) {
    std::ofstream(dir_ / "settings.reg", std::ios::app)
        << "\n[Software\\Kestrel Quorum\\Practice Manager\\Privileges]\n\"AllowedToEditIXBRL\"=dword:00000000\n";
    std::string t;
    // Cancel at the prompt: no form.
    Result r = Run("menu 20402\nexpect box iXBRL Editor\nanswer Cancel\nleave\n", &t);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("Insufficient privileges exist to edit iXBRL files"), std::string::npos) << t;
    EXPECT_EQ(t.find("Choose Computation for Editing"), std::string::npos) << t;
    // OK at the prompt: a read-only editor; a save cannot be keyed, a close files nothing.
    r = Run("menu 20402\nanswer OK\npush 1021\npick " + computation_.string() + "\nok\neditor close\nleave\n", &t);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_NE(t.find("on " + computation_.string() + " (read only)"), std::string::npos) << t;
    r = Run("menu 20402\nanswer OK\npush 1021\npick " + computation_.string() + "\nok\neditor save\nleave\n", &t);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("editor \"iXBRL Editor\" is read only: nothing can be saved"), std::string::npos) << r.err;
    EXPECT_NE(Ctax("docs list " + Q(dir_) + " --client ACME01").out.find("no documents"), std::string::npos);
    EXPECT_FALSE(TemporaryFilesLeft());
}

}  // namespace
