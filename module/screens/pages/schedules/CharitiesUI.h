#pragma once
// The CT600E pages of charities and community amateur sports clubs on one tabbed window: claims to exemption,
// repayments, income and expenditure, and assets. Each page keeps its own CTAP and stores the CTAP it leaves when
// its picker moves; OK stores all four pages.

#include <cstdint>
#include <string>

#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kCharitiesCASCsDialog = 23500;
inline constexpr int kCharityExemptionsDialog = 10705;
inline constexpr int kCharityRepaymentsDialog = 10805;
inline constexpr int kCharityIncomeExpenditureDialog = 10905;
inline constexpr int kCharityAssetsDialog = 11001;

class CharityExemptionsUI : public fp_FORM {
public:
    CharityExemptionsUI(const PMCO_INT_REF& client, std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~CharityExemptionsUI() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

    void InitialisePage();
    void LoadPage();
    [[nodiscard]] bool SavePage();
    void ClearPage();
    static long PickerFieldId();
    // The field at fault (10712 registration number, 10710 reference) after saying what is wrong; 0 when both pass.
    long ValidateReferences(const std::string& reference, const std::string& registration);
    // Whether CTAP `ctap` claims exemption as the return states the claim: the claim ticked with one of its two
    // statements (as this page shows them for the CTAP it shows, as stored for another).
    bool ClaimsExemption(int ctap) const;

private:
    void ExclusiveTicks(fp_TICK_FIELD& a, fp_TICK_FIELD& b);
    void EnableDate();

    [[maybe_unused]] PMCO_INT_REF client_;
    int ctap_ = 1;
    CTAPNo start_ctap_;
    fp_CTAPPICKER_FIELD picker_;
    fp_STRING_FIELD reference_, registration_;
    fp_TICK_FIELD claimed_, all_exempt_, some_not_exempt_;
    fp_DATE_FIELD date_;
    fp_RADIO_GROUP date_option_;
    fp_RADIO_FIELD blank_, printed_, manual_;
    fp_STRING_FIELD name_;
    fp_COMBO_FIELD status_;
};

class CharityRepaymentsUI : public fp_FORM {
public:
    CharityRepaymentsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~CharityRepaymentsUI() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

    void InitialisePage();
    void LoadPage();
    [[nodiscard]] bool SavePage();
    void ClearPage();
    static long PickerFieldId();
    long ValidateRepayments();

    // The claims to exemption page whose claim the page's content is filed with.
    void SetClaim(const CharityExemptionsUI* claim) { claim_ = claim; }

private:
    const CharityExemptionsUI* claim_ = nullptr;
    int ctap_ = 1;
    CTAPNo start_ctap_;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD amounts_[8];
    fp_TICK_FIELD tick_;
    HideableFormSection section_;
};

class CharityIncomeExpenditureUI : public fp_FORM {
public:
    CharityIncomeExpenditureUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~CharityIncomeExpenditureUI() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

    void InitialisePage();
    void LoadPage();
    [[nodiscard]] bool SavePage();
    void ClearPage();
    static long PickerFieldId();
    void RecalculateTotals();
    long ValidateIncomeExpenditure();

    // The claims to exemption page whose claim the page's content is filed with.
    void SetClaim(const CharityExemptionsUI* claim) { claim_ = claim; }

private:
    const CharityExemptionsUI* claim_ = nullptr;
    fp_MONEY_FIELD& Field(long id);

    int ctap_ = 1;
    CTAPNo start_ctap_;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD amounts_[17];
    HideableFormSection covenant_, total_income_, total_expenditure_;
};

class CharityAssetsUI : public fp_FORM {
public:
    CharityAssetsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~CharityAssetsUI() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;

    void InitialisePage();
    void LoadPage();
    [[nodiscard]] bool SavePage();
    void ClearPage();
    static long PickerFieldId();

    // The claims to exemption page whose claim the page's content is filed with.
    void SetClaim(const CharityExemptionsUI* claim) { claim_ = claim; }

private:
    const CharityExemptionsUI* claim_ = nullptr;
    int ctap_ = 1;
    CTAPNo start_ctap_;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD amounts_[10];  // in block order: four disposals, six held
    fp_TICK_FIELD qualifying_;
    fp_MONEY_FIELD non_qualifying_;
    fp_INTEGER_FIELD controlled_;
};

class CharitiesCASCsUI : public fp_TABBED_FORM {
public:
    CharitiesCASCsUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                     int firstTab, long startField);
    ~CharitiesCASCsUI() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;
    // True when confirmed with OK; the four pages are then stored (a failed store is said).
    bool Run();

private:
    CharityExemptionsUI exemptions_;
    CharityRepaymentsUI repayments_;
    CharityIncomeExpenditureUI income_;
    CharityAssetsUI assets_;
    [[maybe_unused]] std::int32_t period_id_;
    [[maybe_unused]] int ctap_;
    int first_tab_;
};

bool RunCharitiesCASCsUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                         int firstTab, long startField);
