// 2D texts tied to parts and points. The texts keep no anchors yet, so
// deleting parts and points leaves nothing of theirs to delete or renumber.
#include "model/services_used.h"

void text2d_delete_for_groups(Document* /*doc*/, int /*first*/, int /*last*/) {}

void text2d_elements_removed(Document* /*doc*/, int /*first*/, int /*last*/) {}
