#include "screens/pages/return/DeclarationUI.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "bustax/validation.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "screens/client/PageForms.h"
#include "forms/forms.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "recordstore/kqhelpers.h"
#include "sharedstrings/StringTableDEvu.h"
#include "winctl/boxes.h"

namespace {

constexpr std::uint16_t kBlank = 32;
constexpr std::uint16_t kPrinted = 33;
constexpr std::uint16_t kManual = 34;
constexpr std::size_t kNameCharacters = 56;
constexpr std::size_t kStatusCharacters = 40;

const fp_DIALOG_REGISTRATION kDialog{{kDeclarationDialog,
                                      "Declaration",
                                      {{kDeclarationCTAPPicker, "Corporation Tax Accounting Period"},
                                       {kDeclarationDateBlank, "Leave the return date blank"},
                                       {kDeclarationDatePrinted, "Print the date on which the return is printed"},
                                       {kDeclarationDateManual, "Print the manual date given"},
                                       {kDeclarationDate, "Date"},
                                       {kDeclarationName, "Name"},
                                       {kDeclarationStatus, "Status"}}}};

std::string Shared(std::uint32_t id) { return CStringTableDEvu::GetString(id).c_str(); }

// The text cut to a number of characters, at a whole UTF-8 character.
std::string CutToCharacters(const std::string& text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0u) == 0x80u) continue;
        if (seen == characters) return text.substr(0, i);
        ++seen;
    }
    return text;
}

// The status: any text, with the usual statuses to choose from.
class StatusField : public fp_STRING_FIELD {
public:
    using fp_STRING_FIELD::fp_STRING_FIELD;
    std::vector<std::string> choices() const override { return list_; }
    void SetList(std::vector<std::string> list) { list_ = std::move(list); }

private:
    std::vector<std::string> list_;
};

class DeclarationForm : public fp_FORM {
public:
    DeclarationForm()
        : fp_FORM(kDeclarationDialog),
          picker_(kDeclarationCTAPPicker),
          blank_(kDeclarationDateBlank, kBlank, choice_),
          printed_(kDeclarationDatePrinted, kPrinted, choice_),
          manual_(kDeclarationDateManual, kManual, choice_),
          date_(kDeclarationDate),
          name_(kDeclarationName, static_cast<int>(kNameCharacters)),
          status_(kDeclarationStatus, static_cast<int>(kStatusCharacters)) {}

    std::int32_t Code() const { return code_; }

    void Load(std::int32_t code) {
        code_ = code;
        static_cast<void>(ReadDeclaration(code));  // always 1
        const CT600Struct* r = GetCT600StructForCTAP(code);
        FillCTAPPeriodCombo(code, picker_);
        const CT600Declaration d = r != nullptr ? r->declaration : CT600Declaration{};
        if (!choice_.set(d.blank_date))
            for (fp_RADIO_FIELD* b : choice_.buttons()) b->set(false);
        date_.enable(d.blank_date == kManual);
        date_.set(static_cast<long>(d.date.GetDay()));
        name_.set(std::string(d.declarant_name, strnlen(d.declarant_name, sizeof d.declarant_name)));
        status_.set(std::string(d.declarant_status, strnlen(d.declarant_status, sizeof d.declarant_status)));
        status_.SetList({"COMPANY AGENT", "LIQUIDATOR", "COMPANY SECRETARY", "DIRECTOR"});
    }

    bool Valid() const {
        return ValidateDeclarationEntry(name_.get(), status_.get(), date_.get().GetDay(), choice_.get() == kManual);
    }

    // Stores the screen into the CTAP's declaration; false when the store failed (told to the person).
    bool Save() {
        CT600Struct* r = GetCT600StructForCTAP(code_);
        if (r == nullptr) return false;
        CT600Declaration& d = r->declaration;
        const long choice = choice_.get();
        d.blank_date = static_cast<std::uint16_t>(choice < 0 ? 0 : choice);
        d.date.SetDay(date_.get().GetDay());
        strncpy2(d.declarant_name, CutToCharacters(name_.get(), kNameCharacters).c_str(), sizeof d.declarant_name);
        strncpy2(d.declarant_status, CutToCharacters(status_.get(), kStatusCharacters).c_str(),
                 sizeof d.declarant_status);
        if (WriteDeclaration(code_)) return true;
        wp_messagebox("Declaration", "^eThe declaration could not be saved.");
        return false;
    }

    long field_exit(long field, unsigned long*, int exitCode, bool&) override {
        if (exitCode == FP_EXIT_PUSHED &&
            (field == kDeclarationDateBlank || field == kDeclarationDatePrinted || field == kDeclarationDateManual)) {
            date_.enable(choice_.get() == kManual);
            return 0;
        }
        if (exitCode == FP_EXIT_CHOICE && field == kDeclarationCTAPPicker) {
            const CTAPNo chosen = CCTAPEnumerationSupport::ComboIndexToCTAPNo(picker_.get_index());
            const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(chosen, false));
            if (code == code_) return 0;
            if (Valid() && Save()) {
                Load(code);
                g_CurrentCTAPCode = code;
            } else {
                // The entry stays on the CTAP it belongs to until it is mended.
                static_cast<void>(picker_.set_index(static_cast<int>(CCTAPEnumerationSupport::CTAPEnumToComboIndex(
                    CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code_)))));
            }
        }
        return 0;
    }

    long form_exit() override { return Valid() ? 0 : kDeclarationName; }

private:
    std::int32_t code_ = 6;
    fp_COMBO_FIELD picker_;
    fp_RADIO_GROUP choice_;
    fp_RADIO_FIELD blank_;
    fp_RADIO_FIELD printed_;
    fp_RADIO_FIELD manual_;
    fp_DATE_FIELD date_;
    fp_STRING_FIELD name_;
    StatusField status_;
};

}  // namespace

bool ValidateDeclarationEntry(const std::string& name, const std::string& status, long manualDate,
                              bool manualDateChosen) {
    const bool nameValid = CValidation::ValidateDeclarationName(name);
    const bool nameFit = CValidation::ValidateForEfiling(name, false);
    const bool statusValid = CValidation::ValidateDeclarationStatus(status);
    const bool statusFit = CValidation::ValidateForEfiling(status, false);
    const bool pairValid = nameValid && statusValid;
    const bool dateValid = !manualDateChosen || manualDate > 0;
    if (pairValid && nameFit && statusFit && dateValid) return true;
    std::string text = Shared(451);
    if (!dateValid) {
        text += "\n" + Shared(627);
    } else {
        if (!nameValid && statusValid) text += "\n" + Shared(517);
        if (!nameFit) text += "\n" + Shared(610);
        if (!statusValid && nameValid) text += "\n" + Shared(518);
        if (!statusFit) text += "\n" + Shared(611);
        if (!nameValid && !statusValid) text += "\n" + Shared(613);
    }
    wp_messagebox(Shared(143).c_str(), text.c_str());
    return false;
}

bool EditDeclaration(CTAPNo ctap, long startField) {
    const auto code = static_cast<std::int32_t>(CCTAPEnumerationSupport::CTAPEnumToDvar1350Value(ctap, false));
    if (GetCT600StructForCTAP(code) == nullptr) return false;
    DeclarationForm form;
    g_CurrentCTAPCode = code;
    form.Load(code);
    if (startField != 0) form.start_processing_at_field(startField);
    // OK is accepted only for a valid entry (the form's exit checks it); a store that fails keeps the screen.
    for (;;) {
        if (!form.process()) return false;
        if (form.Save()) return true;
    }
}
