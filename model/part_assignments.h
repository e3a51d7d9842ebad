// Assignments to parts (materials, coatings, hatchings, position numbers,
// names) and the name tests they share. Prefix doc_part_. UI thread only.
#pragma once

#include "model/document.h"

// 1 when the upper-cased name of the part contains "NOFLAT".
int doc_part_is_noflat(const Document& doc, int part);
// 1 when the part counts as a handle, knob or NOFLAT part by its name.
int doc_part_is_handle_or_knob(const Document& doc, int part);
