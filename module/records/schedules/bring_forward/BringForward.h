#pragma once
// Bring forward: after the person starts a new accounting period, Edit > Bring Forward copies the client's standing
// data and carried-forward figures from the previous period into it, item by item, in a progress window from which
// the Bring Forward Data Report is printed.
//
// The run (BringForward::BringForwardAll) asks before it changes anything, checks write access and takes the
// period's logical lock, and only then marks the new period as brought forward (field 229 of its period record).
// Each item reports one or more lines (item, status) in the progress window and notes what it copied in the client
// record's bring-forward data collection, which lives exactly as long as the window.

#include <cstdint>
#include <string>

#include "bustaxdialogs/ProgressDialog.h"
#include "bustaxperiod/BringForwardDataCollection.h"
#include "sharedtypes/sharedtypes.h"

inline constexpr const char* kBroughtForward = "Brought forward";
inline constexpr const char* kNothingToBringForward = "Nothing to bring forward";

// The run's period pair.
struct BringForwardPeriods {
    std::int32_t previousPeriod = 0;
    std::int32_t previousPostingEntry = 0;
    std::int32_t newPeriod = 0;
    std::int32_t currentPostingEntry = 0;
};

// The progress window of a bring-forward run: its print operation prints the Bring Forward Data Report.
class CProgressDialogCtax : public CProgressDialog {
public:
    ~CProgressDialogCtax() override = default;
    void Print() override { PrintBringForwardReport(); }
    void PrintBringForwardReport();
};

// The period id the run's logical lock is taken on.
extern std::int32_t g_BringForwardLockPeriod;
// The run's progress window; null outside a run.
extern CProgressDialogCtax* g_BringForwardProgressWindow;

void BeginBringForwardProgress();
void EndBringForwardProgress();
// Adds a line to the run's progress window (nothing outside a run); a null status leaves the status empty.
void AddBringForwardProgressLine(const char* item, const char* status);

// Adds an item's line with "Brought forward" or "Nothing to bring forward".
void AddBringForwardItemLine(const char* item, bool brought);

// A failure an item met while it wrote or read what it brings forward: reported, and the run then stores nothing
// (its writes are one batch, rolled back). BringForwardFailed answers whether one was reported since the reset.
void ReportBringForwardFailure(const char* message, const char* source, int line);
bool BringForwardFailed();
void ResetBringForwardFailure();

// "  dd/mm/yyyy" of a day number; "    -     " for 0. Returns the buffer (at least 13 bytes).
char* FormatBringForwardDate(char* buffer, std::int32_t date);

// True when the period's record exists and is marked as brought forward.
bool IsBringForwardDone(std::int32_t periodId);
// Marks the period as brought forward. False when it already is, or the period record is absent or could not be
// written.
[[nodiscard]] bool MarkBringForwardDone(std::int32_t periodId);

// Brings forward again, in turn, every period of the loaded client marked as brought forward before the period it
// came from changed (bringforward::MarkNextPeriodToBringForwardAgain), earliest first, and says each on the status
// line. Nothing without write access, or during a bring forward.
void BringForwardAgainWhereMarked();
// What the loaded period carries forward as its records hold it (losses, deficits, expenses, the expenditure
// credit), as text to compare; empty when no period after it was brought forward from it.
std::string FiguresCarriedForwardByLoadedPeriod();
// After a command on the loaded period: when what it carries forward is no longer `carriedBefore` (taken before the
// command), the period brought forward from it is marked to be brought forward again; then every marked period is
// (BringForwardAgainWhereMarked).
void BringForwardAgainAfterChange(const std::string& carriedBefore);

class BringForward {
public:
    BringForward() = default;
    ~BringForward() = default;

    void BringForwardAll();
    // Brings the loaded period forward again, unasked, from the period before it: a period brought forward before the
    // period it came from changed. Only the carried figures (losses, deficits, expenses, credits, loans, pools and
    // assets) are brought; the period's standing data and its own claims stay. What it met is added to `said`. True
    // when it was stored.
    [[nodiscard]] bool BringForwardAgain(std::string* said);
    // Fills the period pair and asks the person; true when the run is to go ahead.
    bool ConfirmBringForward(BringForwardPeriods& periods);

    // Standing page records.
    void BringForwardBankDetails(BringForwardPeriods& p);
    void BringForwardECBusinessSize(BringForwardPeriods& p);
    void BringForwardUKBusinessSize(BringForwardPeriods& p);
    bool BringForwardCharityExemptions(BringForwardPeriods& p);
    bool BringForwardCharityAssets(BringForwardPeriods& p);
    void BringForwardCompanyInformation(BringForwardPeriods& p);
    void BringForwardDeclaration(BringForwardPeriods& p);
    void BringForwardDeferredTaxRate(BringForwardPeriods& p);
    bool BringForwardSummaryInformation(BringForwardPeriods& p);
    bool BringForwardTaxAvoidance(BringForwardPeriods& p);
    bool BringForwardTonnageTaxInfo(BringForwardPeriods& p);
    bool BringForwardTonnageTaxProfits(BringForwardPeriods& p);
    void BringForwardNorthernIreland(BringForwardPeriods& p);

    // Losses and carried-forward figures.
    void BringForwardManagementExpenses(BringForwardPeriods& p);
    bool BringForwardNonCorporateDistributions(BringForwardPeriods& p);
    void BringForwardNonTradingIntangibles(BringForwardPeriods& p);
    void BringForwardTradingCharges(BringForwardPeriods& p);
    void BringForwardCorpLoans(BringForwardPeriods& p);
    void BringForwardScheduleALosses(BringForwardPeriods& p);
    void BringForwardLoanRelationshipDeficits(BringForwardPeriods& p);
    void BringForwardScheduleDVILosses(BringForwardPeriods& p);
    void BringForwardLosses(BringForwardPeriods& p);
    void BringForwardTradeLosses(BringForwardPeriods& p);
    void BringForwardAssociatedCompanies(BringForwardPeriods& p);
    void BringForwardAboveTheLine(BringForwardPeriods& p);

    // Hand-offs to other modules.
    void BringForwardBuildingsAllowance(BringForwardPeriods& p);
    void BringForwardCapitalGains(BringForwardPeriods& p);
    void BringForwardIndividualAssets(BringForwardPeriods& p);
    void BringForwardPools(BringForwardPeriods& p);
    bool BringForwardPostingData(BringForwardPeriods& p);
    void BringForwardScheduleDV(BringForwardPeriods& p);
    void BringForwardNotes(BringForwardPeriods& p);
    // Asks the notes question (when the previous period has notes) before the run writes anything, so that no
    // record file is held while the person answers; BringForwardNotes acts on the answer in its place in the run.
    void AskBringForwardNotes(BringForwardPeriods& p);

private:
    // The run after the confirmation: `again` null for a run the person asked for (boxes and the window), else the
    // run brought forward again unasked, whose words go into it.
    [[nodiscard]] bool Run(BringForwardPeriods& periods, std::string* again);

    enum class NotesAnswer { None, No, Yes };
    NotesAnswer notes_answer_ = NotesAnswer::None;
    std::uint16_t notes_sequence_ = 0;
};

// ---- The collection and its wrappers (each sets the item's flag and hands the value to the collection) ----

void CreateBringForwardDataCollection(G_CURRENCY* client);
void DestroyBringForwardDataCollection(G_CURRENCY* client);

void SetBroughtForwardBankDetails(const RepaymentStruct& v, G_CURRENCY* client);
void SetBroughtForwardBusinessSizeEC(int v, G_CURRENCY* client);
void SetBroughtForwardBusinessSizeUK(int v, G_CURRENCY* client);
void SetBroughtForwardCharityAssets(const SEInfoRequired2Struct& v, G_CURRENCY* client);
void SetBroughtForwardCompanyInfo(const CompInfoStruct& v, G_CURRENCY* client);
void SetBroughtForwardDeclaration(const DeclarationStruct& v, G_CURRENCY* client);
void SetBroughtForwardDeferredTax(double v, G_CURRENCY* client);
void SetBroughtForwardExcessManagementExpenses(double v, G_CURRENCY* client);
void SetBroughtForwardExemption(const ExemptionStruct& v, G_CURRENCY* client);
void SetBroughtForwardNCDLosses(double v, G_CURRENCY* client);
void SetBroughtForwardNonTradingLosses(double v, G_CURRENCY* client);
void SetBroughtForwardPoolsData(double general, double motor, double special, G_CURRENCY* client);
void SetBroughtForwardScheduleALosses(double v, G_CURRENCY* client);
void SetBroughtForwardScheduleDCaseIII(double v, G_CURRENCY* client);
void SetBroughtForwardScheduleDCaseVI(double v, G_CURRENCY* client);
void SetBroughtForwardTaxAvoidance(const TAX_AVOIDANCE_INFO& v, G_CURRENCY* client);
void SetBroughtForwardTonnageTaxInfo(const SFTonnageTaxInfoStruct& v, G_CURRENCY* client);
void SetBroughtForwardTonnageTaxProfit(const SFTonnageTaxProfitsList& v, G_CURRENCY* client);
void SetBroughtForwardTradingData(const BF1204& v, G_CURRENCY* client);
void SetBroughtForwardAssociatedCompanies(int v, G_CURRENCY* client);
void SetBroughtForwardCorpLoans(G_CURRENCY* client, std::uint32_t periodId);
void SetBroughtForwardAssetPeriodData(const ASSET_PERIOD_DATA& v, G_CURRENCY* client);
void SetBroughtForwardScheduleDVTradeList(const std::string& description, double amount, G_CURRENCY* client);
void SetBroughtForwardScheduleDVLandPropList(const std::string& description, double amount, G_CURRENCY* client);
void SetBroughtForwardPreviousEntry(std::int32_t entry, G_CURRENCY* client);
void MarkBroughtForwardNotes(G_CURRENCY* client);
void MarkBroughtForwardPostingData(G_CURRENCY* client);
// Sets an item flag of the collection (nothing without one).
void SetBroughtForwardFlag(int flag, G_CURRENCY* client);

// The names a bring-forward run and its report give what they carry, as the new period's law names them: by
// Schedule and Case for a period ending before the corporation tax acts renamed them, by source after.
struct BringForwardNames {
    const char* trading_losses;        // "Schedule DI losses" / "Trading losses"
    const char* property_losses;       // "Schedule A losses" / "Property losses"
    const char* miscellaneous_losses;  // "Schedule DVI losses" / "Miscellaneous losses"
    const char* overseas_income;       // "Schedule D Case V" / "Overseas income"
    bool surplus_act;                  // surplus advance corporation tax is still spoken of (ACT's own years)
};
const BringForwardNames& BringForwardNamesOfPeriod(std::int32_t periodStart, std::int32_t periodEnd);
