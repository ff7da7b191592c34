#pragma once
// What the module's shell calls of electronic filing: the electronic return's options and the iXBRL editor. The
// filing screens build them; until they are in this build the shell's commands say so on the status line and do
// not call them.

#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

class CElectronicTaxReturnOptions {
public:
    CElectronicTaxReturnOptions(const PMCO_INT_REF& client, long periodStart, long periodEnd);
    // Whether a return can be prepared for the client's period.
    bool CanProceed();
    // Runs the options form for the CTAP.
    void OpenForm(CTAPNo ctap);
    // Whether the stored returns may be transmitted.
    bool CheckGeneratedReturnsVersion();
};

// The iXBRL editor for the client's period; processed modally.
class CiXbrlEditor : public fp_FORM {
public:
    CiXbrlEditor(const PMCO_INT_REF& client, long periodEnd);
};
