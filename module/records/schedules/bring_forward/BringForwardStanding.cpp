// The bring-forward items that carry a page's standing data (details that stay from year to year) into the new
// period: bank details, business size, the charity's references, company information, the declaration, the deferred
// tax rate, summary information, tax avoidance schemes, tonnage tax and Northern Ireland.
#include <cstring>
#include <vector>

#include "busobjects/CapitalAllowancesCalculation.h"
#include "busobjects/Declaration.h"
#include "taxdata/DatesDataAccess.h"
#include "bustaxperiod/BusinessTypes.h"
#include "records/client/CTAPAccessors.h"
#include "companyinfo/CompanyDetails.h"
#include "helpers/kqhelpers.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/ClientRecord.h"
#include "helpers/kqerror.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/bring_forward/BringForwardPageCopy.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "records/schedules/bring_forward/BringForwardServices.h"

using bringforward::FieldTable;
using bringforward::Number;
using bringforward::Text;

namespace {

constexpr const char* kSource = "BringForwardStanding.cpp";

constexpr std::uint16_t kBankDetailsType = 72;
constexpr std::uint16_t kECBusinessSizeType = 215;
constexpr std::uint16_t kCharityExemptionsType = 91;
constexpr std::uint16_t kCharityAssetsType = 94;
constexpr std::uint16_t kCompanyInformationType = 5;
constexpr std::uint16_t kDeclarationType = 15;
constexpr std::uint16_t kDeferredTaxHeaderType = 229;
constexpr std::uint16_t kSummaryType = 10;
constexpr std::uint16_t kTaxAvoidanceType = 236;
constexpr std::uint16_t kTonnageTaxInfoType = 216;
constexpr std::uint16_t kTonnageTaxProfitsType = 212;
constexpr std::uint16_t kNorthernIrelandType = 255;
constexpr std::int32_t kFirstCTAPCode = 6;


}  // namespace

void BringForward::BringForwardBankDetails(BringForwardPeriods& p) {
    RepaymentStruct b;
    const FieldTable map{Number(2003, &b.field_2003, 4), Number(2004, &b.bank_account_id, 4),
                         Number(2005, &b.do_not_pay_under, 8), Number(2006, &b.do_not_pay_20_or_less, 2)};
    const FieldTable kept = map.Only({2004, 2005, 2006});
    const auto outcome = bringforward::StandingRecordCopy(p, kBankDetailsType, map, kept, kept, false);
    if (!outcome.found) return AddBringForwardItemLine("Bank details", false);
    b.field_2003 = 0;
    SetBroughtForwardBankDetails(b, &g_CTaxCurrency);
    AddBringForwardItemLine("Bank details", true);
}

void BringForward::BringForwardECBusinessSize(BringForwardPeriods& p) {
    std::int16_t size = 0;
    const FieldTable map{Number(6008, &size, 2)};
    const auto outcome = bringforward::StandingRecordCopy(p, kECBusinessSizeType, map, map, map, false);
    if (outcome.kept == 0) return AddBringForwardItemLine("EC business size", false);
    SetBroughtForwardBusinessSizeEC(size, &g_CTaxCurrency);
    AddBringForwardItemLine("EC business size", true);
}

void BringForward::BringForwardUKBusinessSize(BringForwardPeriods& p) {
    // The size that held at the previous period's end holds from the new period's start.
    const std::uint32_t clientNo = g_CTaxCurrency.client_no;
    const int size =
        readBusinessSizeForClientAndDate(clientNo, CDatesDataAccess::GetPeriodEndDate(p.previousPeriod));
    SetBroughtForwardBusinessSizeUK(size, &g_CTaxCurrency);
    const long start = g_CTaxCurrency.period_start.GetDay();
    if (readBusinessSizeForClientAndDate(clientNo, start) != size &&
        !writeBusinessSizeForClientFromDate(clientNo, start, size))
        ReportBringForwardFailure("The business size could not be brought forward", kSource, __LINE__);
    AddBringForwardItemLine("UK business size", true);
}

namespace {

FieldTable ExemptionMap(ExemptionStruct& e) {
    return FieldTable{Text(3700, e.repayment_reference, 256), Text(3701, e.registration_number, 256),
                      Number(3702, &e.was_charity_now_claiming, 4), Number(3703, &e.all_exempt, 4),
                      Number(3704, &e.some_not_exempt, 4), Number(3705, &e.field_3705, 4),
                      Text(3706, e.name, 41), Text(3707, e.status, 41), Number(3708, &e.field_3708, 2)};
}

}  // namespace

bool BringForward::BringForwardCharityExemptions(BringForwardPeriods& p) {
    ExemptionStruct previous;
    const FieldTable map = ExemptionMap(previous);
    if (!bringforward::ReadPreviousRecord(p, kCharityExemptionsType, map)) {
        AddBringForwardItemLine("Charity repayment reference", false);
        return false;
    }
    // A record the new period has keeps its own 3704, 3705 and 3708, and a charity's registration number is its
    // company number from practice management; a new record takes the previous one's, with 3705 and 3708 cleared.
    ExemptionStruct existing = previous;
    if (IsCharity(g_CTaxCurrency.business_type) || GetBringForwardServices().client_is_charity()) {
        const std::string number = companyinfo::GetCompanyNumber(g_CTaxCurrency.client_ref);
        strncpy2(existing.registration_number, number.c_str(), static_cast<int>(sizeof existing.registration_number));
    }
    const FieldTable update = ExemptionMap(existing).Only({3700, 3701, 3702, 3703, 3706, 3707});
    const auto outcome =
        bringforward::WriteNewPeriodRecords(p, kCharityExemptionsType, update, map.Without({3705, 3708}), false);
    SetBroughtForwardExemption(previous, &g_CTaxCurrency);
    SetBroughtForwardFlag(CBringForwardDataCollection::kFlagCharityExemptions, &g_CTaxCurrency);
    AddBringForwardItemLine("Charity repayment reference", true);
    return outcome.written > 0;
}

bool BringForward::BringForwardCharityAssets(BringForwardPeriods& p) {
    SEInfoRequired2Struct a;
    FieldTable map{Number(4010, &a.all_qualifying, 4), Number(4012, &a.number_of_associates, 4)};
    const FieldTable kept = map;
    const auto outcome = bringforward::StandingRecordCopy(p, kCharityAssetsType, map, kept, kept, false);
    if (!outcome.found) {
        AddBringForwardItemLine("Charity assets", false);
        return false;
    }
    SetBroughtForwardCharityAssets(a, &g_CTaxCurrency);
    AddBringForwardItemLine("Charity assets", true);
    return outcome.written > 0;
}

void BringForward::BringForwardCompanyInformation(BringForwardPeriods& p) {
    CompInfoStruct c;
    const FieldTable map{Number(200, &c.name_type, 2),        Text(201, c.tax_office_prefix, 4),
                         Text(202, c.tax_district, 6),         Text(203, c.tax_reference, 6),
                         Number(204, &c.address_type, 2),      Number(205, &c.close_company, 4),
                         Number(206, &c.company_type, 4),      Number(207, &c.field_207, 4),
                         Number(208, &c.flags_208_211[0], 1),  Number(209, &c.flags_208_211[1], 1),
                         Number(210, &c.flags_208_211[2], 1),  Number(211, &c.flags_208_211[3], 1)};
    const auto outcome = bringforward::StandingRecordCopy(p, kCompanyInformationType, map, map.Only({200, 205, 206}),
                                                          map.Without({201, 202, 203, 204, 207}), false);
    if (!outcome.found) return AddBringForwardItemLine("Company information", false);
    SetBroughtForwardCompanyInfo(c, &g_CTaxCurrency);
    AddBringForwardItemLine("Company information", true);
}

void BringForward::BringForwardDeclaration(BringForwardPeriods& p) {
    const std::int32_t last =
        CTAPDataCheck().FindLastCTAPWithRecord(static_cast<std::uint32_t>(p.previousPeriod), kDeclarationType);
    if (last == -1) return AddBringForwardItemLine("Declaration", false);
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    const auto previous = busobjects::GetDeclaration(client, static_cast<std::uint32_t>(p.previousPeriod), GetCTAPNumberOfCTAPCode(last));
    for (std::size_t n = 1; n <= bringforward::NewPeriodCTAPCodes().size(); ++n) {
        auto declaration = busobjects::GetDeclaration(client, static_cast<std::uint32_t>(p.newPeriod), static_cast<int>(n));
        declaration->SetName(previous->GetName());
        declaration->SetStatus(previous->GetStatus());
        if (!declaration->EnsurePersisted())
            ReportBringForwardFailure("The declaration could not be brought forward", kSource, __LINE__);
    }
    DeclarationStruct d;
    strncpy2(d.name, previous->GetName().c_str(), static_cast<int>(sizeof d.name));
    strncpy2(d.status, previous->GetStatus().c_str(), static_cast<int>(sizeof d.status));
    SetBroughtForwardDeclaration(d, &g_CTaxCurrency);
    AddBringForwardItemLine("Declaration", true);
}

void BringForward::BringForwardDeferredTaxRate(BringForwardPeriods& p) {
    double currentRate = 0.0;
    double lastYearsRate = 0.0;
    const FieldTable read{Number(9114, &currentRate, 8)};
    if (!bringforward::ReadPreviousRecord(p, kDeferredTaxHeaderType, read)) return AddBringForwardItemLine("Deferred tax rate", false);
    lastYearsRate = currentRate;
    const FieldTable write{Number(9115, &lastYearsRate, 8)};
    static_cast<void>(bringforward::WriteNewPeriodRecords(p, kDeferredTaxHeaderType, write, write, true));  // reported
    SetBroughtForwardDeferredTax(currentRate, &g_CTaxCurrency);
    AddBringForwardItemLine("Deferred tax rate", true);
}

bool BringForward::BringForwardSummaryInformation(BringForwardPeriods& p) {
    std::int16_t f329 = 0, f330 = 0, f336 = 0, f338 = 0;
    const FieldTable map{Number(329, &f329, 2), Number(330, &f330, 2), Number(336, &f336, 2), Number(338, &f338, 2)};
    const auto outcome = bringforward::StandingRecordCopy(p, kSummaryType, map, map.Only({329, 330}), map, false,
                                                          [](PageStore) { AddBringForwardItemLine("Summary information", true); });
    return outcome.written > 0;
}

bool BringForward::BringForwardTaxAvoidance(BringForwardPeriods& p) {
    TAX_AVOIDANCE_INFO row;
    const FieldTable map{Text(1950, row.scheme_reference, 20), Number(1951, &row.tax_year, 4)};
    std::vector<TAX_AVOIDANCE_INFO> rows;
    const bool read = ForEachPageRowOfPeriod(static_cast<std::uint32_t>(p.previousPeriod), kTaxAvoidanceType, 0, map,
                                             [&](const PageKeyParts&) {
                                                 rows.push_back(row);
                                                 SetBroughtForwardTaxAvoidance(row, &g_CTaxCurrency);
                                                 return true;
                                             },
                                             kSource);
    if (!read || rows.empty()) return false;
    if (!DeletePageRowsOfPeriod(static_cast<std::uint32_t>(p.newPeriod), kTaxAvoidanceType, kSource)) return false;
    // Every row is written: one that is refused is reported and the others still go in.
    bool all = true;
    for (const TAX_AVOIDANCE_INFO& r : rows) {
        row = r;
        const std::uint32_t sequence = bringforward::NextTaxAvoidanceSequence();
        if (sequence == 0 || !InsertPageRowOfPeriod(static_cast<std::uint32_t>(p.newPeriod), kTaxAvoidanceType,
                                                    kFirstCTAPCode, sequence, map, kSource)) {
            ReportBringForwardFailure("A tax avoidance scheme could not be brought forward", kSource, __LINE__);
            all = false;
        }
    }
    return all;
}

namespace {

FieldTable TonnageInfoMap(SFTonnageTaxInfoStruct& t) {
    return FieldTable{Text(6203, t.group_name, 25),           Text(6204, t.representative_name, 30),
                      Number(6215, &t.tax_group_election, 2), Number(6216, &t.representative, 2),
                      Number(6217, &t.cover_selected, 2),     Number(6218, &t.company_met_limit, 2),
                      Number(6219, &t.group_met_limit, 2),    Number(6220, &t.offshore_activities, 2),
                      Number(6221, &t.field_6221, 8),         Number(6222, &t.field_6222, 8),
                      Text(6223, t.tax_reference_1, 4),       Text(6224, t.tax_reference_2, 6),
                      Text(6225, t.tax_reference_3, 6),       Number(6226, &t.field_6226, 2),
                      Number(6227, &t.field_6227, 2)};
}

FieldTable ShipMap(SFTonnageTaxProfitsList& s) {
    return FieldTable{Text(5800, s.name_of_ship, 256),   Text(5801, s.imo_number, 20),
                      Text(5802, s.interest_in_ship, 2), Number(5803, &s.net_tonnage, 4),
                      Number(5804, &s.field_5804, 4),    Number(5805, &s.field_5805, 8),
                      Number(5807, &s.field_5807, 4),    Number(5808, &s.field_5808, 1),
                      Number(5809, &s.field_5809, 1)};
}

}  // namespace

bool BringForward::BringForwardTonnageTaxInfo(BringForwardPeriods& p) {
    SFTonnageTaxInfoStruct t;
    const FieldTable map = TonnageInfoMap(t);
    const FieldTable kept = map.Without({6221, 6222});
    const auto outcome = bringforward::StandingRecordCopy(p, kTonnageTaxInfoType, map, kept, kept, false);
    if (!outcome.found) {
        AddBringForwardItemLine("Tonnage tax information", false);
        return false;
    }
    t.field_6221 = 0.0;
    t.field_6222 = 0.0;
    SetBroughtForwardTonnageTaxInfo(t, &g_CTaxCurrency);
    AddBringForwardItemLine("Tonnage tax information", true);
    return outcome.written > 0;
}

// The ships of the last CTAP that had them are listed on the report, and no row goes into the new period: a ship's
// row holds the days it was operated and its profits for that period, which the new period has not yet, and a row
// without them cannot be filed (the return takes a ship operated for 1 day or more). The year's ships are keyed on
// the tonnage tax page with their days and profits. False: nothing is written.
bool BringForward::BringForwardTonnageTaxProfits(BringForwardPeriods& p) {
    const std::int32_t last = CTAPDataCheck().FindLastCTAPWithRecordList(static_cast<std::uint32_t>(p.previousPeriod),
                                                                         kTonnageTaxProfitsType);
    if (last == -1) {
        AddBringForwardItemLine("Tonnage tax profit", false);
        return false;
    }
    SFTonnageTaxProfitsList ship;
    const FieldTable map = ShipMap(ship);
    std::vector<SFTonnageTaxProfitsList> ships;
    const bool read = ForEachPageRowOfPeriod(static_cast<std::uint32_t>(p.previousPeriod), kTonnageTaxProfitsType,
                                             last, map,
                                             [&](const PageKeyParts& key) {
                                                 SFTonnageTaxProfitsList entry = ship;
                                                 entry.sequence = static_cast<std::int32_t>(key.sequence);
                                                 entry.field_5804 = 0;
                                                 entry.field_5805 = 0.0;
                                                 ships.push_back(entry);
                                                 return true;
                                             },
                                             kSource);
    if (!read) ReportBringForwardFailure("The ships could not all be read", kSource, __LINE__);
    // Each ship is noted once, for the report.
    for (const SFTonnageTaxProfitsList& entry : ships) SetBroughtForwardTonnageTaxProfit(entry, &g_CTaxCurrency);
    AddBringForwardProgressLine("Tonnage tax profit",
                                ships.empty() ? kNothingToBringForward
                                              : "Ships listed on the report: key the year's ships with their days and "
                                                "profits");
    return false;
}

void BringForward::BringForwardNorthernIreland(BringForwardPeriods& p) {
    std::int32_t f13540 = 0;
    double f13541 = 0.0;
    const FieldTable map{Number(13540, &f13540, 4), Number(13541, &f13541, 8)};
    if (!bringforward::ReadPreviousRecord(p, kNorthernIrelandType, map)) return AddBringForwardItemLine("Northern Ireland data", false);
    for (std::int32_t code : bringforward::NewPeriodCTAPCodes()) {
        std::int32_t probe = 0;
        const FieldTable probeMap{Number(13540, &probe, 4)};
        // A CTAP that already has a record of sequence 2 is left alone.
        if (ReadPageRecordOfPeriod(static_cast<std::uint32_t>(p.newPeriod), kNorthernIrelandType, code, 2, probeMap,
                                   kSource) == 0)
            continue;
        const PageStore op = StorePageRecordOfPeriod(static_cast<std::uint32_t>(p.newPeriod), kNorthernIrelandType, code,
                                                     0, map, map, true, kSource);
        if (IsStored(op)) AddBringForwardItemLine("Northern Ireland", true);
    }
}
