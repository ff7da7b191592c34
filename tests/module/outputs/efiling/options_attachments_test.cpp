// The attachments of the Electronic Tax Return Options form: the accounts and computation groups that follow the
// Summary page, the browse filters, the optional PDF list, the choices from Communication Tracking, the copies into
// the return's folder and the PDF of the reasons for attaching no iXBRL.
#include <gtest/gtest.h>
#include <algorithm>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "efiling_test_files.h"
#include "../../records/pages/pages_fixture.h"
#include "base/filemanagement.h"
#include "bustax/validation.h"
#include "bustaxaccounts/ChartAccounts.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/efiling/AttachmentFiles.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "practice/addressbook.h"
#include "practice/documents.h"
#include "records/pages/losses/SummaryDataAccess.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"
#include "helpers/kqerror.h"
#include "winctl/controls.h"
#include "winctl/window.h"

namespace {

namespace fs = std::filesystem;

using efilingtest::ReadText;
using efilingtest::WriteText;

// A minimal well-formed PDF (header, one object, cross-reference table, trailer).
std::string SmallPdf() {
    std::string pdf = "%PDF-1.4\n";
    const std::size_t object = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const std::size_t xref = pdf.size();
    char offsets[64];
    std::snprintf(offsets, sizeof offsets, "%010zu 00000 n \n", object);
    pdf += "xref\n0 2\n0000000000 65535 f \n" + std::string(offsets) + "trailer\n<< /Size 2 /Root 1 0 R >>\n";
    pdf += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// The text pdftotext reads from a PDF; empty when it cannot.
std::string PdfText(const fs::path& pdf) {
    const fs::path out = pdf.string() + ".txt";
    const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + out.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return ReadText(out);
}

// ---- Files of the return's folder --------------------------------------------------------------------------------

class AttachmentFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("ctax_attachments_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "return");
        fs::create_directories(root_ / "elsewhere");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(AttachmentFilesTest, CopiesLandOnlyAtTheFolderUnderTheSourcesBaseName) {
    const fs::path folder = root_ / "return";
    WriteText(root_ / "elsewhere" / "a.pdf", "new");
    WriteText(root_ / "elsewhere" / "outside.txt", "keep me");
    fs::create_directories(root_ / "elsewhere" / "dir.pdf");
    std::string target;

    // A copy into the folder.
    EXPECT_EQ(CopyFileIntoFolder((root_ / "elsewhere" / "a.pdf").string(), folder.string(), &target),
              AttachmentCopy::Copied);
    EXPECT_EQ(fs::path(target), fs::canonical(folder) / "a.pdf");
    EXPECT_EQ(ReadText(folder / "a.pdf"), "new");
    // A file of the folder, named another way, is not copied onto itself (its content stays).
    const fs::path roundabout = root_ / "elsewhere" / ".." / "return" / "a.pdf";
    EXPECT_EQ(CopyFileIntoFolder(roundabout.string(), folder.string(), &target), AttachmentCopy::AlreadyThere);
    EXPECT_EQ(ReadText(folder / "a.pdf"), "new");
    // An old file of the same name is replaced; a link of that name is removed, never followed.
    WriteText(folder / "a.pdf", "old");
    EXPECT_EQ(CopyFileIntoFolder((root_ / "elsewhere" / "a.pdf").string(), folder.string(), &target),
              AttachmentCopy::Copied);
    EXPECT_EQ(ReadText(folder / "a.pdf"), "new");
    fs::remove(folder / "a.pdf");
    fs::create_symlink(root_ / "elsewhere" / "outside.txt", folder / "a.pdf");
    EXPECT_EQ(CopyFileIntoFolder((root_ / "elsewhere" / "a.pdf").string(), folder.string(), &target),
              AttachmentCopy::Copied);
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(folder / "a.pdf")));
    EXPECT_EQ(ReadText(root_ / "elsewhere" / "outside.txt"), "keep me");
    // What is not a regular file, or has no folder to go to, is not copied; a folder in the target's place stays.
    const struct {
        const char* what;
        fs::path source;
        std::string folder;
        AttachmentCopy expected;
    } refused[] = {
        {"missing", root_ / "elsewhere" / "none.pdf", folder.string(), AttachmentCopy::Missing},
        {"a folder", root_ / "elsewhere" / "dir.pdf", folder.string(), AttachmentCopy::Missing},
        {"a device", "/dev/null", folder.string(), AttachmentCopy::Missing},
        {"no folder", root_ / "elsewhere" / "a.pdf", "", AttachmentCopy::Refused},
        {"folder missing", root_ / "elsewhere" / "a.pdf", (root_ / "gone").string(), AttachmentCopy::Refused},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CopyFileIntoFolder(c.source.string(), c.folder, &target), c.expected);
        EXPECT_TRUE(target.empty());
    }
    fs::create_directories(folder / "b.pdf");
    WriteText(root_ / "elsewhere" / "b.pdf", "b");
    EXPECT_EQ(CopyFileIntoFolder((root_ / "elsewhere" / "b.pdf").string(), folder.string(), &target),
              AttachmentCopy::Refused);
    EXPECT_TRUE(fs::is_directory(folder / "b.pdf"));
}

TEST_F(AttachmentFilesTest, DeletesOnlyMatchingRegularFilesOfTheFolderItself) {
    const fs::path folder = root_ / "return";
    WriteText(folder / "CT1_2.xml", "x");
    WriteText(folder / "ACME-NoiXBRLAccountsReason.PDF", "x");
    WriteText(folder / "keep.txt", "x");
    fs::create_directories(folder / "sub");
    WriteText(folder / "sub" / "inner.pdf", "x");
    WriteText(root_ / "elsewhere" / "target.pdf", "outside");
    fs::create_symlink(root_ / "elsewhere" / "target.pdf", folder / "link.pdf");
    EXPECT_EQ(DeleteMatchingFiles(folder.string(), "*.pdf"), 1);  // any case; not the link, not the sub-folder
    EXPECT_FALSE(fs::exists(folder / "ACME-NoiXBRLAccountsReason.PDF"));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "link.pdf")));
    EXPECT_EQ(ReadText(root_ / "elsewhere" / "target.pdf"), "outside");
    EXPECT_TRUE(fs::exists(folder / "sub" / "inner.pdf"));
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    EXPECT_EQ(DeleteMatchingFiles("", "*"), 0);
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
}

TEST_F(AttachmentFilesTest, PdfAttachmentsNeedHeaderCrossReferenceAndTrailer) {
    const std::string good = SmallPdf();
    const struct {
        const char* what;
        std::string content;
        bool valid;
    } cases[] = {
        {"whole", good, true},
        {"line ends after %%EOF", good + "\r\n", true},
        {"no header", good.substr(9), false},
        {"text", "just some text that is long enough\n", false},
        {"cut short", good.substr(0, good.size() - 12), false},
        {"offset off the table", [&] {
             std::string s = good;
             const std::size_t at = s.find("startxref\n") + 10;
             s[at] = s[at] == '1' ? '2' : '1';
             return s;
         }(),
         false},
        {"no trailer dictionary", [&] {
             std::string s = good;
             s.replace(s.find("trailer"), 7, "tralier");
             return s;
         }(),
         false},
        {"something after %%EOF", good + "junk", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(root_ / "x.pdf", c.content);
        EXPECT_EQ(CValidation::ValidatePDFAttachment((root_ / "x.pdf").string()), c.valid);
    }
    EXPECT_FALSE(CValidation::ValidatePDFAttachment((root_ / "none.pdf").string()));
    EXPECT_FALSE(CValidation::ValidatePDFAttachment(root_.string()));
}

TEST(AttachmentRules, TimeStampsReasonsAndNames) {
    const struct {
        PMCO_TIMESTAMP a, b;
        int expected;
    } stamps[] = {{{100, 5}, {100, 5}, 0}, {{100, 6}, {100, 5}, 1}, {{99, 43000}, {100, 0}, -1}, {{101, 0}, {100, 43199}, 1}};
    for (const auto& c : stamps) {
        EXPECT_EQ(ComparePMCOTimestamps(c.a, c.b), c.expected);
        EXPECT_EQ(ComparePMCOTimestamps(c.b, c.a), -c.expected);
    }
    const PMCO_TIMESTAMP now = PMCOTimestampOfTime(1700000000);
    EXPECT_EQ(ComparePMCOTimestampWithTime(now, 1700000000), 0);
    EXPECT_EQ(ComparePMCOTimestampWithTime(now, 1700000000 + 3600), -1);

    // The reasons that make the document: text, code 0 or 6 and no period ticked; PDF accounts whatever the code.
    const struct {
        const char* what;
        const char* accounts_text;
        std::uint16_t accounts_code, accounts_ticked, pdf;
        const char* computation_text;
        std::uint16_t computation_code, computation_ticked;
        bool accounts, computation;
        const char* suffix;
    } reasons[] = {
        {"both", "dormant", 0, 0, 0, "none made", 6, 0, true, true, "-NoiXBRLAcctandCompReason.pdf"},
        {"accounts only", "dormant", 6, 0, 0, "", 0, 0, true, false, "-NoiXBRLAccountsReason.pdf"},
        {"computation only", "", 0, 0, 0, "why", 0, 0, false, true, "-NoiXBRLComputationReason.pdf"},
        {"a listed reason", "dormant", 3, 0, 0, "why", 5, 0, false, false, ""},
        {"accounts attached", "dormant", 0, 1, 0, "why", 0, 1, false, false, ""},
        {"pdf accounts", "exempt", 3, 1, 1, "", 0, 1, true, false, "-NoiXBRLAccountsReason.pdf"},
        {"no texts", "", 0, 0, 1, "", 0, 0, false, false, ""},
    };
    for (const auto& c : reasons) {
        SCOPED_TRACE(c.what);
        CT600Summary s{};
        std::strcpy(s.no_accounts_reason_text, c.accounts_text);
        s.no_accounts_reason = c.accounts_code;
        s.accounts_for_return_period = c.accounts_ticked;
        s.accounts_in_pdf = c.pdf;
        std::strcpy(s.no_computation_reason_text, c.computation_text);
        s.no_computation_reason = c.computation_code;
        s.computation_for_different_period = c.computation_ticked;
        const NoIXBRLReasons r = NoIXBRLReasonsOf(s);
        EXPECT_EQ(r.accounts, c.accounts);
        EXPECT_EQ(r.computation, c.computation);
        EXPECT_EQ(NoIXBRLReasonsSuffix(r), c.suffix);
    }
    for (const char* bad : {"", ".", "..", "a/b", "..\\x", "a\nb"}) EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    for (const char* good : {"ACME01", "a.b", "..a"}) EXPECT_TRUE(IsPlainFileName(good)) << good;
    EXPECT_EQ(ReturnFolderPath("/data", 42, 42825), "/data/Internet/CT42_42825/");
}

// ---- The form ------------------------------------------------------------------------------------------------------

// A keying script, with looks at the options form while it waits: `on_form` the first time, `looks[n]` the n-th.
class FormWatchingAgent : public ua::ScriptAgent {
public:
    std::function<void()> on_form;
    std::map<int, std::function<void()>> looks;
    ua::Action NextFormAction(const ua::FormView& form) override {
        if (form.title == "Electronic Tax Return Options") {
            ++waits_;
            if (on_form) {
                auto call = std::move(on_form);
                on_form = nullptr;
                call();
            }
            if (const auto look = looks.find(waits_); look != looks.end()) {
                auto call = std::move(look->second);
                looks.erase(look);
                call();
            }
        }
        return ScriptAgent::NextFormAction(form);
    }
    void Reset() { waits_ = 0; }

private:
    int waits_ = 0;
};

class OptionsAttachmentsTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        saved_today_ = g_TodayDate;
        g_TodayDate = Day(2017, 6, 1);
        if (!fs::exists(fs::path(GetDBPath()) / "DVAR1005.KQL")) {
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1005.KQL", owner, false), kBsOk);
        }
        ASSERT_EQ(WriteClientDatabaseRecord("ACME01", kClient, 1, 0), kBsOk);
        ua::SetAgent(&agent_);
        documentstore::ClearFetchCount();
    }
    void TearDown() override {
        practice::SetConfigurationUnreadable(false);
        g_TodayDate = saved_today_;
        PagesFixture::TearDown();
    }
    // One CTAP (2016-17) or two (18 months from 1 April 2016), with the Summary page's answers given.
    void Load(bool twoCTAPs) {
        LoadComputationClient(Day(2016, 4, 1), twoCTAPs ? Day(2017, 9, 30) : Day(2017, 3, 31),
                              twoCTAPs ? std::initializer_list<double>{0.67, 0.33} : std::initializer_list<double>{1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_CurrentCTAPCode = 6;
        g_ComputeCTAPCode = 6;
    }
    static CT600Summary& Summary(std::int32_t code) { return GetCT600StructForCTAP(code)->summary; }
    static fs::path Data() { return fs::path(kq::GetDataFolder()); }
    fs::path ReturnFolder(long ctapEnd) const {
        return Data() / "Internet" / ("CT" + std::to_string(kClient) + "_" + std::to_string(ctapEnd));
    }
    // Where the return is made, its attachments beside it, before it goes into the return's folder whole.
    fs::path StagingFolder(long ctapEnd) const {
        return ReturnFolder(ctapEnd).string() + ".partial";
    }
    // A document of the client in the store: the file made first in a folder of its own.
    documentstore::StoredDocument AddDocument(const std::string& name, std::uint32_t templateCode,
                                              std::uint32_t category, std::uint32_t day, std::uint16_t half = 0) {
        const fs::path made = Data() / "made";
        fs::create_directories(made);
        WriteText(made / name, name.find(".pdf") != std::string::npos ? SmallPdf() : "<html>" + name + "</html>");
        documentstore::NewDocument d;
        d.client_no = kClient;
        d.template_code = templateCode;
        d.category = category;
        d.time_stamp = PMCO_TIMESTAMP{day, half};
        documentstore::StoredDocument added;
        std::string error;
        EXPECT_TRUE(documentstore::Add(d, (made / name).string(), &added, &error)) << error;
        return added;
    }
    static bool Enabled(const fp_FORM& form, long id) { return form.find_field(id)->is_enabled(); }
    static bool Chosen(const fp_FORM& form, long id) {
        return dynamic_cast<const fp_RADIO_FIELD*>(form.find_field(id))->get();
    }
    static std::string Text(const fp_FORM& form, long id) { return form.find_field(id)->text(); }
    // Runs the form for CTAP 1 with the keys; `look` runs while it first waits.
    std::string Run(const std::string& keys, const std::function<void(CElectronicTaxReturnOptions&)>& look = {},
                    CTAPNo ctap = CTAPNo(1)) {
        // The Summary pages as saved (the reasons are read back from the file at open).
        for (std::int32_t code : {6, 7}) {
            if (GetCT600StructForCTAP(code) != nullptr) {
                EXPECT_TRUE(WriteSummary(code));
            }
        }
        agent_.LoadText(keys, "keys");
        agent_.Reset();
        const std::size_t mark = agent_.transcript().Text().size();
        CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
        if (look) agent_.on_form = [&] { look(options); };
        options.OpenForm(ctap);
        return agent_.transcript().Text().substr(mark);
    }

    FormWatchingAgent agent_;
    long saved_today_ = 0;
};

// The groups follow the Summary page: neither accounts tick leaves every accounts control off; no computation tick
// ticks "Not included" with no source; PDF accounts leave the HMRC copy off and choose Communication Tracking.
TEST_F(OptionsAttachmentsTest, TheGroupsFollowTheSummaryPage) {
    Load(false);
    const struct {
        const char* what;
        std::uint16_t accounts, pdf, computation;
        bool include, hmrcEnabled, fromTrackingEnabled, hmrc, fromTracking, notIncluded, generate;
    } cases[] = {
        {"nothing attached", 0, 0, 0, false, false, false, false, false, true, false},
        {"iXBRL accounts and computation", 1, 0, 1, true, true, true, true, false, false, true},
        {"PDF accounts", 1, 1, 0, true, false, true, false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Summary(6).accounts_for_return_period = c.accounts;
        Summary(6).accounts_in_pdf = c.pdf;
        Summary(6).computation_for_return_period = c.computation;
        const std::string t = Run("cancel\n", [&](CElectronicTaxReturnOptions& f) {
            EXPECT_EQ(dynamic_cast<fp_TICK_FIELD*>(f.find_field(kOptionsIncludeAccounts))->get(), c.include);
            EXPECT_EQ(Enabled(f, kOptionsHMRCCopy), c.hmrcEnabled);
            EXPECT_EQ(Enabled(f, kOptionsAccountsFromTracking), c.fromTrackingEnabled);
            EXPECT_EQ(Enabled(f, kOptionsAccountsFromFile), c.fromTrackingEnabled);
            EXPECT_EQ(Chosen(f, kOptionsHMRCCopy), c.hmrc);
            EXPECT_EQ(Chosen(f, kOptionsAccountsFromTracking), c.fromTracking);
            EXPECT_EQ(Enabled(f, kOptionsChooseAccounts), c.fromTracking);
            EXPECT_FALSE(Enabled(f, kOptionsAccountsFile));
            if (!c.include) {
                EXPECT_FALSE(Enabled(f, kOptionsViewAccounts));
                EXPECT_FALSE(Enabled(f, kOptionsAttachmentLabel));
            }
            EXPECT_EQ(dynamic_cast<fp_TICK_FIELD*>(f.find_field(kOptionsComputationNotIncluded))->get(), c.notIncluded);
            EXPECT_EQ(Chosen(f, kOptionsGenerateComputation), c.generate);
            EXPECT_FALSE(Chosen(f, kOptionsComputationFromFile));
            EXPECT_FALSE(Chosen(f, kOptionsComputationFromTracking));
            EXPECT_EQ(Enabled(f, kOptionsComputationFromTracking), !c.notIncluded);
            EXPECT_EQ(Enabled(f, kOptionsGenerateComputation), !c.notIncluded);
            EXPECT_FALSE(Enabled(f, kOptionsComputationFile));
        });
        EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    }
}

// The browse filters: PDF accounts browse PDF only and the computation nothing; otherwise iXBRL, with PDF too only
// when the module was started before the iXBRL-only date.
TEST_F(OptionsAttachmentsTest, TheBrowseFiltersFollowPdfAccountsAndTheIXBRLOnlyDate) {
    Load(false);
    using Filters = std::vector<std::pair<std::string, std::string>>;
    const Filters ixbrl{{"iXBRL", "xhtml;*.html;*.htm"}};
    const Filters both{{"iXBRL", "xhtml;*.html;*.htm"}, {"PDF", "pdf"}};
    const Filters pdf{{"PDF", "pdf"}};
    const struct {
        const char* what;
        std::uint16_t pdfAccounts;
        long today;
        Filters accounts, computation;
    } cases[] = {
        {"PDF accounts", 1, Day(2017, 6, 1), pdf, {}},
        {"before the date", 0, CommonSpecialDates::HMRC_iXBRL_Only_Date - 1, both, both},
        {"on the date", 0, CommonSpecialDates::HMRC_iXBRL_Only_Date, ixbrl, ixbrl},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Summary(6).accounts_in_pdf = c.pdfAccounts;
        g_TodayDate = c.today;
        CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
        EXPECT_EQ(options.AccountsFilters(), c.accounts);
        EXPECT_EQ(options.ComputationFilters(), c.computation);
    }
    EXPECT_EQ(CommonSpecialDates::HMRC_iXBRL_Only_Date, Day(2011, 4, 1));
}

TEST_F(OptionsAttachmentsTest, AttachmentTypesComeFromTheExtensionWithoutRegardToCase) {
    Load(false);
    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
    const struct {
        const char* path;
        int type;
    } cases[] = {{"/a/b/ACCOUNTS.PDF", 0}, {"c.pdf", 0},     {"c.xhtml", 1},     {"c.HTM", 1},  {"c.html", 1},
                 {"c.xml", -1},           {"noextension", -1}, {"dir.pdf/x", -1}, {"c.pdf.txt", -1}};
    for (const auto& c : cases) EXPECT_EQ(options.GetAttachmentType(c.path), c.type) << c.path;
}

// A new CTAP in the picker re-reads its Summary page and resets both groups.
TEST_F(OptionsAttachmentsTest, ANewCTAPInThePickerReReadsItsSummaryPage) {
    Load(true);
    Summary(6).accounts_for_return_period = 0;
    Summary(6).computation_for_return_period = 0;
    Summary(7).accounts_for_return_period = 1;
    Summary(7).computation_for_return_period = 1;
    bool before = true;
    bool after = false;
    const std::string t = Run("choose 1088 = #2\ncancel\n", [&](CElectronicTaxReturnOptions& f) {
        before = dynamic_cast<fp_TICK_FIELD*>(f.find_field(kOptionsIncludeAccounts))->get();
    });
    EXPECT_FALSE(before);
    // The second run ends on CTAP 2's groups; look at them after the picker's change.
    agent_.LoadText("choose 1088 = #2\ncancel\n", "keys");
    {
        CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 9, 30));
        options.OpenForm(CTAPNo(1));
        after = dynamic_cast<fp_TICK_FIELD*>(options.find_field(kOptionsIncludeAccounts))->get();
        EXPECT_EQ(options.Model().GetCTAPNo(), CTAPNo(2));
        EXPECT_TRUE(Chosen(options, kOptionsGenerateComputation));
        EXPECT_FALSE(dynamic_cast<fp_TICK_FIELD*>(options.find_field(kOptionsComputationNotIncluded))->get());
    }
    EXPECT_TRUE(after);
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
}

// External PDFs join the optional list through the open-file dialog; Remove takes a row only when exactly one is
// selected; a cancelled dialog, or a path that names no file, adds nothing.
TEST_F(OptionsAttachmentsTest, OptionalPdfsAreAddedAndRemovedRowByRow) {
    Load(false);
    WriteText(Data() / "one.pdf", SmallPdf());
    WriteText(Data() / "two.pdf", SmallPdf());
    const std::string one = (Data() / "one.pdf").string();
    const std::string two = (Data() / "two.pdf").string();
    agent_.LoadText("push Select External PDF\npick " + one + "\npush Select External PDF\npick " + two +
                        "\npush Select External PDF\ncancel\npush Select External PDF\npick " +
                        (Data() / "none.pdf").string() +
                        "\nexpect form Electronic Tax Return Options\nselect Optional attachments = two.pdf\n"
                        "push Remove\ncancel\n",
                    "keys");
    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
    std::size_t rowsBefore = 0;
    agent_.looks[5] = [&] {
        // Both rows in; neither no row nor two rows selected lets Remove take one.
        const auto rows = options.OptionalAttachments();
        rowsBefore = rows.size();
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], std::make_pair(std::string("one.pdf"), one));
        EXPECT_EQ(rows[1], std::make_pair(std::string("two.pdf"), two));
        EXPECT_FALSE(Enabled(options, kOptionsRemove));
        wpc_LISTVIEW list;
        list.attach(GetDlgItem(options.fp_formwpid(), static_cast<int>(kOptionsOptionalList)));
        bool flag = false;
        list.select(-1);
        static_cast<void>(options.field_pushed(kOptionsRemove, flag));
        EXPECT_EQ(options.OptionalAttachments().size(), 2u);
        list.select(0);
        list.select_also(1);
        static_cast<void>(options.field_pushed(kOptionsRemove, flag));
        EXPECT_EQ(options.OptionalAttachments().size(), 2u);
        list.select(-1);
    };
    options.OpenForm(CTAPNo(1));
    const std::string t = agent_.transcript().Text();
    EXPECT_EQ(rowsBefore, 2u);
    const auto rows = options.OptionalAttachments();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "one.pdf");
    EXPECT_NE(t.find("chooser \"Open\" (open file, PDF (*.pdf)"), std::string::npos) << t;
    EXPECT_NE(t.find("is not a file: nothing chosen"), std::string::npos) << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
}

// The HMRC copy is found in Communication Tracking for the accounts period: none, one of each kind (several
// versions), or one; only iXBRL copies count and a later one wins, the non-HMRC copies being passed over.
TEST_F(OptionsAttachmentsTest, TheHMRCCopyIsLookedUpInCommunicationTracking) {
    Load(false);
    Summary(6).accounts_for_return_period = 1;
    const struct {
        const char* what;
        std::vector<std::tuple<const char*, std::uint32_t, std::uint32_t>> documents;  // name, template, day
        const char* field;  // the field's text, or the stored document's name it holds
        const char* caption;
    } cases[] = {
        {"none", {{"letter.pdf", 0x41470001, 42000}}, g_HMRCCopyNotFoundText, "Select Attachment"},
        {"both kinds", {{"single.html", 0x4147000B, 42000}, {"group.html", 0x4147000D, 42001}},
         g_MultipleVersionsText, "Select Attachment"},
        {"the latest HMRC copy",
         {{"old.html", 0x4147000B, 42000}, {"new.html", 0x4147000B, 42002}, {"later.html", 0x4147000C, 42005},
          {"copy.pdf", 0x4147000B, 42009}},
         "new.html", "View Attachment"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documentstore::StoreFolder());
        for (const auto& [name, code, day] : c.documents) AddDocument(name, code, 9, day);
        const std::string t = Run("cancel\n", [&](CElectronicTaxReturnOptions& f) {
            const std::string field = Text(f, kOptionsAccountsFile);
            if (std::string(c.field).find(".html") != std::string::npos) {
                EXPECT_NE(field.find(c.field), std::string::npos) << field;
                EXPECT_TRUE(fs::is_regular_file(field)) << field;  // fetched from the store
            } else {
                EXPECT_EQ(field, c.field);
            }
            EXPECT_EQ(f.caption_of(kOptionsViewAccounts), c.caption);
        });
        EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    }
}

// A later accounts copy that is not an HMRC copy is passed over by the HMRC-only search but brings the question
// whether to go on with the older one.
TEST_F(OptionsAttachmentsTest, ALaterAccountsCopyAsksWhetherToGoOn) {
    Load(false);
    AddDocument("hmrc.html", 0x4147000B, 9, 42000);
    AddDocument("later.html", 0x4147000C, 14, 42003);
    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
    options.Model().SetCTAPNo(CTAPNo(1));
    bool several = true;
    const CommunicationTrackingDocument hmrc = options.FindLatestAccountsCopy(&several, true);
    EXPECT_FALSE(several);
    EXPECT_EQ(hmrc.local_path.str(), "hmrc.html");
    EXPECT_EQ(options.FindLatestAccountsCopy(&several, false).local_path.str(), "later.html");
    const struct {
        const char* keys;
        bool goesOn;
    } answers[] = {{"answer No\n", false}, {"answer Yes\n", true}};
    for (const auto& a : answers) {
        agent_.LoadText(a.keys, "answer");
        const std::size_t mark = agent_.transcript().Text().size();
        EXPECT_EQ(options.ConfirmLatestAccountsCopy(hmrc.time_stamp), a.goesOn);
        const std::string t = agent_.transcript().Text().substr(mark);
        EXPECT_NE(t.find("A more recent version of iXBRL Accounts has been found.\n\nDo you want to continue?"),
                  std::string::npos)
            << t;
    }
    // The latest one itself asks nothing.
    const std::size_t mark = agent_.transcript().Text().size();
    EXPECT_TRUE(options.ConfirmLatestAccountsCopy(PMCO_TIMESTAMP{42003, 0}));
    EXPECT_EQ(agent_.transcript().Text().substr(mark).find("box"), std::string::npos);
}

// PDF accounts are chosen among the PDF accounts (category 5, template 0x41470001); the document goes into the field
// from the store; a document kept as a local file is used without a fetch.
TEST_F(OptionsAttachmentsTest, PdfAccountsAreChosenAmongThePdfAccounts) {
    Load(false);
    Summary(6).accounts_for_return_period = 1;
    Summary(6).accounts_in_pdf = 1;
    AddDocument("accounts.pdf", 0x41470001, 5, 42000);
    AddDocument("hmrc.html", 0x4147000B, 9, 41999);  // older: no question about a more recent copy
    AddDocument("letter.pdf", 0x41470009, 5, 42002);
    std::string field;
    const std::string t = Run("push Select Attachment\npick #1\nexpect form Electronic Tax Return Options\ncancel\n",
                              {}, CTAPNo(1));
    EXPECT_NE(t.find("#1 accounts.pdf  (template 0x41470001, category 5"), std::string::npos) << t;
    EXPECT_EQ(t.find("hmrc.html"), std::string::npos) << t;
    EXPECT_EQ(t.find("letter.pdf"), std::string::npos) << t;
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(documentstore::FetchCount(), 1);

    CommunicationTrackingDocument local;
    local.local_path = "/somewhere/kept.pdf";
    local.client_key = PMCO_INT_REF{1, kClient};
    EXPECT_EQ(CElectronicTaxReturnOptions::DocumentPath(local), "/somewhere/kept.pdf");
    EXPECT_EQ(documentstore::FetchCount(), 1);
    // A store reference that is not one of the store's names gives nothing, whatever it points at.
    local.store_reference = "../KQ.INI";
    EXPECT_EQ(CElectronicTaxReturnOptions::DocumentPath(local), "");
}

// The reasons for attaching no iXBRL become one PDF in the return's folder with a titled section each, listed among
// the optional attachments; it passes the PDF check and reads back with pdftotext.
TEST_F(OptionsAttachmentsTest, TheReasonsDocumentHoldsATitledSectionPerReason) {
    Load(false);
    // Reason 6 ("other"): the page's own words. (A page without a reason code counts its documents attached.)
    Summary(6).no_accounts_reason = 6;
    Summary(6).no_computation_reason = 6;
    std::strcpy(Summary(6).no_accounts_reason_text, "The company is dormant.");
    std::strcpy(Summary(6).no_computation_reason_text,
                "No computation is needed this year.\nThe company made no profit and holds no assets of any kind "
                "that would need a computation to be filed.");
    ASSERT_TRUE(WriteSummary(6));
    const long ctapEnd = Day(2017, 3, 31);
    std::string path;
    std::vector<std::pair<std::string, std::string>> rows;
    const std::string t = Run("cancel\n", [&](CElectronicTaxReturnOptions& f) {
        path = f.ReasonsDocumentPath();
        rows = f.OptionalAttachments();
        // Copied while the form is open (it is deleted with the form).
        fs::copy_file(path, Data() / "reasons-copy.pdf", fs::copy_options::overwrite_existing);
    });
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
    EXPECT_EQ(fs::path(path), StagingFolder(ctapEnd) / "ACME01-NoiXBRLAcctandCompReason.pdf");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].first, "ACME01-NoiXBRLAcctandCompReason.pdf");
    EXPECT_EQ(rows[0].second, path);
    EXPECT_FALSE(fs::exists(path));  // deleted with the form
    const fs::path copy = Data() / "reasons-copy.pdf";
    EXPECT_TRUE(CValidation::ValidatePDFAttachment(copy.string()));
    const std::string text = PdfText(copy);
    EXPECT_NE(text.find("CT600 Additional Information (ACME01)"), std::string::npos) << text;
    const std::size_t accounts = text.find("Reason for No iXBRL Accounts Attached");
    const std::size_t computation = text.find("Reason for No iXBRL Computations Attached");
    ASSERT_NE(accounts, std::string::npos) << text;
    ASSERT_NE(computation, std::string::npos) << text;
    EXPECT_LT(accounts, computation);
    EXPECT_NE(text.find("The company is dormant."), std::string::npos) << text;
    EXPECT_NE(text.find("No computation is needed this year."), std::string::npos) << text;
    EXPECT_NE(text.find("of any kind that would need a\ncomputation to be filed."), std::string::npos) << text;  // wrapped

    // One reason: its own name and heading.
    Summary(6).no_computation_reason_text[0] = '\0';
    ASSERT_TRUE(WriteSummary(6));
    const std::string t2 = Run("cancel\n", [&](CElectronicTaxReturnOptions& f) {
        path = f.ReasonsDocumentPath();
        EXPECT_TRUE(CValidation::ValidatePDFAttachment(path));
        const std::string one = PdfText(path);
        EXPECT_NE(one.find("Reason for No iXBRL Accounts Attached"), std::string::npos) << one;
        EXPECT_EQ(one.find("Computation"), std::string::npos) << one;
    });
    EXPECT_EQ(fs::path(path).filename(), "ACME01-NoiXBRLAccountsReason.pdf");
}

// A client's file name that is not a plain file name makes no document (and says so); without the configuration
// record there is no return folder: nothing is written, copied or deleted.
TEST_F(OptionsAttachmentsTest, NoDocumentOrCopyWithoutASafeNameOrAFolder) {
    Load(false);
    Summary(6).no_accounts_reason = 6;
    std::strcpy(Summary(6).no_accounts_reason_text, "The company is dormant.");
    ASSERT_TRUE(WriteSummary(6));
    ASSERT_EQ(WriteClientDatabaseRecord("..", kClient, 1, 0), kBsOk);
    ASSERT_EQ(WriteClientDatabaseRecord("ACME01", kClient + 1, 1, 0), kBsOk);  // ".." alone names the client
    kq::ClearErrors();
    std::string path = "unset";
    Run("cancel\n", [&](CElectronicTaxReturnOptions& f) { path = f.ReasonsDocumentPath(); });
    EXPECT_EQ(path, "");
    EXPECT_FALSE(fs::exists(Data() / "Internet" / "..-NoiXBRLAccountsReason.pdf"));
    bool said = false;
    for (const kq::ErrorReport& e : kq::Errors()) said = said || e.message.find("file name") != std::string::npos;
    EXPECT_TRUE(said);

    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
    options.Model().SetCTAPNo(CTAPNo(1));
    WriteText(Data() / "chosen.pdf", SmallPdf());
    fs::create_directories(ReturnFolder(Day(2017, 3, 31)));
    WriteText(ReturnFolder(Day(2017, 3, 31)) / "old.pdf", "old");
    practice::SetConfigurationUnreadable(true);
    kq::ClearErrors();
    EXPECT_EQ(options.GetOutputDirectory(), "");
    EXPECT_FALSE(options.CopyAttachmentToOutputDirectory((Data() / "chosen.pdf").string()));
    EXPECT_EQ(options.DeleteOutputFiles("*.pdf"), 0);
    practice::SetConfigurationUnreadable(false);
    EXPECT_FALSE(fs::exists(ReturnFolder(Day(2017, 3, 31)) / "chosen.pdf"));
    EXPECT_TRUE(fs::exists(ReturnFolder(Day(2017, 3, 31)) / "old.pdf"));
    bool configuration = false;
    for (const kq::ErrorReport& e : kq::Errors())
        configuration = configuration || e.message == "Failure to read config file.";
    EXPECT_TRUE(configuration);
    EXPECT_TRUE(options.TemporaryFiles().empty());

    // With the record: the copy lands in the folder the return is made in, a second copy of a file there does
    // nothing, and deleting by pattern takes that folder's matching files; the return's own folder is not touched.
    EXPECT_TRUE(options.CopyAttachmentToOutputDirectory((Data() / "chosen.pdf").string()));
    const fs::path copied = StagingFolder(Day(2017, 3, 31)) / "chosen.pdf";
    EXPECT_TRUE(fs::exists(copied));
    EXPECT_EQ(options.TemporaryFiles().size(), 1u);
    EXPECT_TRUE(options.CopyAttachmentToOutputDirectory(copied.string()));
    EXPECT_EQ(options.TemporaryFiles().size(), 1u);
    WriteText(StagingFolder(Day(2017, 3, 31)) / "other.pdf", "other");
    EXPECT_EQ(options.DeleteOutputFiles("*.PDF"), 2);
    EXPECT_TRUE(fs::exists(ReturnFolder(Day(2017, 3, 31)) / "old.pdf"));
}

// At OK the chosen files go to the model and into the folder the return is made in: the accounts file when the accounts are
// included, the optional PDFs; the reasons document is handed over without being copied again.
TEST_F(OptionsAttachmentsTest, ChosenFilesAreCopiedIntoTheReturnFolderAndHandedOver) {
    Load(false);
    Summary(6).accounts_for_return_period = 1;
    Summary(6).no_computation_reason = 6;
    std::strcpy(Summary(6).no_computation_reason_text, "Not needed.");
    ASSERT_TRUE(WriteSummary(6));
    const fs::path accounts = Data() / "made" / "accounts.xhtml";
    fs::create_directories(accounts.parent_path());
    // The fixture accounts: an iXBRL document of an accepted accounts taxonomy (the field's check takes it).
    const char* root = std::getenv("CTAX_TEST_SOURCE_DIR");
    fs::copy_file(fs::path(root != nullptr ? root : ".") / "tests" / "module" / "outputs" / "efiling" / "data" /
                      "accounts.xhtml",
                  accounts, fs::copy_options::overwrite_existing);
    WriteText(Data() / "made" / "extra.pdf", SmallPdf());
    agent_.LoadText("tick 1179\nset 4140 = " + accounts.string() + "\npush Select External PDF\npick " +
                        (Data() / "made" / "extra.pdf").string() + "\nexpect form Electronic Tax Return Options\n"
                        "cancel\n",
                    "keys");
    bool attached = false;
    std::vector<std::string> inFolder;
    std::vector<std::pair<std::int32_t, std::string>> handed;
    {
    CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), Day(2017, 3, 31));
    agent_.looks[4] = [&] {
        options.BuildReturnName();
        attached = options.AttachChosenFiles();
        for (const AttachmentRecord& a : options.Model().GetAttachments())
            handed.emplace_back(a.kind * 10 + a.format, fs::path(a.path).filename().string());
        for (const auto& e : fs::directory_iterator(StagingFolder(Day(2017, 3, 31))))
            inFolder.push_back(e.path().filename().string());
    };
    options.OpenForm(CTAPNo(1));
    }
    const std::string t = agent_.transcript().Text();
    EXPECT_TRUE(attached) << t;
    // Accounts (kind 2, iXBRL), then the optional PDFs in list order (kind 0, PDF): the reasons document first.
    EXPECT_EQ(handed, (std::vector<std::pair<std::int32_t, std::string>>{
                          {21, "accounts.xhtml"}, {0, "ACME01-NoiXBRLComputationReason.pdf"}, {0, "extra.pdf"}}))
        << t;
    std::sort(inFolder.begin(), inFolder.end());
    EXPECT_EQ(inFolder, (std::vector<std::string>{"ACME01-NoiXBRLComputationReason.pdf", "accounts.xhtml",
                                                  "extra.pdf"}));
    EXPECT_FALSE(fs::exists(StagingFolder(Day(2017, 3, 31)) / "accounts.xhtml"));  // deleted with the form
    EXPECT_TRUE(fs::exists(accounts));                                             // the person's file stays
    EXPECT_EQ(t.find("error:"), std::string::npos) << t;
}

}  // namespace
