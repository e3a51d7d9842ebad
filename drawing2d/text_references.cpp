// 2D texts and leaders tied to parts and points: what becomes of them when
// parts or points are deleted.
#include <algorithm>

#include "drawing2d/texts.h"
#include "model/part_table.h"
#include "model/services_used.h"

// Texts and leaders owned by parts first..last are deleted, and part numbers below 1 never match.
// Both loops run from the end, so any shift a deletion causes falls on entries already visited.
// The views are redrawn once, and only when something was deleted.
void text2d_delete_for_groups(Document* doc, int first, int last) {
    bool deleted = false;
    for (int i = doc->text_count; i >= 1; --i) {
        const int part = text2d_owner_group(*doc, i);
        if (part >= first && part <= last && part >= 1) {
            text2d_delete(doc, i, 0);
            deleted = true;
        }
    }
    for (int j = doc->text_point_count; j >= 1; --j) {
        const int part = text2d_point_part(*doc, j);
        if (part >= first && part <= last && part >= 1) {
            text2d_point_delete(doc, j);
            deleted = true;
        }
    }
    if (deleted) view_redraw_all(doc);
}

void text2d_elements_removed(Document* doc, int first, int last) {
    if (first < 1 || last < first) return;
    // c and d are the parts holding the first and last removed points.
    const int c = doc_part_of_point(*doc, first);
    const int d = doc_part_of_point(*doc, last);
    // Removed points of part d that lie before a later point of d: what its
    // number comes down by.
    const int shift = last - std::max(first, doc_part_first_point(*doc, d)) + 1;
    bool deleted = false;
    for (int i = doc->text_count; i >= 1; --i) {
        // An owner point number of 0 means the text is tied to no point.
        if (text2d_owner_point_number(*doc, i) == 0) continue;
        const int point = text2d_owner_point(*doc, i);
        const int part = text2d_owner_group(*doc, i);
        if (point < first || part < 1 || part > d) continue;
        // Ties into parts c..d-1, or to a point that is itself removed, are deleted. Later points
        // of part d are renumbered.
        if ((part >= c && part <= d - 1) || point <= last) {
            text2d_delete(doc, i, 0);
            deleted = true;
        } else {
            text2d_set_owner_point_number(doc, i, text2d_owner_point_number(*doc, i) - shift);
        }
    }
    for (int j = doc->text_point_count; j >= 1; --j) {
        if (text2d_point_number(*doc, j) == 0) continue;
        const int point = text2d_point_absolute(*doc, j);
        const int part = text2d_point_part(*doc, j);
        if (point < first || part < 1 || part > d) continue;
        if ((part >= c && part <= d - 1) || point <= last) {
            text2d_point_delete(doc, j);
            deleted = true;
        } else {
            text2d_set_point_number(doc, j, text2d_point_number(*doc, j) - shift);
        }
    }
    if (deleted) view_redraw_all(doc);
}
