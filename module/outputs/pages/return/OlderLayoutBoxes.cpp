#include "records/pages/return/OlderLayoutBoxes.h"

#include <cstring>
#include <iterator>
#include <string>

#include "busobjects/Reconciliation.h"
#include "bustax/validation.h"
#include "computation/UpdateCT600Values.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "outputs/ct600/CT600BoxWriters.h"
#include "outputs/ct600/CT600MainPages.h"
#include "outputs/ct600/pages/framework/PageBoxes.h"
#include "records/pages/losses/LossesPageReaders.h"
#include "records/pages/return/IndicatorsDataAccess.h"
#include "records/pages/return/RepaymentsDataAccess.h"
#include "records/pages/return/ReturnPageReaders.h"
#include "practice/addressbook.h"
#include "practice/bankdetails.h"
#include "recordstore/kqhelpers.h"
#include "reportwriter/BoxHelper.h"

namespace {

constexpr const char* kSource = "OlderLayoutBoxes.cpp";
constexpr std::uint16_t kNoRepayment = 23;

constexpr PageBoxRequest kReconciliationBoxes[] = {
    {573, 0, "Box 73 could not be retrieved"},   {574, 1, "Box 74 could not be retrieved"},
    {575, 2, "Box 75 could not be retrieved"},   {576, 3, "Box 76 could not be retrieved"},
    {577, 4, "Box 77 could not be retrieved"},   {882, 6, "Box 149 could not be retrieved"},
    {873, 7, "Box 73 could not be retrieved"},   {883, 8, "Box 150 could not be retrieved"},
    {874, 9, "Box 74 could not be retrieved"},   {875, 10, "Box 75 could not be retrieved"},
    {876, 11, "Box 76 could not be retrieved"},  {877, 12, "Box 77 could not be retrieved"},
    {878, 13, "Box 78 could not be retrieved"},  {885, 14, "Box 154 could not be retrieved"},
    {886, 15, "Box 155 could not be retrieved"},
};
static_assert(std::size(kReconciliationBoxes) == kReconciliationBoxCount - 1);

constexpr PageBoxRequest kIndicatorBoxes[] = {
    {579, 0, "Box 79 could not be retrieved"},  {580, 1, "Box 80 could not be retrieved"},
    {581, 2, "Box 164 could not be retrieved"}, {582, 3, "Box 165 could not be retrieved"},
    {879, 4, "Box 79 could not be retrieved"},  {880, 5, "Box 80 could not be retrieved"},
    {887, 6, "Box 164 could not be retrieved"}, {888, 7, "Box 165 could not be retrieved"},
};
static_assert(std::size(kIndicatorBoxes) == kIndicatorsBoxCount);

constexpr PageBoxRequest kRepaymentBoxes[] = {
    {10128, 0, "Box  174 could not be retrieved"}, {10129, 1, "Box  175 could not be retrieved"},
    {10111, 2, "Box  111 could not be retrieved"}, {10112, 3, "Box 112 could not be retrieved"},
    {10113, 4, "Box 114 could not be retrieved"},  {10114, 5, "Box 152 could not be retrieved"},
    {10124, 7, "Box 124 could not be retrieved"},  {10125, 8, "Box 125 could not be retrieved"},
    {10126, 9, "Box 126 could not be retrieved"},  {10123, 10, "Box 127 could not be retrieved"},
    {10122, 6, "Box 158 could not be retrieved"},
};
static_assert(std::size(kRepaymentBoxes) == kRepaymentsBoxCount);

constexpr PageBoxRequest kRepaymentClaimBoxes[] = {
    {11121, 0, "Box  121 could not be retrieved"}, {11122, 1, "Box  122 could not be retrieved"},
    {11123, 2, "Box  123 could not be retrieved"}, {11128, 3, "Box  128 could not be retrieved"},
    {11129, 4, "Box  129 could not be retrieved"}, {11130, 5, "Box  130 could not be retrieved"},
    {11131, 6, "Box  131 could not be retrieved"}, {11132, 7, "Box  132 could not be retrieved"},
    {11134, 8, "Box  133A could not be retrieved"}, {11134, 9, "Box  134 could not be retrieved"},
};
static_assert(std::size(kRepaymentClaimBoxes) == kRepaymentClaimBoxCount);

constexpr PageBoxRequest kBankBoxes[] = {
    {11135, 0, "Box 115 could not be retrieved"},  {11136, 1, "Box 116 could not be retrieved"},
    {11143, 2, "Box 116A could not be retrieved"}, {11144, 3, "Box 116B could not be retrieved"},
    {11137, 4, "Box 117 could not be retrieved"},  {11138, 5, "Box 118 could not be retrieved"},
    {11139, 6, "Box 119 could not be retrieved"},  {11140, 7, "Box 120 could not be retrieved"},
    {11141, 8, "Box 120A could not be retrieved"},
};
static_assert(std::size(kBankBoxes) == kBankDetailsBoxCount);

void Tick(bool set, TAXI_BOXDATA* boxes, int place) {
    if (set) static_cast<void>(CBoxHelper::String2Box(kBoxTick, &boxes[place], 0));
}
void Money(double amount, TAXI_BOXDATA* boxes, int place) { static_cast<void>(CBoxHelper::Money2Box(amount, &boxes[place])); }
void Text(const std::string& text, TAXI_BOXDATA* boxes, int place) {
    static_cast<void>(CBoxHelper::String2Box(text.c_str(), &boxes[place], 0));
}

bool NoRepaymentClaimed(const CT600Struct& r) { return r.summary.repayment_claimed == kNoRepayment; }

// A two-character part of a sort code.
std::string PartAt(const unsigned char* record, std::size_t offset) {
    char text[3] = {static_cast<char>(record[offset]), static_cast<char>(record[offset + 1]), '\0'};
    return std::string(text);
}

}  // namespace

int FetchReconciliationBoxes() {
    TAXI_BOXDATA boxes[kReconciliationBoxCount] = {};
    FetchPageBoxes(kReconciliationBoxes, std::size(kReconciliationBoxes), boxes, kReconciliationBoxCount, kSource,
                   __LINE__);
    static_cast<void>(FillReconciliationBoxes(boxes, 1));
    return 0;
}

bool FillReconciliationBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const ctap_datastruct* result = GetCTAPDataForCTAP(code);
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (result == nullptr || r == nullptr || boxes == nullptr) return true;
    // The figures are worked out afresh each time, so that a change to the reconciliation data shows at once.
    const int ctap = static_cast<int>(CCTAPEnumerationSupport::Dvar1350ValueToCTAPEnum(code));
    const counted_ptr<CReconciliation> reconciliation =
        busobjects::GetReconciliation(g_CTaxCurrency.client_ref, g_CTaxCurrency.period_id, ctap,
                                      result->ctap_start.GetDay(), result->ctap_end.GetDay(), 0);
    const UpdateCT600Values update;
    update.UpdateCT600ReconciliationFromBusinessObject(code, reconciliation);
    update.UpdateCT600Reconciliation(code);
    // The boxes follow the block's order: 73 the construction industry deductions, 74 the income tax repayable,
    // 75 the tax already paid, 76 the tax outstanding, 77 the tax overpaid, 78 the tax refund; 149 and 150 the
    // R&D tax credit and its payable part; 154 and 155 the land remediation credit and its payable part.
    const CT600Reconciliation& c = r->reconciliation;
    if (!IsDetailedReturn(fillMode)) {
        const double shortBoxes[] = {c.CISDeductions, c.IncomeTaxRepayable, c.TaxAlreadyPaid, c.TaxOutstanding,
                                     c.TaxOverpaid};
        for (int i = 0; i < 5; ++i) Money(shortBoxes[i], boxes, i);
        return true;
    }
    const double detailed[] = {c.ResearchDevTaxCredit, c.CISDeductions,  c.ResearchDevCreditPayable,
                               c.IncomeTaxRepayable,   c.TaxAlreadyPaid, c.TaxOutstanding,
                               c.TaxOverpaid,          c.TaxRefund,      c.TotalSchedules,
                               c.LandRemediationPayable};
    for (int i = 0; i < 10; ++i) Money(detailed[i], boxes, 6 + i);
    return true;
}

int FetchIndicatorsBoxes() {
    TAXI_BOXDATA boxes[kIndicatorsBoxCount] = {};
    FetchPageBoxes(kIndicatorBoxes, std::size(kIndicatorBoxes), boxes, kIndicatorsBoxCount, kSource, __LINE__);
    static_cast<void>(FillIndicatorsBoxes(boxes, 1));
    return 0;
}

bool FillIndicatorsBoxes(TAXI_BOXDATA* boxes, int fillMode) {
    const std::int32_t code = g_ComputeCTAPCode;
    const CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return true;
    static_cast<void>(ReturnInstalmentAnswer(code));
    const CT600IndicatorFigures f = GetCT600Indicators(*r);
    const int first = IsDetailedReturn(fillMode) ? 4 : 0;
    Tick(f.instalments != 0, boxes, first);
    Tick(f.group_payment != 0, boxes, first + 1);
    Tick(IntangiblesTicked(code, f.intangibles), boxes, first + 2);
    Tick(CrossBorderRoyaltiesTicked(code, f.cross_border), boxes, first + 3);
    return true;
}

int FetchRepaymentsBoxes() {
    TAXI_BOXDATA boxes[kRepaymentsBoxCount] = {};
    FetchPageBoxes(kRepaymentBoxes, std::size(kRepaymentBoxes), boxes, kRepaymentsBoxCount, kSource, __LINE__);
    static_cast<void>(FillRepaymentsBoxes(boxes, 1));
    return 0;
}

int FillRepaymentsBoxes(TAXI_BOXDATA* boxes, int /*fillMode*/) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return 1;
    static_cast<void>(ReadRepayments(code));
    static_cast<void>(ReadRepaymentClaims(code));
    static_cast<void>(ReadSummary(code));
    if (NoRepaymentClaimed(*r)) return 1;
    const CT600RepaymentFigures f = GetCT600Repayments(*r);
    const CT600RepaymentClaimFigures c = GetCT600RepaymentClaims(*r);
    if (f.do_not_repay_20_pounds == 1)
        Tick(true, boxes, 0);
    else
        Money(f.do_not_repay_sums_of, boxes, 1);
    Money(f.repayment_of_corporation_tax, boxes, 2);
    Money(f.repayment_of_income_tax, boxes, 3);
    Money(f.third_figure, boxes, 4);
    Money(f.payable_rd_credit, boxes, 5);
    Money(f.payable_land_or_life_credit, boxes, 6);
    Money(c.surrendered, boxes, 7);
    Tick(c.joint_notice == 1, boxes, 8);
    Tick(c.joint_notice == 2, boxes, 9);
    Money(c.stopped, boxes, 10);
    return 1;
}

int FetchRepaymentClaimBoxes() {
    TAXI_BOXDATA boxes[kRepaymentClaimBoxCount] = {};
    FetchPageBoxes(kRepaymentClaimBoxes, std::size(kRepaymentClaimBoxes), boxes, kRepaymentClaimBoxCount, kSource,
                   __LINE__);
    static_cast<void>(FillRepaymentClaimBoxes(boxes, 1));
    return 0;
}

int FillRepaymentClaimBoxes(TAXI_BOXDATA* boxes, int /*fillMode*/) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return 1;
    static_cast<void>(ReadRepaymentClaims(code));
    static_cast<void>(ReadPaymentToPerson(code));
    static_cast<void>(ReadSummary(code));
    if (!NoRepaymentClaimed(*r)) {
        const CT600RepaymentClaimFigures c = GetCT600RepaymentClaims(*r);
        Money(c.claim_amount, boxes, 0);
        if (kqdoubcmp(c.claim_amount, 0.0) != 0) {
            Tick(c.claim_choice == 1, boxes, 1);
            Tick(c.claim_choice == 2, boxes, 2);
        }
    }
    const CT600PaymentToPersonTexts p = GetCT600PaymentToPerson(*r);
    Text(p.status, boxes, 3);
    // The flattened name lives in a buffer the next call reuses: it is copied at once.
    if (!p.status.empty()) Text(std::string(FlattenMultiLineText(p.company_name.c_str())), boxes, 4);
    Text(p.authorised, boxes, 5);
    for (const std::string& line : p.address)
        if (!line.empty()) Text(line, boxes, 6);
    if (!p.postcode.empty()) Text(p.postcode, boxes, 6);
    Text(p.nominee_reference, boxes, 7);
    Text(p.signing, boxes, 8);
    return 1;
}

int FetchBankDetailsBoxes() {
    TAXI_BOXDATA boxes[kBankDetailsBoxCount] = {};
    FetchPageBoxes(kBankBoxes, std::size(kBankBoxes), boxes, kBankDetailsBoxCount, kSource, __LINE__);
    static_cast<void>(FillBankDetailsBoxes(boxes, 1));
    return 0;
}

int FillBankDetailsBoxes(TAXI_BOXDATA* boxes, int /*fillMode*/) {
    const std::int32_t code = g_ComputeCTAPCode;
    CT600Struct* r = GetCT600StructForCTAP(code);
    if (r == nullptr || boxes == nullptr) return 1;
    static_cast<void>(ReadRepayments(code));
    static_cast<void>(ReadSummary(code));
    if (NoRepaymentClaimed(*r)) return 1;
    const CT600RepaymentFigures f = GetCT600Repayments(*r);
    if (kqdoubcmp(f.repayment_of_corporation_tax, 0.0) == 0 && kqdoubcmp(f.repayment_of_income_tax, 0.0) == 0 &&
        kqdoubcmp(f.third_figure, 0.0) == 0)
        return 1;
    if (f.bank_account_id == 0) return 1;

    unsigned char account[kBankAccountRecordLength] = {};
    unsigned char bank[kBankRecordLength] = {};
    const auto accountId = static_cast<std::int32_t>(f.bank_account_id);
    static_cast<void>(BDRetrieveAccount(account, accountId, GetTkConf()));
    std::int32_t bankId = 0;
    std::memcpy(&bankId, account + 4, 4);
    static_cast<void>(BDRetrieveBank(bank, bankId, GetTkConf()));
    const bool own = account[151] != '\0';
    const unsigned char* sortCode = own ? account : bank;
    const std::size_t at[3] = {own ? 151u : 4u, own ? 154u : 7u, own ? 157u : 10u};

    auto textAt = [](const unsigned char* record, std::size_t offset, std::size_t width) {
        std::string text(reinterpret_cast<const char*>(record + offset), width);
        return std::string(text.c_str());
    };
    Text(textAt(bank, 13, 277), boxes, 0);
    for (int i = 0; i < 3; ++i) Text(PartAt(sortCode, at[i]), boxes, 1 + i);
    Text(textAt(account, 16, 41), boxes, 4);
    std::string name = textAt(account, 57, 53);
    static_cast<void>(CValidation::ValidateAccountName(name, true));
    Text(name, boxes, 5);
    std::string reference = textAt(account, 110, 41);
    static_cast<void>(CValidation::ValidateBuildingSocietyRef(reference, true));
    Text(reference, boxes, 6);
    return 1;
}
