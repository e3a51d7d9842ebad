// Merging the layers of a read project (see layer_merge.h).
#include "model/layer_merge.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "model/change_notify.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"

namespace {

// The work arrays are indexed directly by layer number 1..kLayerCount, so they need kLayerCount +
// 2 slots. Slot 0 and the last slot are never set by the matching steps.
constexpr int kWork = kLayerCount + 2;

bool in_range(int layer) {
    return layer >= 1 && layer <= kLayerCount;
}

// Whether a name is "%03d" or "%d" of n.
bool is_default_name_of(const char* name, int n) {
    // Both spellings count as the default name of n. For n = 7 that is "007" or "7"; for n = 120
    // both buffers hold "120".
    char a[16], b[16];
    std::snprintf(a, sizeof a, "%03d", n);
    std::snprintf(b, sizeof b, "%d", n);
    return std::strcmp(name, a) == 0 || std::strcmp(name, b) == 0;
}

// A missing source or a missing name column gives the empty string, so callers never have to test
// for null before comparing or copying.
const char* source_name(const LayerTable* source, int i) {
    return source != nullptr && source->names != nullptr ? source->names[i] : "";
}

// snprintf cuts the name to kLayerNameLength - 1 characters and always terminates it. Every copy
// marks the layer list changed so the footer bar refills its layer box. Without a name column
// nothing is written.
void copy_name(Document* doc, int layer, const char* name) {
    if (doc->layers.names == nullptr) return;
    std::snprintf(doc->layers.names[layer], kLayerNameLength, "%s", name);
    doc_layer_list_dirty(1);
}

bool doc_name_is(const Document* doc, int layer, const char* name) {
    return doc->layers.names != nullptr &&
           std::strncmp(doc->layers.names[layer], name, kLayerNameLength) == 0;
}

// The first layer from `start` on that is free and not used by old
// elements, or 0.
int first_free(const int* free_flags, const int* old_used, int start) {
    // Scans upward from `start` only, so layers below the import start index are never handed out.
    for (int j = start; j <= kLayerCount; ++j)
        if (free_flags[j] != 0 && old_used[j] == 0) return j;
    return 0;
}

// Each switch is set only where its column exists. Turning all three on makes the arrived elements
// visible, selectable and changeable on their new layer.
void set_switches_on(Document* doc, int layer) {
    LayerFlags& f = doc->layers.flags;
    if (f.visible) f.visible[layer] = '1';
    if (f.selectable) f.selectable[layer] = '1';
    if (f.changeable) f.changeable[layer] = '1';
}

}  // namespace

void doc_layers_flag_used(Document* doc, int* flags, int first_part, int last_part,
                          int first_dimension, int last_dimension, int first_text, int last_text) {
    // Only slots 1..kLayerCount are cleared; slot 0 and the last slot keep whatever they held.
    for (int i = 1; i <= kLayerCount; ++i) flags[i] = 0;
    const int16_t* part_layers = doc->part_info.layer;
    for (int p = first_part; part_layers != nullptr && p <= last_part; ++p) {
        // Part numbers outside 1..count are skipped, so an empty range such as last_old_part + 1 >
        // count flags nothing.
        if (p < 1 || p > doc->parts.count) continue;
        const int layer = part_layers[p];
        if (in_range(layer)) flags[layer] = 1;
    }
    for (int d = first_dimension; d <= last_dimension; ++d) {
        // A dimension slot whose type is -1 is unused and contributes no layer.
        if (d < 1 || dim_type(doc, d, 0) == -1) continue;
        const int layer = dim_layer(doc, d, 0);
        if (in_range(layer)) flags[layer] = 1;
    }
    for (int t = first_text; t <= last_text; ++t) {
        if (t < 1) continue;
        // Passing -1 as the layer argument reads the text's layer; the move step below passes a
        // layer number instead.
        const int layer = text2d_layer(doc, -1, t);
        if (in_range(layer)) flags[layer] = 1;
    }
}

int doc_layers_flag_free(Document* doc, int* free_flags, const int* old_used) {
    int named = 0;
    for (int j = 1; j <= kLayerCount; ++j) {
        const bool is_default = doc_layer_has_default_name(*doc, j) != 0;
        // A layer is free only when it still has a default name and no old element uses it. The
        // count `named` covers every non-default name, used or not: a document where only layer 3
        // is called "Walls" gives 1.
        free_flags[j] = is_default && old_used[j] == 0 ? 1 : 0;
        if (!is_default) ++named;
    }
    return named;
}

void doc_layers_match_by_name(Document* doc, int* map, const int* new_used, int* free_flags,
                              const LayerTable* source, const int* old_used, int start) {
    for (int i = 1; i <= kLayerCount; ++i) {
        if (new_used[i] == 0) continue;
        const char* name = source_name(source, i);
        int same = 0;
        // The search starts at `start`, so a same-named layer below the import start index is not
        // reused.
        for (int j = start; j <= kLayerCount && same == 0; ++j)
            if (doc_name_is(doc, j, name)) same = j;
        // A document layer with the same name takes the elements, and it is no longer offered as
        // free.
        if (same != 0) {
            map[i] = same;
            free_flags[same] = 0;
        } else if (!is_default_name_of(name, i)) {
            // The name goes onto the layer now. Because map[i] stays positive here, the later loop
            // copies no pen or line type for this layer.
            if (old_used[i] == 0 && free_flags[i] != 0) {
                // The layer of its own number is free: name and elements go
                // there together.
                copy_name(doc, i, name);
                map[i] = i;
                free_flags[i] = 0;
            } else if (const int j = first_free(free_flags, old_used, start); j != 0) {
                map[i] = -j;
                free_flags[j] = 0;
            }
        } else {
            // A source layer with a default name, e.g. "007" for layer 7, goes to the first
            // document layer from `start` that still carries a default name of 7. That is normally
            // layer 7 itself, when 7 >= start.
            for (int j = start; j <= kLayerCount; ++j) {
                if (doc->layers.names != nullptr && is_default_name_of(doc->layers.names[j], i)) {
                    map[i] = j;
                    free_flags[j] = 0;
                    break;
                }
            }
        }
    }
}

int doc_layer_names_take(Document* doc, const LayerTable* source) {
    for (int i = 1; i <= kLayerCount; ++i) {
        const char* name = source_name(source, i);
        // Empty source names are skipped, so those document layers keep their own names.
        if (name[0] != '\0') copy_name(doc, i, name);
    }
    doc_layer_list_dirty(1);
    // Answers kLayerCount however many names were copied.
    return kLayerCount;
}

int doc_layers_merge_from(Document* doc, int last_old_part, int last_old_dimension,
                          int last_old_text, const LayerTable* source) {
    std::vector<int> new_used, old_used, free_flags, map;
    // vector::assign throws std::bad_alloc when memory runs out. Catching it here returns -1
    // before anything in the document has been touched.
    try {
        new_used.assign(kWork, 0);
        old_used.assign(kWork, 0);
        free_flags.assign(kWork, 0);
        map.assign(kWork, 0);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    doc_layer_list_dirty(1);
    // The counts are taken after the project was read, so the arrived elements run from last_old_*
    // + 1 up to these.
    const int last_part = doc->parts.count;
    const int last_dimension = doc->dims.count;
    const int last_text = text2d_count(doc, -1);
    doc_layers_flag_used(doc, new_used.data(), last_old_part + 1, last_part, last_old_dimension + 1,
                         last_dimension, last_old_text + 1, last_text);
    doc_layers_flag_used(doc, old_used.data(), 1, last_old_part, 1, last_old_dimension, 1,
                         last_old_text);
    int named = doc_layers_flag_free(doc, free_flags.data(), old_used.data());

    int start = 1;
    int& setting = doc->settings.Layer_Import_Startindex;
    // The setting is a reference: a value above kLayerCount is clamped and written back into the
    // settings. Layers below `start` are marked as used by old elements so none is taken as free.
    // Raising `named` forces the by-name path even when every document name is still a default
    // name.
    if (setting >= 1) {
        if (setting > kLayerCount) setting = kLayerCount;
        start = setting;
        for (int j = 1; j < start; ++j) old_used[j] = 1;
        ++named;
    }
    // When no document layer has its own name and no start index is set, the source names are
    // taken over one to one. The elements then stay on their layer numbers and nothing is moved.
    if (named == 0) {
        doc_layer_names_take(doc, source);
        return 0;
    }

    for (int i = 1; i <= kLayerCount; ++i)
        map[i] = start + i - 1 < kLayerCount ? start + i - 1 : kLayerCount;
    doc_layers_match_by_name(doc, map.data(), new_used.data(), free_flags.data(), source,
                             old_used.data(), start);
    for (int i = 1; i <= kLayerCount; ++i) {
        if (new_used[i] == 0) continue;
        const int j = map[i] < 0 ? -map[i] : map[i];
        if (map[i] < 0) {
            copy_name(doc, j, source_name(source, i));
            // A pen or line type of 0 or less in the source is not copied, so the document layer
            // keeps its own value.
            if (source != nullptr && source->pens != nullptr && source->pens[i] > 0 &&
                doc->layers.pens != nullptr)
                doc->layers.pens[j] = source->pens[i];
            if (source != nullptr && source->linetypes != nullptr && source->linetypes[i] > 0 &&
                doc->layers.linetypes != nullptr)
                doc->layers.linetypes[j] = source->linetypes[i];
        }
        set_switches_on(doc, j);
        // Storing the positive target lets the element loops below index map directly.
        map[i] = j;
    }

    for (int p = last_old_part + 1; p <= last_part; ++p) {
        if (p < 1) continue;
        if (doc->part_info.layer != nullptr) {
            const int layer = doc->part_info.layer[p];
            if (in_range(layer)) doc_part_set_layer(doc, p, map[layer]);
        }
        // Every arrived part is updated and announced, even when its layer number did not change.
        doc_part_update_and_notify(doc, p, 64, 0, 0, 0, 0, 0, 0);
    }
    for (int d = last_old_dimension + 1; d <= last_dimension; ++d) {
        if (d < 1) continue;
        const int layer = dim_layer(doc, d, 0);
        if (in_range(layer)) dim_set_layer(doc, d, map[layer], 0);
    }
    for (int t = last_old_text + 1; t <= last_text; ++t) {
        if (t < 1) continue;
        const int layer = text2d_layer(doc, -1, t);
        // The same call that reads the layer with -1 is given the mapped layer here, to put the
        // text on it.
        if (in_range(layer)) text2d_layer(doc, map[layer], t);
    }
    return 0;
}
