// What a dimension's name says beside its text: a variable after "$", a
// question after "?", a leading "!", the "ARC" and "FIX" kinds and whether
// it asks for a value.
#pragma once

struct Document;

// The text after the first "$" up to the next one; the 1-based
// position of that "$" when the text is not empty, else 0 (out empty).
int projfile_dimension_name_variable(Document* doc, int dimension, char* out);
// 1 with the text after a "?", 2 with the text after a second
// "?", 0 with the whole name when nothing follows (or for an empty name).
int projfile_dimension_name_query(Document* doc, int dimension, char* out);
// 1 with the name without its leading "!", else 0 with the name.
int projfile_dimension_name_bang(Document* doc, int dimension, char* out);
// The name begins with "ARC" / "FIX" in any case.
int projfile_dimension_name_is_arc(Document* doc, int dimension);
int projfile_dimension_name_is_fixed(Document* doc, int dimension);
// Whether the name asks for a value.
int projfile_dimension_name_asks_value(Document* doc, int dimension);
