// Relation records. No relation records are kept yet: deleting parts has
// nothing of theirs to bring in line.
#include "model/relations.h"

void doc_foop_parts_deleted(Document* /*doc*/, int /*first*/, int /*last*/) {}

void doc_foop_purge_deleted(Document* /*doc*/) {}
