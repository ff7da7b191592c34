// The tagged computation's corporation tax chargeable note through the host: for each demo company every CTAP's
// note ends with the total tagged "CorporationTaxChargeablePayable", once, at the corporation tax chargeable that
// `ctax compute --json` gives, the summary's row showing it untagged, and the document passes the check.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../xbrl/taxonomy_check.h"
#include "ctax_runner.h"
#include "tagged_document.h"

using nlohmann::json;

namespace {

using namespace ctaxtest;

// A printed amount ("12,345.67", " - ") as a number.
double PrintedAmount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '.' || c == '-') digits += c;
    return digits.empty() || digits == "-" ? 0.0 : std::stod(digits);
}

class TaggedTaxChargeableRunTest : public DataFolderTest {};

TEST_F(TaggedTaxChargeableRunTest, EachCTAPsNoteEndsWithTheComputedCorporationTaxChargeable) {
    ASSERT_NO_FATAL_FAILURE(ImportDemo());
    int ctapsSeen = 0;
    for (const char* client : {"ACME01", "BRIDGE02", "LONG03", "SMALL04"}) {
        SCOPED_TRACE(client);
        const Result computed = Ctax("compute " + Q(dir_) + " --client " + client + " --json");
        ASSERT_EQ(computed.code, 0) << computed.err;
        const json figures = json::parse(computed.out, nullptr, false);
        ASSERT_FALSE(figures.is_discarded()) << computed.out;
        const json& ctaps = figures["ctaps"];

        const fs::path out = dir_ / (std::string("out-") + client);
        std::string script;
        if (ctaps.size() > 1)
            script = " --script " +
                     Q(Write(std::string("group-") + client, "tick Group all Corporation Tax Accounting Periods\nok\n"));
        const Result r = Ctax("run " + Q(dir_) + " --client " + client + " --event 1001" + script + " --out " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        std::string document;
        if (fs::exists(out))
            for (const auto& e : fs::directory_iterator(out))
                if (e.path().extension() == ".xhtml") document = Slurp(e.path());
        ASSERT_FALSE(document.empty()) << r.out;
        const TaxonomyCheckResult check = CheckTaggedDocument(document);
        EXPECT_TRUE(check.ok) << Describe(check);

        // Per CTAP, in document order: the note's total, tagged once (the summary's row shows it untagged).
        const TaggedDocument parsed(document);
        ASSERT_NE(parsed.doc, nullptr);
        const std::vector<std::string> facts = parsed.Facts("CorporationTaxChargeablePayable");
        ASSERT_EQ(facts.size(), ctaps.size());
        for (std::size_t i = 0; i < ctaps.size(); ++i) {
            EXPECT_NEAR(PrintedAmount(facts[i]), ctaps[i]["ct_chargeable"].get<double>(), 0.005)
                << "note of CTAP " << i + 1;
            ++ctapsSeen;
        }
        // Each CTAP's note is listed in the contents under its own number.
        std::size_t notes = 0;
        for (std::size_t at = document.find(" - Corporation Tax Chargeable"); at != std::string::npos;
             at = document.find(" - Corporation Tax Chargeable", at + 1))
            ++notes;
        EXPECT_GE(notes, ctaps.size());
    }
    EXPECT_GE(ctapsSeen, 5);
}

}  // namespace
