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

class IxbrlEditorRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        // The company's tagged computation as the module makes it (practice event 1001), taken as it is: it names the
        // company by its registered name, the client's full name.
        const fs::path out = dir_.string() + "_out";
        written_.push_back(out);
        const Result made = Ctax("run " + Q(dir_) + " --client ACME01 --event 1001 --out " + Q(out));
        ASSERT_EQ(made.code, 0) << made.err;
        std::string document;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".xhtml") document = Slurp(e.path());
        ASSERT_NE(document.find("<meta name=\"author\" content=\"ORBA Vazivudi Rur Corporation Tax\"/>"),
                  std::string::npos);
        ASSERT_NE(document.find(">1234567890<"), std::string::npos);
        ASSERT_NE(document.find(">Acme Widgets Limited<"), std::string::npos);
        computation_ = Write("acme.xhtml", document);
        documents_ = Ctax("docs list " + Q(dir_) + " --client ACME01").out;
    }
    Result Run(const std::string& keys, std::string* transcript, const std::string& client = "ACME01") {
        const fs::path script = Write("editor.key", keys);
        const fs::path t = dir_.string() + "_transcript.txt";
        written_.push_back(t);
        const Result r =
            Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(script) + " --transcript " + Q(t));
        *transcript = Slurp(t);
        return r;
    }
    bool TemporaryFilesLeft() const {
        if (!fs::exists(dir_ / "Temp")) return false;
        return !fs::is_empty(dir_ / "Temp");
    }
    fs::path computation_;
    std::string documents_;  // the client's documents before the editor ran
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
    EXPECT_EQ(documents_.find("template 0x58430007"), std::string::npos) << documents_;
    EXPECT_NE(listed.out.find("template 0x58430007  category 9  status 3"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("period ending 2024-03-31"), std::string::npos) << listed.out;
    EXPECT_FALSE(TemporaryFilesLeft());
    // Filed again from the store, closed without saving: nothing more is filed and the copy is gone.
    const Result again = Run("menu 20402\n"
                             "push 1020\n"
                             "pick ctdoc-\n"  // the computation filed above (the accounts copy is there too)
                             "ok\n"
                             "editor close\n"
                             "leave\n",
                             &t);
    ASSERT_EQ(again.code, 0) << again.err << t;
    EXPECT_EQ(Ctax("docs list " + Q(dir_) + " --client ACME01").out, listed.out);
    EXPECT_FALSE(TemporaryFilesLeft());
}

// Another demo company's computation, though made by this product, is refused with both companies' details, and
// nothing is filed for either.
TEST_F(IxbrlEditorRunTest, AnotherCompanysComputationIsRefused) {
    const std::string others = Ctax("docs list " + Q(dir_) + " --client BRIDGE02").out;
    std::string t;
    const Result r = Run("menu 20402\n"
                         "push 1021\n"
                         "pick " + computation_.string() + "\n"
                         "expect form iXBRL Editor - Confirm Client Details\n"
                         "expect field 3001 = 1234567890\n"
                         "expect field 3002 = 2345678901\n"
                         "expect field 3003 = Acme Widgets Limited\n"
                         "expect field 3004 = Bridgewater Trading Ltd\n"
                         "ok\n"
                         "cancel\n"
                         "leave\n",
                         &t, "BRIDGE02");
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(t.find("editor \"iXBRL Editor\" on"), std::string::npos) << t;
    EXPECT_EQ(Ctax("docs list " + Q(dir_) + " --client BRIDGE02").out, others);
    EXPECT_EQ(Ctax("docs list " + Q(dir_) + " --client ACME01").out, documents_);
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
    EXPECT_EQ(Ctax("docs list " + Q(dir_) + " --client ACME01").out, documents_);
    EXPECT_FALSE(TemporaryFilesLeft());
}

}  // namespace
