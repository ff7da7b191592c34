#pragma once
// The computation driver (`CTaxCompDriver`), its results (`CompResults`) and the bookkeeping that lets the module
// go back to the client's own posting entry after outside runs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/computation/CorpTaxCompDriver.h"
#include "sharedtypes/sharedtypes.h"
#include "sharedtypes/toolbar.h"

namespace Orba::Tax::Wrappers {
// A posting entry of a client: its accounts-production entry number and its business-tax entry number.
struct PostingEntry {
    std::string text1;
    std::string text2;
    std::uint32_t posting_entry_no = 0;
    std::uint32_t bt_posting_entry = 0;
};
// The client's imported posting entry whose accounting period holds `date`; all zero when there is none. The
// business-tax entry is the first one made for it (0 when none is).
PostingEntry GetPostingEntry(const PMCO_INT_REF& client, long date);
}  // namespace Orba::Tax::Wrappers

// One row of figures per CTAP, taken at the end of every run.
struct CompResultRow {
    double non_trading_income_and_gains = 0;
    double loan_relationship_deficits = 0;
    double non_trading_charges_and_balancing_charges = 0;
};

class ICompResults {
public:
    virtual const std::vector<ctap_datastruct*>& GetResultRecords() const = 0;
    virtual const std::vector<CT600Struct*>& GetCT600Structs() const = 0;
    virtual const std::vector<CompResultRow>& GetResultRows() const = 0;
    virtual ~ICompResults() = default;
};

struct ClientAccountFigures;

class CTaxCompDriver : public ICorpTaxCompDriver {
public:
    CTaxCompDriver() = default;
    ~CTaxCompDriver() override = default;
    CTaxCompDriver(const CTaxCompDriver&) = delete;
    CTaxCompDriver& operator=(const CTaxCompDriver&) = delete;

    [[nodiscard]] bool DoComputation(long date, long postingEntryNo, int preCompute) override;
    ICorpTaxCompDriver* SetOption(long option) override;
    void CreateResults(ICompResults** results) override;
    ICorpTaxCompDriver* SetRefreshType() override;

    // The run behind the previous-period figures: no pre-computation, the client from the toolbar, refresh type 0;
    // the rows are always collected. The success flag.
    [[nodiscard]] bool DoComputationWithoutPreCompute(long date, long postingEntryNo);
    // Refreshes the trading-losses objects of a multiple-trade client from the trade calculators (flag true only).
    // False when an object could not be stored (reported by the record store).
    [[nodiscard]] bool PreComputeMultipleTrades(bool preCompute);
    // Appends one row per CTAP of the loaded period.
    void CollectResults();

    // Lets the person choose among the client's posting entries; the period of the chosen entry, or 0.
    static unsigned long SelectAccountingPeriodPosting(const PMCO_INT_REF& client, long period);
    // The comparative figures of the CTAP before the given one, the financial-year figures of both and the due
    // dates of the given CTAP. True only when the comparative figures were computed through a posting entry.
    static bool GetClientAccountPreviousAPFigures(PMCO_INT_REF& client, long period, int ctapCode,
                                                  ClientAccountFigures& figures);

    // The refresh type handed to the client-ready protocol (the check's own mode when it builds a driver).
    void SetRefreshTypeValue(std::uint32_t type) { refresh_type_ = type; }
    std::uint32_t GetRefreshType() const { return refresh_type_; }
    long GetOption() const { return option_; }
    bool IsRunning() const { return running_; }
    bool Succeeded() const { return success_; }
    const std::vector<CompResultRow>& GetRows() const { return rows_; }
    const Orba::Tax::Wrappers::PostingEntry& GetPostingEntry() const { return posting_entry_; }

protected:
    // Links the driver from the client record as a running driver (on) or unlinks it (off), as a run does while it
    // reloads the client.
    void LinkAsRunning(bool on);

private:
    [[nodiscard]] bool Run(long date, long postingEntryNo, int loadMode, std::uint32_t refreshType,
                           bool miningStopAnswers);

    std::int32_t option_ = 0;
    Orba::Tax::Wrappers::PostingEntry posting_entry_;
    bool success_ = false;
    bool running_ = false;
    std::vector<CompResultRow> rows_;
    std::uint32_t refresh_type_ = 0;
};

// The deep copies of one successful run: every CTAP's result record and return record, and the driver's rows.
// Independent of the client record once made.
class CompResults : public ICompResults {
public:
    explicit CompResults(const CTaxCompDriver* driver);
    ~CompResults() override;
    CompResults(const CompResults&) = delete;
    CompResults& operator=(const CompResults&) = delete;

    const std::vector<ctap_datastruct*>& GetResultRecords() const override { return result_records_; }
    const std::vector<CT600Struct*>& GetCT600Structs() const override { return return_records_; }
    const std::vector<CompResultRow>& GetResultRows() const override { return rows_; }

private:
    std::vector<ctap_datastruct*> result_records_;
    std::vector<CT600Struct*> return_records_;
    std::vector<CompResultRow> rows_;
    const CTaxCompDriver* driver_;
};

// Stores a new driver (null when it cannot be allocated) in *out; always 0.
int CreateCompDriverBB(void** out);
// Gives back what a load of another client or period left in the record: its CTAP data, result chain, account
// period and owned items, and the lock of its period unless that is `keptPeriodId` (the period of the record that
// is put back afterwards).
void ReleaseLoadedClient(G_CURRENCY* record, std::uint32_t keptPeriodId);
// Computes the client's period of the posting entry (ending `end`) on a cleared record, hands the record with that
// period loaded to `use` when the run succeeded, then gives back what the load left (the period's lock too, unless
// it is the kept record's) and puts the kept record back; a company with several trades has its trades' results
// worked out from that period first. The loaded client is not computed again here. Whether the run succeeded.
bool WithOtherPeriodComputed(std::uint32_t clientNo, const Orba::Tax::Wrappers::PostingEntry& entry, long end,
                             const std::function<void(G_CURRENCY& record)>& use);
// Computes the period ending `end` of client `clientNo` (another client than the loaded one) on a cleared record with
// that client named on the toolbar, as a command given the client loads it (a company with several trades with its
// trades' results worked out first), hands the record with the period loaded to `use` when the run succeeded, then
// gives back what the load left (the period's lock among it) and puts the kept record and the toolbar back. The loaded
// client is not computed again here. Whether the run succeeded; `*locked` (when given) says whether a lock it needed
// was refused (the period in use by another user).
bool WithOtherClientPeriodComputed(std::uint32_t clientNo, long end, const std::function<void(G_CURRENCY& record)>& use,
                                   bool* locked = nullptr);
// While it lives, the toolbar names the client the record g_CTaxCurrency names (its visible id, number and chart),
// as a command that selected the client leaves it: the loads that follow the toolbar, and the readers that take
// the chart from it, work on that client. The toolbar is put back at its end.
class RecordClientOnToolbar {
public:
    RecordClientOnToolbar();
    ~RecordClientOnToolbar();
    RecordClientOnToolbar(const RecordClientOnToolbar&) = delete;
    RecordClientOnToolbar& operator=(const RecordClientOnToolbar&) = delete;

private:
    TBCTRL saved_;
};
// Loads and computes the period ending on `periodEnd` of the client the record g_CTaxCurrency names (its client
// number and period end set, `external_driver` 1), as a command's load does: a company with several trades is
// computed again once its trades' figures are refreshed from the period loaded, and its trades' losses records are
// written once, as the last computation leaves them. False when the period could not be loaded and computed or a
// trade's losses record was not stored.
[[nodiscard]] bool ComputeNamedClientPeriod(long periodEnd);
// The driver linked from the client record while it reloads the client; null otherwise.
CTaxCompDriver* GetRunningCompDriver();
// True unless a driver is linked and running.
bool IsNoDriverRunning();
// Goes back to the posting entry saved before the first driver run (see the driver); with force, even when the
// record still holds it.
void RestoreSavedPeriodAfterComputation(bool force);
// The losses module's callback: computes the client and period asked for (on a copy of the client record when
// they are not the loaded ones), then recomputes the loaded client. True when the other client was computed.
bool RunComputation(long clientNo, long period);
// Computes the loaded client's period ending `end`, another than the loaded one, as a command's load computes a
// period (ComputeNamedClientPeriod, on a cleared record: its records written, its period record marked computed),
// gives back what that load left (the period's lock among it) and puts the loaded client's record back, then loads
// and computes the loaded period again so that the session holds it as before. True when the other period was
// loaded and every CTAP of it computed to the end, and the loaded period loaded again.
[[nodiscard]] bool ComputeOtherPeriodOfLoadedClient(long end);
// As ComputeOtherPeriodOfLoadedClient, running `whileLoaded` while the other period is the loaded one (only when it
// was computed to the end). True when it was computed, `whileLoaded` answered true and the loaded period was loaded
// again.
[[nodiscard]] bool WithOtherPeriodOfLoadedClient(long end, const std::function<bool()>& whileLoaded);

// The client record's posting entry saved before the first driver run since the last restore; 0 when none.
extern std::uint32_t g_SavedPostingEntryNo;
