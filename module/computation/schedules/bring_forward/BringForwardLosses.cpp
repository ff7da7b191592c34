// The bring-forward items that turn the previous period's carried-forward figures into the new period's
// brought-forward figures: losses of every kind, ACT, charges, associated companies, the above-the-line credit,
// distributions and loans.
#include <algorithm>
#include <vector>

#include "busobjects/AboveTheLine.h"
#include "busobjects/CorpTradingLosses.h"
#include "busobjects/GroupReliefValues.h"
#include "busobjects/MultipleTrade.h"
#include "busobjects/PeriodData.h"
#include "bustaxperiod/AccountPeriod.h"
#include "computation/capital_allowances/PeriodApportionment.h"
#include "records/client/AccountPeriodSetup.h"
#include "records/client/Brokers.h"
#include "records/client/CTAPAccessors.h"
#include "records/client/ClientRecord.h"
#include "records/client/MultipleTradesHelper.h"
#include "records/pages/losses/ScheduleDVI.h"
#include "records/pages/return/NonTradingFixedAssetsDataAccess.h"
#include "helpers/kqerror.h"
#include "helpers/kqhelpers.h"
#include "records/schedules/bring_forward/BringForward.h"
#include "records/schedules/bring_forward/BringForwardPageCopy.h"
#include "records/schedules/bring_forward/BringForwardRecords.h"
#include "records/schedules/bring_forward/BringForwardServices.h"
#include "taxdata/GroupCompanyText.h"
#include "taxdata/LegislationDates.h"
#include "taxdata/PeriodPools.h"
#include "taxdata/TaxRatesDataAccess.h"
#include "ncd/NCDAccountPeriod.h"
#include "taxdata/TaxBusinessObjectBroker.h"

using bringforward::FieldTable;
using bringforward::Number;

namespace {

constexpr const char* kSource = "BringForwardLosses.cpp";
constexpr std::uint16_t kManagementExpensesType = 202;
constexpr std::uint16_t kScheduleALossesType = 96;
constexpr std::uint16_t kLoanRelationshipDeficitsType = 86;
constexpr std::uint16_t kScheduleDVILossesType = 210;


double AtLeastZero(double v) { return kqdoubcmp(v, 0.0) > 0 ? v : 0.0; }

// The losses legislation type of the new period: 0 before the losses reform, 1 straddling it, 2 after.
int NewPeriodLossesLegislationType() {
    return CBusinessTaxLegislation::GetLossesLegislationType(g_CTaxCurrency.period_start.GetDay(),
                                                             g_CTaxCurrency.period_end.GetDay());
}

// What the new period's law calls the losses the run carries.
const BringForwardNames& NewPeriodNames() {
    return BringForwardNamesOfPeriod(g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
}

void SaveGroupRelief(CGroupReliefValues& values) {
    if (!values.EnsurePersisted())
        ReportBringForwardFailure("The group relief values could not be stored", kSource, __LINE__);
}

}  // namespace

void BringForward::BringForwardManagementExpenses(BringForwardPeriods& p) {
    double cf = 0.0, cfPre = 0.0, cfPost = 0.0;
    const FieldTable read{Number(5203, &cf, 8), Number(5210, &cfPre, 8), Number(5211, &cfPost, 8)};
    bool found = false;
    if (!bringforward::ReadPreviousRecordOrNothing(p, kManagementExpensesType, read, &found))
        return AddBringForwardItemLine("Management expenses", false);
    if (!found) {
        // Nothing carried forward: what an earlier run brought into the new period is taken out (no record is made).
        double zero[3] = {};
        const FieldTable cleared{Number(5200, &zero[0], 8), Number(5206, &zero[1], 8), Number(5207, &zero[2], 8)};
        const FieldTable none;
        const auto outcome = bringforward::WriteNewPeriodRecords(p, kManagementExpensesType, cleared, none, true);
        if (outcome.written > 0) {
            CGroupReliefValues values =
                GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1);
            values.SetBroughtForwardExcessManagementExpensesSurrenderable(0.0);
            SaveGroupRelief(values);
        }
        return AddBringForwardItemLine("Management expenses", false);
    }
    // An existing record takes the total and its two parts split by the new period's losses legislation; a new
    // record takes the previous parts as they stand.
    double bf = cf, bfPre = cfPre, bfPost = cfPost;
    double newPre = cfPre, newPost = cfPost;
    if (NewPeriodLossesLegislationType() == 1) {
        bfPre = cf;
        bfPost = 0.0;
    }
    const FieldTable update{Number(5200, &bf, 8), Number(5206, &bfPre, 8), Number(5207, &bfPost, 8)};
    const FieldTable insert{Number(5200, &bf, 8), Number(5206, &newPre, 8), Number(5207, &newPost, 8)};
    double surrenderable = 0.0;
    static_cast<void>(bringforward::WriteNewPeriodRecords(p, kManagementExpensesType, update, insert, true,
                                                          [&](PageStore op) {
                                                              surrenderable = op == PageStore::Inserted ? newPost : bfPost;
                                                          }));
    CGroupReliefValues values = GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1);
    values.SetBroughtForwardExcessManagementExpensesSurrenderable(surrenderable);
    SaveGroupRelief(values);
    SetBroughtForwardExcessManagementExpenses(cf, &g_CTaxCurrency);
    AddBringForwardItemLine("Management expenses", true);
}

bool BringForward::BringForwardNonCorporateDistributions(BringForwardPeriods& p) {
    // The distributions rules ended before the new period: there is nothing to speak of.
    if (g_CTaxCurrency.period_start.GetDay() >= CDatesDEvu::NCDLegislationEndDate) return false;
    const PMCO_INT_REF client{kClientKindCompany, g_CTaxCurrency.client_no};
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    double amount = 0.0;
    if (GetLastCTAPDatesOfPeriod(client, p.previousPeriod, &lastCTAP, &start, &end)) {
        // The distributions the previous period's last CTAP carries forward, as the distributions module keeps them.
        const double rate = CTaxRatesDataAccess::GetNCDRateFromFile(end);
        CNCDCTAPData previous(client, lastCTAP, static_cast<std::uint32_t>(p.previousPeriod), 0, 0.0, 0.0, start, end,
                              rate, g_CTaxCurrency.accounts, g_CTaxCurrency.chart_code, g_CTaxCurrency.posting_code,
                              g_CTaxCurrency.posting_entry_no, g_CTaxCurrency.version2 == 1);
        static_cast<void>(previous.LoadFromFile());  // a CTAP without a record carries nothing
        amount = previous.GetCarriedForward().GetNonCorporate();
    }
    // The new period's first CTAP takes them in place of what it held, so a second run leaves them once.
    DistributionBroughtForward now(1, client, static_cast<std::uint32_t>(p.newPeriod));
    now.SetNonCorporate(amount);
    now.SetStatusEdited();
    const bool brought = kqdoubcmp(amount, 0.0) != 0;
    if ((brought || kqdoubcmp(ReadNCDBroughtForward(client, static_cast<std::uint32_t>(p.newPeriod), 1), 0.0) != 0) &&
        !now.Save())
        ReportBringForwardFailure("The non-corporate distributions could not be brought forward", kSource, __LINE__);
    if (brought) {
        SetBroughtForwardNCDLosses(amount, &g_CTaxCurrency);
        // The new period's figures are worked out again with them.
        static_cast<void>(CNCDBroker::Instance().Reset(&g_CTaxCurrency));
        for (ctap_datastruct* r = g_CTaxCurrency.ctap_data; r != nullptr; r = r->next) r->computed = 0;
    }
    AddBringForwardItemLine("Non-Corporate Distributions", brought);
    return brought;
}

void BringForward::BringForwardNonTradingIntangibles(BringForwardPeriods& p) {
    double cf = 0.0, cfPre = 0.0, cfPost = 0.0;
    const FieldTable read{Number(6935, &cf, 8), Number(6948, &cfPre, 8), Number(6949, &cfPost, 8)};
    bool found = false;
    if (!bringforward::ReadPreviousRecordOrNothing(p, kNonTradingFixedAssetsRecordType, read, &found))
        return AddBringForwardItemLine("Non-Trading intangible fixed assets", false);
    // The losses carried forward become those brought forward into the new period's first CTAP, split as the new
    // period's losses rules have it; its own figures stay. Nothing carried forward (no record) is brought as nothing
    // where an earlier run brought losses in.
    NonTradingFixedAssetsDataAccess now(CTAPNo_1);
    static_cast<void>(now.Read());  // a missing record starts from nothing
    const bool held = kqdoubcmp(now.loss_bf, 0.0) != 0 || kqdoubcmp(now.loss_bf_pre, 0.0) != 0 ||
                      kqdoubcmp(now.loss_bf_post, 0.0) != 0;
    if (found || held) {
        now.SetBroughtForward(NewPeriodLossesLegislationType(), cf, cfPre, cfPost);
        if (!now.Write())
            ReportBringForwardFailure("The losses on non-trading intangible fixed assets could not be brought forward",
                                      kSource, __LINE__);
    }
    const bool brought = kqdoubcmp(cf, 0.0) != 0;
    if (brought) SetBroughtForwardNonTradingLosses(cf, &g_CTaxCurrency);
    AddBringForwardItemLine("Non-Trading intangible fixed assets", brought);
}

void BringForward::BringForwardTradingCharges(BringForwardPeriods& p) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    if (!GetLastCTAPDatesOfPeriod(client, p.previousPeriod, &lastCTAP, &start, &end)) return;
    const bool previousSingle = HasSingleCTAP(client, start, end);
    const bool newSingle = HasSingleCTAP(client, g_CTaxCurrency.period_start.GetDay(), g_CTaxCurrency.period_end.GetDay());
    auto carry = [&](long trade) {
        const CPeriodData previous =
            GetPeriodData(client, static_cast<std::uint32_t>(p.previousPeriod), lastCTAP, trade, previousSingle);
        CPeriodData current = GetPeriodData(client, static_cast<std::uint32_t>(p.newPeriod), 1, trade, newSingle);
        current.SetTradingChargesBroughtForward(previous.GetTradingChargesCarriedForward());
        if (!current.EnsurePersisted())
            ReportBringForwardFailure("The trading charges could not be brought forward", kSource, __LINE__);
    };
    carry(0);
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client)) return;
    for (const Orba::Tax::DAL::Wrappers::CMultipleTrade& trade : Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client, GetCTAPStartDate(6), GetCTAPEndDate(6)))
        carry(trade.GetMultipleTradeId());
}

void BringForward::BringForwardCorpLoans(BringForwardPeriods& p) {
    std::vector<std::string> cleared;
    const bool brought =
        GetBringForwardServices().corp_loans(g_CTaxCurrency.client_ref, p.previousPeriod, p.newPeriod, &cleared);
    if (brought) SetBroughtForwardCorpLoans(&g_CTaxCurrency, static_cast<std::uint32_t>(p.previousPeriod));
    // A loan repaid in the previous period that an earlier run brought in comes into the new period as nothing: a
    // line says so (beside the line of the loans brought forward, when any were).
    if (brought || cleared.empty()) AddBringForwardItemLine("Loans to Participators", brought);
    if (cleared.empty()) return;
    std::string names;
    for (const std::string& name : cleared) names += (names.empty() ? "" : ", ") + name;
    AddBringForwardProgressLine("Loans to Participators", ("Repaid loans brought forward as nothing: " + names).c_str());
}

void BringForward::BringForwardScheduleALosses(BringForwardPeriods& p) {
    double cf = 0.0, cfPre = 0.0, cfPost = 0.0;
    std::uint8_t split = 0;
    const FieldTable read{Number(4303, &cf, 8), Number(4308, &split, 1), Number(4309, &cfPre, 8),
                          Number(4310, &cfPost, 8)};
    bool found = false;
    if (!bringforward::ReadPreviousRecordOrNothing(p, kScheduleALossesType, read, &found))
        return AddBringForwardItemLine(NewPeriodNames().property_losses, false);
    double bf = cf;
    double bfPre = cfPre;
    double bfPost = split != 0 ? cfPost : AtLeastZero(cf - cfPre);
    const FieldTable moves{Number(4300, &bf, 8), Number(4306, &bfPre, 8), Number(4307, &bfPost, 8)};
    // Nothing carried forward takes out what an earlier run brought in (no record is made for it).
    const FieldTable none;
    const auto outcome = bringforward::WriteNewPeriodRecords(p, kScheduleALossesType, moves,
                                                             found ? moves.get() : none.get(), true);
    if (!found) {
        if (outcome.written > 0) {
            CGroupReliefValues values =
                GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1);
            values.SetBroughtForwardPropertyLossSurrenderable(0.0);
            SaveGroupRelief(values);
        }
        return AddBringForwardItemLine(NewPeriodNames().property_losses, false);
    }
    if (outcome.written > 0) {
        // The surrenderable losses brought forward belong to the new period's first CTAP.
        CGroupReliefValues values =
            GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1);
        values.SetBroughtForwardPropertyLossSurrenderable(bfPost);
        SaveGroupRelief(values);
    }
    SetBroughtForwardScheduleALosses(cf, &g_CTaxCurrency);
    AddBringForwardItemLine(NewPeriodNames().property_losses, true);
}

void BringForward::BringForwardLoanRelationshipDeficits(BringForwardPeriods& p) {
    double cf = 0.0, f3211 = 0.0, f3212 = 0.0;
    const FieldTable read{Number(3202, &cf, 8), Number(3211, &f3211, 8), Number(3212, &f3212, 8)};
    bool found = false;
    if (!bringforward::ReadPreviousRecordOrNothing(p, kLoanRelationshipDeficitsType, read, &found))
        return AddBringForwardItemLine("Non-trade deficits on loan relationships", false);
    double bf = cf, f3209 = f3211, surrenderable = f3212;
    double zero[7] = {};
    const FieldTable insert{Number(3200, &bf, 8),          Number(3201, &zero[0], 8), Number(3202, &zero[1], 8),
                            Number(3203, &zero[2], 8),     Number(3204, &zero[3], 8), Number(3205, &zero[4], 8),
                            Number(3206, &zero[5], 8),     Number(3207, &zero[6], 8), Number(3209, &f3209, 8),
                            Number(3210, &surrenderable, 8)};
    // A CTAP that holds the record already keeps the figures of its own claims whatever the previous period now
    // carries: the deficit it carries back (3203) and the deficits of later periods it brings back (3201), whose
    // other halves the earlier and later periods' records hold, what is set against its interest (3204) and what
    // is surrendered (3205); the deficits brought forward, their use and what is carried on are taken afresh.
    const FieldTable update = insert.Without({3201, 3203, 3204, 3205});
    // Nothing carried forward (no record) takes out what an earlier run brought in: no record is made for it.
    const FieldTable none;
    const std::vector<std::int32_t> codes = bringforward::NewPeriodCTAPCodes();
    for (std::int32_t code : codes) {
        const PageStore op = StorePageRecordOfPeriod(static_cast<std::uint32_t>(p.newPeriod),
                                                     kLoanRelationshipDeficitsType, code, 0, update,
                                                     found ? insert.get() : none.get(), false, kSource);
        if (!IsStored(op)) continue;
        // Each CTAP written holds the surrenderable deficit brought forward in its own group relief values.
        CGroupReliefValues values = GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod),
                                                         GetCTAPNumberOfCTAPCode(code));
        values.SetBroughtForwardLoanRelationshipDeficitLossSurrenderable(surrenderable);
        SaveGroupRelief(values);
    }
    if (!found) return AddBringForwardItemLine("Non-trade deficits on loan relationships", false);
    SetBroughtForwardScheduleDCaseIII(cf, &g_CTaxCurrency);
    AddBringForwardItemLine("Non-trade deficits on loan relationships", true);
}

void BringForward::BringForwardScheduleDVILosses(BringForwardPeriods& p) {
    double cf = 0.0;
    const FieldTable read{Number(5701, &cf, 8)};
    bool found = false;
    if (!bringforward::ReadPreviousRecordOrNothing(p, kScheduleDVILossesType, read, &found))
        return AddBringForwardItemLine(NewPeriodNames().miscellaneous_losses, false);
    double bf = cf, cleared = 0.0;
    const FieldTable moves{Number(5700, &bf, 8), Number(5701, &cleared, 8)};
    // Nothing carried forward (no record) takes out what an earlier run brought in: no record is made for it.
    const FieldTable none;
    static_cast<void>(bringforward::WriteNewPeriodRecords(p, kScheduleDVILossesType, moves,
                                                          found ? moves.get() : none.get(), true));  // reported
    // The new period's first CTAP reads its record again, so that its computation takes the losses brought forward.
    for (std::int32_t code : bringforward::NewPeriodCTAPCodes()) UnloadScheduleDVI(code);
    if (!found) return AddBringForwardItemLine(NewPeriodNames().miscellaneous_losses, false);
    SetBroughtForwardScheduleDCaseVI(cf, &g_CTaxCurrency);
    AddBringForwardItemLine(NewPeriodNames().miscellaneous_losses, true);
}

namespace {

// The period record's fields that the trading-losses item carries.
const std::vector<std::uint32_t> kTradingDataFields = {10, 11, 12, 51, 263, 264, 265, 50, 261, 262, 82, 80, 52,
                                                       53, 71, 72, 73, 74, 76, 77, 78, 79, 42, 43, 229};

BF1204 TradingDataOf(const PERIOD_DATA& d, std::int32_t periodId) {
    BF1204 b;
    b.period_id = periodId;
    std::copy(std::begin(d.field_10), std::begin(d.field_10) + sizeof b.field_10, b.field_10);
    std::copy(std::begin(d.field_11), std::begin(d.field_11) + sizeof b.field_11, b.field_11);
    std::copy(std::begin(d.field_12), std::begin(d.field_12) + sizeof b.field_12, b.field_12);
    b.field_10[sizeof b.field_10 - 1] = '\0';
    b.field_11[sizeof b.field_11 - 1] = '\0';
    b.field_12[sizeof b.field_12 - 1] = '\0';
    b.field_51 = d.field_51;
    b.field_263 = d.field_263;
    b.field_264 = d.field_264;
    b.field_265 = static_cast<std::uint8_t>(d.field_265 != 0);
    b.field_50 = d.field_50;
    b.field_261 = d.field_261;
    b.field_262 = d.field_262;
    b.field_82 = d.field_82;
    b.field_80 = d.field_80;
    b.field_52 = d.loss_bb;
    b.field_53 = d.field_53;
    b.field_71 = d.field_71;
    b.field_72 = d.field_72;
    b.field_73 = d.field_73;
    b.field_74 = d.field_74;
    b.field_42 = d.field_42;
    b.field_43 = d.field_43;
    b.field_229 = static_cast<std::int32_t>(d.field_229);
    return b;
}

}  // namespace

void BringForward::BringForwardLosses(BringForwardPeriods& p) {
    g_ComputeCTAPCode = NormaliseCTAPCode(g_ComputeCTAPCode);
    PERIOD_DATA d{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(p.previousPeriod),
                                            taxdata::periodpools::kPeriodRecordCode, &d) != 0) {
        AddBringForwardItemLine("Trading period details", false);
        BringForwardTradeLosses(p);
        return;
    }
    // Chargeable losses.
    d.field_42 = d.field_43;
    d.field_43 = 0.0;
    const bool chargeable = kqdoubcmp(d.field_42, 0.0) != 0;
    if (chargeable) SetBroughtForwardFlag(CBringForwardDataCollection::kFlagChargeableLosses, &g_CTaxCurrency);
    AddBringForwardItemLine("Chargeable losses", chargeable);
    // Trading losses: the losses carried forward become those brought forward; the part arising before the losses
    // reform (263) stays apart and the rest may be surrendered (264 when the split was entered).
    d.field_50 = d.field_51;
    d.field_262 = d.field_265 != 0 ? d.field_264 : AtLeastZero(d.field_51 - d.field_263);
    d.field_261 = d.field_263;
    d.field_51 = 0.0;
    d.field_263 = 0.0;
    d.field_264 = 0.0;
    // The loss the new period brings back from later periods (52) and the loss it carries back to earlier ones (53)
    // are its own claims, whose other halves the earlier and later periods hold: they stay as the new period keeps
    // them, whatever the previous period brought back or carried back.
    PERIOD_DATA own{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(p.newPeriod),
                                            taxdata::periodpools::kPeriodRecordCode, &own) != 0)
        own = PERIOD_DATA{};
    d.loss_bb = own.loss_bb;
    d.field_53 = own.field_53;
    // ACT.
    d.field_72 = d.field_71;
    d.field_71 = 0.0;
    // ACT brought back (73) and carried back (74) are the new period's own claims as well, and so are the shadow
    // ACT's (78, 79).
    d.field_73 = own.field_73;
    d.field_74 = own.field_74;
    // The shadow ACT left over goes on in the same way: it takes the room for the surplus ACT first next time too.
    d.field_76 = d.field_77;
    d.field_77 = 0.0;
    d.field_78 = own.field_78;
    d.field_79 = own.field_79;
    d.field_80 = d.field_82;
    d.field_82 = 0.0;
    d.field_229 = 1;
    AddBringForwardItemLine(NewPeriodNames().trading_losses, kqdoubcmp(d.field_50, 0.0) != 0);
    // The ACT carried forward is the surplus ACT (the period record holds no other): the line says whether any came
    // forward, and is shown only while ACT was still spoken of.
    if (NewPeriodNames().surplus_act) AddBringForwardItemLine("Surplus ACT", kqdoubcmp(d.field_72, 0.0) != 0);
    // What the run brings: the period's own claims (52, 53) are none of it.
    BF1204 brought = TradingDataOf(d, p.newPeriod);
    brought.field_52 = 0.0;
    brought.field_53 = 0.0;
    SetBroughtForwardTradingData(brought, &g_CTaxCurrency);

    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(d, kTradingDataFields);
    bool stored = bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(p.newPeriod),
                                                       taxdata::periodpools::kPeriodRecordCode, rows.data());
    // The losses of the company's single trade hold the same figures, as the import keeps them.
    if (stored && !MultipleTradesHelper::DoesClientHaveMultipleTrades(g_CTaxCurrency.client_ref)) {
        CCorpTradingLosses losses(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1, 0);
        losses.SetBroughtForward(d.field_50);
        losses.SetBroughtForwardPre2017(d.field_261);
        losses.SetBroughtForwardPost2017(AtLeastZero(d.field_50 - d.field_261));
        stored = losses.Save();
    }
    if (!stored) ReportBringForwardFailure("The trading losses could not be brought forward", kSource, __LINE__);
    // The surrenderable trading losses brought forward belong to the new period's first CTAP.
    CGroupReliefValues values = GetGroupReliefValues(g_CTaxCurrency.client_ref, static_cast<std::uint32_t>(p.newPeriod), 1);
    values.SetBroughtForwardTradingLossSurrenderable(d.field_262);
    SaveGroupRelief(values);

    // The new period is set up again from its record.
    static_cast<void>(BusinessTaxPeriods().ReadPeriodData(g_CTaxCurrency.client_no,
                                                          static_cast<std::uint32_t>(p.newPeriod), &g_PeriodData, 0, 0));
    ApportionPeriodDataToCTAPs(&g_PeriodData, &g_CTaxCurrency);
    if (ctap_datastruct* first = GetCTAPDataForCTAP(6); first != nullptr) first->computed = 0;
    AddBringForwardItemLine("Trading period details", true);
    BringForwardTradeLosses(p);
}

void BringForward::BringForwardTradeLosses(BringForwardPeriods& p) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    if (!MultipleTradesHelper::DoesClientHaveMultipleTrades(client)) return;
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    if (!GetLastCTAPDatesOfPeriod(client, p.previousPeriod, &lastCTAP, &start, &end)) return;
    const int type = CBusinessTaxLegislation::GetLossesLegislationType(static_cast<std::int32_t>(start),
                                                                       static_cast<std::int32_t>(end));
    double total = 0.0, totalPre = 0.0, totalPost = 0.0;
    bool ok = true;
    for (const Orba::Tax::DAL::Wrappers::CMultipleTrade& trade : Orba::Tax::DAL::Wrappers::CMultipleTrade::ReadTrades(client, GetCTAPStartDate(6), GetCTAPEndDate(6))) {
        const long id = trade.GetMultipleTradeId();
        const CCorpTradingLosses old(client, static_cast<std::uint32_t>(p.previousPeriod), lastCTAP, id);
        const double c = old.GetAmountToCarryForward();
        total += c;
        CCorpTradingLosses now(client, static_cast<std::uint32_t>(p.newPeriod), 1, id);
        if (type == 0) {
            now.SetBroughtForwardPre2017(c);
            now.SetBroughtForwardPost2017(0.0);
            now.SetBroughtForward(c);
            totalPre += c;
        } else if (type == 1 || type == 2) {
            const double pre = old.GetAmountToCarryForwardPre2017();
            const double post = old.GetAmountToCarryForwardPost2017();
            if (kqdoubcmp(c, pre + post) == 0) {
                now.SetBroughtForwardPre2017(pre);
                now.SetBroughtForwardPost2017(post);
                totalPre += pre;
                totalPost += post;
            } else {
                now.SetBroughtForwardPost2017(c);
                totalPost += c;
            }
            now.SetBroughtForward(c);
        }
        ok = now.Save() && ok;
    }
    CCorpTradingLosses business(client, static_cast<std::uint32_t>(p.newPeriod), 1, 0);
    business.SetBroughtForward(total);
    business.SetBroughtForwardPre2017(totalPre);
    business.SetBroughtForwardPost2017(totalPost);
    ok = business.Save() && ok;
    if (!ok) ReportBringForwardFailure("The trades' losses could not all be brought forward", kSource, __LINE__);
}

void BringForward::BringForwardAssociatedCompanies(BringForwardPeriods& p) {
    std::int32_t code = CTAPDataCheck().FindLastCTAPWithPoolRecord(static_cast<std::uint32_t>(p.previousPeriod));
    if (code == 0) code = 1;
    PERIOD_DATA d{};
    if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(p.previousPeriod), static_cast<std::uint16_t>(code),
                                            &d) != 0)
        return;
    std::int32_t first = d.field_13, second = d.field_14;
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    const bool known = GetLastCTAPDatesOfPeriod(g_CTaxCurrency.client_ref, p.previousPeriod, &lastCTAP, &start, &end);
    if (known && FinancialYearHelper().StraddlesFinancialYear(start, end)) {
        first = second;
        second = 0;
    }
    const CGroupCompanyText text = CTaxBusinessObjectBroker::GetGroupCompanyText(start);
    const std::string item = text.GetGroupCompaniesText();
    if (first < 1) {
        AddBringForwardProgressLine(item.c_str(), kNothingToBringForward);
    } else {
        SetBroughtForwardAssociatedCompanies(first, &g_CTaxCurrency);
        AddBringForwardProgressLine(item.c_str(), kBroughtForward);
    }
    const bool single = bringforward::NewPeriodCTAPCodes().size() <= 1;
    const std::uint16_t newCode = single ? 1 : 2;
    // A second year's count the new period holds of its own (imported or keyed) stands where nothing is carried
    // for that year.
    if (second < 1) {
        PERIOD_DATA held{};
        if (bringforward::ReadPeriodPoolsRecord(static_cast<std::uint32_t>(p.newPeriod), newCode, &held) == 0 &&
            held.field_14 > 0)
            second = held.field_14;
    }
    PERIOD_DATA now{};
    now.field_13 = first;
    now.field_14 = second;
    // The 51% group companies come forward as kept apart; a period without them apart leaves the new one so too.
    now.field_17 = d.field_18 != 0 ? d.field_17 : 0;
    now.field_18 = d.field_18 != 0 ? 1 : 0;
    std::vector<FAC_ROW> rows = bringforward::PeriodRecordRows(now, {13, 14, 17, 18});
    if (!bringforward::StorePeriodPoolsFields(static_cast<std::uint32_t>(p.newPeriod), newCode, rows.data()))
        ReportBringForwardFailure("The associated companies could not be brought forward", kSource, __LINE__);
    // The period data the run writes back at its end holds them too, so that the write keeps them.
    if (single) {
        g_PeriodData.field_13 = first;
        g_PeriodData.field_14 = second;
        g_PeriodData.field_17 = now.field_17;
        g_PeriodData.field_18 = now.field_18;
    }
    if (ctap_datastruct* firstCTAP = GetCTAPDataForCTAP(6); firstCTAP != nullptr) {
        firstCTAP->associates_fy1 = first;
        firstCTAP->associates_fy2 = second;
        firstCTAP->group_companies = now.field_17;
        firstCTAP->group_companies_apart = now.field_18;
    }
}

void BringForward::BringForwardAboveTheLine(BringForwardPeriods& p) {
    const PMCO_INT_REF& client = g_CTaxCurrency.client_ref;
    std::int32_t lastCTAP = 0;
    long start = 0, end = 0;
    const bool known = GetLastCTAPDatesOfPeriod(client, p.previousPeriod, &lastCTAP, &start, &end);
    const counted_ptr<CAboveTheLine> previous =
        busobjects::GetAboveTheLine(client, static_cast<std::uint32_t>(p.previousPeriod), known ? lastCTAP : -1, 0);
    const counted_ptr<CAboveTheLine> now =
        busobjects::GetAboveTheLine(client, static_cast<std::uint32_t>(p.newPeriod), 1, 0);
    static_cast<void>(previous->EnsurePopulated(false));  // a CTAP without figures carries nothing
    static_cast<void>(now->EnsurePopulated(true));
    const double notional = AtLeastZero(previous->GetNotionalTaxCfwd());
    const double credit = AtLeastZero(previous->GetExpenditureCreditCarriedForward());
    const bool brought = kqdoubcmp(notional, 0.0) > 0 || kqdoubcmp(credit, 0.0) > 0;
    // Nothing carried forward is brought as nothing: a credit an earlier run brought in that the previous period no
    // longer carries is taken out, never set against the new period's tax again.
    const bool held = kqdoubcmp(now->GetNotionalTaxBfwd(), 0.0) != 0 || kqdoubcmp(now->GetBfwdExpenditureCredit(), 0.0) != 0;
    if (brought || held) {
        now->SetCTAPDates(GetCTAPStartDate(6), GetCTAPEndDate(6));
        now->SetNotionalTaxBfwd(notional);
        now->SetBfwdExpenditureCredit(credit);
        if (!now->EnsurePersisted())
            ReportBringForwardFailure("The above-the-line credit could not be brought forward", kSource, __LINE__);
    }
    AddBringForwardItemLine("Above the Line", brought);
}
