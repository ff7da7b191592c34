// The client's names that the business objects make of their name lines and the company details: the full name
// (the registered name when one is kept, else the name lines), the company's name forms, and names kept for a load
// that follow every change to the company details, a rolled-back one too.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/datafolder.h"
#include "companyinfo/CompanyDetails.h"
#include "recordstore/btrieve.h"
#include "recordstore/changes.h"
#include "recordstore/kqerror.h"
#include "taxdata/BusinessObjects.h"

namespace {

class ClientNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "clientnames-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        kq::SetDataFolder(folder_);
        kq::ClearErrors();
    }
    void TearDown() override {
        recordstore::ForgetValuesReadOnce();
        kq::SetDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    static std::string Full(const PMCO_INT_REF& client) {
        return taxdata::bo::GetName(client).GetBusinessName().GetFullBusName1();
    }
    std::string folder_;
};

// The name forms of a company: none while neither file keeps anything of it; else the registered and trading names
// of the details (empty without them) beside the business name of the store (empty without it).
TEST_F(ClientNamesTest, TheCompanysNameFormsComeFromBothFilesOrNoneAtAll) {
    const PMCO_INT_REF nothing{2, 1}, business{2, 2}, details{2, 3}, both{2, 4};
    ASSERT_TRUE(taxdata::bo::SetBusinessName(business, "Plain Ltd"));
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(details, "Details Limited", "Details Trading", "01234567"));
    ASSERT_TRUE(taxdata::bo::SetBusinessName(both, "Both Ltd"));
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(both, "Both Limited", "Both Trading", ""));

    EXPECT_FALSE(taxdata::bo::GetCompanyBusinessName(nothing).has_value());
    const struct {
        PMCO_INT_REF client;
        const char* registered;
        const char* business;
        const char* trading;
        const char* full;
    } cases[] = {
        {business, "", "Plain Ltd", "", "Plain Ltd"},
        {details, "Details Limited", "", "Details Trading", "Details Limited"},
        {both, "Both Limited", "Both Ltd", "Both Trading", "Both Limited"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full);
        const std::optional<CCompanyBusinessName> names = taxdata::bo::GetCompanyBusinessName(c.client);
        ASSERT_TRUE(names.has_value());
        EXPECT_EQ(names->GetRegisteredName(), c.registered);
        EXPECT_EQ(names->GetBusinessName(), c.business);
        EXPECT_EQ(names->GetTradingName(0, false), c.trading);
        EXPECT_EQ(Full(c.client), c.full);
        EXPECT_EQ(taxdata::bo::GetName(c.client).GetBusinessName().GetText(), c.business);
    }
}

// Names are read once a load, yet a change to the details shows at once: stored, stored empty, and stored in a
// write batch that is then rolled back (the name before the batch again) or committed.
TEST_F(ClientNamesTest, NamesKeptForALoadFollowTheCompanyDetails) {
    const PMCO_INT_REF client{2, 7};
    ASSERT_TRUE(taxdata::bo::SetBusinessName(client, "Acme Ltd"));
    recordstore::BeginValuesReadOnce();
    EXPECT_EQ(Full(client), "Acme Ltd");
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(client, "Acme Limited", "", ""));
    EXPECT_EQ(Full(client), "Acme Limited");

    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(client, "Acme Holdings Limited", "", ""));
    EXPECT_EQ(Full(client), "Acme Holdings Limited");
    ASSERT_EQ(recordstore::EndWriteBatch(false), kBsOk);
    EXPECT_EQ(Full(client), "Acme Limited");

    ASSERT_EQ(recordstore::BeginWriteBatch(), kBsOk);
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(client, "", "", ""));
    ASSERT_EQ(recordstore::EndWriteBatch(true), kBsOk);
    EXPECT_EQ(Full(client), "Acme Ltd");
    EXPECT_EQ(taxdata::bo::GetName(client).GetBusinessName().GetText(), "Acme Ltd");
}

}  // namespace
