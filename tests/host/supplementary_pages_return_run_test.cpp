// Pages whose content the 2014 return holds in places of its own, keyed on the demo's ACME01 as a practitioner keys
// them and filed as a test return (`ctax run DIR --client ACME01 --event 1005`): the insurance declaration
// (CT600D), a tax avoidance scheme (CT600J, with the notice of box 65), a cross-border royalty (CT600H), the person
// a repayment is made to and the bank account it is paid into. Each return meets the return schema and the tax
// authority's business rules and states what was keyed; what the return could not carry is refused on its page,
// naming why; the printed pages show what the return states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"
#include "electronic_return_checks.h"

namespace {

using namespace ctaxtest;

constexpr const char* kPagesDemoAgent = "8F3C2A10-5D4B-4E7A-9B61-2C0DE0A1B2C3";

class SupplementaryPagesReturnRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        config_ = dir_.string() + "_config";
        written_.push_back(config_);
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        ASSERT_EQ(UseTestGateway(dir_, config_, kPagesDemoAgent, Write("password.txt", "Gw-Sekr1t-4417\n")), "");
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        DataFolderTest::TearDown();
    }
    // Keys the script for ACME01 (or the client and period given, as `--client X --period END`); the run's result
    // with the transcript's text in `out`.
    Result Key(const std::string& name, const std::string& script, const std::string& client = "ACME01") {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " + Q(s) + " --transcript " +
                        Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    // The first CTAP's figures of `compute --json`.
    nlohmann::json Computed(const std::string& client = "ACME01") {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return nlohmann::json::parse(r.out)["ctaps"][0];
    }
    // Makes ACME01's return (or the client's given as for `Key`) and checks it as the tax authority would; the
    // message's text.
    std::string FiledReturn(const std::string& client = "ACME01") {
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1005 --overwrite");
        EXPECT_EQ(r.code, 0) << r.err;
        if (r.code != 0) return "";
        const fs::path message = r.out.substr(0, r.out.find('\n'));
        ExpectFileable(message, dir_.string(), written_);
        return Slurp(message);
    }
    // The printed CT600 of ACME01 (row 10) as text.
    std::string PrintedReturn() {
        const Result r = Ctax("report " + Q(dir_) + " --client ACME01 --row 10");
        EXPECT_EQ(r.code, 0) << r.err;
        return Slurp(dir_ / "Reports" / "ACME01-CT600-CTAP1.txt");
    }
    // Imports the demo's ACME01 as the client `id` with its period from `start` to `end` (without its assets, whose
    // dates are the demo period's); `change` alters the period further before the import.
    void ImportACME01As(const std::string& id, const std::string& start, const std::string& end,
                        const std::function<void(nlohmann::json&)>& change = nullptr) {
        nlohmann::json demo = nlohmann::json::parse(std::ifstream(Demo()));
        nlohmann::json client;
        for (const nlohmann::json& c : demo["clients"])
            if (c["id"] == "ACME01") client = c;
        client["id"] = id;
        nlohmann::json& period = client["periods"][0];
        period["start"] = start;
        period["end"] = end;
        period.erase("assets");
        if (change) change(period);
        demo["clients"] = nlohmann::json::array({client});
        const Result imported = Ctax("import " + Q(dir_) + " " + Q(Write(id + ".json", demo.dump())));
        ASSERT_EQ(imported.code, 0) << imported.err;
    }
    fs::path config_;
};

// The insurance page's one tick is the 2014 page's declaration; the printed CT600D holds that declaration alone.
TEST_F(SupplementaryPagesReturnRunTest, TheInsuranceDeclarationIsFiledAndPrintedAsTheCurrentPageHasIt) {
    const Result keyed = Key("insurance", "page 25\nexpect form Insurance (CT600D)\nset 10607 = yes\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "CT600D"), "yes");
    EXPECT_EQ(ElementText(ElementText(xml, "Insurance"), "Declaration"), "yes");
    const std::string printed = PrintedReturn();
    const std::size_t page = printed.find("CT600D page 1 - Insurance");
    ASSERT_NE(page, std::string::npos);
    const std::string d = printed.substr(page, printed.find("CT600D page 2") - page);
    EXPECT_NE(d.find("undertakings and declarations"), std::string::npos) << d;
    EXPECT_EQ(d.find("overseas life assurance"), std::string::npos) << d;
    EXPECT_EQ(d.find("Schedule 19AB"), std::string::npos) << d;
    EXPECT_EQ(printed.find("CT600D page 2"), std::string::npos) << "the earlier form's further pages";
}

// A scheme listed on page 38 goes to the return's list of schemes by its reference number and the end of the
// period it gives the advantage in, and the return gives notice of disclosable schemes (box 65), as the tax
// authority's rule 9134 asks of a return with page J. The printed page J heads with the company's UTR.
TEST_F(SupplementaryPagesReturnRunTest, ATaxAvoidanceSchemeIsFiledWithTheNoticeOfBox65) {
    const Result keyed = Key("scheme", "page 38\npush Add\nset 1044 = 40123456\npush 1049\nchoose #1\nok\nok\n"
                                       "leave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "CT600J"), "yes");
    const std::string scheme = ElementText(xml, "AvoidanceSchemes");
    EXPECT_EQ(ElementText(scheme, "ReferenceNumber"), "40123456");
    EXPECT_EQ(ElementText(scheme, "AccountingPeriod"), "2024-03-31");
    EXPECT_EQ(ElementText(xml, "RegisteredAvoidanceScheme"), "yes");
    const std::string printed = PrintedReturn();
    const std::size_t page = printed.find("CT600J");
    ASSERT_NE(page, std::string::npos);
    EXPECT_EQ(printed.find("/12345"), std::string::npos) << "a tax reference printed with an empty office prefix";
}

// A royalty paid abroad: the recipient's address goes to the return's lines and its postcode of abroad to the
// additional line (the return's postcode is a UK one); an address the return cannot hold is refused on the entry,
// naming why, and so is an entry without the type of royalty the return must state.
TEST_F(SupplementaryPagesReturnRunTest, ACrossBorderRoyaltyIsFiledAndAnEntryTheReturnCannotHoldIsRefused) {
    const std::string entry = "page 36\nselect 30101 = #1\nset 30204 = Lyon Patents SA\nset 30205 = 12 Rue de la Paix\n"
                              "set 30207 = Lyon\nset 30208 = France\nset 30209 = 69001\nset 30211 = 10000\n"
                              "set 30212 = France UK convention\nset 30213 = 20\n";
    // Without the type of royalty, then with a fifth line (the address's second line): each refused, then the
    // entry as the return can hold it.
    const Result keyed = Key("royalty", entry + "ok\nset 30216 = Patent royalty\nset 30206 = Quartier Nord\nok\n"
                                                "set 30206 = \nok\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("Enter the type of royalty."), std::string::npos) << keyed.out;
    EXPECT_NE(keyed.out.find("The address cannot be filed: the return holds at most four lines of the recipient's "
                             "address"),
              std::string::npos)
        << keyed.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "CT600H"), "yes");
    const std::string royalty = ElementText(xml, "Royalties");
    EXPECT_EQ(ElementText(royalty, "RecipientName"), "Lyon Patents SA");
    EXPECT_EQ(ElementText(royalty, "AdditionalLine"), "69001");
    EXPECT_EQ(ElementText(royalty, "PostCode"), "(none)");
    EXPECT_EQ(ElementText(royalty, "PaymentType"), "Patent royalty");
    EXPECT_EQ(ElementText(royalty, "Amount"), "10000.00");
    EXPECT_EQ(ElementText(royalty, "DoubleTaxationAgreement"), "France UK convention");
    EXPECT_EQ(ElementText(royalty, "DeductionAmount"), "2000.00");  // 20% of 10,000
}

// A royalty paid gross: the double taxation agreement reduces the tax deducted to 0%. Every royalty on the return
// states its rate and the tax deducted, so the return carries the rate 0.00 and 10,000 x 0% = 0.00 deducted.
TEST_F(SupplementaryPagesReturnRunTest, ARoyaltyPaidAtANilTreatyRateIsFiledWithItsRate) {
    const Result keyed =
        Key("royalty-nil", "page 36\nselect 30101 = #1\nset 30204 = Lyon Patents SA\nset 30205 = 12 Rue de la Paix\n"
                           "set 30207 = Lyon\nset 30208 = France\nset 30209 = 69001\nset 30211 = 10000\n"
                           "set 30212 = France UK convention\nset 30213 = 0\nset 30216 = Patent royalty\nok\nok\n"
                           "leave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const std::string royalty = ElementText(FiledReturn(), "Royalties");
    EXPECT_EQ(ElementText(royalty, "Amount"), "10000.00") << royalty;
    EXPECT_EQ(ElementText(royalty, "DeductionRate"), "0.00") << royalty;
    EXPECT_EQ(ElementText(royalty, "DeductionAmount"), "0.00") << royalty;
}

// The person a repayment is made to: the one authorised, the address as lines with the UK postcode apart, and the
// nominee reference; an address of one line is refused on the page. The bank account chosen from the practice's
// accounts goes out with its sort code as six digits, however the practice keeps it.
TEST_F(SupplementaryPagesReturnRunTest, ThePayeeAndTheBankAccountOfARepaymentAreFiled) {
    const fs::path bank = Write("bank.json", R"({"clients": [{"id": "BANK01", "name": "Banked Ltd",
        "accounts": [{"number": 1000, "description": "Sales"}], "periods": [{"start": "2023-01-01", "end": "2023-12-31"}]}],
        "bank_accounts": [{"id": 12, "bank_name": "North Bank", "sort_code": "12-34-56", "account_number": "12345678",
        "account_name": "Acme Widgets Ltd"}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(bank)).code, 0);
    const Result keyed = Key("payee", "page 79\npush 21256\nchoose #1\nset 1032 = Company secretary\n"
                                      "set 1034 = Jane Payee\nset 1035 = 1 High Street\nset 1042 = ls1 4ab\n"
                                      "set 1036 = NOM123\nset 1037 = Jane Director\nok\nset 1038 = Leeds\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("The address of Jane Payee cannot be filed: the return needs at least two lines"),
              std::string::npos)
        << keyed.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "SortCode"), "123456");
    EXPECT_EQ(ElementText(xml, "AccountNumber"), "12345678");
    const std::string payee = ElementText(xml, "PaymentToPerson");
    EXPECT_EQ(ElementText(payee, "Recipient"), "Jane Payee");
    EXPECT_EQ(ElementText(payee, "Line"), "1 High Street");
    EXPECT_EQ(ElementText(payee, "PostCode"), "LS1 4AB");
    EXPECT_EQ(ElementText(payee, "NomineeReference"), "NOM123");
}

// The repayment account chosen for SMALL04's 2021 is brought forward by Edit > Bring Forward, which says so, and
// the 2022 return carries it (the account's sort code as six digits) without keying it again; the 2021 return keeps
// it too.
TEST_F(SupplementaryPagesReturnRunTest, TheBankAccountBroughtForwardReachesTheNextYearsReturn) {
    const fs::path bank = Write("bank.json", R"({"clients": [{"id": "BANK01", "name": "Banked Ltd",
        "accounts": [{"number": 1000, "description": "Sales"}], "periods": [{"start": "2023-01-01", "end": "2023-12-31"}]}],
        "bank_accounts": [{"id": 12, "bank_name": "North Bank", "sort_code": "12-34-56", "account_number": "12345678",
        "account_name": "Smallwood Crafts Ltd"}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(bank)).code, 0);
    const std::string earlier = "SMALL04 --period 2021-12-31", later = "SMALL04 --period 2022-12-31";
    std::string xml = FiledReturn(later);
    EXPECT_EQ(ElementText(xml, "BankAccountDetails"), "(none)");
    Result r = Key("bank", "page 79\npush 21256\nchoose #1\nok\nleave\n", earlier);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = Key("forward", "menu 11848\nanswer Yes\npush Print\npush Close\nleave\n", later);
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_NE(r.out.find("Bank details | Brought forward"), std::string::npos) << r.out;
    for (const std::string& year : {earlier, later}) {
        SCOPED_TRACE(year);
        xml = FiledReturn(year);
        const std::string account = ElementText(xml, "BankAccountDetails");
        EXPECT_EQ(ElementText(account, "BankName"), "North Bank");
        EXPECT_EQ(ElementText(account, "SortCode"), "123456");
        EXPECT_EQ(ElementText(account, "AccountNumber"), "12345678");
    }
}

// Tax already paid (page 10) below the tax payable leaves tax outstanding: the return claims no repayment (box 40);
// paid above it, the overpayment is the repayment box 40 claims. ACME01's tax payable is 41,785.21.
TEST_F(SupplementaryPagesReturnRunTest, ARepaymentIsClaimedOnlyWhenTaxPaidExceedsTheTaxPayable) {
    const struct {
        const char* paid;
        double outstanding;
        double overpaid;
        const char* box40;
    } cases[] = {{"1010", 40775.21, 0, "(none)"}, {"50000", 0, 8214.79, "yes"}};
    // An amount the return states, 0 where it states none.
    const auto amount = [](const std::string& xml, const char* element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? 0.0 : std::stod(text);
    };
    for (const auto& c : cases) {
        const Result keyed = Key("paid", std::string("page 10\nset 1158 = ") + c.paid + "\nok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string xml = FiledReturn();
        EXPECT_NEAR(amount(xml, "TaxOutstanding"), c.outstanding, 0.001) << c.paid;
        EXPECT_NEAR(amount(xml, "TaxOverpaid"), c.overpaid, 0.001) << c.paid;
        EXPECT_EQ(ElementText(ElementText(xml, "ReturnInfoSummary"), "ThisPeriod"), c.box40) << c.paid;
    }
}

// A repayment stopped until the joint Notice comes (box 915) is part of a surrender of a refund within the group
// (box 900), which is filed with the Notice attached or to follow (boxes 905 and 910): the page refuses each alone,
// naming what is missing, and the three together are filed. ACME01 has paid 50,000 of its tax payable of 41,785.21:
// a repayment of 8,214.79 is due, of which 1,000 is surrendered.
TEST_F(SupplementaryPagesReturnRunTest, AStoppedRepaymentIsFiledWithItsSurrenderAndNotice) {
    const Result keyed = Key("surrender", "page 10\nset 1158 = 50000\nok\n"
                                          "page 78\nset 1027 = 500\nok\nset 1024 = 1000\nok\ntick 1032\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("A repayment stopped until the Notice (box 915) is part of a surrender"),
              std::string::npos)
        << keyed.out;
    EXPECT_NE(keyed.out.find("is filed with the joint Notice: select box 905 if it is attached or box 910"),
              std::string::npos)
        << keyed.out;
    const std::string surrender = ElementText(FiledReturn(), "Surrender");
    EXPECT_EQ(ElementText(surrender, "Amount"), "1000.00");
    EXPECT_EQ(ElementText(surrender, "WillFollow"), "yes");
    EXPECT_EQ(ElementText(surrender, "StopUntilNotice"), "500.00");
}

// Only a tax refund the company is due can be surrendered within its group (CTA 2010 s.963): page 78 refuses a
// surrender above the repayment due, naming it. ACME01's tax payable is 41,785.21:
// - nothing paid, 40,775.21 outstanding: no repayment is due, a surrender of 1,078 is refused naming £0.00;
// - 50,000 paid: 8,214.79 is repayable (box 860); 8,214.80 is refused naming £8,214.79, 8,214.79 is filed (box 900);
// - the payment keyed back to nothing while the surrender stands: the return is not made, naming the surrender and
//   the repayment due of £0.00.
TEST_F(SupplementaryPagesReturnRunTest, ARefundSurrenderedAboveTheRepaymentDueIsRefused) {
    const auto said = [](const char* surrendered, const char* due) {
        return std::string("The surrender of a tax refund within the group of \u00a3") + surrendered +
               " is more than the repayment due of \u00a3" + due +
               " (the repayment of corporation tax and of income tax): the most that may be surrendered is \u00a3" +
               due + ".";
    };
    Result keyed = Key("none-due", "page 78\nset 1024 = 1078\ntick 1032\nok\nset 1024 = 0\nuntick 1032\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find(said("1,078.00", "0.00")), std::string::npos) << keyed.out;
    EXPECT_EQ(ElementText(FiledReturn(), "Surrender"), "(none)");

    keyed = Key("due", "page 10\nset 1158 = 50000\nok\n"
                       "page 78\nset 1024 = 8214.80\ntick 1032\nok\nset 1024 = 8214.79\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find(said("8,214.80", "8,214.79")), std::string::npos) << keyed.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(ElementText(xml, "Surrender"), "Amount"), "8214.79");
    EXPECT_EQ(ElementText(ElementText(xml, "RepaymentsForThePeriodCoveredByThisReturn"), "CorporationTax"), "8214.79");

    keyed = Key("paid-back", "page 10\nset 1158 = 0\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result refused = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find(said("8,214.79", "0.00")), std::string::npos) << refused.err;
}

// The Northern Ireland answers of Company Information (the return's boxes 5 to 8) are keyed there and kept, and page
// 35 then opens its screen without its reminder (without the trading activity it shows the reminder and still
// opens). The return takes them only for a period ending on or after 1 April 2050, when the Northern Ireland rate may
// apply (HMRC's rule 9102): ACME01's return is refused before it is made, naming why, and once they are unticked it
// is made and carries none.
const char* const kNorthernIrelandRefused = "Boxes 5, 6, 7 and 8 (Northern Ireland) can only be completed if the return "
                                            "period ends on or after 01/04/2050";

TEST_F(SupplementaryPagesReturnRunTest, TheNorthernIrelandAnswersOfCompanyInformationAreKept) {
    Result keyed = Key("ni", "menu 19000\nexpect form Company Information\ntick Northern Ireland trading activity\n"
                             "tick Northern Ireland SME\nok\nmenu 19000\n"
                             "expect field Northern Ireland trading activity = ticked\n"
                             "expect field Northern Ireland SME = ticked\n"
                             "expect field Northern Ireland employer = not ticked\ncancel\npage 35\n"
                             "expect form Northern Ireland Trading (CT600G)\ncancel\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_EQ(keyed.out.find("NI Trading Activity must be selected"), std::string::npos) << keyed.out;
    const Result refused = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find(kNorthernIrelandRefused), std::string::npos) << refused.err;

    keyed = Key("ni-off", "menu 19000\nuntick Northern Ireland trading activity\nuntick Northern Ireland SME\nok\n"
                          "page 35\nanswer OK\nexpect form Northern Ireland Trading (CT600G)\ncancel\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("NI Trading Activity must be selected when completing the CT600(G)."), std::string::npos)
        << keyed.out;
    EXPECT_EQ(ElementText(FiledReturn(), "NItradingActivity"), "(none)");
}

// A Northern Ireland figure keyed on page 35 of a company whose Company Information does not tick the Northern
// Ireland trading activity (BRIDGE02: its reminder is answered and the page opens) is kept, and the return is then
// refused, naming why, rather than made without it.
TEST_F(SupplementaryPagesReturnRunTest, ANorthernIrelandFigureIsNeverDroppedFromTheReturnWithoutAWord) {
    Result keyed = Key("ni-figure", "page 35\nanswer OK\nexpect form Northern Ireland Trading (CT600G)\n"
                                    "set Trading profits: Northern Ireland = 1035\nok\nleave\n",
                       "BRIDGE02");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    keyed = Key("ni-again", "page 35\nanswer OK\nexpect field Trading profits: Northern Ireland = £1,035.00\n"
                            "cancel\nleave\n",
                "BRIDGE02");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result refused = Ctax("run " + Q(dir_) + " --client BRIDGE02 --event 1005 --overwrite");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find("not currently possible to file a CT600 with any Northern Ireland data entered: the "
                               "Northern Ireland page (CT600G) holds figures for this CTAP though Company Information "
                               "does not tick Northern Ireland trading activity"),
              std::string::npos)
        << refused.err;
    EXPECT_TRUE(refused.out.empty()) << "no return is made";
    // Keyed back to nothing, the page gives Northern Ireland no figure and the return is made.
    keyed = Key("ni-cleared", "page 35\nanswer OK\nset Trading profits: Northern Ireland = 0\nok\nleave\n", "BRIDGE02");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const std::string xml = FiledReturn("BRIDGE02");
    EXPECT_NE(xml.find("<CompanyTaxReturn"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("NorthernIreland"), std::string::npos) << xml;
}

// A twelve-month period from a leap day, 29 February 2024 to 28 February 2025 (ACME01's figures): one CTAP, and a
// return the tax authority's rules take (28/02/2025 less twelve months is 28/02/2024, before the start, so the
// period is not longer than twelve months).
TEST_F(SupplementaryPagesReturnRunTest, ATwelveMonthPeriodFromALeapDayIsFiled) {
    ASSERT_NO_FATAL_FAILURE(ImportACME01As("LEAP01", "2024-02-29", "2025-02-28"));
    const Result computed = Ctax("compute " + Q(dir_) + " --client LEAP01 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    EXPECT_EQ(nlohmann::json::parse(computed.out)["ctaps"].size(), 1u);
    const std::string xml = FiledReturn("LEAP01");
    const std::string covered = ElementText(xml, "PeriodCovered");
    EXPECT_EQ(ElementText(covered, "From"), "2024-02-29") << covered;
    EXPECT_EQ(ElementText(covered, "To"), "2025-02-28") << covered;
}

// The practice file carries the same answers for a CTAP (`northern_ireland` of its `ctaps` entry); a value that is
// not true or false is refused with its place.
TEST_F(SupplementaryPagesReturnRunTest, ThePracticeFileCarriesTheNorthernIrelandAnswers) {
    nlohmann::json demo = nlohmann::json::parse(std::ifstream(Demo()));
    nlohmann::json client;
    for (const nlohmann::json& c : demo["clients"])
        if (c["id"] == "ACME01") client = c;
    nlohmann::json& ctaps = client["periods"].back()["ctaps"];
    if (ctaps.empty()) ctaps.push_back(nlohmann::json::object());
    ctaps[0]["northern_ireland"] = {{"trading_activity", true}, {"employer", true}};
    demo["clients"] = nlohmann::json::array({client});
    Result r = Ctax("import " + Q(dir_) + " " + Q(Write("ni.json", demo.dump())));
    ASSERT_EQ(r.code, 0) << r.err;
    const Result shown = Key("ni-shown", "menu 19000\nexpect field Northern Ireland trading activity = ticked\n"
                                         "expect field Northern Ireland employer = ticked\n"
                                         "expect field Northern Ireland SME = not ticked\ncancel\nleave\n");
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;
    const Result refused = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find(kNorthernIrelandRefused), std::string::npos) << refused.err;

    ctaps[0]["northern_ireland"] = {{"trading_activity", "yes"}};
    demo["clients"] = nlohmann::json::array({client});
    r = Ctax("import " + Q(dir_) + " " + Q(Write("ni-bad.json", demo.dump())));
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find(".northern_ireland.trading_activity"), std::string::npos) << r.err;
}

// The above the line credit keyed on its own page (page 71) is the computation's: a receipt of the trade (CTA 2009
// s.104S) that goes through the steps of s.104N, each balance never below nothing, as the credit keyed through the
// R&D overview does. ACME01 (from 1 April 2023, 20%): 10,071 x 20% = 2,014.20, all of it discharging the tax at
// step 1 (the tax is far above it), the notional tax 2,014.20 x 25% = 503.55. SMALL04's loss-making 2021 (13% from
// 1 April 2020): 10,071 x 13% = 1,309.23 cuts the loss of 15,000 to 13,690.77 (13,691 carried forward, a loss in
// whole pounds up); with no tax step 1 takes nothing, the notional tax is 1,309.23 x 19% = 248.7537, stated as 248.76
// (the tax authority checks it is not below the credit at the rate), the net 1,060.47 goes to step 3 and, with no
// PAYE cap, is carried forward with the notional tax: 1,309.23 in all. The CT600L is enclosed with those steps.
TEST_F(SupplementaryPagesReturnRunTest, TheAboveTheLineCreditOfItsPageIsTheComputationsAndItsStepsNeverGoBelowNothing) {
    const double profitsBefore = Computed()["sch_d_case1"].get<double>();
    Result keyed = Key("atl", "page 71\nexpect form Above the Line Tax Credit\nset 50210 = 10071\nok\n"
                              "page 71\nexpect field 50211 = 2,014.20\ncancel\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NEAR(Computed()["sch_d_case1"].get<double>() - profitsBefore, 2014.20, 0.5);
    std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "CT600L"), "yes");
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "2014.20");
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "2014.20");
    EXPECT_EQ(ElementText(xml, "Step1BalanceCarriedForwardToStep2"), "0.00");
    EXPECT_EQ(ElementText(xml, "CorporationTaxChargeOnRDECforThisAccountingPeriod"), "503.55");

    keyed = Key("small", "page 71\nset 50210 = 10071\nok\npage 71\nexpect field 50211 = 1,309.23\ncancel\nleave\n",
                "SMALL04 --period 2021-12-31");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result computed = Ctax("compute " + Q(dir_) + " --client SMALL04 --period 2021-12-31 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const nlohmann::json ctap = nlohmann::json::parse(computed.out)["ctaps"][0];
    EXPECT_EQ(ctap["trading_losses_cf"].get<double>(), 13691.0);
    EXPECT_EQ(ctap["research_and_development_credit"].get<double>(), 0.0);
    xml = FiledReturn("SMALL04 --period 2021-12-31");
    EXPECT_EQ(ElementText(xml, "CT600L"), "yes");
    EXPECT_EQ(ElementText(xml, "RDECclaimForThisAccountingPeriod"), "1309.23");
    EXPECT_EQ(ElementText(xml, "Step1BalanceCarriedForwardToStep2"), "1309.23");
    EXPECT_EQ(ElementText(xml, "CorporationTaxChargeOnRDECforThisAccountingPeriod"), "248.76");
    EXPECT_EQ(ElementText(xml, "TotalRDECarisingInThisAPlessCorporationTaxChargeOnTheRDECforThisAP"), "1060.47");
    EXPECT_EQ(ElementText(xml, "Step2BalanceCarriedForwardToStep3"), "1060.47");
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "1309.23");
}

// A discharge keyed against the tax (D) above the credit there is would leave step 1 a balance below nothing: the
// page refuses it, naming the most.
TEST_F(SupplementaryPagesReturnRunTest, TheAboveTheLinePageRefusesADischargeAboveTheCredit) {
    const Result keyed = Key("discharge", "page 71\nset 50210 = 10071\ntab #2\nset 50213 = 3000\nok\n"
                                          "answer OK\nset 50213 = 2014.20\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("The discharge against corporation tax (D, \u00A33000.00) cannot be more than the "
                             "available expenditure credit (B + C, \u00A32014.20)"),
              std::string::npos)
        << keyed.out;
    EXPECT_EQ(ElementText(FiledReturn(), "Step1BalanceCarriedForwardToStep2"), "0.00");

    // The same discharge keyed and then cancelled, its changes lost: nothing is checked or stored, and no refusal
    // shows after the person chose to lose it.
    const Result cancelled = Key("cancelled", "page 71\ntab #2\nset 50213 = 3000\ncancel\nanswer Yes\nleave\n");
    ASSERT_EQ(cancelled.code, 0) << cancelled.err << cancelled.out;
    EXPECT_NE(cancelled.out.find("Do you want to lose them? [Yes|No] -> Yes"), std::string::npos) << cancelled.out;
    EXPECT_EQ(cancelled.out.find("cannot be more than"), std::string::npos) << cancelled.out;
    EXPECT_NE(cancelled.out.find("form \"Above the Line Tax Credit\" closed: Cancel"), std::string::npos)
        << cancelled.out;
    const std::string xml = FiledReturn();
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "2014.20");
    EXPECT_EQ(ElementText(xml, "Step1BalanceCarriedForwardToStep2"), "0.00");
}

// Land remediation relief taken off the profits is claimed on the return by the enhanced expenditure of box 685,
// 150% of the actual expenditure (CTA 2009 s.1149): an adjustment of 1,012 (the additional 50% of 2,024 spent) is
// refused alone, naming the box, and goes with its 3,036 to the return.
TEST_F(SupplementaryPagesReturnRunTest, LandRemediationTakenOffTheProfitsIsFiledWithItsEnhancedExpenditure) {
    const double profitsBefore = Computed()["sch_d_case1"].get<double>();
    const Result keyed = Key("land", "page 12\nset 1137 = 1012\nok\nanswer OK\nset 1136 = 3036\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("Land remediation enhanced expenditure taken off the profits (\u00A31012.00) is claimed "
                             "on the return in box 685"),
              std::string::npos)
        << keyed.out;
    EXPECT_EQ(Computed()["sch_d_case1"].get<double>(), profitsBefore - 1012);
    EXPECT_EQ(ElementText(FiledReturn(), "LandRemediationEnhancedExpenditure"), "3036.00");
}

// Business premises renovation allowance ended for expenditure from 1 April 2017, and the return of a period starting
// then or later holds neither boxes 715 and 720 (the tax authority's rule 9289) nor 740 and 745: the claims page
// refuses a figure in them for ACME01's 2023 period, naming why, and the return carries none.
TEST_F(SupplementaryPagesReturnRunTest, BusinessPremisesRenovationIsRefusedForAPeriodFromApril2017) {
    const Result keyed = Key("renovation", "page 13\nset 50038 = 1013\nok\nanswer OK\nexpect field 50038 = 0\nok\n"
                                           "leave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("Business premises renovation allowances and charges (boxes 715 and 720) are for "
                             "periods starting before 1 April 2017"),
              std::string::npos)
        << keyed.out;
    EXPECT_EQ(ElementText(FiledReturn(), "BusinessPremisesRenovationIncluded"), "(none)");
}

// R&D keyed on the R&D overview (page 40) by ACME01, an SME as the enhanced expenditure page shows a size never
// chosen: from 1 April 2023 the enhanced expenditure is 86% of the qualifying expenditure, 10,040 x 86% = 8,634.40.
// The return claims as an SME (box 650) with the qualifying expenditure (box 659) beside boxes 660 and 670, as the
// tax authority's rules 9364 and 9440 ask.
TEST_F(SupplementaryPagesReturnRunTest, AnSMEsResearchAndDevelopmentOfItsOverviewIsFiledWithBoxes650And659) {
    const Result keyed = Key("rd", "page 40\nset 39907 = 10040\nset 39902 = 8634.40\nok\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const std::string expenditure = ElementText(FiledReturn(), "EnhancedExpenditure");
    EXPECT_EQ(ElementText(expenditure, "SMEclaim"), "yes");
    EXPECT_EQ(ElementText(expenditure, "RAndDExpenditureSME"), "10040.00");
    EXPECT_EQ(ElementText(expenditure, "RandDEnhancedExpenditure"), "8634.00");
    EXPECT_EQ(ElementText(expenditure, "RandDAndCreativeEnhancedExpenditure"), "8634.00");
}

// CVS loss relief (page 55) is a loss on shares set against income, stated in box 240 with the losses on unquoted
// shares (CTA 2010 s.68), the figure box 295's total takes: 1,055 alone, then with 100 on unquoted shares 1,155;
// box 300 is box 235 less them.
TEST_F(SupplementaryPagesReturnRunTest, CVSLossReliefIsStatedInBox240) {
    for (const auto& [keys, total] : {std::pair<std::string, std::string>{"set 25202 = 1055\n", "1055.00"},
                                      {"set 25203 = 100\n", "1155.00"}}) {
        const Result keyed = Key("cvs", "page 55\n" + keys + "ok\nleave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string xml = FiledReturn();
        const std::string reliefs = ElementText(xml, "DeductionsAndReliefs");
        EXPECT_EQ(ElementText(reliefs, "UnquotedShares"), total) << xml;
        EXPECT_EQ(ElementText(reliefs, "Total"), total);
        EXPECT_NEAR(std::stod(ElementText(xml, "ProfitsBeforeOtherDeductions")) - std::stod(total),
                    std::stod(ElementText(xml, "ProfitsBeforeDonationsAndGroupRelief")), 0.001);
    }
}

// The charity pages' figures (E45's tick on page 28, the turnover on page 29, the assets on page 30) go on the
// return's CT600E only with its claim to exemption: each alone is refused on its page, naming the claim, and with
// the claim each is filed.
TEST_F(SupplementaryPagesReturnRunTest, ACharityPageIsFiledWithTheClaimToExemption) {
    const struct {
        const char* page;
        const char* keys;
        const char* group;
        const char* element;
        const char* value;
    } cases[] = {{"28", "tick 10840\n", "Repayments", "OverclaimedTax", "yes"},
                 {"29", "set 10909 = 1029\n", "Income", "TotalTurnover", "1029.00"},
                 {"30", "set 11011 = 1030\n", "TangibleFixed", "Disposals", "1030.00"}};
    for (const auto& c : cases) {
        const std::string page = std::string("page ") + c.page + "\n" + c.keys;
        const Result alone = Key("alone", page + "ok\nanswer OK\ncancel\nanswer Yes\nleave\n");
        ASSERT_EQ(alone.code, 0) << alone.err << alone.out;
        EXPECT_NE(alone.out.find("The charity's information (CT600E) is filed with its claim to exemption"),
                  std::string::npos)
            << alone.out;
        EXPECT_EQ(ElementText(FiledReturn(), "CT600E"), "(none)") << c.page;
        const Result claimed = Key("claimed", page + "tab #1\ntick 10714\ntick 10715\nok\nleave\n");
        ASSERT_EQ(claimed.code, 0) << claimed.err << claimed.out;
        const std::string xml = FiledReturn();
        EXPECT_EQ(ElementText(xml, "CT600E"), "yes") << c.page;
        const std::string charity = ElementText(xml, "Charity");
        EXPECT_EQ(ElementText(ElementText(charity, "Status"), "AllExempt"), "yes") << charity;
        EXPECT_EQ(ElementText(ElementText(charity, c.group), c.element), c.value) << charity;
        // The next case starts from no claim.
        const Result cleared = Key("cleared", std::string("page ") + c.page + "\npress F8\ntab #1\npress F8\nok\n"
                                                                               "leave\n");
        ASSERT_EQ(cleared.code, 0) << cleared.err << cleared.out;
    }
}

// The charity's total income (E50 to E85) and total expenditure (E95 to E120) are the figures added up, however the
// page is left: a figure keyed and confirmed with OK straight away (its field never left) counts as one keyed before
// moving on. The page reopens with the totals and the return states them (its Income and Expenditure each need their
// Total). Worked by hand: investment income 700 and turnover 1,029 make 1,729; general administration 250 and grants
// within the UK 80 make 330.
TEST_F(SupplementaryPagesReturnRunTest, TheCharityTotalsAreItsFiguresAddedUpHoweverThePageIsLeft) {
    const struct {
        const char* name;
        const char* keys;  // on page 29, the last keyed field confirmed by OK
        const char* income;
        const char* expenditure;  // "(none)" for no expenditure
    } cases[] = {
        {"one income figure", "set 10939 = 700\n", "700.00", "(none)"},
        {"income, the last keyed", "set 10931 = 250\nset 10909 = 1,029\nset 10939 = 700\n", "1729.00", "250.00"},
        {"expenditure, the last keyed", "set 10939 = 700\nset 10909 = 1,029\nset 10931 = 250\nset 10933 = 80\n",
         "1729.00", "330.00"},
    };
    const Result claimed = Key("claim", "page 26\nset 10710 = XR12345\nset 10712 = 1012345\ntick 10714\n"
                                        "tick 10715\nok\nleave\n");
    ASSERT_EQ(claimed.code, 0) << claimed.err << claimed.out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expenditure = std::string(c.expenditure) == "(none)" ? "0" : c.expenditure;
        const Result keyed = Key("totals", std::string("page 29\npress F8\n") + c.keys + "ok\npage 29\n" +
                                               "expect field 10938 = " + c.income + "\nexpect field 10975 = " +
                                               expenditure + "\ncancel\nleave\n");
        EXPECT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string charity = ElementText(FiledReturn(), "Charity");
        EXPECT_EQ(ElementText(ElementText(charity, "Income"), "Total"), c.income) << charity;
        EXPECT_EQ(ElementText(ElementText(charity, "Expenditure"), "Total"), c.expenditure) << charity;
    }
}

// What the computation does not work out is named as the client opens: a charity's claim that some income may not be
// exempt (box E25), whose restriction (CTA 2010 s.492 to 496) is not worked out, and a claim to group relief from a
// period overlapping ACME01's (1 April 2023 to 31 March 2024) only in part, which is taken whole where CTA 2010
// s.139 to 142 limit it to the overlap. A claim that all income is exempt, or a group claim for the same period,
// is not warned.
TEST_F(SupplementaryPagesReturnRunTest, WhatTheComputationDoesNotWorkOutIsWarnedAsTheClientOpens) {
    const auto warnings = [this] {
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01");
        EXPECT_EQ(r.code, 0) << r.err;
        return r.err;
    };
    const std::string claim = "set 47003 = Sister Ltd\nset 47006 = 123\nset 47007 = 45678\nset 47008 = 90123\n"
                              "set 47009 = 1022\nset 47020 = 1022\n";
    const struct {
        const char* keys;
        const char* caption;
        bool warned;
    } cases[] = {
        {"page 27\ntick 10714\ntick 10715\nok\n", "Charity exemption not restricted", false},
        {"page 27\nuntick 10715\ntick 10716\nok\n", "Charity exemption not restricted", true},
        {"page 22\nset 47004 = 01/04/2023\nset 47005 = 31/03/2024\n", "Group relief from a period overlapping in part",
         false},
        {"page 22\nset 47004 = 01/10/2023\nset 47005 = 30/09/2024\n", "Group relief from a period overlapping in part",
         true},
    };
    bool pending = false;  // the client opens on its warnings, which the keying first closes
    for (const auto& c : cases) {
        const std::string keys = std::string(pending ? "cancel\n" : "") + c.keys +
                                 (std::string(c.keys).rfind("page 22", 0) == 0 ? claim + "ok\n" : "");
        const Result keyed = Key("warned", keys + "leave\n");
        ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
        const std::string said = warnings();
        EXPECT_EQ(said.find(c.caption) != std::string::npos, c.warned) << c.keys << said;
        pending = said.find("opened with client warnings") != std::string::npos;
    }
}

}  // namespace

// The Northern Ireland page of a period the Northern Ireland rate may apply to (the tax authority's rules take the
// regime from periods ending on or after 1 April 2050; the rate itself never came into force, so the rate table
// holds the main rate for it): ACME01's company with a period from 1 April 2050 to 31 March 2051, no assets, its
// Northern Ireland trading activity ticked. Worked by hand: sales 850,000 less cost of sales 420,000, wages
// 180,000, rent 36,000, depreciation 24,000, entertaining 3,500 and general expenses 41,000 is 145,500; the
// depreciation (CAA 2001 gives capital allowances in its place) and the entertaining (CTA 2009 s.1298) added back
// make trading profits (box 155) of 173,000; bank interest of 1,200 is the only other profit, so the total profits
// and the profits chargeable (box 315) are 174,200. Of the trading profits 40,000 is keyed as Northern Ireland's on
// page 35 and as the Northern Ireland profits included (box 325) on the Deductions and Reliefs page: the rest of the
// UK has 173,000 - 40,000 = 133,000 of the trading profits and, with the interest, 134,200 of the total and
// chargeable profits. Financial year 2050 is taxed at the rates of 2025 (25% main rate), and no financial year has
// been appointed for the Northern Ireland rate: the 174,200 is charged on the one line at 25% = 43,550 as before the
// split, nothing at a Northern Ireland rate (box 586 nil).
// A Northern Ireland figure above the whole company's is refused on the page, naming both, and so is an answer the
// return cannot carry without its companion on the main return (back-office activities, G175, without the special
// circumstances of box 8: the tax authority's rule 9987); the printed CT600 and the return it views state the split,
// the return meets the schema and breaks only the rules of a period that has not ended (9103, 9106) and of a viewed
// return without its accounts and computation attached (9113, 9965); the return is not filed, as no return with
// Northern Ireland data can be yet.
TEST_F(SupplementaryPagesReturnRunTest, TheNorthernIrelandPageSplitsTheFiguresOnThePrintedCT600GAndTheReturn) {
    ASSERT_NO_FATAL_FAILURE(ImportACME01As("NIACME", "2050-04-01", "2051-03-31", [](nlohmann::json& period) {
        period["ctaps"][0]["northern_ireland"] = {{"trading_activity", true}};
    }));

    // Confirmed with nothing keyed, the screen stores no split: the company holds no Northern Ireland data, and its
    // return is made (without page G) and not refused for such data.
    Result keyed = Key("ni-empty", "page 35\nexpect form Northern Ireland Trading (CT600G)\nok\nleave\n", "NIACME");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result unsplit = Ctax("run " + Q(dir_) + " --client NIACME --event 1005 --overwrite");
    ASSERT_EQ(unsplit.code, 0) << unsplit.err;
    EXPECT_EQ(ElementText(Slurp(unsplit.out.substr(0, unsplit.out.find('\n'))), "CT600G"), "(none)");

    keyed = Key("ni-split",
                "page 35\nexpect form Northern Ireland Trading (CT600G)\n"
                "expect field Trading profits: total = £173,000.00\n"
                "expect field Trading profits: rest of UK = £173,000.00\n"
                "set Trading profits: Northern Ireland = 200000\nok\nanswer OK\n"
                "set Trading profits: Northern Ireland = 40000\ntick Back-office activities\nok\nanswer OK\n"
                "untick Back-office activities\ntick Pre-commencement assets\nok\n"
                "page 6\nset 7950 = 40000\nok\nanswer Continue\n"
                "page 35\nexpect field Trading profits: rest of UK = £133,000.00\n"
                "expect field Total profits and gains: Northern Ireland = £40,000.00\n"
                "expect field Total profits and gains: rest of UK = £134,200.00\n"
                "expect field Profits chargeable to Corporation Tax: rest of UK = £134,200.00\n"
                "expect field Pre-commencement assets = ticked\ncancel\nleave\n",
                "NIACME");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("Trading profits: Northern Ireland (£200,000.00) cannot be more than the whole "
                             "company's £173,000.00."),
              std::string::npos)
        << keyed.out;
    EXPECT_NE(keyed.out.find("\"Back-office activities\" can only be ticked where Company Information answers "
                             "Northern Ireland special circumstances (box 8)."),
              std::string::npos)
        << keyed.out;
    EXPECT_EQ(keyed.out.find("NI Trading Activity must be selected"), std::string::npos) << keyed.out;
    const nlohmann::json computed = Computed("NIACME");
    EXPECT_EQ(computed["corporation_tax"].get<double>(), 43550.0);

    // The printed CT600 as pdftotext reads it.
    const fs::path out = dir_ / "ni-print";
    const Result printed = Ctax("report " + Q(dir_) + " --client NIACME --row 10 --out " + Q(out));
    ASSERT_EQ(printed.code, 0) << printed.err;
    const fs::path pdf = out / "NIACME-CT600-CTAP1.pdf";
    const fs::path text = dir_.string() + "_ni-print.txt";
    written_.push_back(text);
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::string form = Slurp(text);
    const auto line = [&form](const std::string& opening) {
        const std::size_t at = form.find(opening);
        return at == std::string::npos ? "(none)" : form.substr(at, form.find('\n', at) - at);
    };
    const auto figures = [&line](const std::string& opening) {
        std::string words;
        std::istringstream in(line(opening).substr(opening.size()));
        for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
        return words;
    };
    EXPECT_EQ(figures("5 NI trading activity"), "X 6 SME");
    EXPECT_EQ(figures("325 Northern Ireland profits included"), "40,000");
    EXPECT_EQ(figures("586 NI Corporation Tax included"), "0.00");
    EXPECT_NE(form.find("CT600G page 1 - Northern Ireland"), std::string::npos);
    EXPECT_EQ(form.find("Corporate venturing scheme"), std::string::npos);
    EXPECT_EQ(figures("G5 Trading profits"), "40,000 133,000 173,000");
    EXPECT_EQ(figures("G20 Net trading profits: box G5 minus box G10"), "40,000 133,000 173,000");
    EXPECT_EQ(figures("G25 Non-trading profits and gains"), "1,200 1,200");
    EXPECT_EQ(figures("G30 Total profits and gains"), "40,000 134,200 174,200");
    EXPECT_EQ(figures("G120 Profits chargeable to Corporation Tax"), "40,000 134,200 174,200");
    EXPECT_EQ(figures("G10 Trading losses brought forward set against"), "");
    EXPECT_EQ(figures("G180 Pre-commencement assets"), "X");
    EXPECT_EQ(figures("G175 Back-office activities"), "");

    // The return the print views: the user closes the client's warnings (its Northern Ireland data among them) and
    // goes on past the warning that the return cannot be filed.
    fs::remove_all(dir_ / "Temp");
    const Result viewed = Key("ni-view",
                              "expect form Client Warnings\nok\n"
                              "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n"
                              "answer Continue\nexpect form CT600 Return Viewer\npush Close\nleave\n",
                              "NIACME");
    ASSERT_EQ(viewed.code, 0) << viewed.err << viewed.out;
    std::vector<fs::path> xmls;
    for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
        if (e.path().extension() == ".xml") xmls.push_back(e.path());
    ASSERT_EQ(xmls.size(), 1u);
    ExpectFileable(xmls[0], dir_.string(), written_, {"9103", "9106", "9113", "9965"});
    const std::string xml = Slurp(xmls[0]);
    EXPECT_EQ(ElementText(xml, "NItradingActivity"), "yes");
    EXPECT_EQ(ElementText(xml, "CT600G"), "yes");
    EXPECT_EQ(ElementText(xml, "NorthernIrelandProfitsIncluded"), "40000.00");
    EXPECT_EQ(ElementText(xml, "NIcorporationTaxIncluded"), "(none)");
    for (const char* split :
         {"<Trading><Profits><NorthernIreland>40000.00</NorthernIreland><RestOfUK>133000.00</RestOfUK>"
          "<Total>173000.00</Total></Profits>",
          "<NonTradeProfitsAndGains><RestOfUK>1200.00</RestOfUK><Total>1200.00</Total></NonTradeProfitsAndGains>",
          "<ChargeableProfits><NorthernIreland>40000.00</NorthernIreland><RestOfUK>134200.00</RestOfUK>"
          "<Total>174200.00</Total></ChargeableProfits>",
          "<Indicators><PreCommencementAssets>yes</PreCommencementAssets></Indicators>"})
        EXPECT_NE(xml.find(split), std::string::npos) << split << "\n" << xml;
    EXPECT_EQ(xml.find("<LossesBroughtForward><NorthernIreland>"), std::string::npos);

    const Result filed = Ctax("run " + Q(dir_) + " --client NIACME --event 1005 --overwrite");
    EXPECT_EQ(filed.code, 1) << filed.out;
    EXPECT_NE(filed.err.find("not currently possible to file a CT600 with any Northern Ireland data entered"),
              std::string::npos)
        << filed.err;
}
