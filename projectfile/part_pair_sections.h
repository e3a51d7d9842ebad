// Part-pair, Bezier-pair and cabinet-configuration sections of a project
// file. Prefix projfile_.
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The part pairs: the pair count, the four words of every part's entry and
// the two-word values of the edges and points. The reader drops all pairs
// when the stored count is not below the number of parts; -1 when NURSS_ANZ
// cannot be read, else 0. The writer writes nothing without pairs; 0, or -1
// on a write failure.
int projfile_read_part_pairs(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_part_pairs(Document* doc, FILE* stream);
// The Bezier pair block: the count and the one pair the Document keeps
// (written as the first of count pairs). Both return 0.
int projfile_read_bezier(FILE* stream, Document* doc, ProjfileReader* reader);
int projfile_write_bezier(Document* doc, FILE* stream);
// 0, or negative when the sections are missing or unreadable.
int projfile_read_cabinet_configs(FILE* stream, Document* doc, ProjfileReader* reader);
