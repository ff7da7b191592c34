#pragma once
// The asset pools screen "Maintain Asset Pools" (form 4138): the person reviews and overrides, CTAP by CTAP, the
// main, motor and special-rate pools of one trade. Allowances are held to their calculated maxima (marked "*" where
// they differ), the AIA to the CTAP's limit and its financial-year windows; OK stores every CTAP's pools in the
// trade's period data.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "computation/capital_allowances/AssetPoolsPeriodData.h"
#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"

class CCTAPCollection;
class CAccountPeriod;

namespace poolsform {
// Control ids of the form's fields and boxes.
inline constexpr int kDialogId = 4138;
inline constexpr long kPicker = 50126, kOverride = 4159;
inline constexpr long kRowCaption1 = 4194, kRowCaption2 = 4195, kRowCaption3 = 4203;
inline constexpr long kPoolsBox = 1187, kAIABox = 50130, kAIAText = 50545, kMotorNote = 4166, kMotorNoteText = 4167;
inline constexpr long kMotorCaption = 4165, kSpecialCaption = 1190;
inline constexpr long kAllDisposed = 4117, kMerge = 4154, kPooled100 = 4179, kTransfer = 4173;
inline constexpr long kWriteOffCaption = 1195, kNonFYACaption = 50132, kNonFYAAIACaption = 50127;

// One pool column's controls; 0 where the pool has none.
struct PoolControls {
    long bf, add, disp, sub, wda, wda_marker, wda_button, bchg, cf;
    long add_fya100, fya100, fya100_marker, fya100_button;
    long aia, add_aia, row1, row2, row3, write_off_tick, write_off;
};
inline constexpr PoolControls kMain{4112, 4133, 4130, 4110, 4127, 4108, 4163, 4105, 4103, 4151, 4152, 4153, 4162,
                                    4142, 4171, 4190, 4191, 4199, 1194, 1193};
inline constexpr PoolControls kMotor{4111, 4132, 4129, 4109, 4126, 4107, 4164, 4104, 4102, 0, 0, 0, 0,
                                     0,    0,    0,    0,    0,    0,    0};
inline constexpr PoolControls kSpecial{4169, 4187, 4186, 4184, 4183, 4178, 4172, 4181, 4170, 4174, 4175, 4177, 4176,
                                       4180, 4182, 4192, 4193, 4200, 1191, 1192};
// The main pool's 50% and 40% first-year rows: additions, allowance, marker, button.
inline constexpr long kAddFYA50 = 4124, kFYA50 = 4122, kFYA50Marker = 4106, kFYA50Button = 4161;
inline constexpr long kAddFYA40 = 4146, kFYA40 = 4147, kFYA40Marker = 4148, kFYA40Button = 4160;
// Height of one AIA row in the form helper's units.
inline constexpr int kAIARowHeight = 26;
}  // namespace poolsform

class CapitalAllowancesPooledDialog : public fp_FORM {
public:
    // `worked`: the period data of CTAPs whose pools were worked out in memory, shown instead of what is stored.
    CapitalAllowancesPooledDialog(G_CURRENCY* client, std::uint32_t periodId, long periodStart,
                                  PoolsPeriodDataMap worked = {});
    ~CapitalAllowancesPooledDialog() override;

    long field_exit(long field, unsigned long* key, int exit_code, bool& flag) override;
    long form_exit() override;

    // Opens the form and shows the first CTAP (process does it when not done before).
    void OpenForm();
    bool process() override;

    // For the screen's tests: the field of a control, the CTAP shown, the column flags and the row state.
    fp_FIELD* Field(long id) const { return find_field(id); }
    double Money(long id) const;
    std::string Marker(long id) const;
    int SelectedCTAP() const { return selected_ctap_; }
    bool ShowsMotorPool() const { return show_motor_pool_ != 0; }
    bool ShowsSpecialPool() const { return show_special_pool_ != 0; }
    int AIARows() const { return three_aia_rows_ ? 3 : two_aia_rows_ ? 2 : 0; }
    const PoolsPeriodDataMap& PeriodData() const { return period_data_; }

private:
    void Build();
    void LoadSelectedCTAP();
    void ShowCTAP();
    void SaveSelectedCTAP();
    void LayOut();
    void SetColumns();
    void SetAIARows();
    void MoveBlock(int rows);
    std::vector<long> BlockControls() const;
    void SetSpecialSection();
    void SetWriteOffAndFYARows();
    void SetTransfer();
    void SetTitleAndHeading();
    void LastYearLayout();
    void NonTradingLayout();
    void SizeAIALimitBox();
    void Refresh();
    void RefreshPool(const poolsform::PoolControls& c, ap_data* pool, int type);

    long Dispatch(long field, int exitCode);
    void FYACheck(long field, int exitCode);
    void WDACheck(long field);
    void MaxFYA(long button);
    void MaxWDA(long button);
    long AIACheck(bool main);
    void AdditionsAIACheck(bool main);
    long AIARowCheck(long field);
    void WriteOffAmount(bool main);
    void SmallPoolWriteOff(bool main);
    void Merge(int exitCode);
    double CarriedForwardFromFields(bool main) const;
    double PoolWDA(bool main) const;
    double AIALimit() const;
    double ShortLifeAIA() const;

    void SetMoney(long id, double value);
    void SetMarker(long id, bool differs, long button);
    void Enable(long id, bool on);
    void Show(long id, bool on);
    bool Ticked(long id) const;
    void SetTick(long id, bool on);
    void SetText(long id, const std::string& text);

    std::map<long, std::unique_ptr<fp_FIELD>> fields_;
    double prev_general_wdvcf_ = 0;
    std::uint8_t show_motor_pool_ = 0;
    std::uint8_t show_special_pool_ = 0;
    std::uint8_t limit_exceeded_ = 0;
    std::int32_t exceeded_field_ = 0;
    std::uint8_t two_aia_rows_ = 0;
    std::uint8_t three_aia_rows_ = 1;
    fp_BUTTON_FIELD ok_{1};
    fp_BUTTON_FIELD cancel_{2};
    std::int32_t selected_ctap_ = -1;
    G_CURRENCY* client_;
    ctap_datastruct* ctap_data_ = nullptr;
    CCTAPCollection* ctap_collection_ = nullptr;
    CAccountPeriod* account_period_ = nullptr;
    PoolsPeriodDataMap period_data_;
    PoolsPeriodDataMap worked_;
    std::int32_t aia_box_height_ = 0;
    std::uint32_t period_id_;
    long period_start_;
    bool opened_ = false;
};

// Runs the screen on the client record's current trade: true when it was left with OK. `worked` as the dialog's.
bool RunCapitalAllowancesPooledDialog(G_CURRENCY& client, PoolsPeriodDataMap worked = {});
// The trade chosen for the screen of a client with several trades; -1 when none was chosen or the client has one.
long SelectTradeForPools(G_CURRENCY* client);
