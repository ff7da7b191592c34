#pragma once
// Readers of the supplementary schedules that the return-record set-up and the income section run. Until a page
// is built its reader leaves its block as it is.

// CT600G relief for losses on shares: the header amount and the rows into the CTAP's return record.
int ReadReliefForLosses(int code);
// Stores the CTAP's relief for losses on shares: the header with the CVS loss relief (a zero relief deletes it) and
// every row (pages/schedules/ShareReliefListsDataAccess.h). 1 when stored; 0 when anything could not be stored
// (reported by the record store), so that a caller keeps nothing it could not store.
[[nodiscard]] int WriteReliefForLosses(int code);
// Tonnage tax profits (header type 213 and the ship rows) of the CTAP (pages/schedules/TonnageTaxDataAccess.h):
// the ship list, the old one freed, and its total in whole pounds; unless forced, once per load. 1.
int ReadTonnageTaxProfits(int code, bool force);
// The four Schedule DV lists of the CTAP (pages/schedules/ScheduleDV.h), each unless loaded; with force, each is read
// again from the file. 1.
int ReadScheduleDVAll(int code, bool force);
// The income of the CTAP's Schedule DV lists as they are held: each trade and overseas property row's profit less
// its loss brought forward (not below 0), each dividend row's net dividend with its withholding and underlying tax,
// each interest and patents row's amount with its withholding tax.
double SumScheduleDVIncome(int code);
// Schedule C1 claims to group relief (pages/schedules/ScheduleC1DataAccess.cpp): the header with its totals (the
// sums of the rows' amounts above 0) and the rows, freeing the rows of an earlier read; unless forced, once per
// load. 1.
int ReadScheduleC1(int code, bool force);
// Stores the Schedule C1 header and every row; an emptied record is deleted, an empty one not created. 0 when the
// table cannot be had or a store fails, else 1.
[[nodiscard]] int WriteScheduleC1(int code);
// Controlled foreign companies (CT600B, pages/schedules/ControlledForeignCompaniesDataAccess.cpp): the section's
// totals and the company list, rebuilt from the wrapper on every real read (unless forced, once per load and CTAP).
// 1.
int ReadControlledForeignCompanies(int code, bool force);
// Tonnage tax information (CT600F, pages/schedules/TonnageTaxDataAccess.h), with the training allowance offset
// against the liability. A CTAP without a record reads as empty and stays unloaded. 1.
int ReadTonnageTaxInfo(int code, bool force);
// Investment relief list (CT600G) with its total.
int ReadInvestmentRelief(int code, bool force);
// Deferral relief list (CT600G): rebuilt from the file on every read, whatever `force` says.
int ReadDeferralRelief(int code, bool force);
// The insurance page (CT600D) of the CTAP with its worked-out boxes (InsuranceDataAccess.h). 1.
int ReadInsurance(int code, bool force);
// The EUFT the CTAP's company surrenders (CT600C): header and rows at every call (EUFTClaimsDataAccess.h). 1.
int ReadEUFTSurrender(int code, bool force);
// The four charity pages (CT600E, pages/schedules/CharitiesDataAccess.h) and the relevant shipping profits (CT600F,
// pages/schedules/TonnageTaxDataAccess.h) of the CTAP: each fills its block and its has-data flag; unless forced,
// once per load. 1.
int ReadCharityExemptions(int code, bool force);
int ReadCharityRepayments(int code, bool force);
int ReadCharityIncomeExpenditure(int code, bool force);
int ReadCharityAssets(int code, bool force);
int ReadRelevantShippingProfits(int code, bool force);
