#pragma once
// What the module's shell calls of electronic filing: the electronic return's options and the iXBRL editor. The
// filing screens build them; until they are in this build the shell's commands say so on the status line and do
// not call them. The check of the stored returns' version before a transmission is built.

#include <string>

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
    // Whether the stored returns of the loaded period's CTAPs may be transmitted: false when a CTAP's stored return
    // was generated in a format older than 11.9.0.0 and its computation holds chargeable gains, which must be
    // generated again (one message for each such CTAP; every CTAP is checked).
    bool CheckGeneratedReturnsVersion();

private:
    PMCO_INT_REF client_;
    long period_start_;
    long period_end_;
};

// Compares two versions "a.b.c.d" number by number: 1 when the first is greater, -1 when smaller, 0 when equal.
// Numbers missing from a text count as 0.
int CompareDottedVersions(const std::string& first, const std::string& second);

// The iXBRL editor for the client's period; processed modally.
class CiXbrlEditor : public fp_FORM {
public:
    CiXbrlEditor(const PMCO_INT_REF& client, long periodEnd);
};
