#pragma once
// What the module's shell calls of electronic filing: the electronic return's options form and the iXBRL editor
// (not in this build), and the check of the stored returns' version before a transmission.

#include <memory>
#include <string>
#include <vector>

#include "outputs/ct600/Drilldown.h"
#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
#include "forms/forms.h"
#include "sharedtypes/recordkeys.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kElectronicTaxReturnOptionsDialog = 113;
inline constexpr long kOptionsLive = 1079, kOptionsTest = 1078, kOptionsNew = 1080, kOptionsAmended = 1083;
inline constexpr long kOptionsIncludeAccounts = 1074, kOptionsComputationNotIncluded = 1075;
inline constexpr long kOptionsCTAPPicker = 1088;

// The "Electronic Tax Return Options" form of one client's period: which CTAP, live or test, new or amended. OK
// checks that a return may be generated, names and generates it and shows it stored with its tax figures; once
// confirmed, the tax is posted to the client account. The computation goes with the return as the tagged
// computation made at that moment when the Summary page says one is attached; choosing the accounts and other
// documents is not on the form in this build.
class CElectronicTaxReturnOptions : public fp_FORM {
public:
    CElectronicTaxReturnOptions(const PMCO_INT_REF& client, long periodStart, long periodEnd);
    ~CElectronicTaxReturnOptions() override;
    // Whether a return can be prepared for the client's period (the gateway settings were read).
    bool CanProceed();
    // Why a return cannot be prepared (the model's reason); empty when it can.
    std::string NotReadyReason() const { return model_->NotReadyReason(); }
    // Runs the options form for the CTAP.
    void OpenForm(CTAPNo ctap);
    // Whether the stored returns of the loaded period's CTAPs may be transmitted: false when a CTAP's stored return
    // was generated in a format older than 11.9.0.0 and its computation holds chargeable gains, which must be
    // generated again (one message for each such CTAP; every CTAP is checked).
    bool CheckGeneratedReturnsVersion();

    // Generates the CTAP's return without the form, as its defaults and OK would (a test submission when the
    // gateway is set to test, a new return), and keeps it without the confirmation. True when it was kept.
    bool GenerateUnattended(CTAPNo ctap);

    // OK: 1 keeps the form open, 0 closes it.
    long form_exit() override;
    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;

    // The checks before a return is generated: losses brought forward the gateway cannot take yet, Northern
    // Ireland data, and a return already stored for the CTAP.
    bool CheckBeforeGeneration();
    // Names the return "CT<client number>_<CTAP end day>".
    void BuildReturnName();
    bool PrepareAndGenerateReturn();
    // The computation that goes with the return: when the CTAP's Summary page says a computation is attached, the
    // tagged computation of the CTAP is made now as an iXBRL document and handed to the model. False when it could
    // not be made (the report told why).
    bool AttachGeneratedComputation();
    CElectronicTaxReturnOptionsModel& Model() { return *model_; }

private:
    // The checks, the attachments, the generation and the confirmation (when `confirm`); true when kept.
    bool GenerateAndKeep(bool confirm);
    bool TestChosen();
    long ReturnTypeChosen();

    bool unattended_ = false;
    PMCO_INT_REF client_;
    long period_start_;
    long period_end_;
    fp_RADIO_GROUP status_;
    fp_RADIO_FIELD live_;
    fp_RADIO_FIELD test_;
    fp_RADIO_GROUP return_type_;
    fp_RADIO_FIELD new_;
    fp_RADIO_FIELD amended_;
    fp_TICK_FIELD include_accounts_;
    fp_TICK_FIELD computation_not_included_;
    fp_COMBO_FIELD picker_;
    std::unique_ptr<CElectronicTaxReturnOptionsModel> model_;
    DrillDownRequest request_;
    std::vector<std::string> temporary_files_;  // made for this form; deleted with it
};

// Compares two versions "a.b.c.d" number by number: 1 when the first is greater, -1 when smaller, 0 when equal.
// Numbers missing from a text count as 0.
int CompareDottedVersions(const std::string& first, const std::string& second);

// The iXBRL editor for the client's period; processed modally.
class CiXbrlEditor : public fp_FORM {
public:
    CiXbrlEditor(const PMCO_INT_REF& client, long periodEnd);
};
