#include "busobjects/ControlledForeignCompanies.h"

#include <cstring>
#include <stdexcept>

#include "recordstore/kqhelpers.h"
#include "store.h"

namespace Orba::Tax::Wrappers {
namespace {

const busobjects::detail::Layout kLayout{kControlledForeignCompaniesFile,
                                         kControlledForeignCompaniesRecordLength,
                                         {0, 4, 8, 12},
                                         {4, 4, 4, 4},
                                         4};

constexpr std::size_t kTextOffsets[4] = {16, 272, 0, 528};
constexpr std::size_t kDescriptionOffset = 784;
constexpr std::size_t kAmountsOffset = 1040;
constexpr std::size_t kFirstPeriodOffset = 1096;
constexpr std::size_t kChapter9ClaimOffset = 1097;
constexpr std::size_t kEntityLevelExemptionOffset = 1098;
constexpr std::size_t kTextWidth = 256;

void PutKey(unsigned char* key, std::uint32_t client, std::uint32_t period, std::uint32_t ctap, std::uint32_t number) {
    std::memcpy(key, &client, 4);
    std::memcpy(key + 4, &period, 4);
    std::memcpy(key + 8, &ctap, 4);
    std::memcpy(key + 12, &number, 4);
}

std::string TextAt(const unsigned char* record, std::size_t offset) {
    char text[kTextWidth + 1] = {};
    std::memcpy(text, record + offset, kTextWidth);
    return std::string(text);
}

// Copies a text into its 256-byte field, cut at a whole UTF-8 character and always ended.
void PutText(unsigned char* record, std::size_t offset, const std::string& text) {
    strncpy2(reinterpret_cast<char*>(record + offset), text.c_str(), static_cast<int>(kTextWidth));
}

int g_ReadsBeforeFailure = -1;

}  // namespace

void ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(int reads) { g_ReadsBeforeFailure = reads; }

void ControlledForeignCompaniesWrapper::CountRead() {
    if (g_ReadsBeforeFailure < 0) return;
    if (g_ReadsBeforeFailure == 0) throw std::runtime_error("controlled foreign companies could not be read");
    --g_ReadsBeforeFailure;
}

bool ControlledForeignCompaniesWrapper::ShowControlledForeignCompanies(int /*first*/, int /*second*/) {
    CountRead();
    // This version has no screen of its own for the companies: they are keyed through the CT600B page.
    return true;
}

ControlledForeignCompaniesWrapper::ControlledForeignCompaniesWrapper(std::uint32_t clientNo, std::uint32_t periodId,
                                                                     CTAPNo ctap)
    : client_(clientNo), period_(periodId), ctap_(static_cast<std::uint32_t>(ctap)) {}

void ControlledForeignCompaniesWrapper::Load() {
    CountRead();
    companies_.clear();
    bank_levy_ = 0.0;
    first_period_ = false;
    unsigned char key[16] = {};
    PutKey(key, client_, period_, ctap_, 0);
    busobjects::detail::ForEachRecord(kLayout, key, 12, [&](const unsigned char* r) {
        std::uint32_t number = 0;
        std::memcpy(&number, r + 12, 4);
        if (number == 0) {
            std::memcpy(&bank_levy_, r + kAmountsOffset, 8);
            first_period_ = r[kFirstPeriodOffset] != 0;
            return;
        }
        ControlledForeignCompanyWrapper c;
        c.number = number;
        for (int i = 0; i < 4; ++i)
            if (i != 2) c.texts[i] = TextAt(r, kTextOffsets[i]);
        std::memcpy(c.amounts, r + kAmountsOffset, sizeof c.amounts);
        c.exemption_description = TextAt(r, kDescriptionOffset);
        c.chapter9_claim = r[kChapter9ClaimOffset] != 0 ? 1 : 0;
        c.entity_level_exemption = r[kEntityLevelExemptionOffset] != 0 ? 1 : 0;
        companies_.push_back(std::move(c));
    });
    loaded_ = true;
}

double ControlledForeignCompaniesWrapper::GetBankLevy() const {
    auto* self = const_cast<ControlledForeignCompaniesWrapper*>(this);
    if (!loaded_) self->Load();
    return bank_levy_;
}

bool ControlledForeignCompaniesWrapper::GetIsFirstPeriod() const {
    auto* self = const_cast<ControlledForeignCompaniesWrapper*>(this);
    if (!loaded_) self->Load();
    return first_period_;
}

int ControlledForeignCompaniesWrapper::GetControlledForeignCompaniesList(std::vector<ControlledForeignCompanyWrapper>& list,
                                                                       bool refresh) {
    if (refresh || !loaded_) Load();
    list = companies_;
    return static_cast<int>(list.size());
}

std::string ControlledForeignCompaniesWrapper::GetOtherExemptionDescription() { return "Other exemption"; }

double ControlledForeignCompaniesWrapper::Column(int index) {
    CountRead();
    if (!loaded_) Load();
    double total = 0.0;
    for (const auto& c : companies_) total += c.amounts[index];
    return total;
}

double ControlledForeignCompaniesWrapper::GetTaxOnChargeableProfitsTotal() { return Column(2); }
double ControlledForeignCompaniesWrapper::GetCreditableTaxTotal() { return Column(3); }
double ControlledForeignCompaniesWrapper::GetReliefsTotal() { return Column(4); }
double ControlledForeignCompaniesWrapper::GetACTTotal() { return Column(5); }
double ControlledForeignCompaniesWrapper::GetCFCChargeTotal() { return Column(6); }

bool ControlledForeignCompaniesWrapper::StoreCompany(const ControlledForeignCompanyWrapper& company) {
    if (company.number == 0) return false;
    unsigned char key[16] = {};
    PutKey(key, client_, period_, ctap_, company.number);
    unsigned char record[kControlledForeignCompaniesRecordLength] = {};
    std::memcpy(record, key, sizeof key);
    for (int i = 0; i < 4; ++i)
        if (i != 2) PutText(record, kTextOffsets[i], company.texts[i]);
    PutText(record, kDescriptionOffset, company.exemption_description);
    std::memcpy(record + kAmountsOffset, company.amounts, sizeof company.amounts);
    record[kChapter9ClaimOffset] = company.chapter9_claim != 0 ? 1 : 0;
    record[kEntityLevelExemptionOffset] = company.entity_level_exemption != 0 ? 1 : 0;
    loaded_ = false;
    return busobjects::detail::StoreRecord(kLayout, key, record);
}

bool ControlledForeignCompaniesWrapper::RemoveCompany(std::uint32_t number) {
    unsigned char key[16] = {};
    PutKey(key, client_, period_, ctap_, number);
    loaded_ = false;
    return busobjects::detail::DeleteRecord(kLayout, key);
}

bool ControlledForeignCompaniesWrapper::StoreCTAPFigures(double bankLevy, bool firstPeriod) {
    unsigned char key[16] = {};
    PutKey(key, client_, period_, ctap_, 0);
    unsigned char record[kControlledForeignCompaniesRecordLength] = {};
    std::memcpy(record, key, sizeof key);
    std::memcpy(record + kAmountsOffset, &bankLevy, 8);
    record[kFirstPeriodOffset] = firstPeriod ? 1 : 0;
    loaded_ = false;
    return busobjects::detail::StoreRecord(kLayout, key, record);
}

}  // namespace Orba::Tax::Wrappers
