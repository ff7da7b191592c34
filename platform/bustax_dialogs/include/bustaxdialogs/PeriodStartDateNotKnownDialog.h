// The period-start dialog of the shared business-tax library: asked when the dates service cannot establish the
// start of a client's accounting period (CDatesDataAccess::GetPeriodStart answers "not found").
//
// The person gives either the end date of the previous accounting period (the start is the day after it) or the
// date of incorporation / trade commenced (the start is that date). The start must fall before the period's end
// and only one of the two dates may be given; otherwise a message says so and the form stays open. On OK with a
// date, the start is kept as the first-period start (field 313) of the company's dates record in DVAR1203.kql, so
// that the dates service finds it from then on. OK with no date confirms without a date; Cancel gives none.
//
// Form 2760: field 2761 the previous period's end, field 2762 the incorporation / trade date, static 2763 the
// message. The caller gives the title, the message and the button texts ("first|second|cancel": the captions of
// the two date fields and of Cancel).
#pragma once

#include <string>

#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"

class CPeriodStartDateNotKnownDialogBase : public fp_FORM {
public:
    static constexpr int kDialogId = 2760;
    static constexpr long kPreviousPeriodEnd = 2761;
    static constexpr long kIncorporationDate = 2762;
    static constexpr long kMessage = 2763;

    CPeriodStartDateNotKnownDialogBase(const PMCO_INT_REF& client, long periodEnd);
    ~CPeriodStartDateNotKnownDialogBase() override = default;

    void SetTitle(const std::string& title);
    void SetMessage(const std::string& message);
    // "first|second|third": the captions of the previous-period field, the incorporation field and Cancel.
    void SetButtonTexts(const std::string& texts);

    // Runs the form; true when the person confirmed it.
    bool ShowDialog();
    // The start the person gave; 0 when none (cancelled, or confirmed without a date).
    long GetStartDate() const { return start_; }
    // True when the given start was kept with the company's dates.
    bool WasStored() const { return stored_; }

    long form_exit() override;

    fp_DATE_FIELD previous_end{kPreviousPeriodEnd};
    fp_DATE_FIELD incorporation{kIncorporationDate};

private:
    PMCO_INT_REF client_;
    long period_end_;
    long start_ = 0;
    bool stored_ = false;
};

// Keeps `start` as the first-period start (field 313) of the client's dates record in DVAR1203.kql, creating the
// record when there is none and keeping its other dates (taxdata/ClientDetails.h). False (reported) when the file
// cannot be written.
[[nodiscard]] bool StoreFirstPeriodStart(const PMCO_INT_REF& client, long start);
