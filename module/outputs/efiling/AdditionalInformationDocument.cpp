// The "CT600 Additional Information" document of the options model: the reasons a return goes without iXBRL
// accounts or computation, written as a PDF through the report writer and the reporting wrapper.
#include <cstring>
#include <string>
#include <vector>

#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
#include "bustax/ctaxlog.h"
#include "reporting/WrapReporting.h"
#include "reportwriter/rp.h"

namespace {

// The characters of a line the page takes (the report's one column).
constexpr std::size_t kLineWidth = 80;
constexpr int kTitleStyle = 21;
constexpr int kHeadingStyle = 40;

std::size_t CharacterCount(const std::string& text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// A line cut at its blanks into pieces of at most the page's width (a word longer than that stays whole).
std::vector<std::string> Wrapped(const std::string& line) {
    std::vector<std::string> out;
    std::string current;
    std::size_t at = 0;
    while (at <= line.size()) {
        const std::size_t blank = line.find(' ', at);
        const std::string word = line.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        const std::string joined = current.empty() ? word : current + " " + word;
        if (!current.empty() && CharacterCount(joined) > kLineWidth) {
            out.push_back(current);
            current = word;
        } else {
            current = joined;
        }
        if (blank == std::string::npos) break;
        at = blank + 1;
    }
    out.push_back(current);
    return out;
}

void PrintStyled(const std::string& text, int style) {
    if (style != 0) rp_print("%a%s%a", style, text.c_str(), 0);
    else rp_print("%s", text.c_str());
}

}  // namespace

void CElectronicTaxReturnOptionsModel::BeginAdditionalInformationDocument(const std::string& name,
                                                                          const std::string& path, int outputKind) {
    if (information_open_) {
        // A document left open by an earlier run is ended unwritten as far as this one is concerned.
        if (!WrapReportingFactory::GetWrapReporting()->EndReportRun())
            CTaxLog::Write("An additional information document left open could not be ended\n");
        information_open_ = false;
    }
    if (outputKind != 0 && outputKind != 1) return;
    information_block_ = RP_INIT_t{};
    std::strncpy(information_block_.title, "CT600 Additional Information", sizeof information_block_.title - 1);
    information_block_.output_flags = kRpOutputPdf;
    if (path.size() >= sizeof information_block_.output_file) {
        CTaxLog::Write("The additional information document's path is too long: %s\n", path.c_str());
        return;
    }
    std::memcpy(information_block_.output_file, path.c_str(), path.size() + 1);
    WrapReportingFactory::GetWrapReporting()->BeginReportRun(&information_block_);
    rp_initshow();
    information_open_ = true;
    rp_selectset(0);  // one column of the page's width
    PrintStyled("CT600 Additional Information (", kTitleStyle);
    PrintStyled(name, kTitleStyle);
    PrintStyled(")", kTitleStyle);
    rp_print("\n");
    rp_print("\n");
}

void CElectronicTaxReturnOptionsModel::AddAdditionalInformationSection(const std::string& heading,
                                                                       const std::string& text) {
    if (!information_open_) return;
    PrintStyled(heading, kHeadingStyle);
    rp_print("\n");
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find('\n', at);
        const std::string part = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (const std::string& line : Wrapped(part)) {
            PrintStyled(line, 0);
            rp_print("\n");
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    rp_print("\n");
}

bool CElectronicTaxReturnOptionsModel::EndAdditionalInformationDocument() {
    if (!information_open_) return false;
    information_open_ = false;
    return WrapReportingFactory::GetWrapReporting()->EndReportRun();
}

bool CElectronicTaxReturnOptionsModel::CreateAdditionalInformationDocument(const std::string& name,
                                                                           const std::string& path,
                                                                           const std::string& heading,
                                                                           const std::string& text, int outputKind) {
    BeginAdditionalInformationDocument(name, path, outputKind);
    AddAdditionalInformationSection(heading, text);
    return EndAdditionalInformationDocument();
}
