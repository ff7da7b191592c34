#pragma once
// Readers of the supplementary schedules that the return-record set-up runs. Until a page is built its reader
// leaves its block as it is.

// CT600G relief for losses on shares: the header amount and the rows into the CTAP's return record.
int ReadReliefForLosses(int code);
// Schedule A losses (record type 96) of the CTAP.
int ReadScheduleALosses(int code);
// Schedule C1 claims to group relief: the header with its totals and the rows.
int ReadScheduleC1(int code, bool force);
// Controlled foreign companies (CT600B): the section's totals and the company list.
int ReadControlledForeignCompanies(int code, bool force);
// Tonnage tax information (CT600F), with the training allowance offset against the liability.
int ReadTonnageTaxInfo(int code, bool force);
// Investment relief list (CT600G) with its total.
int ReadInvestmentRelief(int code, bool force);
