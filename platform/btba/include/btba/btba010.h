// The buildings-allowances module: what it gives the corporation-tax computation for one CTAP.
//
// Record file kelvbtba.kql in the data folder (128-byte records, packed, little-endian), one record per client,
// accounting period and CTAP; the host's import and the module's own screens fill it:
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4)
//    12 double industrial buildings allowances      | 20 double industrial buildings balancing charges
//    28 double agricultural buildings allowances    | 36 double agricultural buildings balancing charges
//    44 double business premises renovation allowance on the qualifying expenditure
//    52 double business premises renovation allowance on improvements
//    60 double structures and buildings allowance (writing-down allowance of the CTAP)
//    68 double structures and buildings allowance: qualifying expenditure of the CTAP
//    76 double industrial buildings: written-down value brought forward
//    84 double industrial buildings: written-down value carried forward
//    92 double agricultural buildings: written-down value brought forward
//   100 double agricultural buildings: written-down value carried forward
//   108 20 bytes reserved (0)
//   key 0 = {client, period id, CTAP number}, unique.
// A missing file or record holds no figures: every answer is then 0. Earlier data folders keep 96-byte records
// (bytes 0-75 as above, 20 bytes reserved): they are read as they are, and the first open for writing upgrades the
// file in place (btba010_upgrade_figures_file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "recordstore/btrieve.h"

inline constexpr const char* kBuildingsAllowancesFile = "kelvbtba.kql";
inline constexpr int kBuildingsAllowancesRecordLength = 128;
inline constexpr int kBuildingsAllowancesEarlierRecordLength = 96;  // the layout before the written-down values
inline constexpr int kBuildingsAllowancesKeyLength = 12;  // {client, period id, CTAP}

// The totals record that btba010_get_totals fills (160 bytes). The computation reads eight doubles of it.
inline constexpr int kBtbaTotalsSize = 160;
// The written-down values of the buildings (amounts 1, 8, 11 and 18 of the block, counted from 1).
inline constexpr int kBtbaTotalsIndustrialWDVBroughtForward = 0;
inline constexpr int kBtbaTotalsIndustrialWDVCarriedForward = 56;
inline constexpr int kBtbaTotalsAgriculturalWDVBroughtForward = 80;
inline constexpr int kBtbaTotalsAgriculturalWDVCarriedForward = 136;
inline constexpr int kBtbaTotalsIndustrialCharges = 40;
inline constexpr int kBtbaTotalsIndustrialAllowances = 72;
inline constexpr int kBtbaTotalsAgriculturalCharges = 120;
inline constexpr int kBtbaTotalsAgriculturalAllowances = 152;
// The same totals as the computation report's buildings lines read them: allowances summed from two doubles each
// (industrial at 16 and 24, agricultural at 96 and 104), balancing charges at 40 and 120 (as above) and balancing
// allowances at 48 and 128. The allowances stand in the first double of each pair; the file keeps no balancing
// allowances, so 24, 104, 48 and 128 stay 0.
inline constexpr int kBtbaTotalsIndustrialAllowancesFirst = 16;
inline constexpr int kBtbaTotalsAgriculturalAllowancesFirst = 96;

// The renovation record that btba010_get_BPRA_improvements fills (80 bytes): two allowances.
inline constexpr int kBtbaRenovationSize = 80;
inline constexpr int kBtbaRenovationImprovements = 48;
inline constexpr int kBtbaRenovationAllowance = 72;

// One CTAP's figures as the file keeps them.
struct BuildingsAllowanceFigures {
    double industrial_allowances = 0;
    double industrial_charges = 0;
    double agricultural_allowances = 0;
    double agricultural_charges = 0;
    double renovation_allowance = 0;
    double renovation_improvements = 0;
    double structures_allowance = 0;
    double structures_qualifying_expenditure = 0;
    double industrial_wdv_brought_forward = 0;
    double industrial_wdv_carried_forward = 0;
    double agricultural_wdv_brought_forward = 0;
    double agricultural_wdv_carried_forward = 0;
};

// The layout of kelvbtba.kql with records of `recordLength` bytes (the current length, or the earlier one).
FileSpec btba010_file_spec(int recordLength);
// Packs a record of `recordLength` bytes (current or earlier layout; zeroed first): the key and the figures that
// layout keeps.
void btba010_pack_record(unsigned char* record, int recordLength, std::uint32_t clientNo, std::uint32_t periodId,
                         int ctapNo, const BuildingsAllowanceFigures& figures);

// The CTAP's figures; all 0 (and false) when the file or the record is missing. A file of the earlier layout gives
// its figures with the written-down values 0. A file that exists but cannot be opened or read is reported (false).
bool btba010_read_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, BuildingsAllowanceFigures* out);
// Brings kelvbtba.kql of the data folder to the current layout: a file of 96-byte records is rebuilt in place with
// every record copied and the written-down values 0, in one transaction (the write batch in hand when there is one,
// else its own), so that a failure leaves the earlier file as it was. kBsOk when the file is missing, already
// current or upgraded; otherwise the record store's status, reported.
[[nodiscard]] int btba010_upgrade_figures_file();
// Stores (inserts or replaces) the CTAP's figures, creating the file when it does not exist and upgrading a file of
// the earlier layout first. False for a CTAP number outside 1-4 and when the record store refuses (reported by it).
[[nodiscard]] bool btba010_store_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                           const BuildingsAllowanceFigures& figures);

// Fills the 160-byte totals record of the CTAP (zeroed first): industrial buildings charges at 40 and allowances
// at 72 (and 16), agricultural buildings charges at 120 and allowances at 152 (and 96), and the written-down values
// brought and carried forward (industrial at 0 and 56, agricultural at 80 and 136). 1 when the CTAP has figures,
// else 0.
int btba010_get_totals(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, void* totals);
// Fills the 80-byte renovation record of the CTAP (zeroed first): the allowance on improvements at 48 and the
// allowance on the qualifying expenditure at 72. 1 when the CTAP has figures, else 0.
int btba010_get_BPRA_improvements(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo, void* record);

// The figures of one trade of a company with several, for one CTAP: record file kelvbtmt.kql in the data folder
// (132-byte records, packed, little-endian): 0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) |
// 12 u32 trade id | 16 the twelve doubles kelvbtba.kql keeps from its byte 12, in its order | 112 20 bytes reserved
// (0); key 0 = {client, period id, CTAP number, trade id}, unique. A missing file holds no trade's figures.
inline constexpr const char* kTradeBuildingsAllowancesFile = "kelvbtmt.kql";
inline constexpr int kTradeBuildingsAllowancesRecordLength = 132;
inline constexpr int kTradeBuildingsAllowancesKeyLength = 16;
// Stores (inserts or replaces) one trade's figures of the CTAP, creating the file when it does not exist. False for
// trade 0, a CTAP number outside 1-4 and when the record store refuses (reported by it).
[[nodiscard]] bool btba010_store_trade_figures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                                               std::uint32_t tradeId, const BuildingsAllowanceFigures& figures);
// The figures of the CTAP by trade: trade id -> figures; empty when the CTAP keeps none by trade.
std::vector<std::pair<std::uint32_t, BuildingsAllowanceFigures>> btba010_read_trade_figures(std::uint32_t clientNo,
                                                                                          std::uint32_t periodId,
                                                                                          int ctapNo);
// For a company with several trades: the totals record (as btba010_get_totals) of trade `tradeId` for the CTAP,
// or with trade 0 the sum over its trades. 1 when the CTAP keeps figures by trade, else 0 (the record zeroed): the
// CTAP's figures are then the company's (btba010_get_totals). The chart code is not needed by this module.
int btba010_get_multitrade_totals(std::uint32_t clientNo, std::uint32_t periodId, const char* chartCode, int ctapNo,
                                  void* totals, std::uint32_t tradeId);
// The same for business premises renovation: the renovation record (80 bytes, zeroed first) holds the trade's whole
// allowance (on the qualifying expenditure and on improvements) at 72. 1 when the CTAP keeps figures by trade.
int btba010_get_multitrade_BPRA_improvements(std::uint32_t clientNo, std::uint32_t periodId, const char* chartCode,
                                             int ctapNo, void* record, std::uint32_t tradeId);

// The assets of the fixed asset register whose buildings allowances this module keeps (record file kelvbtas.kql
// in the data folder, 16-byte records, packed, little-endian; the host's import fills it from the practice file):
//     0 u32 client number | 4 u32 asset category (group) | 8 u32 asset number | 12 4 bytes reserved (0)
//   key 0 = {client, group, asset number}, unique.
// A missing file marks no asset.
inline constexpr const char* kBuildingsAllowanceAssetsFile = "kelvbtas.kql";
inline constexpr int kBuildingsAllowanceAssetsRecordLength = 16;
inline constexpr int kBuildingsAllowanceAssetsKeyLength = 12;

// Non-zero when the buildings allowances hold data of their own for an asset of the register (group, number): the
// asset is marked in kelvbtas.kql. 0 when it is not, or the file is missing or cannot be read.
int btba010_has_ba_data(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo);
// Marks an asset of the register as one whose buildings allowances this module keeps, creating the file when it
// does not exist. False when the record store refuses (reported by it).
[[nodiscard]] bool btba010_mark_ba_asset(std::uint32_t clientNo, std::uint32_t group, std::uint32_t assetNo);

// One structure or building of a CTAP's structures and buildings allowance, as the wrapper lists it.
struct StructuresAndBuildingsDetailsWrapper {
    std::uint32_t building_number = 0;
    std::uint32_t trade_id = 0;  // the trade of a company with several; 0 for a company with one
    std::string description;
    std::uint32_t date_of_acquisition = 0;  // day numbers; 0 none
    std::uint32_t date_brought_into_use = 0;
    double qualifying_expenditure = 0;
    double wdv_brought_forward = 0;
    double writing_down_allowance = 0;
    double notional_writing_down_allowance = 0;
    double wdv_carried_forward = 0;
    std::uint32_t date_of_disposal = 0;
    double disposal_proceeds = 0;
};

// Record file kelvbtsb.kql in the data folder (184-byte records, packed, little-endian), one record a structure or
// building of a CTAP:
//     0 u32 client number | 4 u32 period id | 8 u32 CTAP number (1-4) | 12 u32 building number (from 1)
//    16 u32 trade id | 20 char[100] description (UTF-8, NUL-padded) | 120 u32 date of acquisition
//   124 u32 date brought into use | 128 double qualifying expenditure | 136 double written-down value brought
//   forward | 144 double writing-down allowance | 152 double notional writing-down allowance | 160 double
//   written-down value carried forward | 168 u32 date of disposal | 172 double disposal proceeds | 180 4 bytes 0
//   key 0 = {client, period id, CTAP number, building number}, unique.
inline constexpr const char* kStructuresAndBuildingsFile = "kelvbtsb.kql";
inline constexpr int kStructuresAndBuildingsRecordLength = 184;
inline constexpr int kStructuresAndBuildingsKeyLength = 16;
inline constexpr int kStructuresAndBuildingsDescriptionBytes = 100;

// Puts the CTAP's structures and buildings in place of those kept (numbered from 1 in list order when a number is
// 0). False for a CTAP number outside 1-4 and when the record store refuses (reported by it).
[[nodiscard]] bool btba010_store_structures(std::uint32_t clientNo, std::uint32_t periodId, int ctapNo,
                                            const std::vector<StructuresAndBuildingsDetailsWrapper>& structures);

// The structures and buildings allowance of a client's period, as the managed wrapper gives it per CTAP.
class StructuresAndBuildingsAllowanceWrapper {
public:
    StructuresAndBuildingsAllowanceWrapper(std::uint32_t clientNo, std::uint32_t periodId, bool version2,
                                           long periodStart, long periodEnd)
        : client_no_(clientNo), period_id_(periodId), version2_(version2), start_(periodStart), end_(periodEnd) {}
    void SetSelectedCtapNo(int ctapNo) { ctap_no_ = ctapNo; }
    // Reads the selected CTAP's allowance.
    void Populate();
    // The selected CTAP's structures and buildings in building-number order. Throws std::runtime_error when they
    // cannot be read (a file the store cannot read, or a record whose description is not text).
    void GetStructuresAndBuildingsList(std::vector<StructuresAndBuildingsDetailsWrapper>& list) const;
    // The writing-down allowance of the selected CTAP; 0 before Populate or without figures.
    double GetWDATotal() const { return wda_total_; }
    // The qualifying expenditure of the selected CTAP; 0 before Populate or without figures.
    double GetQualifyingExpenditure() const { return qualifying_expenditure_; }

    // Opens the structures and buildings allowance screen of the selected CTAP at a drill-down position (0, 0, 0
    // from the menu). This build has no screen of its own: the opening is recorded (`ShownScreens`) and answers
    // true. Throws std::runtime_error when the wrapper names no client or no CTAP 1 to 4, when the CTAP's
    // structures cannot be read (as Populate), or while a failure is set (`SetFailure`).
    bool ShowBusinessAllowance(long page, long field, int extra);

    struct ShownScreen {
        std::uint32_t clientNo;
        std::uint32_t periodId;
        int ctapNo;
        long page;
        long field;
        int extra;
    };
    static std::vector<ShownScreen>& ShownScreens();
    // Every later call of the wrapper's screen throws with the message; an empty message ends it.
    static void SetFailure(std::string message);

private:
    std::uint32_t client_no_;
    std::uint32_t period_id_;
    [[maybe_unused]] bool version2_;
    [[maybe_unused]] long start_;
    [[maybe_unused]] long end_;
    int ctap_no_ = 0;
    double wda_total_ = 0;
    double qualifying_expenditure_ = 0;
};

#pragma pack(push, 1)
// The 33-byte block that names a client's period to the buildings-allowance module's screens and checks.
struct BTBA_CLIENT_BLOCK {
    std::uint32_t client_no;
    std::uint32_t period_id;
    char chart_code[5];
    std::int32_t chart_type;
    std::int32_t version2;
    std::uint8_t reserved[12];
};
#pragma pack(pop)
static_assert(sizeof(BTBA_CLIENT_BLOCK) == 33);

// The parameters a report hands the module to print a CTAP's buildings allowances: the client's period (the 21
// packed bytes the module has always read, in this order), then the report writer's session, and, when a tagged
// report embeds the note, the id of the context its values are tagged in and the note's heading. Zero-fill it
// before use; a null pointer is "none".
#pragma pack(push, 1)
struct BTBA_REPORT_PERIOD {
    std::uint32_t client_no;
    std::uint32_t period_id;
    char chart_code[5];       // 4 characters and the terminator
    std::uint32_t chart_key;
    std::uint32_t version2;   // 1 for a version-2 chart, else 0
};
#pragma pack(pop)
static_assert(sizeof(BTBA_REPORT_PERIOD) == 21);
static_assert(offsetof(BTBA_REPORT_PERIOD, client_no) == 0);
static_assert(offsetof(BTBA_REPORT_PERIOD, period_id) == 4);
static_assert(offsetof(BTBA_REPORT_PERIOD, chart_code) == 8);
static_assert(offsetof(BTBA_REPORT_PERIOD, chart_key) == 13);
static_assert(offsetof(BTBA_REPORT_PERIOD, version2) == 17);

struct RP_SESSIONDATA;
struct BTBA_REPORT_PARAMETERS {
    BTBA_REPORT_PERIOD period;
    const RP_SESSIONDATA* session;
    const char* context_id;
    const char* heading;
};
static_assert(offsetof(BTBA_REPORT_PARAMETERS, period) == 0);

// Prints the buildings allowances of CTAP `ctapNo` (1-4) of the parameters' period into the report in hand: a
// heading ("BUILDING ALLOWANCES", or the parameters' heading), the industrial buildings allowances and charges, the
// agricultural ones when `includeAgricultural` is non-zero, and the business premises renovation allowances. The
// number of lines printed; 0, printing nothing, for null parameters or a CTAP without figures.
int btba010_report_core(const BTBA_REPORT_PARAMETERS* parameters, int ctapNo, int includeAgricultural);

// Whether the period's structures and buildings need figures brought forward keyed before the screen opens
// (`mode` 1: asked by the screen's opener). The module keeps no residues apart from the CTAP figures: 0, never.
int building_allowance_check_bfwd_required(const BTBA_CLIENT_BLOCK* block, int mode);

// Whether the residues carried forward of the period are in order for a report. The module keeps no residues
// apart from the CTAP figures, so they always are: true.
bool btba010_check_residue_cf(const BTBA_CLIENT_BLOCK* block, int reserved1, int reserved2);
// Whether the period's allowances were recorded as totals only (legacy data entry); no such records are kept
// in this build: false.
bool btba010_do_legacy_totals_exist(std::uint32_t periodId, int ctapCount);

// Brings the client's structures and buildings and its buildings' written-down values forward into the period the
// block names, from the last CTAP of the period before it that holds any: each structure still held whose
// written-down value carried forward is above 0 comes into the period's first CTAP with that value brought forward
// (a structure the CTAP already lists under the same description and acquisition date takes the value in place,
// so that a second run leaves each once), and the industrial and agricultural buildings' written-down values carried
// forward become the first CTAP's brought forward. Answers the number of figures brought forward (0 when there was
// nothing, or no earlier period); -1 when the files could not be read or written (reported by the store).
int btba010_building_allowance_bfwd(const BTBA_CLIENT_BLOCK* block);

// The bring-forward report's part of the buildings-allowance module: the structures and buildings brought forward
// into the first CTAP of the block's period, each with its written-down value brought forward, under the heading
// "Structures and Buildings Allowance Brought Forward" (nothing when there are none). The block is the 33-byte
// client block with the report writer's session data after the flags; `printedBefore` is the report's flag that
// the additions have been printed (nothing is printed again while it is set); *printed is set to 1 when lines were
// printed, else 0; `mode` is 1 from the bring-forward report. The caller selects its column set again afterwards.
void btba010PrintBuildingAdditions(const void* block, int printedBefore, int* printed, int mode);
