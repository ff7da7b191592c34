#pragma once
// Rules every record writer shares: a file borrowed from its holder or opened for one use, a record updated when it
// is there and inserted when it is not, and a record of tagged fields kept only while it holds any.

#include <functional>

#include "recordstore/fac.h"

struct KQ_FCB;

namespace recordstore {

// A record file for one use: the handle its holder keeps open when there is one (borrowed, left open), else the
// known file `name` of `folder` opened with its own lengths for this use and closed when the use ends. get() is
// null when neither is there; status() then gives the open's status.
class FileForUse {
public:
    FileForUse(KQ_FCB* held, const char* folder, const char* name, const char* owner, int mode, const char* source);
    // The same with an opener of the caller's (for a file whose owner knows how to open it).
    FileForUse(KQ_FCB* held, const std::function<int(KQ_FCB**)>& open, const char* source);
    ~FileForUse();
    FileForUse(const FileForUse&) = delete;
    FileForUse& operator=(const FileForUse&) = delete;

    KQ_FCB* get() const { return fcb_; }
    // kBsOk when there is a handle; else the status the file could not be opened with.
    int status() const { return status_; }
    bool borrowed() const { return fcb_ != nullptr && own_ == nullptr; }

private:
    KQ_FCB* fcb_ = nullptr;
    KQ_FCB* own_ = nullptr;
    int status_ = 0;
    const char* source_;
};

// Stores one record under the key the handle's key buffer holds: the record of that key is looked up, `fill` puts
// the record to store into the record buffer (which holds the stored record when `found`, else zeros), and the
// record is updated when it was found, else inserted. The status of the write; the look-up's status when the file
// could not be read (nothing is written then).
[[nodiscard]] int UpdateOrInsert(KQ_FCB* fcb, const std::function<void(char* record, bool found)>& fill,
                                 const char* source, int line);

// What StoreFieldsOrDelete did to the record.
enum class FieldRecord { Unchanged, Stored, Deleted };

// The same for a record already in the record buffer whose key is its first `keyLength` bytes.
[[nodiscard]] int UpdateOrInsertBuffer(KQ_FCB* fcb, int keyLength, const char* source, int line);

// Stores the fields of `table` in the record under the key the handle's key buffer holds, keeping the record only
// while it holds a field: a stored record takes the fields (merged into its own, or packed anew when `replace`) and
// is deleted when none is left; a new record (its key put by `putKey`, the rest zeros) is inserted only when it
// holds one. *done (when given) tells what was written. The status of the write, kBsOk when there was nothing to
// write; the look-up's status when the file could not be read (nothing is written then).
[[nodiscard]] int StoreFieldsOrDelete(KQ_FCB* fcb, const FAC_ROW* table, int keyLength, bool replace,
                                      const std::function<void(char* record)>& putKey, const char* source, int line,
                                      FieldRecord* done = nullptr);
// The same, telling the operation that was carried out: kBtInsert, kBtUpdate or kBtDelete; 0 when nothing was
// written or the write failed.
[[nodiscard]] int StoreFieldsOrDelete(KQ_FCB* fcb, const FAC_ROW* table, int keyLength, bool replace,
                                      const std::function<void(char* record)>& putKey, const char* source, int line,
                                      int* operation);

// The update-or-insert rule over a typed table (tld.h): the record of the key the handle's key buffer holds is
// looked up in key `keyNumber`; when found the map's fields are merged into it and it is updated, else a record of
// zeros (its fixed part put by `putKey`, when given) is built from the map and inserted. A map whose fields are all
// empty is stored as it is. The status of the write; the look-up's status, reported, when the file could not be
// read (nothing is written then).
[[nodiscard]] int UpdateOrInsertTyped(KQ_TCB* handle, int keyNumber, const FAC_ROW* map,
                                      const std::function<void(char* record)>& putKey, const char* source, int line);

}  // namespace recordstore
