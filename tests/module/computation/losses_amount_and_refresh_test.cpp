/*
 * Checks two separate helpers: one sums the loss figures that a legislation type selects and caps
 * them at a limit, the other decides whether a client's data need refreshing. That decision can
 * depend on requests held in state shared through taxdata::bo, so its test clears them before the
 * first check and again at the end.
 */
#include <gtest/gtest.h>

#include "computation/RefreshData.h"
#include "records/pages/losses/LossesLegislation.h"
#include "taxdata/BrokerEvents.h"

namespace {

struct UtilisedCase {
    int type;
    double limit, a, b, c;
    double used;
};

TEST(LossesAmountHelper, LossUsedIsCappedAndFollowsTheLegislationType) {
    const UtilisedCase cases[] = {
        // before the reform nothing is used
        {0, 1000, 300, 200, 900, 0},
        // straddling: a + c
        {1, 1000, 300, 200, 400, 700},
        {1, 1000, 300, 200, 900, 1000},
        // after: a + b; at the limit exactly the sum is used
        {2, 1000, 300, 200, 900, 500},
        {2, 500, 300, 200, 900, 500},
        {2, 400, 300, 200, 900, 400},
    };
    const LossesAmountHelper h;
    for (const UtilisedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " limit " << c.limit);
        EXPECT_DOUBLE_EQ(h.GetUtilisedByLegislation(c.type, c.limit, c.a, c.b, c.c), c.used);
    }
    EXPECT_DOUBLE_EQ(h.GetUtilisedLimited(0, 1000, 1, 2), 0);
    // Type 7 is outside the table's 0 to 2, yet it gives the sum 1 + 2 where type 0 gives nothing.
    EXPECT_DOUBLE_EQ(h.GetUtilisedLimited(7, 1000, 1, 2), 3);
    EXPECT_DOUBLE_EQ(h.GetUtilisedUpTo(1000, 800, 300), 1000);
    // A negative figure lowers the sum, 800 - 300 = 500, and is not taken as zero.
    EXPECT_DOUBLE_EQ(h.GetUtilisedUpTo(1000, 800, -300), 500);
}

TEST(RefreshData, OnlyTheAskingTypeConsultsTheBusinessObjects) {
    const PMCO_INT_REF client{kClientKindCompany, 77};
    taxdata::bo::ClearEvents();
    const RefreshData refresh;
    EXPECT_FALSE(refresh.IsRefreshRequired(RefreshData::RefreshWhenChanged, client));
    for (auto type : {RefreshData::RefreshAlways, RefreshData::RefreshKeepTree, RefreshData::RefreshNoWarnings})
        EXPECT_TRUE(refresh.IsRefreshRequired(type, client));
    taxdata::bo::RequestRefresh(client);
    EXPECT_TRUE(refresh.IsRefreshRequired(RefreshData::RefreshWhenChanged, client));
    taxdata::bo::ClearEvents();
}

}  // namespace
