// Undo snapshots of the open project: the ring of snapshot files and the
// flags that decide whether the next change takes one.
#include "projectfile/undo.h"

#include "foundation/call_journal.h"
#include "model/services_used.h"

namespace {

// A fresh empty document needs no undo snapshot.
int fresh_document_flag = 0;

}  // namespace

int projfile_fresh_document_flag(int value) {
    if (value != -1) fresh_document_flag = value;
    return fresh_document_flag;
}

namespace {
int modified_flag = 0;
}

int projfile_modified_flag(int value) {
    if (value != -1) modified_flag = value != 0 ? 1 : 0;
    return modified_flag;
}

// Snapshots are not written yet: the checkpoint is only noted.
int projfile_undo_checkpoint(Document* /*doc*/, int flag) {
    call_journal_note("projfile_undo_checkpoint", flag);
    return 0;
}
