#pragma once
// "Overpayments and Repayment Claims": a tabbed container of three pages over the overpayments section of the
// return (the repayment page, the repayment claims page, and the bank details and payment to a person page). Each
// page moves between the CTAPs with its own picker and keeps what was typed per CTAP until the container is
// confirmed; only then is every CTAP that was shown stored. Cancel stores nothing.

#include <cstdint>
#include <map>
#include <string>

#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kOverpaymentsDialog = 30202;
inline constexpr int kRepaymentDialog = 21273;
inline constexpr int kRepaymentClaimsDialog = 8801;
inline constexpr int kPaymentToPersonDialog = 8900;

inline constexpr long kRPPicker = 23201, kRPSmallRepaymentsTick = 21271, kRPDoNotRepaySumsOf = 21272;
inline constexpr long kRPCorporationTax = 21252, kRPIncomeTax = 21253, kRPRDCredit = 21259;
inline constexpr long kRPRDExpenditureCredit = 21261, kRPCreativeCredit = 21274, kRPLandOrLifeCredit = 21269;
inline constexpr long kRPFirstYearCredit = 31054, kRPDoNotRepayCaption = 21265;

inline constexpr long kRCPicker = 23205, kRCNoticeAttached = 1031, kRCNoticeWillFollow = 1032;
inline constexpr long kRCSurrendered = 1024, kRCStopped = 1027;

inline constexpr long kPPPicker = 23207, kPPBankDetails = 21256, kPPClearBank = 21267;
inline constexpr long kPPBankName = 23209, kPPSortCode = 23215, kPPAccountNumber = 23221, kPPAccountName = 23225;
inline constexpr long kPPSocietyReference = 23229, kPPStatus = 1032, kPPCompanyName = 1033, kPPAuthorise = 1034;
inline constexpr long kPPAddress1 = 1035, kPPAddress2 = 1038, kPPAddress3 = 1039, kPPAddress4 = 1040;
inline constexpr long kPPAddress5 = 1041, kPPPostcode = 1042, kPPNomineeReference = 1036, kPPName = 1037;

class RepaymentUI : public fp_FORM {
public:
    RepaymentUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    void Open();
    [[nodiscard]] bool Save();
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

private:
    struct Entry {
        bool tick = false;
        double small = 0;
        double amounts[7] = {};
    };
    void Load();
    void Collect();
    std::int32_t Code() const;
    fp_CTAPPICKER_FIELD picker_;
    fp_TICK_FIELD tick_;
    fp_MONEY_FIELD small_;
    fp_MONEY_FIELD corporation_tax_, income_tax_, rd_credit_, rd_expenditure_credit_, creative_credit_,
        land_or_life_credit_, first_year_credit_;
    CTAPNo ctap_;
    std::map<CTAPNo, Entry> entries_;
};

class RepaymentClaimsUI : public fp_FORM {
public:
    RepaymentClaimsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    void Open();
    [[nodiscard]] bool Save();
    long form_exit() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long picker_id() const { return kRCPicker; }

private:
    struct Entry {
        double surrendered = 0;
        bool attached = false;
        bool will_follow = false;
        double stopped = 0;
    };
    void Load();
    void Collect();
    fp_CTAPPICKER_FIELD picker_;
    fp_TICK_FIELD attached_, will_follow_;
    fp_MONEY_FIELD surrendered_, stopped_;
    CTAPNo ctap_;
    std::map<CTAPNo, Entry> entries_;
};

class PaymentToPersonUI : public fp_FORM {
public:
    PaymentToPersonUI(const PMCO_INT_REF& client, std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    void Open();
    [[nodiscard]] bool Save();
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override;
    long picker_id() const { return kPPPicker; }

    static constexpr int kTexts = 16;  // the five bank texts, then the eleven texts of the payment to a person

private:
    struct Entry {
        std::uint32_t account_id = 0;
        std::uint32_t bank_id = 0;
        std::string texts[kTexts];
    };
    void Load();
    void Collect();
    bool RetrieveBankDetails();
    void ClearBankTexts();
    void BrowseBankAccounts();
    fp_STRING_FIELD* Text(int i);
    PMCO_INT_REF client_;
    fp_CTAPPICKER_FIELD picker_;
    fp_BUTTON_FIELD bank_details_, clear_bank_;
    fp_STRING_FIELD bank_name_, sort_code_, account_number_, account_name_, society_reference_;
    fp_STRING_FIELD status_, company_name_, authorise_, address1_, address2_, address3_, address4_, address5_,
        postcode_, nominee_reference_, name_;
    CTAPNo ctap_;
    std::uint32_t account_id_ = 0;
    std::uint32_t bank_id_ = 0;
    std::map<CTAPNo, Entry> entries_;
};

// The checks of the electronic return for a payment to a person other than the company; false after a message
// naming each failed check.
bool ValidatePaymentToPerson(const std::string& recipient, const std::string& nomineeReference,
                             const std::string& address);

class OverpaymentsTabbedUI : public fp_TABBED_FORM {
public:
    OverpaymentsTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                         int startPage, long startField);
    // Runs the container; true when it was confirmed and every page stored.
    bool Run();
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

private:
    RepaymentUI repayment_;
    RepaymentClaimsUI claims_;
    PaymentToPersonUI person_;
};

// Builds the container on the start page (1 repayment, 2 repayment claims, 3 payment to a person), runs it, stores
// the pages when it was confirmed. 1.
int RunOverpaymentsTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                            int startPage, long unused, long startField);
