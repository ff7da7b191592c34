// The reconciliation of the tax charge keyed through `ctax run --script` and printed by a second run: the report in
// the --out folder shows what the screen worked out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ctax_runner.h"

namespace ctaxtest {
namespace {

// Plays key scripts on client ACME01 and compares what the form showed with what the report
// prints. Run replaces transcript_ each time, and PrintReport goes through Run, so values wanted
// from the screen must be taken with Shown before the report is printed. The report keeps one file
// name in out_, so an earlier printout has to be held in memory to be compared with a later one.
class DeferredTaxRun : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    // Runs the script on ACME01; its transcript is kept in `transcript_`.
    Result Run(const std::string& name, const std::string& script) {
        const fs::path file = Write(name + ".key", script);
        // Joined as text and not with the path operator, so the transcript lies beside dir_ and
        // not inside it.
        const fs::path transcript = dir_.string() + "_" + name + ".transcript";
        written_.push_back(transcript);
        const Result r = Ctax("run " + Q(dir_) + " --client ACME01 --script " + Q(file) + " --transcript " +
                              Q(transcript) + " --out " + Q(out_));
        transcript_ = Slurp(transcript);
        return r;
    }
    // The value the last opening of the reconciliation form showed in a field ("19,190.00").
    std::string Shown(long id) const {
        const std::size_t form = transcript_.rfind("form \"Reconciliation of Tax Charge\" (30011) opened");
        if (form == std::string::npos) return "";
        const std::size_t at = transcript_.find("\n  " + std::to_string(id) + " ", form);
        if (at == std::string::npos) return "";
        const std::size_t eq = transcript_.find(" = ", at);
        const std::size_t end = transcript_.find('\n', eq + 3);
        std::string value = transcript_.substr(eq + 3, end - eq - 3);
        const std::size_t note = value.find(" (");
        return note == std::string::npos ? value : value.substr(0, note);
    }
    Result PrintReport() { return Run("report", "menu 20505\nanswer Text file\nleave\n"); }
    std::string ReportLine(const std::string& label) const {
        const std::string text = Slurp(out_ / "ACME01-DTR.txt");
        const std::size_t at = text.find(label);
        if (at == std::string::npos) return "";
        return text.substr(at, text.find('\n', at) - at);
    }
    // A whole-pound amount as the report prints it: thousands separated, a negative one in brackets.
    static std::string Printed(double amount) {
        const long long whole = std::llround(std::fabs(amount));
        std::string digits = std::to_string(whole);
        // Works from the right so that earlier positions stay valid: 1234567 gets a comma at 4,
        // then at 1, and becomes 1,234,567. With three digits i starts at 0 and nothing is
        // inserted.
        for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
            digits.insert(static_cast<std::size_t>(i), ",");
        return amount < 0 ? "(" + digits + ")" : digits;
    }
    // strtod stops at a comma and would read "19,190.00" as 19, so the commas go first. An empty
    // string gives 0.
    static double Number(const std::string& shown) {
        std::string plain;
        for (char c : shown)
            if (c != ',') plain += c;
        return std::strtod(plain.c_str(), nullptr);
    }

    fs::path out_;
    std::string transcript_;
};

TEST_F(DeferredTaxRun, TheReportShowsTheChargeAndTheEffectTheScreenWorkedOut) {
    // The form is opened a second time after OK, so the values read below are the stored ones and
    // not merely those being keyed.
    Result r = Run("screen",
                   "menu 20504\n"
                   "expect form Reconciliation of Tax Charge\n"
                   "push &Computed\n"
                   "set &Expenses not deductible for tax purposes = 1,000\n"
                   "ok\n"
                   "menu 20504\n"
                   "expect field 30020 = 1,000.00\n"
                   "cancel\n"
                   "leave\n");
    ASSERT_EQ(r.code, 0) << r.err << transcript_;
    const double rate = Number(Shown(30035));
    const double charge = Number(Shown(30015));
    // A field that was not found reads as 0, so this also catches a missing rate, with which the
    // effect below would be 0.
    ASSERT_GT(rate, 0) << transcript_;

    r = PrintReport();
    ASSERT_EQ(r.code, 0) << r.err << transcript_;
    const std::string chargeLine = ReportLine("Current charge for period");
    EXPECT_NE(chargeLine.find(Printed(charge)), std::string::npos) << chargeLine << " / " << charge;
    const std::string effectLine = ReportLine("Expenses not deductible for tax purposes");
    // The effect is the keyed 1,000 at the rate shown, in whole pounds: a rate of 25 would give
    // 250.
    EXPECT_NE(effectLine.find(Printed(std::round(1000 * rate / 100))), std::string::npos)
        << effectLine << " / " << rate;
    const std::string before = Slurp(out_ / "ACME01-DTR.txt");

    // Keying and then cancelling stores nothing: the report comes out as before.
    r = Run("cancelled",
            "menu 20504\n"
            "set &Expenses not deductible for tax purposes = 5,000\n"
            "cancel\n"
            "answer Yes\n"
            "leave\n");
    // Cancelling after a change needs the extra Yes in the script; the unchanged form in the first
    // script closed without one.
    ASSERT_EQ(r.code, 0) << r.err << transcript_;
    ASSERT_EQ(PrintReport().code, 0) << transcript_;
    EXPECT_EQ(Slurp(out_ / "ACME01-DTR.txt"), before);

    // An amount keyed as text stops the script, naming it.
    r = Run("bad",
            "menu 20504\n"
            "set &Expenses not deductible for tax purposes = lots\n"
            "ok\n"
            "leave\n");
    EXPECT_NE(r.code, 0);
    // The three texts are joined because the test does not mind which of them carries the message.
    EXPECT_NE((r.err + r.out + transcript_).find("is not an amount"), std::string::npos) << r.err << transcript_;
    ASSERT_EQ(PrintReport().code, 0) << transcript_;
    // The refused amount must leave the stored 1,000 in place, so the whole file is compared once
    // more.
    EXPECT_EQ(Slurp(out_ / "ACME01-DTR.txt"), before);
}

TEST_F(DeferredTaxRun, TheAcceleratedAllowancesReportIsAReadablePdf) {
    const Result r = Run("aca", "menu 20501\nanswer PDF file\nleave\n");
    ASSERT_EQ(r.code, 0) << r.err << transcript_;
    const fs::path pdf = out_ / "ACME01-DTA.pdf";
    ASSERT_TRUE(fs::exists(pdf)) << transcript_;
    const fs::path text = dir_.string() + "_aca.txt";
    written_.push_back(text);
    // Needs pdftotext on the path; a missing tool or a file it cannot read gives a non-zero status
    // and fails here.
    ASSERT_EQ(std::system(("pdftotext -layout " + Q(pdf) + " " + Q(text)).c_str()), 0);
    const std::string t = Slurp(text);
    // The labels can be found only if the PDF holds real text and not just drawn shapes.
    for (const char* line : {"NBV of assets per Accounts", "WDV of qualifying assets", "Excess of NBV over WDV"})
        EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
}

}  // namespace
}  // namespace ctaxtest
