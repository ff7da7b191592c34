#pragma once
// The loss pages' saves of their group-relief figures, which the group-relief write-back of the computation
// calls. They belong to the loss and schedule pages; until those pages are built each leaves its page record
// as it is and answers 1.

class ManagementExpensesDataAccess {
public:
    // Reads the CTAP's management-expenses record into its return record.
    int Read(int code);
    // Stores the CTAP's management-expenses group relief into that record.
    int SaveGroupRelief(int code);
};

int SaveScheduleALossesResults(int code);
int SaveTradingLossesGroupRelief(int code);
int SaveScheduleDIIIGroupRelief(int code);
int SaveExcessChargesGroupRelief(int code);
