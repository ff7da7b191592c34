#pragma once
// Readers of the supplementary schedules that the return-record set-up runs. Until a page is built its reader
// leaves its block as it is.

// CT600G relief for losses on shares: the header amount and the rows into the CTAP's return record.
int ReadReliefForLosses(int code);
