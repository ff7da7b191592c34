#include "taxdata/LegislationValues.h"

#include <string>

#include "recordstore/kqerror.h"

namespace {

struct LegislationValue {
    int id;
    double value;
};

// Every numbered legislation value. docs/legislation-dates.md gives each one's meaning.
constexpr LegislationValue kLegislationValues[] = {
    {11, 250000.0},   // first-year tax credit: the most a CTAP's credit may be
    {13, 1500000.0},  // quarterly instalment payments: profits threshold of a large company
};

// Every numbered legislation percentage.
constexpr LegislationValue kLegislationPercentages[] = {
    {17, 49.0},  // R&D expenditure credit of a company carrying on a ring-fence trade
};

const LegislationValue* Find(int id) {
    for (const LegislationValue& v : kLegislationValues)
        if (v.id == id) return &v;
    return nullptr;
}

}  // namespace

double CBusinessTaxLegislationValues::GetValue(int id) {
    if (const LegislationValue* v = Find(id)) return v->value;
    kq::ErrorReport report;
    report.kind = kq::ErrorKind::BusinessTax;
    report.message = "No legislation value is known for id " + std::to_string(id);
    report.source_file = "LegislationValues.cpp";
    report.line = __LINE__;
    kq::ReportError(report);
    return 0;
}

bool CBusinessTaxLegislationValues::HasValue(int id) { return Find(id) != nullptr; }

double CBusinessTaxLegislationValues::GetPercentage(int id) {
    for (const LegislationValue& v : kLegislationPercentages)
        if (v.id == id) return v.value;
    kq::ErrorReport report;
    report.kind = kq::ErrorKind::BusinessTax;
    report.message = "No legislation percentage is known for id " + std::to_string(id);
    report.source_file = "LegislationValues.cpp";
    report.line = __LINE__;
    kq::ReportError(report);
    return 0;
}
