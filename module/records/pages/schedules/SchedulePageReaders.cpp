#include "records/pages/schedules/SchedulePageReaders.h"

int ReadTonnageTaxProfits(int /*code*/, bool /*force*/) { return 1; }
int ReadTonnageTaxInfo(int /*code*/, bool /*force*/) { return 1; }

int ReadEUFTSurrender(int /*code*/, bool /*force*/) { return 1; }
int ReadInsurance(int /*code*/, bool /*force*/) { return 1; }
int ReadCharityExemptions(int /*code*/, bool /*force*/) { return 1; }
int ReadCharityRepayments(int /*code*/, bool /*force*/) { return 1; }
int ReadCharityIncomeExpenditure(int /*code*/, bool /*force*/) { return 1; }
int ReadCharityAssets(int /*code*/, bool /*force*/) { return 1; }
int ReadRelevantShippingProfits(int /*code*/, bool /*force*/) { return 1; }
