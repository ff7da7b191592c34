// Text checks of the shared business-tax library, as the return's pages and the electronic filing use them. Each
// answers true when the data may go on an electronic return.
#pragma once

#include <string>

class CValidation {
public:
    // The name of a bank account: 2 to 28 characters fit for filing. `tidy` trims the blanks around it in place first.
    static bool ValidateAccountName(std::string& text, bool tidy);
    // A building-society reference: empty, or 2 to 18 characters fit for filing; `tidy` as above.
    static bool ValidateBuildingSocietyRef(std::string& text, bool tidy);
    // A bank account number: eight digits.
    static bool ValidateAccountNumber(const std::string& number);
    // A sort code: six digits, the pairs optionally separated by "-" or a blank.
    static bool ValidateSortCode(const std::string& sortCode);
    // The name of a bank: 2 to 56 characters fit for filing.
    static bool ValidateBankName(const std::string& name);
    // A Charity Commission (or OSCR) registration number: empty, or letters and digits only; and its length: empty,
    // or 6 to 8 characters.
    static bool ValidateCCRNumber(const std::string& number);
    // A charity or CASC repayment reference: empty, or 2 to 11 characters of the form HMRC gives (a prefix of
    // X, XN, XR, XT, CR, CH, ZB to ZN, EW, ST or NI followed by 1 to 9 digits).
    static bool ValidateCharityCASCRepaymentReferenceLength(const std::string& reference);
    static bool ValidateCharityCASCRepaymentReference(const std::string& reference);
    static bool ValidateCCRNumberLength(const std::string& number);
    // The turnover on the return is not negative.
    static bool ValidateTurnoverIsPositive(double turnover);
    // EUFT claimed from other group companies needs the notice of their consent to be attached.
    static bool ValidateEUFTClaimedConsentNoticeChkBox(double claimed, bool noticeToBeAttached);
    // A repayment due can be made: passes when nothing is due or the repayment account's details are usable.
    static bool ValidateRepaymentBankDetails(double repaymentDue, bool repaymentAccountUsable);
    // A repayment to a person other than the company: when any of it is given, the recipient (2 to 56 characters),
    // the first address line, the postcode and the nominee reference (at most 20 characters) are fit for filing.
    static bool ValidateRepaymentToPersonDetails(const std::string& recipient, const std::string& addressLine1,
                                                 const std::string& postcode, const std::string& nomineeReference);
    // The parts of that check the page of the payment to a person reports one by one: the recipient's length (at
    // most 56 characters; empty when nobody is named), the nominee reference's length (at most 20), and the address
    // lines joined into one text (valid UTF-8 without control characters or any of "£", "$", "#", "~", "€").
    static bool ValidateRepaymentToPersonRecipientLength(const std::string& recipient);
    static bool ValidateRepaymentToPersonNomineeRefLength(const std::string& nomineeReference);
    static bool ValidateAddressChars(const std::string& address);

    // A text the return's schema takes: valid UTF-8, no control characters and none of "£", "$", "#", "~", "€";
    // empty only when `allowEmpty`.
    static bool ValidateForEfiling(const std::string& text, bool allowEmpty);
    // An address line: at most 40 characters, fit for filing (empty allowed).
    static bool ValidateAddressLine(const std::string& line);
    // A UK postcode ("SW1A 1AA", the space optional); empty allowed unless `required`.
    static bool ValidateAddressPostCode(const std::string& postcode, bool required);
    // The address as a whole: its first line and its postcode are given, and no line is given after an empty one.
    static bool ValidateAddressLines(const std::string& line1, const std::string& line2, const std::string& line3,
                                     const std::string& line4, const std::string& postcode);
    // A company registration number: empty, or 2 to 8 capital letters and digits.
    static bool ValidateRegistrationNumber(const std::string& number);
    // A unique taxpayer reference: ten digits.
    static bool ValidateUTRLength(const std::string& reference);
    // A National Insurance number: empty, or two letters, six digits and a letter A to D ("QQ123456C"), either
    // case, blanks allowed between the groups ("QQ 12 34 56 C").
    static bool ValidateNINumber(const std::string& number);
    // The tax reference of another company as the return takes it on a claim or surrender: 8 to 20 letters and
    // digits, nothing else.
    static bool ValidateOtherCompanyTaxReference(const std::string& reference);
    // The declarant's name (2 to 56 characters) and status (2 to 40), each fit for filing.
    static bool ValidateDeclarationName(const std::string& name);
    static bool ValidateDeclarationStatus(const std::string& status);
    // The name of a company of the CT600G lists: 2 to 56 characters, fit for filing.
    static bool ValidateCompanyNameLength(const std::string& name);
    // The date of issue of shares (a day number) under the Corporate Venturing Scheme: not before 1 April 2000, the
    // scheme's start. With `required` the date must be given; without it an empty date (0) passes.
    static bool ValidateInvestmentReliefDateOfIssue(long dayNumber, bool required);
    // A CVU reference: empty, or at most 24 letters, digits, "/" and "-".
    static bool ValidateCVU(const std::string& reference);
    // The end of a return's period (day numbers): a date on or after its start, at most twelve months on.
    static bool ValidateEndDate(long start, long end);
    // A file that may go with a return as a PDF: a regular file that starts with a PDF header ("%PDF-1.x" or
    // "%PDF-2.x"), ends with a trailer ("startxref", the offset of its cross-reference, "%%EOF") whose offset points
    // into the file at a cross-reference table ("xref") or stream (an object), and holds a trailer dictionary or a
    // cross-reference stream.
    static bool ValidatePDFAttachment(const std::string& path);
};
