// Pages whose content the 2014 return holds in places of its own, keyed on the demo's ACME01 as a practitioner keys
// them and filed as a test return (`ctax run DIR --client ACME01 --event 1005`): the insurance declaration
// (CT600D), a tax avoidance scheme (CT600J, with the notice of box 65), a cross-border royalty (CT600H), the person
// a repayment is made to and the bank account it is paid into. Each return meets the return schema and the tax
// authority's business rules and states what was keyed; what the return could not carry is refused on its page,
// naming why; the printed pages show what the return states.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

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
    // Keys the script for ACME01; the run's result with the transcript's text in `out`.
    Result Key(const std::string& name, const std::string& script) {
        const fs::path s = Write(name + ".key", script);
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(s) + " --transcript " + Q(transcript));
        r.out = Slurp(transcript);
        return r;
    }
    // Makes ACME01's return and checks it as the tax authority would; the message's text.
    std::string FiledReturn() {
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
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
// naming what is missing, and the three together are filed.
TEST_F(SupplementaryPagesReturnRunTest, AStoppedRepaymentIsFiledWithItsSurrenderAndNotice) {
    const Result keyed = Key("surrender", "page 78\nset 1027 = 500\nok\nset 1024 = 1000\nok\ntick 1032\nok\nleave\n");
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


// The Northern Ireland answers of Company Information (the return's boxes 5 to 8) are keyed there and kept, and page
// 35 then opens without its reminder (without the trading activity it shows the reminder). The return takes them only
// for a period ending on or after 1 April 2050, when the Northern Ireland rate may apply (HMRC's rule 9102): ACME01's
// return is refused before it is made, naming why, and once they are unticked it is made and carries none.
const char* const kNorthernIrelandRefused = "Boxes 5, 6, 7 and 8 (Northern Ireland) can only be completed if the return "
                                            "period ends on or after 01/04/2050";

TEST_F(SupplementaryPagesReturnRunTest, TheNorthernIrelandAnswersOfCompanyInformationAreKept) {
    Result keyed = Key("ni", "menu 19000\nexpect form Company Information\ntick Northern Ireland trading activity\n"
                             "tick Northern Ireland SME\nok\nmenu 19000\n"
                             "expect field Northern Ireland trading activity = ticked\n"
                             "expect field Northern Ireland SME = ticked\n"
                             "expect field Northern Ireland employer = not ticked\ncancel\npage 35\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_EQ(keyed.out.find("NI Trading Activity must be selected"), std::string::npos) << keyed.out;
    const Result refused = Ctax("run " + Q(dir_) + " --client ACME01 --event 1005 --overwrite");
    EXPECT_EQ(refused.code, 1) << refused.out;
    EXPECT_NE(refused.err.find(kNorthernIrelandRefused), std::string::npos) << refused.err;

    keyed = Key("ni-off", "menu 19000\nuntick Northern Ireland trading activity\nuntick Northern Ireland SME\nok\n"
                          "page 35\nanswer OK\nleave\n");
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    EXPECT_NE(keyed.out.find("NI Trading Activity must be selected when completing the CT600(G)."), std::string::npos)
        << keyed.out;
    EXPECT_EQ(ElementText(FiledReturn(), "NItradingActivity"), "(none)");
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

}  // namespace
