// Launch event 1010: the suite's quarterly instalments form for a CTAP, and the "Quarterly Instalment Payments
// Workings" it prints (`ctax run --event 1010`), read back as text and from the PDF, against `ctax compute --json`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "ctax_runner.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

// Companies made large: one large in the year before too, one large for the first time, one with no tax to pay and
// one whose second period runs eighteen months.
constexpr const char* kInstalmentCompanies = R"({"clients": [
  {"id": "BIGCO1", "name": "Bigco Trading Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
   "periods": [{"start": "2022-04-01", "end": "2023-03-31", "totals": {"1000": 2000000}},
               {"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 3000000}}]},
  {"id": "NEWBIG", "name": "Newbig Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
   "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 3000000}}]},
  {"id": "NOTAX1", "name": "Notax Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
   "periods": [{"start": "2023-04-01", "end": "2024-03-31", "totals": {"1000": 0}}]},
  {"id": "LONGQ1", "name": "Longquarter Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
   "periods": [{"start": "2022-04-01", "end": "2023-03-31", "totals": {"1000": 4000000}},
               {"start": "2023-04-01", "end": "2024-09-30", "totals": {"1000": 6000000}}]}]})";

class QuarterlyInstalmentsRunTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(Write("large.json", kInstalmentCompanies))).code, 0);
        out_ = dir_ / "out";
    }
    Result Launch(const std::string& client, const std::string& more = "") {
        return Ctax("run " + Q(dir_) + " --client " + client + " --event 1010 --out " + Q(out_) + " " + more);
    }
    fs::path Report(const std::string& client, int ctap, const char* extension) const {
        return out_ / (client + "-QuarterlyInstalments-CTAP" + std::to_string(ctap) + extension);
    }
    json Computed(const std::string& client, int ctap) {
        const Result r = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        EXPECT_EQ(r.code, 0) << r.err;
        return json::parse(r.out)["ctaps"][static_cast<std::size_t>(ctap - 1)];
    }
    // The line of the text that starts (after blanks) with `caption`.
    static std::string Line(const std::string& text, const std::string& caption) {
        std::size_t at = 0;
        while ((at = text.find(caption, at)) != std::string::npos) {
            const std::size_t begin = text.rfind('\n', at) + 1;
            if (text.find_first_not_of(' ', begin) == at) return text.substr(begin, text.find('\n', at) - begin);
            ++at;
        }
        return "";
    }
    static bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }
    fs::path out_;
};

// A company large in the year before: four quarters of the tax the computation works out, due on the 14th of months
// 7, 10, 13 and 16; the comparative period is the year before, computed as compute computes it.
TEST_F(QuarterlyInstalmentsRunTest, ALargeCompanysWorkingsCarryTheComputedTaxInFourQuarters) {
    const json now = Computed("BIGCO1", 1);
    const Result r = Launch("BIGCO1");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    EXPECT_TRUE(Has(r.err, "Quarterly Instalment Payments Workings written to " + Report("BIGCO1", 1, ".pdf").string()))
        << r.err;
    EXPECT_TRUE(Has(r.err, "Large: ")) << r.err;
    const std::string t = Slurp(Report("BIGCO1", 1, ".txt"));
    ASSERT_TRUE(Has(t, "Quarterly Instalment Payments Workings")) << t;

    const double payable = now["tax_chargeable"].get<double>();
    EXPECT_DOUBLE_EQ(payable, 750000.0) << now.dump(2);  // £3 million at 25%
    EXPECT_TRUE(Has(Line(t, "Tax Payable"), Grouped(payable, true))) << t;
    // The comparative year: £2 million at 19%.
    EXPECT_TRUE(Has(Line(t, "Tax Payable"), Grouped(380000, true))) << t;
    EXPECT_TRUE(Has(Line(t, "Income"), "3,000,000")) << t;
    EXPECT_TRUE(Has(Line(t, "Income"), "2,000,000")) << t;
    const char* dates[] = {"14/10/2023", "14/01/2024", "14/04/2024", "14/07/2024"};
    for (int k = 0; k < 4; ++k) {
        const std::string line = Line(t, "Instalment " + std::to_string(k + 1));
        EXPECT_TRUE(Has(line, dates[k])) << line << "\n" << t;
        EXPECT_TRUE(Has(line, Grouped(payable / 4, true))) << line;
    }
    EXPECT_EQ(Line(t, "Instalment 5"), "");
    EXPECT_FALSE(Has(t, "Ring fence")) << "no ring fence profits, no ring fence page";

    // The PDF holds the same workings.
    const fs::path pdfText = out_ / "workings.pdftotext";
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(Report("BIGCO1", 1, ".pdf")) + " " + Q(pdfText)).c_str()), 0);
    const std::string p = Slurp(pdfText);
    EXPECT_TRUE(Has(p, "Quarterly instalment payments on Corporation Tax")) << p;
    EXPECT_TRUE(Has(p, "14/07/2024")) << p;
}

// The tick "Show instalments on the report" is kept for the CTAP: cleared in the form, the next unattended launch
// prints the workings without the instalments.
TEST_F(QuarterlyInstalmentsRunTest, TheShowInstalmentsTickIsKeptForTheNextLaunch) {
    // The client opens with its instalments warning; the form shows the company's size, and the report is
    // printed to PDF.
    const std::string keys =
        "expect form Client Warnings\ncancel\n"
        "expect form Quarterly Instalment Payments\n"
        "expect field 51535 = Large: Profits of £3,000,000 are above the large company threshold of £1,500,000.\n"
        "untick 51539\nok\nanswer PDF file\nleave\n";
    const Result keyed = Launch("BIGCO1", "--script " + Q(Write("untick.key", keys)));
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const Result again = Launch("BIGCO1");
    ASSERT_EQ(again.code, 0) << again.err;
    const std::string t = Slurp(Report("BIGCO1", 1, ".txt"));
    EXPECT_TRUE(Has(t, "Tax Payable")) << t;
    EXPECT_FALSE(Has(t, "Quarterly instalment payments on Corporation Tax")) << t;
}

// Large for the first time with profits up to £10 million: the workings print, with no instalments; a period with
// no tax to pay is refused with the reason and nothing is written.
TEST_F(QuarterlyInstalmentsRunTest, FirstTimeLargeHasNoInstalmentsAndNoTaxIsRefused) {
    const Result first = Launch("NEWBIG");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(Has(first.err, "Not large: Large for the first time")) << first.err;
    const std::string t = Slurp(Report("NEWBIG", 1, ".txt"));
    EXPECT_TRUE(Has(Line(t, "Tax Payable"), Grouped(750000, true))) << t;
    EXPECT_FALSE(Has(t, "Quarterly instalment payments on Corporation Tax")) << "no instalments, no table: " << t;

    const Result none = Launch("NOTAX1");
    EXPECT_EQ(none.code, 1) << none.err;
    EXPECT_TRUE(Has(none.err, "has no corporation tax to pay")) << none.err;
    EXPECT_FALSE(fs::exists(Report("NOTAX1", 1, ".pdf")));
}

// The second CTAP of an eighteen-month period: six months, so two instalments of half the tax each, the last 3
// months and 14 days after its end; the comparative period is the first CTAP.
TEST_F(QuarterlyInstalmentsRunTest, AShortCTAPHasItsInstalmentsInProportionToItsMonths) {
    const json second = Computed("LONGQ1", 2);
    const Result r = Launch("LONGQ1", "--ctap 2");
    ASSERT_EQ(r.code, 0) << r.err << r.out;
    const std::string t = Slurp(Report("LONGQ1", 2, ".txt"));
    const double payable = second["tax_chargeable"].get<double>();
    EXPECT_TRUE(Has(Line(t, "Tax Payable"), Grouped(payable, true))) << t;
    EXPECT_TRUE(Has(Line(t, "Instalment 1"), "14/10/2024")) << t;
    EXPECT_TRUE(Has(Line(t, "Instalment 1"), Grouped(payable / 2, true))) << t;
    EXPECT_TRUE(Has(Line(t, "Instalment 2"), "14/01/2025")) << t;
    EXPECT_EQ(Line(t, "Instalment 3"), "") << t;
}

// Ring fence profits keyed on the deductions page: their tax on a page of its own, in three instalments.
TEST_F(QuarterlyInstalmentsRunTest, RingFenceProfitsHaveTheirOwnPage) {
    const std::string keys =
        "expect form Client Warnings\ncancel\n"
        "page 6\nexpect form Deductions and Reliefs\nset 7933 = 1000000\nok\nleave\n";
    const Result keyed = Ctax("run " + Q(dir_) + " --client BIGCO1 --script " + Q(Write("ring.key", keys)));
    ASSERT_EQ(keyed.code, 0) << keyed.err << keyed.out;
    const json now = Computed("BIGCO1", 1);
    double ringFenceTax = 0;
    for (const json& y : now["years"]) ringFenceTax += y["ring_fence_tax"].get<double>();
    ASSERT_GT(ringFenceTax, 0) << now.dump(2);
    const Result r = Launch("BIGCO1");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string t = Slurp(Report("BIGCO1", 1, ".txt"));
    const std::size_t page = t.find("\f");
    ASSERT_NE(page, std::string::npos) << t;
    const std::string ringFence = t.substr(page);
    EXPECT_TRUE(Has(Line(ringFence, "Ring fence profits"), "1,000,000")) << ringFence;
    EXPECT_TRUE(Has(Line(ringFence, "Tax Payable"), Grouped(ringFenceTax, true))) << ringFence;
    EXPECT_TRUE(Has(ringFence, "Quarterly instalment payments on Ring fence Tax")) << ringFence;
    EXPECT_TRUE(Has(Line(ringFence, "Instalment 3"), "14/04/2024")) << ringFence;
    EXPECT_FALSE(Has(t.substr(0, page), "Ring fence profits")) << "the main section keeps to the main profits";
}

}  // namespace
