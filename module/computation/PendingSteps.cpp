// Steps of the computation, passes of the capital allowances and saves of the loss pages whose own subsystems are
// not built yet. Each leaves every record as it found it; as each is built it moves to its own source file.
#include "computation/CTAPComputation.h"
#include "computation/GroupReliefPageSaves.h"

void do_capallow(G_CURRENCY*, ctap_datastruct*, PERIOD_DATA*) {}
void do_sdc1(G_CURRENCY*, ctap_datastruct*) {}
void DoLoanRelationshipsTotal(G_CURRENCY*, ctap_datastruct*) {}
void DoPostingType15Total(G_CURRENCY*, ctap_datastruct*) {}
void DoScheduleDCaseVI(G_CURRENCY*, ctap_datastruct*) {}
void DoPostingsByFinancialYear(G_CURRENCY*, CCTAP*) {}
void do_sa(G_CURRENCY*, ctap_datastruct*) {}
void DoLossCarriedForward(ctap_datastruct*) {}
void DoScheduleDCaseVTotal() {}
void DoProfits(ctap_datastruct*) {}
void do_trade_loss(G_CURRENCY*, ctap_datastruct*) {}
void do_charges(G_CURRENCY*, ctap_datastruct*, bool) {}
void DoPCCT(ctap_datastruct*) {}
void do_fii(G_CURRENCY*, CCTAP*) {}
void DoACT(G_CURRENCY*, ctap_datastruct*) {}
void DoMapToCurrencyElement(ctap_datastruct*) {}
void UpdateProfitAndLossWithoutGroupRelief(CT600Struct*, G_CURRENCY*, int, ctap_datastruct*) {}

void GatherCTAPDataIntoPeriodData(PERIOD_DATA*, G_CURRENCY*) {}
void WriteAssetCTAPDataForCurrentTrade(G_CURRENCY*) {}

int SaveScheduleALossesResults(int) { return 1; }
int SaveExcessChargesGroupRelief(int) { return 1; }
