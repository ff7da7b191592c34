// Reports of record-file errors: the file, the last operation and its status of a control block.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "recordstore/btrieve.h"
#include "recordstore/kqerror.h"

void _exbt_error(int code, KQ_FCB* fcb, int /*reserved*/, const char* source_file, int line) {
    kq::ErrorReport r;
    r.kind = kq::ErrorKind::RecordFile;
    r.code = code;
    r.source_file = source_file != nullptr ? source_file : "";
    r.line = line;
    char text[256];
    if (fcb == nullptr) {
        std::snprintf(text, sizeof text, "Record file error: no open file");
    } else {
        // The name field may be full to the last byte: never read past it.
        const std::string name(fcb->file_name, strnlen(fcb->file_name, sizeof fcb->file_name));
        r.sub_code = fcb->last_status;
        std::snprintf(text, sizeof text, "Record file error on %s: operation %d, status %d (%s)", name.c_str(),
                      fcb->last_operation, fcb->last_status, recordstore::StatusText(fcb->last_status));
        // A failure of the system met on this file (a full disk, a read-only file system) is what the person needs
        // to read, not the status it came to.
        const recordstore::StorageFailure failed = recordstore::FirstStorageFailure();
        if (!failed.empty() && !name.empty()) {
            const std::size_t slash = failed.file.rfind('/');
            const std::string base = slash == std::string::npos ? failed.file : failed.file.substr(slash + 1);
            if (strcasecmp(base.c_str(), name.c_str()) == 0) {
                r.message = "Record file error on " + name + ": " + failed.Text().substr(failed.file.size() + 2);
                kq::ReportError(r);
                return;
            }
        }
        // The first failure of the system was met on another file: the last write refused on this one says why.
        const recordstore::WriteFailure refused = recordstore::LastWriteFailure();
        if (!refused.empty() && !name.empty()) {
            const std::size_t slash = refused.file.rfind('/');
            const std::string base = slash == std::string::npos ? refused.file : refused.file.substr(slash + 1);
            if (strcasecmp(base.c_str(), name.c_str()) == 0) {
                r.message = "Record file error on " + name + ": " + refused.Text().substr(refused.file.size() + 2);
                kq::ReportError(r);
                return;
            }
        }
    }
    r.message = text;
    kq::ReportError(r);
}
