// The loans to participators entry (CT600A) of the shared library: the loans of one CTAP, one at a time, as the
// business objects keep them (busobjects/CorpLoan.h). The "Loan" list chooses the loan shown ("New loan" starts
// one); OK keeps every loan of the CTAP, Cancel keeps nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "busobjects/CorpLoan.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"
#include "windows/windows.h"

class CCT600AParticipantLoansForm : public fp_FORM {
public:
    static constexpr int kDialogId = 4530;
    static constexpr long kLoan = 4531;
    static constexpr long kName = 4532;
    static constexpr long kDirector = 4533;
    static constexpr long kDateMade = 4534;
    static constexpr long kBroughtForward = 4535;
    static constexpr long kAdvanced = 4536;
    static constexpr long kReleasedInPeriod = 4537;
    static constexpr long kRepaidWithin = 4538;
    static constexpr long kReleasedWithin = 4539;
    static constexpr long kDateWithin = 4540;
    static constexpr long kRepaidAfter = 4541;
    static constexpr long kReleasedAfter = 4542;
    static constexpr long kDateAfter = 4543;
    static constexpr long kDelete = 4544;
    static constexpr long kTax = 4545;  // display only: the tax chargeable on the loans (A20)

    CCT600AParticipantLoansForm(const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo, long ctapStart,
                                long ctapEnd);
    // Reads the CTAP's loans; false (reported, naming the file) when they cannot be read whole.
    [[nodiscard]] bool Load();
    // Runs the form; true when the person confirmed and the loans were kept.
    bool Run();

    long field_exit(long field, unsigned long* key, int exit_code, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    // A figure keyed is taken at once, so that the tax shown follows it.
    void value_changed(fp_FIELD& field) override;

    const std::vector<CorpLoanEntry>& Loans() const { return loans_; }

private:
    void FillChoices();
    void Show(std::size_t index);
    void Take();
    void ShowTax();
    // The first loan that cannot be kept as it stands: its reason and the field to go back to (0 when all can).
    long Check(std::string* why) const;

    PMCO_INT_REF client_;
    std::uint32_t period_id_;
    int ctap_no_;
    long ctap_start_;
    long ctap_end_;
    std::vector<CorpLoanEntry> loans_;
    std::size_t shown_ = 0;  // loans_.size() while a new loan is shown
    bool showing_ = false;   // the fields are being filled from a loan

    fp_COMBO_FIELD loan_{kLoan, 60};
    fp_STRING_FIELD name_{kName, kCorpLoanNameBytes};
    fp_TICK_FIELD director_{kDirector};
    fp_DATE_FIELD date_made_{kDateMade};
    fp_MONEY_FIELD brought_forward_{kBroughtForward};
    fp_MONEY_FIELD advanced_{kAdvanced};
    fp_MONEY_FIELD released_in_period_{kReleasedInPeriod};
    fp_MONEY_FIELD repaid_within_{kRepaidWithin};
    fp_MONEY_FIELD released_within_{kReleasedWithin};
    fp_DATE_FIELD date_within_{kDateWithin};
    fp_MONEY_FIELD repaid_after_{kRepaidAfter};
    fp_MONEY_FIELD released_after_{kReleasedAfter};
    fp_DATE_FIELD date_after_{kDateAfter};
    fp_BUTTON_FIELD delete_{kDelete};
    fp_MONEY_FIELD tax_{kTax};
};

// The managed CT600A entry: the loans of the client's CTAP (`ctapNo` of the period, which runs from `ctapStart` to
// `ctapEnd`). True when the person confirmed and the loans were kept; false when cancelled, when the loans could
// not be read (reported) or when keeping them failed (reported).
bool CT600Entry_CT600AParticipantLoans(HWND parent, const PMCO_INT_REF& client, std::uint32_t periodId, int ctapNo,
                                       long ctapStart, long ctapEnd);
