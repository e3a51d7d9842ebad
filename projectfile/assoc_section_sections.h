// Associative section and symbol object sections of a project file.
// Prefix projfile_.
#pragma once

#include <cstdint>
#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// 0 or 2 on success, -1 on failure; what was read stays in the table.
int projfile_read_sections_assoc(FILE* stream, Document* doc, ProjfileReader* reader);
// The name of the first section the last read could not read ("ASS_SCHNITT_INT1"
// ...); null when it read everything.
const char* projfile_sections_assoc_failure();
// generated: the sum of the generated element counts. 0 or -1.
int projfile_write_sections_assoc(Document* doc, FILE* stream, int64_t generated);
// Always 1; a failed read leaves no symbol objects.
int projfile_read_symbols(FILE* stream, Document* doc, ProjfileReader* reader);
// 0, or -1 on failure; nothing for no symbol objects.
int projfile_write_symbols(Document* doc, FILE* stream);
// The first value of TEXT_VERSION into *value, 190 when the section is
// missing or unreadable; answers the container's result (0 or negative).
int projfile_read_text_version(FILE* stream, int* value, ProjfileReader* reader);
