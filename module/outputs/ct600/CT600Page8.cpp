// Page 8 of the main return: the bank account for a repayment, the authority for a repayment to a person other
// than the company, and the declaration. The short and the detailed return carry the same page.
#include <cstring>
#include <string>
#include <vector>

#include "bustax/validation.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/ct600/ReturnAddress.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "practice/bankdetails.h"

using namespace ct600pages;

namespace {

// Fills the bank account, payee and declaration sections for the CTAP in g_ComputeCTAPCode. The
// Fetch functions prepare a zeroed box array from their table and run the matching fill in mode 1.
// Mode 2 is the form for the return: there the sort code is reduced to digits, the payee's address
// goes through AddressForReturn and the declarant's name is not shortened. The bank and payee
// fills read their pages before taking figures from the record, while the declaration uses the
// record as it stands.
constexpr const char* kSource = "CT600Page8";
constexpr long kBankDetails = 30187;
constexpr long kPaymentsToAPerson = 30193;
constexpr long kDeclaration = 30489;
// Must agree with the constant of the same name used for the repayments section, or one section
// could be filled while the other is left out.
constexpr std::uint16_t kNoRepayment = 23;
constexpr std::size_t kPrintedNameCharacters = 40;

constexpr SectionBox kBankBoxes[] = {
    {11135, "Box 149", false}, {821, "Box 150", false},   {11137, "Box 151", false},
    {11138, "Box 152", false}, {11139, "Box 153", false},
};
// All address lines share row 3 and the postcode has row 4. Row 6 gets no text from the fill but
// has to stay, so that index 7 still means Box 134.
constexpr SectionBox kPaymentBoxes[] = {
    {11128, "Box  128", false}, {11129, "Box  129", false}, {11130, "Box  130", false},
    {11131, "Box  131", false}, {11156, "Postcode", false}, {11132, "Box  132", false},
    {11133, "Box  133A", false}, {11134, "Box  134", false},
};
constexpr SectionBox kDeclarationBoxes[] = {{139, "<Date>", false}, {150, "<Name>", false}, {151, "<Status>", false}};

void Text(const std::string& text, TAXI_BOXDATA* boxes, int index, int fillMode, long parent, long element) {
    WriteStringBoxById(text.c_str(), boxes, index, fillMode, parent, element, false, 0);
}

}  // namespace

// Cuts the name to 40 characters, counted as UTF-8 characters and not bytes. The cut falls where
// the 41st character starts, so the 40th keeps all its bytes. With 39 plain letters, a two-byte
// letter and an x, the x at byte 41 triggers the cut and 41 bytes remain. A name of exactly 40
// characters is returned whole.
std::string CT600PrintedDeclarantName(const char* name, std::size_t size) {
    const std::string whole = Bounded(name, size);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A byte that does not continue a UTF-8 character starts the next character.
        if ((static_cast<unsigned char>(whole[i]) & 0xC0u) == 0x80u) continue;
        if (characters == kPrintedNameCharacters) return whole.substr(0, i);
        ++characters;
    }
    return whole;
}

// A sort code that fails validation comes back unchanged, separators included, so six digits are
// certain only for a valid one.
std::string SortCodeDigits(const std::string& sortCode) {
    if (!CValidation::ValidateSortCode(sortCode)) return sortCode;
    std::string digits;
    for (const char c : sortCode)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

bool FillCT600Page8BankDetails(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    // Pages that cannot be read keep what the record holds; the readers report their own failures.
    static_cast<void>(ReadRepayments(code));
    static_cast<void>(ReadSummary(code));
    const std::int32_t accountId = static_cast<std::int32_t>(GetCT600Repayments(*r).bank_account_id);
    // Id 0 means no account is chosen and leaves every box unwritten, unlike an unknown id, which
    // still writes the boxes with empty texts.
    if (r->summary.repayment_claimed == kNoRepayment || accountId == 0) return true;

    // An id that names no account leaves its texts empty: the return then carries empty texts.
    BankAccountTexts account = ReadBankAccountTexts(accountId, GetTkConf());
    // The results are dropped on purpose of flow: a name or reference that fails validation does
    // not stop the section from being written.
    static_cast<void>(CValidation::ValidateAccountName(account.account_name, true));
    static_cast<void>(CValidation::ValidateBuildingSocietyRef(account.building_society_reference, true));

    const long p = kBankDetails;
    Text(account.bank_name, boxes, 0, fillMode, p, 30188);
    // The return states the sort code as its six digits; the printed box shows it as kept ("12-34-56").
    const std::string sortCode = fillMode == 2 ? SortCodeDigits(account.sort_code) : account.sort_code;
    WriteStrippedStringBoxById(sortCode.c_str(), boxes, 1, fillMode, p, 30189);
    Text(account.account_number, boxes, 2, fillMode, p, 30190);
    Text(account.account_name, boxes, 3, fillMode, p, 30191);
    Text(account.building_society_reference, boxes, 4, fillMode, p, 30192);
    return true;
}

// Unlike the bank section this one does not look at repayment_claimed; it is written whenever the
// record exists.
bool FillCT600Page8PaymentsToAPerson(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr) return true;
    static_cast<void>(ReadSummary(code));
    const CT600PaymentToPersonTexts t = GetCT600PaymentToPerson(*r);
    const long p = kPaymentsToAPerson;
    Text(t.status, boxes, 0, fillMode, p, 30194);
    // The company name depends on the status: with an empty status it is left out even if one is
    // kept. Its line breaks are flattened because it goes into a single box.
    if (!t.status.empty()) Text(FlattenMultiLineText(t.company_name.c_str()), boxes, 1, fillMode, p, 30195);
    Text(t.authorised, boxes, 2, fillMode, p, 30196);
    const ReturnAddress filed = AddressForReturn({t.address[0], t.address[1], t.address[2], t.address[3], t.address[4]},
                                                 t.postcode, "the payee's address");
    // An address with a fault does not stop the return: the other branch then writes the lines and
    // postcode as kept.
    if (fillMode == 2 && filed.fault.empty()) {
        // The return's lines, its additional line and its postcode.
        for (std::size_t line = 0; line < filed.lines.size(); ++line)
            Text(filed.lines[line], boxes, 3, fillMode, p, 30006 + static_cast<long>(line));
        if (!filed.additional_line.empty()) Text(filed.additional_line, boxes, 3, fillMode, p, 30009);
        if (!filed.postcode.empty()) Text(filed.postcode, boxes, 4, fillMode, p, 30011);
    } else {
        for (int line = 0; line < 5; ++line)
            if (!t.address[line].empty()) Text(t.address[line], boxes, 3, fillMode, p, 30006 + line);
        if (!t.postcode.empty()) Text(t.postcode, boxes, 4, fillMode, p, 30011);
    }
    Text(t.nominee_reference, boxes, 5, fillMode, p, 30198);
    Text(t.signing, boxes, 7, fillMode, p, 30199);
    return true;
}

bool FillCT600Page8Declaration(TAXI_BOXDATA* boxes, int fillMode) {
    const CT600Struct* r = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (r == nullptr) return true;
    const CT600Declaration& d = r->declaration;
    const long p = kDeclaration;
    const std::uint16_t choice = d.blank_date;  // the block keeps the date choice under this name
    // The entered date is used only for its own choice, and today's choice takes g_StartUpDate
    // instead. Any other choice leaves box 0 without a date.
    if (choice == kDeclarationDateEntered) WriteDateBoxById(d.date.GetDay(), boxes, 0, fillMode, p, 30493);
    else if (choice == kDeclarationDateToday) WriteDateBoxById(g_StartUpDate, boxes, 0, fillMode, p, 30493);
    // The sizeof limits rely on these fields being arrays inside the block; for a pointer they
    // would give the pointer's size and cut the text short.
    const std::string name = fillMode == 2 ? Bounded(d.declarant_name, sizeof d.declarant_name)
                                           : CT600PrintedDeclarantName(d.declarant_name, sizeof d.declarant_name);
    Text(name, boxes, 1, fillMode, p, 30491);
    Text(Bounded(d.declarant_status, sizeof d.declarant_status), boxes, 2, fillMode, p, 30492);
    return true;
}

int FetchCT600Page8BankDetailsBoxes() {
    TAXI_BOXDATA boxes[std::size(kBankBoxes)] = {};
    FetchSection(kBankBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page8BankDetails(boxes, 1));
    return 0;
}

// The payee fill reads the summary page again, so fetching these boxes can refresh the record too.
int FetchCT600Page8PaymentsToAPersonBoxes() {
    TAXI_BOXDATA boxes[std::size(kPaymentBoxes)] = {};
    FetchSection(kPaymentBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page8PaymentsToAPerson(boxes, 1));
    return 0;
}

// With no return record the fill writes nothing, and the result is still 0.
int FetchCT600Page8DeclarationBoxes() {
    TAXI_BOXDATA boxes[std::size(kDeclarationBoxes)] = {};
    FetchSection(kDeclarationBoxes, boxes, kSource);
    static_cast<void>(FillCT600Page8Declaration(boxes, 1));
    return 0;
}
