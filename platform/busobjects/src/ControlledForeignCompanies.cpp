#include "busobjects/ControlledForeignCompanies.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "forms/forms.h"
#include "winctl/boxes.h"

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

using W = ControlledForeignCompaniesWrapper;

const fp_DIALOG_REGISTRATION kCompaniesDialog{
    {W::kDialogId,
     "Controlled Foreign Companies (CT600B)",
     {{W::kCompany, "Company"},
      {W::kName, "Name of the controlled foreign company"},
      {W::kTerritory, "Territory of residence"},
      {W::kExemption, "Exemption due"},
      {W::kOwnDescription, "Description of the other exemption"},
      {W::kFirstAmount + 0, "Percentage of apportioned profits and creditable tax"},
      {W::kFirstAmount + 1, "Chargeable profits"},
      {W::kFirstAmount + 2, "Tax on chargeable profits"},
      {W::kFirstAmount + 3, "Creditable tax"},
      {W::kFirstAmount + 4, "Reliefs in terms of tax"},
      {W::kFirstAmount + 5, "ACT as restricted"},
      {W::kFirstAmount + 6, "Tax chargeable"},
      {W::kChapter9Claim, "Exemption claimed under Chapter 9"},
      {W::kEntityLevel, "Entity-level exemption"},
      {W::kStore, "Store company"},
      {W::kRemove, "Remove company"},
      {W::kBankLevy, "Bank levy"},
      {W::kFirstPeriod, "First period of the bank levy"},
      {1, "OK"},
      {2, "Cancel"}}}};

// The CTAP's companies, one at a time: the person chooses a company (or "New company"), keys its figures and stores
// it; OK stores the company being keyed when it has a name, and the CTAP's bank levy and first-period election.
class CompaniesForm : public fp_FORM {
public:
    explicit CompaniesForm(W& wrapper) : fp_FORM(W::kDialogId), wrapper_(wrapper) {
        for (fp_MONEY_FIELD& f : amounts) {
            f.set_flag_show_currency();
            f.set_flag_no_negatives();
        }
        amounts[0].set_flag_show_currency(false);
        bankLevy.set_flag_show_currency();
        bankLevy.set_flag_no_negatives();
        // Choosing a stored company only shows it: nothing is changed until a figure is keyed.
        inhibit_form_data_changed_for_field(W::kCompany);
    }

    bool Load() {
        if (wrapper_.GetControlledForeignCompaniesList(companies_, true) < 0) return false;
        bankLevy.set(wrapper_.GetBankLevy());
        firstPeriod.set(wrapper_.GetIsFirstPeriod());
        FillCompanyList(0);
        Show(ControlledForeignCompanyWrapper{});
        return true;
    }

    long field_exit(long field, unsigned long*, int, bool&) override {
        if (field == W::kCompany) Show(Chosen());
        if (field == W::kFirstAmount + 0 && !PercentageInRange()) return field;
        return 0;
    }

    long field_pushed(long field, bool&) override {
        if (field == W::kStore) {
            (void)StoreKeyed();
        } else if (field == W::kRemove) {
            const long number = company.get();
            if (number <= 0) {
                wp_messagebox(title().c_str(), "Choose a stored company to remove.");
            } else if (!wrapper_.RemoveCompany(static_cast<std::uint32_t>(number))) {
                wp_messagebox(title().c_str(), "The company could not be removed.");
            } else {
                Reload(0);
            }
        }
        return 0;
    }

    long form_exit() override {
        // A company keyed without a name is refused, not passed over with its figures.
        if ((!name.get().empty() || AnythingKeyed()) && !StoreKeyed())
            return !name.get().empty() && !(amounts[0].get() <= 100) ? W::kFirstAmount + 0 : W::kName;
        if (bankLevy.get() < 0) {
            wp_messagebox(title().c_str(), "The bank levy cannot be negative.");
            return W::kBankLevy;
        }
        if (!wrapper_.StoreCTAPFigures(bankLevy.get(), firstPeriod.get())) {
            wp_messagebox(title().c_str(), "The bank levy could not be stored; nothing was changed.");
            return W::kBankLevy;
        }
        return 0;
    }

    fp_COMBO_FIELD company{W::kCompany, 60};
    fp_STRING_FIELD name{W::kName, 255};
    fp_STRING_FIELD territory{W::kTerritory, 255};
    fp_STRING_FIELD exemption{W::kExemption, 255};
    fp_STRING_FIELD ownDescription{W::kOwnDescription, 255};
    fp_MONEY_FIELD amounts[7] = {{W::kFirstAmount + 0, 14, 2}, {W::kFirstAmount + 1, 14, 2}, {W::kFirstAmount + 2, 14, 2},
                                 {W::kFirstAmount + 3, 14, 2}, {W::kFirstAmount + 4, 14, 2}, {W::kFirstAmount + 5, 14, 2},
                                 {W::kFirstAmount + 6, 14, 2}};
    fp_TICK_FIELD chapter9{W::kChapter9Claim};
    fp_TICK_FIELD entityLevel{W::kEntityLevel};
    fp_BUTTON_FIELD store{W::kStore};
    fp_BUTTON_FIELD remove{W::kRemove};
    fp_MONEY_FIELD bankLevy{W::kBankLevy, 14, 2};
    fp_TICK_FIELD firstPeriod{W::kFirstPeriod};

private:
    ControlledForeignCompanyWrapper Chosen() const {
        for (const ControlledForeignCompanyWrapper& c : companies_)
            if (static_cast<long>(c.number) == company.get()) return c;
        return ControlledForeignCompanyWrapper{};
    }
    void FillCompanyList(long chosen) {
        company.clear();
        company.add_mapping("New company", 0);
        for (const ControlledForeignCompanyWrapper& c : companies_)
            company.add_mapping(std::to_string(c.number) + " " + c.texts[0], static_cast<long>(c.number));
        (void)company.set(chosen);
    }
    void Reload(long chosen) {
        (void)wrapper_.GetControlledForeignCompaniesList(companies_, true);
        FillCompanyList(chosen);
        Show(Chosen());
    }
    void Show(const ControlledForeignCompanyWrapper& c) {
        name.set(c.texts[0]);
        territory.set(c.texts[1]);
        exemption.set(c.texts[3]);
        ownDescription.set(c.exemption_description);
        for (int i = 0; i < 7; ++i) amounts[i].set(c.amounts[i]);
        chapter9.set(c.chapter9_claim != 0);
        entityLevel.set(c.entity_level_exemption != 0);
    }
    // Whether any figure or text of a company is keyed besides its name.
    bool AnythingKeyed() const {
        if (!territory.get().empty() || !exemption.get().empty() || !ownDescription.get().empty() || chapter9.get() ||
            entityLevel.get())
            return true;
        for (const fp_MONEY_FIELD& f : amounts)
            if (f.get() != 0) return true;
        return false;
    }
    // The percentage of the profits apportioned is one of 0 to 100; a box says so otherwise.
    bool PercentageInRange() const {
        if (amounts[0].get() >= 0 && amounts[0].get() <= 100) return true;
        wp_messagebox(title().c_str(), (amounts[0].caption() + " must be from 0 to 100.").c_str());
        return false;
    }
    // Stores the company keyed as the chosen one, or as a new one numbered after the last; true when stored.
    bool StoreKeyed() {
        if (name.get().empty()) {
            wp_messagebox(title().c_str(), "Key the name of the controlled foreign company.");
            return false;
        }
        if (!PercentageInRange()) return false;
        for (const fp_MONEY_FIELD& f : amounts)
            if (f.get() < 0) {
                wp_messagebox(title().c_str(), (f.caption() + " cannot be negative.").c_str());
                return false;
            }
        ControlledForeignCompanyWrapper c;
        std::uint32_t number = static_cast<std::uint32_t>(std::max(0L, company.get()));
        if (number == 0)
            for (const ControlledForeignCompanyWrapper& other : companies_) number = std::max(number, other.number);
        c.number = company.get() > 0 ? number : number + 1;
        c.texts[0] = name.get();
        c.texts[1] = territory.get();
        c.texts[3] = exemption.get();
        c.exemption_description = ownDescription.get();
        for (int i = 0; i < 7; ++i) c.amounts[i] = amounts[i].get();
        c.chapter9_claim = chapter9.get() ? 1 : 0;
        c.entity_level_exemption = entityLevel.get() ? 1 : 0;
        if (!wrapper_.StoreCompany(c)) {
            wp_messagebox(title().c_str(), "The company could not be stored; nothing was changed.");
            return false;
        }
        Reload(static_cast<long>(c.number));
        return true;
    }

    W& wrapper_;
    std::vector<ControlledForeignCompanyWrapper> companies_;
};

}  // namespace

void ControlledForeignCompaniesWrapper::FailAfterReadsForTesting(int reads) { g_ReadsBeforeFailure = reads; }

void ControlledForeignCompaniesWrapper::CountRead() {
    if (g_ReadsBeforeFailure < 0) return;
    if (g_ReadsBeforeFailure == 0) throw std::runtime_error("controlled foreign companies could not be read");
    --g_ReadsBeforeFailure;
}

bool ControlledForeignCompaniesWrapper::ShowControlledForeignCompanies(int /*first*/, int /*second*/) {
    CountRead();
    CompaniesForm form(*this);
    if (!form.Load()) {
        wp_messagebox(form.title().c_str(), "The controlled foreign companies could not be read.");
        return false;
    }
    return form.process();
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
