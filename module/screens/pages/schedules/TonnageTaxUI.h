#pragma once
// The CT600F tonnage tax pages on one tabbed window: the tonnage tax information, the relevant shipping profits and
// the computation of tonnage tax profits (the qualifying ships). Each page keeps a working copy of every CTAP it has
// shown until OK, which stores them all; Cancel drops them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/forms.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "sharedtypes/sharedtypes.h"
#include "taxdata/CTAPEnumerationSupport.h"

inline constexpr int kTonnageTaxTabbedDialog = 24000;
inline constexpr int kTonnageTaxInfoDialog = 24642;
inline constexpr int kRelevantShippingProfitsDialog = 24209;
inline constexpr int kCompTonnageTaxProfitsDialog = 24300;
inline constexpr int kQualifyingShipDialog = 24400;

class TonnageTaxTabbedUI;

// The information answers of one CTAP as the page holds them.
struct TonnageTaxInfoPageState {
    bool group_election_yes = false;
    bool group_election_no = false;
    std::string group_name;
    std::string representative_name;
    bool representative = false;
    std::string reference1;
    std::string reference2;
    std::string reference3;
    // 24618, 24619, 24620, 24621, 24622, 24623, 24624, 24625, 24626, 24627, 24628, 24632, 24633, 24629, 24630
    bool ticks[15] = {};
    double training_allowance_offset = 0;
    double training_allowance_carried_forward = 0;
};

class TonnageTaxInfoUI : public fp_FORM {
public:
    TonnageTaxInfoUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~TonnageTaxInfoUI() override;

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long form_exit() override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

    void InitialisePage();
    void LoadPage();
    // Stores every CTAP shown. False when a store failed (reported by the record store).
    [[nodiscard]] bool SavePage();
    void CaptureState();
    static long PickerFieldId();
    void SetContainer(TonnageTaxTabbedUI* container) { container_ = container; }

private:
    void SetTick(long id, bool on);
    bool Tick(long id) const;
    void EnableRepresentative();
    void EnableTrainingAllowance();
    void EnableGroupAnswers(bool group);
    fp_TICK_FIELD* TickField(long id);
    void ApplyEdition();

    std::map<int, TonnageTaxInfoPageState> states_;
    fp_CTAPPICKER_FIELD picker_;
    fp_TICK_FIELD group_yes_, group_no_;
    fp_STRING_FIELD group_name_, representative_name_;
    fp_TICK_FIELD representative_;
    fp_STRING_FIELD reference1_, reference2_, reference3_;
    std::vector<std::unique_ptr<fp_TICK_FIELD>> answers_;
    fp_MONEY_FIELD training_offset_, training_carried_forward_;
    int ctap_ = 1;
    bool earlier_ = false;
    std::unique_ptr<HideableFormSection> representative_section_;
    std::unique_ptr<HideableFormSection> ships_section_;
    TonnageTaxTabbedUI* container_ = nullptr;
    CTAPNo start_ctap_;
};

class RelevantShippingProfitsUI : public fp_FORM {
public:
    RelevantShippingProfitsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~RelevantShippingProfitsUI() override;

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;

    void InitialisePage();
    [[nodiscard]] bool SavePage();
    static long PickerFieldId();
    // True when any of the five amounts shown is above 0.
    bool HasRelevantShippingProfits() const;

private:
    struct Amounts {
        double v[5] = {};
    };
    void LoadCTAP();
    Amounts Shown() const;
    void ApplyPairs();

    std::map<int, Amounts> amounts_;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD fields_[5];
    int ctap_ = 1;
    CTAPNo start_ctap_;
};

class DetailsOfQualifyingShipUI : public fp_FORM {
public:
    explicit DetailsOfQualifyingShipUI(int ctap);
    ~DetailsOfQualifyingShipUI() override;
    // Shows the dialog over the row; on OK the fields go back into it. False on Cancel (the row unchanged) or
    // without a row.
    bool EditShip(TonnageTaxShipRow* row);
    // A ship without a name is refused: the return names every qualifying ship.
    long form_exit() override;

private:
    int ctap_;
    fp_STRING_FIELD name_, imo_;
    fp_COMBO_FIELD interest_;
    fp_INTEGER_FIELD gross_, net_, days_;
    fp_MONEY_FIELD profits_;
    fp_COMBO_FIELD flagged_, first_time_;
};

class CompTonnageTaxProfitsUI : public fp_FORM {
public:
    CompTonnageTaxProfitsUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap);
    ~CompTonnageTaxProfitsUI() override;

    long field_exit(long field, unsigned long* key, int exitCode, bool& flag) override;
    long field_pushed(long field, bool& flag) override;
    bool dialog_procedure(unsigned message, unsigned long wparam, long lparam) override;

    void InitialisePage();
    void LoadPage();
    // Numbers the new ships, removes the deleted ones and stores every CTAP shown. False when a number could not
    // be had or a store failed (reported); the CTAPs' other ships are still stored.
    [[nodiscard]] bool SavePage();
    static long PickerFieldId();
    void EditSelectedShip();
    bool HasShipRows() const;

private:
    TonnageTaxShipRow*& Shown();
    int SelectedRow() const;

    std::map<int, TonnageTaxShipRow*> lists_;
    std::vector<std::uint32_t> pending_deletes_;
    TonnageTaxShipRow* empty_ = nullptr;
    int ctap_ = 1;
    fp_CTAPPICKER_FIELD picker_;
    fp_MONEY_FIELD total_;
    fp_BUTTON_FIELD add_, edit_, delete_;
    CTAPNo start_ctap_;
};

class TonnageTaxTabbedUI : public fp_TABBED_FORM {
public:
    TonnageTaxTabbedUI(std::int32_t periodId, std::int32_t periodStart, CTAPNo ctap, int firstTab, long startField);
    ~TonnageTaxTabbedUI() override;

    long key_pressed(long field, unsigned long& key, bool& a, bool& b, bool& c) override;
    // Runs the window; on OK the three pages are stored. False when a store failed (reported).
    bool Run();

    bool HasRelevantShippingProfits() const { return shipping_.HasRelevantShippingProfits(); }
    bool HasShipRows() const { return ships_.HasShipRows(); }

private:
    TonnageTaxInfoUI info_;
    RelevantShippingProfitsUI shipping_;
    CompTonnageTaxProfitsUI ships_;
    std::int32_t period_id_;
    int first_tab_;
    CTAPNo ctap_;
};

// Builds the window, runs it and lets it go. Answers true whatever the person did.
bool RunTonnageTaxTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client, CTAPNo ctap,
                           int firstTab, long startField);
