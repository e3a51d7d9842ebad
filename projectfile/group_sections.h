// Object group sections of a project file: the Document's group table
// column by column, one value or text row per group, group 1 first. Current
// files name groups and their parts by keys (GRUP_OWN_PID, GRUP_PG_PID and
// the parts' PART_PG_PID); older files list each group's member parts
// (GRUPPEN1) instead. Prefix projfile_.
//
// File layouts (G groups, GP reference points of all groups together; types:
// 4 int32, 7 double, 1 character rows of the given width, NUL padded):
//   GRUPPEN1 (21)            4  G counts, then each group's part numbers
//   GRUPPEN2 (22)            1  60   old name: the first 59 bytes of the name
//   GRUPPEN_NAME_NEU (232)   1  256  name
//   G_PREIS (35) 40, G_BEZEICHNUNG (36) 100, G_KONSTRUKTIONSTYP (213) 100,
//   G_POSITIONSNUMMER (310) 256, G_ART_NR (37) 100, G_ABMESSUNG (38) 60
//   GR_NEUATTRIS (140)       1  runs of G rows of 64: free texts 1, 2, ... (up to 5,
//                               as many as the Document has without a gap)
//   GR_NEUATTRIS_1 (190)     1  64   free text 6
//   GROUP_GEW_NUMERISCH (307) 7, GROUP_MULTIPLIER (304) 7
//   GRUP_PG_PID (230) 4 parent key, GRUP_OWN_PID (231) 4 own key
//   GRUPPEN_WINKEL (185) 7, GRUPPEN_BB_ORI (293) 4, GRUPPEN_BB_ZOOM (294) 4,
//   GRUPPEN_FLAGS (327) 4
//   GRUPPEN_ORI_KVO (329) 260, GRUPPEN_OFT (330) 32, GRUPPEN_LFT (331) 32
//   GRUP_REFPUNKTE_ANZ (236) 4  reference points per group
//   GRUP_REFPUNKTE_KOOS/TYP/PID (237..239)  all groups' points in order
//   GROUP_OWN_COOS (333)     7  six doubles per group
#pragma once

#include <cstdio>

#include "model/document.h"
#include "projectfile/section_container.h"

// The caller has set the group count and capacity (G > 0); the reader makes
// the group columns. new_format: 1 when the file names groups by keys
// (GRUP_PG_PID read), 0 for the member lists of older files. 0, or negative
// (a missing or damaged GRUP_REFPUNKTE_ANZ of a current file, no memory);
// the caller then sets the group count to 0. Every count read from the file
// is checked against what its section holds before anything is allocated
// from it; a failure leaves the reader's detail record.
int projfile_read_groups(FILE* stream, Document* doc, int* new_format, ProjfileReader* reader);
// 0 or -1 (-19 for the reference point runs); nothing for no groups.
int projfile_write_groups(FILE* stream, Document* doc);
