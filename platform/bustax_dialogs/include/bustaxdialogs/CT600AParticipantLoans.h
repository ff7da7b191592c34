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
    static constexpr int kDialogId = 4480;
    static constexpr long kLoan = 4481;
    static constexpr long kName = 4482;
    static constexpr long kDirector = 4483;
    static constexpr long kDateMade = 4484;
    static constexpr long kBroughtForward = 4485;
    static constexpr long kAdvanced = 4486;
    static constexpr long kReleasedInPeriod = 4487;
    static constexpr long kRepaidWithin = 4488;
    static constexpr long kReleasedWithin = 4489;
    static constexpr long kDateWithin = 4490;
    static constexpr long kRepaidAfter = 4491;
    static constexpr long kReleasedAfter = 4492;
    static constexpr long kDateAfter = 4493;
    static constexpr long kDelete = 4494;
    static constexpr long kTax = 4495;  // display only: the tax chargeable on the loans (A3)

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
