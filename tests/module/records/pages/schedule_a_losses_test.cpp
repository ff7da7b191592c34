// Property (Schedule A) losses: the record's reader, writers and recalculation, the split of the losses brought
// forward, the carried-forward figures and the check of a surrender.
#include "issue_pages_fixture.h"

#include "busobjects/GroupReliefValues.h"
#include "computation/GroupReliefPageSaves.h"
#include "computation/ReliefCalculations.h"
#include "forms/oldforms.h"
#include "records/pages/losses/ScheduleALosses.h"
#include "useragent/agents.h"

namespace {

using Record = CT600ScheduleALossesRecord;

class ScheduleALossesTest : public ReliefPagesFixture {
protected:
    // This is a reference to the CTAP's live section: tests clear its loaded flag or alter its
    // figures through it, and the readers and writers see the change.
    static CT600ScheduleALosses& Section(std::int32_t code) { return Return(code).schedule_a_losses; }

    // Stores `record` as the CTAP's record 96 through the record's own field table.
    static void Store(std::int32_t code, const Record& record) {
        // The field table works on this one global image, so the image has to be filled before Put
        // runs. Each Store or Stored call overwrites it.
        g_ScheduleALossesImage = record;
        Put(96, code, ScheduleALossesFieldTable());
    }
    // The CTAP's stored record 96; false when there is none.
    static bool Stored(std::int32_t code, Record* out) {
        // The image is copied out even when no record is found. In that case the contents of out
        // mean nothing, and only the returned false may be used.
        const bool found = Get(96, code, ScheduleALossesFieldTable());
        *out = g_ScheduleALossesImage;
        return found;
    }

    // The values are found by the CTAP's number, not its code: 1 goes with code 6 and 2 with code
    // 7.
    static CGroupReliefValues Values(int ctapNo) {
        return GetGroupReliefValues(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctapNo);
    }
    // Values returns an object of its own, so the new amount reaches later callers only once
    // EnsurePersisted has stored it.
    static void SetSurrenderable(int ctapNo, double amount) {
        CGroupReliefValues v = Values(ctapNo);
        v.SetBroughtForwardPropertyLossSurrenderable(amount);
        ASSERT_TRUE(v.EnsurePersisted());
    }

    // A record with every figure set, each different.
    static Record Full() {
        // The parts agree with their totals, 400 + 600 = 1,000 and 100 + 233 = 333, and both kept
        // flags are set. A later read therefore has no reason to replace either split.
        Record r{};
        r.brought_forward = 1000;
        r.bf_pre = 400;
        r.bf_post = 600;
        r.further = 11;
        r.utilisation_kept = 1;
        r.unavailable = 22;
        r.cf_split_kept = 1;
        r.carried_forward = 333;
        r.cf_pre = 100;
        r.cf_post = 233;
        r.surrendered = 44;
        r.bf_surrendered = 55;
        return r;
    }
};

struct SplitCase {
    const char* name;
    long start, end;
    std::int32_t code;
    double pre, post;  // as stored
    double expectPre, expectPost;
    double surrenderable;  // the group-relief values' figure afterwards (77: left alone)
};

class PropertyLossSplit : public ScheduleALossesTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(PropertyLossSplit, TheLossesBroughtForwardAreSplitByTheReformOfThisAndThePreviousCTAP) {
    const SplitCase& c = GetParam();
    // Code 6 is tested as the only CTAP of its period. Code 7 exists only when the period has two,
    // hence the fractions: fifteen months divide into twelve and three, 0.8 and 0.2.
    if (c.code == 6)
        LoadCTAPs(c.start, c.end, {1.0});
    else
        LoadCTAPs(c.start, c.end, {0.8, 0.2});
    const int ctapNo = c.code == 6 ? 1 : 2;
    // 77 is a marker that no split of 1,000 in these cases produces. Finding it afterwards shows
    // that the group-relief values were not written.
    SetSurrenderable(ctapNo, 77);
    Record r{};
    r.brought_forward = 1000;
    r.bf_pre = c.pre;
    r.bf_post = c.post;
    // The split changes the record passed in and leaves its total alone. When it has to work the
    // parts out, it also stores the later part as the surrenderable amount.
    ASSERT_TRUE(SplitPropertyLossesBroughtForward(c.code, &r));
    EXPECT_DOUBLE_EQ(r.bf_pre, c.expectPre);
    EXPECT_DOUBLE_EQ(r.bf_post, c.expectPost);
    EXPECT_DOUBLE_EQ(r.brought_forward, 1000);
    EXPECT_DOUBLE_EQ(Values(ctapNo).GetBroughtForwardPropertyLossSurrenderable(), c.surrenderable);
}

// The parts 600 and 400 add up to 1,000 and are kept. So do 300 and 700, but that CTAP ends before
// the reform, which overrides them and puts the whole 1,000 in the earlier part. In both rows the
// surrenderable amount is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropertyLossSplit,
    ::testing::Values(
        // After the reform, the previous period after it too: all of it may be surrendered.
        SplitCase{"PreviousAfterTheReform", Day(2021, 1, 1), Day(2021, 12, 31), 6, 0, 0, 0, 1000, 1000},
        // Straddling the reform after a period that ended before it: all of it arose before.
        SplitCase{"PreviousBeforeTheReform", Day(2017, 1, 1), Day(2017, 12, 31), 6, 0, 0, 1000, 0, 0},
        // The second CTAP of a period whose first straddles the reform.
        SplitCase{"PreviousStraddlingTheReform", Day(2016, 7, 1), Day(2017, 9, 30), 7, 0, 0, 1000, 0, 0},
        SplitCase{"PartsThatAddUpAreKept", Day(2021, 1, 1), Day(2021, 12, 31), 6, 600, 400, 600, 400, 77},
        SplitCase{"BeforeTheReformTheWholeIsBefore", Day(2015, 1, 1), Day(2015, 12, 31), 6, 300, 700, 1000, 0, 77}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

TEST_F(ScheduleALossesTest, TheReaderSplitsTheStoredLossesBroughtForward) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Record stored{};
    stored.brought_forward = 1000;
    // The record is stored with both parts 0 against a total of 1,000, so they do not add up and
    // the read has to work out the split and pass the later part on to the group-relief values.
    Store(6, stored);
    EXPECT_EQ(ReadScheduleALosses(6), 1);
    EXPECT_EQ(Section(6).loaded, 1);
    EXPECT_DOUBLE_EQ(Section(6).record.bf_pre, 0);
    EXPECT_DOUBLE_EQ(Section(6).record.bf_post, 1000);
    EXPECT_DOUBLE_EQ(Values(1).GetBroughtForwardPropertyLossSurrenderable(), 1000);
}

// The figure is the CTAP's loss, if any, plus the losses brought forward, less both surrenders,
// the unavailable losses and those utilised, and not below 0. The last case gives 500 + 1,000 -
// 150 - 250 = 1,100.
TEST_F(ScheduleALossesTest, LossesCarriedForwardAreTheCTAPsLossAndThoseBroughtForwardLessTheirUses) {
    struct Case {
        const char* name;
        double net, broughtForward, surrendered, bfSurrendered, unavailable, utilised;
        double expected;
    } const cases[] = {
        {"a loss less its surrender and the losses utilised", -500, 200, 100, 0, 0, 300, 300},
        {"more utilised than there is leaves nothing", -500, 200, 100, 0, 0, 800, 0},
        {"a profit adds no loss", 900, 200, 0, 0, 0, 0, 200},
        {"brought-forward surrenders and the unavailable losses come off", -500, 1000, 0, 150, 250, 0, 1100},
    };
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The net result and the losses utilised are not arguments of the calculation. It takes
        // them from the CTAP's results and from the reliefs section, so both must be set before
        // the call.
        Result(1)->sch_a_net = c.net;
        Return(6).deductions_and_reliefs.ScheduleALosses = c.utilised;
        // The unavailable losses come before the brought-forward surrender in the arguments, the
        // reverse of their order in Case. Both are doubles, so the compiler would not notice a
        // swap.
        EXPECT_DOUBLE_EQ(
            CalculatePropertyLossesCarriedForward(6, c.broughtForward, c.surrendered, c.unavailable, c.bfSurrendered),
            c.expected);
        Record stored{};
        stored.brought_forward = c.broughtForward;
        stored.bf_post = c.broughtForward;  // already split
        stored.surrendered = c.surrendered;
        stored.bf_surrendered = c.bfSurrendered;
        stored.unavailable = c.unavailable;
        Store(6, stored);
        // ReadScheduleALosses has no argument to force a read. Without clearing the flag, the
        // second and later cases would be checked against the section loaded for the first.
        Section(6).loaded = 0;
        ASSERT_EQ(ReadScheduleALosses(6), 1);
        EXPECT_DOUBLE_EQ(Section(6).record.carried_forward, c.expected) << "through the reader";
    }
}

TEST_F(ScheduleALossesTest, TheCarriedForwardSplitIsWorkedOutUnlessTheUserKeepsIt) {
    // The year to 30 June 2017: 274 of its 365 days fall before 1 April 2017.
    LoadCTAPs(Day(2016, 7, 1), Day(2017, 6, 30), {1.0});
    // Rents of 1,000 less expenses of 74,000 give the loss of 73,000. Its earlier part is 73,000 x
    // 274/365 = 54,800, and the later part is the remaining 18,200.
    ctap_datastruct* result = Result(1);
    result->rents = 1000;
    result->property_expenses = 74000;
    result->sch_a_net = -73000;
    Record stored{};
    stored.cf_pre = 123;
    stored.cf_post = 456;
    for (std::uint8_t kept : {0, 1}) {
        SCOPED_TRACE(kept ? "kept" : "worked out");
        // With the flag set, 123 and 456 stay although they add up to 579 and not to 73,000. The
        // carried-forward total itself is worked out afresh in both rounds.
        stored.cf_split_kept = kept;
        Store(6, stored);
        Section(6).loaded = 0;
        ASSERT_EQ(ReadScheduleALosses(6), 1);
        const Record& s = Section(6).record;
        EXPECT_DOUBLE_EQ(s.carried_forward, 73000);
        EXPECT_DOUBLE_EQ(s.cf_pre, kept ? 123 : 54800);
        EXPECT_DOUBLE_EQ(s.cf_post, kept ? 456 : 73000 - 54800);
    }
}

TEST_F(ScheduleALossesTest, TheEarlierPartCarriedForwardIsNeverMoreThanTheWhole) {
    LoadCTAPs(Day(2016, 7, 1), Day(2017, 6, 30), {1.0});
    // The relief cascade used 800 of the 1,000 brought forward; the computation's own figure of losses used is 0.
    Return(6).deductions_and_reliefs.ScheduleALosses = 800;
    // All of the 1,000 arose before the reform, so the earlier part would stay at 1,000 while only
    // 200 is carried forward. It is capped at 200; otherwise the later part, being the remainder,
    // would come to -800.
    Record stored{};
    stored.brought_forward = 1000;
    stored.bf_pre = 1000;
    Store(6, stored);
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    const Record& s = Section(6).record;
    EXPECT_DOUBLE_EQ(s.carried_forward, 200);
    EXPECT_DOUBLE_EQ(s.cf_pre, 200);
    EXPECT_DOUBLE_EQ(s.cf_post, 0) << "never negative";
}

TEST_F(ScheduleALossesTest, BeforeTheReformNoCarriedForwardSplitIsWorkedOut) {
    LoadCTAPs(Day(2015, 1, 1), Day(2015, 12, 31), {1.0});
    // The loss still gives a carried-forward total of 5,000. Only the split is left out, so the
    // stored 123 and 0 come back as they were, even though no flag asks for them to be kept.
    Result(1)->sch_a_net = -5000;
    Record stored{};
    stored.cf_pre = 123;
    Store(6, stored);
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    EXPECT_DOUBLE_EQ(Section(6).record.carried_forward, 5000);
    EXPECT_DOUBLE_EQ(Section(6).record.cf_pre, 123);
    EXPECT_DOUBLE_EQ(Section(6).record.cf_post, 0);
}

TEST_F(ScheduleALossesTest, TheWholeSectionIsStoredAndReadBackAndAnEmptyOneRemovesTheRecord) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    Section(6).record = Full();
    ASSERT_EQ(WriteScheduleALosses(6), 1);
    // Because the store clears the flag, the next read goes back to the record, so the section
    // cannot go on showing figures that differ from it.
    EXPECT_EQ(Section(6).loaded, 0) << "a store unloads the section";
    Record stored{};
    ASSERT_TRUE(Stored(6, &stored));
    const Record full = Full();
    EXPECT_EQ(std::memcmp(&stored, &full, sizeof stored), 0) << "every field round-trips";

    // Read back: the figures of the record, the carried forward worked out again (nothing utilised, no loss).
    Return(6).deductions_and_reliefs.ScheduleALosses = 0;
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    const Record& s = Section(6).record;
    EXPECT_DOUBLE_EQ(s.brought_forward, 1000);
    EXPECT_DOUBLE_EQ(s.further, 11);
    EXPECT_EQ(s.utilisation_kept, 1);
    // The total is worked out as 879 and replaces the stored 333. The kept parts still add up to
    // 333, because cf_split_kept is set.
    EXPECT_DOUBLE_EQ(s.carried_forward, 1000 - 44 - 55 - 22);
    EXPECT_DOUBLE_EQ(s.cf_pre, 100);  // the split is the user's
    EXPECT_DOUBLE_EQ(s.cf_post, 233);

    Section(6).record = Record{};
    ASSERT_EQ(WriteScheduleALosses(6), 1);
    EXPECT_FALSE(Stored(6, &stored)) << "an empty section removes the stored record";
    // The record is already gone by now, so this second store covers an empty section with nothing
    // to remove. It must still succeed.
    ASSERT_EQ(WriteScheduleALosses(6), 1);
    EXPECT_FALSE(Stored(6, &stored)) << "and creates none";
}

TEST_F(ScheduleALossesTest, SavingTheResultsKeepsTheRecordsOtherFiguresAndTheNextReadSeesThem) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Record kept{};
    kept.brought_forward = 1000;
    kept.bf_post = 1000;
    kept.unavailable = 50;
    kept.further = 7;
    Store(6, kept);
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    Record& s = Section(6).record;
    // The save must merge only the two surrenders, the carried-forward total and its two parts
    // into the stored record. Writing the whole section would put this 99 over the 1,000.
    s.brought_forward = 99;  // not one of the results
    s.surrendered = 10;
    s.bf_surrendered = 20;
    s.carried_forward = 30;
    s.cf_pre = 12;
    s.cf_post = 18;
    ASSERT_EQ(SaveScheduleALossesResults(6), 1);
    EXPECT_EQ(Section(6).loaded, 1) << "the loaded flag is left as it is";
    Record stored{};
    ASSERT_TRUE(Stored(6, &stored));
    EXPECT_DOUBLE_EQ(stored.brought_forward, 1000);
    EXPECT_DOUBLE_EQ(stored.unavailable, 50);
    EXPECT_DOUBLE_EQ(stored.further, 7);
    EXPECT_DOUBLE_EQ(stored.surrendered, 10);
    EXPECT_DOUBLE_EQ(stored.bf_surrendered, 20);
    EXPECT_DOUBLE_EQ(stored.carried_forward, 30);
    EXPECT_DOUBLE_EQ(stored.cf_pre, 12);
    EXPECT_DOUBLE_EQ(stored.cf_post, 18);
    // The section is still loaded: a read takes the CTAP's copy, which follows what was saved.
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    EXPECT_DOUBLE_EQ(Section(6).record.surrendered, 10);
    EXPECT_DOUBLE_EQ(Section(6).record.bf_surrendered, 20);
    // The 99 has gone from memory as well: after a save, the CTAP's copy matches the merged
    // record, including the figures that were not saved.
    EXPECT_DOUBLE_EQ(Section(6).record.brought_forward, 1000);
}

TEST_F(ScheduleALossesTest, TheGroupReliefWriteBackStoresTheSurrenders) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    // With the flag set, the two amounts below are taken as they stand. The test has stored no
    // record 96, so the write-back has to create one to hold them.
    Return(6).group_relief_surrendered.loaded = 1;  // as the reliefs cascade read it
    Return(6).group_relief_surrendered.excess_schedule_a_losses = 400;
    Return(6).group_relief_surrendered.property_losses_bf = 150;
    ReliefCalculations().SaveGroupReliefToMainReturn(6);
    Record stored{};
    ASSERT_TRUE(Stored(6, &stored));
    EXPECT_DOUBLE_EQ(stored.surrendered, 400);
    EXPECT_DOUBLE_EQ(stored.bf_surrendered, 150);
}

TEST_F(ScheduleALossesTest, ALaterCTAPBringsForwardWhatTheCTAPBeforeItCarriesForward) {
    // Fifteen months: two CTAPs, both after the reform.
    LoadCTAPs(Day(2021, 1, 1), Day(2022, 3, 31), {0.8, 0.2});
    Record first{};
    first.brought_forward = 1000;
    first.bf_pre = 300;
    first.bf_post = 700;
    first.unavailable = 200;
    Store(6, first);
    Record second{};
    second.brought_forward = 50;  // its own figure is not used
    second.bf_post = 50;
    Store(7, second);
    // The first CTAP then carries forward 400 + 1,000 - 200 = 1,200, which must replace the
    // second's own 50.
    Result(1)->sch_a_net = -400;
    // The first CTAP is read before the second because the second takes its brought-forward total
    // and both parts from the first one's section.
    ASSERT_EQ(ReadScheduleALosses(6), 1);
    ASSERT_EQ(ReadScheduleALosses(7), 1);
    const Record& a = Section(6).record;
    const Record& b = Section(7).record;
    EXPECT_DOUBLE_EQ(a.carried_forward, 1200);
    EXPECT_DOUBLE_EQ(b.brought_forward, 1200);
    EXPECT_DOUBLE_EQ(b.bf_pre, a.cf_pre);
    EXPECT_DOUBLE_EQ(b.bf_post, a.cf_post);
    EXPECT_DOUBLE_EQ(a.cf_pre + a.cf_post, 1200);
    EXPECT_DOUBLE_EQ(b.carried_forward, 1200) << "the second CTAP has no loss and uses none";
    // The chain follows the first CTAP each time the reader runs, even while the second is loaded.
    Section(6).record.carried_forward = 900;
    Section(6).record.cf_pre = 300;
    Section(6).record.cf_post = 600;
    ASSERT_EQ(ReadScheduleALosses(7), 1);
    EXPECT_DOUBLE_EQ(Section(7).record.brought_forward, 900);
}

TEST_F(ScheduleALossesTest, RecalculatingWithoutAnyPageOpenedKeepsTheStoredFigures) {
    LoadCTAPs(Day(2021, 1, 1), Day(2021, 12, 31), {1.0});
    Record stored{};
    stored.brought_forward = 1000;
    stored.bf_post = 1000;
    stored.further = 5;
    Store(6, stored);
    // This confirms the starting point the test depends on: nothing has loaded the section. A
    // recalculation that stored the section without reading the record first would wipe out the
    // 1,000 and the 5.
    ASSERT_EQ(Section(6).loaded, 0);
    Result(1)->sch_a_net = -500;
    // The argument is the CTAP's number, not its code. The result is 1,000 + 500 = 1,500, all in
    // the later part because the whole CTAP lies after the reform.
    ASSERT_EQ(RecalculateScheduleALosses(1), 1);
    Record after{};
    ASSERT_TRUE(Stored(6, &after));
    EXPECT_DOUBLE_EQ(after.brought_forward, 1000);
    EXPECT_DOUBLE_EQ(after.further, 5);
    EXPECT_DOUBLE_EQ(after.carried_forward, 1500);
    EXPECT_DOUBLE_EQ(after.cf_post, 1500);
}

TEST_F(ScheduleALossesTest, ASurrenderAboveWhatMayBeSurrenderedIsRefused) {
    constexpr long kField = 9701;
    // The form is the smallest that works, one money field. The same field number must be used in
    // the form, in the amount poked and in the check, which writes to that field.
    fp_FIELDDEF rows[] = {{FPT_MONEY, nullptr, nullptr, 12, 0, kField}};
    fp_FORMDEF form{9700, rows, 1, nullptr, nullptr};
    struct Case {
        const char* name;
        double amount, limit, available;
        bool stands;
        const char* message;  // null: none
        const char* caption;
    } const cases[] = {
        {"the smaller of the limit and the losses caps it", 50, 40, 60, false, "Group relief cannot exceed \u00a340.00",
         "Warning"},
        {"the available losses cap it", 50, 90, 45.5, false, "Group relief cannot exceed \u00a345.50", "Warning"},
        {"within both", 40, 40, 60, true, nullptr, nullptr},
        {"no limit", 10, 0, 60, false, "No group relief can be surrendered", "Note:"},
        {"no losses available", 10, 40, 0, false, "No group relief can be surrendered", "Note:"},
        {"nothing surrendered is not checked", 0, 0, 0, true, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own agent, so the count of boxes covers that case alone.
        ua::UnattendedAgent agent;
        ua::ScopedAgent scoped(agent);
        ASSERT_EQ(fp_openVV(1, 0, &form), 0);
        fp_pokemoney(nullptr, kField, c.amount);
        // The cap is the smaller of the limit and the losses available: 50 against 40 and 60 is
        // refused at 40. A refusal sets the field to 0, not to the cap. If either figure is 0 the
        // message says that nothing can be surrendered, while an amount of 0 passes without a
        // check.
        EXPECT_EQ(CheckPropertyLossSurrender(c.amount, c.limit, c.available, nullptr, kField), c.stands);
        EXPECT_DOUBLE_EQ(fp_getmoney(nullptr, kField), c.stands ? c.amount : 0.0);
        const std::vector<std::string> boxes = agent.transcript().Of(ua::EntryKind::Box);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find(c.caption), std::string::npos) << boxes[0];
        }
        // The form is closed in every round because the next one opens it again.
        fp_close();
    }
}

}  // namespace
