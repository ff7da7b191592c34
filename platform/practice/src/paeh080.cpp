#include "practice/paeh080.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "recordstore/kqerror.h"
#include "taxdata/DatesDataAccess.h"
#include "taxdata/daynumber.h"

namespace {

constexpr std::uint32_t kFirstDay = 1;  // 31 December 1899
constexpr std::uint32_t kLastDay = static_cast<std::uint32_t>(taxdata::DayNumber(9998, 12, 31));

void Report(const std::string& message, int line) {
    kq::ErrorReport report;
    report.kind = kq::ErrorKind::General;
    report.message = message;
    report.source_file = "paeh080.cpp";
    report.line = line;
    kq::ReportError(report);
}

PAEH_CTAP_DATES* Allocate(std::size_t rows) {
    auto* p = static_cast<PAEH_CTAP_DATES*>(std::calloc(rows, sizeof(PAEH_CTAP_DATES)));
    if (p == nullptr) Report("Out of memory for the CTAP date rows", __LINE__);
    return p;
}

}  // namespace

PAEH_CTAP_DATES* paeh080_get_ctap_dates(const PMCO_INT_REF* /*client*/, std::uint32_t end, std::uint32_t start) {
    if (start < kFirstDay || end > kLastDay || end < start) {
        Report("CTAP dates asked for an invalid period (start " + std::to_string(start) + ", end " +
                   std::to_string(end) + ")",
               __LINE__);
        return Allocate(1);
    }
    struct Span {
        std::uint32_t start, end;
    };
    std::vector<Span> spans;
    std::uint32_t from = start;
    while (from <= end) {
        if (static_cast<int>(spans.size()) == kPaehMaxCTAPRows) {
            Report("The period is too long to split into CTAPs", __LINE__);
            return Allocate(1);
        }
        const auto year_end = static_cast<std::uint32_t>(taxdata::YearOn(static_cast<std::int32_t>(from)) - 1);
        const std::uint32_t to = year_end < end ? year_end : end;
        spans.push_back({from, to});
        from = to + 1;
    }
    PAEH_CTAP_DATES* rows = Allocate(spans.size() + 1);
    if (rows == nullptr) return nullptr;
    const double period_days = static_cast<double>(end - start) + 1;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double days = static_cast<double>(spans[i].end - spans[i].start) + 1;
        rows[i].start = spans[i].start;
        rows[i].end = spans[i].end;
        rows[i].value_16 = 0;
        rows[i].row_factor = days / period_days;
        rows[i].period_share = days / period_days;
        rows[i].ctap_no = static_cast<std::int8_t>(i + 1);
    }
    return rows;
}

void paeh080_free_ctap_dates(PAEH_CTAP_DATES* rows) { std::free(rows); }

int paeh080_count_ctap_rows(const PAEH_CTAP_DATES* rows) {
    int n = 0;
    if (rows == nullptr) return 0;
    while (rows[n].start != 0) ++n;
    return n;
}

bool paeh085_get_ctap_data(const PMCO_INT_REF* client, std::uint32_t periodEnd, PAEH_CTAP_DATA* data) {
    if (data == nullptr) return false;
    std::memset(static_cast<void*>(data), 0, sizeof *data);
    if (client == nullptr) return false;
    bool found = false;
    const long number = CDatesDataAccess::GetPeriodNumber(*client, static_cast<long>(periodEnd), &found);
    if (!found) return false;
    const long start = CDatesDataAccess::GetPeriodStart(*client, static_cast<long>(periodEnd), &found);
    if (!found) return false;
    PAEH_CTAP_DATES* rows = paeh080_get_ctap_dates(client, periodEnd, static_cast<std::uint32_t>(start));
    const int ctaps = paeh080_count_ctap_rows(rows);
    paeh080_free_ctap_dates(rows);
    data->period_start = static_cast<std::uint32_t>(start);
    data->period_end = periodEnd;
    data->ctaps = static_cast<std::int8_t>(ctaps);
    data->period_no = static_cast<std::int32_t>(number);
    return true;
}
