/*
 * Writes the company heading and the tax avoidance schemes of one CTAP. The list is read for the
 * whole period and filtered afterwards, and two counts run side by side. A scheme's place in the
 * period's list gives its element number and decides between main and overflow list, while the
 * printed boxes are taken in turn by this CTAP's schemes alone. In mode 2 the filler ends by
 * naming the schemes it could not send. g_CTaxCurrency and g_ComputeCTAPCode must be set first.
 */
#include "outputs/ct600/CT600J.h"

#include <string>
#include <vector>

#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Fetch.h"
#include "outputs/ct600/CT600PageSupport.h"
#include "outputs/ct600/PrintedSchedules.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "records/pages/losses/TaxAvoidanceSchemes.h"
#include "winctl/boxes.h"

using ct600pages::Bounded;

namespace {

constexpr long kParent = 30474;
constexpr long kNull = 30511;

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }

// Not yet narrowed to one CTAP: callers need the full list because places are counted over it.
std::vector<TaxAvoidanceScheme> PeriodSchemes() {
    return TaxAvoidanceSchemesOf(PMCO_INT_REF{2, g_CTaxCurrency.client_ref.client_no}, g_CTaxCurrency.period_id);
}

// A scheme that fails this test is skipped but keeps its place in the period's list, so later
// schemes are not renumbered.
bool OfThisCTAP(const TaxAvoidanceScheme& s) {
    return s.ctap_code == g_ComputeCTAPCode && s.period_id == g_CTaxCurrency.period_id && s.valid;
}

}  // namespace

// Takes the code as an argument, so it can be asked about a CTAP other than the current one. Place
// does not matter: a scheme in twelfth place counts too.
bool CTAPListsAvoidanceSchemes(std::int32_t code) {
    for (const TaxAvoidanceScheme& s : PeriodSchemes())
        if (s.ctap_code == code && s.period_id == g_CTaxCurrency.period_id && s.valid) return true;
    return false;
}

std::vector<std::string> CT600JSchemesLeftOut(int generationMode) {
    std::vector<std::string> out;
    if (generationMode == 1) return out;
    const std::vector<TaxAvoidanceScheme> schemes = PeriodSchemes();
    // Starts at the eleventh place of the period's list. With twelve schemes, the eleventh
    // belonging to another CTAP, only the twelfth is returned; with ten or fewer the loop does not
    // run.
    for (std::size_t p = kCT600JRows; p < schemes.size(); ++p)
        if (OfThisCTAP(schemes[p])) out.push_back(schemes[p].reference);
    return out;
}

bool FillCT600JTaxAvoidanceSchemes(TAXI_BOXDATA* boxes, int fillMode, int generationMode) {
    const CT600Struct* record = GetCT600StructForCTAP(g_ComputeCTAPCode);
    if (record == nullptr) return true;
    const CT600CompanyInformation& c = record->company_information;
    (void)WriteStringBoxById(FlattenMultiLineText(Bounded(c.company_name, sizeof c.company_name).c_str()), boxes, 0,
                             fillMode, kParent, 30002, false, 0);
    if (fillMode == 2) {
        // The return takes the three parts joined by slashes, as in prefix/district/reference.
        const std::string reference = Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix) + "/" +
                                      Bounded(c.tax_district, sizeof c.tax_district) + "/" +
                                      Bounded(c.tax_reference, sizeof c.tax_reference);
        (void)WriteStringBoxById(reference.c_str(), boxes, 1, fillMode, kParent, 30004, false, 0);
    } else {
        // The printed box holds the company's unique taxpayer reference, as the other pages print it.
        (void)WriteTaxReferenceBoxById(Bounded(c.tax_office_prefix, sizeof c.tax_office_prefix).c_str(),
                                       Bounded(c.tax_district, sizeof c.tax_district).c_str(),
                                       Bounded(c.tax_reference, sizeof c.tax_reference).c_str(), boxes, 1, fillMode,
                                       kParent, 30004);
    }
    (void)WriteDateBoxById(GetCTAPStartDate(g_ComputeCTAPCode), boxes, 2, fillMode, kParent, 30013);
    (void)WriteDateBoxById(GetCTAPEndDate(g_ComputeCTAPCode), boxes, 3, fillMode, kParent, 30014);

    const std::vector<TaxAvoidanceScheme> schemes = PeriodSchemes();
    // The whole period is counted, not this CTAP's share: with eleven schemes in the period, two
    // of them this CTAP's, the printed page still points to the schedule.
    const bool overflow = schemes.size() > static_cast<std::size_t>(kCT600JRows);
    // The facsimile points to the schedule; the electronic return never carries the three words, it carries the
    // schemes it can (below).
    if (overflow && fillMode != 2 && generationMode != 1 && generationMode != 2) {
        (void)WriteStringBoxById("SEE", boxes, 4, fillMode, kNull, kNull, false, 0);
        (void)WriteStringBoxById("ATTACHED", boxes, 5, fillMode, kNull, kNull, false, 0);
        (void)WriteStringBoxById("SCHEDULE", boxes, 6, fillMode, kNull, kNull, false, 0);
        (void)MarkScheduleRequired(16);
        // Leaving here keeps the rows from overwriting the three words, which occupy the first
        // three reference boxes.
        return true;
    }
    const std::string main = Name(30479) + Name(30486);
    const std::string over = Name(30479) + "Overflow" + Name(30486);
    // References start at box 4 and dates at box 14, ten of each. Through the print callback no
    // more than ten schemes reach the loop, so the two columns cannot run into each other.
    int r = 4, d = 14;
    for (std::size_t i = 0; i < schemes.size(); ++i) {
        const TaxAvoidanceScheme& s = schemes[i];
        if (!OfThisCTAP(s)) continue;
        // The number is the place in the period's list, the box is not. If the first scheme is
        // another CTAP's and the second is this one's, the second goes to box 4 under number 2.
        const std::string p = std::to_string(i + 1);
        const bool inMain = i < static_cast<std::size_t>(kCT600JRows);
        // Past the tenth place a scheme is written in generation mode 1 only. In other modes it is
        // passed over, and CT600JSchemesLeftOut applies the same limit to name it.
        if (inMain || generationMode == 1) {
            const std::string& list = inMain ? main : over;
            (void)WriteStringBoxByNames(s.reference.c_str(), boxes, r, fillMode, list.c_str(),
                                        (Name(30480) + p).c_str(), false, 0);
            (void)WriteDateBoxByNames(s.advantage_period_end, boxes, d, fillMode, list.c_str(),
                                      (Name(30481) + p).c_str());
        }
        ++r;
        ++d;
    }
    if (fillMode == 2) {
        // Empty in generation mode 1, where the overflow list has carried the later schemes, so no
        // message appears.
        const std::vector<std::string> left = CT600JSchemesLeftOut(generationMode);
        if (!left.empty()) {
            std::string text = "The electronic return carries ten tax avoidance schemes; these are left out and must "
                               "be disclosed separately:";
            for (const std::string& ref : left) text += "\n" + ref;
            wp_messagebox("CT600J", text.c_str());
        }
    }
    return true;
}

bool FillCT600JElectronic(int fillMode, int generationMode) {
    return FillCT600JTaxAvoidanceSchemes(nullptr, fillMode, generationMode);
}

// Passes generation mode 0, since modes 1 and 2 would shut off the branch that points to the
// schedule.
int FetchCT600JBoxes() {
    TAXI_BOXDATA boxes[kCT600JBoxCount] = {};
    const long heads[] = {115, 116, 118, 119};
    const char* labels[] = {"Company Name", "Tax Reference", "From", "To"};
    for (int i = 0; i < 4; ++i)
        (void)FetchFacsimileBox(heads[i], &boxes[i], labels[i], "CT600 Form Error", "CT600J", __LINE__);
    // References come from layout boxes 120 to 129 and dates from 130 to 139. For j = 2 these are
    // 122 and 132, stored at indices 6 and 16 and labelled Box J3 and Box J3A.
    for (int j = 0; j < kCT600JRows; ++j) {
        (void)FetchFacsimileBox(120 + j, &boxes[4 + j], "Box J" + std::to_string(j + 1), "CT600 Form Error", "CT600J",
                                __LINE__);
        (void)FetchFacsimileBox(130 + j, &boxes[14 + j], "Box J" + std::to_string(j + 1) + "A", "CT600 Form Error",
                                "CT600J", __LINE__);
    }
    (void)FillCT600JTaxAvoidanceSchemes(boxes, 1, 0);
    return 0;
}
