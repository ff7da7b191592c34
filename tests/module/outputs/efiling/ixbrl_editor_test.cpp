// The iXBRL Editor's form: the computation chosen from disk or from Communication Tracking, the checks of its
// author and client, the editor started on it, and the filing of a saved edit (with the temporary copies gone on
// every way out).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "efiling_test_files.h"
#include "../../records/client/client_fixture.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "companyinfo/CompanyDetails.h"
#include "electronicreturn/XbrlInterop.h"
#include "practice/doctracking.h"
#include "practice/documents.h"
#include "practice/privileges.h"
#include "records/client/HostContext.h"
#include "screens/efiling/IxbrlEditor.h"
#include "taxdata/BusinessObjects.h"
#include "useragent/agents.h"
#include "winctl/window.h"
#include "xbrl/XBRL.h"

namespace {

namespace fs = std::filesystem;

using efilingtest::ReadText;

// An iXBRL computation as the interop library reads one: its author, and the key facts of the company.
std::string Computation(const std::string& author, const std::string& taxReference, const std::string& company,
                        const std::string& schema = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:ix=\"http://www.xbrl.org/2013/inlineXBRL\" "
           "xmlns:link=\"http://www.xbrl.org/2003/linkbase\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "xmlns:ct-comp=\"http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01\">\n<head>" +
           (author.empty() ? std::string() : "<meta name=\"author\" content=\"" + author + "\"/>") +
           "<title>Computation</title></head>\n<body><div style=\"display:none\"><ix:header><ix:hidden>"
           "<ix:nonNumeric name=\"ct-comp:CompanyName\" contextRef=\"c\">" + company + "</ix:nonNumeric>"
           "<ix:nonNumeric name=\"ct-comp:TaxReference\" contextRef=\"c\">" + taxReference + "</ix:nonNumeric>"
           "</ix:hidden><ix:references><link:schemaRef xlink:type=\"simple\" xlink:href=\"" + schema +
           "\"/></ix:references></ix:header></div><p>Tax</p></body></html>\n";
}

class IxbrlEditorTest : public ClientFixture {
protected:
    static constexpr const char* kName = "Acme Widgets Ltd";
    static constexpr const char* kReference = "1234567890";

    void SetUp() override {
        ClientFixture::SetUp();
        if (!fs::exists(fs::path(GetDBPath()) / "DVAR1005.KQL")) {
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1005.KQL", owner, false), kBsOk);
        }
        ASSERT_EQ(WriteClientDatabaseRecord("ABC1", kClient, 1, 0), kBsOk);
        ASSERT_TRUE(taxdata::bo::SetBusinessName(Client(), kName));
        SetReference(" \t1234567890\r\n");
        ASSERT_TRUE(SetAllowedToEditIXBRL(true));
        ua::SetAgent(&agent_);
        doctracking::ClearLoggedCalls();
        files_ = Data() / "files";
        fs::create_directories(files_);
    }
    void TearDown() override {
        SimulateMissingXbrlLibrary(false);
        g_HostContext = nullptr;
        ua::SetAgent(nullptr);
        wp_destroyall();
        ClientFixture::TearDown();
    }
    static PMCO_INT_REF Client() { return PMCO_INT_REF{2, kClient}; }
    static fs::path Data() { return fs::path(kq::GetDataFolder()); }
    static void SetReference(const char* reference) {
        namespace clientdetails = taxdata::clientdetails;
        clientdetails::UseFile file(nullptr, kBtModeNormal, "test");
        ASSERT_NE(file.get(), nullptr);
        char text[clientdetails::kTaxReference.width] = {};
        std::strncpy(text, reference, sizeof text - 1);
        const FAC_ROW rows[] = {clientdetails::Row(clientdetails::kTaxReference, text), {}};
        ASSERT_EQ(clientdetails::StoreFields(file.get(), kClient, clientdetails::kTaxDetailsKind, rows, true, "test",
                                             __LINE__),
                  kBsOk);
    }
    fs::path WriteFile(const std::string& name, const std::string& content) const {
        const fs::path path = files_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    fs::path OurComputation(const std::string& name = "comp.html") const {
        return WriteFile(name, Computation(kXbrlDocumentAuthor, kReference, kName));
    }
    // A computation of the client filed in Communication Tracking.
    documentstore::StoredDocument Stored(const fs::path& file) {
        documentstore::NewDocument d;
        d.client_no = kClient;
        d.template_code = kIxbrlComputationTemplate;
        d.category = 9;
        d.period_end = static_cast<std::int32_t>(Day(2017, 3, 31));
        documentstore::StoredDocument added;
        std::string error;
        EXPECT_TRUE(documentstore::Add(d, file.string(), &added, &error)) << error;
        return added;
    }
    static std::vector<documentstore::StoredDocument> StoreList() {
        std::vector<documentstore::StoredDocument> all;
        std::string error;
        EXPECT_TRUE(documentstore::List(kClient, &all, &error)) << error;
        return all;
    }
    static std::vector<std::string> TemporaryFiles() {
        std::vector<std::string> names;
        if (fs::exists(Data() / "Temp"))
            for (const auto& e : fs::directory_iterator(Data() / "Temp")) names.push_back(e.path().string());
        return names;
    }
    // Runs the form with the keys; `look` sees the form once it closed. Returns what the run added to the transcript.
    std::string Run(const std::string& keys, const std::function<void(CiXbrlEditor&)>& look = {}) {
        agent_.LoadText(keys, "keys");
        const std::size_t mark = agent_.transcript().Text().size();
        CiXbrlEditor editor(Client(), fpw_DATE_VALUE{static_cast<std::int32_t>(Day(2017, 3, 31))});
        static_cast<void>(editor.process());
        if (look) look(editor);
        EXPECT_FALSE(agent_.Failure().has_value()) << agent_.Failure()->Message();
        return agent_.transcript().Text().substr(mark);
    }
    static bool OkEnabled(const CiXbrlEditor& editor) { return editor.find_field(kEditorOK)->is_enabled(); }

    ua::ScriptAgent agent_;
    fs::path files_;
};

TEST_F(IxbrlEditorTest, FormShowsTheClientAndHandsTheEditorItsParameters) {
    const std::string t = Run("expect form iXBRL Editor - Choose Computation for Editing\n"
                              "expect field 1001 = ABC1\n"
                              "expect field 1002 = Acme Widgets Ltd\n"
                              "expect field Period End = 31/03/2017\n"
                              "expect field 1010 = chosen\n"
                              "cancel\n",
                              [](CiXbrlEditor& editor) {
                                  EXPECT_EQ(editor.DefaultFileName(), "ABC1-BTC.html");
                                  EXPECT_EQ(editor.Source(), kEditorSourceTracking);
                                  EXPECT_FALSE(OkEnabled(editor));
                                  EXPECT_FALSE(editor.find_field(kEditorPath)->is_enabled());
                                  const IxbrlEditorParameters p = editor.EditorParameters("/w/c.html");
                                  EXPECT_EQ(p.working_file, "/w/c.html");
                                  EXPECT_EQ(p.from_disk, 0);
                                  EXPECT_EQ(p.document_description, "Corporation Tax Computation");
                                  EXPECT_EQ(p.report_code, "BTC");
                                  EXPECT_EQ(p.client_name, "Acme Widgets Ltd");
                                  EXPECT_EQ(p.client_id, "ABC1");
                                  EXPECT_EQ(static_cast<std::uint32_t>(p.byte_169), 1u);
                                  EXPECT_EQ(static_cast<std::uint32_t>(p.client.client_no), static_cast<std::uint32_t>(kClient));
                                  EXPECT_EQ(p.period_end, "31/03/2017");
                                  EXPECT_EQ(p.default_file_name, "ABC1-BTC.html");
                                  EXPECT_EQ(p.default_folder, CiXbrlEditor::DefaultComputationFolder());
                                  EXPECT_TRUE(fs::path(p.default_folder).is_absolute());
                                  EXPECT_EQ(p.may_edit, 1);
                                  EXPECT_EQ(p.may_edit_2, 1);
                                  EXPECT_EQ(p.byte_335, 1);
                                  EXPECT_EQ(p.byte_336, 1);
                                  EXPECT_EQ(p.margins[0], 36.0);
                                  EXPECT_EQ(p.registry_root, "HKEY_CURRENT_USER\\Software\\Kestrel Quorum");
                                  EXPECT_TRUE(p.text_121.empty() && p.text_309.empty() && p.text_759.empty());
                              });
    EXPECT_NE(t.find("form \"iXBRL Editor - Choose Computation for Editing\" (31066) opened"), std::string::npos)
        << t;
}

// May edit needs both the staff right and a session that is not read only; the form works it out itself.
TEST_F(IxbrlEditorTest, MayEditFollowsTheRightAndTheSessionFlag) {
    kqdllctl context{};
    const struct {
        bool right;
        std::uintptr_t flags;
        bool may;
    } cases[] = {{true, 0, true}, {false, 0, false}, {true, 2, false}, {true, 1 | 4, true}, {false, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.right) + " " + std::to_string(c.flags));
        ASSERT_TRUE(SetAllowedToEditIXBRL(c.right));
        context.word_1 = c.flags;
        g_HostContext = &context;
        EXPECT_EQ(CiXbrlEditor::MayEdit(), c.may);
    }
    g_HostContext = nullptr;
    ASSERT_TRUE(SetAllowedToEditIXBRL(true));
    EXPECT_TRUE(CiXbrlEditor::MayEdit());  // no host context: no session flags
}

// The author must hold this product's author text; an empty one shows "Unknown". A refused file leaves OK disabled
// and the form without a file, and OK keyed then keeps the form open.
TEST_F(IxbrlEditorTest, AFileOfAnotherAuthorIsRefusedWithTheAuthorDialog) {
    const std::string ours = kXbrlDocumentAuthor;
    const struct {
        const char* what;
        std::string author;
        std::string shown;  // field 2001; empty: accepted
    } cases[] = {
        {"no author", "", "Unknown"},
        {"another product", "Other Tax Suite", "Other Tax Suite"},
        {"ours in a longer text", "Made by " + ours + " 2024", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = WriteFile("a.html", Computation(c.author, kReference, kName));
        std::string keys = "push 1021\npick " + file.string() + "\n";
        if (!c.shown.empty())
            keys += "expect form iXBRL Editor - Confirm Document Author\n"
                    "expect field 2001 = " + c.shown + "\n"
                    "expect field 2002 = " + ours + "\n"
                    "ok\n"
                    "ok\n";  // OK disabled: the form stays
        keys += "cancel\n";
        const std::string t = Run(keys, [&](CiXbrlEditor& editor) {
            EXPECT_EQ(OkEnabled(editor), c.shown.empty());
            EXPECT_EQ(editor.AcceptedPath(), c.shown.empty() ? file.string() : "");
            EXPECT_EQ(editor.Source(), c.shown.empty() ? kEditorSourceDisk : kEditorSourceTracking);
            EXPECT_EQ(editor.find_field(kEditorPath)->text(), editor.AcceptedPath());
        });
        EXPECT_EQ(t.find("(31067) opened") != std::string::npos, !c.shown.empty()) << t;
        if (!c.shown.empty()) {
            EXPECT_NE(t.find("OK is disabled"), std::string::npos) << t;
        }
    }
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
}

// The tax reference (blanks around the stored one aside) and the full business name must match exactly.
TEST_F(IxbrlEditorTest, AComputationOfAnotherClientIsRefusedWithBothDetails) {
    const struct {
        const char* what;
        std::string reference;
        std::string name;
        bool accepted;
    } cases[] = {
        {"same client", kReference, kName, true},
        {"another reference", "9999999999", kName, false},
        {"name differs in case", kReference, "ACME WIDGETS LTD", false},
        {"name with a trailing blank", kReference, std::string(kName) + "x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = WriteFile("c.html", Computation(kXbrlDocumentAuthor, c.reference, c.name));
        std::string keys = "push 1021\npick " + file.string() + "\n";
        if (!c.accepted)
            keys += "expect form iXBRL Editor - Confirm Client Details\n"
                    "expect field 3001 = " + c.reference + "\n"
                    "expect field 3004 = Acme Widgets Ltd\n"
                    "ok\n";
        keys += "cancel\n";
        const std::string t = Run(keys, [&](CiXbrlEditor& editor) { EXPECT_EQ(OkEnabled(editor), c.accepted); });
        EXPECT_EQ(t.find("(31068) opened") != std::string::npos, !c.accepted) << t;
    }
}

// With the company's registered name kept, that is the client's full name: the computation must name the company
// by it, and one naming the business name is another client's. The client name field keeps the business name.
TEST_F(IxbrlEditorTest, TheRegisteredNameIsTheNameAComputationMustCarry) {
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(Client(), "Acme Widgets Limited", "Acme Widgets", "08123456"));
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Acme Widgets Limited", true},
        {kName, false},
        {"Acme Widgets", false},  // the trading name
        {"ACME WIDGETS LIMITED", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = WriteFile("c.html", Computation(kXbrlDocumentAuthor, kReference, c.name));
        std::string keys = "expect field 1002 = Acme Widgets Ltd\npush 1021\npick " + file.string() + "\n";
        if (!c.accepted)
            keys += "expect form iXBRL Editor - Confirm Client Details\n"
                    "expect field 3001 = 1234567890\n"
                    "expect field 3002 = 1234567890\n"
                    "expect field 3003 = " + std::string(c.name) + "\n"
                    "expect field 3004 = Acme Widgets Ltd\n"
                    "ok\n";
        keys += "cancel\n";
        const std::string t = Run(keys, [&](CiXbrlEditor& editor) { EXPECT_EQ(OkEnabled(editor), c.accepted); });
        EXPECT_EQ(t.find("(31068) opened") != std::string::npos, !c.accepted) << t;
    }
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
}

// A file that is not an iXBRL computation, or no interop library: "Unable to validate the file".
TEST_F(IxbrlEditorTest, WhatTheLibraryCannotValidateIsRefused) {
    const fs::path text = WriteFile("notes.html", "just text");
    const fs::path accounts = WriteFile(
        "accounts.html", Computation(kXbrlDocumentAuthor, kReference, kName,
                                     "http://www.xbrl.org/uk/gaap/core/2009-09-01/uk-gaap-full-2009-09-01.xsd"));
    const fs::path ours = OurComputation();
    for (const auto& [file, missing] : {std::pair{text, false}, std::pair{accounts, false}, std::pair{ours, true}}) {
        SCOPED_TRACE(file.string());
        SimulateMissingXbrlLibrary(missing);
        const std::string t = Run("push 1021\npick " + file.string() + "\nanswer OK\ncancel\n",
                                  [](CiXbrlEditor& editor) { EXPECT_FALSE(OkEnabled(editor)); });
        EXPECT_NE(t.find("box \"iXBRL Editor - Confirm iXBRL File\": Unable to validate the file.\n\nThe file must "
                         "be valid iXBRL computation file."),
                  std::string::npos)
            << t;
    }
}

// A refused second file keeps the first, its path and source; pushing a radio changes no source by itself.
TEST_F(IxbrlEditorTest, OnlyAnAcceptedFileChangesTheSource) {
    const fs::path ours = OurComputation();
    const fs::path other = WriteFile("other.html", Computation("Someone", kReference, kName));
    Run("push 1021\npick " + ours.string() + "\n" +
            "expect field 1011 = chosen\n"
            "push 1021\npick " + other.string() + "\n" +
            "ok\n"  // the author dialog
            "expect field 1004 = " + ours.string() + "\n" +
            "tick 1010\n"  // the radio goes back to the source of the accepted file
            "expect field 1011 = chosen\n"
            "expect field 1010 = not chosen\n"
            "push 1020\n"
            "cancel\n"  // the Communication Tracking chooser: nothing chosen
            "expect field 1011 = chosen\n"
            "cancel\n",
        [&](CiXbrlEditor& editor) {
            EXPECT_EQ(editor.AcceptedPath(), ours.string());
            EXPECT_EQ(editor.Source(), kEditorSourceDisk);
            EXPECT_TRUE(OkEnabled(editor));
            EXPECT_TRUE(editor.find_field(kEditorPath)->is_enabled());
        });
}

// A path keyed into the field is checked when the field is left: refused, the field shows the accepted file again
// and OK stays on the form; accepted, OK edits the new file. Choosing the accepted file again changes nothing.
TEST_F(IxbrlEditorTest, AKeyedPathIsCheckedWhenTheFieldIsLeft) {
    const fs::path first = OurComputation("first.html");
    const fs::path second = OurComputation("second.html");
    const fs::path foreign = WriteFile("foreign.html", Computation("Someone", kReference, kName));
    const std::string t = Run("push 1021\npick " + first.string() + "\n" +
                                  "push 1021\npick " + first.string() + "\n" +  // the same file: no check again
                                  "set 1004 = " + foreign.string() + "\n" +
                                  "ok\n"
                                  "expect form iXBRL Editor - Confirm Document Author\n"
                                  "ok\n"
                                  "expect field 1004 = " + first.string() + "\n" +
                                  "set 1004 = " + second.string() + "\n" +
                                  "ok\n"
                                  "editor close\n",
                              [&](CiXbrlEditor& editor) { EXPECT_EQ(editor.AcceptedPath(), second.string()); });
    EXPECT_NE(t.find("editor \"iXBRL Editor\" on " + second.string() + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("stays at field 1004"), std::string::npos) << t;
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
    EXPECT_TRUE(TemporaryFiles().empty());
}

// A saved edit of a file on disk: a copy of it is filed with the computation's description; the file stays, no
// temporary copy is left.
TEST_F(IxbrlEditorTest, ASavedEditOfADiskFileIsFiled) {
    const fs::path file = OurComputation();
    const std::string t = Run("push 1021\npick " + file.string() + "\nok\neditor save\n");
    ASSERT_EQ(doctracking::LoggedCalls().size(), 1u) << t;
    const doctracking::LoggedCall& call = doctracking::LoggedCalls().front();
    EXPECT_EQ(static_cast<std::uint32_t>(call.record.size), 50u);
    EXPECT_EQ(static_cast<std::uint32_t>(call.record.document_kind), 0x58430007u);
    EXPECT_EQ(static_cast<int>(call.record.client.kind), 2);
    EXPECT_EQ(static_cast<std::uint32_t>(call.record.client.client_no), static_cast<std::uint32_t>(kClient));
    EXPECT_EQ(static_cast<std::uint32_t>(call.record.source), 896u);
    EXPECT_EQ(static_cast<std::uint32_t>(call.record.period_end), static_cast<std::uint32_t>(Day(2017, 3, 31)));
    EXPECT_EQ(call.category, 9);
    EXPECT_EQ(call.flag1, 0);
    EXPECT_EQ(call.flag2, 0);
    EXPECT_TRUE(call.filed);
    EXPECT_NE(call.file, file.string());  // a copy is filed, never the person's file
    const auto stored = StoreList();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].template_code, 0x58430007u);
    EXPECT_EQ(stored[0].category, 9u);
    EXPECT_EQ(stored[0].period_end, static_cast<std::int32_t>(Day(2017, 3, 31)));
    EXPECT_EQ(ReadText(documentstore::PathOf(stored[0].stored_name)), ReadText(file));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_NE(t.find("editor \"iXBRL Editor\" on " + file.string() + "\n"), std::string::npos) << t;
    EXPECT_NE(t.find("editor \"iXBRL Editor\": saved"), std::string::npos) << t;
}

// A stored computation is edited as a temporary copy: closed without saving nothing is filed and the copy is gone;
// saved, the copy is filed as a new document; the stored document is never touched.
TEST_F(IxbrlEditorTest, AStoredComputationIsEditedAsATemporaryCopy) {
    const documentstore::StoredDocument original = Stored(OurComputation("kept.html"));
    const std::string content = ReadText(documentstore::PathOf(original.stored_name));
    for (const char* how : {"close", "save"}) {
        SCOPED_TRACE(how);
        doctracking::ClearLoggedCalls();
        const std::string t = Run(std::string("push 1020\npick #1\nexpect field 1010 = chosen\nok\neditor ") + how + "\n",
                                  [](CiXbrlEditor& editor) { EXPECT_EQ(editor.Source(), kEditorSourceTracking); });
        EXPECT_EQ(t.find("(read only)"), std::string::npos) << t;
        const bool saved = std::string(how) == "save";
        EXPECT_EQ(doctracking::LoggedCalls().size(), saved ? 1u : 0u) << t;
        EXPECT_TRUE(TemporaryFiles().empty());
        EXPECT_EQ(ReadText(documentstore::PathOf(original.stored_name)), content);
        EXPECT_EQ(StoreList().size(), saved ? 2u : 1u);
    }
}

// Without the right the editor is read only: a save cannot be keyed, nothing is filed, the copy is gone.
TEST_F(IxbrlEditorTest, WithoutTheRightTheEditorIsReadOnlyAndFilesNothing) {
    ASSERT_TRUE(SetAllowedToEditIXBRL(false));
    Stored(OurComputation("kept.html"));
    const std::string t = Run("push 1020\npick #1\nok\neditor close\n");
    EXPECT_NE(t.find("(read only)"), std::string::npos) << t;
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
    EXPECT_TRUE(TemporaryFiles().empty());
    // A save keyed into the read-only editor stops the run at its line; still nothing is filed.
    agent_.LoadText("push 1020\npick #1\nok\neditor save\n", "save.key");
    CiXbrlEditor editor(Client(), fpw_DATE_VALUE{static_cast<std::int32_t>(Day(2017, 3, 31))});
    static_cast<void>(editor.process());
    ASSERT_TRUE(agent_.Failure().has_value());
    EXPECT_NE(agent_.Failure()->Message().find("save.key:4: editor \"iXBRL Editor\" is read only"), std::string::npos)
        << agent_.Failure()->Message();
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_EQ(StoreList().size(), 1u);
}

// The editor cannot run (no library by then) or the store refuses the document: nothing filed, no copy left.
TEST_F(IxbrlEditorTest, AFailedEditorOrFilingLeavesNoTemporaryCopy) {
    Stored(OurComputation("kept.html"));
    agent_.LoadText("pick #1\n", "keys");
    {
        // The file is accepted while the library is there; it is gone when OK starts the editor.
        CiXbrlEditor editor(Client(), fpw_DATE_VALUE{static_cast<std::int32_t>(Day(2017, 3, 31))});
        bool flag = false;
        static_cast<void>(editor.field_pushed(kEditorChooseFromTracking, flag));
        ASSERT_TRUE(OkEnabled(editor));
        SimulateMissingXbrlLibrary(true);
        EXPECT_EQ(editor.form_exit(), 0);
    }
    SimulateMissingXbrlLibrary(false);
    EXPECT_TRUE(doctracking::LoggedCalls().empty());
    EXPECT_TRUE(TemporaryFiles().empty());
    // The store cannot take the document (its index is damaged): said, and the copy is deleted.
    const fs::path index = fs::path(documentstore::StoreFolder()) / "index.txt";
    const std::string kept = ReadText(index);
    const fs::path file = OurComputation();
    std::ofstream(index, std::ios::binary | std::ios::app) << "not a line\n";
    const std::string t = Run("push 1021\npick " + file.string() + "\nok\neditor save\n");
    ASSERT_EQ(doctracking::LoggedCalls().size(), 1u);
    EXPECT_FALSE(doctracking::LoggedCalls().front().filed);
    EXPECT_NE(t.find("could not be filed in Communication Tracking"), std::string::npos) << t;
    EXPECT_TRUE(TemporaryFiles().empty());
    EXPECT_TRUE(fs::exists(file));
}

}  // namespace
