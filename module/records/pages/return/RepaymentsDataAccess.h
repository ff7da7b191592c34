#pragma once
// The overpayments and repayments section of a CTAP: the repayments block (record type 72: the small-repayments
// choice and the repayment account; the repayment figures are worked out from the tax reconciliation on every
// read), the repayment-claims block (record type 73) and the payment-to-a-person block (record type 74). The
// readers are declared with the other return-page readers.

#include <cstdint>
#include <string>

#include "sharedtypes/sharedtypes.h"

// The repayments block (block 15), figure by figure. Figures 1 to 6 are worked out, the rest stored.
struct CT600RepaymentFigures {
    double repayment_of_corporation_tax = 0.0;
    double repayment_of_income_tax = 0.0;
    double third_figure = 0.0;                    // nothing sets it: always 0
    double payable_rd_credit = 0.0;               // payable R&D tax credit
    double payable_rd_expenditure_credit = 0.0;   // the conditional above-the-line credit
    double payable_land_or_life_credit = 0.0;     // land remediation or life assurance company tax credit
    double do_not_repay_sums_of = 0.0;            // small repayments: do not repay sums of this amount or less
    std::uint16_t do_not_repay_20_pounds = 0;     // 1: "Do not repay £20 or less" ticked
    std::uint32_t bank_id = 0;                    // the repayment account in the bank-details store
    std::uint32_t bank_account_id = 0;            // 0 when no account is chosen
};
CT600RepaymentFigures GetCT600Repayments(const CT600Struct& record);
void SetCT600Repayments(CT600Struct& record, const CT600RepaymentFigures& figures);

// The repayment-claims block (block 14), besides its repayment flag.
struct CT600RepaymentClaimFigures {
    double claim_amount = 0.0;                    // claim of the 2002 edition
    std::uint32_t claim_choice = 0;               // 1 or 2, 2002 edition
    double surrendered = 0.0;                     // tax refund surrendered within the group
    std::uint32_t joint_notice = 0;               // 1 the notice is attached, 2 it will follow
    double stopped = 0.0;                         // repayment stopped until the notice is sent
};
CT600RepaymentClaimFigures GetCT600RepaymentClaims(const CT600Struct& record);
void SetCT600RepaymentClaims(CT600Struct& record, const CT600RepaymentClaimFigures& figures);

// The payment-to-a-person block (record type 74), text by text, each NUL-terminated within its field.
struct CT600PaymentToPersonTexts {
    std::string status;                  // of the person giving the authority
    std::string company_name;
    std::string authorised;              // name of the person authorised
    std::string address[5];
    std::string postcode;
    std::string nominee_reference;
    std::string signing;                 // name of the person signing
};
CT600PaymentToPersonTexts GetCT600PaymentToPerson(const CT600Struct& record);
// Texts longer than their fields are cut at a whole UTF-8 character.
void SetCT600PaymentToPerson(CT600Struct& record, const CT600PaymentToPersonTexts& texts);

// Store the CTAP's block as its page record (deleted when every stored field is empty) and clear the block's
// loaded flag. False when the store failed (reported by the record store); the block then keeps its figures.
[[nodiscard]] bool WriteRepayments(std::int32_t code);
[[nodiscard]] bool WriteRepaymentClaims(std::int32_t code);
[[nodiscard]] bool WritePaymentToPerson(std::int32_t code);

// The payable capital allowances first-year tax credit: what the credits (R&D, land remediation, the first-year
// credit, and from the April 2015 return the life assurance company credit) leave once the tax payable, the R&D
// credit payable and the land remediation or life assurance credit payable are met; never below 0.
double CalculateRepaymentDue(const CT600Struct& record, long ctapStart);

// The tax refund of the CTAP a company may surrender within its group (CTA 2010 s.963): the repayment of
// corporation tax and of income tax the figures as last read give (boxes 860 and 865; 2002's return its own).
double TaxRefundDue(const CT600Struct& record);

// What is wrong with a surrender of `surrendered` where the tax refund due is `due`, naming the refund due; empty
// when the surrender is within it.
std::string SurrenderAboveRefundDue(double surrendered, double due);
