#pragma once
// The module's face for an import that gives a CTAP's return answers: the declaration (who signs the return and how
// its date is given) and the Summary page (repayment, estimated figures, accounts and computations attached or why
// not).

#include <cstdint>
#include <string>

#include "sharedtypes/recordkeys.h"

// How the declaration's date is given.
inline constexpr std::uint16_t kDeclarationDateBlank = 32, kDeclarationDatePrinted = 33, kDeclarationDateGiven = 34;
// The repayment answer of the Summary page.
inline constexpr std::uint16_t kRepaymentClaimed = 22, kRepaymentNotClaimed = 23, kRepaymentAsComputed = 24;
// What is attached: for the return period, for a different period, or none (a reason then says why).
enum class ReturnAttachment { ReturnPeriod, DifferentPeriod, None };

struct CTAPDeclarationAnswers {
    std::string name;    // at most 56 bytes are kept
    std::string status;  // at most 40 bytes are kept
    std::uint16_t date_choice = kDeclarationDatePrinted;
    long date = 0;       // day number, with kDeclarationDateGiven
};

struct CTAPSummaryAnswers {
    std::uint16_t repayment = kRepaymentAsComputed;
    bool estimated_figures = false;
    bool more_than_one_return = false;
    bool part_of_group_not_small = false;
    ReturnAttachment accounts = ReturnAttachment::ReturnPeriod;
    std::uint16_t no_accounts_reason = 0;  // 1-7: position in the schema's list; 6 needs the text, 7 is PDF accounts
    std::string no_accounts_reason_text;
    ReturnAttachment computations = ReturnAttachment::ReturnPeriod;
    std::uint16_t no_computations_reason = 0;  // 1-6; 6 needs the text
    std::string no_computations_reason_text;
};

// The Northern Ireland answers of a CTAP's company information (the return's boxes 5 to 8).
struct CTAPNorthernIrelandAnswers {
    bool trading_activity = false;
    bool sme = false;
    bool employer = false;
    bool special_circumstances = false;
};

// Stores the declaration of CTAP `ctapNo` (1-4) of the client's period. False, reported, when it is not stored.
[[nodiscard]] bool StoreCTAPDeclaration(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                        const CTAPDeclarationAnswers& answers);
// Stores the Summary page of CTAP `ctapNo` (1-4) of the client's period. False, reported, when it is not stored.
[[nodiscard]] bool StoreCTAPSummary(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                    const CTAPSummaryAnswers& answers);
// Stores the Northern Ireland answers of CTAP `ctapNo` (1-4) of the client's period in its company information page
// (the page's other choices as a new client's). False, reported, when they are not stored.
[[nodiscard]] bool StoreCTAPNorthernIreland(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                            const CTAPNorthernIrelandAnswers& answers);
// Forgets the declaration and the Summary page of CTAP `ctapNo` (1-4) of the client's period (an import that gives
// none for it). False, reported, when they could not be emptied.
[[nodiscard]] bool ClearCTAPReturnAnswers(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo);
