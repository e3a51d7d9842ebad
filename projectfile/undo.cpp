// Undo snapshots of the open project: the checkpoint before each change, the
// ring of numbered snapshot files in the work folder with its list, and the
// flags that decide whether the next change takes one.
#include "projectfile/undo.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"
#include "platform/file_replace.h"
#include "projectfile/save_project.h"

namespace {

// The next checkpoint takes a snapshot; the reset between commands arms it
// again, and a few operations clear it so that their own changes take none.
int armed_flag = 1;
int modified_flag = 0;
// A fresh empty document needs no undo snapshot.
int fresh_document_flag = 0;

}  // namespace

int projfile_undo_snapshots_armed(int value) {
    if (value != -1) armed_flag = value == 1 ? 1 : 0;
    return armed_flag;
}

int projfile_modified_flag(int value) {
    if (value != -1) modified_flag = value != 0 ? 1 : 0;
    return modified_flag;
}

int projfile_fresh_document_flag(int value) {
    if (value != -1) fresh_document_flag = value;
    return fresh_document_flag;
}

int projfile_undo_checkpoint(Document* doc, int flag) {
    int result = 0;
    if (armed_flag) {
        if (doc_is_empty(*doc) && fresh_document_flag) return 0;
        if (doc->settings.Undo_flag) {
            UndoRing& ring = doc->undo_ring;
            if (ring.step == ring.stored) {
                if (ring.stored < doc->settings.Undo_tiefe) {
                    ++ring.step;
                    ++ring.stored;
                }
            } else {
                ++ring.step;
            }
            projfile_undo_ring_advance(doc, &ring);
            projfile_write_undo_snapshot(doc, flag, ring);
        }
        result = 1;
    }
    armed_flag = 1;
    modified_flag = 1;
    return result;
}

// The model's changes that take a snapshot of their own.
void projfile_undo_checkpoint(Document* doc) {
    projfile_undo_checkpoint(doc, 0);
}

void projfile_undo_ring_advance(Document* doc, UndoRing* ring) {
    const int max = doc->settings.Undo_tiefe;
    if (ring->current == ring->highest) {
        if (ring->highest < max) {
            ++ring->highest;
            ++ring->current;
        } else {
            ring->current = ring->first;  // the ring wraps over the oldest file
        }
    } else if (ring->current < ring->highest) {
        ++ring->current;
    } else {
        ring->current = ring->first;
    }
}

int projfile_write_undo_snapshot(Document* doc, int /*flag*/, UndoRing ring) {
    if (doc->settings.Undo_pfad_20[0] == '\0') return 0;
    const std::string name = "undo" + std::to_string(ring.current);
    // The snapshot carries the numbering as it stands.
    doc_part_id_max_update(doc);
    doc_set_persistent_counter(doc, doc_part_persistent_number_max(*doc));
    if (projfile_save_project(doc, name.c_str(), 1) == -1) {
        // No further snapshots this run.
        doc->settings.Undo_flag = 0;
        return -1;
    }
    projfile_write_undo_list(doc, name.c_str(), ring);
    const std::string path = std::string(doc->settings.Undo_pfad_20) + name + ".kvo";
    UndoRing& kept = doc->undo_ring;
    std::snprintf(kept.path, sizeof kept.path, "%s", path.c_str());
    fresh_document_flag = 0;
    return 0;
}

void projfile_write_undo_list(Document* doc, const char* name, UndoRing ring) {
    const std::string path = std::string(doc->settings.Undo_pfad_20) + "undo.lst";
    // Through a temporary file: a link of that name is replaced, never
    // written through, and a failed write leaves the older list.
    ReplaceFile f;
    if (!platform_replace_open(&f, path)) return;
    std::fprintf(f.stream, "Letztes Undo-File:\n%s\n%d\n%d\n%d\n%d\n%d\n", name, ring.first,
                 ring.current, ring.highest, ring.step, ring.stored);
    platform_replace_commit(&f);
}
