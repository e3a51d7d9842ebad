// Axis-aligned boxes of parts, of lists of parts and of single faces, and the
// padded extents of the whole model. Part boxes are derived data: computed
// from the point table on first use, cached per part slot in two arrays of
// the Document (the points box and the box with the reference points), and
// dropped by change masks and the part slot life cycle; a pure translation
// moves them instead. Callers: views (fitting), the hierarchies, snapping,
// hidden lines, sections, overlays. Prefixes doc_part_boxes_, doc_model_extents.
//
// Six-value outputs come in the order min x, max x, min y, max y, min z, max z.
// A usable point has three finite coordinates; others never enter a box.
#pragma once

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct IntList;

// Bits of BoxCacheEntry::flags.
inline constexpr int kBoxComputed = 1;
inline constexpr int kBoxEmpty = 2;

// One cached box of a part (index = part number). An empty box keeps
// min = +infinity and max = -infinity on every axis.
struct BoxCacheEntry {
    double min_x, min_y, min_z;
    double max_x, max_y, max_z;
    int32_t flags;  // 0 not computed; kBoxComputed, plus kBoxEmpty when empty
};

// The record whose x, y and z receive the centre of a list box; its leading
// field is the caller's and is left alone.
struct BoxCentreRecord {
    int32_t tag;
    double x, y, z;
};

// Box of the part's usable points (world / user coordinates), not cached.
void doc_part_points_box(const Document& doc, int part, double* min_x, double* max_x, double* min_y,
                         double* max_y, double* min_z, double* max_z);
void doc_part_points_box_ucs(const Document& doc, int part, double* min_x, double* max_x,
                             double* min_y, double* max_y, double* min_z, double* max_z);
// The cached points box; 0, or -2 when empty (outputs hold the infinities).
int doc_part_bounding_box(Document* doc, int part, double* min_x, double* max_x, double* min_y,
                          double* max_y, double* min_z, double* max_z);
// The cached box of points and reference points (refreshes the points box
// when computed); 0, or -2 when empty.
int doc_part_bounding_box_with_refs(Document* doc, int part, double* min_x, double* max_x,
                                    double* min_y, double* max_y, double* min_z, double* max_z);
// Union of the cached points boxes of the listed parts, starting from the
// reset box; the centre is (0, 0, 0) for an empty list.
void doc_parts_bounding_box(Document* doc, const IntList* parts, BoxCentreRecord* centre,
                            double* min_x, double* max_x, double* min_y, double* max_y,
                            double* min_z, double* max_z);
// The same from the uncached user-coordinate boxes.
void doc_parts_bounding_box_ucs(const Document& doc, const IntList* parts, BoxCentreRecord* centre,
                                double* min_x, double* max_x, double* min_y, double* max_y,
                                double* min_z, double* max_z);
// Box of the face's outer loop (absolute face number).
void doc_face_bounding_box(const Document& doc, int face, double* min_x, double* max_x,
                           double* min_y, double* max_y, double* min_z, double* max_z);
void doc_face_box_centre(const Document& doc, int face, double* x, double* y, double* z);
// 1 from the cache, 0 computed now, -1 when no part has a non-empty box
// (both points (0, 0, 0), nothing cached). Flat axes are padded by half a
// millimetre in the document's unit on both sides.
int doc_model_extents(Document* doc, Point3* min, Point3* max);

// Clears the flags of both of the part's entries and the model extents' flag.
void doc_part_boxes_invalidate(Document* doc, int part);
// Clears the model extents' valid flag.
void doc_model_extents_invalidate(Document* doc);
// Copies both entries of the source part onto the target part (flags included).
void doc_part_boxes_copy(Document* doc, int target, int source);
// Moves both cached boxes by the vector (user axes when the user coordinate
// system is on); 1 when the part's reference box was not computed (then a
// computed points box is dropped, as it would stay at the old place), else 0.
int doc_part_boxes_translate(Document* doc, int part, double dx, double dy, double dz);

// Box of both ends of every temporary highlight segment; 0 when there is
// none (outputs untouched), else 1.
int ogl2_highlights_bounding_box(Point3* min, Point3* max);
