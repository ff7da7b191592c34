#include "bustaxperiod/AccountPeriod.h"

#include <utility>

#include "taxdata/LegislationDates.h"

CCTAP::CCTAP(ctap_datastruct* result) : result_(result) {
    if (result == nullptr) return;
    const long n = static_cast<long>(result->ctap_no);
    number_ = n >= 1 ? static_cast<CTAPNo>(n) : CTAPNo_Invalid;
    start_ = result->ctap_start.GetDay();
    end_ = result->ctap_end.GetDay();
}

CCTAP::CCTAP(CTAPNo number, long start, long end, ctap_datastruct* result)
    : result_(result), number_(number), start_(start), end_(end) {}

long CCTAP::GetDays() const { return (start_ == 0 || end_ < start_) ? 0 : end_ - start_ + 1; }

void CCTAP::SetPAEHCTAPData(const PAEH_CTAP_DATES& row) { row_ = row; }

double CCTAP::GetTradingPeriodFactor() const { return result_ != nullptr ? result_->trading_days_fraction : 0.0; }

bool CCTAPCollection::Add(std::unique_ptr<CCTAP> ctap) {
    if (!ctap) return false;
    ctaps_.push_back(std::move(ctap));
    return true;
}

CCTAP* CCTAPCollection::Get(CTAPNo number) const {
    for (const auto& c : ctaps_)
        if (c->GetCTAPNo() == number) return c.get();
    return nullptr;
}

CTAPNo CCTAPCollection::GetLastCTAPNo() const { return ctaps_.empty() ? CTAPNo_Invalid : ctaps_.back()->GetCTAPNo(); }

CCTAP* CCTAPCollection::GetFirstTrading() const {
    for (const auto& c : ctaps_)
        if (c->GetIsTrading()) return c.get();
    return nullptr;
}

CCTAP* CCTAPCollection::GetLastTrading() const {
    for (auto it = ctaps_.rbegin(); it != ctaps_.rend(); ++it)
        if ((*it)->GetIsTrading()) return it->get();
    return nullptr;
}

CCTAP* CCTAPCollection::FindByResult(const ctap_datastruct* result) const {
    if (result == nullptr) return nullptr;
    for (const auto& c : ctaps_)
        if (c->GetCTAXResult() == result) return c.get();
    return nullptr;
}

CAccountPeriod::CAccountPeriod(long start, long end, std::uint32_t periodId)
    : start_(start), end_(end), period_id_(periodId) {}

long CAccountPeriod::GetDays() const { return (start_ == 0 || end_ < start_) ? 0 : end_ - start_ + 1; }

bool CAccountPeriod::IsUITF40Period() const {
    return start_ != 0 && end_ >= CDatesDEvu::UITF40AdjustmentAdoptedDateOfIssueStart;
}

long CAccountPeriod::GetTradingDays() const {
    if (ctaps_.GetNumberOfCTAPs() == 0) return GetDays();
    long days = 0;
    for (int i = 1; i <= ctaps_.GetNumberOfCTAPs(); ++i) {
        const CCTAP* c = ctaps_.Get(static_cast<CTAPNo>(i));
        if (c != nullptr && c->GetIsTrading()) days += c->GetDays();
    }
    return days;
}
