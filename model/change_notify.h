// Change announcements. Every model change is announced with five change
// masks (part, group, non-geometric object, document, fifth): the derived
// data the change makes stale is dropped, the parts lists are told which
// element changed, and the registered document observers are called; most
// announcements also drop the project preview images. Only theDocument
// notifies observers; announcements made on scratch Documents reach nobody.
// Owns the module-wide observer list. Prefix doc_. UI thread only.
#pragma once

#include <cstdint>

#include "foundation/grow_array.h"
#include "model/document.h"

// Five masks that are all 0 mean that everything about a part may have
// changed: the derived-data update then works with this part mask, and an
// observer matches when its part mask has any of its bits.
inline constexpr uint32_t kPartMaskAll = 0x27FF;

// Part mask bits.
inline constexpr uint32_t kPartChangedPoints = 0x1;      // point coordinates
inline constexpr uint32_t kPartChangedLinetype20 = 0x2;  // with 0x1: an edge got line type 20
inline constexpr uint32_t kPartChangedTriangles = 0x4;   // only within the all-bits default
inline constexpr uint32_t kPartChangedFaceLoops = 0x8;   // a face flipped
inline constexpr uint32_t kPartChangedSelection = 0x10;  // selection highlighting
inline constexpr uint32_t kPartChangedDisplay = 0x20;    // display-dependent data of all parts
inline constexpr uint32_t kPartChangedLayer = 0x40;      // layer, or a regenerated section part
inline constexpr uint32_t kPartChangedMaterial = 0x80;
inline constexpr uint32_t kPartChangedAssignment = 0x200;  // attribute set by an assignment
inline constexpr uint32_t kPartChangedAttribute = 0x400;   // attribute text or value
inline constexpr uint32_t kPartRemoved = 0x800;            // about to be removed / lose its id
inline constexpr uint32_t kPartAdded = 0x1000;             // added / got its new id
inline constexpr uint32_t kPartChangedVisibility = 0x2000;

// Group mask bits.
inline constexpr uint32_t kGroupsDeleted = 0x10;
inline constexpr uint32_t kGroupCreated = 0x20;

// Document mask bits.
inline constexpr uint32_t kDocFileNameSet = 0x1;
inline constexpr uint32_t kDocNewContents = 0x4;

// Element kinds handed to the parts lists.
inline constexpr int kElementPart = 4;
inline constexpr int kElementGroup = 6;
inline constexpr int kElementNgo = 17;

// An observer callback: the element list (empty for document announcements),
// the five masks as announced, and the user object given at registration.
using DocObserverCallback = void (*)(const IntList* elements, uint32_t part_mask,
                                     uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                     uint32_t fifth_mask, void* user);

// One entry of the observer list.
struct DocObserver {
    uint32_t masks[5];  // the change bits wanted, per mask word
    DocObserverCallback callback;
    void* user;
};

// ---- observers -------------------------------------------------------------------

// Registers (callback, user) for the given bits: 0 when a new entry was
// appended, 1 when the pair was registered already (its masks are or-ed
// with these), -2 for a null callback, -1 when the list cannot grow.
int doc_observer_add(uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                     uint32_t fifth_mask, DocObserverCallback callback, void* user);
// Clears the given bits of the pair; removes the entry when no bit is left
// (result 0); 1 otherwise, also for an unknown pair. Never fails.
int doc_observer_remove(uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask,
                        uint32_t doc_mask, uint32_t fifth_mask, DocObserverCallback callback,
                        void* user);
// Frees the list (called at exit).
void doc_observers_free();
// Number of registered observers and capacity of the list (for tests and
// diagnostics).
int doc_observer_count();
int doc_observer_capacity();
// Calls the matching observers in list order; nothing for any Document
// other than theDocument, and nothing for an empty list without document
// bits. Observers added by a callback are reached in the same announcement.
int doc_notify_observers(const Document* doc, const IntList* elements, uint32_t part_mask,
                         uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                         uint32_t fifth_mask);

// ---- announcing changes ---------------------------------------------------------

// The derived-data update of one part (no observers): drops what the part
// mask calls for, the part's GPU data unless skip_gpu, and tells the parts
// lists. Nothing for a part outside 1..count.
void doc_part_update_derived(Document* doc, int part, uint32_t part_mask, uint32_t group_mask,
                             uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask,
                             int skip_dimensions, int skip_gpu);
// doc_part_update_derived, the observers with a list of that part, then the
// preview images are dropped.
void doc_part_update_and_notify(Document* doc, int part, uint32_t part_mask, uint32_t group_mask,
                                uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask,
                                int skip_dimensions, int skip_gpu);
// Gives parts count..1, from the last to the first, the ids new_ids[part]
// as doc_part_change_id does one by one: a part whose id changes is
// announced with kPartRemoved before and kPartAdded after the change. When
// nobody hears these announcements (no observer listens for either bit, no
// parts list follows the elements), what they drop is dropped directly, and
// what the parts share (the model's hierarchy, the preview images) once.
void doc_parts_change_ids(Document* doc, const int32_t* new_ids);
// doc_parts_change_ids with part p's new id p.
void doc_parts_number_ids(Document* doc);
// Every listed part updated (signs ignored, a number equal to the one before
// it once), then one notification with the unchanged list and the preview
// images dropped.
void doc_parts_update_and_notify(Document* doc, const IntList* parts, uint32_t part_mask,
                                 uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                                 uint32_t fifth_mask, int skip_gpu);
// The same over parts 1..count.
void doc_all_parts_update_and_notify(Document* doc, uint32_t part_mask, uint32_t group_mask,
                                     uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask);
// doc_parts_update_and_notify over the members of a selection set: its count
// and its 1-based member array.
void doc_selection_update_and_notify(Document* doc, int count, const int* members,
                                     uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask,
                                     uint32_t doc_mask, uint32_t fifth_mask);
// After a pure translation (mode 4) with the user coordinate system off the
// cached boxes and GPU data move by (dx, dy, dz) and nobody is told; for any
// other mode the parts are announced with all masks 0.
void doc_parts_update_derived(Document* doc, const IntList* parts, double dx, double dy, double dz,
                              int mode);
// The group mask effects, then the parts lists (element kind 6).
void doc_group_apply_change(Document* doc, int group, uint32_t part_mask, uint32_t group_mask,
                            uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask);
// doc_group_apply_change, the observers with a list of that group, then the
// preview images are dropped.
void doc_group_changed(Document* doc, int group, uint32_t part_mask, uint32_t group_mask,
                       uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask);
// Every listed group applied, then one notification; the previews stay.
void doc_groups_changed(Document* doc, const IntList* groups, uint32_t part_mask,
                        uint32_t group_mask, uint32_t ngo_mask, uint32_t doc_mask,
                        uint32_t fifth_mask);
// The parts lists (element kind 17), then the observers; the previews stay.
void doc_ngo_changed(Document* doc, int object, uint32_t part_mask, uint32_t group_mask,
                     uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask);
// The observers with an empty list; then, with document bit 0x4, the
// preview images are dropped.
void doc_changed(Document* doc, uint32_t part_mask, uint32_t group_mask, uint32_t ngo_mask,
                 uint32_t doc_mask, uint32_t fifth_mask);
