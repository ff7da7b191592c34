#pragma once
// The two forms that edit a client's computation options for its accounting period: the ordinary one, and the
// one for property companies, whose trade computation is the property business computation.

#include <cstdint>
#include <memory>

#include "bustaxdialogs/TaxComputationOptions.h"
#include "forms/forms.h"
#include "records/computation_report/CorpTaxComputationOptionsModel.h"

inline constexpr int kPropertyComputationOptionsDialog = 31070;

// The ordinary form: the shared library's twenty ticks bound to the period-wide options (CTAP 0).
class CCorpTaxComputationOptions : public CTaxComputationOptions {
public:
    CCorpTaxComputationOptions(std::uint32_t business, std::uint32_t period);
    ~CCorpTaxComputationOptions() override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    // Opens the form with the stored options, runs it and stores what was changed when it is left. A model whose
    // options could not be read is told and nothing is opened or stored.
    virtual void OpenForm();
    CCorpTaxComputationOptionsModel& Options() { return *model_; }

private:
    std::unique_ptr<CCorpTaxComputationOptionsModel> model_;
};

// The property companies' form (dialog 31070): nineteen ticks, no tick for the property income option; its tick
// 31075 "Suppress Property Income" switches the trade (property business) computation off.
class CCorpTaxPropertyComputationOptions : public fp_FORM {
public:
    CCorpTaxPropertyComputationOptions(std::uint32_t business, std::uint32_t period);
    ~CCorpTaxPropertyComputationOptions() override;
    long field_pushed(long field, bool& flag) override;
    long form_exit() override;
    virtual void OpenForm();
    CCorpTaxComputationOptionsModel& Options() { return *model_; }
    static constexpr int kTicks = 19;
    static const long kTickIds[kTicks];
    // The tick of position 0 to 18, in the order of kTickIds.
    fp_TICK_FIELD& Tick(int index) { return *ticks_[index]; }

private:
    std::unique_ptr<CCorpTaxComputationOptionsModel> model_;
    std::unique_ptr<fp_TICK_FIELD> ticks_[kTicks];
};

// The options command: the property form for a property company (sub-type 1), the ordinary one otherwise.
void EditComputationOptions(std::uint32_t business, std::uint32_t period, std::int32_t subtype);
