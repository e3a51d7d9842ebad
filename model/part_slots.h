// Part slot life cycle: adding, clearing, copying, moving and releasing
// part slots in step with every per-part table. Prefix doc_part_, doc_free_.
#pragma once

#include "model/document.h"

// Frees the part table and every per-part table; count and capacity become 0.
void doc_free_part_tables(Document* doc);
