// Relation records that tie parts to owner parts. Prefix doc_foop_.
#pragma once

#include "model/document.h"

// Tells the relation records that the parts first..last are being deleted.
void doc_foop_parts_deleted(Document* doc, int first, int last);
// Brings the relation records in line after parts were deleted.
void doc_foop_purge_deleted(Document* doc);
