#include "pages/schedules/SchedulePageReaders.h"

int ReadReliefForLosses(int /*code*/) { return 1; }
int ReadScheduleALosses(int /*code*/) { return 1; }
int ReadTonnageTaxProfits(int /*code*/, bool /*force*/) { return 1; }
int ReadScheduleC1(int /*code*/, bool /*force*/) { return 1; }
int ReadControlledForeignCompanies(int /*code*/, bool /*force*/) { return 1; }
int ReadTonnageTaxInfo(int /*code*/, bool /*force*/) { return 1; }
int ReadInvestmentRelief(int /*code*/, bool /*force*/) { return 1; }
