// Undo snapshots of the open project: the ring of snapshot files and the
// flags that decide whether the next change takes one.
#include "model/services_used.h"

namespace {

// A fresh empty document needs no undo snapshot.
int fresh_document_flag = 0;

}  // namespace

int projfile_fresh_document_flag(int value) {
    if (value != -1) fresh_document_flag = value;
    return fresh_document_flag;
}
