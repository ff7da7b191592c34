// The interop library's check of an iXBRL computation and its external editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "electronicreturn/XbrlEditor.h"
#include "electronicreturn/XbrlInterop.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

// This and the address below both contain /schemas/ct/comp/, the part the valid cases look for in
// the taxonomy handed back. The accounts schema in the table lacks it and is refused.
constexpr const char* kCompSchema = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd";
constexpr const char* kNonDimensionalSchema =
    "http://www.hmrc.gov.uk/schemas/ct/comp/taxonomies/2013-07-21/ct-2013-07-21.xsd";

// Builds a small inline document: head goes into the HTML head and header into the hidden facts.
// An empty schema leaves out the whole references element, not just its address. The g prefix is
// bound to urn:g, so a fact that is found was not matched by a taxonomy namespace.
std::string Document(const std::string& head, const std::string& header, const std::string& schema) {
    return "<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:ix=\"http://www.xbrl.org/2008/inlineXBRL\" xmlns:link=\"http://www.xbrl.org/2003/linkbase\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:g=\"urn:g\"><head>" + head +
           "</head><body><div><ix:header><ix:hidden>" + header + "</ix:hidden>" +
           (schema.empty() ? "" : "<ix:references><link:schemaRef xlink:href=\"" + schema + "\"/></ix:references>") +
           "</ix:header></div></body></html>";
}

class XbrlEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep the folder apart from those of other tests and of
        // test programs running at the same time.
        dir_ = fs::temp_directory_path() / ("ctax_xbrl_editor_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The switch is set by a free function, not on the fixture, so a test that turns it on
        // must not leave it on for the next. TearDown also runs after a failed ASSERT.
        SimulateMissingXbrlLibrary(false);
        fs::remove_all(dir_);
    }
    std::string File(const std::string& name, const std::string& content) {
        const fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned. Reusing a name replaces the earlier content.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(XbrlEditorTest, TheComputationCheckReadsAuthorAndKeyFacts) {
    // The spaces around Acme Ltd are deliberate: the first case expects the name without them.
    const std::string facts = "<ix:nonNumeric name=\"g:CompanyName\"> Acme Ltd </ix:nonNumeric>"
                              "<ix:nonNumeric name=\"g:TaxReference\">1234567890</ix:nonNumeric>";
    const std::string descriptor = "<ix:nonNumeric name=\"g:DescriptorCompanyName\">Old Co</ix:nonNumeric>"
                                   "<ix:nonNumeric name=\"g:DescriptorTaxReference\">5555555555</ix:nonNumeric>";
    const std::string author = "<meta name=\"author\" content=\"Maker\"/>";
    // The entity case writes its own declaration and DOCTYPE, so substr(21) cuts the 21 characters
    // of the declaration that Document puts first; a second one would make the file malformed. The
    // file still counts as valid, but its company name comes back empty.
    const struct {
        const char* what;
        std::string content;
        bool valid;
        const char* author = "";
        const char* reference = "";
        const char* name = "";
    } cases[] = {
        {"dimensional computation", Document(author, facts, kCompSchema), true, "Maker", "1234567890", "Acme Ltd"},
        {"descriptor set", Document(author, descriptor, kNonDimensionalSchema), true, "Maker", "5555555555", "Old Co"},
        {"no author, no facts", Document("", "", kCompSchema), true, "", "", ""},
        {"accounts schema", Document(author, facts, "http://www.xbrl.org/uk/gaap/core/2009-09-01/x.xsd"), false, "", "", ""},
        {"no schema", Document(author, facts, ""), false, "", "", ""},
        {"no inline header", "<html><head/><body><p>text</p></body></html>", false, "", "", ""},
        {"not XML", "%PDF-1.4 not a computation", false, "", "", ""},
        {"an external entity is not read",
         "<?xml version=\"1.0\"?><!DOCTYPE html [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
             Document(author, "<ix:nonNumeric name=\"g:CompanyName\">&x;</ix:nonNumeric>", kCompSchema).substr(21),
         true, "Maker", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh block for each case, so a value left by an earlier file cannot satisfy the
        // checks below.
        XBRL_COMP_VALIDATION_PARAMS p;
        EXPECT_EQ(GetOrbaCompValidation(File("c.html", c.content), p), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(p.author, c.author);
        EXPECT_EQ(p.tax_reference, c.reference);
        EXPECT_EQ(p.company_name, c.name);
        EXPECT_NE(p.taxonomy.find("/schemas/ct/comp/"), std::string::npos);
    }
    XBRL_COMP_VALIDATION_PARAMS p;
    EXPECT_FALSE(GetOrbaCompValidation((dir_ / "none.html").string(), p));
    // The document is the one the first case accepts, so only the missing library can turn the
    // answer to false.
    SimulateMissingXbrlLibrary(true);
    EXPECT_FALSE(GetOrbaCompValidation(File("c.html", Document(author, facts, kCompSchema)), p));
}

TEST_F(XbrlEditorTest, TheEditorSavesOnlyWhenItMayAndThePersonSaves) {
    const std::string content = Document("", "", kCompSchema);
    // ran is what the call returns and saved is what the status says. Closing without saving is
    // still a successful call, so the two differ in the last two cases.
    const struct {
        const char* what;
        const char* keys;
        bool may;
        bool ran;
        bool saved;
    } cases[] = {
        {"saved", "editor save\n", true, true, true},
        {"closed", "editor close\n", true, true, false},
        {"read only", "editor close\n", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ua::ScriptAgent agent = ua::ScriptAgent::FromText(c.keys, "e.key");
        ua::ScopedAgent scoped(agent);
        IxbrlEditorParameters p;
        p.working_file = File("w.html", content);
        p.may_edit = c.may ? 1 : 0;
        p.may_edit_2 = c.may ? 1 : 0;
        IxbrlEditorResult r;
        EXPECT_EQ(InvokeIxbrlEditor(&p, &r), c.ran);
        EXPECT_EQ(IxbrlEditorSaved(r), c.saved);
        EXPECT_FALSE(agent.Failure().has_value());
        std::ifstream in(p.working_file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        // The script saves without editing, so the file must be byte for byte the same in all
        // three cases, the saved one included.
        EXPECT_EQ(s.str(), content);
    }
    // One may-edit byte alone is not enough; a missing or unreadable file, or no blocks, is a failed call.
    IxbrlEditorParameters p;
    p.working_file = File("w.html", content);
    p.may_edit = 1;
    IxbrlEditorResult r;
    ua::ScriptAgent agent = ua::ScriptAgent::FromText("editor close\n", "e.key");
    ua::ScopedAgent scoped(agent);
    EXPECT_TRUE(InvokeIxbrlEditor(&p, &r));
    // Only may_edit was set, and the transcript shows the editor opened read only.
    EXPECT_NE(agent.transcript().Text().find("(read only)"), std::string::npos);
    p.working_file = (dir_ / "none.html").string();
    EXPECT_FALSE(InvokeIxbrlEditor(&p, &r));
    p.working_file = File("t.html", "plain text");
    EXPECT_FALSE(InvokeIxbrlEditor(&p, &r));
    EXPECT_FALSE(InvokeIxbrlEditor(nullptr, &r));
    EXPECT_FALSE(InvokeIxbrlEditor(&p, nullptr));
    // Neither the plain close nor the failed calls after it leave a saved status in the block they
    // share.
    EXPECT_EQ(r.status, 0u);
    // The status bytes: both set means saved.
    for (const auto& [status, saved] : {std::pair{0x0101u, true}, std::pair{0x0001u, false}, std::pair{0x0100u, false},
                                        std::pair{0x0000u, false}, std::pair{0xffffu, true}}) {
        // 0x0101 has both low bytes set, while 0x0001 and 0x0100 have one each. 0xffff counts as
        // saved too, so a byte need not be exactly 1.
        IxbrlEditorResult s;
        s.status = status;
        EXPECT_EQ(IxbrlEditorSaved(s), saved) << status;
    }
}

}  // namespace
