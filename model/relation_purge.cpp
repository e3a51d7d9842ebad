// Purging deleted relation records with their owner parts (see
// relations.h). Apart from the rest of the relation records because it
// calls the part deletion.
#include <cstring>

#include "model/attribute_columns.h"
#include "model/deletion.h"
#include "model/relations.h"

namespace {

// Set while the purge runs: deleting an owner part purges again from inside
// the part deletion, which the running purge already does.
bool purging = false;

}  // namespace

void doc_foop_purge_deleted(Document* doc) {
    if (purging) return;
    purging = true;
    int i = 1;
    while (i <= doc->foop_count && doc->foop_records != nullptr) {
        FoopRecord& r = doc->foop_records[i];
        if (r.type != -1) {
            ++i;
            continue;
        }
        const int owner = doc_part_index_by_id(*doc, r.owner_part);
        // The record leaves the table before its owner part goes, so that the
        // deletion sees a consistent table.
        r.owner_part = 0;
        if (i != doc->foop_count) doc->foop_records[i] = doc->foop_records[doc->foop_count];
        --doc->foop_count;
        if (owner != 0) {
            doc_part_delete(doc, owner, 1);
            // The deletion may have set further records deleted, also before i.
            i = 1;
        }
    }
    purging = false;
}
