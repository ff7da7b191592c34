#include "taxdata/CT600BoxNumbers.h"

#include "taxdata/LegislationDates.h"

namespace {

struct BoxText {
    const char* number;
    const char* description;
};

// The version-3 return (CTAPs starting on or after legislation date 117), in CT600BoxType order.
constexpr BoxText kVersion3[kCT600BoxTypeCount] = {
    {"525", "Self-assessment of tax payable before restitution tax and coronavirus support scheme overpayments"},
    {"530", "Research and Development credit"},
    {"535", "(Not currently used)"},
    {"540", "Creatives tax credit"},
    {"545", "Total of Research and Development credit, creatives tax credit and AVEC/VGEC"},
    {"550", "Land remediation tax credit"},
    {"555", "Life assurance company tax credit"},
    {"560", "Total land remediation and life assurance company tax credit"},
    {"565", "Capital allowances first-year tax credit"},
    {"570", "Surplus Research and Development credits and creatives tax credit payable"},
    {"575", "Land remediation or life assurance company tax credit payable"},
    {"580", "Capital allowances first-year tax credit payable"},
    {"585", "Ring fence Corporation Tax included"},
    {"586", "NI Corporation Tax included"},
    {"590", "Ring fence supplementary charge included"},
    {"595", "Tax already paid (and not already repaid)"},
    {"600", "Tax outstanding"},
    {"605", "Tax overpaid including surplus or payable credits"},
    {"610", "Group tax refunds surrendered to this company"},
    {"615", "Research and Development expenditure credits surrendered to this company"},
    {"660", "R&D enhanced expenditure"},
    {"665", "Creatives additional deduction"},
    {"670", "R&D enhanced expenditure and creatives additional deduction"},
    {"675", "R&D enhanced expenditure of a SME on work subcontracted to it by a large company"},
    {"680", "Vaccine research expenditure"},
    {"685", "Land remediation enhanced expenditure"},
};

// The return before the version-3 pages. Its tax reconciliation runs from box 86 (tax payable) to box 94; the rows
// it has no box of their own for (530 to 540, 555, 560, 580, 586, 615 and the creative deduction) share the box
// of the row they are part of there and are not shown on its screens.
constexpr BoxText kVersion2[kCT600BoxTypeCount] = {
    {"86", "Tax payable"},
    {"87", "Research and Development tax credit"},
    {"87", "Vaccine tax credit"},
    {"87", "Film tax credit"},
    {"87", "Research and Development, vaccines and films tax credit"},
    {"88", "Land remediation or life assurance company tax credit"},
    {"88", "Life assurance company tax credit"},
    {"88", "Land remediation or life assurance company tax credit"},
    {"88A", "Capital allowances first-year tax credit"},
    {"89", "R&D, vaccine or film tax credit payable"},
    {"90", "Land remediation or life assurance company tax credit payable"},
    {"90A", "Capital allowances first-year tax credit payable"},
    {"86A", "Ring fence corporation tax included"},
    {"86A", "NI corporation tax included"},
    {"86B", "Ring fence supplementary charge included"},
    {"91", "Tax already paid (and not already repaid)"},
    {"92", "Tax outstanding"},
    {"93", "Tax overpaid including surplus or payable credits"},
    {"94", "Tax refunds surrendered to the company"},
    {"94", "Research and Development expenditure credits surrendered to the company"},
    {"127", "R&D or films enhanced expenditure"},
    {"127", "R&D or films enhanced expenditure"},
    {"127", "R&D or films enhanced expenditure"},
    {"128", "Subcontracted research expenditure"},
    {"129", "Vaccine research deduction"},
    {"130", "Land remediation enhanced expenditure"},
};

const BoxText* Find(int type, std::int32_t ctapStart) {
    if (type < 0 || type >= kCT600BoxTypeCount) return nullptr;
    return CBusinessTaxLegislation::GetIsUsingPostApril2015CT600(ctapStart) ? &kVersion3[type] : &kVersion2[type];
}

}  // namespace

std::string CCT600BoxNumbers::GetBoxNumber(int type, std::int32_t ctapStart) const {
    const BoxText* b = Find(type, ctapStart);
    return b != nullptr ? b->number : "";
}

std::string CCT600BoxNumbers::GetBoxDescription(int type, std::int32_t ctapStart) const {
    const BoxText* b = Find(type, ctapStart);
    return b != nullptr ? b->description : "";
}
