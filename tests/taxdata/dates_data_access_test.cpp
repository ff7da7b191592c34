// The date services of a client's periods, over a practice built in a temporary data folder through the record
// store directly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/datafolder.h"
#include "bustax/paths.h"
#include "recordstore/btrieve.h"
#include "recordstore/fac.h"
#include "recordstore/kqerror.h"
#include "sharedtypes/bytes.h"
#include "taxdata/ClientDetails.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/daynumber.h"
#include "taxdata/PeriodIndex.h"

namespace {

using taxdata::DayNumber;

// Client 42 has the three periods below, and most cases ask about it. Client 43 has one period and
// no stored dates, so nothing can give that period a start.
constexpr std::uint32_t kClient = 42;
constexpr std::uint32_t kNeighbour = 41;  // sorts just before kClient in the period index
constexpr std::uint32_t kNoDatesClient = 43;

// The client's periods: 2019, 2020 and eighteen months to 30 June 2022.
constexpr std::uint32_t kPeriod2019 = 101, kPeriod2020 = 102, kPeriod2022 = 103;
// The periods follow on without a gap, so each later one starts on the day after the end before
// it: the 2022 period starts on kEnd2020 + 1, which is 1 January 2021.
const long kEnd2019 = DayNumber(2019, 12, 31);
const long kEnd2020 = DayNumber(2020, 12, 31);
const long kEnd2022 = DayNumber(2022, 6, 30);

PMCO_INT_REF Ref(std::uint32_t client) { return PMCO_INT_REF{kClientKindCompany, client}; }


// Zero means that the date is not stored. With these defaults a test case names just the dates it
// needs.
struct Dates {
    long begun = 0, ended = 0, incorporated = 0, first_start = 0;
};

// SetUp makes the folder but no files. Each test creates what it needs, which lets the tests at
// the end run with a missing index or with one of another owner.
class DatesDataAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "dates-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        kq::SetDataFolder(folder_);
        kq::ClearErrors();
    }
    void TearDown() override {
        kq::SetDataFolder("");
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // The index and client data files with the practice's records: three periods of kClient, a period of the
    // neighbouring client that ends later than kClient's first, and records of another kind between kClient's
    // periods (one of them sharing a period number with a real period).
    void BuildPractice() {
        CreateFiles();
        // Kind 1 marks a period and kind 2 some other record. The neighbour's period ends on 31
        // March 2020, so stepping back from client 42's first record lands on another client's
        // period, which must not be taken for its previous one.
        AddIndexRecord(kNeighbour, DayNumber(2020, 3, 31), 1, 90);
        // This record comes before client 42's first period and carries the number of its 2020
        // period. Taken for a period, it would make 2019 start on 2 January 2018 and would give
        // period 102 the wrong end.
        AddIndexRecord(kClient, DayNumber(2018, 1, 1), 2, kPeriod2020);
        AddIndexRecord(kClient, kEnd2019, 1, kPeriod2019);
        AddIndexRecord(kClient, kEnd2020, 1, kPeriod2020);
        // Lies between the ends of 2020 and 2022. If it counted as a period, the 2022 period would
        // start on 1 July 2021 instead of 1 January 2021.
        AddIndexRecord(kClient, DayNumber(2021, 6, 30), 2, 999);
        AddIndexRecord(kClient, kEnd2022, 1, kPeriod2022);
        AddIndexRecord(kNoDatesClient, kEnd2020, 1, 301);
    }

    void CreateFiles() {
        ASSERT_EQ(recordstore::CreateKnownFile(folder_.c_str(), "dvar1202.kql", owner, false), kBsOk);
        ASSERT_EQ(recordstore::CreateKnownFile(folder_.c_str(), taxdata::clientdetails::kFileName, owner, false), kBsOk);
    }

    // Opens and closes the index for each record, so the test holds no handle on it when the date
    // services run. The record is built in the handle's own buffer, and its data length is set
    // before the insert. The insert is checked with EXPECT, so the file is closed even when it
    // fails.
    void AddIndexRecord(std::uint32_t client, long date, std::uint16_t kind, std::uint32_t number) {
        KQ_FCB* fcb = nullptr;
        namespace periodindex = taxdata::periodindex;
        ASSERT_EQ(_btopen(&fcb, 0, 0, periodindex::RecordLength(), periodindex::KeyLength(), folder_.c_str(),
                          periodindex::kFileName, owner, 0, "test", __LINE__, 1),
                  kBsOk);
        periodindex::Encode({client, static_cast<std::uint32_t>(date), kind, number}, fcb->rec, fcb->record_length);
        fcb->data_length = fcb->record_length;
        EXPECT_EQ(_bt(kBtInsert, fcb, 0, "test", __LINE__, 1), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }

    // The client's dates through the client details file's owner, merged into any dates it has.
    void SetClientDates(std::uint32_t client, const Dates& dates) {
        namespace details = taxdata::clientdetails;
        KQ_FCB* fcb = nullptr;
        ASSERT_EQ(details::Open(&fcb, kBtModeNormal, "test", __LINE__, 1), kBsOk);
        details::Dates stored;
        stored.trade_begun = std::uint32_t(dates.begun);
        stored.trade_ended = std::uint32_t(dates.ended);
        stored.incorporated = std::uint32_t(dates.incorporated);
        stored.first_period_start = std::uint32_t(dates.first_start);
        // The table names all four dates, so although this is a merge, a zero takes the stored
        // date out. That lets the tests call this in a loop: no case inherits dates from the one
        // before, and a case with no dates leaves the client without a dates record.
        const std::vector<FAC_ROW> rows = details::DatesFields(stored);
        EXPECT_EQ(details::StoreFields(fcb, client, details::kDatesKind, rows.data(), false, "test", __LINE__), kBsOk);
        _btclose(&fcb, "test", __LINE__, 1);
    }

    std::string folder_;
};

// ---- period starts ----

TEST_F(DatesDataAccessTest, LaterPeriodStartsTheDayAfterThePreviousPeriodOfTheSameClient) {
    BuildPractice();
    SetClientDates(kClient, {.incorporated = DayNumber(2010, 5, 5)});  // the first period's dates play no part
    const struct {
        long end;
        long start;
    } cases[] = {
        {kEnd2020, DayNumber(2020, 1, 1)},
        {kEnd2022, DayNumber(2021, 1, 1)},  // the record of another kind in between is passed over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        // Starts as the opposite of the expected answer, so the check also proves that the call
        // sets the flag.
        bool found = false;
        EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(kClient), c.end, &found), c.start);
        EXPECT_TRUE(found);
    }
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(DatesDataAccessTest, FirstPeriodStartsOnTheFirstStoredDateOnOrBeforeItsEnd) {
    // The period asked about ends on 31 December 2019. A date on that day still counts and 1
    // January 2020 does not. In the case with dates passed over, 1 February 2020 and 1 January
    // 2020 are both too late, which leaves the start of trade on 1 June 2019. The end of trade
    // does not serve as a start, even when it is the sole date stored.
    const struct {
        const char* name;
        Dates dates;
        long start;  // 0: not found
    } cases[] = {
        {"no dates stored", {}, 0},
        {"only the trade end", {.ended = DayNumber(2019, 6, 30)}, 0},
        {"incorporation", {.incorporated = DayNumber(2019, 3, 15)}, DayNumber(2019, 3, 15)},
        {"incorporation before the trade began",
         {.begun = DayNumber(2019, 6, 1), .incorporated = DayNumber(2019, 3, 15)},
         DayNumber(2019, 3, 15)},
        {"trade begun only", {.begun = DayNumber(2019, 6, 1)}, DayNumber(2019, 6, 1)},
        {"stored start comes first",
         {.begun = DayNumber(2019, 6, 1), .incorporated = DayNumber(2019, 3, 15), .first_start = DayNumber(2019, 1, 1)},
         DayNumber(2019, 1, 1)},
        {"dates after the period's end are passed over",
         {.begun = DayNumber(2019, 6, 1), .incorporated = DayNumber(2020, 1, 1), .first_start = DayNumber(2020, 2, 1)},
         DayNumber(2019, 6, 1)},
        {"a start on the period's last day", {.incorporated = kEnd2019}, kEnd2019},
        {"every date after the end", {.begun = DayNumber(2020, 1, 2), .incorporated = DayNumber(2020, 1, 1)}, 0},
    };
    BuildPractice();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetClientDates(kClient, c.dates);
        // Set to the wrong answer for each case: true where nothing should be found and false
        // where a start should be.
        bool found = !c.start;
        EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(kClient), kEnd2019, &found), c.start);
        EXPECT_EQ(found, c.start != 0);
    }
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(DatesDataAccessTest, PeriodStartNotFound) {
    BuildPractice();
    // Client 42 is given a usable date, so its cases below fail because of the end date asked for
    // and not for lack of a start.
    SetClientDates(kClient, {.incorporated = DayNumber(2019, 3, 15)});
    // The end must be the exact last day of one of the client's own periods: 30 December 2020
    // misses by a day, and 31 March 2020 is a period end of client 41 alone. Client 43's period
    // does exist, but it has neither an earlier period nor stored dates to start from.
    const struct {
        const char* name;
        std::uint32_t client;
        long end;
    } cases[] = {
        {"not the end of a period", kClient, kEnd2020 - 1},
        {"another client's period end", kClient, DayNumber(2020, 3, 31)},
        {"unknown client", 77, kEnd2020},
        {"blank client key", 0, kEnd2020},
        {"no end date", kClient, 0},
        {"a negative date", kClient, -5},
        {"a client's first period without dates", kNoDatesClient, kEnd2020},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = true;
        EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(c.client), c.end, &found), 0);
        EXPECT_FALSE(found);
    }
    EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(kClient), kEnd2020 + 1), 0);  // the flag is optional
    // Finding nothing is an ordinary answer, so none of these cases may leave an error behind.
    EXPECT_TRUE(kq::Errors().empty());
}

// ---- period ends ----

TEST_F(DatesDataAccessTest, PeriodEndByNumber) {
    BuildPractice();
    // The lookup takes a number without a client, so 90 finds the neighbour's period. Number 102
    // is also on the kind 2 record of 1 January 2018, and the search has to go past it to reach 31
    // December 2020. Number 999 is on a kind 2 record alone and so finds nothing.
    const struct {
        long number;
        long end;  // 0: not found
    } cases[] = {
        {kPeriod2019, kEnd2019},
        {kPeriod2020, kEnd2020},  // also carried by a record of another kind, which is passed over
        {kPeriod2022, kEnd2022},
        {90, DayNumber(2020, 3, 31)},
        {999, 0},  // only a record of another kind
        {555, 0},
        {0, 0},
        {-1, 0},  // "no previous period"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        bool found = c.end == 0;
        EXPECT_EQ(CDatesDataAccess::GetPeriodEndDate(c.number, &found), c.end);
        EXPECT_EQ(found, c.end != 0);
    }
    EXPECT_TRUE(kq::Errors().empty());
}

// ---- the company's dates ----

TEST_F(DatesDataAccessTest, CompanyDates) {
    BuildPractice();
    // The two clients store different dates, and each lacks what the other has. A getter that read
    // the wrong field or the wrong client would return a date where 0 is expected.
    SetClientDates(kClient, {.begun = DayNumber(2019, 6, 1), .incorporated = DayNumber(2019, 3, 15)});
    SetClientDates(kNeighbour, {.ended = DayNumber(2021, 9, 30)});
    using Getter = long (*)(const PMCO_INT_REF&, bool*);
    const struct {
        const char* name;
        Getter get;
        std::uint32_t client;
        long date;  // 0: not found
    } cases[] = {
        {"trade begun", &CDatesDataAccess::GetDateTradeBegun, kClient, DayNumber(2019, 6, 1)},
        {"incorporation", &CDatesDataAccess::GetDateOfIncorporation, kClient, DayNumber(2019, 3, 15)},
        {"trade not ended", &CDatesDataAccess::GetDateTradeEnded, kClient, 0},
        {"trade ended", &CDatesDataAccess::GetDateTradeEnded, kNeighbour, DayNumber(2021, 9, 30)},
        {"no trade begun", &CDatesDataAccess::GetDateTradeBegun, kNeighbour, 0},
        {"no dates record", &CDatesDataAccess::GetDateTradeBegun, kNoDatesClient, 0},
        {"blank client key", &CDatesDataAccess::GetDateOfIncorporation, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool found = c.date == 0;
        EXPECT_EQ(c.get(Ref(c.client), &found), c.date);
        EXPECT_EQ(found, c.date != 0);
    }
    // Called directly because a default argument is not available through the function pointers in
    // the table; here the flag is left out.
    EXPECT_EQ(CDatesDataAccess::GetDateTradeBegun(Ref(kClient)), DayNumber(2019, 6, 1));
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(DatesDataAccessTest, FirstTradingPeriod) {
    BuildPractice();
    // A period is the first trading period when the trade began within it, both end days included.
    // A start on 1 March 2021 falls between 1 January 2021 and 30 June 2022, so just the 2022
    // period qualifies.
    const struct {
        const char* name;
        Dates dates;
        bool first2019, first2020, first2022;
    } cases[] = {
        {"trade began in the first period", {.begun = DayNumber(2019, 6, 1)}, true, false, false},
        {"trade began on a period's first day", {.begun = DayNumber(2020, 1, 1)}, false, true, false},
        {"trade began on a period's last day", {.begun = kEnd2020}, false, true, false},
        {"trade began in a later period",
         {.begun = DayNumber(2021, 3, 1), .incorporated = DayNumber(2019, 1, 1)},
         false,
         false,
         true},
        {"trade began before the periods kept",
         {.begun = DayNumber(2015, 1, 1), .first_start = DayNumber(2019, 1, 1)},
         false,
         false,
         false},
        {"date not known: the earliest period", {.incorporated = DayNumber(2019, 1, 1)}, true, false, false},
    };
    // The case with trade begun in 2015 needs its stored first start of 1 January 2019. Without it
    // the 2015 date would itself become the start of the 2019 period, and that period would then
    // count as the first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetClientDates(kClient, c.dates);
        EXPECT_EQ(CDatesDataAccess::GetIsFirstTradingPeriod(Ref(kClient), kEnd2019), c.first2019);
        EXPECT_EQ(CDatesDataAccess::GetIsFirstTradingPeriod(Ref(kClient), kEnd2020), c.first2020);
        EXPECT_EQ(CDatesDataAccess::GetIsFirstTradingPeriod(Ref(kClient), kEnd2022), c.first2022);
    }
    EXPECT_FALSE(CDatesDataAccess::GetIsFirstTradingPeriod(Ref(kClient), kEnd2020 - 1));  // no such period
    EXPECT_TRUE(kq::Errors().empty());
}

// ---- files ----

TEST_F(DatesDataAccessTest, MissingFilesHoldNothing) {
    // No file has been created in the folder at this point. A missing index or client details file
    // counts as one without records, so the answers are 0 and not found, and no error is recorded.
    bool found = true;
    EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(kClient), kEnd2020, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(CDatesDataAccess::GetPeriodEndDate(kPeriod2020, &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(CDatesDataAccess::GetDateTradeBegun(Ref(kClient), &found), 0);
    EXPECT_FALSE(found);
    EXPECT_TRUE(kq::Errors().empty());
}

TEST_F(DatesDataAccessTest, AFileThatCannotBeOpenedIsReported) {
    // An index that belongs to another owner cannot be opened: the answer is "not found", and the failure is told.
    ASSERT_EQ(recordstore::CreateKnownFile(folder_.c_str(), "dvar1202.kql", "someone else", false), kBsOk);
    bool found = true;
    EXPECT_EQ(CDatesDataAccess::GetPeriodStart(Ref(kClient), kEnd2020, &found), 0);
    EXPECT_FALSE(found);
    // ASSERT stops the test here when the count is wrong, so the next line does not read an entry
    // that is not there. The message must contain the file's name, so the user can tell which file
    // failed to open.
    ASSERT_EQ(kq::Errors().size(), 1u);
    EXPECT_NE(kq::Errors()[0].message.find("dvar1202.kql"), std::string::npos);
}

}  // namespace
