/*
 * Reads two families of EUFT page records, each a header with rows, into fixed-layout byte blocks
 * of a CTAP's return record, and turns those blocks back into typed figures. Each reader loads its
 * header into a local image, has ReadRows replace the CTAP's row list and add it up, and stores
 * that sum instead of the header's own figure. The surrender reader works afresh at every call;
 * the Schedule C part 3 reader stops at its loaded flag unless forced, and needs the company
 * information and the declaration first. The row lists live outside the return record, keyed by
 * CTAP code, until the session ends.
 */
#include "records/pages/schedules/EUFTClaimsDataAccess.h"

#include <cstring>
#include <map>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/Session.h"
#include "records/pages/PageImage.h"
#include "records/pages/framework/PageRecords.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/CompanyInformationDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "records/pages/schedules/SchedulePageReaders.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqhelpers.h"

namespace {

constexpr const char* kEUFTSource = "EUFTSurrenderDataAccess.cpp";
constexpr const char* kPart3Source = "ScheduleCPart3.cpp";

// ---- Where the blocks keep their figures ----

// EUFT surrender (538 bytes).
constexpr std::size_t kEUFTTotal = 0, kEUFTNotice = 8, kEUFTAttach = 12, kEUFTName = 16, kEUFTStatus = 272,
                      kEUFTWord = 528, kEUFTHasData = 536;
constexpr std::size_t kConsentText = 256;
static_assert(sizeof(CT600Struct::euft_surrenders.data) == 538);

// Schedule C part 3 (873 bytes).
constexpr std::size_t kPart3Name = 0, kPart3Ref1 = 256, kPart3Ref2 = 261, kPart3Ref3 = 268, kPart3Start = 275,
                      kPart3End = 279, kPart3Amounts = 283, kPart3AmountsTotal = 331, kPart3Claimed = 339,
                      kPart3ConsentName = 347, kPart3ConsentStatus = 603, kPart3Word = 859, kPart3Attach = 863,
                      kPart3HasData = 871, kPart3Loaded = 872;
// The widths fix the offsets above: 256 + 5 = 261, 261 + 7 = 268, 268 + 7 = 275, where the period
// start begins. A changed width moves every offset after it.
constexpr std::size_t kRefWidths[3] = {5, 7, 7};
constexpr std::size_t kPart3Image = 873;
// These three checks tie the block's members to the flat offsets: lead 339, C3 8, rest 516,
// attachment word 4 and tail 6 bytes make 873. ToImage and FromImage copy by member size, so a
// member that grew would shift the figures behind it.
static_assert(sizeof(CT600ScheduleCPart3::lead) == kPart3Claimed);
static_assert(sizeof(CT600ScheduleCPart3::rest) == kPart3Attach - kPart3Claimed - 8);
static_assert(sizeof(CT600ScheduleCPart3::tail) == kPart3Image - kPart3Attach - 4);
std::string TextAt(const unsigned char* b, std::size_t at, std::size_t width) {
    const char* s = reinterpret_cast<const char*>(b + at);
    // A field may fill its whole width without a terminator, so the length is bounded by the
    // width.
    return std::string(s, strnlen(s, width));
}
// A bounded, terminated copy that never splits a UTF-8 character.
void PutText(unsigned char* b, std::size_t at, std::size_t width, const char* text) {
    strncpy2(reinterpret_cast<char*>(b + at), text, static_cast<int>(width));
}

// The block's image: the figures the return record names (C3 and the attachment word) sit in their members; the
// rest of the image in the lead, the rest and the tail around them.
void ToImage(const CT600ScheduleCPart3& block, unsigned char* image) {
    std::memcpy(image, block.lead, sizeof block.lead);
    PutImageAt(image, kPart3Claimed, block.EUFTClaimed);
    std::memcpy(image + kPart3Claimed + 8, block.rest, sizeof block.rest);
    PutImageAt(image, kPart3Attach, block.NoticeOfConsentToBeAttached);
    std::memcpy(image + kPart3Attach + 4, block.tail, sizeof block.tail);
}
void FromImage(const unsigned char* image, CT600ScheduleCPart3& block) {
    // The exact reverse of ToImage. The has-data and loaded flags lie in the tail, so copying an
    // image back sets them too.
    std::memcpy(block.lead, image, sizeof block.lead);
    block.EUFTClaimed = ImageAt<double>(image, kPart3Claimed);
    std::memcpy(block.rest, image + kPart3Claimed + 8, sizeof block.rest);
    block.NoticeOfConsentToBeAttached = ImageAt<std::uint32_t>(image, kPart3Attach);
    std::memcpy(block.tail, image + kPart3Attach + 4, sizeof block.tail);
}

// ---- The rows ----

// The rows of each CTAP, by family; emptied with the session.
std::map<std::int32_t, std::vector<EUFTCompanyRow>>& Rows(std::uint16_t rowType) {
    // Static locals are built at first use, so the lists exist whenever a reader or the session
    // hook first asks for them.
    static std::map<std::int32_t, std::vector<EUFTCompanyRow>> surrenders;
    static std::map<std::int32_t, std::vector<EUFTCompanyRow>> claims;
    // Any type other than the surrender row type gets the claims list.
    return rowType == kEUFTSurrenderRowType ? surrenders : claims;
}
// The constant exists for its initialiser, which registers the hook at program start; without it
// one session's rows would still be found under the same CTAP codes in the next.
const bool kRowsResetWithSession = [] {
    CTaxSession::AddEndHook([] {
        Rows(kEUFTSurrenderRowType).clear();
        Rows(kScheduleCPart3RowType).clear();
    });
    return true;
}();

// Reads the CTAP's rows of the type (the two families share the row layout, field ids 6600.. and 6800..) in key
// order into its list, which they replace; the total of their amounts.
double ReadRows(std::int32_t code, std::uint16_t rowType, std::uint32_t firstField, const char* source) {
    // One set of buffers serves the whole scan: the field table points at them, and the callback
    // copies them out for each row. Rows are sought in the period held in g_CTaxCurrency, not one
    // passed in.
    char name[256] = {};
    std::int32_t start = 0, end = 0;
    char ref1[5] = {}, ref2[7] = {}, ref3[7] = {};
    double amount = 0.0;
    // Field ids do not follow the order of the struct: with a first field of 6600, the period end
    // is 6606 and the amount 6605.
    const FAC_ROW rows[] = {{firstField, 256, kFacText, name},    {firstField + 1, 4, kFacNumber, &start},
                            {firstField + 6, 4, kFacNumber, &end}, {firstField + 2, 5, kFacText, ref1},
                            {firstField + 3, 7, kFacText, ref2},   {firstField + 4, 7, kFacText, ref3},
                            {firstField + 5, 8, kFacNumber, &amount}, {}};
    std::vector<EUFTCompanyRow> found;
    double total = 0.0;
    // A scan that fails part way has been reported by the store; the rows read so far are kept.
    static_cast<void>(ForEachPageRowOfPeriod(
        g_CTaxCurrency.period_id, rowType, code, rows,
        [&](const PageKeyParts& key) {
            EUFTCompanyRow row;
            row.sequence = key.sequence;
            // The text is copied with a bounded length, since a name of 256 bytes or a reference
            // part of full width leaves no room for a terminator.
            row.name.assign(name, strnlen(name, sizeof name));
            row.period_start = start;
            row.period_end = end;
            row.tax_reference[0].assign(ref1, strnlen(ref1, sizeof ref1));
            row.tax_reference[1].assign(ref2, strnlen(ref2, sizeof ref2));
            row.tax_reference[2].assign(ref3, strnlen(ref3, sizeof ref3));
            row.amount = amount;
            total += amount;
            found.push_back(std::move(row));
            return true;
        },
        source));
    // Stored even when no row was found, so rows deleted since the last read disappear from the
    // list.
    Rows(rowType)[code] = std::move(found);
    return total;
}

// The reference points into the session's map, or at a shared empty list when the CTAP has no
// entry. A later read replaces the rows behind it and the session's end destroys them, so callers
// should not hold it across either.
const std::vector<EUFTCompanyRow>& RowsOf(std::uint16_t rowType, std::int32_t code) {
    static const std::vector<EUFTCompanyRow> none;
    const auto& rows = Rows(rowType);
    const auto it = rows.find(code);
    return it != rows.end() ? it->second : none;
}

}  // namespace

EUFTSurrenderFigures EUFTSurrenderOf(const CT600Struct& r) {
    const unsigned char* b = r.euft_surrenders.data;
    EUFTSurrenderFigures f;
    f.total = ImageAt<double>(b, kEUFTTotal);
    f.notice_of_consent = ImageAt<std::uint32_t>(b, kEUFTNotice);
    f.consent_to_be_attached = ImageAt<std::uint32_t>(b, kEUFTAttach);
    f.consent_name = TextAt(b, kEUFTName, kConsentText);
    f.consent_status = TextAt(b, kEUFTStatus, kConsentText);
    f.stored_word = ImageAt<std::uint32_t>(b, kEUFTWord);
    f.has_data = b[kEUFTHasData];
    return f;
}

ScheduleCPart3Figures ScheduleCPart3Of(const CT600Struct& r) {
    // The members are joined into one contiguous image first, so the same offsets serve here and
    // in the reader.
    unsigned char b[kPart3Image] = {};
    ToImage(r.schedule_c_part_3, b);
    ScheduleCPart3Figures f;
    f.company_name = TextAt(b, kPart3Name, 256);
    f.tax_reference[0] = TextAt(b, kPart3Ref1, kRefWidths[0]);
    f.tax_reference[1] = TextAt(b, kPart3Ref2, kRefWidths[1]);
    f.tax_reference[2] = TextAt(b, kPart3Ref3, kRefWidths[2]);
    f.period_start = ImageAt<std::int32_t>(b, kPart3Start);
    f.period_end = ImageAt<std::int32_t>(b, kPart3End);
    for (int i = 0; i < 6; ++i) f.amounts[i] = ImageAt<double>(b, kPart3Amounts + 8 * static_cast<std::size_t>(i));
    f.amounts_total = ImageAt<double>(b, kPart3AmountsTotal);
    f.claimed = ImageAt<double>(b, kPart3Claimed);
    f.consent_name = TextAt(b, kPart3ConsentName, kConsentText);
    f.consent_status = TextAt(b, kPart3ConsentStatus, kConsentText);
    f.stored_word = ImageAt<std::uint32_t>(b, kPart3Word);
    f.consent_to_be_attached = ImageAt<std::uint32_t>(b, kPart3Attach);
    f.has_data = b[kPart3HasData];
    f.loaded = b[kPart3Loaded];
    return f;
}

int ReadEUFTSurrender(int code, bool /*force*/) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    unsigned char image[538] = {};
    // The header's total, field 6700, lands in the image but is not carried into the block, which
    // takes the sum of the rows.
    const FAC_ROW header[] = {{6700, 8, kFacNumber, image + kEUFTTotal},    {6701, 4, kFacNumber, image + kEUFTNotice},
                              {6702, 256, kFacText, image + kEUFTName},     {6703, 256, kFacText, image + kEUFTStatus},
                              {6704, 4, kFacNumber, image + kEUFTWord},     {6705, 4, kFacNumber, image + kEUFTAttach},
                              {}};
    // A header that cannot be read has been reported by the store and reads as empty.
    if (ReadPageRecord(kEUFTSurrenderHeaderType, code, 0, header, kEUFTSource) != kBsOk) std::memset(image, 0, sizeof image);
    unsigned char* b = r->euft_surrenders.data;
    std::memset(b, 0, sizeof r->euft_surrenders.data);
    const double total = ReadRows(code, kEUFTSurrenderRowType, 6600, kEUFTSource);
    PutImageAt(b, kEUFTTotal, total);
    // Eight bytes take both words at once, as the notice at 8 and the attachment word at 12 are
    // adjacent.
    std::memcpy(b + kEUFTNotice, image + kEUFTNotice, 8);  // the notice and the attachment words
    std::memcpy(b + kEUFTWord, image + kEUFTWord, 4);
    std::memcpy(b + kEUFTName, image + kEUFTName, kConsentText);
    std::memcpy(b + kEUFTStatus, image + kEUFTStatus, kConsentText);
    // A stored text may fill all 256 bytes; the last is given up to a terminator.
    b[kEUFTName + kConsentText - 1] = 0;
    b[kEUFTStatus + kConsentText - 1] = 0;
    const bool hasRows = !EUFTSurrenderRows(code).empty();
    // Rows count even when their amounts add up to 0. The notice, attachment and stored words do
    // not set the flag by themselves.
    b[kEUFTHasData] = (hasRows || b[kEUFTName] != 0 || b[kEUFTStatus] != 0) ? 1 : 0;
    return 1;
}

int ReadScheduleCPart3(int code, bool force) {
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return 1;
    // The loaded flag is the tail's last byte: 872 - 863 - 4 = 5. An unforced call that finds it
    // set leaves both the block and the row list as they are.
    if (!force && r->schedule_c_part_3.tail[kPart3Loaded - kPart3Attach - 4] == 1) return 1;
    // The company information is read once a load (a save clears its loaded flag).
    if (r->company_information.loaded != 1)
        static_cast<void>(CompanyInformationDataAccess().CT600Read_CompanyInformation(code, false));  // always 1
    // Has to come before the consent defaults below, which are taken from the declaration block.
    ReadDeclaration(code);

    unsigned char image[kPart3Image] = {};
    FAC_ROW header[19] = {{6900, 256, kFacText, image + kPart3Name}, {6901, 5, kFacText, image + kPart3Ref1},
                          {6902, 7, kFacText, image + kPart3Ref2},   {6903, 7, kFacText, image + kPart3Ref3},
                          {6904, 4, kFacNumber, image + kPart3Start}, {6905, 4, kFacNumber, image + kPart3End}};
    // Eight figures are read, 6906 to 6913: the six amounts, then at 331 their total and at 339
    // the amount claimed. The last two are worked out again below and the stored values are not
    // used.
    for (std::uint32_t i = 0; i < 8; ++i) header[6 + i] = {6906 + i, 8, kFacNumber, image + kPart3Amounts + 8 * i};
    header[14] = {6914, 256, kFacText, image + kPart3ConsentName};
    header[15] = {6915, 256, kFacText, image + kPart3ConsentStatus};
    header[16] = {6916, 4, kFacNumber, image + kPart3Word};
    header[17] = {6917, 4, kFacNumber, image + kPart3Attach};
    header[18] = FAC_ROW{};
    if (ReadPageRecord(kScheduleCPart3HeaderType, code, 0, header, kPart3Source) != kBsOk)
        std::memset(image, 0, sizeof image);

    // The new block is built apart from the stored image, and the return record is changed only by
    // FromImage at the end. Whatever is not copied across stays zero.
    unsigned char b[kPart3Image] = {};
    b[kPart3Loaded] = 1;
    bool hasData = false;
    double amountsTotal = 0.0;
    for (std::size_t i = 0; i < 6; ++i) {
        const double amount = ImageAt<double>(image, kPart3Amounts + 8 * i);
        PutImageAt(b, kPart3Amounts + 8 * i, amount);
        amountsTotal += amount;
    }
    PutImageAt(b, kPart3AmountsTotal, amountsTotal);
    if (kqdoubcmp(amountsTotal, 0.0) != 0) hasData = true;
    std::memcpy(b + kPart3Attach, image + kPart3Attach, 4);

    const CT600CompanyInformation& company = r->company_information;
    // The company's name, reference and period come from the loaded client and the company
    // information, so the values stored in fields 6900 to 6905 do not reach the block.
    PutText(b, kPart3Name, 256, g_CTaxCurrency.name);
    PutText(b, kPart3Ref1, kRefWidths[0], company.tax_office_prefix);
    PutText(b, kPart3Ref2, kRefWidths[1], company.tax_district);
    PutText(b, kPart3Ref3, kRefWidths[2], company.tax_reference);
    PutImageAt(b, kPart3Start, company.ctap_start.GetDay());
    PutImageAt(b, kPart3End, company.ctap_end.GetDay());
    // The consent's name and status default to the declarant's.
    const CT600Declaration& declaration = r->declaration;
    const std::string name = TextAt(image, kPart3ConsentName, kConsentText);
    const std::string status = TextAt(image, kPart3ConsentStatus, kConsentText);
    // Name and status fall back separately: a stored name with an empty status keeps the name and
    // takes the declarant's status.
    PutText(b, kPart3ConsentName, kConsentText, name.empty() ? declaration.declarant_name : name.c_str());
    PutText(b, kPart3ConsentStatus, kConsentText, status.empty() ? declaration.declarant_status : status.c_str());
    // Tested after the defaults are applied, so a declarant's name or status alone is enough to
    // set the flag.
    if (b[kPart3ConsentName] != 0 || b[kPart3ConsentStatus] != 0) hasData = true;
    std::memcpy(b + kPart3Word, image + kPart3Word, 4);

    const double claimed = ReadRows(code, kScheduleCPart3RowType, 6800, kPart3Source);
    // ReadRows has just replaced the list, so this sees the current rows; a single row of amount 0
    // still counts as data.
    if (!ScheduleCPart3Rows(code).empty()) hasData = true;
    PutImageAt(b, kPart3Claimed, claimed);
    b[kPart3HasData] = hasData ? 1 : 0;
    // Publishes the finished block with its loaded flag set, also when the header read as empty,
    // so later unforced calls return early.
    FromImage(b, r->schedule_c_part_3);
    return 1;
}

const std::vector<EUFTCompanyRow>& EUFTSurrenderRows(std::int32_t code) { return RowsOf(kEUFTSurrenderRowType, code); }
const std::vector<EUFTCompanyRow>& ScheduleCPart3Rows(std::int32_t code) {
    return RowsOf(kScheduleCPart3RowType, code);
}
