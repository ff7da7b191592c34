// Reports of record-file errors: the file, the last operation and its status of a control block.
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
        std::snprintf(text, sizeof text, "Record file error on %s: operation %d, status %d", name.c_str(),
                      fcb->last_operation, fcb->last_status);
    }
    r.message = text;
    kq::ReportError(r);
}
