#pragma once
// The Bring Forward Data Report: what the running bring forward copied, section by section, from the client
// record's bring-forward data collection. Outside a run there is no collection and the report prints no section.

#include <string>

#include "reportwriter/rp.h"
#include "sharedtypes/sharedtypes.h"

class BringForwardReportCtax {
public:
    BringForwardReportCtax(G_CURRENCY* client, long periodStart, long periodEnd);
    ~BringForwardReportCtax();
    // Prints the sections. Always false (the report writer's outcome is the run's).
    bool Print();
    const char* YesNo(long value) const { return value != 0 ? yes_.c_str() : no_.c_str(); }

private:
    bool AnyLossesToReport() const;
    void PrintLosses();
    void PrintPostings();
    // The heading of a posting type's lines in the postings section.
    void PrintPostingTypeHeading(int postingType);
    void PrintNotes();

    std::string yes_ = "Yes";
    std::string no_ = "No";
    G_CURRENCY* client_;
    long period_start_;
    long period_end_;
    std::uint16_t columns_ = 0;
    bool additions_printed_ = false;  // the buildings-allowance module printed its additions
};

// The report table's entry of the Bring Forward Data Report.
void RunBringForwardDataReport(RP_INIT_t* block);
