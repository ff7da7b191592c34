/*
 * Builds the front matter of a report in a section that the caller supplies. The cover goes
 * through a short-lived CoverSheet object that starts one table after another. The line helpers
 * write to whichever table was started last, so the order of calls in Build is the order on the
 * page. The contents come from a recursive walk over the sub-sections, so those must already be
 * attached when the walk runs. The text helpers for district, period and agent return plain
 * strings and touch no section.
 */
#include "outputs/tagged/CoverSheetAndContents.h"

#include <cstdint>
#include <cstring>

#include "records/client/AccountPeriodSetup.h"
#include "records/pages/PageHelpers.h"
#include "practice/agent.h"
#include "recordstore/kqerror.h"
#include "reporting/Reporting.h"
#include "sharedstrings/StringTableDEvu.h"
#include "sharedtypes/dates.h"
#include "taxdata/BusinessObjects.h"
#include "taxdata/TaxBusinessObjectBroker.h"

namespace tagged {

namespace {

std::string Caption(std::uint32_t id) { return std::string(CStringTableDEvu::GetString(id).c_str()); }

// "<d> <Month> <yyyy>".
std::string LongDate(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    return std::to_string(d.day) + " " + GetMonthName(d.month) + " " + std::to_string(d.year);
}

// The cover's tables and their emphasis.
class CoverSheet {
public:
    // Section and request are kept by reference and must outlive this object, which
    // BuildCoverSheet uses as a temporary. The two settings objects are members of its own, taken
    // once here.
    CoverSheet(CXBRLSection& section, const CoverSheetRequest& request)
        : section_(section),
          request_(request),
          fly_(CFlySheetSettings::Instance()),
          header_(CHeaderSettings::Instance()) {}

    void Build() {
        NewTable(fly_.GetRegNoTextType());
        // A drop of 0 counts as not set and gives 15 empty rows above the names, while a drop of 4
        // gives 4. A negative drop gives none, because the loop does not start.
        const int drop = fly_.GetDrop() == 0 ? 15 : fly_.GetDrop();
        for (int i = 0; i < drop; ++i) table_->CreateRow();
        AddNameLines();
        NewTable(fly_.GetMainTextType());
        AddPeriodLines();
        if (!request_.agentSuppressed) {
            // The agent table ignores the fly sheet's width and offset, so it is built here and
            // not by NewTable. It is created even when AgentLines returns nothing.
            table_ = section_.CreateTable();
            table_->SetPrintAtBaseOfPage();
            column_ = table_->CreateColumn(20, 9);
            if (fly_.GetAgentDetailsTextType() > 0) column_->SetTextAttribute(fly_.GetAgentDetailsTextType() & 0xFF);
            column_->SetGap(0);
            // Has to be reset, since NewTable may have left it at 1 for a layout with a spacer and
            // this table has only column 0.
            text_column_ = 0;
            for (const std::string& line : AgentLines(request_.client)) table_->CreateRow()->AddValue(text_column_, line);
        }
    }

private:
    // A names or period table with the fly sheet's column layout.
    void NewTable(std::int16_t textType) {
        // Picks one of three layouts and sets text_column_ to match, so that the line helpers need
        // not know whether a spacer comes first. Without a width there is one default column. With
        // a width but no offset, equal narrow columns stand on both sides of the text.
        table_ = section_.CreateTable();
        const int width = fly_.GetWidth();
        const int offset = fly_.GetOffset();
        if (width == 0) {
            column_ = table_->CreateColumn(20, 25);
            text_column_ = 0;
        } else if (offset == 0) {
            table_->CreateColumn(1, 1)->SetGap(0);
            column_ = table_->CreateColumn(width, 24);
            table_->CreateColumn(1, 1)->SetGap(0);
            text_column_ = 1;
        } else {
            // The offset marks the middle of the text column. Width 60 and offset 40 give a spacer
            // of 40 - 30 = 10 and text in column 1. Offset 20 gives -10, so there is no spacer and
            // the text starts in column 0.
            const int spacer = offset - width / 2;
            text_column_ = 0;
            if (spacer > 0) {
                table_->CreateColumn(spacer, 0)->SetGap(0);
                text_column_ = 1;
            }
            column_ = table_->CreateColumn(width, 24);
        }
        // Only the low byte of the text type reaches the column. Zero or a negative number leaves
        // the column as its style made it.
        if (textType > 0) column_->SetTextAttribute(textType & 0xFF);
        column_->SetGap(0);
    }

    void StyleHeaderValue(CXBRLDataValue* value) const {
        if (value == nullptr) return;
        // Both settings are negative switches: zero means that the emphasis is applied.
        if (header_.GetNoBold() == 0) value->SetBold();
        if (header_.GetNoUnderline() == 0) value->SetUnderline();
    }
    void StyleHeaderStream(CXBRLTextStream& stream) const {
        if (header_.GetNoBold() == 0) stream.SetBold();
        if (header_.GetNoUnderline() == 0) stream.SetUnderline();
    }
    void AddStyledLine(const std::string& text) { StyleHeaderValue(table_->CreateRow()->AddValue(text_column_, text)); }
    void AddStyledStreamLine(const std::string& text) {
        CXBRLTextStream stream = table_->CreateRow()->StreamTo(text_column_);
        StyleHeaderStream(stream);
        stream << text;
    }

    void AddNameLines() {
        // Held in a local because the loops below take the addresses of strings that its getters
        // return by reference.
        const CBusinessName name = CTaxBusinessObjectBroker::GetName(request_.client).GetBusinessName();
        if (name.GetIsFullNameValid()) {
            for (const std::string* line : {&name.GetFullBusName1(), &name.GetFullBusName2(), &name.GetFullBusName3()})
                if (!line->empty()) AddStyledLine(*line);
        } else {
            // Without valid full names the single combined text stands in for up to three lines.
            AddStyledLine(name.GetText());
        }
        std::string prefix;
        switch (name.GetFullApPrefix()) {
            case TradingPrefix_TradingAs: prefix = Caption(113); break;
            case TradingPrefix_TA: prefix = Caption(114); break;
            default: break;
        }
        for (const std::string* line :
             {&name.GetFullTradeName1(), &name.GetFullTradeName2(), &name.GetFullTradeName3()}) {
            if (line->empty()) continue;
            AddStyledLine(prefix + *line);
            // The prefix goes on the first trade name that is not empty and on no other. If the
            // first name is empty, the second one carries it.
            prefix.clear();
        }
        std::string code, districtName;
        ClientTaxDistrict(&code, &districtName);
        const std::string district = TaxDistrictLine(code, districtName);
        // An empty district or reference leaves its line out altogether, so no blank row appears
        // in its place.
        if (!district.empty()) AddStyledStreamLine(district);
        const std::string reference = ClientTaxReference();
        if (!reference.empty()) AddStyledStreamLine(Caption(116) + " " + reference);
        table_->CreateRow();
    }

    void AddPeriodLines() {
        AddStyledLine(Caption(126));
        AddStyledLine(Caption(139));
        AddStyledStreamLine(PeriodText(request_.start, request_.end));
    }

    CXBRLSection& section_;
    const CoverSheetRequest& request_;
    const CFlySheetSettings fly_;
    const CHeaderSettings header_;
    // The table being filled, its text column for styling, and that column's index for adding
    // values. The three change together whenever a table is started.
    CXBRLTable* table_ = nullptr;
    CXBRLTableColumn* column_ = nullptr;
    int text_column_ = 0;
};

void AddContentsEntries(CXBRLTable* table, const CXBRLSection& section, const std::string& prefix) {
    // An untitled section gets no entry of its own, but its sub-sections are still visited. The
    // section passed in is not listed itself.
    for (const CXBRLSection* sub : section.GetSubSections()) {
        const std::string& title = sub->GetSectionTitle();
        if (!title.empty()) {
            table->CreateRow();
            CXBRLTableRow* row = table->CreateRow();
            row->AddValue(0, prefix + title);
            // The page is given as a reference to the section, not as a number.
            row->StreamTo(1) << "Page " << new CXBRLPageRef(sub);
        }
        AddContentsEntries(table, *sub, prefix);
    }
}

}  // namespace

std::string TaxDistrictLine(const std::string& code, const std::string& name) {
    if (!name.empty()) {
        // The match is exact and case-sensitive, so "ind" with a name prints both code and name.
        for (const char* alone : {"IND", "PAR", "EMP", "TRU"})
            if (code == alone) return Caption(115) + " " + name;
        return Caption(115) + " " + code + " " + name;
    }
    if (!code.empty()) return Caption(115) + " " + code;
    return {};
}

std::string PeriodText(long start, long end) { return "from " + LongDate(start) + " to " + LongDate(end); }

std::vector<std::string> AgentLines(const PMCO_INT_REF& client) {
    const PM_AGENT agent(client);
    PM_AGENT_DTLS details;
    DVARADDR_ADDRESS address;
    const int status = agent.get_details(&details);
    // Having no agent is a normal result and is not reported, unlike the failures below.
    if (status == kPmAgentNone) return {};
    // The address is asked for only after the details were read. The message carries the status of
    // the details, so a status of 0 there means that the address was what failed.
    if (status != 0 || agent.get_address(&address) != 0) {
        _exgen_error(0, ("The agent of the client could not be read (status " + std::to_string(status) + ")").c_str(), 0,
                     "CoverSheetAndContents", __LINE__);
        return {};
    }
    return PmAgentBlockLines(details, address);
}

bool PracticeSuppressesAgentDetails() {
    CComputationOptions options;
    // Options that cannot be loaded count as not suppressing. BuildCoverSheet does not ask this
    // itself, so a caller that wants the practice-wide rule must put it into the request's
    // agentSuppressed.
    return options.Load() && options.GetSuppressAgentDetails();
}

void BuildCoverSheet(CXBRLSection& section, const CoverSheetRequest& request) {
    if (request.suppressed) return;
    CoverSheet(section, request).Build();
}

void BuildTableOfContents(CXBRLSection& section, bool suppressed) {
    if (suppressed) return;
    section.CreateSubHeading("Contents");
    CXBRLTable* table = section.CreateTable();
    // The title column holds the longest note title ("Note NN - " and about fifty letters), so that no title runs
    // into its page.
    table->CreateColumn(60, 17);
    table->CreateColumn(10, 4);
    AddContentsEntries(table, section, std::string());
}

}  // namespace tagged
