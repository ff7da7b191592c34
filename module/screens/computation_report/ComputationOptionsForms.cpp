/*
 * Lets a person switch parts of the tax computation on or off through one of two tick-box forms
 * and stores the choices. Tables of getter and setter pairs tie each tick to an option by
 * position, so both forms share RunOptionsForm and StoreOptions. EditComputationOptions picks the
 * form; opening copies the options into the ticks, a pushed tick goes into the model at once, and
 * form_exit writes the model to the store. Each table must keep the same order as its form's
 * ticks.
 */
#include "screens/computation_report/ComputationOptionsForms.h"

#include "winctl/boxes.h"

namespace {

using Model = CCorpTaxComputationOptionsModel;
// Member-function pointers for one option, so that a loop can read or write it by the tick's
// position. Both callers in this file pass true as the setter's second argument.
struct Binding {
    bool (Model::*get)() const;
    void (Model::*set)(bool, bool);
};
// Pastes the name after get and set: BIND(SCAAW) becomes &Model::getSCAAW and &Model::setSCAAW. A
// misspelt option therefore fails to compile.
#define BIND(Name) Binding{&Model::get##Name, &Model::set##Name}

// The ordinary form's ticks, in the form's order.
const Binding kOrdinary[kTaxComputationOptionsTicks] = {
    BIND(SCAAW),
    BIND(SuppressDirectorsRemunerationMemo),
    BIND(SuppressNonTradingCTAPReports),
    BIND(SuppressTradeComputation),
    BIND(SuppressCoversheet),
    BIND(SuppressAgentDetails),
    BIND(SuppressLoanRelationships),
    BIND(SuppressPropertyIncome),
    BIND(SuppressOverseasIncome),
    BIND(SuppressCapitalGains),
    BIND(SuppressAssociatedCompanies),
    BIND(SuppressOverdrawnDirectorsLoanAccount),
    BIND(SuppressOtherIncome),
    BIND(SuppressDeductionsAndReliefs),
    BIND(SuppressTableOfContents),
    BIND(SuppressExchangeRateNote),
    BIND(SuppressGroupRelief),
    BIND(SuppressPaymentDueDateDetails),
    BIND(SuppressLossesDeductionAllowance),
    BIND(SuppressControlledForeignCompanies),
};

// The property form's ticks, in the order of CCorpTaxPropertyComputationOptions::kTickIds.
const Binding kProperty[CCorpTaxPropertyComputationOptions::kTicks] = {
    BIND(SCAAW),
    BIND(SuppressDirectorsRemunerationMemo),
    BIND(SuppressNonTradingCTAPReports),
    BIND(SuppressTradeComputation),
    BIND(SuppressExchangeRateNote),
    BIND(SuppressCoversheet),
    BIND(SuppressAgentDetails),
    BIND(SuppressTableOfContents),
    BIND(SuppressAssociatedCompanies),
    BIND(SuppressOverdrawnDirectorsLoanAccount),
    BIND(SuppressLoanRelationships),
    BIND(SuppressOverseasIncome),
    BIND(SuppressCapitalGains),
    BIND(SuppressDeductionsAndReliefs),
    BIND(SuppressOtherIncome),
    BIND(SuppressGroupRelief),
    BIND(SuppressPaymentDueDateDetails),
    BIND(SuppressLossesDeductionAllowance),
    BIND(SuppressControlledForeignCompanies),
};
#undef BIND

constexpr long kConfigureGroup = 31071;
constexpr long kEnhancedGroup = 31077;
constexpr const char* kTitle = "Corporation Tax Computation Options";
constexpr const char* kNotRead = "The computation options could not be read: nothing was changed.";
constexpr const char* kNotStored = "The computation options could not be stored.";

// The tick ids here must agree with kTickIds, from which the form's tick objects are built. The
// two group ids are listed apart because OpenForm passes them separately from the ticks.
const fp_DIALOG_REGISTRATION kPropertyDialog{{
    kPropertyComputationOptionsDialog,
    kTitle,
    {
        {kConfigureGroup, "Configure Computation", fp_CONTROL_KIND::Group},
        {31073, "Suppress &Capital Allowances Addition Warning"},
        {31072, "Suppress &Directors' Remuneration Memo"},
        {31074, "Suppress &Non-trading CTAP Reports"},
        {31075, "Suppress Property Income"},
        {31076, "Suppress Exchange Rate Note"},
        {kEnhancedGroup, "Enhanced Computation", fp_CONTROL_KIND::Group},
        {31078, "Suppress Coversheet"},
        {1159, "Suppress Agent details"},
        {31079, "Suppress Table of Contents"},
        {31080, "Suppress Associated Companies"},
        {31081, "Suppress Overdrawn Directors Loan Account"},
        {31082, "Suppress Loan Relationships"},
        {31083, "Suppress Overseas Income"},
        {31084, "Suppress Capital Gains"},
        {31085, "Suppress Deductions and Reliefs"},
        {31086, "Suppress Other Income"},
        {31087, "Suppress Group Relief"},
        {31088, "Suppress Payment Due date details"},
        {31089, "Suppress Losses Deduction Allowance"},
        {1160, "Suppress Controlled Foreign Companies"},
        {1, "OK"},
        {2, "Cancel"},
    },
}};

// Opens, fills, shows and runs a form whose ticks are bound to the model; false when the options could not be
// read (told; the form is not opened).
template <typename Form, typename TickAt>
void RunOptionsForm(Form& form, Model& model, const Binding* bindings, int count, TickAt tickAt,
                    std::initializer_list<long> groups) {
    // Checked before the form is opened, because ticks filled from a model that was not read would
    // show choices that are not the stored ones.
    if (!model.IsLoaded()) {
        wp_messagebox(kTitle, kNotRead);
        return;
    }
    static_cast<void>(form.open(true));  // a form that cannot open shows nothing and its process cancels
    for (int i = 0; i < count; ++i) {
        fp_TICK_FIELD& tick = tickAt(i);
        // Reads option i through the table, so the tick that tickAt returns for i and bindings[i]
        // must stand for the same option.
        tick.set((model.*bindings[i].get)());
        tick.show(true, 0, false);
    }
    for (long group : groups) form.show_field(group, false);
    static_cast<void>(form.process());  // OK and cancel both end it; form_exit stores the changes
}

// Called from both form_exit methods. A model that was not read is left unsaved, so that its
// contents cannot replace the stored options. A refused save is told to the person, but form_exit
// still returns 0.
void StoreOptions(Model& model) {
    if (!model.IsLoaded()) return;
    if (!model.Save()) wp_messagebox(kTitle, kNotStored);
}

}  // namespace

// Position i must mean the same option here, in kProperty and in ticks_: position 3 is tick 31075,
// tied to SuppressTradeComputation. A new tick needs its id and its binding at the same position,
// and kTicks raised by one.
const long CCorpTaxPropertyComputationOptions::kTickIds[kTicks] = {
    31073, 31072, 31074, 31075, 31076, 31078, 1159, 31079, 31080, 31081,
    31082, 31083, 31084, 31085, 31086, 31087, 31088, 31089, 1160};

CCorpTaxComputationOptions::CCorpTaxComputationOptions(std::uint32_t business, std::uint32_t period)
    : model_(std::make_unique<CCorpTaxComputationOptionsModel>(business, period, 0)) {}

CCorpTaxComputationOptions::~CCorpTaxComputationOptions() = default;

// Looks the pushed field up by its id and copies the tick's new state into the model; nothing is
// written to the store until form_exit. A field that is not a tick, such as a button, matches no
// position and changes nothing.
long CCorpTaxComputationOptions::field_pushed(long field, bool& /*flag*/) {
    for (int i = 0; i < kTaxComputationOptionsTicks; ++i)
        if (TickId(i) == field) (model_.get()->*kOrdinary[i].set)(Tick(i).get(), true);
    return 0;
}

long CCorpTaxComputationOptions::form_exit() {
    StoreOptions(*model_);
    return 0;
}

// The lambda hides where the ticks are kept: the base class supplies them through Tick(i) here,
// while the property form owns them in ticks_.
void CCorpTaxComputationOptions::OpenForm() {
    RunOptionsForm(*this, *model_, kOrdinary, kTaxComputationOptionsTicks, [this](int i) -> fp_TICK_FIELD& { return Tick(i); },
                   {kTaxComputationOptionsConfigureGroup, kTaxComputationOptionsEnhancedGroup});
}

CCorpTaxPropertyComputationOptions::CCorpTaxPropertyComputationOptions(std::uint32_t business, std::uint32_t period)
    : fp_FORM(kPropertyComputationOptionsDialog), model_(std::make_unique<CCorpTaxComputationOptionsModel>(business, period, 0)) {
    // The ticks are created with the form, before OpenForm, because RunOptionsForm and
    // field_pushed dereference ticks_[i] without a null test.
    for (int i = 0; i < kTicks; ++i) ticks_[i] = std::make_unique<fp_TICK_FIELD>(kTickIds[i]);
}

CCorpTaxPropertyComputationOptions::~CCorpTaxPropertyComputationOptions() = default;

// Works as in the ordinary form, but through kTickIds. Pushing 31072 matches position 1, so
// kProperty[1], SuppressDirectorsRemunerationMemo, takes the tick's state.
long CCorpTaxPropertyComputationOptions::field_pushed(long field, bool& /*flag*/) {
    for (int i = 0; i < kTicks; ++i)
        if (kTickIds[i] == field) (model_.get()->*kProperty[i].set)(ticks_[i]->get(), true);
    return 0;
}

long CCorpTaxPropertyComputationOptions::form_exit() {
    StoreOptions(*model_);
    return 0;
}

void CCorpTaxPropertyComputationOptions::OpenForm() {
    RunOptionsForm(*this, *model_, kProperty, kTicks, [this](int i) -> fp_TICK_FIELD& { return *ticks_[i]; },
                   {kConfigureGroup, kEnhancedGroup});
}

// Each form and the model it owns live only for their branch. OpenForm returns after the form has
// been left, so the options have been stored, or the failure told, before the model is destroyed.
void EditComputationOptions(std::uint32_t business, std::uint32_t period, std::int32_t subtype) {
    if (subtype == 1) {
        CCorpTaxPropertyComputationOptions form(business, period);
        form.OpenForm();
    } else {
        CCorpTaxComputationOptions form(business, period);
        form.OpenForm();
    }
}
