// Per-part face centres, built on first use and dropped by change masks and
// the part slot life cycle. Prefix doc_part_face_centres_.
#pragma once

#include "model/document.h"

// One part's face centres: the number of faces they were built for and the
// centres (three doubles a face).
struct FaceCentreCache {
    int count;
    double* centres;
};

// Frees the part's centres and zeroes its entry.
void doc_part_face_centres_free(Document* doc, int part);
// The same for an entry given directly.
void doc_part_face_centres_free_entry(FaceCentreCache* entry);
// Zeroes the entry without freeing.
void doc_part_face_centres_forget(FaceCentreCache* entry);
// Moves the entry and zeroes the source.
void doc_part_face_centres_move(FaceCentreCache* target, FaceCentreCache* source);
// Frees the centres of every part and zeroes the entries (the array stays).
void doc_face_centre_caches_free_all(Document* doc);
