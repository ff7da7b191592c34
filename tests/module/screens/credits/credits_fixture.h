// A loaded client with a return record and a result record per CTAP for the credit screens, run by keying scripts.
#pragma once

#include "../../records/pages/issue_pages_fixture.h"

#include <string>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CapitalAllowances.h"
#include "busobjects/Reconciliation.h"
#include "bustax/writeaccess.h"
#include "screens/credits/ResearchAndDevelopmentUI.h"
#include "useragent/agents.h"
#include "winctl/window.h"

class CreditsFixture : public ReliefPagesFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        wp_destroyall();
        ReliefPagesFixture::TearDown();
    }
    // One CTAP from `start` to `end`, its return record holding its dates and the trading loss arising.
    void LoadOne(long start, long end, double lossArising = 0) {
        LoadCTAPs(start, end, {1.0});
        Return(6).company_information.ctap_start.SetDay(static_cast<std::int32_t>(start));
        Return(6).company_information.ctap_end.SetDay(static_cast<std::int32_t>(end));
        Return(6).losses.TradingLossesCaseIArising = lossArising;
        // The trade's result makes the same loss.
        if (ctap_datastruct* result = GetCTAPDataForCTAP(6)) result->sch_d_case1 = -lossArising;
    }
    // Runs `body` with the script as the person's keying.
    template <class Body>
    auto WithScript(const std::string& script, Body body) {
        agent_ = ua::ScriptAgent::FromText(script, "credits.key");
        ua::ScopedAgent scoped(agent_);
        return body();
    }
    // The R&D, vaccine and creative tax credit form of CTAP 1 over the business objects' own reconciliation of the
    // CTAP as a whole (kept in `total_`), capital allowances and above-the-line credit, as the R&D entry runs it.
    bool RunForm(const std::string& script) {
        total_ = busobjects::GetReconciliation(Client(), Period(), 1, g_CTaxCurrency.period_start.GetDay(),
                                               g_CTaxCurrency.period_end.GetDay(), 0);
        PMCO_INT_REF client = Client();
        return WithScript(script, [&] {
            return RunResearchAndDevelopmentUI(&client, long(Period()), CTAPNo_1, total_,
                                               busobjects::GetCapitalAllowances(Client(), Period(), 1, 0),
                                               busobjects::GetAboveTheLine(Client(), Period(), 1, 0),
                                               g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay(),
                                               0.0);
        });
    }
    std::string Failure() const { return agent_.Failure() ? agent_.Failure()->Message() : ""; }
    std::string All(ua::EntryKind kind) const {
        std::string all;
        for (const std::string& b : agent_.transcript().Of(kind)) all += b + "\n";
        return all;
    }
    std::string Boxes() const { return All(ua::EntryKind::Box); }
    std::string Forms() const { return All(ua::EntryKind::FormOpened); }
    static const PMCO_INT_REF& Client() { return g_CTaxCurrency.client_ref; }
    static std::uint32_t Period() { return g_CTaxCurrency.period_id; }
    ua::ScriptAgent agent_;
    counted_ptr<CReconciliation> total_;
};
