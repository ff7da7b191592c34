// The shared library's reporting wrapper: the suite's document side of a report (preparing a report from its
// settings, marking its start and end, and the period it covers). The stand-in notes every call and accepts every
// report unless told to refuse (tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reporting/Reporting.h"
#include "reportwriter/rp.h"

class IWrapReporting {
public:
    virtual ~IWrapReporting() = default;
    // Prepares a report: table index, settings block, report group, client key, a date of the client record, the
    // client's name, the default output paths and the caller's parameters. True when the report may go on.
    virtual bool PrepareReport(int reportIndex, RP_INIT_t* block, const char* group, const PMCO_INT_REF& client,
                               long date, const std::string& clientName, FilePaths* paths, void* parameters) = 0;
    // A report run: opens the report writer's report with the settings block / ends it, writing its outputs. The
    // end answers false when an output could not be written (reported).
    virtual void BeginReportRun(RP_INIT_t* block) = 0;
    [[nodiscard]] virtual bool EndReportRun() = 0;
    // Before the report prints its first line / when it is finished or stopped.
    virtual void BeginReport(RP_INIT_t* block) = 0;
    virtual void EndReport() = 0;
    // The period a plain report covers.
    virtual void SetReportPeriod(int reportKind, const PMCO_INT_REF& client, long start, long end, int flag) = 0;
};

// What the stand-in was asked, in order ("prepare", "run", "endrun", "begin", "end", "period"), with the last
// prepare's arguments.
struct WrapReportingLog {
    std::vector<std::string> calls;
    int prepare_index = -1;
    std::string prepare_group;
    PMCO_INT_REF prepare_client{};
    long prepare_date = 0;
    std::string prepare_client_name;
    std::string prepare_html_path;
};

class WrapReportingFactory {
public:
    static IWrapReporting* GetWrapReporting();
    // Tests: make the prepare-report operation refuse; read and clear the log.
    static void SetRefusePrepare(bool refuse);
    static const WrapReportingLog& Log();
    static void ResetLog();
};
