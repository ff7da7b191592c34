#include "bustax/bustaxerror.h"

#include <cstdio>

#include "recordstore/kqerror.h"

void _BusTaxError(int code, int sub_code, int /*reserved*/, const char* source_file, int line) {
    kq::ErrorReport r;
    r.kind = kq::ErrorKind::BusinessTax;
    r.code = code;
    r.sub_code = sub_code;
    char text[64];
    std::snprintf(text, sizeof text, "Business tax error %d/%d", code, sub_code);
    r.message = text;
    r.source_file = source_file != nullptr ? source_file : "";
    r.line = line;
    kq::ReportError(r);
}

void _BusTaxError(int code, const char* message, int /*reserved*/, const char* source_file, int line) {
    kq::ErrorReport r;
    r.kind = kq::ErrorKind::BusinessTax;
    r.code = code;
    r.message = message != nullptr ? message : "";
    r.source_file = source_file != nullptr ? source_file : "";
    r.line = line;
    kq::ReportError(r);
}
