// Tidying a generated part appended as the last part of the table. Prefix doc_.
#pragma once

#include "model/document.h"

// Removes every non-negative entry of the part's face lists whose following
// entry (the first after the last) is the same point, and packs the part's
// lists one after another from the start of its first list. 0.
int doc_part_remove_repeated_face_points(Document* doc, int part);
