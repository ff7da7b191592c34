// The chart-database calls: column names of a file's fixed fields, the prefill cache of a file handle, the
// client's chart connections and the last error text.
//
// Prefill cache: CICOREUsePrefillCacheEmulator2 (handle, filter) reads every record of the handle's file that the
// filter admits into a cache kept for the handle. The filter is a conjunction of groups, each `column = 'value'`
// or a parenthesised `OR` of such tests on one column, joined by AND (for example
// "rec_type = '10' AND ( bus_recno = '42' OR bus_recno = '0' )"); values are whole numbers, columns are the
// names CICOREGetDbColumnInfoFromFixedFieldName gives. A filter that names both the record type and the business
// reads only those key ranges of the file (key {record type, business, group, sequence}), in key order as a whole
// read gives them. CICOREUsePrefillCacheForNextCall2 lets the next read
// through the handle take its rows from the cache; CICOREDropPrefillCacheEmulator2 drops the cache.
#pragma once

#include <string>
#include <vector>

struct KQ_FCB;

struct CICORE_COLUMN_INFO {
    char column_name[64];
    int offset;
    int length;
};

// Column information of a fixed field of a file ("dvcsxxxx.kql" stands for every chart structure file). The
// number of columns found (1), or 0 for an unknown file or field (info cleared).
int CICOREGetDbColumnInfoFromFixedFieldName(const char* fileName, const char* fieldName, CICORE_COLUMN_INFO* info);

// 0 when the cache was built; -1 for a null handle or a filter that cannot be read (the last error text says why).
int CICOREUsePrefillCacheEmulator2(KQ_FCB* fcb, const char* filter);
int CICOREUsePrefillCacheForNextCall2(KQ_FCB* fcb);
int CICOREDropPrefillCacheEmulator2(KQ_FCB* fcb);

// The cached records (record images) for the read now being made through the handle, when one was requested;
// the request is used up. Null when there is no cache or no request.
const std::vector<std::string>* CICORETakePrefillCache(KQ_FCB* fcb);

// The number of charts the client is connected to (charts whose posting-code file dvcp<chart>.kql in the data
// folder has a record of the client); the first chart code (sorted) goes into chartCode (size bytes).
int CICOREGetClientChart(unsigned clientNo, char* chartCode, int size);
// The same for a client named on a chart (namedChart, a chart code; null or empty for none). A client is put on
// one chart only (the import refuses to move it to another, and it alone writes the posting-code files), so where
// the named chart's posting-code file holds the client the answer is that chart, 1, and no other chart's file is
// opened. Where it does not, or no chart is named, every chart is looked at as above.
int CICOREGetNamedClientChart(unsigned clientNo, const char* namedChart, char* chartCode, int size);

// The text of the last failure of these calls ("" when none).
const char* CICOREGetLastErrorText();
