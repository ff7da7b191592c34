// The write access every stored business object asks for: withdrawn by the process or by the settings file, the
// object stores nothing and says so; given back, it is stored.
#include "../../records/client/client_fixture.h"

#include <string>

#include "base/registry.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/PeriodData.h"
#include "bustax/writeaccess.h"

namespace {

constexpr std::uint32_t kPeriodA = 4201;

class WriteAccessTest : public ClientFixture {
protected:
    void TearDown() override {
        bustax::WithdrawWriteAccess(false);
        ClientFixture::TearDown();
    }
};

TEST_F(WriteAccessTest, WithoutWriteAccessTheBusinessObjectsStoreNothingAndSaySo) {
    const PMCO_INT_REF client{kClientKindCompany, kClient};
    CPeriodData data(client, kPeriodA, 1, 0, true);
    data.SetGp_wdv_bf(5000);
    CCorpTradingLosses losses(client, kPeriodA, 1, 0);
    losses.SetBroughtForward(700);

    bustax::WithdrawWriteAccess(true);
    kq::ClearErrors();
    EXPECT_FALSE(data.EnsurePersisted());
    EXPECT_FALSE(losses.EnsurePersisted());
    ASSERT_EQ(kq::Errors().size(), 2u);
    EXPECT_NE(kq::Errors()[0].message.find("No write access"), std::string::npos);
    EXPECT_EQ(CPeriodData(client, kPeriodA, 1, 0, true).GetGp_wdv_bf(), 0);

    // The settings file withdraws it as well; given back, the object is stored.
    bustax::WithdrawWriteAccess(false);
    const std::string key = "Software\\Kestrel Quorum\\Vazivudi Rur\\Business Objects";
    ASSERT_TRUE(kq::registry::SetDword(key, "WriteAccess", 0));
    EXPECT_FALSE(write_access());
    EXPECT_FALSE(data.EnsurePersisted());
    ASSERT_TRUE(kq::registry::SetDword(key, "WriteAccess", 1));
    EXPECT_TRUE(write_access());
    EXPECT_TRUE(data.EnsurePersisted());
    EXPECT_EQ(CPeriodData(client, kPeriodA, 1, 0, true).GetGp_wdv_bf(), 5000);
}

}  // namespace
