/*
 * Fills the controlled foreign companies supplement from the linked rows starting at
 * g_CT600BStartRow and the totals in the CTAP's return record. The fetcher reads the layout boxes
 * from a table built once and calls the filler in mode 1; mode 2 writes the electronic return.
 * That table and the filler's indices describe the same array and must change together. The filler
 * clears the start row when the companies fit one copy, so it has to be set again before another
 * fill.
 */
#include "outputs/ct600/CT600B.h"

#include <cstdio>
#include <string>
#include <vector>

#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/StringTableCTax.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600Facsimile.h"
#include "outputs/ct600/CT600Fetch.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr long kCompanyInformation = 30232;
constexpr long kCFCs = 30237;

// The layout boxes in index order, with the label of their fetch-failure message.
struct BoxSpec {
    long box;
    std::string label;
};

std::vector<BoxSpec> CT600BBoxes() {
    std::vector<BoxSpec> boxes;
    // An entry's position in this vector is its index in the box array, so inserting or moving one
    // shifts all that follow.
    for (long b = 120; b <= 123; ++b) boxes.push_back({b, std::to_string(b)});
    // Adds one column, a box for each row. Box numbers rise by one except after gapAfter, where
    // they go on at resume; a gapAfter of 0 matches no box and means an unbroken run.
    auto column = [&](char letter, long first, long gapAfter, long resume) {
        long box = first;
        for (int row = 1; row <= kCT600BRowsPerCopy; ++row) {
            boxes.push_back({box, std::string(1, letter) + std::to_string(row)});
            box = box == gapAfter ? resume : box + 1;
        }
    };
    column('A', 220, 0, 0);
    column('B', 232, 0, 0);
    column('C', 244, 0, 0);
    column('D', 330, 0, 0);
    column('E', 342, 0, 0);
    column('F', 354, 0, 0);
    column('G', 367, 0, 0);
    column('H', 380, 0, 0);
    // Rows 1 to 7 use boxes 393 to 399 and row 8 goes on at 3000. With twelve rows the column ends
    // at 3004, just before its total at 3005.
    column('I', 393, 399, 3000);
    column('J', 3006, 0, 0);
    // Four company boxes and ten columns of twelve rows fill indices 0 to 123, so the levy falls
    // on 124, the totals on 125 to 129 and the continuation ticks on 130 and 131.
    boxes.push_back({3200, "K Bank Levy"});
    boxes.push_back({366, "TOTALF"});
    boxes.push_back({379, "TOTALG"});
    boxes.push_back({392, "TOTALH"});
    boxes.push_back({3005, "TOTALI"});
    boxes.push_back({3018, "TOTALJ"});
    boxes.push_back({256, "CONTINUATION1"});
    boxes.push_back({3019, "CONTINUATION2"});
    return boxes;
}

std::string Name(long id) { return CStringTableCTax::GetString(static_cast<std::uint32_t>(id)).c_str(); }

struct Columns {
    int index[10];
};

void WriteRow(const ControlledForeignCompanyRow& row, int n, const Columns& at, TAXI_BOXDATA* boxes, int mode,
              const std::string& parent) {
    const std::string number = std::to_string(n);
    auto element = [&](long id) { return Name(id) + number; };
    WriteStdStringBoxByNames(SanitiseElementText(row.company_name), boxes, at.index[0], mode, parent, element(30238),
                             true, 0);
    WriteStdStringBoxByNames(SanitiseElementText(row.territory), boxes, at.index[1], mode, parent, element(30239), true,
                             0);
    WriteStdStringBoxByNames(SanitiseElementText(row.exemption), boxes, at.index[2], mode, parent, element(30240), true,
                             0);
    // A percentage of 25 goes to the electronic return as a number, but to the facsimile as text
    // with a percent sign.
    if (mode == 2) {
        WriteMoneyBoxByStdNames(static_cast<double>(row.percentage), boxes, at.index[3], mode, parent, element(30241),
                                true);
    } else {
        char percent[16];
        std::snprintf(percent, sizeof percent, "%d%%", row.percentage);
        WriteStdStringBoxByNames(percent, boxes, at.index[3], mode, parent, element(30241), false, 0);
    }
    WriteMoneyBoxByStdNames(row.chargeable_profits, boxes, at.index[4], mode, parent, element(30242), true);
    WriteMoneyBoxByStdNames(row.tax_on_chargeable_profits, boxes, at.index[5], mode, parent, element(30243), true);
    WriteMoneyBoxByStdNames(row.creditable_tax, boxes, at.index[6], mode, parent, element(30244), true);
    WriteMoneyBoxByStdNames(row.reliefs, boxes, at.index[7], mode, parent, element(30245), true);
    WriteMoneyBoxByStdNames(row.act_as_restricted, boxes, at.index[8], mode, parent, element(30246), true);
    WriteMoneyBoxByStdNames(row.tax_chargeable, boxes, at.index[9], mode, parent, element(30247), true);
}

}  // namespace

bool FillCT600B(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* record = GetCT600StructForCTAP(code);
    if (record == nullptr) return true;
    const bool post = !CTAPStartsBeforeLegislationDate(code);
    bool emptyExemption = false;

    const CT600CompanyInformation& company = record->company_information;
    WriteStringBoxById(FlattenMultiLineText(company.company_name), boxes, 0, fillMode, kCompanyInformation, 30002,
                       false, 0);
    WriteTaxReferenceBoxById(company.tax_office_prefix, company.tax_district, company.tax_reference, boxes, 1, fillMode,
                             kCompanyInformation, 30004);
    WriteDateBoxById(GetCTAPStartDate(code), boxes, 2, fillMode, kCompanyInformation, 30013);
    WriteDateBoxById(GetCTAPEndDate(code), boxes, 3, fillMode, kCompanyInformation, 30014);

    // The starts lie twelve apart, the rows of one copy, and must match the column order in
    // CT600BBoxes.
    Columns at{{4, 16, 28, 40, 52, 64, 76, 88, 100, 112}};
    int n = 1;
    int walked = 0;
    const std::string listParent = Name(kCFCs) + Name(30486);
    for (const ControlledForeignCompanyRow* row = g_CT600BStartRow; row != nullptr; row = row->next) {
        // Rows beyond this copy are checked too, so a blank exemption on an unprinted row also
        // sets the flag.
        if (post && !emptyExemption && row->exemption[0] == '\0') emptyExemption = true;
        if (fillMode == 2 || walked < kCT600BRowsPerCopy) {
            WriteRow(*row, n, at, boxes, fillMode, listParent);
            for (int& i : at.index) ++i;
            ++n;
        }
        ++walked;
    }

    // The full count is tested because walked covers only the rows from the start row onwards. Of
    // 30 companies, a copy starting at the 25th walks 6 and gets no continuation ticks, while the
    // first walks all 30 and gets both.
    if (CountControlledForeignCompanies() <= kCT600BRowsPerCopy) {
        g_CT600BStartRow = nullptr;
    } else if (walked >= kCT600BRowsPerCopy) {
        WriteStringBoxById(kBoxTick, boxes, 130, fillMode, kCFCs, 30253, false, 0);
        WriteStringBoxById(kBoxTick, boxes, 131, fillMode, kCFCs, 30254, false, 0);
    }

    const CT600ControlledForeignCompanies& cfc = record->controlled_foreign_companies;
    // The totals come from the record and are not summed from the rows above, so they do not
    // depend on which rows this copy holds.
    if (kqdoubcmp(cfc.tax_on_chargeable_profits_total, 0.0) != 0)
        WriteMoneyBoxById(cfc.tax_on_chargeable_profits_total, boxes, 125, fillMode, kCFCs, 30248, false);
    if (kqdoubcmp(cfc.creditable_tax_total, 0.0) != 0)
        WriteMoneyBoxById(cfc.creditable_tax_total, boxes, 126, fillMode, kCFCs, 30249, false);
    if (kqdoubcmp(cfc.reliefs_total, 0.0) != 0) WriteMoneyBoxById(cfc.reliefs_total, boxes, 127, fillMode, kCFCs, 30250, false);
    if (kqdoubcmp(cfc.act_total, 0.0) != 0) WriteMoneyBoxById(cfc.act_total, boxes, 128, fillMode, kCFCs, 30251, false);
    // The levy is counted in this total and also shown in its own box: a charge of 1,000 and a
    // levy of 200 give 1,200 here and 200 at index 124.
    const double j = cfc.charge_total + cfc.bank_levy;
    // A blank exemption in a CTAP not starting before the legislation date sends the total to the
    // writer even when it is nil.
    if (kqdoubcmp(j, 0.0) != 0 || emptyExemption) WriteMoneyBoxById(j, boxes, 129, fillMode, kCFCs, 30252, true);
    if (kqdoubcmp(cfc.bank_levy, 0.0) != 0) WriteMoneyBoxById(cfc.bank_levy, boxes, 124, fillMode, kCFCs, 30536, false);
    // This tick has no box in the layout table, hence the null box pointer and the electronic
    // return only.
    if (fillMode == 2 && cfc.first_period != 0) WriteTickBoxById(1, nullptr, 0, 2, kCFCs, 30545);
    return true;
}

namespace {
void Fetch(const BoxSpec& spec, TAXI_BOXDATA* out) {
    static_cast<void>(FetchFacsimileBox(spec.box, out, "<Box " + spec.label + ">", "CT600B Form Error", "CT600B.cpp", __LINE__));
}
}  // namespace

int FetchCT600BBoxes() {
    static const std::vector<BoxSpec> specs = CT600BBoxes();
    TAXI_BOXDATA boxes[kCT600BBoxCount] = {};
    // Index 124 (the bank levy) is fetched after the totals.
    for (int i = 0; i < kCT600BBoxCount; ++i) {
        if (i == 124) continue;
        Fetch(specs[static_cast<std::size_t>(i)], &boxes[i]);
        // The order is 0 to 123, 125 to 129, then 124, then the continuation boxes.
        if (i == 129) Fetch(specs[124], &boxes[124]);
    }
    static_cast<void>(FillCT600B(boxes, 1));
    return 0;
}
