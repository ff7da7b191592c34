// The report writer's outputs: choosing one, opening and closing a report, writing the rendered files.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"
#include "helpers/kqini.h"
#include "rp_cairo.h"
#include "rp_internal.h"
#include "useragent/useragent.h"

namespace fs = std::filesystem;

namespace {

// Decides where a report goes and writes it there as HTML, PDF, text, printer or preview output.
// The caller selects an output, which sets flags and a file name in the RP_INIT_t block, then
// opens the report, prints it and closes it; rp_close renders the finished pages for each flag
// that is set. The results are kept in one Outputs object until rp_reset: files written, failures
// with their reasons, and the last printed or previewed text. The functions also read print
// margins from KQ.INI.
constexpr const char* kSource = "rp_output.cpp";

struct Outputs {
    std::string last_output;
    // Grows from report to report; rp_close remembers its length at the start to tell its own
    // files from earlier ones.
    std::vector<std::string> written;
    std::vector<std::string> unwritten;  // "PATH: REASON"
    RpIxbrlSelection ixbrl;
    std::string tagged;  // the open report's tagged document
    bool shown = false;
};

Outputs& O() {
    static Outputs o;
    return o;
}

// A file name made of the text: characters that cannot stand in a file name become "_".
std::string SafeStem(const std::string& text) {
    std::string out;
    // The title "A/B: 1." becomes "A_B_ 1": separators and control characters are replaced, and
    // trailing spaces and dots, which Windows does not accept at the end of a name, are dropped
    // below.
    for (char c : text) out += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                                c == '<' || c == '>' || c == '|' || static_cast<unsigned char>(c) < 0x20)
                                   ? '_'
                                   : c;
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out.empty() ? std::string("Report") : out;
}

std::string Resolve(const std::string& name) {
    const fs::path p(name);
    // An absolute name is kept as it is; a relative one goes under the report folder.
    return p.is_absolute() ? p.string() : (fs::path(rp_outputfolder()) / p).string();
}

bool WriteFile(const std::string& path, const std::string& content) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    // The error code is not looked at: if the folder could not be made, the write below fails and
    // reports it.
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!kq::ReplaceFileAtomically(path, content)) {
        // When errno holds no reason, EIO stands in so that the message still has one.
        const std::string why = std::strerror(errno != 0 ? errno : EIO);
        O().unwritten.push_back(path + ": " + why);
        _exgen_error(0, ("The report could not be written to " + path + ": " + why).c_str(), 0, kSource, __LINE__);
        return false;
    }
    O().written.push_back(path);
    return true;
}

bool WritePdf(const std::string& path, const RpReport& report) {
    std::string pdf;
    if (!rp_renderpdf(report, &pdf)) {
        std::string why;
        // Asked again just for the reason: the bracketed text is added when cairo could not be
        // loaded, and other drawing failures are reported without it.
        if (rp::Cairo(&why) == nullptr) why = " (" + why + ")";
        _exgen_error(0, ("The report could not be drawn as PDF for " + path + why).c_str(), 0, kSource, __LINE__);
        return false;
    }
    return WriteFile(path, pdf);
}

bool Unattended() { return ua::Agent().RunsUnattended(); }

}  // namespace

namespace rp {
void ResetOutputs() { O() = Outputs{}; }
}  // namespace rp

namespace {
std::string& OutputFolderOverride() {
    // Held apart from Outputs, so rp_reset does not undo a folder set by the caller.
    static std::string folder;
    return folder;
}
}  // namespace

std::string rp_outputfolder() {
    if (!OutputFolderOverride().empty()) return OutputFolderOverride();
    return (fs::path(kq::GetDataFolder()) / "Reports").string();
}

void rp_setoutputfolder(const std::string& folder) { OutputFolderOverride() = folder; }

int rp_selectoutput(RP_INIT_t* block, const char* defaultStem) {
    if (block == nullptr) return 0;
    // The values match the positions of the buttons below, because the answer from ShowBox is used
    // directly as the choice; both lists have to change together.
    enum Choice { kPreview, kText, kHtml, kPdf, kPrinter, kCancel };
    // Without a person to ask, the PDF is chosen and no box is shown.
    int choice = kPdf;
    if (!Unattended()) {
        ua::BoxView box;
        box.title = block->title[0] != '\0' ? block->title : "Report";
        box.text = "Choose the output of the report.";
        box.buttons = {"&Preview", "&Text file", "&HTML file", "P&DF file", "P&rinter", "&Cancel"};
        box.default_button = kText;
        box.cancel_button = kCancel;
        choice = ua::ShowBox(box);
    }
    std::uint16_t kind = 0;
    const char* extension = ".txt";
    switch (choice) {
    case kPreview: kind = kRpOutputPreview | kRpOutputShow; break;
    case kText: kind = kRpOutputTextFile; break;
    case kHtml:
        kind = kRpOutputHtml;
        extension = ".html";
        break;
    case kPdf:
        // The PDF, and the plain text beside it unless the person chose the PDF alone.
        kind = Unattended() ? static_cast<std::uint16_t>(kRpOutputPdf | kRpOutputTextFile) : kRpOutputPdf;
        extension = ".pdf";
        break;
    case kPrinter: kind = kRpOutputPrinter; break;
    // Cancel and any unexpected answer leave the block as it was.
    default: return 0;
    }
    // Clears the output bits of an earlier choice and keeps the block's other flags.
    block->output_flags = static_cast<std::uint16_t>((block->output_flags & ~(kRpOutputKinds | kRpOutputShow)) | kind);
    if ((kind & (kRpOutputTextFile | kRpOutputHtml | kRpOutputPdf)) != 0) {
        // A stem given by the caller is used as it stands and may include a folder; just the title
        // is turned into a valid file name.
        std::string stem = defaultStem != nullptr && *defaultStem != '\0' ? defaultStem : SafeStem(block->title);
        const fs::path p(stem);
        // The old extension gives way to that of the chosen output while the folder stays:
        // "out/ledger.txt" becomes "out/ledger.pdf" for a PDF.
        if (p.has_extension()) stem = p.parent_path().empty() ? p.stem().string() : (p.parent_path() / p.stem()).string();
        strncpy2(block->output_file, Resolve(stem + extension).c_str(), static_cast<int>(sizeof block->output_file));
    }
    return 1;
}

int rp_selectoutput_withdefaultfilenames_ixbrl(const char* title, const PMCO_INT_REF* client, std::uint32_t reportId) {
    if (title == nullptr || *title == '\0' || client == nullptr) return 0;
    PMCO_INT_REF key;
    std::memcpy(&key, client, sizeof key);
    if (key.client_no == 0) return 0;
    // Title, client and report id are kept as copies, so the selection does not depend on the
    // caller's client record afterwards.
    O().ixbrl = RpIxbrlSelection{title, key, reportId};
    return 1;
}

const RpIxbrlSelection& rp_ixbrlselection() { return O().ixbrl; }

// The block is kept by pointer until rp_close, which reads its flags and names. Any tagged
// document is cleared here, so rp_settaggeddocument has to be called after the opening.
int rp_openVV(int, RP_INIT_t* block) {
    if (block == nullptr) return 0;
    rp::BeginReport(block);
    O().shown = false;
    O().tagged.clear();
    return 1;
}

// Finishes the pages but keeps the block and the report, so rp_close can still write them.
void rp_logicalclose() { rp::EndReportPages(); }

void rp_settaggeddocument(const std::string& xhtml) { O().tagged = xhtml; }

// Returns 1 if every requested output succeeded, and also when no report is open, in which case no
// file is written.
int rp_close(int) {
    RP_INIT_t* block = rp::Block();
    // The pages have to be finished before rendering, or the last lines and the final footer would
    // be missing.
    rp::EndReportPages();
    bool ok = true;
    const size_t writtenBefore = O().written.size();
    if (block != nullptr) {
        const RpReport& report = rp_currentreport();
        const std::uint16_t flags = block->output_flags;
        const std::string stem = SafeStem(block->title);
        if ((flags & kRpOutputHtml) != 0) {
            const std::string path = Resolve(block->output_file[0] != '\0' ? block->output_file : stem + ".html");
            // The write stands to the left of "&& ok", so it is carried out even after an earlier
            // output has failed.
            ok = WriteFile(path, O().tagged.empty() ? rp_renderhtml(report) : O().tagged) && ok;
        } else if (!O().tagged.empty() && (flags & (kRpOutputTextFile | kRpOutputPdf)) != 0) {
            // Without HTML output, the tagged document goes beside the text or PDF file under the
            // same name with the extension .xhtml.
            const std::string file = block->output_file[0] != '\0' ? block->output_file : stem + ".xhtml";
            ok = WriteFile(fs::path(Resolve(file)).replace_extension(".xhtml").string(), O().tagged) && ok;
        }
        if ((flags & kRpOutputPdf) != 0) {
            const std::string path = Resolve(block->output_file[0] != '\0' ? block->output_file : stem + ".pdf");
            ok = WritePdf(path, report) && ok;
        }
        if ((flags & kRpOutputTextFile) != 0) {
            std::string path = Resolve(block->output_file[0] != '\0' ? block->output_file : stem + ".txt");
            // The block holds one file name for all outputs, so text written next to a PDF named
            // "ledger.pdf" goes to "ledger.txt" instead of replacing it.
            if ((flags & (kRpOutputHtml | kRpOutputPdf)) != 0) path = fs::path(path).replace_extension(".txt").string();
            ok = WriteFile(path, rp_rendertext(report)) && ok;
        }
        if ((flags & kRpOutputPrinter) != 0) {
            O().last_output = rp_rendertext(report);
            // Printer output is a PDF named after the title in the "Printer" folder below the
            // report folder.
            ok = WritePdf(Resolve("Printer/" + stem + ".pdf"), report) && ok;
        }
        if ((flags & kRpOutputPreview) != 0) {
            O().last_output = rp_rendertext(report);
            ua::BoxView box;
            box.title = report.title.empty() ? std::string("Preview") : report.title;
            box.text = O().last_output;
            box.buttons = {"OK"};
            ua::ShowBox(box);
        }
    }
    // The person learns where the report went: the status line (and so the transcript) names every file written.
    if (O().written.size() > writtenBefore) {
        // Each file once, though a report may write one twice (a tagged document and its render).
        std::vector<std::string> named;
        std::string files;
        for (size_t i = writtenBefore; i < O().written.size(); ++i) {
            if (std::find(named.begin(), named.end(), O().written[i]) != named.end()) continue;
            named.push_back(O().written[i]);
            files += (files.empty() ? "" : ", ") + O().written[i];
        }
        // strnlen stops at the end of the field, so a title that fills it without a terminator is
        // not read past its end.
        std::string title = block != nullptr ? std::string(block->title, strnlen(block->title, sizeof block->title)) : "";
        if (title.empty()) title = "Report";
        ua::ShowStatus(title + " written: " + files);
    }
    O().tagged.clear();
    // Comes last because it forgets the block and sets page numbering back to 1.
    rp::AfterClose();
    return ok ? 1 : 0;
}

const std::string& rp_lastoutput() { return O().last_output; }
const std::vector<std::string>& rp_writtenfiles() { return O().written; }
const std::vector<std::string>& rp_unwrittenfiles() { return O().unwritten; }

void rp_initshow() { O().shown = true; }
bool rp_shown() { return O().shown; }

void rp_reset() {
    rp::ResetState();
    rp::ResetOutputs();
}

// Spaces, brackets and "=" are left out because they have a meaning in an INI file, and the name
// stops at 32 characters: "AB [1]" gives "RPUSER-AB1". A null or fully dropped name gives plain
// "RPUSER".
std::string rp_getusersection(const char* staff) {
    std::string name;
    for (const char* p = staff != nullptr ? staff : ""; *p != '\0' && name.size() < 32; ++p)
        if (*p != ' ' && *p != '[' && *p != ']' && *p != '=') name += *p;
    return name.empty() ? std::string("RPUSER") : "RPUSER-" + name;
}

void rp_get_margins_from_ini(const char* section, RP_MARGINS* margins) {
    if (margins == nullptr) return;
    *margins = RP_MARGINS{};
    if (section == nullptr || *section == '\0') return;
    const struct {
        const char* key;
        int* value;
    } settings[] = {{"TOPMARGIN", &margins->top},
                    {"BOTTOMMARGIN", &margins->bottom},
                    {"LEFTMARGIN", &margins->left},
                    {"RIGHTMARGIN", &margins->right}};
    for (const auto& s : settings) {
        const std::string text = kq::IniGetString(section, s.key, "");
        // A setting that is missing or empty keeps the default without a message.
        if (text.empty()) continue;
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        // The whole text has to be a number, so "20mm" is refused, as are -1 and 145, while 0 and
        // 144 are accepted. A refused setting keeps its default and the others are still read.
        if (*end != '\0' || value < 0 || value > 144) {
            _exgen_error(0, (std::string("KQ.INI [") + section + "] " + s.key + "=" + text +
                             " is not a margin from 0 to 144 points; 36 is used")
                                .c_str(),
                         0, "rp_output.cpp", __LINE__);
            continue;
        }
        *s.value = static_cast<int>(value);
    }
}

int rp_selectoutput_withdefaultfilenames(const char* name, const RP_SESSIONDATA* session, RP_INIT_t* block,
                                         int /*copies*/, int /*reserved1*/, int /*reserved2*/,
                                         const PMCO_INT_REF* client, int /*reserved3*/) {
    // A client number of 0 counts as no client, and the block is left untouched.
    if (block == nullptr || client == nullptr || client->client_no == 0) return 0;
    RP_MARGINS margins;
    rp_get_margins_from_ini(session != nullptr ? session->user_section : nullptr, &margins);
    // A name already in the block becomes the default stem; rp_selectoutput then replaces its
    // extension to suit the chosen output.
    const std::string stem = block->output_file[0] != '\0' ? block->output_file : std::string();
    // Filled in before the selection, which uses the title for the box and, without a stem, for
    // the file name. An existing title is kept.
    if (block->title[0] == '\0' && name != nullptr) strncpy2(block->title, name, static_cast<int>(sizeof block->title));
    const int chosen = rp_selectoutput(block, stem.empty() ? nullptr : stem.c_str());
    // Margins are set when an output was chosen, not after a cancel. BeginReport copies them from
    // the block, so this has to happen before the report is opened.
    if (chosen != 0) block->margins = margins;
    return chosen;
}
