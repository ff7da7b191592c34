#pragma once
// "Above the Line Tax Credit": the research and development expenditure credit of one CTAP on three tabbed pages
// (the calculated tax credit, the available expenditure credit with the notional tax, the payable tax credit).
// All three pages edit the CTAP's `CAboveTheLine`, which works out every derived box; OK stores the pages in tab
// order and carries the figures into the later CTAPs, Cancel puts the object back to its stored figures.

#include <cstdint>

#include "busobjects/AboveTheLine.h"
#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kAboveTheLineTaxCreditDialog = 50544;
inline constexpr int kATLCalculatedTaxCreditDialog = 31103;
inline constexpr int kATLAvailableExpenditureCreditDialog = 31104;
inline constexpr int kATLPayableTaxCreditDialog = 31105;
inline constexpr long kATLHelpTopic = 30486;

// What the three pages share: the CTAP they edit and the page operations the container calls.
class ATLPage : public fp_FORM {
public:
    ATLPage(int dialog, PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start, fpw_DATE_VALUE end,
            counted_ptr<CAboveTheLine> atl);
    virtual void InitialiseForm() = 0;
    virtual void LoadFields() = 0;
    virtual void StoreFields() = 0;
    // StoreFields, then the object stored. False when the store failed.
    [[nodiscard]] bool Save();

protected:
    // Makes a field keyable or read-only (the read-only field keeps taking the focus).
    void SetReadOnly(fp_MONEY_FIELD& field, bool readOnly) { field.set_flag_display_only(readOnly); }
    // The client's first period with a known trade-begun or incorporation date: nothing can be brought forward.
    bool IsFirstPeriodWithKnownStart() const;
    std::string CTAPText() const;
    PMCO_INT_REF* client_;
    long period_;
    CTAPNo ctap_;
    fpw_DATE_VALUE start_;
    fpw_DATE_VALUE end_;
    counted_ptr<CAboveTheLine> atl_;
};

class ATLCalculatedTaxCreditUI : public ATLPage {
public:
    ATLCalculatedTaxCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                             fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl);
    void InitialiseForm() override;
    void LoadFields() override;
    void StoreFields() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override { return 0; }
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

private:
    int StraddleId() const;
    fp_MONEY_FIELD preChange_, qualifying_;
    fp_TICK_FIELD ringFence_;
    fp_MONEY_FIELD creditPre_, creditPost_, calculated_;
    HideableFormSection columns_, credits_;
};

class ATLAvailableExpenditureCreditUI : public ATLPage {
public:
    ATLAvailableExpenditureCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                                    fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl);
    void InitialiseForm() override;
    void LoadFields() override;
    void StoreFields() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override { return 0; }
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

private:
    fp_MONEY_FIELD b_, c_, bPlusC_, d_, e_;
    fp_TICK_FIELD editF_;
    fp_MONEY_FIELD f_, g_, ntBfwd_, ctDischarged_, subtotal_, withheld_, ntSurrendered_, ntCfwd_;
};

class ATLPayableTaxCreditUI : public ATLPage {
public:
    ATLPayableTaxCreditUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start, fpw_DATE_VALUE end,
                          counted_ptr<CAboveTheLine> atl);
    void InitialiseForm() override;
    void LoadFields() override;
    void StoreFields() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;
    // The footnote of the page naming the two boxes, and the marker of its n-th line.
    static std::string BuildSetOffNote(const std::string& firstBox, const std::string& secondBox);
    static std::string NoteMarker(int n);

private:
    fp_MONEY_FIELD g_, h_, i_, j_, k_, l_, m_, n_, o_, p_;
    fp_TICK_FIELD editCredit_;
    fp_MONEY_FIELD credit_, subcontracted_, subsidised_;
    HideableFormSection sme_;
};

class AboveTheLineTaxCreditTabbedUI : public fp_TABBED_FORM {
public:
    AboveTheLineTaxCreditTabbedUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                                  fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl, long targetPage,
                                  long targetField);
    // Runs the form: OK stores the pages and brings the figures forward; Cancel drops the edits. True on OK.
    bool ProcessForm();
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;
    void page_has_changed(fp_FORM* oldPage, fp_FORM* newPage) override;

private:
    [[nodiscard]] bool SaveAllPages();
    void MarkUpgradeWarningSeen();
    ATLCalculatedTaxCreditUI calculated_;
    ATLAvailableExpenditureCreditUI available_;
    ATLPayableTaxCreditUI payable_;
    PMCO_INT_REF* client_;
    long period_;
    CTAPNo ctap_;
    fpw_DATE_VALUE start_;
    fpw_DATE_VALUE end_;
    counted_ptr<CAboveTheLine> atl_;
    long targetPage_;
    long targetField_;
    // The add-back to profits follows the credit the qualifying expenditure gives when it stood at that credit as
    // the form opened, or stood at nothing and the qualifying expenditure is keyed here (the expenditure of an SME's
    // enhanced deduction, kept in the same figure, earns no expenditure credit until it is).
    bool addBackFollowsCredit_ = false;
    bool addBackEmpty_ = false;
    double openQualifying_ = 0.0;
    // The carried-forward figures as stored when the form opened (the computation's, once the period is computed).
    double openCreditCarried_ = 0.0;
    double openNotionalCarried_ = 0.0;
};

// Builds the form for the CTAP, runs it and answers true whatever the person chose.
bool RunAboveTheLineTaxCreditTabbedUI(PMCO_INT_REF* client, long period, CTAPNo ctap, fpw_DATE_VALUE start,
                                      fpw_DATE_VALUE end, counted_ptr<CAboveTheLine> atl, long targetPage,
                                      long targetField);
