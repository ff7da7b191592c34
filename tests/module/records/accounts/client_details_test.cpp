// Client details read at a load: the business details behind a visible id, the address lines from the practice
// manager, the tax district text, the default tags of group 313 and the automatically disallowed accounts.
#include "accounts_fixture.h"

#include "records/client/BusinessDetails.h"
#include "bustax/clientindex.h"
#include "records/client/ReadAccountTotals.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/pages/PageHelpers.h"
#include "practice/addressbook.h"
#include "recordstore/kqini.h"
#include "suite/toolbar.h"
#include "taxdata/BusinessObjects.h"

namespace {

class ClientDetailsTest : public AccountsFixture {
protected:
    void SetUp() override {
        AccountsFixture::SetUp();
        for (const char* f : {"DVAR1005.KQL", "dvar1201.kql", "dvar0502.kql", "DVAR1008.KQL", "dvar1001.kql",
                              "dvar1003.kql"})
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), f, owner, false), kBsOk) << f;
    }
    void TearDown() override {
        g_AutoDisallowedList.clear();
        std::memset(&g_PeriodData, 0, sizeof g_PeriodData);
        AccountsFixture::TearDown();
    }

    static void AddClient(const char* id, std::uint32_t number, std::int32_t type, bool active, const char* name) {
        ASSERT_EQ(WriteClientDatabaseRecord(id, number, active ? 1 : 0, 0), kBsOk);
        ASSERT_EQ(WriteClientBusinessType(number, type, 0), kBsOk);
        ASSERT_TRUE(taxdata::bo::SetBusinessName(PMCO_INT_REF{kClientKindCompany, number}, name));
    }
    static void AddTradeEnded(std::uint32_t client, long date) {
        std::uint32_t value = static_cast<std::uint32_t>(date);
        const FAC_ROW rows[] = {taxdata::clientdetails::Row(taxdata::clientdetails::kTradeEnded, &value), {}};
        StoreClientDetails(client, taxdata::clientdetails::kDatesKind, rows, false);
    }
};

// ---- GetBusinessDetails ----

TEST_F(ClientDetailsTest, BusinessDetailsOfAVisibleId) {
    AddClient("ACME", 501, 8002, true, "Acme Trading Limited");
    AddClient("CHARITY", 502, 8005, true, "The Very Long Named Charitable Trust of the North");
    AddClient("SOLE", 503, 8000, true, "A Sole Trader");
    AddClient("DORMANT", 504, 8002, false, "Dormant Limited");
    AddClient("GONESOLE", 505, 8000, false, "Gone Sole Trader");
    AddTradeEnded(501, Day(2023, 9, 30));
    struct Case {
        const char* id;
        const char* toolbar;  // the host toolbar's client
        bool ok;
        std::uint32_t clientNo;
        std::uint32_t refNo;
        const char* name;
        std::int32_t type;
        long tradeEnded;
    };
    const Case cases[] = {
        {"ACME", "ACME", true, 501, 501, "Acme Trading Limited", 8002, Day(2023, 9, 30)},
        {"CHARITY", "ACME", true, 502, 502, "The Very Long Named Charitable Trust of ", 8005, 0},  // 40 characters
        // Not a corporation-tax business: the record holds no client number, in either member.
        {"SOLE", "ACME", false, 0, 0, "before", 1, 0},
        {"NOBODY", "ACME", false, 77, 77, "before", 1, 0},      // unknown id: nothing changes
        // An inactive company counts, whichever client the toolbar shows.
        {"DORMANT", "ACME", true, 504, 504, "Dormant Limited", 8002, 0},
        {"DORMANT", "SOLE", true, 504, 504, "Dormant Limited", 8002, 0},
        {"GONESOLE", "ACME", false, 77, 77, "before", 1, 0},    // inactive and not a company: no client
    };
    for (const Case& c : cases) {
        std::strcpy(GetToolBar()->visible_id, c.toolbar);
        G_CURRENCY& r = g_CTaxCurrency;
        std::memset(&r, 0, sizeof r);
        std::strcpy(r.visible_id, c.id);
        r.client_no = 77;
        r.client_ref = PMCO_INT_REF{kClientKindCompany, 77};
        std::strcpy(r.name, "before");
        r.business_type = 1;
        EXPECT_EQ(GetBusinessDetails(&r), c.ok) << c.id;
        EXPECT_EQ(r.client_no, c.clientNo) << c.id;
        const std::uint32_t refNo = r.client_ref.client_no;
        EXPECT_EQ(refNo, c.refNo) << c.id;
        EXPECT_STREQ(r.name, c.name) << c.id;
        const std::int32_t type = r.business_type;
        EXPECT_EQ(type, c.type) << c.id;
        EXPECT_EQ(r.trade_ended.GetDay(), c.tradeEnded) << c.id;
    }
    std::memset(&g_CTaxCurrency, 0, sizeof g_CTaxCurrency);
}

// ---- GetClientNumberForVisibleId: the one client-number rule ----

TEST_F(ClientDetailsTest, TheClientNumberOfAVisibleIdFollowsTheIndexStatusBitsOrTheCompanyType) {
    struct Case {
        const char* id;
        std::uint32_t status20, status24;
        std::int32_t type;
        bool counts;  // the lookup answers the client's number, else 0
    };
    const Case cases[] = {
        {"ACTIVE", 1, 0, 8000, true},
        {"ACTIVE3", 3, 0, 8000, true},    // other bits beside bit 0 leave it active
        {"OTHERBIT", 2, 0, 8000, false},  // a status word without bit 0 is not active
        {"CLOSED", 1, 1, 8000, false},    // bit 0 of the second word: closed
        {"CLOSED3", 1, 3, 8000, false},
        {"FLAG24", 1, 2, 8000, true},     // other bits of the second word do not close it
        {"NONE", 0, 0, 8000, false},
        {"CO_OFF", 0, 0, 8002, true},     // a company counts though the index does not mark it active
        {"CO_SHUT", 1, 1, 8002, true},
        {"CHARITY", 0, 0, 8005, false},
    };
    const auto numberOf = [&](const Case& c) { return static_cast<std::uint32_t>(701 + (&c - cases)); };
    for (const Case& c : cases) {
        ASSERT_EQ(WriteClientDatabaseRecord(c.id, numberOf(c), c.status20, c.status24), kBsOk);
        ASSERT_EQ(WriteClientBusinessType(numberOf(c), c.type, 0), kBsOk);
    }
    std::strcpy(GetToolBar()->visible_id, "CHARITY");  // the toolbar's client decides nothing
    // The same answers with the module's client index held open (borrowed) and without it (opened for the call).
    for (const bool held : {false, true}) {
        if (held) {
            ASSERT_EQ(clientindex::Open(&dvarclidb_fcb, kBtModeReadOnly, "test", __LINE__), kBsOk);
        }
        for (const Case& c : cases) {
            const std::int32_t want = c.counts ? static_cast<std::int32_t>(numberOf(c)) : 0;
            EXPECT_EQ(GetClientNumberForVisibleId(c.id), want) << c.id << (held ? " held" : "");
            const std::string padded = std::string(c.id) + "   ";  // trailing blanks of a toolbar field
            EXPECT_EQ(GetClientNumberForVisibleId(padded.c_str()), want) << c.id;
        }
        EXPECT_EQ(GetClientNumberForVisibleId("MISSING"), 0);
        EXPECT_EQ(GetClientNumberForVisibleId(nullptr), 0);
        if (held) {
            EXPECT_NE(dvarclidb_fcb, nullptr);  // a borrowed index stays open
            ASSERT_EQ(_btclose(&dvarclidb_fcb, "test", __LINE__, 0), kBsOk);
        }
    }
}

// ---- FillClientAddressLines ----

TEST_F(ClientDetailsTest, AddressLinesComeFromTheAddressBookOrTheDefaultAddress) {
    constexpr std::uint32_t kBook = 601, kDefault = 602, kNeither = 603;
    unsigned char book[kAddressRecordSize] = {};
    std::strcpy(reinterpret_cast<char*>(book), "1 High Street");
    std::strcpy(reinterpret_cast<char*>(book) + 82, "Leeds");
    std::strcpy(reinterpret_cast<char*>(book) + 170, "LS1 1AA");
    ASSERT_EQ(WriteAddressBookEntry(kBook, 16, 0, book), kBsOk);
    const char* lines[6] = {"Registered Office", "2 Low Road", "", "York", "", "YO1 2BB"};
    ASSERT_EQ(WriteOlderAddress(kDefault, 2, 9001, lines, "", ""), kBsOk);

    struct Case {
        std::uint32_t client;
        bool linkOn;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {kBook, false, {"old 1", "old 2", "old 3", "old 4", "old 5", "old 6"}},  // link off: untouched
        {kBook, true, {"1 High Street", "", "Leeds", "", "", "LS1 1AA"}},
        {kDefault, true, {"Registered Office", "2 Low Road", "", "York", "", "YO1 2BB"}},
        {kNeither, true, {"", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kq::IniSetString("PRACTICE", "CLIENTSERVICES", c.linkOn ? "1" : "0"));
        G_CURRENCY r{};
        r.client_no = c.client;
        for (int i = 0; i < 12; ++i) std::snprintf(r.address[i], sizeof r.address[i], "old %d", i + 1);
        FillClientAddressLines(&r);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r.address[i], c.want[static_cast<std::size_t>(i)]) << c.client << " " << i;
        EXPECT_STREQ(r.address[6], "old 7") << "the second set is not touched";
    }
}

// ---- BuildTaxDistrictText ----

TEST_F(ClientDetailsTest, TaxDistrictTextJoinsTheReferenceAndTheDistrictName) {
    auto district = [](const char* code, const char* name) {
        Insert(GetDBPath(), "dvar0502.kql", 301, 31, [&](KQ_FCB* fcb) {
            std::memcpy(fcb->rec, code, std::strlen(code));
            std::strcpy(fcb->rec + 4, name);
        });
    };
    district("1234", "Leeds");
    district("123", "Cardiff");
    district("120", "Bristol");
    struct Case {
        const char* ctRef;
        const char* payeRef;
        bool corporate, paye;
        bool result;
        const char* text;
        bool notFound;
    };
    const Case cases[] = {
        {"12345 67890", "", true, false, true, "12345 67890 Leeds", false},  // long: the district from its digits
        {"98765 43210", "", true, false, false, "9876543210", true},       // long, district not on file
        {"123", "", true, false, true, "123 Cardiff", false},              // short: its first three characters
        {"123", "120", true, true, true, "120 Bristol", false},            // the PAYE reference wins
        {"", "999", false, true, false, "999", true},                      // PAYE district not on file
        {"", "120/AB456", false, true, false, "120", false},               // found, but the reference is long
        {"", "", false, true, false, "", false},                           // no reference
    };
    for (const Case& c : cases) {
        std::strcpy(g_PeriodData.client_text_300, c.ctRef);
        std::strcpy(g_PeriodData.paye_district, c.payeRef);
        g_TaxDistrictNotFound = !c.notFound;
        EXPECT_EQ(BuildTaxDistrictText(c.corporate, c.paye), c.result) << c.ctRef << "/" << c.payeRef;
        EXPECT_STREQ(g_TaxDistrictText, c.text) << c.ctRef << "/" << c.payeRef;
        EXPECT_EQ(g_TaxDistrictNotFound, c.notFound) << c.ctRef << "/" << c.payeRef;
    }
}

// ---- Group 313 tags and the automatically disallowed accounts ----

class GroupTablesTest : public ClientDetailsTest {
protected:
    void SetUp() override {
        ClientDetailsTest::SetUp();
        disallowed_ = {{295, 0, 0, 0}, {321, 0, 0, 0}, {295, 1, 0, 0}, {321, 0, 0, 5}, {400, 0, 0, 0}};
        charity_ = {{600, 0, 0, 0}, {295, 0, 0, 0}};
        other_ = {{295, 0, 0, 0}, {700, 2, 0, 0}};
        rows_ = {GROUP_CONTROL{313, 0, 1, {}, static_cast<std::uint32_t>(disallowed_.size()), disallowed_.data()},
                 GROUP_CONTROL{312, 0, 1, {}, static_cast<std::uint32_t>(charity_.size()), charity_.data()},
                 GROUP_CONTROL{320, 0, 1, {}, static_cast<std::uint32_t>(other_.size()), other_.data()},
                 GROUP_CONTROL{-1, 0, 0, {}, 0, nullptr}};
        g_GroupControl = rows_.data();
    }
    // A totals block of (account, sub-account, flags) entries.
    static void Totals(std::initializer_list<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> entries) {
        FreeTotals();
        const std::size_t size = kAccTotalHeaderSize + kAccTotalEntrySize * entries.size();
        char* block = static_cast<char*>(_kqbc_init_struct(nullptr, size, 0, "test", __LINE__));
        const auto count = static_cast<std::uint32_t>(entries.size());
        std::memcpy(block, &count, 4);
        char* at = block + kAccTotalHeaderSize;
        for (const auto& [account, sub, flags] : entries) {
            const std::uint32_t words[4] = {account, sub, 0, 0};
            std::memcpy(at, words, 16);
            const double total = 100.0;
            std::memcpy(at + 16, &total, 8);
            std::memcpy(at + 24, &flags, 4);
            at += kAccTotalEntrySize;
        }
        acc_block = reinterpret_cast<totals_block*>(block);
    }
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> Listed() {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
        for (const BT_ORBA_ACCOUNT& a : g_AutoDisallowedList) out.emplace_back(a.account, a.sub_account);
        return out;
    }
    std::vector<BT_ORBA_ACCOUNT> disallowed_, charity_, other_;
    std::vector<GROUP_CONTROL> rows_;
};

TEST_F(GroupTablesTest, DisallowedGroupItemsWithoutTagOrSubAccountGetTheDefaultTags) {
    ClientSetup(&g_CTaxCurrency).SetXBRLTagDefaults();
    std::vector<std::uint32_t> tags;
    for (const BT_ORBA_ACCOUNT& a : disallowed_) tags.push_back(a.word4);
    EXPECT_EQ(tags, (std::vector<std::uint32_t>{1, 12, 0, 5, 0}));
    EXPECT_EQ(charity_[1].word4, 0U) << "only group 313 takes the tags";
    EXPECT_EQ(other_[0].word4, 0U);
}

TEST_F(GroupTablesTest, FlaggedTotalsOfGroupItemsAreAutomaticallyDisallowed) {
    Totals({{295, 0, 1},     // flagged, in groups 313 and 320 (and 312, which never counts): listed twice
            {400, 0, 1},     // flagged, in group 313
            {600, 0, 1},     // flagged, only in group 312
            {700, 2, 1},     // flagged, in group 320 with its sub-account
            {700, 0, 1},     // flagged, but group 320 has sub-account 2 only
            {321, 0, 0},     // in group 313, not flagged
            {0, 0, 1}});     // no account
    g_AutoDisallowedList.push_back(BT_ORBA_ACCOUNT{999, 0, 0, 0});  // left from the last client
    g_CTaxCurrency.business_type = 8002;
    ClientSetup(&g_CTaxCurrency).GenerateAutoDisallowedList();
    EXPECT_EQ(Listed(), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{295, 0}, {295, 0}, {400, 0}, {700, 2}}));

    FreeTotals();
    ClientSetup(&g_CTaxCurrency).GenerateAutoDisallowedList();
    EXPECT_TRUE(g_AutoDisallowedList.empty());
}

}  // namespace
