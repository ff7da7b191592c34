#pragma once
// Readers of the losses pages and pages D, H, I, J (summary, turnover, losses, trading losses, Schedule D cases
// III and VI, cross-border royalties, ring-fence trades). Until a page is built its reader leaves its block as it
// is.

#include <cstdint>

// The Summary page of the CTAP into its return record (SummaryDataAccess.cpp). True.
bool ReadSummary(std::int32_t code);
// True when the CTAP being filled (g_ComputeCTAPCode) straddles a financial year whose two years differ in their
// numbers of associated companies and their rates, and its profits stay within the limits of both years
// (RateChange.h).
bool CTAPSpansRateChange();
// The turnover page of the CTAP into its return record: the stored keyed figure, override flag and banks tick,
// and the turnover from the accounts in the CTAP's share at its exchange rate, worked out again at every call
// (TurnoverDataAccess.h). 1.
int ReadTurnover(int code);
// The turnover from the accounts in the CTAP's share: the accounts' total times the CTAP's currency factor, which
// this stores in the CTAP's result record first (the whole total when the CTAP has no result record).
double TurnoverFromAccountsForCTAP(int code);
// The losses page of the CTAP into its return record (LossesDataAccess.h). 1.
int ReadLosses(int code);
int ReadScheduleDIII(int code);
int ReadCrossBorderRoyalties(int code, bool force);
// The ring-fence trades section (record type 232) of the CTAP (RingFenceTradesDataAccess.h).
int ReadRingFenceTrades(int code, bool force);
// The trading losses section (record type 201) of the CTAP.
int ReadTradingLosses(int code);
// The Schedule D case VI section (record type 210) of the CTAP (ScheduleDVI.h).
int ReadScheduleDVI(int code);
[[nodiscard]] int WriteScheduleDVI(int code);

// The Schedule D case VI income of the CTAP number's result record when it is above 0, else 0.
double GetScheduleDVIIncome(int ctapNo);
// Excess charges and the group-relief surrender limit.
int ReadExcessCharges(int code);
// Schedule C part 3 (EUFT surrendered to the company and claimed by it): the header with the total of the rows'
// amounts claimed, and the rows (EUFTClaimsDataAccess.h). Unless forced, a loaded block is kept as it is. 1.
int ReadScheduleCPart3(int code, bool force);
