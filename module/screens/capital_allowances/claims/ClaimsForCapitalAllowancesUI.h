#pragma once
// The return page "Claims for Capital Allowances": three tabs (trading charges and allowances, non-trading charges
// and allowances, qualifying expenditure) over a working copy of the period's claims. OK stores the copy and
// applies the agricultural edits; Cancel stores nothing (what the Edit button stored stays stored). The Edit button
// stores first, then opens the option list of the capital-allowance screens, and shows the pages again afterwards.

#include <cstdint>
#include <functional>

#include "computation/capital_allowances/claims/ClaimsPages.h"
#include "windows/windows.h"

inline constexpr int kClaimsForCapitalAllowancesDialog = 30485;
inline constexpr long kClaimsEditButton = 1147;

// The option list the Edit button opens ("Edit Menu" with the capital-allowance screens). The shell installs it;
// without one the button only stores and shows the pages again.
using ClaimsEditOptionList = std::function<void()>;
ClaimsEditOptionList SetClaimsEditOptionList(ClaimsEditOptionList list);

class ClaimsForCapitalAllowancesTabbedUI : public fp_TABBED_FORM {
public:
    ClaimsForCapitalAllowancesTabbedUI(std::int32_t periodId, std::int32_t periodStart, const PMCO_INT_REF& client,
                                       CTAPNo ctap, int initialTab, long startField);
    ~ClaimsForCapitalAllowancesTabbedUI() override;

    // Runs the screen; true when it was confirmed and everything was stored.
    bool Run();
    // Stores the pages' CTAPs into the working claims, the working claims into the period's collection, and applies
    // the agricultural edits. False (said in a box) when something could not be stored.
    [[nodiscard]] bool SaveClaims();
    void ReloadPages();
    void SelectInitialPage();
    bool message_hook(unsigned message, unsigned long wparam, long lparam) override;
    void OnCommand(long control, HWND window, unsigned notification);

    ChargesAndAllowancesUI& charges() { return charges_; }
    NonTradingCapAllowUI& nonTrading() { return non_trading_; }
    QualifyingExpenditureUI& qualifying() { return qualifying_; }
    const ClaimsCollection& working() const { return working_; }

private:
    ChargesAndAllowancesUI charges_;
    NonTradingCapAllowUI non_trading_;
    QualifyingExpenditureUI qualifying_;
    ClaimsCollection saved_;
    ClaimsCollection working_;
    PMCO_INT_REF client_;
    std::int32_t period_id_;
    int initial_tab_;
    [[maybe_unused]] CTAPNo ctap_;
};

// Builds the screen, runs it and lets it go. Answers 1 whatever the person did.
bool RunClaimsForCapitalAllowances(std::int32_t periodId, std::int32_t periodStart, PMCO_INT_REF client, CTAPNo ctap,
                                   std::int32_t initialTab, HWND parent, std::int32_t startField);
