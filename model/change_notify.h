// Change announcements of the Document: every model change is announced with
// five mask words (part, group, non-geometric object, document, fifth);
// derived data is dropped by mask and the observers are told. Only
// theDocument notifies. Prefix doc_.
#pragma once

#include "model/document.h"

// The derived-data update of one part, then the observers are told with a
// list holding only the part, then the preview images are dropped.
void doc_part_update_and_notify(Document* doc, int part, unsigned part_mask, unsigned group_mask,
                                unsigned ngo_mask, unsigned doc_mask, unsigned fifth_mask,
                                int skip_dimensions, int skip_gpu);
// Tells the observers with an empty list; drops the preview images when the
// document mask has bit 0x4.
void doc_changed(Document* doc, unsigned part_mask, unsigned group_mask, unsigned ngo_mask,
                 unsigned doc_mask, unsigned fifth_mask);
