// The records `ctax mine` writes for the practice manager state the figures of the CTAP's return: a company of
// several trades with every trade's profits and allowances, box 440 before advance corporation tax and without the
// tax on loans to participators, the tax of the years of the non-corporate distribution rules as the return charges
// it, the instalments flag as the return's box 630 answers it; and the next `mine` brings every record up to the
// figures after a re-import or a page keyed.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Practice.h"
#include "base/datafolder.h"
#include "bustax/paths.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "outputs/datamining/DataMiningRecord.h"
#include "recordstore/btrieve.h"
#include "recordstore/tld.h"
#include "taxdata/daynumber.h"

namespace {

using namespace ctaxtest;
using nlohmann::json;

// A period of a company of its own: its sales make the trading result; its CTAP's return is signed and answered
// as a filed one is.
json Period(const std::string& start, const std::string& end, double sales, const json& extra = json::object()) {
    json period = {{"start", start}, {"end", end}, {"totals", {{"1000", sales}, {"2000", 0}}}};
    json ctap = {{"declaration", {{"name", "Pat Owner"}, {"status", "DIRECTOR"}}},
                 {"summary", {{"repayment", "as computed"}, {"accounts", "return period"}, {"computations", "return period"}}}};
    for (const auto& [key, value] : extra.items()) {
        if (key == "ctaps")
            for (const auto& [k, v] : value[0].items()) ctap[k] = v;
        else
            period[key] = value;
    }
    period["ctaps"] = json::array({ctap});
    return period;
}

// A company of its own with a sales account and a costs account, its registration and tax references its own.
json Company(const std::string& id, const std::string& start, const std::string& end, double sales,
             const json& extra = json::object()) {
    static int made = 0;
    ++made;
    return {{"id", id},
            {"agent", 1},
            {"name", id + " Ltd"},
            {"company_number", std::to_string(7100000 + made)},
            {"tax_reference", std::to_string(5100000000LL + 7919LL * made)},
            {"incorporated", "1990-01-10"},
            {"trade_began", "1990-02-01"},
            {"address", json::array({"1 Mill Lane", "Leeds", "", "", "", "LS1 1AA"})},
            {"business_type", 8002},
            {"accounts", json::array({{{"number", 1000}, {"description", "Sales"}, {"group", 312}},
                                      {{"number", 2000}, {"description", "Costs"}}})},
            {"periods", json::array({Period(start, end, sales, extra)})}};
}

long Day(int y, int m, int d) { return static_cast<long>(taxdata::DayNumber(y, m, d)); }

double Amount(const std::string& text) {
    if (text == "(none)" || text.empty()) return 0.0;
    return std::stod(text);
}

class MinedRecordsTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    void Import(const json& clients) {
        const Result r = Ctax("import " + Q(dir_) + " " + Q(Write("clients.json", json{{"clients", clients}}.dump())));
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void Keyed(const std::string& client, const std::string& name, const std::string& keys) {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(Write(name, keys)));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
    }
    Result Mine(const std::string& client = "") {
        const Result r = Ctax("mine " + Q(dir_) + (client.empty() ? "" : " --client " + client));
        EXPECT_EQ(r.code, 0) << r.err;
        return r;
    }
    json CTAPs(const std::string& client, const std::string& periodEnd = "") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client +
                              (periodEnd.empty() ? "" : " --period " + periodEnd) + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.code == 0 ? json::parse(r.out)["ctaps"] : json::array();
    }
    // The summary of the client's record for the CTAP ending on `end`, as the table holds it; false when there is
    // none.
    bool Mined(const std::string& id, long end, DVAR1460_CTTOTS_TLD* summary) {
        kq::SetDataFolder(dir_.string());
        std::uint32_t number = 0;
        for (const host::ClientSummary& c : host::ListClients())
            if (c.id == id) number = c.client_no;
        bool found = false;
        KQ_FCB* fcb = nullptr;
        if (number != 0 && _btopen(&fcb, 0, 0, sizeof(DVAR1460_REC), sizeof(DVAR1460_KEYBUF), GetDBPath(),
                                   "dvar1460.kql", owner, kBtModeReadOnly, "test", __LINE__, 0) == kBsOk) {
            for (int op = kBtGetFirst; !found && _bt(op, fcb, 0, "test", __LINE__, 0) == kBsOk; op = kBtGetNext) {
                DVAR1460_KEYBUF k;
                std::memcpy(&k, fcb->rec, sizeof k);
                if (k.kind != kDataMiningRecordKind || k.client_no != number || k.date != static_cast<std::uint32_t>(end))
                    continue;
                const XFA_FILESPEC& spec = xfa_get_filespec<DVAR1460_REC>();
                std::vector<char> record(fcb->rec, fcb->rec + sizeof(DVAR1460_REC));
                summary->Clear();
                found = TLDGetFacNoTCB(record.data(), static_cast<int>(sizeof(DVAR1460_REC)), spec.data_offset,
                                       spec.fields, summary) == 0;
            }
            static_cast<void>(_btclose(&fcb, "test", __LINE__, 0));
        }
        recordstore::CloseAllFiles();
        return found;
    }
    // The client's electronic return made for viewing, as ViewedReturnFiles makes it; a client whose load shows
    // its warnings has them closed first.
    std::string ReturnXml(const std::string& client, bool warned = false) {
        EXPECT_EQ(Ctax("compute " + Q(dir_) + " --client " + client).code, 0);
        fs::remove_all(dir_ / "Temp");
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                              Q(Write(client + "_view.key",
                                      std::string(warned ? "expect form Client Warnings\ncancel\n" : "") +
                                          "menu 11878\nchoose 61101 = #3\nok\n" +
                                          (warned ? "expect form Client Warnings\nok\n" : "") +
                                          "answer HTML file\nuntick 10004\nok\n"
                                          "expect form CT600 Return Viewer\npush Close\nleave\n")));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        std::vector<fs::path> xmls;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
                if (e.path().extension() == ".xml") xmls.push_back(e.path());
        EXPECT_EQ(xmls.size(), 1u) << client;
        if (xmls.size() != 1) return "";
        EXPECT_EQ(SchemaErrors(xmls[0], dir_.string()), "") << client;
        return Slurp(xmls[0]);
    }
    DVAR1460_CTTOTS_TLD MinedOrFail(const std::string& id, long end) {
        DVAR1460_CTTOTS_TLD s{};
        EXPECT_TRUE(Mined(id, end, &s)) << id << " has no record for the CTAP ending on day " << end;
        return s;
    }
};

}  // namespace

namespace {

// The mined figures of a CTAP filed electronically against its return's: the profits chargeable (box 315), the
// corporation tax (430), the marginal relief (435), the corporation tax chargeable (440), the net liability (475),
// the tax on loans to participators (480), the tax chargeable (510) and the tax payable (525); the instalment
// flags against boxes 630 and 631. The return meets the schema and the tax authority's rules.
void ExpectMinedAsReturned(const DVAR1460_CTTOTS_TLD& s, const std::string& xml) {
    const struct {
        const char* element;
        std::size_t field;
    } boxes[] = {
        {"ChargeableProfits", dm::kProfitsChargeable},
        {"CorporationTax", dm::kCorporationTax},
        {"MarginalReliefForRingFenceTrades", dm::kMarginalRelief},
        {"NetCorporationTaxChargeable", dm::kCorporationTaxChargeable},
        {"NetCorporationTaxLiability", dm::kNetCorporationTaxLiability},
        {"LoansToParticipators", dm::kTaxOnLoansToParticipators},
        {"TaxChargeable", dm::kTaxChargeable},
        {"TaxPayable", dm::kTaxPayable},
    };
    for (const auto& b : boxes) EXPECT_NEAR(s.Get<double>(b.field), Amount(ElementText(xml, b.element)), 0.005) << b.element;
    EXPECT_EQ(s.bytes[dm::kInstalmentsDue] != 0, ElementText(xml, "InstalmentPayments") == "yes");
    EXPECT_EQ(s.bytes[dm::kInstalmentsVeryLarge] != 0, ElementText(xml, "VeryLargeQIPs") == "yes");
}

// A company of two trades, TWIN07 of the demo, its figures allocated among the trades in the practice file (Retail
// 70% of the sales, Wholesale 30%, and so on), and the same company with none allocated. TWIN07 worked by hand (the
// year to 31 March 2024): sales 900,000 less cost of sales 480,000, wages 200,000, rent 36,000, depreciation 20,000,
// entertaining 3,000 and general expenses 30,000 is 131,000; depreciation and entertaining added back, 154,000;
// the allowances of both trades, AIA 20,000 (Retail's fittings) and 30,000 (Wholesale's forklift), the main pools'
// writing-down allowances 18% of 40,000 (7,200) and of 10,000 (1,800) and the special-rate pool's 6% of 5,000
// (300), 59,300: trading profits 94,700, with the bank interest of 4,000 profits chargeable of 98,700. FY2023: 25%
// of 98,700 is 24,675.00 less marginal relief 3/200 x (250,000 - 98,700) = 2,269.50: 22,405.50. The mined record
// holds every trade's figures, as the return does, whether or not the practice file allocates them.
TEST_F(MinedRecordsTest, ACompanyOfSeveralTradesIsMinedWithTheFiguresOfItsReturn) {
    json twin = json::parse(Slurp(Demo()));
    json unallocated;
    for (const json& c : twin["clients"])
        if (c["id"] == "TWIN07") unallocated = c;
    ASSERT_FALSE(unallocated.is_null());
    unallocated["id"] = "TWIN08";
    unallocated["tax_reference"] = "7890123457";
    unallocated["company_number"] = "10987655";
    unallocated["periods"][0].erase("trade_allocations");
    ASSERT_NO_FATAL_FAILURE(Import(json::array({unallocated})));
    EXPECT_NE(Mine().out.find("TWIN07      1 period(s) computed, 1 record(s) written"), std::string::npos);
    const long end = Day(2024, 3, 31);
    for (const char* id : {"TWIN07", "TWIN08"}) {
        SCOPED_TRACE(id);
        const DVAR1460_CTTOTS_TLD s = MinedOrFail(id, end);
        const json ctap = CTAPs(id)[0];
        EXPECT_NEAR(s.Get<double>(dm::kProfitsChargeable), ctap["pcct"].get<double>(), 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kCorporationTaxChargeable), ctap["ct_chargeable"].get<double>(), 0.005);
        // The company whose figures are not allocated among its trades is warned so at its load.
        const std::string xml = ReturnXml(id, std::string(id) == "TWIN08");
        ExpectMinedAsReturned(s, xml);
        if (std::string(id) == "TWIN07") {
            EXPECT_DOUBLE_EQ(s.Get<double>(dm::kProfitsChargeable), 98700.0);
            EXPECT_DOUBLE_EQ(s.Get<double>(dm::kCorporationTax), 24675.0);
            EXPECT_DOUBLE_EQ(s.Get<double>(dm::kCorporationTaxChargeable), 22405.5);
            // Both trades' allowances: the AIA, the main pools' and the special-rate pool's, as the return's
            // allowances and charges state them.
            EXPECT_DOUBLE_EQ(s.Get<double>(1059), 50000.0);
            EXPECT_DOUBLE_EQ(s.Get<double>(1083), 9000.0);
            EXPECT_DOUBLE_EQ(s.Get<double>(1067), 300.0);
            EXPECT_EQ(ElementText(xml, "AIACapitalAllowancesInc"), "50000.00");
            EXPECT_EQ(ElementText(ElementText(xml, "MachineryAndPlantMainPool"), "CapitalAllowances"), "9000.00");
            EXPECT_EQ(ElementText(ElementText(xml, "MachineryAndPlantSpecialRatePool"), "CapitalAllowances"), "300.00");
        }
    }
}

// Box 440 is the corporation tax chargeable, before the reliefs in terms of tax and without the tax on loans to
// participators:
// - LOAN24, the year to 31 March 2024, profits 100,000: 25,000 less 3/200 x (250,000 - 100,000) = 2,250, box 440
//   22,750.00; a loan of 40,000 to a director on 1 June 2023, outstanding, bears 33.75% under s455: 13,500.00 (box
//   480); the tax chargeable (box 510) 36,250.00.
// - ACT99, the year to 31 March 1999, profits 100,000 at the small companies' rate of 21% (FY1998): 21,000 (box 440,
//   box 70 of its day's form); advance corporation tax paid of 20,000, within the limit of 20% of the profits
//   (20,000), set off whole: net liability 1,000.
TEST_F(MinedRecordsTest, Box440IsMinedBeforeAdvanceCorporationTaxAndWithoutTheTaxOnLoans) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array(
        {Company("LOAN24", "2023-04-01", "2024-03-31", 100000,
                 {{"loans_to_participators",
                   json::array({{{"name", "A Director"}, {"director", true}, {"date", "2023-06-01"}, {"advanced", 40000}}})}}),
         Company("ACT99", "1998-04-01", "1999-03-31", 100000, {{"advance_corporation_tax_paid", 20000}})})));
    static_cast<void>(Mine());
    const struct {
        const char* id;
        long end;
        double box440, act, net, loans, chargeable;
    } cases[] = {
        {"LOAN24", Day(2024, 3, 31), 22750, 0, 22750, 13500, 36250},
        {"ACT99", Day(1999, 3, 31), 21000, 20000, 1000, 0, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const DVAR1460_CTTOTS_TLD s = MinedOrFail(c.id, c.end);
        const json ctap = CTAPs(c.id)[0];
        EXPECT_NEAR(ctap["ct_chargeable"].get<double>(), c.box440, 0.005);
        EXPECT_DOUBLE_EQ(s.Get<double>(dm::kCorporationTaxChargeable), c.box440);
        EXPECT_DOUBLE_EQ(s.Get<double>(dm::kAdvanceCorporationTax), c.act);
        EXPECT_DOUBLE_EQ(s.Get<double>(dm::kNetCorporationTaxLiability), c.net);
        EXPECT_DOUBLE_EQ(s.Get<double>(dm::kTaxOnLoansToParticipators), c.loans);
        EXPECT_DOUBLE_EQ(s.Get<double>(dm::kTaxChargeable), c.chargeable);
    }
    ExpectMinedAsReturned(MinedOrFail("LOAN24", Day(2024, 3, 31)), ReturnXml("LOAN24"));
}

// The years of the non-corporate distribution rules are mined with the tax their return charges (ICTA 1988 s.13AB):
// - NCD05, to 31 March 2005, 8,000 all distributed: the starting rate gives 0, the rules 8,000 at 19% = 1,520.00:
//   box 430 and box 440 1,520.00, box 435 nil; the year's row 8,000 at 19%, 1,520.00;
// - NCD06, to 31 March 2006, 40,000 of which 16,000 distributed: without the rules 7,600 less 19/400 x (50,000 -
//   40,000) = 475, 7,125.00; under them 16,000 at 19% = 3,040.00 and 24,000 at the underlying 17.8125% = 4,275.00,
//   7,315.00 in boxes 430 and 440, box 435 nil;
// - NCDHIGH, to 31 March 2005, 400,000 of which 100,000 distributed: 120,000 less 11/400 x (1,500,000 - 400,000) =
//   30,250, an underlying rate of 22.4375%, above 19%: the rules do not apply, 430 120,000, 435 30,250, 440 89,750.
TEST_F(MinedRecordsTest, TheYearsOfTheNonCorporateDistributionRulesAreMinedWithTheTaxTheirReturnCharges) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array(
        {Company("NCD05", "2004-04-01", "2005-03-31", 8000, {{"ctaps", json::array({{{"non_corporate_distributions", 8000}}})}}),
         Company("NCD06", "2005-04-01", "2006-03-31", 40000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 16000}}})}}),
         Company("NCDHIGH", "2004-04-01", "2005-03-31", 400000,
                 {{"ctaps", json::array({{{"non_corporate_distributions", 100000}}})}})})));
    static_cast<void>(Mine());
    const struct {
        const char* id;
        long end;
        double box430, box435, box440;
        std::vector<double> rows;  // the first year's rows: profit, rate, tax
    } cases[] = {
        {"NCD05", Day(2005, 3, 31), 1520, 0, 1520, {8000, 19, 1520}},
        {"NCD06", Day(2006, 3, 31), 7315, 0, 7315, {16000, 19, 3040, 24000, 17.8125, 4275}},
        {"NCDHIGH", Day(2005, 3, 31), 120000, 30250, 89750, {400000, 30, 120000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const DVAR1460_CTTOTS_TLD s = MinedOrFail(c.id, c.end);
        EXPECT_NEAR(CTAPs(c.id)[0]["ct_chargeable"].get<double>(), c.box440, 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kCorporationTax), c.box430, 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kMarginalRelief), c.box435, 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kCorporationTaxNetOfRelief), c.box440, 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kCorporationTaxChargeable), c.box440, 0.005);
        EXPECT_NEAR(s.Get<double>(dm::kNetCorporationTaxLiability), c.box440, 0.005);
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_NEAR(s.Get<double>(dm::kFirstYearLines + 8 * i), c.rows[i], 0.00005) << "row figure " << i;
    }
}

// A company large for the first time owes no instalments (the Instalment Payments Regulations 1998, reg. 3(1)): its
// mined flags say what its return's boxes 630 and 631 say. LARGE1ST, profits 1,000,000 in the year to 31 March
// 2023 (not large: the threshold is 1,500,000) and 2,000,000 in the year to 31 March 2024 (large, for the first
// time): neither flag. LARGE2ND, 2,000,000 in both years: large in the year before, it pays by instalments (box 630),
// not very large (20,000,000): the first flag alone. Each earlier year, large in neither case by itself before,
// states no instalments.
TEST_F(MinedRecordsTest, TheInstalmentFlagsAreMinedAsTheReturnStatesThem) {
    const auto twoYears = [](const std::string& id, double first, double second) {
        json c = Company(id, "2022-04-01", "2023-03-31", first);
        c["periods"].push_back(Period("2023-04-01", "2024-03-31", second));
        return c;
    };
    ASSERT_NO_FATAL_FAILURE(Import(json::array({twoYears("LARGE1ST", 1000000, 2000000), twoYears("LARGE2ND", 2000000, 2000000)})));
    static_cast<void>(Mine());
    const struct {
        const char* id;
        bool dueLast;
    } cases[] = {{"LARGE1ST", false}, {"LARGE2ND", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const DVAR1460_CTTOTS_TLD last = MinedOrFail(c.id, Day(2024, 3, 31));
        EXPECT_EQ(last.bytes[dm::kInstalmentsDue] != 0, c.dueLast);
        EXPECT_EQ(last.bytes[dm::kInstalmentsVeryLarge], 0);
        const DVAR1460_CTTOTS_TLD earlier = MinedOrFail(c.id, Day(2023, 3, 31));
        EXPECT_EQ(earlier.bytes[dm::kInstalmentsDue], 0);
        // The company that owes instalments is warned of them at its load.
        const std::string xml = ReturnXml(c.id, c.dueLast);
        EXPECT_EQ(ElementText(xml, "InstalmentPayments") == "yes", c.dueLast) << ElementText(xml, "InstalmentPayments");
        ExpectMinedAsReturned(last, xml);
    }
}

// The next `mine` brings every record it holds up to the figures. CHG01, the year to 31 March 2024, profits 100,000:
// box 440 22,750.00 (25,000 less 3/200 x 150,000); imported again with profits of 200,000: 50,000 less 3/200 x
// 50,000 = 49,250.00, which the next `mine` writes (one record, the others' unchanged); one associated company keyed
// on page 7 halves the limits (upper 125,000): 200,000 at 25%, 50,000.00, which `mine --client` writes. A `mine`
// after it writes nothing.
TEST_F(MinedRecordsTest, TheNextMineBringsTheRecordsUpToAChange) {
    ASSERT_NO_FATAL_FAILURE(Import(json::array({Company("CHG01", "2023-04-01", "2024-03-31", 100000)})));
    const long end = Day(2024, 3, 31);
    static_cast<void>(Mine());
    EXPECT_DOUBLE_EQ(MinedOrFail("CHG01", end).Get<double>(dm::kCorporationTaxChargeable), 22750.0);
    const DVAR1460_CTTOTS_TLD acme = MinedOrFail("ACME01", end);

    ASSERT_NO_FATAL_FAILURE(Import(json::array({Company("CHG01", "2023-04-01", "2024-03-31", 200000)})));
    const Result reimported = Mine();
    EXPECT_NE(reimported.out.find("CHG01       1 period(s) computed, 1 record(s) written"), std::string::npos)
        << reimported.out;
    EXPECT_NE(reimported.out.find("\n1 record(s) written\n"), std::string::npos) << reimported.out;
    DVAR1460_CTTOTS_TLD s = MinedOrFail("CHG01", end);
    EXPECT_DOUBLE_EQ(s.Get<double>(dm::kProfitsChargeable), 200000.0);
    EXPECT_DOUBLE_EQ(s.Get<double>(dm::kCorporationTaxChargeable), 49250.0);
    EXPECT_EQ(std::memcmp(MinedOrFail("ACME01", end).bytes, acme.bytes, sizeof acme.bytes), 0);

    ASSERT_NO_FATAL_FAILURE(Keyed("CHG01", "associates.key", "page 7\nexpect form Tax Calculation\nset Associated companies = 1\nok\n"));
    const Result keyed = Mine("CHG01");
    EXPECT_NE(keyed.out.find("CHG01       1 period(s) computed, 1 record(s) written"), std::string::npos) << keyed.out;
    s = MinedOrFail("CHG01", end);
    EXPECT_DOUBLE_EQ(s.Get<double>(dm::kCorporationTaxChargeable), 50000.0);
    EXPECT_NEAR(CTAPs("CHG01")[0]["ct_chargeable"].get<double>(), 50000.0, 0.005);
    ExpectMinedAsReturned(s, ReturnXml("CHG01"));

    const Result again = Mine();
    EXPECT_NE(again.out.find("\n0 record(s) written\n"), std::string::npos) << again.out;
}

}  // namespace
