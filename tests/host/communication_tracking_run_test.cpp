// The Communication Tracking store through ctax (docs add and list, and what they refuse) and the Electronic Tax
// Return Options form's optional attachments chosen from it in a keyed run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;

constexpr const char* kCTDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";

// A small PDF: header, one object, cross-reference table and trailer.
std::string TinyPdf() {
    return "%PDF-1.4\n1 0 obj\n<< >>\nendobj\nxref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n"
           "<< /Size 2 >>\nstartxref\n27\n%%EOF\n";
}

std::set<std::string> StoreFiles(const fs::path& dir) {
    std::set<std::string> files;
    if (!fs::exists(dir / "Documents")) return files;
    for (const auto& e : fs::directory_iterator(dir / "Documents")) files.insert(e.path().filename().string());
    return files;
}

class CommunicationTrackingRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const fs::path password = Write("password.txt", "Ct-Pw-5521\n");
        const Result set =
            Ctax("credentials set " + Q(dir_) + " --agent " + kCTDemoAgent + " --user DEMOAGENT <" + Q(password));
        ASSERT_EQ(set.code, 0) << set.err;
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    std::string config_;
};

// A document added is listed; bad input is refused with its reason and leaves the store as it was.
TEST_F(CommunicationTrackingRunTest, DocsAddListsTheDocumentAndRefusesBadInputWithoutChange) {
    const fs::path pdf = Write("a.pdf", TinyPdf());
    const Result added =
        Ctax("docs add " + Q(dir_) + " --client ACME01 --template 0x41470001 --category 5 " + Q(pdf));
    ASSERT_EQ(added.code, 0) << added.err;
    const Result listed = Ctax("docs list " + Q(dir_));
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_NE(listed.out.find("ACME01      template 0x41470001  category 5  status 3"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("a.pdf"), std::string::npos) << listed.out;
    const Result other = Ctax("docs list " + Q(dir_) + " --client BRIDGE02");
    EXPECT_EQ(other.code, 0);
    EXPECT_EQ(other.out.find("a.pdf"), std::string::npos) << other.out;
    const Result none = Ctax("docs list " + Q(dir_) + " --client OLD05");  // no version-3 period: no accounts
    EXPECT_EQ(none.code, 0);
    EXPECT_NE(none.out.find("no documents"), std::string::npos) << none.out;
    const std::set<std::string> before = StoreFiles(dir_);
    const std::string index = Slurp(dir_ / "Documents" / "index.txt");
    const struct {
        const char* what;
        std::string args;
        const char* reason;
    } refused[] = {
        {"missing file", "--client ACME01 --template 1 --category 5 " + Q(dir_ / "none.pdf"), "there is no file"},
        {"unknown client", "--client NOPE99 --template 1 --category 5 " + Q(pdf), "no client \"NOPE99\""},
        {"category not a number", "--client ACME01 --template 1 --category five " + Q(pdf),
         "--category needs a number"},
        {"a folder", "--client ACME01 --template 1 --category 5 " + Q(dir_), "is not a regular file"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const Result r = Ctax("docs add " + Q(dir_) + " " + c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(StoreFiles(dir_), before);
        EXPECT_EQ(Slurp(dir_ / "Documents" / "index.txt"), index);
    }
}

// In the options form the document is chosen from Communication Tracking into the optional list, selected and
// removed; a chooser cancelled leaves the form as it was; cancelling generates nothing.
TEST_F(CommunicationTrackingRunTest, AnOptionalAttachmentFromCommunicationTrackingComesAndGoes) {
    const fs::path docs = dir_.string() + "_docs";
    written_.push_back(docs);
    fs::create_directories(docs);
    const fs::path pdf = docs / "a.pdf";
    std::ofstream(pdf, std::ios::binary) << TinyPdf();
    ASSERT_EQ(Ctax("docs add " + Q(dir_) + " --client ACME01 --template 0x41470001 --category 5 " + Q(pdf)).code, 0);
    const fs::path script = Write("options.key",
                                  "menu 11886\n"
                                  "expect form Electronic Tax Return Options\n"
                                  "tick Test\n"
                                  "tick Amended\n"
                                  "expect field 1078 = chosen\n"
                                  "expect field 1083 = chosen\n"
                                  "push 1176\n"
                                  "cancel\n"
                                  "expect form Electronic Tax Return Options\n"
                                  "push 1176\n"
                                  "pick a.pdf\n"
                                  "expect form Electronic Tax Return Options\n"
                                  "select Optional attachments = a.pdf\n"
                                  "push Remove\n"
                                  "cancel\n"
                                  "answer Yes\n"
                                  "leave\n");
    const fs::path transcript = dir_.string() + "_transcript.txt";
    written_.push_back(transcript.string());
    const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(script) + " --transcript " +
                          Q(transcript));
    const std::string t = Slurp(transcript);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    // The chooser shows the client's document; cancelled, the list stays empty; picked, the row comes.
    const std::size_t chooser = t.find("chooser \"Communication Tracking\" (choose documents)\n  #1 a.pdf");
    ASSERT_NE(chooser, std::string::npos) << t;
    const std::size_t cancelled = t.find("chooser \"Communication Tracking\" cancelled", chooser);
    ASSERT_NE(cancelled, std::string::npos) << t;
    const std::size_t picked = t.find("chooser \"Communication Tracking\": picked #1", cancelled);
    ASSERT_NE(picked, std::string::npos) << t;
    // At open: Test and Amended not chosen, Remove disabled, the list empty; the row picked can be selected and
    // Remove takes it (a disabled Remove, or a row not there, would have stopped the run).
    const std::size_t opened = t.find("form \"Electronic Tax Return Options\" (113) opened");
    ASSERT_NE(opened, std::string::npos) << t;
    EXPECT_NE(t.find("1078 Test [radio] = not chosen", opened), std::string::npos) << t;
    EXPECT_NE(t.find("1082 Remove [button] (disabled)", opened), std::string::npos) << t;
    EXPECT_NE(t.find("1092 Optional attachments [list view] = \n", opened), std::string::npos) << t;
    const std::size_t selected = t.find("select Optional attachments = a.pdf", picked);
    ASSERT_NE(selected, std::string::npos) << t;
    EXPECT_NE(t.find("push Remove", selected), std::string::npos) << t;
    EXPECT_NE(t.find("Changes have been made", selected), std::string::npos) << t;
    // Nothing generated.
    EXPECT_FALSE(fs::exists(dir_ / "Internet")) << t;
}

}  // namespace
