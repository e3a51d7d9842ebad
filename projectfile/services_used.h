// What the project-file module uses from the subsystems above it (dimensions,
// 2D drawing, plot layout). Each function is defined by the subsystem that
// owns it; this header lets the compiler check the signatures without an
// include that points up.
#pragma once

#include <cstdio>

struct Document;

// Dimensions: number of dimension slots; -1 only reads, another value sets it.
int dim_count(Document* doc, int n);

// 2D drawing: numbers of 2D texts and of text leaders (-1 only reads).
int text2d_count(Document* doc, int n);
int text2d_leader_count(Document* doc, int n);
// 2D drawing: number of associative sections (-1 only reads).
int section_count(Document* doc, int n);
// 2D drawing: declares the five symbol-object sections (tags 101..105) with
// the element counts that the Document's symbol objects need; 0 or -1.
int annot_declare_symbol_sections(FILE* stream, Document* doc);

// Plot layout: number of plot sheets (-1 only reads).
int plot_sheet_count(Document* doc, int n);
