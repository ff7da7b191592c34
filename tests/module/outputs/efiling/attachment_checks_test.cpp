// The checks of the electronic return's attachments: the schema patterns and taxonomy families, the iXBRL accounts
// and computation against the return (with the gateway's test reference), the accounts content check, the accounts
// production's bracket around every read, and the attachment rules at OK, on small documents made per case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "efiling_test_files.h"
#include "../../records/pages/pages_fixture.h"
#include "apperiods/BusinessAccountingPeriods.h"
#include "apperiods/HMRCCopyRecords.h"
#include "electronicreturn/AccountsProductionInterop.h"
#include "forms/format.h"
#include "helpers/kqini.h"
#include "outputs/computation_report/TodayDate.h"
#include "outputs/efiling/AttachmentValidation.h"
#include "outputs/efiling/ElectronicFilingServices.h"
#include "screens/efiling/IXBRLInterop.h"
#include "taxdata/LegislationDates.h"
#include "useragent/agents.h"

namespace {

namespace fs = std::filesystem;


// Turns a day number into the yyyy-mm-dd form that XBRL contexts use: the day number of 1 April
// 2016 becomes "2016-04-01". That is ten characters and a terminator, so the 16-byte buffer holds
// a date with a four-digit year.
std::string Iso(long day) {
    const civil::CivilDate d = civil::ToCivil(static_cast<std::int32_t>(day));
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// The two accounts schemas match only the accounts pattern and the two computation schemas below
// only the computation pattern, so passing one in place of the other is how a case makes an
// attachment of the wrong sort.
constexpr const char* kFRS102 = "http://xbrl.frc.org.uk/FRS-102/2014-09-01/FRS-102-2014-09-01.xsd";
constexpr const char* kUKGAAP = "http://www.xbrl.org/uk/gaap/core/2009-09-01/uk-gaap-full-2009-09-01.xsd";
constexpr const char* kComp2020 = "http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-2020.xsd";
constexpr const char* kCompNonDimensional =
    "http://www.hmrc.gov.uk/schemas/ct/comp/taxonomies/2013-07-21/ct-2013-07-21.xsd";

// A fact: its context ("d" the period, "s" the instant before its start, "e" the instant at its end), element and
// value.
struct Fact {
    // A plain pointer that the fact does not own; the facts in these tests give string literals,
    // which outlive the document being built. It must be one of the three context ids that
    // Document writes, or the fact refers to a context that is not there.
    const char* context;
    std::string element;
    std::string value;
};

// A small inline XBRL document of the period with the facts given.
std::string Document(const std::string& schema, long start, long end, const std::vector<Fact>& facts,
                     const std::string& head = "") {
    // The parts are joined as raw text with no escaping, so a schema, head or fact value holding
    // "&" or "<" would make the result ill-formed XML. Keep the values plain unless a case is
    // meant to be unreadable.
    std::string x =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:ix=\"http://www.xbrl.org/2013/inlineXBRL\" xmlns:xbrli=\"http://www.xbrl.org/2003/instance\" "
        "xmlns:link=\"http://www.xbrl.org/2003/linkbase\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:f=\"urn:facts\">\n<head><title>t</title>" +
        head + "</head><body><div style=\"display:none\"><ix:header><ix:hidden>";
    // The facts stand in the hidden part of the header, before the contexts they name, so a reader
    // can tell a fact's period only after it has gone on to the resources further down.
    for (const Fact& f : facts)
        x += "<ix:nonNumeric name=\"f:" + f.element + "\" contextRef=\"" + f.context + "\">" + f.value +
             "</ix:nonNumeric>";
    x += "</ix:hidden><ix:references><link:schemaRef xlink:type=\"simple\" xlink:href=\"" + schema +
         "\"/></ix:references><ix:resources>";
    const auto entity = "<xbrli:entity><xbrli:identifier scheme=\"x\">1</xbrli:identifier></xbrli:entity>";
    x += std::string("<xbrli:context id=\"d\">") + entity + "<xbrli:period><xbrli:startDate>" + Iso(start) +
         "</xbrli:startDate><xbrli:endDate>" + Iso(end) + "</xbrli:endDate></xbrli:period></xbrli:context>";
    // The opening instant is the day before the period starts, because an instant in XBRL stands
    // for the end of its day: a period from 2016-04-01 gets the instant 2016-03-31. The closing
    // instant needs no such shift and carries the end date itself.
    x += std::string("<xbrli:context id=\"s\">") + entity + "<xbrli:period><xbrli:instant>" + Iso(start - 1) +
         "</xbrli:instant></xbrli:period></xbrli:context>";
    x += std::string("<xbrli:context id=\"e\">") + entity + "<xbrli:period><xbrli:instant>" + Iso(end) +
         "</xbrli:instant></xbrli:period></xbrli:context>";
    return x + "</ix:resources></ix:header></div><p>Document</p></body></html>\n";
}

// ---- What is known without a document ----------------------------------------------------------------------------

TEST(AttachmentPatterns, SchemaReferencesOfAccountsAndComputations) {
    // These are compared with regex_match, which must cover the whole string. That is why a known
    // schema address with other text in front of it is expected to fail, where a search would have
    // found it.
    const std::regex accounts(AccountsSchemaPattern());
    const std::regex computation(ComputationSchemaPattern());
    // Each reference states its expected result for both patterns, so a case also shows that the
    // other pattern does not take it. Near misses sit beside good ones: a month of one digit,
    // "frs-103" for "frs-102", and a computation schema ending in "20" instead of "2020".
    const struct {
        const char* reference;
        bool accounts, computation;
    } cases[] = {
        {kFRS102, true, false},
        {"https://xbrl.frc.org.uk/FRS-101/2019-01-01/FRS-101-2019-01-01.xsd", true, false},
        {kUKGAAP, true, false},
        {"http://www.hmrc.gov.uk/schemas/ct/combined/2019-01-01/dpl-2019-frs-102-2019-v1.0.12.xsd", true, false},
        {"http://www.hmrc.gov.uk/schemas/ct/combined/2019-01-01/dpl-2019-frs-103-2019-v1.0.12.xsd", false, false},
        {"http://www.hmrc.gov.uk/schemas/ct/dpl/2012-10-01/dpl-gaap-main-2012-10-01.xsd", true, false},
        {"http://xbrl.frc.org.uk/char/2019-01-01/char-2019-01-01.xsd", true, false},
        {"http://xbrl.frcXorg.uk/FRS-102/2014-09-01/FRS-102-2014-09-01.xsd", false, false},  // dots are literal
        {"http://xbrl.frc.org.uk/FRS-102/2014-9-01/FRS-102-2014-09-01.xsd", false, false},   // a date of 4-2-2
        {"http://evil.example/http://xbrl.frc.org.uk/FRS-102/2014-09-01/FRS-102-2014-09-01.xsd", false, false},
        {kComp2020, false, true},
        {kCompNonDimensional, false, true},
        {"http://www.hmrc.gov.uk/schemas/ct/comp/2014-10-01/ct-2014-10-01.xsd", false, true},
        {"http://www.hmrc.gov.uk/schemas/ct/comp/2020-04-01/ct-comp-20.xsd", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        EXPECT_EQ(std::regex_match(std::string(c.reference), accounts), c.accounts);
        EXPECT_EQ(std::regex_match(std::string(c.reference), computation), c.computation);
    }
}

// The first table fixes which family a schema address belongs to, and the second which spellings
// of a date are read. In both, input that is not understood has a definite result, NotRecognised
// or day 0, and not an error.
TEST(AttachmentPatterns, TaxonomyFamiliesAndFactDates) {
    // The word "char" alone does not decide the family: the combined 2018 schema with "char-2018"
    // in its name is expected as FRS, while the char schema on the FRC address is FRSCharities and
    // the 2009 one is UKCharities.
    const struct {
        const char* taxonomy;
        AccountsTaxonomyFamily family;
    } families[] = {
        {"", AccountsTaxonomyFamily_NotRecognised},
        {kUKGAAP, AccountsTaxonomyFamily_UKGAAP},
        {"http://www.hmrc.gov.uk/schemas/ct/combined/2012-10-01/full-ifrs-dpl-2012-10-01.xsd", AccountsTaxonomyFamily_UKIFRS},
        {"http://www.xbrl.org/uk/char/core/2009-09-01/uk-char-full-2009-09-01.xsd", AccountsTaxonomyFamily_UKCharities},
        {kFRS102, AccountsTaxonomyFamily_FRS},
        {"http://www.hmrc.gov.uk/schemas/ct/combined/2018-01-01/dpl-2018-char-2018-v1.0.0.xsd",
         AccountsTaxonomyFamily_FRS},
        {"http://xbrl.frc.org.uk/char/2019-01-01/char-2019-01-01.xsd", AccountsTaxonomyFamily_FRSCharities},
        {"http://example.com/other.xsd", AccountsTaxonomyFamily_NotRecognised},
    };
    for (const auto& f : families) EXPECT_EQ(AccountsTaxonomyFamilyOf(f.taxonomy), f.family) << f.taxonomy;

    // Day 0 means that no date could be read. Blanks round the text and a time after the date are
    // tolerated, but 29/02/2023 is refused because 2023 is no leap year, month 13 is refused, and
    // so is a year of two digits as in 31/03/24.
    const struct {
        const char* text;
        long day;
    } dates[] = {
        {"2024-03-31", civil::DayNumber(2024, 3, 31)}, {"31/03/2024", civil::DayNumber(2024, 3, 31)},
        {"1.4.2023", civil::DayNumber(2023, 4, 1)},    {"1 April 2023", civil::DayNumber(2023, 4, 1)},
        {" 29 Feb 2024 ", civil::DayNumber(2024, 2, 29)}, {"2024-03-31T00:00:00", civil::DayNumber(2024, 3, 31)},
        {"29/02/2023", 0}, {"2024-13-01", 0}, {"", 0}, {"yesterday", 0}, {"31/03/24", 0},
    };
    for (const auto& d : dates) EXPECT_EQ(ParseFactDate(d.text), d.day) << d.text;
}

// ---- The checks on the form ----------------------------------------------------------------------------------------

class AttachmentChecksTest : public PagesFixture {
protected:
    // The base class is set up first because the data folder and the client files come from it.
    // Today's date is a global, so its old value is kept before it is fixed at 1 June 2017, which
    // makes date-dependent rules give the same result on each run.
    void SetUp() override {
        PagesFixture::SetUp();
        saved_today_ = g_TodayDate;
        g_TodayDate = Day(2017, 6, 1);
        ua::SetAgent(&agent_);
        // The record of accounts production calls is reached through free functions and not
        // through the fixture, so it is emptied here to keep calls of an earlier test out of this
        // one's expectations.
        ClearAccountsProductionCalls();
        folder_ = fs::path(kq::GetDataFolder()) / "docs";
        fs::create_directories(folder_);
    }
    // The global date goes back before the base class tears down, so a test that moves it, as the
    // PDF computation test does, does not pass its date on to the tests after it.
    void TearDown() override {
        g_TodayDate = saved_today_;
        PagesFixture::TearDown();
    }
    // The client's period (one CTAP of 2016-17, or 18 months from 1 April 2016 in two) with its company's details on
    // each return record.
    void Load(bool twoCTAPs = false) {
        // The weights split the period between the CTAPs: of the 18 months from 1 April 2016,
        // twelve are 0.67 and the remaining six 0.33. With one CTAP the period ends on 31 March
        // 2017 and the single weight is 1.0.
        LoadComputationClient(Day(2016, 4, 1), twoCTAPs ? Day(2017, 9, 30) : Day(2017, 3, 31),
                              twoCTAPs ? std::initializer_list<double>{0.67, 0.33} : std::initializer_list<double>{1.0});
        WithoutPostings();
        OpenModuleFiles();
        g_CurrentCTAPCode = 6;
        g_ComputeCTAPCode = 6;
        // Codes 6 and 7 are the first and second CTAP. With a single CTAP there may be no record
        // for 7, so a null result is passed over instead of being filled in.
        for (std::int32_t code : {6, 7}) {
            CT600Struct* r = GetCT600StructForCTAP(code);
            if (r == nullptr) continue;
            CT600CompanyInformation& c = r->company_information;
            std::strcpy(c.company_name, "Acme Widgets Limited");
            // These details are the other half of the facts built below: this number is the one
            // Accounts writes as its first fact, and the name is the same in both. Change one side
            // alone and the cases called "matching" stop matching.
            std::strcpy(c.registration_number, "08123456");
            std::strcpy(c.tax_office_prefix, "123");
            // District and reference are joined for the comparison: "12345" and "67890" make
            // 1234567890, the reference that the matching computations carry. The prefix "123" is
            // kept apart and is what the separate district fact of a non-dimensional computation
            // is compared with.
            std::strcpy(c.tax_district, "12345");
            std::strcpy(c.tax_reference, "67890");
        }
    }
    // Makes a new options object with the twelve-month period of Load(), so it suits the tests
    // that load one CTAP. The caller owns it, and the cases that ask for a new one each time carry
    // no state of the object from one document to the next.
    std::unique_ptr<CElectronicTaxReturnOptions> Options(CTAPNo ctap = CTAPNo(1)) {
        auto options = std::make_unique<CElectronicTaxReturnOptions>(g_CTaxCurrency.client_ref, Day(2016, 4, 1),
                                                                     Day(2017, 3, 31));
        options->Model().SetCTAPNo(ctap);
        return options;
    }
    // A file of the same name is written over, which the tables rely on when each case reuses one
    // name. The content is written before the path is returned, so the path can go straight to a
    // check.
    fs::path File(const std::string& name, const std::string& content) const {
        efilingtest::WriteText(folder_ / name, content);
        return folder_ / name;
    }
    // Accounts of the period with every fact an FRS document needs; `change` alters them first.
    std::string Accounts(long start, long end, const std::function<void(std::vector<Fact>&)>& change = {},
                         const std::string& schema = kFRS102, const std::string& head = "") {
        // The registration number must stay first, since cases alter it as f[0]. Director,
        // dormancy and trading facts appear under two element names each, so one list serves FRS
        // and UK GAAP schemas. Taking out EntityDormantTruefalse still gives a finding for FRS
        // although EntityDormant remains.
        std::vector<Fact> facts = {
            {"d", "UKCompaniesHouseRegisteredNumber", "08123456"},
            {"d", "EntityCurrentLegalOrRegisteredName", "Acme Widgets Limited"},
            {"d", "StartDateForPeriodCoveredByReport", Iso(start)},
            {"d", "EndDateForPeriodCoveredByReport", Iso(end)},
            {"e", "BalanceSheetDate", Iso(end)},
            {"d", "DirectorSigningFinancialStatements", "A Director"},
            {"d", "EntityDormantTruefalse", "false"},
            {"d", "EntityTradingStatus", "trading"},
            {"d", "DateApprovalAccounts", "2017-05-01"},
            {"d", "NameDirectorSigningAccounts", "A Director"},
            {"d", "EntityDormant", "false"},
            {"d", "EntityTrading", "true"},
        };
        // An empty std::function tests false and would throw if called, so accounts without
        // alterations skip this step. The change works on the list before the text is built, which
        // lets a case drop a fact as well as alter one.
        if (change) change(facts);
        return Document(schema, start, end, facts, head);
    }
    // A computation of the CTAP in a dimensional taxonomy (or the earlier non-dimensional one).
    std::string Computation(const std::string& reference, long start = Day(2016, 4, 1), long end = Day(2017, 3, 31),
                            bool nonDimensional = false, const std::string& district = "123") {
        // The earlier taxonomy has element names of its own and holds the tax district as a
        // separate fact. It has no partner fact here, which is why a document of another period
        // passes in this form when the return says that the computation is for a different period.
        if (nonDimensional)
            return Document(kCompNonDimensional, start, end,
                            {{"s", "DescriptorCompanyName", "Acme Widgets Limited"},
                             {"s", "DescriptorTaxDistrict", district},
                             {"s", "DescriptorTaxReference", reference},
                             {"s", "DescriptorStartOfPeriodForWhichReturnRequired", fp::FormatDate(start)},
                             {"e", "DescriptorEndOfPeriodForWhichReturnRequired", fp::FormatDate(end)}});
        // The district parameter has no effect on this form, as there is no district fact in it.
        // The start date is a fact in the opening instant, so for 1 April 2016 the value is that
        // day while its context is dated 31 March 2016.
        return Document(kComp2020, start, end,
                        {{"s", "CompanyName", "Acme Widgets Limited"},
                         {"s", "TaxReference", reference},
                         {"s", "StartOfPeriodCoveredByReturn", fp::FormatDate(start)},
                         {"e", "EndOfPeriodCoveredByReturn", fp::FormatDate(end)},
                         {"d", "CompanyIsAPartnerInAFirm", "false"}});
    }
    // Returns what was added to the transcript since the last call and moves the mark to its end.
    // Tests call it once just before the step they examine, dropping the result, so that text from
    // earlier steps cannot satisfy or spoil an expectation.
    std::string Said() {
        const std::string t = agent_.transcript().Text().substr(mark_);
        mark_ = agent_.transcript().Text().size();
        return t;
    }

    ua::ScriptAgent agent_;
    // An offset into the transcript of agent_. It relies on that text not getting shorter, because
    // substr throws when the start lies beyond the end.
    std::size_t mark_ = 0;
    long saved_today_ = 0;
    fs::path folder_;
};

// A PDF passes all three checks at once, and no accounts file is opened for it.
TEST_F(AttachmentChecksTest, APdfPassesEveryCheckWithoutDecrypt) {
    Load();
    auto options = Options();
    // The header line alone is enough for these three checks. The tests of the attachment rules
    // need a whole document and build it with ValidPdf.
    const std::string pdf = File("accounts.pdf", "%PDF-1.4\n").string();
    EXPECT_TRUE(options->ValidateAccountsAttachment(pdf));
    EXPECT_TRUE(options->ValidateComputationAttachment(pdf));
    EXPECT_TRUE(options->CheckAccountsContent(pdf));
    EXPECT_TRUE(AccountsProductionCalls().empty());
    // The transcript writes "box" for each message box it records, so the absence of the word
    // stands for "nobody was asked or told anything". The other tests use the same sign.
    EXPECT_EQ(Said().find("box"), std::string::npos);
}

TEST_F(AttachmentChecksTest, AccountsAgainstTheReturn) {
    Load();
    const long start = Day(2016, 4, 1);
    const long end = Day(2017, 3, 31);
    // The periods are chosen for their lengths as well as their starts. Those from 1 March 2016
    // last twelve months and raise the start question, while the one from 1 October 2015 to 31
    // March 2017 lasts 18 months and passes with no question. The limit of 6 April 2008 is tried
    // from the day before it.
    const struct {
        const char* what;
        std::string document;
        const char* answer;  // to the period-start question
        bool passes;
        const char* said;  // a text the person is shown; empty for nothing
    } cases[] = {
        {"matching", Accounts(start, end), "", true, ""},
        {"a computation taxonomy", Accounts(start, end, {}, kComp2020), "", false,
         "is written against the taxonomy schema http://www.hmrc.gov.uk/schemas/ct/comp"},
        {"not XHTML", "Dear HMRC, these are our accounts.\n", "", false, "cannot be read as XHTML"},
        {"another registration number",
         Accounts(start, end, [](std::vector<Fact>& f) { f[0].value = "99999999"; }), "", false,
         "on the accounts submitted match the CT600;\n\nCompany Registration Number\n"},
        {"starting before 6 April 2008", Accounts(Day(2008, 4, 5), Day(2009, 4, 4)), "", false,
         "iXBRL accounts cannot be attached for accounting periods starting before 06/04/2008"},
        {"another start, not going on", Accounts(Day(2016, 3, 1), Day(2017, 2, 28)), "answer No\n", false,
         "The Period Start in the iXBRL document does not match the CT600 Period Start"},
        {"another start, going on", Accounts(Day(2016, 3, 1), Day(2017, 2, 28)), "answer Yes\n", true,
         "The Period Start in the iXBRL document does not match the CT600 Period Start"},
        {"18 months, not compared", Accounts(Day(2015, 10, 1), end), "", true, ""},
        {"a start the return does not match and another number, going on",
         Accounts(Day(2016, 3, 1), Day(2017, 2, 28), [](std::vector<Fact>& f) { f[0].value = "1"; }),
         "answer Yes\n", false, "Company Registration Number"},
    };
    // Answering Yes to the start question does not end the checking: in the last case the
    // registration number "1" is still compared with 08123456 and the accounts are refused for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = Options();
        agent_.LoadText(c.answer, "answers");
        const fs::path file = File("accounts.xhtml", c.document);
        Said();
        EXPECT_EQ(options->ValidateAccountsAttachment(file.string()), c.passes);
        const std::string t = Said();
        // An empty text demands that no box was shown at all. Otherwise the text is looked for
        // whether the case passes or not, since a start that differs is questioned even when the
        // person goes on.
        if (*c.said == '\0') {
            EXPECT_EQ(t.find("box"), std::string::npos) << t;
        } else {
            EXPECT_NE(t.find(c.said), std::string::npos) << t;
        }
    }
}

TEST_F(AttachmentChecksTest, ComputationAgainstTheReturn) {
    Load();
    // A differing computation is told through a list of items, so a case names each item it
    // expects and in which order. The document of the year before gives two, the start date and
    // then the end date. The flag for a different period lifts the date comparison but not the
    // partner test.
    const struct {
        const char* what;
        std::string document;
        bool differentPeriod;
        bool passes;
        std::vector<const char*> items;  // the items named as not matching
    } cases[] = {
        {"matching", Computation("1234567890"), false, true, {}},
        {"another company's tax reference", Computation("9876543210"), false, false,
         {"Unique Tax Reference (UTR)\n"}},
        {"another period", Computation("1234567890", Day(2015, 4, 1), Day(2016, 3, 31)), false, false,
         {"Return Period Start Date\n", "Return Period End Date\n"}},
        {"another period, said to be for a different period",
         Computation("1234567890", Day(2015, 4, 1), Day(2016, 3, 31), true), true, true, {}},
        {"the partner fact is tested for the CTAP whatever the period",
         Computation("1234567890", Day(2015, 4, 1), Day(2016, 3, 31)), true, false,
         {"Company Is A Partner In A Firm\n"}},
        {"non-dimensional, district 000", Computation("1234567890", Day(2016, 4, 1), Day(2017, 3, 31), true, "000"),
         false, true, {}},
        {"non-dimensional, another district", Computation("1234567890", Day(2016, 4, 1), Day(2017, 3, 31), true, "456"),
         false, false, {"Tax District\n"}},
        {"no partner fact", [&] {
             // Both names are 24 characters long, so the replacement changes the element name and
             // nothing else in the document. The name occurs once, in the opening tag, and replace
             // would throw if find had not found it.
             std::string d = Computation("1234567890");
             d.replace(d.find("CompanyIsAPartnerInAFirm"), 24, "CompanyIsSomethingElse00");
             return d;
         }(),
         false, false, {"Company Is A Partner In A Firm\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag lives in the return record, which outlasts the case, so it is written both ways
        // and not just set when needed. The last case leaves it at 0, and the check after the loop
        // depends on that.
        GetCT600StructForCTAP(6)->summary.computation_for_different_period = c.differentPeriod ? 1 : 0;
        auto options = Options();
        const fs::path file = File("computation.xhtml", c.document);
        Said();
        EXPECT_EQ(options->ValidateComputationAttachment(file.string()), c.passes);
        // The gateway test settings are not in force here, so no result, pass or refusal, may be
        // marked as checked against the test reference.
        EXPECT_FALSE(options->CheckedAgainstGatewayTestReference());
        const std::string t = Said();
        if (c.items.empty()) {
            EXPECT_EQ(t.find("box"), std::string::npos) << t;
            continue;
        }
        const std::string header =
            "Please ensure the following item(s) on the computation submitted match the CT600\n\n";
        const std::size_t list = t.find(header);
        // An assertion that ends the test, because without the header the position worked out from
        // it below would point at unrelated text.
        ASSERT_NE(list, std::string::npos) << t;
        std::string expected;
        for (const char* item : c.items) expected += item;
        // The items must follow the header at once and in this order. For the document of the year
        // before, expected is "Return Period Start Date\nReturn Period End Date\n", and exactly
        // that many characters after the header are compared.
        EXPECT_EQ(t.compare(list + header.size(), expected.size(), expected), 0) << t;
    }
    // The other company's computation names both references.
    auto options = Options();
    const fs::path other = File("other.xhtml", Computation("9876543210"));
    Said();
    EXPECT_FALSE(options->ValidateComputationAttachment(other.string()));
    const std::string t = Said();
    EXPECT_NE(t.find("The computation's tax reference: 9876543210"), std::string::npos) << t;
    EXPECT_NE(t.find("The return's tax reference: 1234567890"), std::string::npos) << t;
    EXPECT_NE(t.find("Invalid iXBRL Computation Attached"), std::string::npos) << t;
}

// With the gateway's test settings the test reference is expected instead of the return's: a computation of any
// client carrying it passes, the status line says so, and the return so checked can only be a test.
TEST_F(AttachmentChecksTest, TheGatewayTestReferenceReplacesTheReturnsOnlyUnderGatewayTest) {
    Load();
    // This reference is not the return's 1234567890, so a pass below can come only from the test
    // reference in the settings. The same file serves each case, and only the settings change.
    const fs::path other = File("other.xhtml", Computation("9876543210"));
    const struct {
        const char* what;
        const char* gateway;
        const char* utr;
        bool passes;
    } cases[] = {
        {"test settings, the computation's reference", "1", "9876543210", true},
        {"test settings, another reference", "1", "1111111111", false},
        {"test settings, a reference that is not ten digits", "1", "98765", false},
        {"live settings", "0", "9876543210", false},
    };
    // Both settings are written before the options object is made, and a new object is made for
    // each case, so no case works with the settings of the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kq::IniSetString("CTAX", "GATEWAYTEST", c.gateway));
        ASSERT_TRUE(kq::IniSetString("CTAX", "XML_UTR", c.utr));
        auto options = Options();
        Said();
        EXPECT_EQ(options->ValidateComputationAttachment(other.string()), c.passes);
        // The mark that the return can only be a test is expected exactly when the computation
        // passes. A refusal under test settings does not set it.
        EXPECT_EQ(options->CheckedAgainstGatewayTestReference(), c.passes);
        const std::string t = Said();
        // The status line depends on the settings and not on the outcome. With 1111111111 the
        // computation is refused but the line is there, because the setting is on and the
        // reference has ten digits; with 98765 the setting is on but the line is missing.
        EXPECT_EQ(t.find("Gateway test settings in force") != std::string::npos, std::string(c.gateway) == "1" &&
                                                                                      std::strlen(c.utr) == 10)
            << t;
    }
    // Turned off again because the setting is stored outside the fixture and the ordinary
    // comparison with the return needs it off. XML_UTR keeps its last value, which has no effect
    // while the setting is "0".
    ASSERT_TRUE(kq::IniSetString("CTAX", "GATEWAYTEST", "0"));
}

// Every check opens a stored accounts file and stores it again on every way out, a failed sanity check too; a
// library that is not there leaves the file as it is.
TEST_F(AttachmentChecksTest, TheAccountsProductionBracketClosesOnEveryWayOut) {
    Load();
    auto options = Options();
    const struct {
        const char* what;
        std::string document;
        // The entry point is part of the case, so one loop puts all three checks through the same
        // expectations about opening and storing the file.
        std::function<bool(CElectronicTaxReturnOptions&, const std::string&)> check;
        bool passes;
    } cases[] = {
        {"accounts that pass", Accounts(Day(2016, 4, 1), Day(2017, 3, 31)),
         [](CElectronicTaxReturnOptions& o, const std::string& p) { return o.ValidateAccountsAttachment(p); }, true},
        {"a failed sanity check", Accounts(Day(2016, 4, 1), Day(2017, 3, 31), {}, "http://example.com/x.xsd"),
         [](CElectronicTaxReturnOptions& o, const std::string& p) { return o.ValidateAccountsAttachment(p); }, false},
        {"a computation refused", Computation("9876543210"),
         [](CElectronicTaxReturnOptions& o, const std::string& p) { return o.ValidateComputationAttachment(p); },
         false},
        {"the content check", Accounts(Day(2016, 4, 1), Day(2017, 3, 31)),
         [](CElectronicTaxReturnOptions& o, const std::string& p) { return o.CheckAccountsContent(p); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = File("stored.xhtml", c.document);
        // The file is written plain, then turned into its stored form in place. The bytes are read
        // after that step, because it is the stored form that must come back, not the document as
        // written.
        ASSERT_TRUE(StoreAsAccountsProductionFile(file.string()));
        const std::string stored = efilingtest::ReadText(file);
        // Cleared after the storing, so that the list holds only what the check itself calls.
        ClearAccountsProductionCalls();
        EXPECT_EQ(c.check(*options, file.string()), c.passes);
        const std::vector<std::string> calls = AccountsProductionCalls();
        // Must end the test when the list is empty, since front() and back() on an empty vector
        // are undefined.
        ASSERT_FALSE(calls.empty());
        // The opening has to be the first call and the storing the last, each with this file's
        // path. Calls in between are left open, so a check may do more inside the bracket without
        // failing here.
        EXPECT_EQ(calls.front(), "Decrypt " + file.string());
        EXPECT_EQ(calls.back(), "Encrypt " + file.string());
        EXPECT_EQ(efilingtest::ReadText(file), stored);  // back in its stored form, byte for byte
    }
    // Without the library nothing is opened: the stored file reads as no document.
    const fs::path file = File("stored.xhtml", Accounts(Day(2016, 4, 1), Day(2017, 3, 31)));
    ASSERT_TRUE(StoreAsAccountsProductionFile(file.string()));
    ClearAccountsProductionCalls();
    {
        // The bracket does its closing work in its destructor. The inner block ends its life
        // before the calls are examined, so the expectation below covers both the opening and the
        // closing.
        const ixbrl::AccountsFileBracket bracket(file.string(), "NoSuch.Interop.dll");
        EXPECT_TRUE(IsAccountsProductionStoredFile(file.string()));
    }
    EXPECT_TRUE(AccountsProductionCalls().empty());
    // An external file is read as it is and left as it was.
    const fs::path plain = File("plain.xhtml", Accounts(Day(2016, 4, 1), Day(2017, 3, 31)));
    // The content is taken before the check so that a bracket which rewrote a plain file, even
    // into something still readable, would show as a difference.
    const std::string before = efilingtest::ReadText(plain);
    EXPECT_TRUE(options->ValidateAccountsAttachment(plain.string()));
    EXPECT_EQ(efilingtest::ReadText(plain), before);
}

TEST_F(AttachmentChecksTest, AccountsContentByTaxonomyFamily) {
    Load();
    // Builds a change for Accounts that removes one element. The inner function copies the pointer
    // because it is called after this one has returned; the names given are literals, so the
    // pointer stays good.
    const auto without = [](const char* element) {
        return [element](std::vector<Fact>& facts) {
            std::erase_if(facts, [&](const Fact& f) { return f.element == element; });
        };
    };
    // The UK GAAP cases stand on either side of a limit: a period from 31 December 2015 gives no
    // finding, and one from 1 January 2016 gives 12. Neither error marker nor findings follow from
    // the other: the marked accounts are cancelled with an empty list, and the cases with findings
    // have no marker question.
    const struct {
        const char* what;
        std::string document;
        const char* answer;
        bool passes;
        // Numeric values of AccountsContentFinding, converted below. From the cases, a missing
        // name, start date and director give 0, 1 and 6, and a missing dormant indicator in FRS
        // accounts gives 7.
        std::vector<int> findings;  // the messages listed, in order
        bool marker;                // the accounts production's error question
    } cases[] = {
        {"complete FRS accounts", Accounts(Day(2016, 4, 1), Day(2017, 3, 31)), "", true, {}, false},
        {"FRS without the dormant indicator, cancelled",
         Accounts(Day(2016, 4, 1), Day(2017, 3, 31), without("EntityDormantTruefalse")), "answer Cancel\n", false,
         {7}, false},
        {"the same, going on", Accounts(Day(2016, 4, 1), Day(2017, 3, 31), without("EntityDormantTruefalse")),
         "answer Continue\n", true, {7}, false},
        {"no name, start or director", Accounts(Day(2016, 4, 1), Day(2017, 3, 31), [](std::vector<Fact>& f) {
             std::erase_if(f, [](const Fact& x) {
                 return x.element == "EntityCurrentLegalOrRegisteredName" ||
                        x.element == "StartDateForPeriodCoveredByReport" ||
                        x.element == "DirectorSigningFinancialStatements";
             });
         }),
         "answer Cancel\n", false, {0, 1, 6}, false},
        {"UK GAAP from 31 December 2015", Accounts(Day(2015, 12, 31), Day(2016, 12, 30), {}, kUKGAAP), "", true, {},
         false},
        {"UK GAAP from 1 January 2016", Accounts(Day(2016, 1, 1), Day(2016, 12, 31), {}, kUKGAAP), "answer Continue\n",
         true, {12}, false},
        {"marked with errors, cancelled",
         Accounts(Day(2016, 4, 1), Day(2017, 3, 31), {}, kFRS102,
                  "<meta name=\"AccountsContainsErrorsLikelyToCauseRejection\" content=\"y\"/>"),
         "answer Cancel\n", false, {}, true},
        {"an unrecognised family asks only the common facts",
         Accounts(Day(2016, 4, 1), Day(2017, 3, 31), without("EntityTradingStatus"), "http://example.com/x.xsd"), "",
         true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto options = Options();
        agent_.LoadText(c.answer, "answers");
        const fs::path file = File("accounts.xhtml", c.document);
        Said();
        EXPECT_EQ(options->CheckAccountsContent(file.string()), c.passes);
        const std::string t = Said();
        // The validation box must appear exactly when findings are expected, so accounts without
        // any are also shown to raise no empty list.
        EXPECT_EQ(t.find("Internet Filing Validation") != std::string::npos, !c.findings.empty()) << t;
        EXPECT_EQ(t.find("generated via ORBA Ruvizevo Duzedorada with ERRORS") != std::string::npos, c.marker) << t;
        if (c.findings.empty()) continue;
        std::vector<AccountsContentFinding> findings;
        for (int f : c.findings) findings.push_back(static_cast<AccountsContentFinding>(f));
        // The transcript shows the text as it was shown: compare its list of messages.
        std::string list;
        // Rebuilds the list as the message lays it out, one "- " entry and a blank line for each
        // finding, in the order of the case.
        for (AccountsContentFinding f : findings) list += std::string("- ") + AccountsContentFindingText(f) + "\n\n";
        // Only the first 60 characters are looked for in the transcript, enough to place the start
        // of the list. The complete list with its order is compared on the next line, against the
        // function that makes the message.
        EXPECT_NE(t.find(list.substr(0, 60)), std::string::npos) << t;
        EXPECT_NE(AccountsContentFindingsText(findings).find(list), std::string::npos);
        // The other findings must not be mentioned, and a prefix of 70 characters stands for each.
        // A number with an empty text is passed over, because searching for an empty string
        // succeeds at position 0 and would look like a message that was shown.
        for (int other = 0; other <= 12; ++other) {
            if (std::find(c.findings.begin(), c.findings.end(), other) != c.findings.end()) continue;
            const char* text = AccountsContentFindingText(static_cast<AccountsContentFinding>(other));
            if (*text != '\0') {
                EXPECT_EQ(t.find(std::string(text).substr(0, 70)), std::string::npos) << other;
            }
        }
    }
}

// ---- The attachment rules at OK -------------------------------------------------------------------------------------

// A keying script with a look at the options form the first time it waits.
class LookingAgent : public ua::ScriptAgent {
public:
    std::function<void()> look;
    int at = 1;  // the wait of the options form at which the look runs
    ua::Action NextFormAction(const ua::FormView& form) override {
        // The count goes down only while a look is waiting and only for the options form, so waits
        // of other forms, such as a warning opened meanwhile, do not use it up. With 2, the first
        // wait goes to the script and the look runs at the second.
        if (form.title == "Electronic Tax Return Options" && look && --at == 0) {
            // The function is moved out and the member emptied before the call, because the look
            // can itself open forms that come back through this method. A look still in place
            // could then be reached again.
            auto call = std::move(look);
            look = nullptr;
            call();
        }
        return ScriptAgent::NextFormAction(form);
    }
};

// Works on the open options form instead of on a bare object. Run opens the form, a script gives
// the keys, and a function given by the test runs while the form waits, sets the file and calls
// the rules as OK would find them.
class AttachmentRulesTest : public AttachmentChecksTest {
protected:
    void SetUp() override {
        AttachmentChecksTest::SetUp();
        // Created only when it is not already in the database folder, so an existing file is kept
        // as it is.
        if (!fs::exists(fs::path(GetDBPath()) / "DVAR1005.KQL")) {
            ASSERT_EQ(recordstore::CreateKnownFile(GetDBPath(), "DVAR1005.KQL", owner, false), kBsOk);
        }
        ASSERT_EQ(WriteClientDatabaseRecord("ACME01", kClient, 1, 0), kBsOk);
        // Takes the place of the agent that the base class set up. What is shown in these tests
        // therefore lands in the transcript of looking_, and Said(), which reads agent_, is of no
        // use here.
        ua::SetAgent(&looking_);
    }
    // Runs the options form of the CTAP with the keys; `look` runs once the keys before it are done, with the form.
    std::string Run(const std::string& keys, CTAPNo ctap, const std::function<void(CElectronicTaxReturnOptions&)>& look,
                    long periodEnd) {
        // Saves the summary of each return that exists, so that changes a test made only in memory
        // are there when the form opens and reads them. With one CTAP the second record can be
        // missing and is skipped.
        for (std::int32_t code : {6, 7})
            if (GetCT600StructForCTAP(code) != nullptr) {
                EXPECT_TRUE(WriteSummary(code));
            }
        looking_.LoadText(keys, "keys");
        const std::size_t mark = looking_.transcript().Text().size();
        CElectronicTaxReturnOptions options(g_CTaxCurrency.client_ref, Day(2016, 4, 1), periodEnd);
        // The stored function refers to options and look by reference. Both live until OpenForm
        // returns, which is the time in which it is meant to run.
        if (look) looking_.look = [&] { look(options); };
        // Set anew for each run, because the agent counts this number down and it stands at 0
        // after a look has run.
        looking_.at = look_at_;
        options.OpenForm(ctap);
        return looking_.transcript().Text().substr(mark);
    }
    static void Summary(std::int32_t code, std::uint16_t accounts, std::uint16_t computation) {
        // The record must exist, as it is used without a test for null: code 7 needs Load(true). A
        // document that is not attached gets a reason, 4, and an attached one gets 0, so
        // attachment and reason do not contradict each other.
        CT600Summary& s = GetCT600StructForCTAP(code)->summary;
        s.accounts_for_return_period = accounts;
        s.no_accounts_reason = accounts != 0 ? 0 : 4;
        s.computation_for_return_period = computation;
        s.no_computation_reason = computation != 0 ? 0 : 4;
        EXPECT_TRUE(WriteSummary(code));  // the form reads the page back when it opens
    }
    // Packs kind and format into one number for easy comparison: kind times ten plus format. In
    // the tests below a PDF computation reads as 10 and an iXBRL computation as 11, and an empty
    // list means nothing was attached.
    static std::vector<std::int32_t> Kinds(CElectronicTaxReturnOptions& o) {
        std::vector<std::int32_t> kinds;
        for (const AttachmentRecord& a : o.Model().GetAttachments()) kinds.push_back(a.kind * 10 + a.format);
        return kinds;
    }

    LookingAgent looking_;
    int look_at_ = 1;
};

// A small PDF that the PDF check takes: header, one object, cross-reference table, trailer.
std::string ValidPdf() {
    // Offsets are measured from the text as it grows, so a changed line moves them along with it.
    // The header takes 9 bytes and the object 36, giving an object offset of 9 and a
    // cross-reference table at 45.
    std::string pdf = "%PDF-1.4\n";
    const std::size_t object = pdf.size();
    pdf += "1 0 obj\n<< /Type /Catalog >>\nendobj\n";
    const std::size_t xref = pdf.size();
    char offsets[64];
    // A cross-reference entry must be exactly 20 bytes: ten digits, a blank, five digits, a blank,
    // the letter, a blank and the line end. The blank before the line end is part of that length.
    std::snprintf(offsets, sizeof offsets, "%010zu 00000 n \n", object);
    pdf += "xref\n0 2\n0000000000 65535 f \n" + std::string(offsets) + "trailer\n<< /Size 2 /Root 1 0 R >>\n";
    return pdf + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// Sets a file field without going through the file dialog. The field number must be that of a file
// name field on this form, since the cast gives null for another sort of field and the result is
// used at once.
void SetFile(CElectronicTaxReturnOptions& o, long field, const std::string& path) {
    dynamic_cast<fp_FILENAME_FIELD*>(o.find_field(field))->set(path);
}

// Accounts that are neither PDF nor iXBRL, keyed and confirmed: the rule's message, the form stays open and nothing
// is generated.
TEST_F(AttachmentRulesTest, AccountsOfNoValidTypeAreRefusedWithTheRulesWords) {
    Load();
    Summary(6, 1, 0);
    // The starting values are the opposite of what is expected, true and a list with one entry. If
    // the form never reached the look, both expectations would fail and not pass by accident.
    bool passed = true;
    std::vector<std::int32_t> kinds{-1};
    std::string during;
    const std::string t = Run("tick 1179\ncancel\nanswer Yes\n", CTAPNo(1),
                              [&](CElectronicTaxReturnOptions& o) {
                                  SetFile(o, kOptionsAccountsFile, "a.xml");  // as a choice elsewhere leaves it
                                  o.BuildReturnName();
                                  o.ResetAttachments();
                                  // The mark is taken after the file is set and the attachments
                                  // reset, so that `during` holds only what CheckAttachments
                                  // itself showed.
                                  const std::size_t mark = looking_.transcript().Text().size();
                                  passed = o.CheckAttachments();
                                  kinds = Kinds(o);
                                  during = looking_.transcript().Text().substr(mark);
                              },
                              Day(2017, 3, 31));
    EXPECT_FALSE(passed);
    EXPECT_TRUE(kinds.empty());
    EXPECT_NE(during.find("box \"Attachment error\": The accounts attachment: a.xml  is not a valid PDF or iXBRL "
                          "document.\nOnly valid PDF or iXBRL documents are acceptable as attachments by HMRC."),
              std::string::npos)
        << during;
}

// A PDF computation from the iXBRL-only date: told once, and the return goes on without a computation; before it
// the PDF goes with the return.
TEST_F(AttachmentRulesTest, APdfComputationFromTheIXBRLOnlyDateIsLeftOut) {
    Load();
    Summary(6, 0, 1);
    const fs::path pdf = File("computation.pdf", ValidPdf());
    // The two days meet at the limit: on the date itself the PDF is left out with a message, and
    // one day earlier it is attached without a word. CheckAttachments passes in both cases.
    const struct {
        const char* what;
        long today;
        bool attached;
        bool told;
    } cases[] = {
        {"from the date", CommonSpecialDates::HMRC_iXBRL_Only_Date, false, true},
        {"before it", CommonSpecialDates::HMRC_iXBRL_Only_Date - 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_TodayDate = c.today;
        bool passed = false;
        std::vector<std::int32_t> kinds;
        std::string during;
        look_at_ = 2;
        // The answer is in the script only when a box is expected. Left in without a box, it would
        // be met later by the form, in place of the cancel that should come next.
        const std::string t = Run(std::string("tick 1094\n") + (c.told ? "answer OK\n" : "") + "cancel\nanswer Yes\n", CTAPNo(1),
            [&](CElectronicTaxReturnOptions& o) {
                SetFile(o, kOptionsComputationFile, pdf.string());
                o.BuildReturnName();
                o.ResetAttachments();
                const std::size_t mark = looking_.transcript().Text().size();
                passed = o.CheckAttachments();
                kinds = Kinds(o);
                during = looking_.transcript().Text().substr(mark);
            },
            Day(2017, 3, 31));
        EXPECT_TRUE(passed) << during << t;
        EXPECT_EQ(kinds, c.attached ? std::vector<std::int32_t>{10} : std::vector<std::int32_t>{}) << during;
        const std::string box = "box \"Attachment error\": The computation attachment: " + pdf.string() +
                                "  is not a valid iXBRL document.\nOnly valid iXBRL documents are acceptable";
        EXPECT_EQ(during.find(box) != std::string::npos, c.told) << during;
        // Looks for a second box behind the first. When there is no box, find gives npos, and
        // adding 1 wraps to 0, so the search runs over the whole text and still finds none.
        EXPECT_EQ(during.find("box \"", during.find("box \"") + 1), std::string::npos) << during;  // one box at most
    }
}

// A computation of the whole two-CTAP period goes with the last CTAP's return only.
TEST_F(AttachmentRulesTest, AComputationOfBothCTAPsGoesWithTheLastCTAPOnly) {
    Load(true);
    Summary(6, 0, 1);
    Summary(7, 0, 1);
    // Runs from 1 April 2016 to 30 September 2017, both CTAPs together, so it is longer than
    // either return. The same file is offered with each one, and only the CTAP differs between the
    // cases.
    const fs::path whole = File("whole.xhtml", Computation("1234567890", Day(2016, 4, 1), Day(2017, 9, 30)));
    const struct {
        const char* what;
        CTAPNo ctap;
        bool passes;
    } cases[] = {{"the first CTAP's return", CTAPNo(1), false}, {"the last CTAP's return", CTAPNo(2), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected result, so a look that did not run shows up as a
        // failure.
        bool passed = !c.passes;
        std::vector<std::int32_t> kinds;
        std::string during;
        look_at_ = 2;
        // For the first CTAP the script has to close the warning form, which opens inside
        // CheckAttachments while the look is still running. For the last CTAP those keys are left
        // out, because no such form appears.
        Run(std::string("tick 1094\n") + (c.passes ? "" : "expect form Warning\nok\n") + "cancel\nanswer Yes\n", c.ctap,
            [&](CElectronicTaxReturnOptions& o) {
                SetFile(o, kOptionsComputationFile, whole.string());
                o.BuildReturnName();
                o.ResetAttachments();
                const std::size_t mark = looking_.transcript().Text().size();
                passed = o.CheckAttachments();
                kinds = Kinds(o);
                during = looking_.transcript().Text().substr(mark);
            },
            Day(2017, 9, 30));
        EXPECT_EQ(passed, c.passes) << during;
        const bool warned = during.find("form \"Warning\"") != std::string::npos &&
                            during.find("The tax computation should not be submitted with both CTAPs, it should only be "
                                        "submitted with the final CTAP.") != std::string::npos;
        EXPECT_EQ(warned, !c.passes) << during;
        EXPECT_EQ(kinds, c.passes ? std::vector<std::int32_t>{11} : std::vector<std::int32_t>{}) << during;
    }
}

// The accounts production's HMRC copy record: a copy not finalised, made before the accounts were finalised, or not
// the last one saved is questioned; the record's absence questions nothing.
TEST_F(AttachmentRulesTest, TheHMRCCopyRecordQuestionsAnOutOfDateCopy) {
    Load();
    const fs::path records = fs::path(kq::GetDataFolder()) / kHMRCCopyRecordsFile;
    fvex_BAP period;
    ASSERT_TRUE(fvex_BAP_FCB::find_for_date(kClient, Day(2017, 3, 31), &period));
    // The two kinds of line find the period differently: a copy is recorded under the day the
    // period ends, and a finalisation under the period's id. Both values therefore come from the
    // period record found above and are not written out.
    const std::string copy = "copy " + std::to_string(kClient) + " " + std::to_string(period.end) + " ";
    const std::string finalised = "finalised " + std::to_string(kClient) + " " + std::to_string(period.id) + " ";
    // The times are seconds since 1970, an hour apart: 1500000000 is 14/07/2017 02:40, adding 3600
    // gives 03:40 and adding 7200 gives 04:40, shown in UTC without summer time. The external file
    // case differs from the current one only in having 8 where that has 24.
    const struct {
        const char* what;
        std::string lines;
        const char* answer;
        bool automatic;
        const char* asked;  // empty: nothing asked
    } cases[] = {
        {"no record", "", "", true, ""},
        {"not finalised", copy + "24 1500000000 JS\n", "answer No\n", false,
         "However, the accounting period has not been marked as iXBRL finalised."},
        {"not finalised, going on", copy + "24 1500000000 JS\n", "answer Yes\n", true,
         "However, the accounting period has not been marked as iXBRL finalised."},
        {"made before the finalising", copy + "24 1500000000 JS\n" + finalised + "2 1500003600\n", "answer No\n",
         false, "Date iXBRL finalised: 14/07/2017 03:40\nDate HMRC copy created: 14/07/2017 02:40"},
        {"last saved as an external file", copy + "8 1500007200 JS\n" + finalised + "2 1500003600\n",
         "answer No\n", false, "HMRC copy created: 14/07/2017 04:40 by JS"},
        {"current", copy + "24 1500007200 JS\n" + finalised + "2 1500003600\n", "", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written afresh for each case, so no lines are left from the one before. In
        // the first case it exists but is empty, which counts as having no record.
        efilingtest::WriteText(records, c.lines);
        auto options = Options();
        looking_.LoadText(c.answer, "answers");
        const std::size_t mark = looking_.transcript().Text().size();
        EXPECT_EQ(options->CheckAutomaticHMRCCopy(), c.automatic);
        const std::string t = looking_.transcript().Text().substr(mark);
        if (*c.asked == '\0') {
            EXPECT_EQ(t.find("box"), std::string::npos) << t;
        } else {
            EXPECT_NE(t.find(c.asked), std::string::npos) << t;
        }
    }
    // A copy chosen by hand from disk while the last one saved was internal: abandoning is the default.
    efilingtest::WriteText(records, copy + "24 1500007200 JS\n");
    auto options = Options();
    // An empty script gives the question no answer of its own, so the result shows what happens by
    // default.
    looking_.LoadText("", "answers");
    const std::size_t mark = looking_.transcript().Text().size();
    EXPECT_FALSE(options->CheckSelectedHMRCCopy());
    EXPECT_NE(looking_.transcript().Text().find("An external iXBRL copy of accounts for HMRC is selected", mark),
              std::string::npos);
    // With the file gone the same object now passes, so the records are read when the check is
    // made and not kept from the earlier call.
    fs::remove(records);
    EXPECT_TRUE(options->CheckSelectedHMRCCopy());
    // Records that are there but cannot be read (a folder in the file's place: even the superuser cannot read it)
    // are not the absence of a record: neither check passes, and each says why.
    fs::create_directory(records);
    // Both checks meet the same unreadable records, and each gets its own options object and its
    // own stretch of the transcript, so one check's message cannot serve for the other.
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "selected");
        auto unread = Options();
        looking_.LoadText("", "answers");
        const std::size_t at = looking_.transcript().Text().size();
        EXPECT_FALSE(automatic ? unread->CheckAutomaticHMRCCopy() : unread->CheckSelectedHMRCCopy());
        const std::string said = looking_.transcript().Text().substr(at);
        EXPECT_NE(said.find("The records of the HMRC copy of the iXBRL accounts cannot be read ("), std::string::npos)
            << said;
        // The ending is the system's own text for an attempt to read a directory as a file, so the
        // message is expected to pass on the real cause together with the name of the file.
        EXPECT_NE(said.find(std::string(kHMRCCopyRecordsFile) + ": Is a directory"), std::string::npos) << said;
    }
    // Removes the folder, which is still empty, so that the data folder is not left with a
    // directory where the records file belongs.
    fs::remove(records);
}

}  // namespace
