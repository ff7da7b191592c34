// The whole main return through the host: the demo practice's CTAP from 1 January 2014 printed page by page as PDF
// and text, its corporation tax chargeable on page 4 equal to the computation's, and the bank accounts of the
// practice file refused or kept by the import.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/datafolder.h"
#include "ctax_runner.h"
#include "practice/bankdetails.h"

namespace {

using namespace ctaxtest;
using json = nlohmann::json;

class CT600MainReturnTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(ImportDemo());
        out_ = dir_ / "out";
    }
    void TearDown() override {
        kq::SetDataFolder("");
        DataFolderTest::TearDown();
    }
    // Prints the main return of the client (OLD05 unless named) to the output kind the script answers; the text of
    // the file written.
    std::string PrintMainReturn(const std::string& answer, const std::string& extension,
                                const std::string& client = "OLD05") {
        const fs::path script = Write("main.key", "answer " + answer +
                                                      "\nexpect form Corporation Tax Self-Assessment Return Print\n"
                                                      "tick 10003\nok\n");
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 5 --out " + Q(out_) +
                              " --script " + Q(script));
        EXPECT_EQ(r.code, 0) << r.err << r.out;
        const fs::path file = out_ / (client + "-CT600OldLayout-CTAP1." + extension);
        EXPECT_TRUE(fs::exists(file)) << r.out;
        if (extension != "pdf") return Slurp(file);
        const fs::path text = file.string() + ".pdftotext";
        EXPECT_EQ(std::system(("pdftotext -layout " + Q(file) + " " + Q(text)).c_str()), 0);
        const std::string printed = Slurp(text);
        fs::remove(text);
        return printed;
    }
    fs::path out_;
};

TEST_F(CT600MainReturnTest, EveryPageOfTheMainReturnPrintsAndBox766IsTheChargeToThePenny) {
    const Result computed = Ctax("compute " + Q(dir_) + " --client OLD05 --json");
    ASSERT_EQ(computed.code, 0) << computed.err;
    const double chargeable = json::parse(computed.out)["ctaps"].at(0)["ct_chargeable"].get<double>();
    EXPECT_DOUBLE_EQ(chargeable, 13320.00);

    for (const auto& [answer, extension] : {std::pair<std::string, std::string>{"PDF file", "pdf"},
                                            std::pair<std::string, std::string>{"Text file", "txt"}}) {
        const std::string printed = PrintMainReturn(answer, extension);
        for (const char* page : {"Page 1", "Page 2", "Page 3", "Page 4", "Page 12"})
            EXPECT_NE(printed.find(page), std::string::npos) << extension << " " << page << "\n" << printed;
        // Box 440 (the net charge) on its own line with the charge to the penny.
        const std::size_t at = printed.find("440 Corporation Tax chargeable");
        ASSERT_NE(at, std::string::npos) << extension << "\n" << printed;
        const std::string line = printed.substr(at, printed.find('\n', at) - at);
        EXPECT_NE(line.find("13,320.00"), std::string::npos) << extension << ": " << line;
        EXPECT_NE(printed.find("2013"), std::string::npos) << extension << "\n" << printed;  // the first year
        // The 2014 period is printed on the current form, and its heading says so: no line claims the period
        // starts on or after 1 April 2015.
        EXPECT_NE(printed.find("Period before 1 April 2015, printed on the current form"), std::string::npos)
            << extension << "\n" << printed;
        EXPECT_EQ(printed.find("on or after 1 April 2015"), std::string::npos) << extension << "\n" << printed;
        fs::remove_all(out_);
    }
}

// Row 5 prints the earlier form's periods only: for a CTAP from 1 April 2015 it says so, names row 10 as the one that
// prints it, and writes nothing, whatever a script would answer.
TEST_F(CT600MainReturnTest, ACTAPFromApril2015IsRefusedNamingRow10) {
    const fs::path script = Write("main.key", "answer PDF file\nexpect form Corporation Tax Self-Assessment Return "
                                              "Print\ntick 10003\nok\n");
    for (const char* client : {"ACME01", "GRANGE06"}) {
        const Result r = Ctax("report " + Q(dir_) + " --client " + client + " --row 5 --out " + Q(out_) +
                              " --script " + Q(script));
        EXPECT_EQ(r.code, 1) << client;
        EXPECT_NE(r.err.find("row 5 (Print CT600) prints only corporation tax accounting periods starting before 1 "
                             "April 2015"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("row 10 (Internet Filing CT600) prints this one"), std::string::npos) << r.err;
        EXPECT_TRUE(!fs::exists(out_) || fs::is_empty(out_)) << client;
    }
}

// Every page of a supplementary form is headed, as HMRC heads its pages, with the company's name and tax reference;
// no supplementary page carries the IRmark or the return's identification.
TEST_F(CT600MainReturnTest, EverySupplementaryPageIsHeadedWithTheCompanysNameAndTaxReference) {
    const Result r = Ctax("report " + Q(dir_) + " --client GRANGE06 --row 10 --out " + Q(out_));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = Slurp(out_ / "GRANGE06-CT600-CTAP1.txt");
    std::vector<std::string> pages;
    for (std::size_t at = 0, end = 0; at < text.size(); at = end + 1) {
        end = text.find('\f', at);
        if (end == std::string::npos) end = text.size();
        pages.push_back(text.substr(at, end - at));
    }
    ASSERT_GT(pages.size(), 12u) << "the main return's twelve pages, then the supplementary pages";
    int supplementary = 0;
    for (std::size_t k = 12; k < pages.size(); ++k) {
        if (pages[k].find_first_not_of(" \n") == std::string::npos) continue;
        ++supplementary;
        const std::string head = pages[k].substr(0, 600);
        const std::size_t name = head.find("Company name");
        ASSERT_NE(name, std::string::npos) << "page " << k + 1 << ":\n" << head;
        // The name on the page's first line, the tax reference on the line under it.
        const std::size_t end = head.find('\n', name);
        const std::string line = head.substr(name, end - name);
        const std::string next = head.substr(end + 1, head.find('\n', end + 1) - end - 1);
        EXPECT_NE(line.find("Grange Leisure Limited"), std::string::npos) << line;
        EXPECT_EQ(next.rfind("Tax reference", 0), 0u) << next;
        EXPECT_NE(next.find("6789012345"), std::string::npos) << next;
        EXPECT_EQ(pages[k].find("IRmark"), std::string::npos) << "page " << k + 1;
        EXPECT_EQ(pages[k].find("Return identification"), std::string::npos) << "page " << k + 1;
    }
    EXPECT_GE(supplementary, 8) << "GRANGE06 carries the CT600A and the CT600C at least";
}

TEST_F(CT600MainReturnTest, BankAccountsOfThePracticeFileAreCheckedAndKept) {
    const auto practice = [](const std::string& accounts) {
        return R"({"clients": [{"id": "BANK01", "name": "Banked Ltd", "accounts": [{"number": 1000, "description": "Sales"}],
            "periods": [{"start": "2023-01-01", "end": "2023-12-31"}]}], "bank_accounts": )" +
               accounts + "}";
    };
    struct Case {
        const char* name;
        std::string accounts;
        std::string expected;
    };
    const Case cases[] = {
        {"five digits", R"([{"id": 1, "sort_code": "12-34-5"}])",
         "$.bank_accounts[0].sort_code: not a sort code (six digits, as 123456 or 12-34-56)"},
        {"letters", R"([{"id": 1, "sort_code": "12-34-5a"}])", "$.bank_accounts[0].sort_code: not a sort code"},
        {"a dash at the end", R"([{"id": 1, "sort_code": "123456-"}])",
         "$.bank_accounts[0].sort_code: not a sort code"},
        {"id 0", R"([{"id": 0}])", "$.bank_accounts[0].id: must be from 1 to 2147483647"},
        {"the same id twice", R"([{"id": 4}, {"id": 4}])", "$.bank_accounts[1].id: duplicate bank account id 4"},
        {"a misspelt field", R"([{"id": 4, "sortcode": "123456"}])", "$.bank_accounts[0].sortcode: unknown field"},
    };
    for (const Case& c : cases) ExpectImportRefused(c.name, practice(c.accounts), c.expected);

    const fs::path good = Write("good.json", practice(R"([{"id": 12, "bank_name": "North Bank", "sort_code": "12 34 56",
        "account_number": "12345678", "account_name": "Banked Ltd"}])"));
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(good)).code, 0);
    kq::SetDataFolder(dir_.string());
    unsigned char account[kBankAccountRecordLength] = {};
    unsigned char bank[kBankRecordLength] = {};
    ASSERT_EQ(BDRetrieveAccount(account, 12, GetTkConf()), 0);
    std::int32_t bankId = 0;
    std::memcpy(&bankId, account + 4, 4);
    ASSERT_EQ(BDRetrieveBank(bank, bankId, GetTkConf()), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(account + 16), "12345678");
    EXPECT_STREQ(reinterpret_cast<const char*>(account + 57), "Banked Ltd");
    EXPECT_STREQ(reinterpret_cast<const char*>(bank + 13), "North Bank");
    EXPECT_STREQ(reinterpret_cast<const char*>(bank + 4), "12");
    EXPECT_STREQ(reinterpret_cast<const char*>(bank + 10), "56");
    EXPECT_NE(BDRetrieveAccount(account, 13, GetTkConf()), 0);  // no such account: the record is left as it is
}


TEST_F(CT600MainReturnTest, DeclarationAndPatentAllowancesOfTheImportPrintOnTheDetailedReturn) {
    // A 2014 CTAP: the renovation allowance makes the return detailed (pages 5 to 8 print); a patent treated on its
    // own gives 1,250 of other allowances; the declaration's name of 50 characters prints as its first 40.
    const std::string name = "Alexandra Catherine Montgomery-Fitzwilliam Smythe";
    ASSERT_EQ(name.size(), 49u);
    const std::string declared = name + "s";
    const fs::path practice = Write("declared.json", R"({"clients": [{"id": "DECL01", "name": "Declared Ltd",
        "accounts": [{"number": 1000, "description": "Sales"}],
        "periods": [{"start": "2014-01-01", "end": "2014-12-31", "totals": {"1000": 50000},
          "ctaps": [{"buildings_allowances": {"renovation_allowance": 400},
                     "declaration": {"name": ")" + declared + R"(", "status": "Director", "date": "2015-06-30"}}],
          "assets": [{"group": 148, "number": 1, "purchased": "2013-06-01", "price": 5000, "pooled": false,
                      "value_brought_forward": 5000, "allowance": 1250}]}]}]})");
    ASSERT_EQ(Ctax("import " + Q(dir_) + " " + Q(practice)).code, 0);
    for (const auto& [answer, extension] : {std::pair<std::string, std::string>{"PDF file", "pdf"},
                                            std::pair<std::string, std::string>{"Text file", "txt"}}) {
        const std::string printed = PrintMainReturn(answer, extension, "DECL01");
        for (const char* page : {"Page 5", "Page 12"})
            EXPECT_NE(printed.find(page), std::string::npos) << extension << " " << page << "\n" << printed;
        EXPECT_NE(printed.find(declared.substr(0, 40)), std::string::npos) << extension << "\n" << printed;
        EXPECT_EQ(printed.find(declared.substr(0, 41)), std::string::npos) << extension << "\n" << printed;
        EXPECT_NE(printed.find("Director"), std::string::npos) << extension << "\n" << printed;
        EXPECT_NE(printed.find("30 06 2015"), std::string::npos) << extension << "\n" << printed;
        EXPECT_NE(printed.find("1,250"), std::string::npos) << extension << "\n" << printed;
        fs::remove_all(out_);
    }

    // A declaration without a name is refused with its path.
    ExpectImportRefused("no name", R"({"clients": [{"id": "DECL02", "name": "x", "accounts": [{"number": 1000, "description": "Sales"}],
        "periods": [{"start": "2014-01-01", "end": "2014-12-31", "ctaps": [{"declaration": {"status": "Director"}}]}]}]})",
                        "$.clients[0].periods[0].ctaps[0].declaration: missing field \"name\"");
}

}  // namespace
