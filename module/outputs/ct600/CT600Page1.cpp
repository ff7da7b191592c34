/*
 * Fills the first page of the CT600, the company information and the details about the return, for
 * the printed form (fill mode 1) and the electronic return (fill mode 2). A fetcher zeroes an
 * array, fetches the layout's boxes into it and calls its filler in mode 1; the filler addresses
 * boxes by their position in that array, so the two must agree. The fillers read the return record
 * of the CTAP and write through shared box writers that take a box index and an element id. The
 * reasons for missing accounts or computations and the ticks for enclosed supplementary pages have
 * writers of their own, called from the second filler.
 */
#include "outputs/ct600/CT600Page1.h"

#include <cstring>
#include <string>
#include <vector>

#include "bustax/xsdsearch.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Driver.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600J.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "forms/oldforms.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "practice/addressbook.h"
#include "reportwriter/BoxHelper.h"

// While true, reason 6 is printed as the schema's wording with its heading, like the other
// reasons, instead of the free text the user entered.
bool g_FilingFinishActive = false;

namespace {

constexpr const char* kSource = "CT600Page1.cpp";
constexpr long kCompanyInformation = 30001;
constexpr long kAboutThisReturn = 30012;
// The longest free text of a reason the summary page keeps.
constexpr std::size_t kReasonTextLimit = 255;

// Indexed by page number. No code occurs in two rows, so a stored choice can belong to one page
// only. The codes cannot be calculated from the page number: they skip from 21 to 28, and one row
// reads 31, 37, 33.
constexpr CT600PageChoiceCodes kChoices[12] = {{1, 2, 3},    {4, 5, 6},    {7, 8, 9},    {10, 11, 12},
                                               {13, 14, 15}, {16, 17, 18}, {19, 20, 21}, {28, 29, 30},
                                               {31, 37, 33}, {34, 35, 36}, {38, 39, 40}, {41, 42, 43}};

// A record field may be full to its last byte with no terminating null, so the length is bounded
// by the field's size.
std::string Bounded(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool Set(std::uint16_t indicator) { return indicator != 0; }

// An indicator that is off makes no write at all, so neither a box nor an element is touched for
// it.
void Tick(bool on, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    if (on) WriteTickBoxById(1, boxes, index, fillMode, parent, element);
}

// Lines of a free text, split at carriage returns; empty lines are dropped.
std::vector<std::string> FreeTextLines(const char* text, std::size_t size) {
    // At most 255 characters are used, even where the field is larger. Only '\r' splits; a '\n'
    // would stay in its line. "A\r\rB" gives "A" and "B".
    const std::string all = Bounded(text, std::min(size, kReasonTextLimit));
    std::vector<std::string> lines;
    std::size_t from = 0;
    // The start may equal the length after a trailing '\r'. substr accepts that position and gives
    // an empty line, which is dropped, and the loop then ends because no further '\r' is found.
    while (from <= all.size()) {
        const std::size_t cr = all.find('\r', from);
        const std::string line = all.substr(from, cr == std::string::npos ? std::string::npos : cr - from);
        if (!line.empty()) lines.push_back(line);
        if (cr == std::string::npos) break;
        from = cr + 1;
    }
    return lines;
}

// The reason text of a 1-based code of the schema's list; empty for a code the list does not have.
std::string ReasonText(const XSDSearch& xsd, const char* list, std::uint16_t code, bool documentation) {
    const std::vector<std::string> items = xsd.GetXSDEnumerationItemList(list, documentation);
    // The code comes from the record and the list from the schema on disk, so both ends are
    // checked before indexing. With 7 items, code 7 gives items[6], and codes 0 and 8 give an
    // empty text.
    if (code < 1 || code > items.size()) return {};
    return items[code - 1u];
}

// The reasons box keeps its lines in the layout; these put it back to empty or to what it held.
struct BoxState {
    std::string text;
    bool written = false;
};
BoxState SaveBox(const TAXI_BOXDATA& box) {
    return {taxi_boxtext(static_cast<int>(box.layout), static_cast<long>(box.box_id)),
            taxi_boxwritten(static_cast<int>(box.layout), static_cast<long>(box.box_id))};
}
// A state that was not written, such as BoxState{}, leaves the box empty after the second fetch.
// If that fetch fails, the function returns without putting the text back.
void RestoreBox(TAXI_BOXDATA* box, const BoxState& state) {
    if (IsUnfetchedBox(box)) return;
    // Fetching the box again empties it.
    if (taxi_getbox(static_cast<int>(box->layout), static_cast<long>(box->box_id), 0, box) != 0) return;
    if (state.written) static_cast<void>(taxi_putboxtext(box, state.text.c_str()));
}

// Writes the accounts reason first and the computations reason second. On the printed page both
// share boxes[18], so the second must respect what the first left there; in the electronic return
// they have separate elements, 30024 and 31054. The wording is taken from the schema, so nothing
// is written when the configuration or the schema cannot be loaded.
void WriteReasons(const CT600Summary& sum, TAXI_BOXDATA* boxes, int fillMode) {
    const TKCONF* conf = GetTkConf();
    const XSDSearch xsd(conf != nullptr ? std::string(conf->head) : std::string(), kCT600SchemaRelativePath);
    if (conf == nullptr || !xsd.isLoaded()) return;
    // The electronic return must carry the list's own values, while the printed page asks for the
    // documentation text that goes with them.
    const bool documentation = fillMode != 2;
    TAXI_BOXDATA* reasonBox = boxes != nullptr ? &boxes[18] : nullptr;
    auto write = [&](const std::string& text) {
        return WriteStringBoxById(text.c_str(), boxes, 18, fillMode, kAboutThisReturn, 30024, false, 0);
    };

    // Set when the accounts text did not fit and the box was cut back to the accounts reason
    // alone. If the computations text then does not fit either, its reason is not added to that
    // box.
    bool accountsFellBack = false;
    const bool thisPeriod = Set(sum.accounts_for_return_period);
    const bool otherPeriod = Set(sum.accounts_for_different_period);
    const bool pdf = Set(sum.accounts_in_pdf);
    // A reason is stated when no accounts tick is set, or when the PDF tick is set together with a
    // period tick. A period tick alone or the PDF tick alone suppresses it.
    if (sum.no_accounts_reason != 0 && ((!thisPeriod && !otherPeriod && !pdf) || ((thisPeriod || otherPeriod) && pdf))) {
        const std::string reason = ReasonText(xsd, "NoAccountsReason", sum.no_accounts_reason, documentation);
        if (!reason.empty()) {
            // The electronic return takes the listed reason for every code, 6 and 7 included; the
            // special treatment of those two concerns the printed page only.
            if (fillMode == 2) {
                write(reason);
            } else if (sum.no_accounts_reason == 7) {
                // Nothing is printed for this reason.
            } else if (sum.no_accounts_reason == 6 && !g_FilingFinishActive) {
                for (const std::string& line :
                     FreeTextLines(sum.no_accounts_reason_text, sizeof sum.no_accounts_reason_text)) {
                    if (write(line) != -1) continue;
                    // The box has no room for the text: it holds the reason alone.
                    if (reasonBox != nullptr) RestoreBox(reasonBox, BoxState{});
                    write(reason);
                    accountsFellBack = true;
                    break;
                }
            } else {
                write("Reason for no accounts - " + reason);
            }
        }
    }

    // Either computation tick suppresses this reason; unlike the accounts, there is no PDF tick to
    // consider.
    if (sum.no_computation_reason != 0 && !Set(sum.computation_for_return_period) &&
        !Set(sum.computation_for_different_period)) {
        const std::string reason = ReasonText(xsd, "NoComputationsReason", sum.no_computation_reason, documentation);
        if (reason.empty()) return;
        if (fillMode == 2) {
            WriteStringBoxById(reason.c_str(), nullptr, 18, 2, kAboutThisReturn, 31054, false, 0);
        } else if (sum.no_computation_reason == 6 && !g_FilingFinishActive) {
            // Taken after the accounts part has written, so that a computations text that does not
            // fit loses only its own lines and the accounts text stays.
            const BoxState saved = reasonBox != nullptr && !IsUnfetchedBox(reasonBox) ? SaveBox(*reasonBox) : BoxState{};
            for (const std::string& line :
                 FreeTextLines(sum.no_computation_reason_text, sizeof sum.no_computation_reason_text)) {
                if (write(line) != -1) continue;
                if (reasonBox != nullptr) RestoreBox(reasonBox, saved);
                // Added below the restored accounts text, if there is any.
                if (!accountsFellBack) write(reason);
                break;
            }
        } else {
            write("Reason for no computations - " + reason);
        }
    }
}

// Ties a supplementary page to its position in the box array, the string id of its element and its
// check box on the print selection form.
struct EnclosedPage {
    int page;
    int box;
    long element;
    long checkBox;
};
// The rows must stay in page number order, because the selection writer looks a page up as
// kEnclosed[page]. The box column must match the positions in FetchCT600Page1AboutThisReturnBoxes:
// CT600K has 24 here and its layout id 60141 is at position 24 there.
constexpr EnclosedPage kEnclosed[12] = {
    {kPageA, 6, 30025, 10006},  {kPageB, 7, 30026, 10005},  {kPageC, 8, 30027, 10004},
    {kPageD, 9, 30028, 10007},  {kPageE, 10, 30029, 10008}, {kPageF, 11, 30030, 10009},
    {kPageG, 12, 30031, 10010}, {kPageH, 13, 30032, 10058}, {kPageI, 14, 30033, 10057},
    {kPageJ, 15, 30034, 10066}, {kPageK, 24, 30284, 10068}, {kPageL, 25, 30556, 10071},
};

void WriteEnclosed(const EnclosedPage& p, TAXI_BOXDATA* boxes, int fillMode, long parentId) {
    WriteTickBoxById(1, boxes, p.box, fillMode, parentId, p.element);
}

// A box that is not wanted is skipped but keeps its place, so the positions the fillers use do not
// shift. A null `wanted` fetches every box.
void FetchBoxes(const long* ids, const char* const* labels, const bool* wanted, int count, TAXI_BOXDATA* boxes) {
    for (int i = 0; i < count; ++i) {
        if (wanted != nullptr && !wanted[i]) continue;
        static_cast<void>(FetchFacsimileBox(ids[i], &boxes[i], labels[i], "CT600 Form Error", kSource, __LINE__));
    }
}

}  // namespace

ElectronicReturnEnclosures g_ElectronicReturnEnclosures;

// A page outside 0 to 11 gets a default set of codes instead of a read beyond the table.
CT600PageChoiceCodes CT600PageChoices(int page) { return page >= 0 && page < 12 ? kChoices[page] : CT600PageChoiceCodes{}; }

// Without a return record it writes nothing and still answers true. The name is flattened to one
// line first, and the three parts of the tax reference are stripped of unprintable characters
// before they go into a single box.
bool FillCT600Page1CompanyInformation(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600CompanyInformation& c = record->company_information;
    const long parent = kCompanyInformation;
    WriteStringBoxById(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), boxes, 0, fillMode,
                       parent, 30002, false, 0);
    WriteStringBoxById(Bounded(c.registration_number, sizeof c.registration_number).c_str(), boxes, 1, fillMode, parent,
                       30003, false, 0);
    const std::string district = KeepPrintableText(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix).c_str());
    const std::string first = KeepPrintableText(Bounded(c.tax_district, sizeof c.tax_district).c_str());
    const std::string second = KeepPrintableText(Bounded(c.tax_reference, sizeof c.tax_reference).c_str());
    WriteTaxReferenceBoxById(district.c_str(), first.c_str(), second.c_str(), boxes, 2, fillMode, parent, 30004);

    // The address is written only under choice 30. The lines all go to box 3, and empty ones are
    // skipped without renumbering the rest: address[2] always goes with element 30008, even if
    // address[1] is empty. The sixth entry, address[5], is the postcode and has its own box.
    if (c.address_choice == 30) {
        for (int line = 0; line < 5; ++line) {
            // The fifth line is printed but has no place in the electronic return.
            if (line == 4 && fillMode != 1) continue;
            const std::string text = Bounded(c.address[line], sizeof c.address[line]);
            if (!text.empty()) WriteStringBoxById(text.c_str(), boxes, 3, fillMode, parent, 30006 + line, false, 0);
        }
        const std::string postcode = Bounded(c.address[5], sizeof c.address[5]);
        if (!postcode.empty()) WriteStringBoxById(postcode.c_str(), boxes, 4, fillMode, parent, 30011, false, 0);
    }

    const std::int32_t type = c.company_kind;
    // A kind of 11 or more ends the section here, so the Northern Ireland answers below are not
    // written either.
    if (type >= 11) return true;
    const bool before = CTAPStartsBeforeLegislationDate(g_CurrentCTAPCode);
    // Kind 0 is stated only for a CTAP that does not start before the legislation date; a negative
    // kind is not stated for any CTAP.
    if ((before && type > 0) || (!before && type >= 0)) {
        if (fillMode == 1) WriteIntegerBoxById(type, boxes, 5, fillMode, parent, 30005);
        else WriteStringBoxById(std::to_string(type).c_str(), boxes, 5, fillMode, parent, 30005, false, 0);
    }
    // The Northern Ireland answers: boxes 5 to 8 of the printed page (boxes 6 to 9 here), their elements in the
    // electronic return.
    TAXI_BOXDATA* const ni = fillMode == 1 ? boxes : nullptr;
    // The answer itself is passed on, 0 included, instead of being filtered through Tick.
    WriteTickBoxById(c.ni_trading_activity, ni, 6, fillMode, parent, 51505);
    WriteTickBoxById(c.ni_sme, ni, 7, fillMode, parent, 51507);
    WriteTickBoxById(c.ni_employer, ni, 8, fillMode, parent, 51506);
    WriteTickBoxById(c.ni_special_circumstances, ni, 9, fillMode, parent, 51508);
    return true;
}

// The order of calls matters: the summary is read again before its indicators are used, and `sum`
// is a reference into the record, so it shows what that reading changed. The enclosed pages come
// last, after the required pages have been loaded.
bool FillCT600Page1AboutThisReturn(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_CurrentCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    // A summary that cannot be read leaves the block as it is; the page shows what the record holds.
    static_cast<void>(ReadSummary(code));
    const CT600Summary& sum = record->summary;
    const long parent = kAboutThisReturn;

    WriteDateBoxById(GetCTAPStartDate(code), boxes, 0, fillMode, parent, 30013);
    WriteDateBoxById(GetCTAPEndDate(code), boxes, 1, fillMode, parent, 30014);

    // 22 means claimed. With 24 or 0 the repayment claims decide, through their claimed flag; any
    // other value leaves the tick off.
    bool repayment = sum.repayment_claimed == 22;
    if (sum.repayment_claimed == 24 || sum.repayment_claimed == 0) {
        static_cast<void>(ReadRepaymentClaims(code));  // sets the claimed flag the tick follows
        repayment = record->repayment_claims.claimed == 1;
    }
    Tick(repayment, boxes, 2, fillMode, parent, 30015);
    Tick(Set(sum.repayment_earlier_period), boxes, 3, fillMode, parent, 30016);
    Tick(Set(sum.more_than_one_return), boxes, 16, fillMode, parent, 30017);
    Tick(Set(sum.estimated_figures), boxes, 19, fillMode, parent, 30018);
    Tick(Set(sum.group_not_small), boxes, 23, fillMode, parent, 31045);
    // Schemes listed for the CTAP set the tick even when the summary's own indicator is off.
    Tick(Set(sum.disclosable_avoidance_schemes) || CTAPListsAvoidanceSchemes(code), boxes, 20, fillMode, parent, 30019);
    Tick(Set(sum.compensating_adjustment), boxes, 21, fillMode, parent, 30020);
    Tick(Set(sum.sme_exemption), boxes, 22, fillMode, parent, 30021);

    if (fillMode == 2) {
        // The return states accounts and a computation only when they go with it; else the page's reason stands.
        CT600Summary stated = sum;
        // Clearing the period ticks also lets the reason through. With a period tick set, no PDF
        // tick and reason 3, WriteReasons would stay silent; once the ticks are 0 no accounts are
        // stated, and reason 3 goes into element 30024.
        if (g_ElectronicReturnEnclosures.known && !g_ElectronicReturnEnclosures.accounts)
            stated.accounts_for_return_period = stated.accounts_for_different_period = 0;
        if (g_ElectronicReturnEnclosures.known && !g_ElectronicReturnEnclosures.computation)
            stated.computation_for_return_period = stated.computation_for_different_period = 0;
        Tick(Set(stated.accounts_for_return_period), boxes, 4, fillMode, parent, 30022);
        Tick(Set(stated.accounts_for_different_period), boxes, 5, fillMode, parent, 30023);
        Tick(Set(stated.computation_for_return_period), boxes, 4, fillMode, parent, 31055);
        Tick(Set(stated.computation_for_different_period), boxes, 5, fillMode, parent, 31056);
        if (stated.no_accounts_reason != 0 || stated.no_computation_reason != 0) WriteReasons(stated, boxes, fillMode);
    } else {
        // The printed page has one tick for each period, shared by accounts and computations, so
        // either of them sets it. The electronic return has separate elements for the two.
        Tick(Set(sum.accounts_for_return_period) || Set(sum.computation_for_return_period), boxes, 4, fillMode, parent,
             30022);
        Tick(Set(sum.accounts_for_different_period) || Set(sum.computation_for_different_period), boxes, 5, fillMode,
             parent, 30023);
    }

    if (fillMode != 2 && (sum.no_accounts_reason != 0 || sum.no_computation_reason != 0))
        WriteReasons(sum, boxes, fillMode);

    static_cast<void>(LoadCT600DataAndRequiredPages(false));  // always 0

    const int open = fp_isformopen(CT600PrintSelectionFormHandle());
    // The electronic return follows the selection form only when the call answers exactly 1, the
    // printed page on any answer but 0. Otherwise the ticks come from the record's required flags.
    if ((fillMode == 2 && open == 1) || (fillMode != 2 && open != 0))
        static_cast<void>(FillCT600Page1EnclosedPagesFromSelection(*record, boxes, fillMode, parent));
    else
        static_cast<void>(FillCT600Page1EnclosedPagesFromFlags(*record, boxes, fillMode, parent));
    return true;
}

bool FillCT600Page1EnclosedPagesFromFlags(const CT600Struct& record, TAXI_BOXDATA* boxes, int fillMode, long parentId) {
    for (const EnclosedPage& p : kEnclosed)
        if (record.summary.supplementary_page_required[p.page] == 1) WriteEnclosed(p, boxes, fillMode, parentId);
    return true;
}

// Takes the ticks the user sees on the open selection form. The stored choice does not decide
// whether a page is enclosed; it only has to be one that belongs to the page.
bool FillCT600Page1EnclosedPagesFromSelection(const CT600Struct& record, TAXI_BOXDATA* boxes, int fillMode,
                                              long parentId) {
    std::vector<int> order = {kPageA, kPageE, kPageJ};
    // These pages are considered only for a detailed return, so for any other their check boxes
    // are not even read.
    if (IsDetailedReturn(fillMode)) order.insert(order.end(), {kPageB, kPageC, kPageD, kPageF, kPageG, kPageH, kPageI});
    order.insert(order.end(), {kPageK, kPageL});
    bool enclosed[12] = {};
    for (int page : order) {
        const EnclosedPage& p = kEnclosed[page];
        const std::uint16_t choice = record.summary.supplementary_page_included[page];
        const CT600PageChoiceCodes codes = kChoices[page];
        // A choice that is neither 0 nor one of the page's three codes makes the check box count
        // for nothing. The first row holds 1, 2 and 3, so a stored 4 there leaves that page
        // unticked by this loop.
        const bool known = choice == 0 || choice == codes.always || choice == codes.never || choice == codes.whenRequired;
        if (known && fp_getcheckbox(nullptr, p.checkBox) == 1) {
            WriteEnclosed(p, boxes, fillMode, parentId);
            // Remembered so that the pass over the required pages below does not write the same
            // element twice.
            enclosed[page] = true;
        }
    }
    // The electronic return carries the content of every page the CTAP requires whatever the print form's ticks
    // (a claim to group relief, box 310 or 312, is in its calculation and its CT600C part), and HMRC take that
    // content only with the page's box ticked (box 105 for the CT600C): a required page is stated as enclosed.
    if (fillMode == 2)
        for (const EnclosedPage& p : kEnclosed)
            if (!enclosed[p.page] && record.summary.supplementary_page_required[p.page] == 1)
                WriteEnclosed(p, boxes, fillMode, parentId);
    return true;
}

int FetchCT600Page1CompanyInformationBoxes() {
    // The positions are the box indexes FillCT600Page1CompanyInformation uses: the company type is
    // at 5, and the four Northern Ireland boxes, ids 60005 to 60008, are at 6 to 9. Ids and labels
    // must be changed together.
    static const long ids[10] = {120, 121, 122, 123, 157, 144, 60005, 60006, 60007, 60008};
    static const char* const labels[10] = {"<Company Name>", "<Company Registration>", "<Company Reference>",
                                           "<Company Address>", "<Postcode>", "<Company type>", "<Box 5>",
                                           "<Box 6>", "<Box 7>", "<Box 8>"};
    TAXI_BOXDATA boxes[10] = {};
    FetchBoxes(ids, labels, nullptr, 10, boxes);
    static_cast<void>(FillCT600Page1CompanyInformation(boxes, 1));
    return 0;
}

int FetchCT600Page1AboutThisReturnBoxes() {
    // The position, not the id, is what the filler and kEnclosed refer to: position 18 is the
    // reasons box, id 129. Position 17 has no box; its 0 only keeps the later positions in place.
    static const long ids[26] = {124, 125, 126, 127, 142, 143, 154, 145, 146, 147, 148, 149, 155,
                                 156, 152, 153, 133, 0,   129, 140, 128, 135, 141, 166, 60141, 60142};
    static const char* const labels[26] = {
        "<Period From>", "<Period To>", "<For This Period>", "<For Earlier Period>", "<Accounts for this period>",
        "<Acounts for different period>", "<CT600A>", "<CT600B>", "<CT600C>", "<CT600D>", "<CT600E>", "<CT600F>",
        "<CT600G>", "<CT600H>", "<CT600I>", "<CT600J>", "<More than one return>", "", "<Accounts reason>", "<140>",
        "<Disclosure of tax avoidance>", "<Adjustment claimed>", "<Qualifies for SME exemption>", "<166>", "<CT600K>",
        "<CT600L>"};
    const bool detailed = IsDetailedReturn(1);
    bool wanted[26];
    for (int i = 0; i < 26; ++i) wanted[i] = i != 17;
    // Positions of the pages B, C, D, F, G, H and I, the same seven that the selection writer
    // considers only for a detailed return. The boxes of A, E, J, K and L are fetched for every
    // return.
    for (int i : {7, 8, 9, 11, 12, 13, 14}) wanted[i] = detailed;
    TAXI_BOXDATA boxes[26] = {};
    FetchBoxes(ids, labels, wanted, 26, boxes);
    static_cast<void>(FillCT600Page1AboutThisReturn(boxes, 1));
    return 0;
}
