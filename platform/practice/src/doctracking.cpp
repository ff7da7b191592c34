/*
 * Makes empty temporary .html files for documents, and files finished documents in the store
 * through documentstore::Add. Each filing call is also logged in g_calls with its outcome, filed
 * or not, until the log is cleared.
 */
#include "practice/doctracking.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "base/datafolder.h"
#include "base/filemanagement.h"
#include "practice/documents.h"

namespace fs = std::filesystem;

namespace {

std::vector<doctracking::LoggedCall> g_calls;

}  // namespace

int rpug_get_temp_doc_fn(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return 0;
    // From here on, a failure leaves the caller an empty string.
    buffer[0] = '\0';
    const std::string data = kq::GetDataFolder();
    const fs::path folder = fs::path(data.empty() ? "." : data) / "Temp";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return 0;
    std::string name = (folder / "ctdoc-XXXXXX.html").string();
    // The extra 1 is for the closing NUL. Testing before the file is made means a buffer too small
    // leaves no stray file.
    if (name.size() + 1 > static_cast<std::size_t>(size)) return 0;
    // The name is had by making the file, so that no other document takes it.
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0) return 0;
    ::close(fd);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return 1;
}

int rpug_log_doc_to_comm_tracking(const CommunicationTrackingLogRecord* record, const char* file, int category,
                                  int flag1, int flag2) {
    doctracking::LoggedCall call;
    if (record != nullptr) call.record = *record;
    call.file = file != nullptr ? file : "";
    call.category = category;
    call.flag1 = flag1;
    call.flag2 = flag2;
    // A negative category must be stopped before the cast below, where -1 would become 4294967295.
    if (record != nullptr && file != nullptr && record->client.client_no != 0 && category >= 0) {
        documentstore::NewDocument document;
        document.client_no = record->client.client_no;
        document.template_code = record->document_kind;
        document.category = static_cast<std::uint32_t>(category);
        document.status = 3;
        document.period_end = static_cast<std::int32_t>(record->period_end);
        std::string error;
        call.filed = documentstore::Add(document, file, nullptr, &error);
        // The store has its own copy by now, so the source can go; when Add fails, the source
        // stays.
        if (call.filed) static_cast<void>(CFileManagement::ForceDeleteFile(file));
    }
    g_calls.push_back(call);
    return call.filed ? 1 : 0;
}

namespace doctracking {

const std::vector<LoggedCall>& LoggedCalls() { return g_calls; }
void ClearLoggedCalls() { g_calls.clear(); }

}  // namespace doctracking
