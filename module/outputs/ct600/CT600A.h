#pragma once
// Supplementary page CT600A (loans to participators by close companies): the company and the loans made in the
// return period (page 1), relief for amounts repaid, released or written off within nine months of the period's end
// (page 2) and later (page 3), and the loans outstanding with the tax payable (page 4). The figures come from the
// CTAP's loans object; directors are listed first, then the other participators and associates. A page holds five
// loans or six repayments; a longer list goes onto its printed schedule (3, 4 or 5) and the page prints none of it,
// while the electronic return carries every row.

#include <cstdint>
#include <string>

#include "busobjects/CorpLoan.h"
#include "reportwriter/taxi.h"

inline constexpr unsigned int kCT600ALoanRows = 5;
inline constexpr unsigned int kCT600ARepaymentRows = 6;
inline constexpr int kCT600APage1BoxCount = 20;
inline constexpr int kCT600APage2BoxCount = 29;
inline constexpr int kCT600APage3BoxCount = 30;
inline constexpr int kCT600APage4BoxCount = 2;

// The box indices of a list's row (name, first amount, second amount, date), moved on together after each row.
struct LoanRowCursor {
    std::uint32_t name = 0;
    std::uint32_t first_amount = 0;
    std::uint32_t second_amount = 0;
    std::uint32_t date = 0;
    TAXI_BOXDATA* boxes = nullptr;
    int fill_mode = 0;
};

LoanRowCursor* AdvanceLoanRowCursor(LoanRowCursor* cursor);

// The loans object of g_ComputeCTAPCode's CTAP for the loaded client and period; null when the CTAP's loans were
// never kept.
counted_ptr<CCorpLoan> GetActiveCorpLoan();

// The list writers: every participant with a figure of the list, directors first, numbered from 1. A null loans
// object writes nothing.
void WriteLoansMadeRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor);
void WriteRepaidWithinNineMonthsRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor);
void WriteRepaidAfterNineMonthsRows(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor);
void WriteLoansOtherInformation(counted_ptr<CCorpLoan> loans, LoanRowCursor* cursor);
void WriteLoanMadeRow(const CCorpLoanParticipant& participant, LoanRowCursor* cursor, const std::string& parent,
                      int row);
void WriteLoanRepaymentRow(const CCorpLoanRepayment& repayment, const std::string& name, LoanRowCursor* cursor,
                           const std::string& parent, int row);

// The loans outstanding at the period's end: the overwriting amount when the total was overwritten, else the loans
// made in the CTAP and outstanding with those brought forward.
double GetLoansOutstandingAtPeriodEnd(CCorpLoanTotals totals, COverwriteValue<double> outstanding);

// The fillers: the page of g_ComputeCTAPCode's CTAP into the boxes (fill mode 1) or the electronic return (2).
// A CTAP without a return record writes nothing. True.
bool FillCT600APage1(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600APage2(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600APage3(TAXI_BOXDATA* boxes, int fillMode);
bool FillCT600APage4(TAXI_BOXDATA* boxes, int fillMode);

// The box fetchers of the facsimile (callbacks 40-43): fetch the page's boxes, fill them; 0.
int FetchCT600APage1Boxes();
int FetchCT600APage2Boxes();
int FetchCT600APage3Boxes();
int FetchCT600APage4Boxes();

// One row of the printed loans schedules: schedule 3's participant with the loan in force; schedules 4 and 5's
// participant with the repayment's amounts and date.
void PrintLoanParticipantRow(const CCorpLoanParticipant& participant);
void PrintLoanRepaymentRow(const CCorpLoanParticipant& participant, const CCorpLoanRepayment& repayment);
