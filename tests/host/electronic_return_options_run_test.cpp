// A return filed through the Electronic Tax Return Options form in a keyed run (`ctax run DIR --client ID --script
// S`): a demo company's test return with accounts and computation chosen as iXBRL files, checked as the tax
// authority checks it, its IRmark, submission and postings; the second run asked about the return kept; and the
// attachments the checks refuse, which keep the form open and leave nothing written.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace {

using namespace ctaxtest;

constexpr const char* kOptionsDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";
// ACME01's CTAP of the year to 31 March 2024 (day 45382): its return's name and folder.
constexpr const char* kAcmeReturn = "CT1_45382";

fs::path Fixture(const std::string& name) {
    return fs::path(CTAX_SOURCE_DIR) / "tests" / "module" / "outputs" / "efiling" / "data" / name;
}

std::string Base64(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string WithoutBlanks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == ' ' || c == '\t'; });
    return text;
}

// The encoded documents of the return, in the order they stand: the start tag (with its file name), the content.
std::vector<std::pair<std::string, std::string>> EncodedDocuments(const std::string& xml) {
    std::vector<std::pair<std::string, std::string>> documents;
    const std::string open = "<EncodedInlineXBRLDocument";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t from = xml.find('>', at);
        const std::size_t to = xml.find("</EncodedInlineXBRLDocument>", at);
        if (from == std::string::npos || to == std::string::npos) break;
        documents.emplace_back(xml.substr(at, from + 1 - at), WithoutBlanks(xml.substr(from + 1, to - from - 1)));
    }
    return documents;
}

class ElectronicReturnOptionsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        const fs::path password = Write("password.txt", "Opt-Pw-7731\n");
        const Result set = Ctax("credentials set " + Q(dir_) + " --agent " + kOptionsDemoAgent +
                                " --user DEMOAGENT <" + Q(password));
        ASSERT_EQ(set.code, 0) << set.err;
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // The options form for ACME01: a new test return with the accounts and computation files given, then `after`.
    std::string Script(const fs::path& accounts, const fs::path& computation, const std::string& after) const {
        return "menu 11886\n"
               "expect form Electronic Tax Return Options\n"
               "tick Test\n"
               "tick New\n"
               "tick 1179\n"
               "set 4140 = " +
               accounts.string() +
               "\n"
               "tick 1094\n"
               "set 1096 = " +
               computation.string() + "\nok\n" + after;
    }
    // Runs the script for ACME01; the transcript.
    std::string Run(const std::string& script, Result* result) {
        const fs::path keys = Write("options.key", script);
        const fs::path transcript = Write("transcript.txt", "");
        *result = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(keys) + " --transcript " + Q(transcript));
        return Slurp(transcript);
    }
    // A fresh copy of a fixture document beside the folder: chosen from disk, it is later than the demo accounts kept
    // in Communication Tracking, so no more recent version is asked about.
    fs::path Chosen(const std::string& name) { return Write(name, Slurp(Fixture(name))); }
    fs::path Message() const { return dir_ / "Internet" / kAcmeReturn / (std::string(kAcmeReturn) + ".xml"); }

    std::string config_;
};

// The test return goes with both documents: the message meets the return and envelope schemas and the business
// rules, its IRmark is the one the file gives, the submission and the IRmark are kept, the tax is posted; the
// confirmation shows the documents' tax figures. A second run asks before the return is written over.
TEST_F(ElectronicReturnOptionsRunTest, ATestReturnFiledWithTheChosenIXBRLDocuments) {
    Result r;
    const std::string t = Run(Script(Chosen("acme01-accounts.xhtml"), Chosen("acme01-computation.xhtml"),
                                     "push Close\nexpect form Electronic Tax Return\nok\nleave\n"),
                              &r);
    ASSERT_EQ(r.code, 0) << r.err << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(t.find("box \""), std::string::npos) << t;  // nothing refused or asked
    EXPECT_NE(t.find("form \"CT600 Return Viewer\""), std::string::npos) << t;
    // The confirmation: the tax of the accounts and of the computation, then the return's.
    EXPECT_NE(t.find("row 1: \xC2\xA3" "12500.00 | \xC2\xA3" "12500.00 | \xC2\xA3"), std::string::npos) << t;

    ASSERT_TRUE(fs::exists(Message())) << t;
    const std::string xml = Slurp(Message());
    EXPECT_EQ(SchemaErrors(Message(), dir_.string()), "");
    for (const char* made : {"_body.xml", "_lint.txt", "_catalog.xml"}) written_.push_back(dir_.string() + made);
    const fs::path rules = dir_.string() + "_rules.xml";
    written_.push_back(rules);
    int code = 0;
    const std::multiset<std::string> errors = BusinessRuleErrors(Message(), rules, &code);
    EXPECT_EQ(code, 0) << Slurp(rules);
    EXPECT_TRUE(errors.empty()) << "rule " << *errors.begin();
    EXPECT_EQ(IRmarkOf(xml), ElementText(xml, "IRmark"));
    EXPECT_EQ(ElementText(xml, "GatewayTest"), "1");
    EXPECT_EQ(ElementText(xml, "Reference"), "1234567890");
    // Both documents, as chosen, in base64 under their file names: the computation, then the accounts.
    const auto documents = EncodedDocuments(xml);
    ASSERT_EQ(documents.size(), 2u) << xml.substr(0, 2000);
    EXPECT_NE(documents[0].first.find("computation.xhtml\""), std::string::npos) << documents[0].first;
    EXPECT_EQ(documents[0].second, Base64(Slurp(Fixture("acme01-computation.xhtml"))));
    EXPECT_NE(documents[1].first.find("accounts.xhtml\""), std::string::npos) << documents[1].first;
    EXPECT_EQ(documents[1].second, Base64(Slurp(Fixture("acme01-accounts.xhtml"))));
    // Kept: the IRmark for its transmission and the submission holding the message.
    const std::string kept = Slurp(dir_ / "Internet" / "IRmarks" / (std::string(kAcmeReturn) + "_1.txt"));
    EXPECT_EQ(kept.substr(0, kept.find('\n')), ElementText(xml, "IRmark"));
    const std::string submission = Slurp(dir_ / "Internet" / "Submissions" / (std::string(kAcmeReturn) + ".sub"));
    ASSERT_NE(submission.find('\n'), std::string::npos);
    EXPECT_EQ(submission.substr(submission.find('\n') + 1), xml);
    // The tax posted to the client account.
    EXPECT_GT(fs::file_size(dir_ / "ClientAccountPostings.dat"), 0u);
    // The copies made for the return are gone with the form; the chosen files stay.
    EXPECT_FALSE(fs::exists(dir_ / "Internet" / kAcmeReturn / (dir_.filename().string() + "_acme01-accounts.xhtml")));
    EXPECT_TRUE(fs::exists(dir_.string() + "_acme01-accounts.xhtml"));

    // Again: the return kept is asked about, and No keeps it as it is.
    const auto before = Snapshot(dir_ / "Internet");
    const std::string postings = Slurp(dir_ / "ClientAccountPostings.dat");
    Result again;
    const std::string t2 = Run(Script(Chosen("acme01-accounts.xhtml"), Chosen("acme01-computation.xhtml"),
                                      "answer No\nexpect form Electronic Tax Return Options\ncancel\nanswer Yes\n"
                                      "leave\n"),
                               &again);
    EXPECT_EQ(again.code, 0) << again.err << t2;
    EXPECT_EQ(t2.find("error:"), std::string::npos) << t2;
    EXPECT_NE(t2.find("A return for this Client and Period has already been generated.\nDo you want to continue and "
                      "overwrite this return? [Yes|No] -> No"),
              std::string::npos)
        << t2;
    EXPECT_TRUE(Snapshot(dir_ / "Internet") == before);
    EXPECT_EQ(Slurp(dir_ / "ClientAccountPostings.dat"), postings);
}

// A text file named ".xhtml" as the accounts, or the computation of another company: refused with the checks'
// words, the form stays open, and no return, posting or data-mining record is written.
TEST_F(ElectronicReturnOptionsRunTest, RefusedAttachmentsKeepTheFormOpenAndWriteNothing) {
    const fs::path text = Write("letter.xhtml", "Dear HMRC,\nplease find our accounts enclosed.\n");
    const struct {
        const char* what;
        fs::path accounts;
        fs::path computation;
        const char* atOk;  // the keys for what OK shows
        std::vector<const char*> said;
    } cases[] = {
        {"a text file as the accounts", text, Chosen("acme01-computation.xhtml"), "expect form Attachment error\nok\n",
         {"box \"Invalid iXBRL Accounts Attached\": The file ", "is not an iXBRL document",
          "Page 1 of the CT600 indicates that accounts and computations are attached so you must attach the "
          "accounts to this return."}},
        {"another company's computation", Chosen("acme01-accounts.xhtml"), Chosen("other-computation.xhtml"),
         "answer OK\n",
         {"box \"Invalid iXBRL Computation Attached\": The iXBRL Computation attached does not match the CT600 "
          "Submission.\nPlease ensure the following item(s) on the computation submitted match the CT600\n\nCompany "
          "Name\nUnique Tax Reference (UTR)\n",
          "The computation's tax reference: 9876543210\nThe return's tax reference: 1234567890",
          "form \"Electronic Tax Return Options\" stays at field 1096"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mining = Slurp(dir_ / "dvar1460.kql");
        Result r;
        const std::string t = Run(Script(c.accounts, c.computation,
                                         std::string(c.atOk) +
                                             "expect form Electronic Tax Return Options\ncancel\nanswer Yes\nleave\n"),
                                  &r);
        EXPECT_EQ(r.code, 0) << r.err << t;
        EXPECT_EQ(t.find("error:"), std::string::npos) << t;
        for (const char* s : c.said) EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
        EXPECT_EQ(t.find("form \"CT600 Return Viewer\""), std::string::npos) << t;
        EXPECT_FALSE(fs::exists(dir_ / "Internet" / kAcmeReturn / (std::string(kAcmeReturn) + ".xml")));
        EXPECT_FALSE(fs::exists(dir_ / "Internet" / "Submissions" / (std::string(kAcmeReturn) + ".sub")));
        EXPECT_FALSE(fs::exists(dir_ / "ClientAccountPostings.dat"));
        EXPECT_EQ(Slurp(dir_ / "dvar1460.kql"), mining);
    }
}

}  // namespace
