// Pages CT600F (tonnage tax) and CT600G (corporate venturing): eight ships on the facsimile and the ninth on
// schedule 10 with the continuation total, every ship in the electronic return; the CT600G lists that fit their page
// and the ones that go onto their schedules through schedule 11; the electronic rows of the three lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "../../records/pages/pages_fixture.h"
#include "electronicreturn/ElectronicTaxReturn.h"
#include "facsimile_print.h"
#include "outputs/ct600/CT600ElectronicSections.h"
#include "outputs/ct600/CT600F.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600G.h"
#include "outputs/ct600/CT600RequiredPages.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/pages/schedules/InvestmentReliefDataAccess.h"
#include "records/pages/schedules/ShareReliefListsDataAccess.h"
#include "records/pages/schedules/TonnageTaxDataAccess.h"
#include "recordstore/btrieve.h"
#include "reportlayouts/lrd.h"
#include "reportwriter/rp.h"
#include "reportwriter/taxi.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;

// Builds return records in memory, prints or sends pages F and G from them, and checks the text or
// the captured writes. A test calls Load first, because the row helpers and the TearDown clean-up
// work through the record it fetches. Ships and InvestmentRows fill lists straight into that
// record, while StoredShareRows also writes its two lists to the file. Print returns the page and
// its schedules as one text. The electronic fills leave their elements in the shared library,
// which Written and CountWrites search. Overflow flags, schedule marks and report state are
// global, so SetUp resets them for each test.
class TonnageVenturingPages : public PagesFixture {
protected:
    void SetUp() override {
        PagesFixture::SetUp();
        // The master sequence numbers the stored list rows.
        ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "dvar1000.kql", owner, false), kBsOk);
        rp_reset();
        rp_clearuserquit();
        ClearRequiredSchedules();
        Library().Clear();
        ua::SetAgent(&agent_);
        // A flag left at 1 by an earlier test would make schedule 11 print a list that fits its
        // page, so all three start at 0.
        g_CT600GInvestmentReliefOverflow = g_CT600GReliefForLossesOverflow = g_CT600GDeferralReliefOverflow = 0;
    }
    void TearDown() override {
        // The pointer is still null when Load was not reached or found no record, and then there
        // are no lists to free. The rows hang off the record, so they are freed before the base
        // class takes the client down.
        if (record_ != nullptr) {
            FreeTonnageTaxShipList(&record_->tonnage_tax.profits);
            FreeInvestmentReliefList(&record_->investment_relief);
            FreeReliefForLossesList(&record_->relief_for_losses_on_shares);
            FreeDeferralReliefList(&record_->deferral_relief);
        }
        ClearRequiredSchedules();
        lrd_reset();
        rp_reset();
        Library().Clear();
        PagesFixture::TearDown();
    }
    // One CTAP of the year, its return record's start set as the client set-up sets it.
    void Load(int year) {
        LoadComputationClient(Day(year, 1, 1), Day(year, 12, 31), {1.0});
        WithoutPostings();
        OpenModuleFiles();
        // The same code 6 selects the record here and is passed to the write calls in the helpers
        // and tests. Changing it in one place alone would fill one CTAP and read another.
        g_ComputeCTAPCode = 6;
        g_CurrentCTAPCode = 6;
        record_ = GetCT600StructForCTAP(6);
        ASSERT_NE(record_, nullptr);
        record_->company_information.ctap_start.SetDay(static_cast<std::int32_t>(Day(year, 1, 1)));
        record_->company_information.ctap_end.SetDay(static_cast<std::int32_t>(Day(year, 12, 31)));
    }
    static CElectronicTaxReturnDataAccess& Library() { return CElectronicTaxReturnDataAccess::instance(); }

    // Ships 1..n, ship k with profits of k,000.40, net tonnage k00 (ship 1: none), loaded as the reader leaves them.
    void Ships(int n) {
        CT600TonnageTaxProfits& block = record_->tonnage_tax.profits;
        // Dropping the old rows first lets a test call this again with another count, as the
        // eight-ship test does with 0.
        FreeTonnageTaxShipList(&block);
        // The tail holds the address of the link to fill next: first the list head, then the last
        // row's own next field. Rows therefore stay in the order 1 to n, and the first one needs
        // no special case.
        TonnageTaxShipRow** tail = &block.ships;
        for (int k = 1; k <= n; ++k) {
            // The braces zero the row, which ends the list at the newest ship and leaves every
            // field not set below at 0. The electronic test relies on this when it expects "no"
            // for FirstTime3.
            auto* s = new TonnageTaxShipRow{};
            std::snprintf(s->name, sizeof s->name, "Ship %d", k);
            // A single-digit k gives seven digits, such as 9123451 for ship 1; ten or more ships
            // would give eight.
            std::snprintf(s->imo_number, sizeof s->imo_number, "912345%d", k);
            std::strcpy(s->interest, "O");
            s->gross_tonnage = 1000u * k;
            s->net_tonnage = k == 1 ? 0u : 100u * k;
            s->days_operated = 365;
            // The 40 pence tell a rounded figure from an unrounded one: ship 8 is 8,000.00 on the
            // page, and ship 9 goes to the electronic return as 9000.40.
            s->profits = 1000.0 * k + 0.40;
            // Odd ships are flagged and even ones not, so two ships are enough to see both
            // answers.
            s->flagged = k % 2;
            *tail = s;
            tail = &s->next;
        }
        // Taken once the rows are linked, since it walks the list. Nine ships add up to 45,003.60,
        // which is stored as 45,004.
        block.total = TonnageTaxShipsTotal(block.ships);
        block.loaded = 1;
        block.has_data = 1;
    }
    void InvestmentRows(int n) {
        // These rows stay in memory and are not written to the file, unlike those of
        // StoredShareRows.
        FreeInvestmentReliefList(&record_->investment_relief);
        InvestmentReliefRow** tail = &record_->investment_relief.rows;
        double total = 0;
        for (int k = 1; k <= n; ++k) {
            auto* r = new InvestmentReliefRow{};
            r->row_number = static_cast<std::uint32_t>(k);
            std::snprintf(r->company_name, sizeof r->company_name, "Issuer %d", k);
            r->shares = 100 * k;
            // Row 1 has no nominal value, subscription or relief, which gives the electronic test
            // its row of zeros. The total is therefore 500 for each row after the first: 0 for one
            // row and 2,500 for six.
            r->nominal_value = k == 1 ? 0 : 2500;
            // The row number doubles as the day in March, so the dates differ by row and n must
            // not go above 31.
            r->date_of_issue = static_cast<std::int32_t>(Day(2014, 3, k));
            r->amount_subscribed = k == 1 ? 0 : 5000;
            r->investment_relief = k == 1 ? 0 : 500;
            total += r->investment_relief;
            *tail = r;
            tail = &r->next;
        }
        record_->investment_relief.total = total;
        record_->investment_relief.has_data = n > 0;
        record_->investment_relief.loaded = 1;
    }
    // Stores `n` rows of the two lists that are read from the file at every read.
    void StoredShareRows(int losses, int deferrals) {
        FreeReliefForLossesList(&record_->relief_for_losses_on_shares);
        FreeDeferralReliefList(&record_->deferral_relief);
        ReliefForLossesRow** lt = &record_->relief_for_losses_on_shares.rows;
        for (int k = 1; k <= losses; ++k) {
            auto* r = new ReliefForLossesRow{};
            std::snprintf(r->company_name, sizeof r->company_name, "Loss company %d", k);
            std::strcpy(r->shares_disposed, "Ordinary");
            std::strcpy(r->number_of_shares, "1000");
            r->date_of_issue = static_cast<std::int32_t>(Day(2010, 1, 1));
            r->date_of_disposal = static_cast<std::int32_t>(Day(2014, 6, 1));
            r->period_from = static_cast<std::int32_t>(Day(2014, 1, 1));
            r->period_to = static_cast<std::int32_t>(Day(2014, 12, 31));
            r->period_loss = 100.0 * k;
            *lt = r;
            lt = &r->next;
        }
        DeferralReliefRow** dt = &record_->deferral_relief.rows;
        for (int k = 1; k <= deferrals; ++k) {
            auto* r = new DeferralReliefRow{};
            std::snprintf(r->company_name, sizeof r->company_name, "Deferral company %d", k);
            std::strcpy(r->original_name, "Origin Ltd");
            r->date_of_disposal = static_cast<std::int32_t>(Day(2014, 5, 1));
            // Only the first row has a zero gain, so a test with two rows sees both the gain that
            // is left out and the one that is sent.
            r->chargeable_gain = k == 1 ? 0 : 750;
            std::strcpy(r->issuing_company, "Newco");
            r->date_of_issue = static_cast<std::int32_t>(Day(2014, 7, 1));
            *dt = r;
            dt = &r->next;
        }
        // The rows have to reach the file because the page reads these two lists from there. A
        // fatal failure here only leaves this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_EQ(WriteReliefForLosses(6), 1);
        ASSERT_EQ(WriteDeferralRelief(6), 1);
    }

    static std::string Print(int page, const char* layout) { return PrintFacsimilePage(page, layout); }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // The schedule number is used directly as the index into the table, so 10 and 11 are the
    // entries for schedules 10 and 11.
    static bool Marked(std::uint32_t id) { return GetPrintedScheduleTable()[id].required == 1; }
    // The value of the last write of the element under the parent; "-" when none.
    static std::string Written(const std::string& parent, const std::string& element) {
        // The loop runs on after a match so that a later write replaces an earlier one. The dash
        // keeps an element that was never sent apart from one sent with an empty value.
        std::string value = "-";
        for (const auto& w : Library().Writes())
            if (w.parent == parent && w.element == element) value = w.value;
        return value;
    }
    static int CountWrites(const std::string& parent) {
        int n = 0;
        // The start of a group is recorded as a write too, but it carries no element of its own,
        // so it is left out of the count.
        for (const auto& w : Library().Writes()) n += w.parent == parent && w.operation != "BeginGroup";
        return n;
    }

    // Borrowed from the loaded client: the fixture frees the lists below it but never the record
    // itself.
    CT600Struct* record_ = nullptr;
    ua::ScriptAgent agent_;
};

// ---- CT600F ---------------------------------------------------------------------------------------------------

TEST_F(TonnageVenturingPages, NineShipsPrintEightWithTheContinuationTotalAndTheNinthOnScheduleTen) {
    Load(2021);
    Ships(9);
    const std::string text = Print(kPageF, "34.layout");
    // The schedule follows the page in the same text, so cutting at its heading lets the checks
    // tell a ship on the page from one on the continuation.
    const std::string facsimile = text.substr(0, text.find("Excess details only"));
    EXPECT_TRUE(Has(facsimile, "Ship 8")) << text;
    EXPECT_FALSE(Has(facsimile, "Ship 9")) << text;
    // Ship k's profits print rounded; ship 1's net tonnage of 0 leaves its box blank.
    EXPECT_TRUE(Has(facsimile, "8,000.00")) << text;
    EXPECT_FALSE(Has(facsimile, "8,000.40")) << text;
    const std::size_t ship1 = facsimile.find("Ship 1 ");
    ASSERT_NE(ship1, std::string::npos) << text;
    const std::string row1 = facsimile.substr(ship1, facsimile.find('\n', ship1) - ship1);
    EXPECT_TRUE(Has(row1, "9123451")) << row1;
    // The spaces around the 0 keep the check from matching zeros inside other figures of the row,
    // such as 1,000.
    EXPECT_FALSE(Has(row1, " 0 ")) << row1;
    EXPECT_TRUE(Has(facsimile, "200")) << "ship 2's net tonnage: " << text;
    // The stored total is the rounded sum of the nine (45,004), less the unrounded profits of the first eight.
    EXPECT_DOUBLE_EQ(record_->tonnage_tax.profits.total, 45004.0);
    // The first eight ships come to 36,003.20 unrounded, and 45,004.00 less that is 9,000.80, not
    // the ninth ship's own 9,000.40.
    EXPECT_TRUE(Has(facsimile, "9,000.80")) << text;
    EXPECT_TRUE(Has(facsimile, "45,004.00")) << text;
    EXPECT_TRUE(Marked(10));
    const std::string schedule = text.substr(text.find("Excess details only"));
    EXPECT_TRUE(Has(schedule, "Ship 9")) << schedule;
    EXPECT_FALSE(Has(schedule, "Ship 8")) << schedule;
    EXPECT_TRUE(Has(schedule, "Total of continuation")) << schedule;
    // The ninth ship's profits and the continuation total are the same whole pounds.
    const std::size_t first = schedule.find("\u00a39,000");
    ASSERT_NE(first, std::string::npos) << schedule;
    // The second search starts one character further on, so the same figure cannot be counted
    // twice.
    EXPECT_NE(schedule.find("\u00a39,000", first + 1), std::string::npos) << schedule;
}

TEST_F(TonnageVenturingPages, EightShipsGiveNoContinuationTotalAndNoShipsAPageWithoutFigures) {
    Load(2021);
    // Eight is the most the page holds: one ship fewer than the test above, and neither the
    // schedule nor its mark may appear.
    Ships(8);
    std::string text = Print(kPageF, "34.layout");
    EXPECT_TRUE(Has(text, "Ship 8")) << text;
    EXPECT_FALSE(Has(text, "Excess details only")) << text;
    EXPECT_FALSE(Marked(10));
    // A second print in the same test needs the report and layout state cleared, or it would
    // follow on from the first.
    rp_reset();
    lrd_reset();
    Ships(0);
    text = Print(kPageF, "34.layout");
    EXPECT_TRUE(Has(text, "CT600F page 3")) << text;
    EXPECT_FALSE(Has(text, "Ship ")) << text;
    EXPECT_FALSE(Has(text, "F70 Total tonnage tax profits   ")) << text;
    EXPECT_FALSE(Marked(10));
}

TEST_F(TonnageVenturingPages, TheElectronicReturnNumbersEveryShipAndSendsTheUnroundedProfits) {
    Load(2021);
    Ships(9);
    // The last argument chooses the output: 2 fills the electronic return and 1 the printed page.
    // No boxes are passed, as the test looks only at the elements written.
    ASSERT_TRUE(FillCT600FPage3(nullptr, 2));
    const std::string list = "ComputationOfTonnageTaxProfitsList";
    EXPECT_EQ(Written(list, "NameOfShip9"), "Ship 9");
    EXPECT_EQ(Written(list, "TonnageTaxProfits9"), "9000.40");
    EXPECT_EQ(Written(list, "NetTonnage1"), "0") << "a tonnage of 0 is still sent";
    EXPECT_EQ(Written(list, "GrossTonnage2"), "2000");
    EXPECT_EQ(Written(list, "Flagged1"), "yes");
    EXPECT_EQ(Written(list, "Flagged2"), "no");
    EXPECT_EQ(Written(list, "FirstTime3"), "no");
    EXPECT_EQ(Written("ComputationOfTonnageTaxProfits", "TotalF10"), "45004.00");
    // The element names are compared letter by letter, so this spelling has to match the one the
    // page writes.
    EXPECT_EQ(Written("ComputationOfTonnageTaxProfits", "ContunuationSheetTotal"), "9000.80");
    EXPECT_TRUE(Marked(10));
    // Nine elements for each of nine ships, 81 in all; the ninth ship is sent in the same list and
    // not held back for the schedule.
    EXPECT_EQ(CountWrites(list), 9 * 9);
}

TEST_F(TonnageVenturingPages, AnEarlierCTAPSendsNoGrossTonnageFlaggedOrFirstTime) {
    Load(2014);
    // Both ships have a gross tonnage and ship 1 is flagged, so the missing elements come from the
    // earlier period and not from empty data.
    Ships(2);
    ASSERT_TRUE(FillCT600FPage3(nullptr, 2));
    const std::string list = "ComputationOfTonnageTaxProfitsList";
    EXPECT_EQ(Written(list, "NameOfShip2"), "Ship 2");
    EXPECT_EQ(Written(list, "GrossTonnage1"), "-");
    EXPECT_EQ(Written(list, "Flagged1"), "-");
    EXPECT_EQ(Written(list, "FirstTime1"), "-");
    // Leaving out those three elements takes each ship from nine to six, so two ships give 12.
    EXPECT_EQ(CountWrites(list), 2 * 6);
}

TEST_F(TonnageVenturingPages, TheInformationAnswersTheRepresentativeAndTheOffshoreAllowance) {
    Load(2021);
    // The first case is the representative itself with no offshore activity, so the other
    // company's details and the allowances stay out although the block holds them. The second case
    // reverses both answers.
    struct Case {
        std::uint16_t representative;
        std::uint16_t offshore;
        bool representativeSent;
        bool allowanceSent;
    } cases[] = {{kTTRepresentative, kTTOffshoreNo, false, false}, {0, kTTOffshoreYes, true, true}};
    for (const Case& c : cases) {
        // Written searches everything captured so far, so values left by the first case could
        // answer for the second.
        Library().Clear();
        TonnageTaxInfoBlock info{};
        std::strcpy(info.group_name, "Fleet Group");
        std::strcpy(info.representative_name, "Lead Shipping");
        // The first part is sent alone as the tax district, and the other two are joined into the
        // ten-digit reference: 12345 and 67890 give 1234567890.
        std::strcpy(info.reference1, "123");
        std::strcpy(info.reference2, "12345");
        std::strcpy(info.reference3, "67890");
        info.group_election = kTTGroupElectionYes;
        info.representative = c.representative;
        info.training_certificate = kTTTrainingNo;
        info.company_limit = kTTCompanyLimitNotApplicable;
        info.ships_not_registered = kTTShipsNotRegisteredNo;
        info.flagging = kTTFlaggingYes;
        info.offshore = c.offshore;
        info.training_allowance_offset = 500;
        info.training_allowance_carried_forward = 250;
        SetTonnageTaxInfo(*record_, info);
        ASSERT_TRUE(WriteTonnageTaxInfo(6));
        ASSERT_TRUE(FillCT600FTonnageTaxInformation(nullptr, 2));
        const std::string p = "TonnageTaxInformation";
        EXPECT_EQ(Written(p, "TheCompanyWasPartyToATTGroupElectionYes"), "1");
        EXPECT_EQ(Written(p, "TonnageTaxGroupWhichCompanyWasMember"), "Fleet Group");
        EXPECT_EQ(Written(p, "CompanyWasCoveredByTrainingCertificateNo"), "1");
        EXPECT_EQ(Written(p, "CompanyMet75PctLimitOnCharteredInTonnageNA"), "1");
        EXPECT_EQ(Written(p, "ShipsNotRegisteredNo"), "1");
        EXPECT_EQ(Written(p, "CompanySatisfiedFlaggingConditionYes"), "1");
        EXPECT_EQ(Written(p, "RepresentativeCompany"), c.representativeSent ? "Lead Shipping" : "-");
        EXPECT_EQ(Written(p, "RepresentativeCompanyUTR"), c.representativeSent ? "1234567890" : "-");
        EXPECT_EQ(Written(p, "RepresentativeCompanyTaxDist"), c.representativeSent ? "123" : "-");
        EXPECT_EQ(Written(p, "RepresentativeCompanyNotApplicable"), c.representativeSent ? "-" : "1");
        EXPECT_EQ(Written("OffshoreTrainingAllowance", "TrainingAllowanceOffsetAgainstCTL"),
                  c.allowanceSent ? "500.00" : "-");
        EXPECT_EQ(Written("OffshoreTrainingAllowance", "TraningAllowanceCarriedForward"),
                  c.allowanceSent ? "250.00" : "-");
        EXPECT_EQ(Written(p, c.allowanceSent ? "CompanySubjectToSpecialRulesForOffshoreActvYes"
                                             : "CompanySubjectToSpecialRulesForOffshoreActvNo"),
                  "1");
    }
    // In print, the flags without boxes are not written.
    Library().Clear();
    ASSERT_TRUE(FillCT600FTonnageTaxInformation(nullptr, 1));
    EXPECT_TRUE(Library().Writes().empty());
}

// ---- CT600G ---------------------------------------------------------------------------------------------------

TEST_F(TonnageVenturingPages, ListsThatFitPrintOnThePageAndLongerOnesGoOntoTheirSchedules) {
    Load(2014);
    // The counts here are the most each list can print on the page: five investment rows, four
    // losses and six deferrals. One more row sends that list to its schedule.
    InvestmentRows(5);
    ASSERT_NO_FATAL_FAILURE(StoredShareRows(4, 6));
    std::string text = Print(kPageG, "35.layout");
    EXPECT_TRUE(Has(text, "Issuer 5")) << text;
    EXPECT_TRUE(Has(text, "Loss company 4")) << text;
    EXPECT_TRUE(Has(text, "Deferral company 6")) << text;
    EXPECT_FALSE(Has(text, "See Schedule")) << text;
    EXPECT_FALSE(Marked(11));

    rp_reset();
    lrd_reset();
    ASSERT_NO_FATAL_FAILURE(StoredShareRows(5, 7));
    text = Print(kPageG, "35.layout");
    // The line break in the search text picks out the schedule's heading, which stands alone on
    // its line, and not the same words within the page.
    const std::string facsimile = text.substr(0, text.find("Relief for losses\n"));
    // The investment relief list still fits; the other two print no row and point to their schedules.
    EXPECT_TRUE(Has(facsimile, "Issuer 5")) << text;
    EXPECT_FALSE(Has(facsimile, "Loss company 1")) << text;
    EXPECT_FALSE(Has(facsimile, "Deferral company 1")) << text;
    EXPECT_TRUE(Has(facsimile, "See Schedule")) << text;
    EXPECT_TRUE(Has(facsimile, "- CT600G - RFL")) << text;
    EXPECT_TRUE(Has(facsimile, "- CT600G - DR")) << text;
    EXPECT_FALSE(Has(facsimile, "- CT600G - IR")) << text;
    // Schedule 11 printed the two lists and cleared their flags.
    EXPECT_TRUE(Has(text, "Loss company 5")) << text;
    EXPECT_TRUE(Has(text, "Deferral company 7")) << text;
    EXPECT_FALSE(Has(text, "Investment Relief\n")) << text;
    EXPECT_EQ(g_CT600GReliefForLossesOverflow, 0);
    EXPECT_EQ(g_CT600GDeferralReliefOverflow, 0);
}

TEST_F(TonnageVenturingPages, SixInvestmentReliefRowsPrintTheirScheduleWithItsTotal) {
    Load(2014);
    InvestmentRows(6);
    const std::string text = Print(kPageG, "35.layout");
    const std::size_t at = text.find("Investment Relief\n");
    ASSERT_NE(at, std::string::npos) << text;
    const std::string schedule = text.substr(at);
    EXPECT_FALSE(Has(text.substr(0, at), "Issuer 1")) << text;
    EXPECT_TRUE(Has(schedule, "Issuer 6")) << schedule;
    EXPECT_TRUE(Has(schedule, "\u00a32500")) << "the nominal value in whole pounds: " << schedule;
    EXPECT_TRUE(Has(schedule, "\u00a3500.00")) << "the relief with pence: " << schedule;
    EXPECT_TRUE(Has(schedule, "Total of investment")) << schedule;
    EXPECT_TRUE(Has(schedule, "\u00a32500.00")) << "five rows of 500: " << schedule;
    EXPECT_FALSE(Has(schedule, "Relief for losses\n")) << schedule;
    EXPECT_EQ(g_CT600GInvestmentReliefOverflow, 0);
}

TEST_F(TonnageVenturingPages, OnlyTheReliefForLossesFlagPrintsItsScheduleAloneAndClearsIt) {
    Load(2014);
    ASSERT_NO_FATAL_FAILURE(StoredShareRows(2, 0));
    // Set by hand although two rows would fit on the page, which shows that the flag, not the
    // number of rows, decides what the schedule prints.
    g_CT600GReliefForLossesOverflow = 1;
    RP_INIT_t block{};
    ASSERT_EQ(rp_openVV(2, &block), 1);
    PrintCT600GSchedules(&block);
    // The report is closed before its text is rendered and read back.
    rp_logicalclose();
    const std::string text = rp_rendertext(rp_currentreport());
    EXPECT_TRUE(Has(text, "Relief for losses")) << text;
    EXPECT_TRUE(Has(text, "Loss company 2")) << text;
    EXPECT_FALSE(Has(text, "Investment Relief")) << text;
    EXPECT_FALSE(Has(text, "Deferral Relief")) << text;
    EXPECT_EQ(g_CT600GReliefForLossesOverflow, 0);
}

TEST_F(TonnageVenturingPages, TheElectronicRowsOfTheThreeListsWithTheirRequiredZeros) {
    Load(2014);
    InvestmentRows(1);
    ASSERT_NO_FATAL_FAILURE(StoredShareRows(1, 2));
    ASSERT_TRUE(FillCT600PageGElements(2, 2));
    // An all-zero investment relief row still sends its three money elements; a zero gain sends none.
    EXPECT_EQ(Written("InvestmentReliefList", "NominalValueOfSharesSubscribedFor"), "0.00");
    EXPECT_EQ(Written("InvestmentReliefList", "AmountSubscribedForTheShares"), "0.00");
    EXPECT_EQ(Written("InvestmentReliefList", "AmountOfInvestmentReliefClaimed"), "0.00");
    EXPECT_EQ(Written("InvestmentReliefList", "NumberOfSharesSubscribedFor"), "100");
    EXPECT_EQ(Written("ReliefForLossesOnDisposalOfSharesList", "AmountOfLossRelief"), "100.00");
    // Counted over all writes, because Written would show only the last value and could not tell
    // one gain from two.
    int gains = 0, groups = 0;
    for (const auto& w : Library().Writes()) {
        gains += w.element == "WhereGainPrevPostponedUnderTheCVS";
        groups += w.operation == "BeginGroup";
    }
    EXPECT_EQ(gains, 1) << "the second deferral row's gain alone";
    // One investment row, one loss row and two deferral rows make the four groups.
    EXPECT_EQ(groups, 4) << "one group per row";
    EXPECT_EQ(Written("InvestmentRelief", "TotalG1"), "-") << "a total of 0 is not sent";
    EXPECT_FALSE(Marked(11)) << "the electronic return carries every row";
    // In print, no boxes take nothing and nothing goes to the return.
    Library().Clear();
    ASSERT_TRUE(FillCT600GPage2(nullptr, 1));
    EXPECT_TRUE(Library().Writes().empty());
}

}  // namespace
