// The bases of the tax-avoidance forms: the list of a period's schemes and the entry of one scheme.
#pragma once

#include "forms/forms.h"

class CListviewTaxAvoidance : public fp_FORM {
public:
    explicit CListviewTaxAvoidance(int dialog_id) : fp_FORM(dialog_id) {}
};

class CDataEntryTaxAvoidance : public fp_FORM {
public:
    explicit CDataEntryTaxAvoidance(int dialog_id) : fp_FORM(dialog_id) {}
};
