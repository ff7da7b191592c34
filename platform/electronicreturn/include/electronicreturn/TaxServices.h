// The suite's services around a generated electronic return, as this installation has them. Everything is kept in
// the data folder:
// - the tax-common library's IRmarks (Internet/IRmarks/CT<client>_<CTAP end>_<type>.txt),
// - the tax database's submission records (Internet/Submissions/CT<client>_<CTAP end>.sub: a header line, then the
//   return's XML as the library wrote it),
// - the practice manager's events (PracticeManager/events.log, one "event client date" line each),
// - the document tracker's tracked documents (Tracked/, with Tracked/tracked.log),
// - the return viewer's files (Temp/).
// Telemetry is off unless a test turns it on to watch.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

// ---- Tax-common library -----------------------------------------------------------------------------------------
namespace dvartxco {
// Keeps the IRmark of the client's return of the CTAP ending on `ctapEnd` for its transmission. False when it
// cannot be stored (*why, when given, says why: a link planted on its way is named).
[[nodiscard]] bool SaveIRmark(std::uint32_t clientNo, long ctapEnd, const std::string& irmark, int returnType,
                              bool live, std::string* why = nullptr);
// Forgets the kept IRmark; false when none was kept or it cannot be removed.
bool DeleteIRmark(std::uint32_t clientNo, long ctapEnd, int returnType);
// The kept IRmark; false when none is kept.
[[nodiscard]] bool ReadIRmark(std::uint32_t clientNo, long ctapEnd, int returnType, std::string* irmark, bool* live);
}  // namespace dvartxco

// Removes the stored XML of the client's return of the CTAP (the return file in the return folder).
bool Delete_XML_DVAR4000(std::uint32_t clientNo, long ctapEnd, bool reserved, int returnType);

// ---- Submission records of the tax database ---------------------------------------------------------------------
struct ClientIRSubmissionData {
    std::uint32_t client_no = 0;
    std::uint32_t value_4 = 2;
    std::uint32_t value_8 = 200;
    std::int32_t ctap_end = 0;       // 0 when the CTAP is not found
    std::uint32_t value_16 = 1;
    std::int32_t date_generated = 0; // set only by the generation
    std::string xml;                 // empty for reading and deleting
};

// A failure of the tax database: the caller shows its text.
class SubmissionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ClientIRSubmission {
public:
    // Whether a submission of the record's client and CTAP is stored.
    bool Read(ClientIRSubmissionData& record);
    // Store the record; SubmissionError when it cannot be written.
    bool Create(const ClientIRSubmissionData& record);
    bool Update(const ClientIRSubmissionData& record);
    // Removes the submission; false when there was none.
    bool Delete(const ClientIRSubmissionData& record);
    // The stored return's XML; false when none is stored.
    bool RetrieveXML(const ClientIRSubmissionData& record, std::string& xml);
    // How often the submission of the record's client and CTAP was written (1 after Create, 2 after one Update).
    static int WriteCount(std::uint32_t clientNo, long ctapEnd);
};

// ---- Practice manager ---------------------------------------------------------------------------------------------
// Raises the practice manager's event for the client and date; `out` gets the event's number in the log.
bool paeh_simple_event_ex(int event, std::uint8_t clientKind, std::uint32_t clientNo, long date, long* out);
struct PracticeEvent {
    int event = 0;
    std::uint32_t client_no = 0;
    long date = 0;
};
std::vector<PracticeEvent> ReadPracticeEvents();
// The job stage of the client's job that the event moves on: its stage (the value at byte 16 of the job-stage
// record); false when the practice has no such job. The practice's jobs are the lines "event client date stage" of
// PracticeManager/jobs.txt.
bool GetJobStageFromEvent(int event, std::uint32_t clientNo, long date, std::int32_t* stage);
// Records a job of the client for the event (the practice manager's side of a job, and the tests').
[[nodiscard]] bool AddPracticeJob(int event, std::uint32_t clientNo, long date, std::int32_t stage);

// What the practice manager's job function is handed: the job found for the client and date, then the words 0, 1, 1.
struct JobStageCallBlock {
    std::uint32_t client_no = 0;
    std::int32_t date = 0;
    std::int32_t stage = 0;
    std::int32_t reserved = 0;
    std::int32_t one = 1;
    std::int32_t also_one = 1;
};
// The practice manager's function `function` over the block (2129 moves the client's job on a stage). Each call is
// recorded in PracticeManager/jobcalls.log as "function client date stage"; false when it cannot be recorded.
[[nodiscard]] bool sdco004_call_DLL(int function, const JobStageCallBlock* block);
struct JobStageCall {
    int function = 0;
    std::uint32_t client_no = 0;
    long date = 0;
    std::int32_t stage = 0;
};
std::vector<JobStageCall> ReadJobStageCalls();

// ---- Document links -------------------------------------------------------------------------------------------------
// The document-link library's manager, made for the time a return is shown in the viewer. This installation links
// no documents; it counts the managers made and those still alive, so that their lifetime can be seen.
class DOC_MANAGER_3WI {
public:
    DOC_MANAGER_3WI();
    ~DOC_MANAGER_3WI();
    DOC_MANAGER_3WI(const DOC_MANAGER_3WI&) = delete;
    DOC_MANAGER_3WI& operator=(const DOC_MANAGER_3WI&) = delete;
    static int Made();
    static int Alive();
};

// ---- Document tracking --------------------------------------------------------------------------------------------
struct TrackedReportDescriptor {
    std::uint32_t size = 50;
    std::uint32_t kind = 0x58430001;
    std::uint8_t client_kind = 2;
    std::uint32_t client_no = 0;
    std::int32_t ctap_end = 0;
};
// Prepares a tracked document: writes its path into `path` (size bytes) and answers its handle; 0 when none.
std::uint32_t rpug_prepare_for_ZRN_tracked_report(const TrackedReportDescriptor* descriptor, char* path, int size,
                                                  int reserved1, int reserved2, int reserved3, int reserved4);
// Lists the completed document as tracked (when its file is there). False, *why saying why, when the list cannot
// be written (a link planted in its place is named, never followed).
[[nodiscard]] bool rpug_ZRN_tracked_report_completed(std::uint32_t handle, std::uint8_t flag, std::string* why = nullptr);
void rpug_ZRN_tracked_report_abandoned(std::uint32_t handle);
// The tracked documents completed so far, as "client ctap-end path" lines.
std::vector<std::string> ReadTrackedDocuments();

// ---- Telemetry ------------------------------------------------------------------------------------------------------
namespace telemetry {
bool IsEnabled();
void SetEnabled(bool enabled);
// A return finalised: its type and tax year.
void TaxReturnFinalised(int returnType, int taxYear);
struct FinalisedReturn {
    int return_type = 0;
    int tax_year = 0;
};
const std::vector<FinalisedReturn>& FinalisedReturns();
void ClearFinalisedReturns();
// A feature used: its product and the feature's name. Kept only while tracking is on, as a line of the module log
// in the data folder (ctax.log) and in a list that tests read; nothing leaves the machine.
struct UsageEvent {
    std::string product;
    std::string name;
};
void DeclareEvent(const std::string& product, const std::string& name);
const std::vector<UsageEvent>& UsageEvents();
void ClearUsageEvents();
}  // namespace telemetry

// ---- Return viewer ---------------------------------------------------------------------------------------------------
// A new path for the viewer's output file, under the data folder's Temp folder.
std::string GetTemporaryFilePath();

// What the module hands the return viewer, and what the viewer hands back.
struct TaxInteropReturnData {
    std::string xml;
    std::uint32_t value_24 = 2, value_28 = 11, value_32 = 1;
    std::vector<std::int32_t> pages;
    std::vector<std::int32_t> blank_pages;
    std::string output_path;     // the viewer writes its rendering here and the XML beside it (".xml")
    std::uint32_t tax_year = 0;
    std::string form = "ct600";
    std::uint32_t parent_window = 0;
    std::string client_id;
    std::string irmark;
    std::uint32_t staff = 0;
    std::string data_folder;
    std::string suite_folder;    // the stylesheets lie under its "Tax Files/Return Files"
    std::string user_section;
    std::string box_key_in;
    std::string element_path_out;
    std::string box_key_out;
    std::string write_failure_out;  // why the viewer could not write its XML or rendering (empty when it did)
    std::uint8_t client_kind = 0;
    std::uint32_t client_no = 0;
    bool has_xml = true;
};

int CreateTaxReturn(TaxInteropReturnData& data);
// Shows the return: writes its XML and its rendering through the stylesheet of its version ("ct600_v3.xsl" for a
// CT-2014 return, "ct600.xsl" otherwise), then waits for the person, who closes the viewer or asks for a box (its
// key and element path come back in the record).
void ViewTaxReturn(TaxInteropReturnData& data);
// Renders the XML through the stylesheet into `htmlFile`; false with the reason. No network, no DTD, and the
// stylesheet may neither read nor write other files.
[[nodiscard]] bool RenderReturnHtml(const std::string& xml, const std::string& stylesheet, const std::string& htmlFile,
                                    std::string* error);

// Installs our own stylesheets ("ct600.xsl", "ct600_v3.xsl") of `sourceDir` into the suite folder's
// "Tax Files/Return Files". False with the reason when one cannot be read or written.
[[nodiscard]] bool InstallReturnStylesheets(const std::string& sourceDir, const std::string& suiteFolder,
                                            std::string* error);
