// The client's full business name as the iXBRL Editor compares it with a computation's company name: the company's
// registered name when the company details keep one, else the kept name lines joined by single blanks, else the
// business name; the business name itself stays the first name line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../../records/client/client_fixture.h"
#include "companyinfo/CompanyDetails.h"
#include "recordstore/changes.h"
#include "screens/efiling/IxbrlEditor.h"
#include "taxdata/BusinessObjects.h"

namespace {

class ClientFullNameTest : public ClientFixture {
protected:
    static PMCO_INT_REF Client() { return PMCO_INT_REF{2, kClient}; }
    static BusinessNameLines Lines(const char* one, const char* two, const char* three) {
        BusinessNameLines lines;
        lines.name[0] = one;
        lines.name[1] = two;
        lines.name[2] = three;
        return lines;
    }
};

TEST_F(ClientFullNameTest, FullNameFromTheRegisteredNameOrTheNameLines) {
    const struct {
        const char* what;
        BusinessNameLines lines;
        const char* registered;  // null: no company details at all
        const char* business;
        const char* full;
        bool valid;
    } cases[] = {
        {"business name only", Lines("Acme Widgets Ltd", "", ""), nullptr, "Acme Widgets Ltd", "Acme Widgets Ltd",
         true},
        {"three name lines", Lines("Acme", "Widgets", "Ltd"), nullptr, "Acme", "Acme Widgets Ltd", true},
        {"an empty middle line is skipped", Lines("Acme", "", "Ltd"), nullptr, "Acme", "Acme Ltd", true},
        {"registered name", Lines("Acme Widgets Ltd", "", ""), "Acme Widgets Limited", "Acme Widgets Ltd",
         "Acme Widgets Limited", true},
        {"registered name over name lines", Lines("Acme", "Widgets", "Ltd"), "Acme Widgets Limited", "Acme",
         "Acme Widgets Limited", true},
        {"details without a registered name", Lines("Acme Widgets Ltd", "", ""), "", "Acme Widgets Ltd",
         "Acme Widgets Ltd", true},
        {"registered name without a business name", Lines("", "", ""), "Acme Widgets Limited", "",
         "Acme Widgets Limited", true},
        {"a long registered name is kept whole",
         Lines("Acme", "", ""), "The Acme Widgets and Sprockets Manufacturing and Distribution Company of Leeds, "
                                "Bradford, Wakefield and Harrogate Limited",
         "Acme",
         "The Acme Widgets and Sprockets Manufacturing and Distribution Company of Leeds, Bradford, Wakefield and "
         "Harrogate Limited",
         true},
        {"nothing kept", Lines("", "", ""), nullptr, "", "", false},
    };
    std::uint32_t number = kClient;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PMCO_INT_REF client{2, number++};  // a client of its own: nothing of the case before
        ASSERT_TRUE(taxdata::bo::SetBusinessNameLines(client, c.lines));
        if (c.registered != nullptr) {
            ASSERT_TRUE(companyinfo::StoreCompanyDetails(client, c.registered, "", ""));
        }
        const CBusinessName name = taxdata::bo::GetName(client).GetBusinessName();
        EXPECT_EQ(name.GetIsFullNameValid(), c.valid);
        EXPECT_EQ(name.GetText(), c.business);
        EXPECT_EQ(GetClientBusinessName(client), c.business);
        EXPECT_EQ(GetClientFullBusinessName(client), c.full);
    }
}

// The names are read once a load: a registered name stored during the load is seen at once, and another client's
// details are not this client's.
TEST_F(ClientFullNameTest, ARegisteredNameStoredDuringALoadIsSeenAtOnce) {
    recordstore::BeginValuesReadOnce();
    ASSERT_TRUE(taxdata::bo::SetBusinessName(Client(), "Acme Widgets Ltd"));
    EXPECT_EQ(GetClientFullBusinessName(Client()), "Acme Widgets Ltd");
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(Client(), "Acme Widgets Limited", "", ""));
    EXPECT_EQ(GetClientFullBusinessName(Client()), "Acme Widgets Limited");
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(PMCO_INT_REF{2, kClient + 1}, "Other Limited", "", ""));
    EXPECT_EQ(GetClientFullBusinessName(Client()), "Acme Widgets Limited");
    ASSERT_TRUE(companyinfo::StoreCompanyDetails(Client(), "Acme Holdings Limited", "", ""));
    EXPECT_EQ(GetClientFullBusinessName(Client()), "Acme Holdings Limited");
    EXPECT_EQ(GetClientBusinessName(Client()), "Acme Widgets Ltd");
    recordstore::ForgetValuesReadOnce();
}

}  // namespace
