// The research and development claims keyed on the enhanced expenditure page (page 12) through `ctax run --script`
// and followed to the computation, the printed CT600 and the electronic return.
//
// A large company's expenditure credit (CTA 2009 Part 3 Chapter 6A): the credit on its qualifying expenditure (13%
// to 31 March 2023, 20% from 1 April 2023; a CTAP across 1 April 2023 has its expenditure apportioned by days) is a
// receipt of the trade, so the trading profits rise by it; it then discharges the corporation tax (box 530, and box
// 655 marked), and the return carries both with its CT600L, passing the schema and the tax authority's rules.
// An SME's claim prints its qualifying expenditure (box 659) and its enhanced expenditure (boxes 660 and 670), and
// qualifying expenditure keyed without the enhancement is told to the person, not passed over.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "electronic_return_checks.h"
#include "report_files.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

class ExpenditureCreditRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
    }
    // Runs page 12 with the keys given; the transcript goes into the result's output.
    Result Page12(const std::string& client, const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client " + client + " --script " +
                        Q(Write(name + ".key", "page 12\n" + keys + "leave\n")) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    }
    json FirstCTAP(const std::string& client) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    }
    // The printed CT600 of the client's first CTAP as pdftotext gives it.
    std::string PrintedCT600(const std::string& client) {
        const fs::path out = dir_ / ("out_" + client);
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 10 --out " + Q(out));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path pdf = out / (client + "-CT600-CTAP1.pdf");
        if (!fs::exists(pdf)) return "(no PDF) " + r.out;
        const fs::path text = pdf.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
        return Slurp(text);
    }
    // The client's electronic return as the return viewer writes it.
    fs::path ElectronicReturn(const std::string& client) {
        const std::vector<fs::path> xmls = ViewedReturnFiles(client);
        EXPECT_EQ(xmls.size(), 1u);
        return xmls.empty() ? fs::path() : xmls[0];
    }
    // The return meets the schemas and breaks none of the tax authority's rules but those of the attachments a
    // return made for viewing leaves out (kAttachmentsOnly).
    void ExpectFileableButForAttachments(const fs::path& message);
    // The printed CT600's line of a box: its number, caption and figure, or "(no box N)".
    static std::string BoxLine(const std::string& printed, const std::string& box) {
        const std::size_t at = printed.find("\n" + box + " ");
        return at == std::string::npos ? std::string("(no box " + box + ")")
                                       : printed.substr(at + 1, printed.find('\n', at + 1) - at - 1);
    }
    // The first line of a text that holds `label`, or "(no LABEL)".
    static std::string LineOf(const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return "(no " + label + ")";
        const std::size_t start = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        return text.substr(start, text.find('\n', at) - start);
    }
    static double Amount(const std::string& xml, const std::string& element) {
        const std::string text = ElementText(xml, element);
        return text == "(none)" ? -1.0 : std::stod(text);
    }
};

// The rules of the tax authority a return made for viewing breaks only for what is attached when it is filed: the
// accounts (9113) and the computation (9965).
const std::multiset<std::string> kAttachmentsOnly{"9113", "9965"};

void ExpenditureCreditRunTest::ExpectFileableButForAttachments(const fs::path& message) {
    EXPECT_EQ(SchemaErrors(message, dir_.string()), "");
    ExpectFileable(message, dir_.string(), written_, kAttachmentsOnly);
}

// ACME01 (1 April 2023 to 31 March 2024), large: 100,000 of qualifying expenditure at 20% gives a credit of 20,000.
// The trading profits rise by it; the corporation tax (above 20,000) is discharged by all of it: box 530 is 20,000
// and the tax outstanding (box 600) is the self-assessment of tax payable (box 525) less 20,000.
TEST_F(ExpenditureCreditRunTest, ALargeCompanysCreditIsATradingReceiptAndDischargesTheTax) {
    const double before = FirstCTAP("ACME01")["sch_d_case1"].get<double>();
    const Result r = Page12("ACME01", "large", "tick 1129\npush 20056\nset 39907 = 100,000\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(FirstCTAP("ACME01")["sch_d_case1"].get<double>(), before + 20000.0);

    const std::string printed = PrintedCT600("ACME01");
    const auto Line = [&printed](const std::string& box) { return BoxLine(printed, box); };
    EXPECT_NE(Line("530").find("20,000.00"), std::string::npos) << Line("530");
    EXPECT_EQ(Line("655").back(), 'X') << Line("655");
    EXPECT_NE(Line("650").back(), 'X') << Line("650");  // no SME claim
    // Box 600 = box 525 - 20,000.
    const auto Figure = [&Line](const std::string& box) {
        const std::string line = Line(box);
        std::string digits;
        for (std::size_t i = line.find_last_of(' ') + 1; i < line.size(); ++i)
            if (line[i] != ',') digits += line[i];
        return std::stod(digits);
    };
    EXPECT_NEAR(Figure("600"), Figure("525") - 20000.0, 0.005) << Line("525") << "\n" << Line("600");

    const fs::path message = ElectronicReturn("ACME01");
    const std::string xml = Slurp(message);
    EXPECT_EQ(Amount(xml, "ResearchAndDevelopmentCredit"), 20000.0) << xml;
    EXPECT_EQ(ElementText(xml, "LargeCompanyClaim"), "yes");
    EXPECT_EQ(ElementText(xml, "SMEclaim"), "(none)");
    EXPECT_EQ(ElementText(xml, "CT600L"), "yes");
    EXPECT_EQ(Amount(xml, "RDECclaimForThisAccountingPeriod"), 20000.0);
    EXPECT_EQ(Amount(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), 20000.0);
    ExpectFileableButForAttachments(message);

    // The tagged computation: the credit in the trade's figures, set against the tax in the summary, and its note
    // with the discharge; the document meets the taxonomy.
    const fs::path tagged = dir_ / "tagged";
    const Result t = Ctax("report " + Q(dir_) + " --client ACME01 --row 0 --out " + Q(tagged));
    ASSERT_EQ(t.code, 0) << t.err;
    const std::string document = Slurp(tagged / "ACME01-TaggedComputation-CTAP1.xhtml");
    const TaxonomyCheckResult check = CheckTaggedDocument(document);
    EXPECT_TRUE(check.ok) << Describe(check);
    const std::string text = Slurp(tagged / "ACME01-TaggedComputation-CTAP1.txt");
    for (const char* shown : {"Research and Development Expenditure credit   20,000",
                              "Research and Development expenditure credit 5                                          (20,000.00)",
                              "Corporation tax liability discharged for this period 20,000.00"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;

    // The overview shows the qualifying expenditure keyed and the credit worked out on it.
    const Result again = Page12("ACME01", "again",
                                "push 20056\nexpect field 39907 = 100,000.00\nexpect field 39906 = 20,000.00\n"
                                "expect field 39905 = 20,000.00\ncancel\ncancel\n");
    EXPECT_EQ(again.code, 0) << again.err << again.out;
}

// BRIDGE02's CTAP runs from 1 January to 31 December 2023: of 36,500 of qualifying expenditure the 90 days to
// 31 March 2023 take 9,000 at 13% (1,170) and the 275 days from 1 April 2023 take 27,500 at 20% (5,500): a credit of
// 6,670, received by the trade and set against the tax.
TEST_F(ExpenditureCreditRunTest, ACTAPAcrossApril2023TakesBothRatesByDays) {
    const double before = FirstCTAP("BRIDGE02")["sch_d_case1"].get<double>();
    const Result r = Page12("BRIDGE02", "straddle", "tick 1129\npush 20056\nset 39907 = 36,500\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_DOUBLE_EQ(FirstCTAP("BRIDGE02")["sch_d_case1"].get<double>(), before + 6670.0);
    const fs::path message = ElectronicReturn("BRIDGE02");
    const std::string xml = Slurp(message);
    EXPECT_EQ(Amount(xml, "RDECclaimForThisAccountingPeriod"), 6670.0) << xml;
    EXPECT_EQ(Amount(xml, "ResearchAndDevelopmentCredit"), 6670.0);
    EXPECT_EQ(Amount(xml, "RandDExpenditureOnWhichRDECisClaimedInThisAccountingPeriod"), 36500.0);
    ExpectFileableButForAttachments(message);
}

// ACME01, large, with 1,000,000 of qualifying expenditure: a credit of 200,000, more than its tax. Step 1 discharges
// the whole tax (box 530 = box 525, nothing outstanding); the rest goes down the steps. With no PAYE and NIC keyed,
// step 3 holds it all back and carries it forward; with 500,000 of PAYE and NIC keyed on the credit's page, it is
// payable (step 7), printed in box 880 and sent as the return's payable expenditure credit. The printed page 1
// marks the CT600L enclosed, and boxes 530 and 545 agree with the return; both returns pass the rules.
TEST_F(ExpenditureCreditRunTest, ACreditAboveTheTaxIsCarriedForwardOrPaidByTheSteps) {
    const Result r = Page12("ACME01", "surplus", "tick 1129\npush 20056\nset 39907 = 1,000,000\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const double tax = FirstCTAP("ACME01")["tax_payable"].get<double>();
    ASSERT_GT(tax, 0.0);
    ASSERT_LT(tax, 200000.0);

    std::string printed = PrintedCT600("ACME01");
    const auto Line = [&printed](const std::string& box) { return BoxLine(printed, box); };
    const auto Money = [](double v) { return Grouped(v, true); };
    EXPECT_NE(Line("530").find(Money(tax)), std::string::npos) << Line("530") << " / " << Money(tax);
    EXPECT_NE(Line("545").find(Money(tax)), std::string::npos) << Line("545");
    EXPECT_EQ(Line("142").back(), 'X') << Line("142");
    EXPECT_EQ(Line("880").find(Money(200000.0 - tax)), std::string::npos) << Line("880");  // nothing payable

    const fs::path carried = ElectronicReturn("ACME01");
    std::string xml = Slurp(carried);
    EXPECT_EQ(Amount(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), tax) << xml;
    EXPECT_NEAR(Amount(xml, "Step3RestrictionCarriedForwardToNextAP"), 200000.0 - tax, 0.005);
    EXPECT_NEAR(Amount(xml, "TotalCarriedForwardToNextAP"), 200000.0 - tax, 0.005);
    EXPECT_EQ(Amount(xml, "ResearchAndDevelopmentCredit"), tax);
    EXPECT_EQ(ElementText(xml, "RandDExpenditureCredit"), "(none)");
    ExpectFileableButForAttachments(carried);

    // PAYE and NIC of 500,000 keyed on the credit's page (its third tab): nothing held back, all of it payable.
    const Result paye = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                             Q(Write("paye.key", "page 71\ntab #3\nset 50219 = 500,000\nok\nleave\n")));
    ASSERT_EQ(paye.code, 0) << paye.err << paye.out;
    printed = PrintedCT600("ACME01");
    EXPECT_NE(Line("530").find(Money(tax)), std::string::npos) << Line("530");
    EXPECT_NE(Line("880").find(Money(200000.0 - tax)), std::string::npos) << Line("880");
    const fs::path message = ElectronicReturn("ACME01");
    xml = Slurp(message);
    EXPECT_NEAR(Amount(xml, "PayableRDEC"), 200000.0 - tax, 0.005) << xml;
    EXPECT_NEAR(Amount(xml, "RandDExpenditureCredit"), 200000.0 - tax, 0.005);
    EXPECT_EQ(Amount(xml, "Step3RestrictionCarriedForwardToNextAP"), 0.0);
    EXPECT_EQ(Amount(xml, "TotalRelevantExpenditureOnRandDWorkersPAYEandNationalInsuranceContributions"), 500000.0);
    ExpectFileableButForAttachments(message);

    // The printed computation (row 14), `compute` and the tagged computation (row 0) give the credit set against
    // the tax, the tax outstanding after it and the credit paid out as boxes 530, 545, 600 and 880 give them.
    const double payable = 200000.0 - tax;
    EXPECT_NE(Line("545").find(Money(tax)), std::string::npos) << Line("545");
    const json ctap = FirstCTAP("ACME01");
    EXPECT_NEAR(ctap["tax_payable"].get<double>(), tax, 0.005) << "box 525, the tax before its credits";
    EXPECT_NEAR(ctap["research_and_development_credit"].get<double>(), tax, 0.005);
    EXPECT_EQ(ctap["creatives_tax_credit"].get<double>(), 0.0);
    EXPECT_NEAR(ctap["total_credits"].get<double>(), tax, 0.005);
    EXPECT_EQ(ctap["tax_outstanding"].get<double>(), 0.0);
    EXPECT_NEAR(ctap["payable_rd_expenditure_credit"].get<double>(), payable, 0.005);
    EXPECT_EQ(ctap["payable_rd_tax_credit"].get<double>(), 0.0);
    const Result computed = Ctax("compute " + Q(dir_) + " --client ACME01");
    ASSERT_EQ(computed.code, 0) << computed.err;
    for (const auto& [label, amount] : {std::pair<std::string, double>{"Research and Development credit", tax},
                                        {"Total of credits", tax},
                                        {"Tax outstanding", 0.0},
                                        {"Payable R&D expenditure credit", payable}})
        EXPECT_NE(LineOf(computed.out, label).find(Money(amount)), std::string::npos)
            << label << ": " << LineOf(computed.out, label);

    const fs::path printed14 = dir_ / "row14";
    const Result row14 = Ctax("report " + Q(dir_) + " --client ACME01 --row 14 --out " + Q(printed14));
    ASSERT_EQ(row14.code, 0) << row14.err;
    const std::string computation = Slurp(printed14 / "ACME01-Computation-CTAP1.txt");
    // The caption breaks within its column ("... expenditure" / "credit"), the figure beside its first line.
    EXPECT_NE(LineOf(computation, "Research and Development expenditure").find("(" + Money(tax) + ")"),
              std::string::npos)
        << computation;
    EXPECT_NE(LineOf(computation, "Tax payable").find("NIL"), std::string::npos) << computation;
    EXPECT_NE(LineOf(computation, "Payable Research and Development expenditure credit").find(Money(payable)),
              std::string::npos)
        << computation;
    const fs::path tagged = dir_ / "row0";
    const Result row0 = Ctax("report " + Q(dir_) + " --client ACME01 --row 0 --out " + Q(tagged));
    ASSERT_EQ(row0.code, 0) << row0.err;
    // The summary after the contents, which name the credit's note by the same caption.
    const std::string document = Slurp(tagged / "ACME01-TaggedComputation-CTAP1.txt");
    const std::size_t start = document.find("CORPORATION TAX SUMMARY");
    ASSERT_NE(start, std::string::npos) << document;
    const std::string summary = document.substr(start);
    EXPECT_NE(LineOf(summary, "Research and Development expenditure credit").find("(" + Money(tax) + ")"),
              std::string::npos)
        << summary;
}

// A large company without tax to discharge: ACME01, large, with 1,000,000 of qualifying expenditure (a credit of
// 200,000) and a deduction of 2,000,000 that turns its profits into a loss. Step 1 discharges nothing, so step 2
// states what step 1 left (L62, 200,000), the credit's net value after notional tax (L60) and the restriction
// carried forward (L65 = L62 - L60); the return passes the schema and the tax authority's rules 9631 and 9989.
TEST_F(ExpenditureCreditRunTest, ALossMakingLargeCompanysStepsStateWhatStep1Left) {
    const Result r = Page12("ACME01", "loss",
                            "tick 1129\npush 20056\nset 39907 = 1,000,000\nset 39901 = 2,000,000\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json ctap = FirstCTAP("ACME01");
    ASSERT_LT(ctap["sch_d_case1"].get<double>(), 0.0);
    ASSERT_EQ(ctap["tax_payable"].get<double>(), 0.0);

    const fs::path message = ElectronicReturn("ACME01");
    const std::string xml = Slurp(message);
    EXPECT_EQ(ElementText(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), "(none)") << xml;
    const double left = Amount(xml, "RDECarisingInThisAPlessRemainingCorporationTaxLiabilityAtStep1");
    const double net = Amount(xml, "TotalRDECarisingInThisAPlessCorporationTaxChargeOnTheRDECforThisAP");
    EXPECT_EQ(left, 200000.0);
    EXPECT_GT(net, 0.0);
    EXPECT_LT(net, left);
    EXPECT_NEAR(Amount(xml, "Step2RestrictionCarriedForwardToNextAccountingPeriod"), left - net, 0.005);
    ExpectFileableButForAttachments(message);
}

// The page takes the company's size from Edit > Business Size until it stores one of its own: ACME01 made large
// there shows "Large" on the page, and its qualifying expenditure of 100,000 earns the 20% credit without the page's
// size being chosen. Sized small (or not at all) it stays an SME, and the credit is not given.
TEST_F(ExpenditureCreditRunTest, ThePageTakesTheBusinessSizeKeptForTheCompany) {
    const double before = FirstCTAP("ACME01")["sch_d_case1"].get<double>();
    const struct {
        const char* size;
        const char* chosen;
        double credit;
    } cases[] = {{"Small", "1127", 0.0}, {"Large", "1129", 20000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " +
                              Q(Write("size.key", std::string("menu 11841\nchoose 102 = ") + c.size +
                                                      "\nok\npage 12\nexpect field " + c.chosen +
                                                      " = chosen\npush 20056\nset 39907 = 100,000\nok\nok\nleave\n")));
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_DOUBLE_EQ(FirstCTAP("ACME01")["sch_d_case1"].get<double>(), before + c.credit);
    }
}

// ACME01 as an SME: 10,000 of qualifying expenditure with an enhancement of 8,600 (86%) prints in boxes 659, 660
// and 670 and reaches the return with box 650 marked; no expenditure credit arises and the trading profits are
// unchanged by the qualifying expenditure.
TEST_F(ExpenditureCreditRunTest, AnSMEsQualifyingAndEnhancedExpenditureFillBoxes659To670) {
    const double before = FirstCTAP("ACME01")["sch_d_case1"].get<double>();
    const Result r = Page12("ACME01", "sme", "tick 1127\npush 20056\nset 39907 = 10,000\nset 39902 = 8,600\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(r.out.find("box \"Research and Development\""), std::string::npos) << r.out;
    EXPECT_DOUBLE_EQ(FirstCTAP("ACME01")["sch_d_case1"].get<double>(), before);

    const std::string printed = PrintedCT600("ACME01");
    for (const char* line : {"659 R&D expenditure qualifying for SME", "660 R&D enhanced expenditure", "670 R&D"}) {
        const std::size_t at = printed.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << printed;
        const std::string text = printed.substr(at, printed.find('\n', at) - at);
        EXPECT_NE(text.find(std::string(line).substr(0, 3) == "659" ? "10,000" : "8,600"), std::string::npos) << text;
    }
    const fs::path message = ElectronicReturn("ACME01");
    const std::string xml = Slurp(message);
    EXPECT_EQ(ElementText(xml, "SMEclaim"), "yes");
    EXPECT_EQ(Amount(xml, "RAndDExpenditureSME"), 10000.0) << xml;
    EXPECT_EQ(Amount(xml, "RandDEnhancedExpenditure"), 8600.0);
    EXPECT_EQ(Amount(xml, "RandDAndCreativeEnhancedExpenditure"), 8600.0);
    EXPECT_EQ(ElementText(xml, "ResearchAndDevelopmentCredit"), "(none)");
    EXPECT_EQ(ElementText(xml, "LargeCompanyClaim"), "(none)");
    ExpectFileableButForAttachments(message);
}

// A loss-making SME claims a payable R&D tax credit: ACME01 as an SME with 1,000,000 of qualifying expenditure, an
// enhancement of 860,000 deducted from its trading profits (a loss, no tax) and 15,000 of tax credit claimed. The
// credit is paid (box 875) and claimed on the CT600L's SME part (L170, L180 = box 875), so the page is enclosed (box
// 142) and the return carries no expenditure credit step; it passes the schema and the tax authority's rules.
TEST_F(ExpenditureCreditRunTest, AnSMEsPayableTaxCreditIsClaimedOnTheCT600L) {
    // The loss the enhancement makes, all of it carried forward while no credit is claimed.
    const Result loss = Page12("ACME01", "loss",
                               "tick 1127\npush 20056\nset 39907 = 1,000,000\nset 39902 = 860,000\n"
                               "set 39901 = 860,000\nok\nok\n");
    ASSERT_EQ(loss.code, 0) << loss.err << loss.out;
    const double carried = FirstCTAP("ACME01")["trading_losses_cf"].get<double>();
    ASSERT_GT(carried, 150000.0);
    const Result r = Page12("ACME01", "payable", "push 20056\nset 39903 = 15,000\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const json ctap = FirstCTAP("ACME01");
    ASSERT_LT(ctap["sch_d_case1"].get<double>(), 0.0);
    ASSERT_EQ(ctap["tax_payable"].get<double>(), 0.0);
    // The credit is 10% of the loss surrendered for it (from 1 April 2023): 150,000 of the loss is surrendered and
    // no longer carried forward (CTA 2009 s.1062); the page shows it.
    EXPECT_NEAR(ctap["rd_credit_loss_surrendered"].get<double>(), 150000.0, 0.005);
    EXPECT_NEAR(ctap["trading_losses_cf"].get<double>(), carried - 150000.0, 0.005);
    EXPECT_NEAR(ctap["payable_rd_tax_credit"].get<double>(), 15000.0, 0.005);
    const Result shown = Page12("ACME01", "shown", "push 20056\nexpect field 39913 = 150,000.00\ncancel\ncancel\n");
    EXPECT_EQ(shown.code, 0) << shown.err << shown.out;

    const std::string printed = PrintedCT600("ACME01");
    const auto Line = [&printed](const std::string& box) { return BoxLine(printed, box); };
    EXPECT_EQ(Line("142").back(), 'X') << Line("142");
    EXPECT_NE(Line("875").find("15,000.00"), std::string::npos) << Line("875");

    const fs::path message = ElectronicReturn("ACME01");
    const std::string xml = Slurp(message);
    EXPECT_EQ(ElementText(xml, "CT600L"), "yes");
    EXPECT_EQ(Amount(xml, "RandDTaxCredit"), 15000.0) << xml;
    EXPECT_EQ(Amount(xml, "RandDPayableTaxCreditClaim"), 15000.0);
    EXPECT_EQ(Amount(xml, "RandDBalancePayableTaxCredit"), 15000.0);
    EXPECT_EQ(ElementText(xml, "Step1"), "(none)");
    ExpectFileableButForAttachments(message);
}

// An SME's claim missing one of its figures is told: qualifying expenditure without its enhancement gives no
// deduction; from 1 April 2023 the enhancement is filed only with the qualifying expenditure.
TEST_F(ExpenditureCreditRunTest, AnSMEsClaimMissingAFigureIsTold) {
    const struct {
        const char* keys;
        const char* told;
    } cases[] = {
        {"set 39907 = 12,000\n", "box 659) of £12000.00 has no R&D enhanced expenditure"},
        {"set 39902 = 8,600\n", "filed with the R&D expenditure qualifying for SME relief (box 659), which is not keyed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const Result r = Page12("ACME01", "told", std::string("tick 1127\npush 20056\nset 39907 = 0\nset 39902 = 0\n") +
                                                      c.keys + "ok\nok\n");
        ASSERT_EQ(r.code, 0) << r.err << r.out;
        EXPECT_NE(r.out.find(c.told), std::string::npos) << r.out;
    }
}

// A credit carried forward is the next year's credit (CTA 2009 s.104N). ACME01, large, over three years from
// 1 April 2023. Its first year, without its bank interest, keys 250,000 of qualifying expenditure (a credit of 20% =
// 50,000) with an enhanced expenditure adjustment of 250,000 that makes a loss, so there is no tax for step 1. Step 2 keeps the credit to its net value after
// notional tax at 25%: 50,000 - 12,500 = 37,500, carrying 12,500 forward (L65, L130, L140); step 3 caps it at the
// PAYE and NIC of its R&D workers, none keyed, carrying the 37,500 forward (L80, L145): L150 = 50,000.
// Edit > Bring Forward brings both into the second year, whose sales of 1,000,000 leave a tax T above 50,000.
// Before step 1 the notional tax brought forward discharges the tax: L5 = 12,500, L6 = T, L7 = 12,500, L8 = 0,
// L9 = T - 12,500 (HMRC's CT600L pre-step 1 section); the credit carried forward at step 3 is the year's credit:
// L20 = L25 = 37,500, set against the tax left at step 1 (L45 = 37,500), with nothing left for the later steps or
// to carry forward. Box 530 = L194 + L195 = 12,500 + 37,500 = 50,000 and the tax outstanding is T - 50,000. The
// third year's bring forward then finds nothing carried forward: nothing is carried forward twice.
TEST_F(ExpenditureCreditRunTest, ACreditCarriedForwardIsTheNextYearsCreditSetAgainstItsTax) {
    json demo = json::parse(std::ifstream(Demo()));
    json company;
    for (const json& c : demo["clients"])
        if (c["id"] == "ACME01") company = c;
    company["periods"][0]["totals"]["4000"] = 0;
    json second = company["periods"][0];
    second.erase("assets");
    second["totals"]["4000"] = 1200;
    second["start"] = "2024-04-01";
    second["end"] = "2025-03-31";
    second["totals"]["1000"] = 1000000;
    json third = second;
    third["start"] = "2025-04-01";
    third["end"] = "2026-03-31";
    company["periods"].push_back(second);
    company["periods"].push_back(third);
    demo["clients"] = json::array({company});
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("years.json", demo.dump()))).code, 0);
    const std::string first = " --period 2024-03-31", next = " --period 2025-03-31", last = " --period 2026-03-31";
    const auto run = [this](const std::string& period, const std::string& name, const std::string& keys) {
        const fs::path transcript = dir_.string() + "_" + name + ".txt";
        written_.push_back(transcript);
        Result r = Ctax("run " + Q(dir_) + " --client ACME01" + period + " --script " +
                        Q(Write(name + ".key", keys + "leave\n")) + " --transcript " + Q(transcript));
        r.out += Slurp(transcript);
        return r;
    };
    const auto computed = [this](const std::string& period) {
        const Result r = Ctax("compute " + Q(dir_) + " --client ACME01" + period + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][0];
    };
    // The return made for viewing of the period.
    const auto viewed = [&](const std::string& period, const std::string& name) {
        fs::remove_all(dir_ / "Temp");
        const Result r = run(period, name,
                             "menu 11878\nchoose 61101 = #3\nok\nanswer HTML file\nuntick 10004\nok\n"
                             "expect form CT600 Return Viewer\npush Close\n");
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        fs::path xml;
        if (fs::exists(dir_ / "Temp"))
            for (const auto& e : fs::directory_iterator(dir_ / "Temp"))
                if (e.path().extension() == ".xml") xml = e.path();
        return xml;
    };

    Result r = run(first, "first", "page 12\ntick 1129\npush 20056\nset 39907 = 250,000\nset 39901 = 250,000\nok\nok\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    ASSERT_LT(computed(first)["sch_d_case1"].get<double>(), 0.0);
    fs::path message = viewed(first, "view1");
    std::string xml = Slurp(message);
    EXPECT_EQ(Amount(xml, "Step2RestrictionCarriedForwardToNextAccountingPeriod"), 12500.0) << xml;
    EXPECT_EQ(Amount(xml, "Step3RestrictionCarriedForwardToNextAP"), 37500.0);
    EXPECT_EQ(Amount(xml, "TotalCarriedForwardToNextAP"), 50000.0);
    ExpectFileableButForAttachments(message);

    r = run(next, "bf2", "menu 11848\nanswer Yes\npush Close\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = run(next, "shown", "page 12\npush 20056\nexpect field 39909 = 37,500.00\nexpect field 39910 = 12,500.00\n"
                           "cancel\ncancel\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;

    const json year = computed(next);
    const double tax = year["tax_payable"].get<double>();
    ASSERT_GT(tax, 50000.0);
    EXPECT_NEAR(year["research_and_development_credit"].get<double>(), 50000.0, 0.005);
    EXPECT_NEAR(year["total_credits"].get<double>(), 50000.0, 0.005);
    EXPECT_NEAR(year["tax_outstanding"].get<double>(), tax - 50000.0, 0.005);
    EXPECT_EQ(year["payable_rd_expenditure_credit"].get<double>(), 0.0);

    message = viewed(next, "view2");
    xml = Slurp(message);
    EXPECT_EQ(Amount(xml, "Step2RestrictionBroughtForward"), 12500.0) << xml;
    EXPECT_NEAR(Amount(xml, "PreStep1CorporationTaxLiability"), tax, 0.005);
    EXPECT_EQ(Amount(xml, "AmountOfStep2BroughtForwardRDEC"), 12500.0);
    EXPECT_EQ(Amount(xml, "AmountCarriedForward"), 0.0);
    EXPECT_NEAR(Amount(xml, "RemainingCorporationTaxLiability"), tax - 12500.0, 0.005);
    EXPECT_EQ(Amount(xml, "AmountsFromAPreviousAccountingPeriodTreatedAsRDECforThisAccountingPeriod"), 37500.0);
    EXPECT_EQ(Amount(xml, "TotalRDECforTheAccountingPeriod"), 37500.0);
    EXPECT_NEAR(Amount(xml, "CorporationTaxLiability"), tax - 12500.0, 0.005);
    EXPECT_EQ(Amount(xml, "AmountOfRDECusedToDischargeCorporationTaxAtStep1"), 37500.0);
    EXPECT_EQ(Amount(xml, "RDECpreStep1DischargeAmount"), 12500.0);
    EXPECT_EQ(Amount(xml, "RDECstep1DischargeAmount"), 37500.0);
    EXPECT_EQ(Amount(xml, "ResearchAndDevelopmentCredit"), 50000.0);
    EXPECT_EQ(ElementText(xml, "TotalCarriedForwardToNextAP"), "(none)");
    EXPECT_EQ(ElementText(xml, "Step3RestrictionCarriedForwardToNextAP"), "(none)");
    ExpectFileableButForAttachments(message);

    // Row 10: box 530; row 14 and the tagged computation (row 0) set the 50,000 against the tax.
    const fs::path out10 = dir_ / "row10";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01" + next + " --row 10 --out " + Q(out10)).code, 0);
    const fs::path text10 = out10 / "ct600.txt";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(ReportFile(out10, "ACME01-CT600-CTAP1", ".pdf")) + " " +
                           Q(text10)).c_str()),
              0);
    const std::string printed = Slurp(text10);
    EXPECT_NE(BoxLine(printed, "530").find("50,000.00"), std::string::npos) << BoxLine(printed, "530");
    // The printed CT600L states what the return states.
    for (const auto& [box, figure] : {std::pair<std::string, std::string>{"L5 Step 2 restriction", "12,500.00"},
                                      {"L7 Step 2 restriction", "12,500.00"},
                                      {"L20 Amounts from a previous", "37,500.00"},
                                      {"L45 Amount of RDEC used", "37,500.00"},
                                      {"L194 Step 2 restriction", "12,500.00"},
                                      {"L210 Total", "50,000.00"}})
        EXPECT_NE(LineOf(printed, box).find(figure), std::string::npos) << box << ": " << LineOf(printed, box);
    const fs::path out14 = dir_ / "row14";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01" + next + " --row 14 --out " + Q(out14)).code, 0);
    const std::string computation = Slurp(ReportFile(out14, "ACME01-Computation-CTAP1", ".txt"));
    EXPECT_NE(LineOf(computation, "Research and Development expenditure").find("(50,000.00)"), std::string::npos)
        << computation;
    EXPECT_EQ(computation.find("expenditure credit carried forward"), std::string::npos) << computation;
    const fs::path out0 = dir_ / "row0";
    ASSERT_EQ(Ctax("report " + Q(dir_) + " --client ACME01" + next + " --row 0 --out " + Q(out0)).code, 0);
    const std::string document = Slurp(ReportFile(out0, "ACME01-TaggedComputation-CTAP1", ".txt"));
    const std::size_t summary = document.find("CORPORATION TAX SUMMARY");
    ASSERT_NE(summary, std::string::npos) << document;
    EXPECT_NE(LineOf(document.substr(summary), "Research and Development expenditure credit").find("(50,000.00)"),
              std::string::npos)
        << document.substr(summary);

    // The third year brings forward what the second carried: nothing.
    r = run(last, "bf3", "menu 11848\nanswer Yes\npush Close\n");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    r = run(last, "none", "page 12\npush 20056\nexpect field 39909 = 0.00\nexpect field 39910 = 0.00\n"
                          "cancel\ncancel\n");
    EXPECT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_EQ(computed(last)["research_and_development_credit"].get<double>(), 0.0);
}

}  // namespace
