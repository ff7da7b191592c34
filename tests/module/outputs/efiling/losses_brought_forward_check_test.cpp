// The checks before a return is generated, on the losses brought forward: under a computation taxonomy before
// "ct-2017-10-01" (a CTAP of 2014-15) the gateway cannot take group relief for carried-forward losses, whether
// claimed (C130, "TotalAmountClaimed" of "GroupReliefForCarriedForwardLosses") or surrendered (C195,
// "TotalSurrender" of "SurrenderedGroupReliefForCarriedForwardLosses"): either alone, as the group and consortium
// entry keeps it, stops the return with the message; group relief of the year alone does not.
#include <gtest/gtest.h>

#include <string>

#include "../../records/pages/pages_fixture.h"
#include "busobjects/GroupReliefClaim.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "outputs/efiling/ElectronicTaxReturnOptionsModel.h"
#include "records/pages/schedules/GroupReliefEntry.h"
#include "useragent/agents.h"

namespace {

using Orba::Tax::DAL::Wrappers::GroupReliefClaim;

class LossesBroughtForwardCheckTest : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        ua::SetAgent(&agent_);
        LoadComputationClient(Day(2014, 4, 1), Day(2015, 3, 31), {1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_CurrentCTAPCode = 6;
        g_ComputeCTAPCode = 6;
    }
    ua::ScriptAgent agent_;
};

TEST_F(LossesBroughtForwardCheckTest, CarriedForwardGroupReliefAloneStopsAReturnBeforeTheLossesReform) {
    constexpr const char* kMessage = "HMRC have not yet updated their systems to reflect the changes in the";
    struct Case {
        const char* what;
        GroupReliefClaim::GroupReliefType kind;
        double currentYear;
        double broughtForward;
        bool refused;
    };
    const Case cases[] = {
        {"claimed brought forward (C130) alone", GroupReliefClaim::Claim, 0.0, 5000.0, true},
        {"surrendered brought forward (C195) alone", GroupReliefClaim::Surrender, 0.0, 3000.0, true},
        {"claimed in the year only", GroupReliefClaim::Claim, 4000.0, 0.0, false},
        {"surrendered in the year only", GroupReliefClaim::Surrender, 2500.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroupReliefClaim::KindData data;
        GroupReliefClaim::GroupReliefRow row;
        row.companyName = "Beta Ltd";
        row.periodStart = static_cast<std::int32_t>(Day(2014, 4, 1));
        row.periodEnd = static_cast<std::int32_t>(Day(2015, 3, 31));
        row.currentYearAmount = c.currentYear;
        row.broughtForwardAmount = c.broughtForward;
        data.rows.push_back(row);
        if (c.kind == GroupReliefClaim::Surrender) {
            GroupReliefClaim::SurrenderDetailsRow details;
            details.companyName = row.companyName;
            details.amounts[0] = details.amounts[8] = c.currentYear;    // trading losses of the year
            details.amounts[9] = details.amounts[14] = c.broughtForward;  // trading losses brought forward
            data.details.push_back(details);
        }
        ASSERT_TRUE(
            StoreGroupReliefOfCTAP(g_CTaxCurrency.client_no, g_CTaxCurrency.period_id, 6, {{c.kind, data}}, {}));
        // The CTAP's blocks are read again from what is kept, as after the entry.
        CT600Struct* r = GetCT600StructForCTAP(6);
        ASSERT_NE(r, nullptr);
        r->schedule_c_part_1.loaded = 0;
        r->group_relief_surrendered.loaded = 0;

        const std::size_t mark = agent_.transcript().Text().size();
        CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2014, 4, 1), Day(2015, 3, 31));
        options.Model().SetCTAPNo(CTAPNo(1));
        EXPECT_EQ(options.CheckBeforeGeneration(), !c.refused);
        const std::string seen = agent_.transcript().Text().substr(mark);
        EXPECT_EQ(seen.find(kMessage) != std::string::npos, c.refused) << seen;
        EXPECT_NEAR(r->schedule_c_part_1.total_bf_claimed, c.kind == GroupReliefClaim::Claim ? c.broughtForward : 0.0,
                    0.005);
        EXPECT_NEAR(r->group_relief_surrendered.total_bf,
                    c.kind == GroupReliefClaim::Surrender ? c.broughtForward : 0.0, 0.005);
    }
}

}  // namespace
