#include "bustax/validation.h"

#include <regex>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "base/boundedread.h"
#include "sharedtypes/dates.h"

bool CValidation::ValidatePDFAttachment(const std::string& path) {
    std::string pdf;
    std::string error;
    if (!kq::ReadBoundedFile(path, kq::InputLimit(), &pdf, &error)) return false;
    // The header: at the start, a version 1.0 to 2.0.
    if (pdf.size() < 16 || pdf.compare(0, 5, "%PDF-") != 0 || (pdf[5] != '1' && pdf[5] != '2') || pdf[6] != '.' ||
        !std::isdigit(static_cast<unsigned char>(pdf[7])))
        return false;
    // The trailer: "%%EOF" within the last bytes (line ends and blanks may follow), "startxref" before it.
    const std::size_t tail = pdf.size() > 1024 ? pdf.size() - 1024 : 0;
    const std::size_t eof = pdf.rfind("%%EOF");
    if (eof == std::string::npos || eof < tail) return false;
    for (std::size_t i = eof + 5; i < pdf.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(pdf[i]))) return false;
    const std::size_t start = pdf.rfind("startxref", eof);
    if (start == std::string::npos || start < tail) return false;
    std::size_t at = start + 9;
    while (at < eof && std::isspace(static_cast<unsigned char>(pdf[at]))) ++at;
    std::size_t offset = 0;
    std::size_t digits = 0;
    while (at < eof && std::isdigit(static_cast<unsigned char>(pdf[at])) && digits < 12) {
        offset = offset * 10 + static_cast<std::size_t>(pdf[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0 || offset >= start) return false;
    // The cross-reference the trailer points at: a table with its trailer dictionary, or a stream object.
    if (pdf.compare(offset, 4, "xref") == 0) return pdf.find("trailer", offset) < start;
    static const std::regex object(R"(^\d+\s+\d+\s+obj)");
    const std::string head = pdf.substr(offset, 64);
    if (!std::regex_search(head, object)) return false;
    const std::size_t end = pdf.find("endobj", offset);
    return end != std::string::npos && pdf.find("/XRef", offset) < end;
}

namespace {

// The number of characters of valid UTF-8; -1 when the text is not UTF-8 or holds a control character.
long Characters(const std::string& text) {
    long n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return -1;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
        if (c < 0x20 || c == 0x7F) return -1;
        i += length;
        ++n;
    }
    return n;
}

bool Between(const std::string& text, long least, long most) {
    const long n = Characters(text);
    return n >= least && n <= most;
}

}  // namespace

bool CValidation::ValidateForEfiling(const std::string& text, bool allowEmpty) {
    if (text.empty()) return allowEmpty;
    if (Characters(text) < 0) return false;
    if (text.find_first_of("$#~") != std::string::npos) return false;
    return text.find("\xC2\xA3") == std::string::npos && text.find("\xE2\x82\xAC") == std::string::npos;
}

bool CValidation::ValidateAddressLine(const std::string& line) {
    return Between(line, 0, 40) && ValidateForEfiling(line, true);
}

bool CValidation::ValidateAddressPostCode(const std::string& postcode, bool required) {
    if (postcode.empty()) return !required;
    // Outward code: a letter or two, a digit, then a digit or letter at most; inward code: a digit and two letters.
    std::string p;
    for (char c : postcode)
        if (c != ' ') p += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (p.size() < 5 || p.size() > 7 || postcode.find("  ") != std::string::npos) return false;
    const std::string in = p.substr(p.size() - 3);
    const std::string out = p.substr(0, p.size() - 3);
    if (!std::isdigit(static_cast<unsigned char>(in[0])) || !std::isalpha(static_cast<unsigned char>(in[1])) ||
        !std::isalpha(static_cast<unsigned char>(in[2])))
        return false;
    if (!std::isalpha(static_cast<unsigned char>(out[0]))) return false;
    bool digit = false;
    for (std::size_t i = 1; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (!std::isalnum(c)) return false;
        digit = digit || std::isdigit(c);
    }
    return digit;
}

bool CValidation::ValidateAddressLines(const std::string& line1, const std::string& line2, const std::string& line3,
                                       const std::string& line4, const std::string& postcode) {
    if (line1.empty() || postcode.empty()) return false;
    const std::string* lines[] = {&line1, &line2, &line3, &line4};
    bool gap = false;
    for (const std::string* l : lines) {
        if (l->empty()) gap = true;
        else if (gap) return false;
    }
    return true;
}

bool CValidation::ValidateRegistrationNumber(const std::string& number) {
    if (number.empty()) return true;
    if (number.size() < 2 || number.size() > 8) return false;
    for (char c : number)
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c >= 'A' && c <= 'Z')) return false;
    return true;
}

bool CValidation::ValidateUTRLength(const std::string& reference) {
    if (reference.size() != 10) return false;
    for (char c : reference)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool CValidation::ValidateNINumber(const std::string& number) {
    std::string packed;
    for (char c : number)
        if (c != ' ') packed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (number.empty()) return true;
    if (packed.size() != 9) return false;
    for (int i = 0; i < 2; ++i)
        if (packed[i] < 'A' || packed[i] > 'Z') return false;
    for (int i = 2; i < 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(packed[i]))) return false;
    return packed[8] >= 'A' && packed[8] <= 'D';
}

bool CValidation::ValidateOtherCompanyTaxReference(const std::string& reference) {
    if (reference.size() < 8 || reference.size() > 20) return false;
    for (char c : reference)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool CValidation::ValidateDeclarationName(const std::string& name) {
    return Between(name, 2, 56) && ValidateForEfiling(name, false);
}

bool CValidation::ValidateDeclarationStatus(const std::string& status) {
    return Between(status, 2, 40) && ValidateForEfiling(status, false);
}

bool CValidation::ValidateCompanyNameLength(const std::string& name) {
    return Between(name, 2, 56) && ValidateForEfiling(name, false);
}

bool CValidation::ValidateInvestmentReliefDateOfIssue(long dayNumber, bool required) {
    if (dayNumber == 0) return !required;
    return dayNumber >= civil::DayNumber(2000, 4, 1);
}

bool CValidation::ValidateCVU(const std::string& reference) {
    if (reference.size() > 24) return false;
    for (char c : reference)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '-') return false;
    return true;
}

bool CValidation::ValidateEndDate(long start, long end) {
    if (start <= 0 || end < start) return false;
    // A return covers at most twelve months: the end date taken back twelve months (to the month's last day where
    // that month is shorter, so 28 February 2025 goes back to 28 February 2024) must fall before the start. A period
    // from 29 February 2024 to 28 February 2025 is twelve months; one from 1 March 2024 to 1 March 2025 is not.
    const civil::CivilDate e = civil::ToCivil(static_cast<std::int32_t>(end));
    const int year = e.year - 1;
    const int day = std::min(e.day, civil::DaysInMonth(year, e.month));
    return civil::DayNumber(year, e.month, day) < start;
}

namespace {

void Trim(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool AllDigits(const std::string& text) {
    for (const char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

}  // namespace

bool CValidation::ValidateAccountName(std::string& text, bool tidy) {
    if (tidy) Trim(text);
    return Between(text, 2, 28) && ValidateForEfiling(text, false);
}

bool CValidation::ValidateBuildingSocietyRef(std::string& text, bool tidy) {
    if (tidy) Trim(text);
    return text.empty() || (Between(text, 2, 18) && ValidateForEfiling(text, false));
}

bool CValidation::ValidateAccountNumber(const std::string& number) { return number.size() == 8 && AllDigits(number); }

bool CValidation::ValidateSortCode(const std::string& sortCode) {
    if (sortCode.size() == 6) return AllDigits(sortCode);
    if (sortCode.size() != 8 || sortCode[2] != sortCode[5] || (sortCode[2] != '-' && sortCode[2] != ' ')) return false;
    return AllDigits(sortCode.substr(0, 2) + sortCode.substr(3, 2) + sortCode.substr(6, 2));
}

bool CValidation::ValidateBankName(const std::string& name) {
    return Between(name, 2, 56) && ValidateForEfiling(name, false);
}

bool CValidation::ValidateCCRNumber(const std::string& number) {
    for (const char c : number)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) return false;
    return true;
}

bool CValidation::ValidateCharityCASCRepaymentReferenceLength(const std::string& reference) {
    return reference.empty() || (reference.size() >= 2 && reference.size() <= 11);
}

bool CValidation::ValidateCharityCASCRepaymentReference(const std::string& reference) {
    if (reference.empty()) return true;
    static const std::regex kPattern("(X[NRT]?|C[RH]|Z[BCDEFGHJKN]|EW|ST|NI)[0-9]{1,9}");
    return std::regex_match(reference, kPattern);
}

bool CValidation::ValidateCCRNumberLength(const std::string& number) {
    return number.empty() || (number.size() >= 6 && number.size() <= 8);
}

bool CValidation::ValidateTurnoverIsPositive(double turnover) { return !(turnover < 0.0); }

bool CValidation::ValidateEUFTClaimedConsentNoticeChkBox(double claimed, bool noticeToBeAttached) {
    return !(claimed > 0.0) || noticeToBeAttached;
}

bool CValidation::ValidateRepaymentBankDetails(double repaymentDue, bool repaymentAccountUsable) {
    return !(repaymentDue > 0.0) || repaymentAccountUsable;
}

bool CValidation::ValidateRepaymentToPersonDetails(const std::string& recipient, const std::string& addressLine1,
                                                   const std::string& postcode, const std::string& nomineeReference) {
    if (recipient.empty() && addressLine1.empty() && postcode.empty() && nomineeReference.empty()) return true;
    return Between(recipient, 2, 56) && ValidateForEfiling(recipient, false) && ValidateAddressLine(addressLine1) &&
           !addressLine1.empty() && ValidateAddressPostCode(postcode, false) &&
           Between(nomineeReference, 0, 20) && ValidateForEfiling(nomineeReference, true);
}

bool CValidation::ValidateRepaymentToPersonRecipientLength(const std::string& recipient) {
    return Between(recipient, 0, 56);
}

bool CValidation::ValidateRepaymentToPersonNomineeRefLength(const std::string& nomineeReference) {
    return Between(nomineeReference, 0, 20);
}

bool CValidation::ValidateAddressChars(const std::string& address) { return ValidateForEfiling(address, true); }
