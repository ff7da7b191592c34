#pragma once
// The client warnings: conditions in the loaded client's data that the user should deal with before going on
// (a period without tax rates, missing instalment payments, profits included beyond the profits chargeable, ...).
// The check runs one registered test per warning id; the screen lists the fired warnings by caption and acts on
// the one the user double-clicks.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "busobjects/CountedPtr.h"
#include "forms/forms.h"
#include "sharedtypes/sharedtypes.h"

class CAssetCollection;

enum ClientWarningId : int {
    kWarningAIA = 2,
    kWarningCreativeIndustries = 3,
    kWarningAboveTheLine = 4,
    kWarningNoTaxRates = 6,
    kWarningExchangeRates = 7,
    kWarningFixedAssetRegister = 11,
    kWarningCapitalAllowances = 12,
    kWarningPostingDate = 14,
    kWarningMultipleTradeUnallocated = 15,
    kWarningQuarterlyInstalments = 16,
    kWarningLossRestriction = 17,
    kWarningNIProfits = 20,
    kWarningRingFenceProfits = 21,
    kWarningRingFenceAndNIProfits = 22,
    kWarningNIData = 23,
    kWarningMultipleTrades = 24,
    kWarningInstalmentSize = 25,
    kWarningRingFenceWithoutBox320 = 26,
    kWarningFullExpensingDisposal = 27,
    kWarningCharityRestriction = 28,
    kWarningGroupReliefOverlap = 29,
};

using ClientWarningCaptions = std::vector<std::pair<std::string, ClientWarningId>>;
// Caption of every warning the module tests, in the order the screen lists them.
extern const ClientWarningCaptions g_ClientWarningCaptions;

// Runs registered tests, all or the ids asked for, and answers the ids that fired in registration order.
class ClientWarningsCheck {
public:
    virtual ~ClientWarningsCheck() = default;
    void AddWarningIdToCheckFuncMap(ClientWarningId id, std::function<bool()> test, bool flag);
    std::vector<ClientWarningId> GetWarningsForClient() const;
    std::vector<ClientWarningId> GetWarningsForClient(const std::vector<ClientWarningId>& ids) const;
    // The registered ids with their flags, in registration order.
    std::vector<std::pair<ClientWarningId, bool>> RegisteredWarnings() const;

private:
    struct Entry {
        ClientWarningId id;
        std::function<bool()> test;
        bool flag;
    };
    std::vector<Entry> tests_;
};

class CTaxClientWarningsCheck : public ClientWarningsCheck {
public:
    // The period value is kept for the caller's record; the tests read the client record and the module's
    // current CTAP.
    CTaxClientWarningsCheck(G_CURRENCY* client, std::uint32_t periodValue);

    // A CTAP that straddles a change of the AIA cap and whose stored pools give more AIA than its limit; the
    // answer is that of the last straddling CTAP.
    bool TestAIA() const;
    bool TestNoTaxRates() const;
    bool TestExchangeRates() const;
    bool TestPostingDate() const;
    bool TestQuarterlyInstalments() const;
    // The Indicators page keeps an instalment size for the current CTAP that the workings do not find.
    bool TestInstalmentSize() const;
    bool TestNIProfits() const;
    bool TestRingFenceProfits() const;
    bool TestRingFenceAndNIProfits() const;
    // A CTAP whose ring fence trades page holds profits while box 320 holds none.
    bool TestRingFenceWithoutBox320() const;
    bool TestNIData() const;
    bool TestMultipleTrades() const;
    bool TestAboveTheLineUpgrade() const;
    // An asset added in the fixed asset register is still marked new.
    bool TestFixedAssetRegister() const;
    // Cars with the flags of the earlier car rules (put right on the way), or cars put right whose pools have not
    // been worked out since.
    bool TestCapitalAllowances() const;
    // Losses brought forward are restricted in the last trading CTAP and the user has not suppressed the warning.
    bool TestLossRestriction() const;
    // An asset that had full expensing is disposed of in the period (FullExpensingDisposals).
    bool TestFullExpensingDisposal() const;
    // A CTAP whose claim to exemption says some income may not be exempt (box E25): the computation exempts all of a
    // charity's income and keys no non-charitable expenditure, so the restriction is not worked out.
    bool TestCharityRestriction() const;
    // A claim to group relief from a company whose accounting period overlaps the CTAP only in part: the claim is
    // taken whole, not limited to the overlap.
    bool TestGroupReliefOverlap() const;

private:
    // The client's assets held in the period.
    counted_ptr<CAssetCollection> PeriodAssets() const;
    // True when some CTAP's return record answers true.
    bool AnyCTAPReturn(const std::function<bool(const CT600Struct&)>& test) const;

    G_CURRENCY* client_;
    [[maybe_unused]] std::uint32_t period_;
};

// The warnings screen "Client Warnings": a list view of the fired warnings' captions; a double-click on a row
// runs that warning's handler; OK closes.
inline constexpr int kClientWarningsDialog = 51600;
inline constexpr long kClientWarningsList = 51601;

class ClientWarningsUI : public fp_FORM {
public:
    ClientWarningsUI(std::vector<ClientWarningId> warnings, const ClientWarningCaptions& captions);
    ~ClientWarningsUI() override;
    // Shows the screen and runs it until it is closed.
    void RunScreen();
    bool dialog_procedure(unsigned message, unsigned long wparam, long lparam) override;
    const std::vector<ClientWarningId>& warnings() const { return warnings_; }

protected:
    virtual void HandleWarning(ClientWarningId& id) = 0;

private:
    std::vector<ClientWarningId> warnings_;
};

class CTaxClientWarningsUI : public ClientWarningsUI {
public:
    explicit CTaxClientWarningsUI(std::vector<ClientWarningId> warnings);
    ~CTaxClientWarningsUI() override;
    void HandleWarning(ClientWarningId& id) override;
};

// Runs every test for the loaded client and shows the screen when any fired.
void ShowClientWarningsScreen(G_CURRENCY* client, std::uint32_t periodValue);

// The warnings that matter for a printed computation or return: the posting date (14), multiple-trade unallocated
// data (15), quarterly instalments (16) and loss restriction (17). The enhanced computation report and the CT600
// return call this after their options screen (the basic computation shows no client warnings); it shows the
// screen when any fired and answers the ids that did.
std::vector<ClientWarningId> ShowReportClientWarnings(G_CURRENCY* client);

// Whether a CTAP's above-the-line credit was changed by the version-3 calculation (CTAP number 1 to 4).
using AboveTheLineChangedTest = std::function<bool(int ctapNo)>;
// The business objects' answer for the loaded client's period.
bool AboveTheLineChangedByVer3(int ctapNo);
// The CTAP numbers whose above-the-line credit was changed and whose upgrade warning has not been seen.
std::vector<int> CTAPsNeedingAboveTheLineUpgrade(const G_CURRENCY& client, const AboveTheLineChangedTest& changed);
// The above-the-line upgrade warning: for the CTAPs that need it, the warning form is shown once; when its tick is
// set, every one of them is marked seen. False when a mark could not be stored.
[[nodiscard]] bool RunAboveTheLineUpgradeWarning(const G_CURRENCY& client, const AboveTheLineChangedTest& changed);
// The creative-industries upgrade: the message, then every CTAP of the period is marked seen. False when a mark
// could not be stored.
[[nodiscard]] bool RunCreativeIndustriesUpgradeWarning(const G_CURRENCY& client);
// The text of the no-tax-rates message: the date of the first tax rates on file in the shared message.
std::string NoTaxRatesMessage();
