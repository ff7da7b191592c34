#include "bustaxdialogs/BusinessSizeScreen.h"

#include "busobjects/CapitalAllowancesCalculation.h"
#include "forms/forms.h"
#include "winctl/boxes.h"

namespace {

using BS = CBusinessSizeScreen;

const fp_DIALOG_REGISTRATION kDialog{{BS::kDialogId, "Business Size", {{BS::kFrom, "From"}, {BS::kSize, "Size"}}}};

class BusinessSizeForm : public fp_FORM {
public:
    BusinessSizeForm() : fp_FORM(BS::kDialogId) {
        size.add_mapping("Small", 1);
        size.add_mapping("Medium", 2);
        size.add_mapping("Large", 3);
    }
    long form_exit() override {
        if (from.get().GetDay() == 0) {
            wp_messagebox(title().c_str(), "Key the date from which the size holds.");
            return BS::kFrom;
        }
        if (size.get() < 1) {
            wp_messagebox(title().c_str(), "Choose the company's size.");
            return BS::kSize;
        }
        return 0;
    }
    fp_DATE_FIELD from{BS::kFrom};
    fp_COMBO_FIELD size{BS::kSize, 10};
};

}  // namespace

bool CBusinessSizeScreen::doBusinessSizeScreen(std::uint32_t clientNo, std::uint32_t, long periodStart) {
    BusinessSizeForm form;
    form.from.set(periodStart);
    (void)form.size.set(readBusinessSizeForClientAndDate(clientNo, periodStart));
    if (!form.process()) return false;
    return writeBusinessSizeForClientFromDate(clientNo, form.from.get().GetDay(), static_cast<int>(form.size.get()));
}
