#pragma once
// The computation options of a business, accounting period and CTAP (0 for the period-wide options): switches
// that leave parts of the tax computation out and dismiss warnings for good. Kept as record type 238 of the page
// data table dvar1350.kql.

#include <cstdint>

class CTaxComputationOptionsModel {
public:
    CTaxComputationOptionsModel(std::uint32_t business, std::uint32_t period, std::uint32_t ctap)
        : business_(business), period_(period), ctap_(ctap) {}
    virtual ~CTaxComputationOptionsModel() = default;
    [[nodiscard]] virtual bool Save() = 0;
    [[nodiscard]] virtual bool Load() = 0;

    std::uint32_t getBusinessNumber() const { return business_; }
    std::uint32_t getPeriodRecordNumber() const { return period_; }
    std::uint32_t getCTAPNumber() const { return ctap_; }
    bool getSCAAW() const { return scaaw_; }
    void setSCAAW(bool value, bool markChanged) {
        scaaw_ = value;
        setDataChanged(markChanged);
    }
    bool getDataChanged() const { return changed_; }
    void setDataChanged(bool changed) { changed_ = changed; }

private:
    std::uint32_t business_;
    std::uint32_t period_;
    std::uint32_t ctap_;
    bool scaaw_ = false;
    bool changed_ = false;
};

#define CTAX_COMPUTATION_OPTION(Name)                  \
public:                                                \
    bool get##Name() const { return Name##_; }         \
    void set##Name(bool value, bool markChanged) {     \
        Name##_ = value;                               \
        setDataChanged(markChanged);                   \
    }                                                  \
                                                       \
private:                                               \
    bool Name##_ = false;

class CCorpTaxComputationOptionsModel : public CTaxComputationOptionsModel {
public:
    // Loads the stored options of the business, period and CTAP; options not stored read false.
    CCorpTaxComputationOptionsModel(std::uint32_t business, std::uint32_t period, std::uint32_t ctap);
    ~CCorpTaxComputationOptionsModel() override = default;
    // Writes the options when they were marked changed (a record holding nothing is deleted). True.
    [[nodiscard]] bool Save() override;
    [[nodiscard]] bool Load() override;
    // False when the stored options could not be read at construction (the store reported why); the options then
    // all read false and must not be written back over what is stored.
    bool IsLoaded() const { return loaded_; }

    CTAX_COMPUTATION_OPTION(SuppressDirectorsRemunerationMemo)
    CTAX_COMPUTATION_OPTION(SuppressNonTradingCTAPReports)
    CTAX_COMPUTATION_OPTION(SuppressPostingDateWarning)
    CTAX_COMPUTATION_OPTION(SuppressTradeComputation)
    CTAX_COMPUTATION_OPTION(SuppressCoversheet)
    CTAX_COMPUTATION_OPTION(SuppressAgentDetails)
    CTAX_COMPUTATION_OPTION(SuppressLoanRelationships)
    CTAX_COMPUTATION_OPTION(SuppressPropertyIncome)
    CTAX_COMPUTATION_OPTION(SuppressOverseasIncome)
    CTAX_COMPUTATION_OPTION(SuppressCapitalGains)
    CTAX_COMPUTATION_OPTION(SuppressAssociatedCompanies)
    CTAX_COMPUTATION_OPTION(SuppressOverdrawnDirectorsLoanAccount)
    CTAX_COMPUTATION_OPTION(SuppressOtherIncome)
    CTAX_COMPUTATION_OPTION(SuppressDeductionsAndReliefs)
    CTAX_COMPUTATION_OPTION(SuppressTableOfContents)
    CTAX_COMPUTATION_OPTION(SuppressExchangeRateNote)
    CTAX_COMPUTATION_OPTION(SuppressFARWarning)
    CTAX_COMPUTATION_OPTION(SuppressGroupRelief)
    CTAX_COMPUTATION_OPTION(SuppressPaymentDueDateDetails)
    CTAX_COMPUTATION_OPTION(SuppressQuarterlyInstalmentWarning)
    CTAX_COMPUTATION_OPTION(SuppressLossesDeductionAllowance)
    CTAX_COMPUTATION_OPTION(SuppressControlledForeignCompanies)

private:
    bool loaded_ = false;
};

#undef CTAX_COMPUTATION_OPTION

// Reads and writes the options record.
class CCorpTaxComputationOptionsDataAccess {
public:
    CCorpTaxComputationOptionsDataAccess();
    virtual ~CCorpTaxComputationOptionsDataAccess();
    // Fills the model from the stored record; with no record every option is false. False when the page data
    // table is not open or the read failed for another reason than a missing record (reported).
    [[nodiscard]] virtual bool Read(CCorpTaxComputationOptionsModel& model);
    // True when the options record was stored (or deleted when it holds nothing); false, the store having
    // reported it, when the table is not open or the store refused the operation.
    [[nodiscard]] virtual bool Write(CCorpTaxComputationOptionsModel& model);
};
