// The group relief claims kept in the data folder: each kind of each CTAP stored and read back line by line in its
// order, a kind replaced without touching the others, a CTAP replaced whole, and the flags and totals worked out
// from the lines.
#include <gtest/gtest.h>

#include "../base/base_test_folder.h"
#include "busobjects/GroupReliefClaim.h"

namespace {

using Orba::Tax::DAL::Wrappers::GroupReliefClaim;
using Orba::Tax::DAL::Wrappers::IDALConnect;

const PMCO_INT_REF kCompany{kClientKindCompany, 43};
constexpr std::uint32_t kPeriod = 4301;

GroupReliefClaim::GroupReliefRow Row(const char* name, double current, double broughtForward) {
    GroupReliefClaim::GroupReliefRow r;
    r.companyName = name;
    r.periodStart = 44927;
    r.periodEnd = 45291;
    r.reference1 = "123";
    r.reference2 = "A45";
    r.reference3 = "X";
    r.currentYearAmount = current;
    r.broughtForwardAmount = broughtForward;
    return r;
}

GroupReliefClaim Read(long ctapCode) { return GroupReliefClaim(kCompany, kPeriod, ctapCode, IDALConnect()); }

class GroupReliefClaimsStoreTest : public DataFolderTest {};

TEST_F(GroupReliefClaimsStoreTest, KindsAreKeptApartAndReadBackInTheirOrder) {
    EXPECT_TRUE(Read(6).GetGroupReliefTable(GroupReliefClaim::Claim).empty()) << "no file: nothing";
    GroupReliefClaim::SurrenderDetailsRow detail;
    detail.companyName = "\u00c9lan Ltd";  // a name of several bytes a character comes back whole
    for (std::size_t i = 0; i < 16; ++i) detail.amounts[i] = 1.5 * static_cast<double>(i);
    ASSERT_TRUE(GroupReliefClaim::Store(43, kPeriod, 6, GroupReliefClaim::Claim,
                                        {{Row("Beta Ltd", 12000, 0), Row("Alpha Ltd", 0, 250)}, {detail}}));
    ASSERT_TRUE(GroupReliefClaim::Store(43, kPeriod, 6, GroupReliefClaim::Surrender, {{Row("Gamma Ltd", 300, 0)}, {}}));
    ASSERT_TRUE(GroupReliefClaim::Store(43, kPeriod, 7, GroupReliefClaim::Claim, {{Row("Later Ltd", 5, 0)}, {}}));

    const GroupReliefClaim first = Read(6);
    const auto claims = first.GetGroupReliefTable(GroupReliefClaim::Claim);
    ASSERT_EQ(claims.size(), 2u);
    EXPECT_EQ(claims[0].companyName, "Beta Ltd");
    EXPECT_EQ(claims[1].companyName, "Alpha Ltd");
    EXPECT_EQ(claims[0].reference2, "A45");
    EXPECT_EQ(claims[0].periodEnd, 45291);
    EXPECT_EQ(first.GetGroupReliefDataFlags(GroupReliefClaim::Claim), std::make_pair(true, true));
    EXPECT_EQ(first.GetGroupReliefTotals(GroupReliefClaim::Claim), std::make_pair(12000.0, 250.0));
    const auto details = first.GetSurrenderDetailsTable(GroupReliefClaim::Claim);
    ASSERT_EQ(details.size(), 1u);
    EXPECT_EQ(details[0].companyName, "\u00c9lan Ltd");
    EXPECT_DOUBLE_EQ(details[0].amounts[15], 22.5);
    EXPECT_EQ(first.GetGroupReliefDataFlags(GroupReliefClaim::Surrender), std::make_pair(true, false));
    EXPECT_EQ(first.GetGroupReliefDataFlags(GroupReliefClaim::EUFTClaim), std::make_pair(false, false));

    // A kind stored again replaces only that kind of that CTAP.
    ASSERT_TRUE(GroupReliefClaim::Store(43, kPeriod, 6, GroupReliefClaim::Claim, {{Row("Delta Ltd", 7, 0)}, {}}));
    const GroupReliefClaim again = Read(6);
    ASSERT_EQ(again.GetGroupReliefTable(GroupReliefClaim::Claim).size(), 1u);
    EXPECT_TRUE(again.GetSurrenderDetailsTable(GroupReliefClaim::Claim).empty());
    EXPECT_EQ(again.GetGroupReliefTable(GroupReliefClaim::Surrender).size(), 1u);
    EXPECT_EQ(Read(7).GetGroupReliefTable(GroupReliefClaim::Claim).size(), 1u);

    // A CTAP stored whole keeps only what it is given; the other CTAP keeps its own.
    ASSERT_TRUE(GroupReliefClaim::StoreCTAP(43, kPeriod, 6, {{GroupReliefClaim::EUFTClaim, {{Row("Euro GmbH", 40, 0)}, {}}}}));
    const GroupReliefClaim whole = Read(6);
    EXPECT_TRUE(whole.GetGroupReliefTable(GroupReliefClaim::Claim).empty());
    EXPECT_TRUE(whole.GetGroupReliefTable(GroupReliefClaim::Surrender).empty());
    EXPECT_EQ(whole.GetGroupReliefTable(GroupReliefClaim::EUFTClaim).size(), 1u);
    EXPECT_EQ(Read(7).GetGroupReliefTable(GroupReliefClaim::Claim)[0].companyName, "Later Ltd");
    // Another client holds nothing of them.
    EXPECT_TRUE(GroupReliefClaim(PMCO_INT_REF{kClientKindCompany, 44}, kPeriod, 7, IDALConnect())
                    .GetGroupReliefTable(GroupReliefClaim::Claim)
                    .empty());
    GroupReliefClaim::Forget();
    EXPECT_TRUE(Read(7).GetGroupReliefTable(GroupReliefClaim::Claim).empty());
}

}  // namespace
