#pragma once
// The non-trading loan-relationship deficits of one CTAP: the deficit of the period and what is done with it
// (surrendered as group relief, set against total profits, carried back, the rest carried forward), the deficits
// brought forward and the part of them set against non-trading profits, and the deficits brought back from later
// periods and the part of them used. Built for one use: it loads and works everything out, can be read and
// changed through its setters (each may mark the model changed) and, once changed, written back with Save.

#include <cstdint>

struct CT600Struct;
struct ctap_datastruct;

class CLoanRelationshipDeficitsModel {
public:
    // The model of the CTAP of `code` (normalised): its return and result records; everything worked out when the
    // CTAP has a return record, else every figure 0.
    explicit CLoanRelationshipDeficitsModel(std::int32_t code);
    virtual ~CLoanRelationshipDeficitsModel() = default;
    CLoanRelationshipDeficitsModel(const CLoanRelationshipDeficitsModel&) = delete;
    CLoanRelationshipDeficitsModel& operator=(const CLoanRelationshipDeficitsModel&) = delete;

    // When the model was changed and the CTAP has a return record: the figures written into the Schedule D case
    // III section and the deductions page's amount set against total profits, both records stored; the answer
    // of the deductions page's write (1 stored, 0 failed). 0 and nothing written otherwise.
    [[nodiscard]] virtual int Save();
    // Loads and works out every figure (see the source). True.
    virtual bool Recalculate();
    // Works the derived figures out again from those held, without loading anything.
    void RecalculateAll();

    bool IsChanged() const { return changed_ != 0; }

    double GetTotalDeficits() const { return total_deficits_; }
    void SetTotalDeficits(double value, bool mark);
    double GetGroupRelief() const { return group_relief_; }
    // Refused (false, the old value kept) when the group relief, the amount set against total profits and the
    // amount carried back would together exceed the total deficits.
    bool SetGroupRelief(double value, bool mark);
    double GetAmountSetAgainstTotalProfits();
    void SetAmountSetAgainstTotalProfits(double value, bool mark);
    bool IsSetAgainstTotalProfitsOverridden() const { return set_against_total_overridden_ != 0; }
    void SetSetAgainstTotalProfitsOverridden(bool on, bool mark);
    double GetCarriedBack() const { return carried_back_; }
    void SetCarriedBack(double value, bool mark);
    double GetRemaining() const { return remaining_; }
    void SetRemaining(double value, bool mark);
    double GetBroughtForward() const { return brought_forward_; }
    void SetBroughtForward(double value, bool mark);
    double GetBroughtForwardUsed();
    void SetBroughtForwardUsed(double value, bool mark);
    bool IsBroughtForwardUsedOverridden() const { return brought_forward_used_overridden_ != 0; }
    void SetBroughtForwardUsedOverridden(bool on, bool mark);
    double GetBroughtForwardRemaining() const { return brought_forward_remaining_; }
    void SetBroughtForwardRemaining(double value, bool mark);
    double GetBroughtBack() const { return brought_back_; }
    bool SetBroughtBack(double value, bool mark);
    double GetBroughtBackUsed() const { return brought_back_used_; }
    void SetBroughtBackUsed(double value, bool mark);
    double GetBroughtBackRemaining() const { return brought_back_remaining_; }
    void SetBroughtBackRemaining(double value, bool mark);
    double GetCarriedForward() const { return carried_forward_; }
    void SetCarriedForward(double value, bool mark);

    // The worked-out figures; each stores without marking the model changed unless said.
    void CalcTotalDeficits();
    void CalcDefaultSetAgainstTotalProfits();
    void CalcRemaining();
    void CalcDefaultBroughtForwardUsed();
    void CalcBroughtForwardRemaining();
    void CalcBroughtBackUsed();
    void CalcBroughtBackRemaining();
    void CalcCarriedForward();

private:
    // The worked-out amounts as the model's own operations read them: never marking the model changed.
    double AmountSetAgainstTotalProfits();
    double BroughtForwardUsed();
    void Mark(bool mark) {
        if (mark) changed_ = 1;
    }

    CT600Struct* record_ = nullptr;
    ctap_datastruct* result_ = nullptr;
    std::uint8_t changed_ = 0;
    double total_deficits_ = 0;
    double group_relief_ = 0;
    double set_against_total_profits_ = 0;
    double carried_back_ = 0;
    double remaining_ = 0;
    double brought_forward_ = 0;
    double brought_forward_used_ = 0;
    double brought_forward_remaining_ = 0;
    double brought_back_ = 0;
    double brought_back_used_ = 0;
    double brought_back_remaining_ = 0;
    double carried_forward_ = 0;
    std::uint8_t set_against_total_overridden_ = 0;
    std::uint8_t brought_forward_used_overridden_ = 0;
    std::int32_t code_ = 0;
};
