// Part-pair, Bezier-pair and cabinet-configuration sections of a project
// file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// -1 when NURSS_ANZ cannot be read, else 0.
int projfile_read_part_pairs(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_part_pairs(Document* doc, FILE* stream);
int projfile_read_bezier(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_bezier(Document* doc, FILE* stream);
// 0, or negative when the sections are missing or unreadable.
int projfile_read_cabinet_configs(FILE* stream, Document* doc, ProjfileReader* reader);
