// Import of old dimension records into current dimensions: the reading and
// the conversion steps that the project reader calls (projectfile/
// services_used.h declares dim_legacy_read and dim_legacy_import), working on
// arrays of this module between the two calls. Prefix dim_legacy_.
#pragma once

struct Document;

// Old types 2 and 5 whose compatibility pair is still empty: the pair
// becomes the stored value's integer part and millionths, the value 0.
void dim_legacy_split_values(int N);
// Old offset vectors of records first..N turned into distances along the
// records' offset directions (types 1 and 2).
void dim_legacy_convert_range(Document* doc, const unsigned char* part_points, int first, int N);
