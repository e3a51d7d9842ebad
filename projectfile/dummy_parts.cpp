// Placeholder parts and their replacement (see dummy_parts.h).
#include "projectfile/dummy_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_checks.h"
#include "model/attribute_columns.h"
#include "model/deletion.h"
#include "model/drawing_units.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_assignments.h"
#include "model/part_copies.h"
#include "model/part_table.h"
#include "model/ref_points.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "platform/regular_file.h"
#include "projectfile/place_replacement.h"
#include "projectfile/project_reader.h"
#include "projectfile/services_used.h"

namespace {

// A '$' anywhere in a part name marks it as a placeholder that projfile_replace_dummy_parts offers
// to replace or delete.
constexpr char kPlaceholderMarker = '$';
// A '&' anywhere in a highlighted part's name lets projfile_copy_along_reference_points run at
// all, but only parts whose name starts with '&' are copied.
constexpr char kCopyMarker = '&';

// Resource text ids for text_of and string_format_id; the move prompts are consecutive, so
// kTextMoveX + j - 1 gives 16602, 16603 and 16604 for j = 1, 2, 3.
enum TextId : int {
    kTextSelectFile = 4164,
    kTextNoSuchFile = 5071,
    kTextPleaseSelect = 11029,
    kTextCopyAlongRefPoints = 16601,
    kTextMoveX = 16602,          // 16603 y, 16604 z
    kTextMoveDirection = 16605,  // 16606 second, 16607 third
    kTextInfoUnreadable = 18980,
    kTextInfoMissing = 18981,
    kTextNoElement = 18983,
    kTextChooseFolder = 18990,
};

// Seconds that projfile_read_dummy_replacement_info pauses, or lets the user cancel, before its
// choice dialog; set through projfile_dummy_pause_seconds.
double g_pause_seconds = 3.0;

bool name_has(const Document& doc, int part, char marker) {
    const char* name = doc_part_name(doc, part);
    return name && std::strchr(name, marker) != nullptr;
}

// Scans parts first through the current count, treating a first below 1 as 1.
bool any_part_has(const Document& doc, int first, char marker) {
    for (int p = std::max(first, 1); p <= doc.parts.count; ++p)
        if (name_has(doc, p, marker)) return true;
    return false;
}

// The name comes from the project file: only a plain file name component
// may name the replacement file, never a way into another folder.
bool plain_component(const std::string& name) {
    // Rejects empty, "." and "..", and any slash or backslash, so the name joined to the folder
    // and ".dma" cannot reach outside that folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// The file name of a stored (Windows or Linux) path without folder and
// extension, cut to the list's entry width at a whole character.
void entry_text(const std::string& stored, char* out) {
    // Counts UTF-8 characters by lead byte: 0xF0 and up is four bytes, 0xE0 three, 0xC0 two,
    // anything else one; for the stem "aé" (61 C3 A9), 'a' takes one byte and C3 two, giving 2
    // characters in 3 bytes.
    std::string stem;
    path_strip_extension(path_file_name(stored), stem);
    size_t bytes = 0;
    int chars = 0;
    while (bytes < stem.size() && chars < kDummyEntryChars) {
        size_t len = 1;
        const auto c = static_cast<unsigned char>(stem[bytes]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // A lead byte whose sequence runs past the stem's end stops the cut, so a partial
        // character is never copied.
        if (bytes + len > stem.size()) break;
        bytes += len;
        ++chars;
    }
    // The whole slot is zeroed first, so the copied bytes are followed by zeros up to
    // kDummyEntryBytes.
    std::memset(out, 0, kDummyEntryBytes);
    std::memcpy(out, stem.data(), bytes);
}

std::string text_of(int id) {
    return string_load_resource(id, nullptr, 0);
}

// A scratch Document with its defaults, cleared and freed on every path.
struct Scratch {
    // Owns the Document; copying is deleted so the destructor clears and frees it exactly once.
    Document* d = new Document{};
    Scratch() { doc_set_defaults(d); }
    ~Scratch() {
        doc_clear(d);
        delete d;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

Point3 ref_point_ucs(Document* doc, int part, int n) {
    Point3 p{0, 0, 0};
    doc_part_ref_point_ucs(doc, part, n, &p.x, &p.y, &p.z);
    return p;
}

}  // namespace

void projfile_dummy_pause_seconds(double seconds) {
    g_pause_seconds = seconds;
}

// =============================================================================

int projfile_choose_dummy_replacement(char* path, int count, const char* entries,
                                      const char* caption, const char* name) {
    // The choice at index count - 2 is the "Select file" entry, so only then is the dialog's typed
    // text copied into path; negative or out-of-range results become -1.
    CDummyObjekt dialog(nullptr, caption, name);
    dialog.set_choices(count, entries, kDummyEntryBytes);
    const int chosen = dialog.DoModal();
    if (chosen >= 0 && chosen == count - 2 && path)
        string_copy_bounded(path, dialog.chosen_text(), kDummyPathBytes);
    dialog.free_choices();
    return chosen < 0 || chosen >= count ? -1 : chosen;
}

int projfile_read_dummy_replacement_info(const char* name, char* path, int* mode,
                                         const char* folder) {
    // Reads folder/name.dma: the first line is the dialog caption, the second a mode from 0 to 5,
    // and every later line a candidate path. Returns -1 when the file is missing or unreadable or
    // the dialog is cancelled, 1 for "<no element>", and 0 with path and mode set.
    const std::string shown = name ? name : "";
    if (path) path[0] = '\0';
    FILE* f = nullptr;
    if (plain_component(shown)) {
        std::string file = folder ? folder : "";
        // A '/' is added unless the folder already ends with one: folder "/p" and name "A" open
        // "/p/A.dma".
        if (!file.empty() && file.back() != '/') file += '/';
        f = platform_open_regular(file + shown + ".dma", "r");
    }
    if (!f) {
        ui2_message_box(string_format_id(kTextInfoMissing, shown));
        return -1;
    }
    char caption[kDummyPathBytes] = {}, line[kDummyPathBytes] = {};
    int value = -1;
    const bool read = file_read_line(f, caption, sizeof caption, false) == 0 &&
                      file_read_line(f, line, sizeof line, true) == 0 &&
                      std::sscanf(line, "%d", &value) == 1;
    // A missing caption or mode line, or a mode outside 0..5, is reported as unreadable.
    if (!read || value < 0 || value > 5) {
        std::fclose(f);
        ui2_message_box(string_format_id(kTextInfoUnreadable, shown));
        return -1;
    }
    std::vector<std::string> candidates;
    // Lines past kDummyMaxCandidates are still read but dropped.
    while (file_read_line(f, line, sizeof line, false) == 0)
        if (static_cast<int>(candidates.size()) < kDummyMaxCandidates)
            candidates.emplace_back(line);
    std::fclose(f);

    // The candidates, then "Select file" and "<no element>".
    const int count = static_cast<int>(candidates.size()) + 2;
    // With 3 candidates, count is 5: entries 0 to 2 are the candidates, 3 is "Select file" and 4
    // is "<no element>".
    std::vector<char> entries(static_cast<size_t>(count) * kDummyEntryBytes, '\0');
    for (size_t k = 0; k < candidates.size(); ++k)
        entry_text(candidates[k], &entries[k * kDummyEntryBytes]);
    string_copy_bounded(&entries[candidates.size() * kDummyEntryBytes],
                        text_of(kTextSelectFile).c_str(), kDummyEntryBytes);
    string_copy_bounded(&entries[(candidates.size() + 1) * kDummyEntryBytes],
                        text_of(kTextNoElement).c_str(), kDummyEntryBytes);

    // The abort flag is cleared and the prompt shown before the pause, so the user sees which
    // placeholder is being asked about.
    ui2_abort_flag(0);
    input_set_edit_text(string_format_id(kTextPleaseSelect, shown).c_str());
    time_pause_or_cancel(g_pause_seconds, nullptr);
    char chosen_path[kDummyPathBytes] = {};
    const int chosen =
        projfile_choose_dummy_replacement(chosen_path, count, entries.data(), caption, name);
    // On cancel the prompt text is left in the edit field; on every other choice it is cleared.
    if (chosen < 0) return -1;
    input_clear_edit_text();
    // "<no element>" returns 1 without touching mode, and path stays empty.
    if (chosen == count - 1) return 1;
    if (mode) *mode = value;
    // For "Select file" the typed text is returned; when it is empty, path stays empty and the
    // caller offers the choice again.
    const char* result =
        chosen == count - 2 ? chosen_path : candidates[static_cast<size_t>(chosen)].c_str();
    if (path) string_copy_bounded(path, result, kDummyPathBytes);
    return 0;
}

// Returns 0 when the object file was read into scratch, and 2 when it could not be opened or read;
// on a failed read scratch is cleared and reset to defaults so no partial content stays in it.
int projfile_read_replacement_file(Document* doc, const char* path, Document* scratch) {
    FILE* f = path ? platform_open_regular(path) : nullptr;
    if (!f) return 2;
    auto reader = std::make_unique<ProjfileReader>();
    projfile_reader_init(reader.get());
    double version = 0.0;
    const int rc =
        projfile_read_object_file(f, scratch, doc->settings.Masse_defekt, &version, reader.get());
    std::fclose(f);
    if (rc == 0) return 0;
    doc_clear(scratch);
    doc_set_defaults(scratch);
    return 2;
}

int projfile_insert_replacement(Document* doc, Document* scratch, int mode, int /*insertion_type*/,
                                const IntList* placeholders) {
    // The counts before placement mark where the appended parts and groups start: every part above
    // old_parts and every group above old_groups is new.
    const int old_parts = doc->parts.count, old_groups = doc->groups.count;
    IntList ids{};
    // The placeholders' ids are taken before placement, so they can be found again afterwards.
    doc_parts_ids(*doc, placeholders, &ids);
    int parts_in = 0, groups_in = 0, enclosing = 0;
    const int rc = projfile_place_replacement(doc, &mode, scratch, placeholders, &parts_in,
                                              &groups_in, &enclosing);
    if (rc == 0) {
        // The replacement joins the placeholders' group.
        const int group = doc_common_group_of_parts(*doc, placeholders);
        // Key 0 means the placeholders share no group, and the new parts keep the group keys they
        // arrived with.
        const int key = group > 0 ? doc_group_key(*doc, group) : 0;
        if (key != 0) {
            // Only new parts with no group key join the group; parts already grouped inside the
            // replacement stay where they are.
            for (int p = old_parts + 1; p <= doc->parts.count; ++p)
                if (doc_part_group_key(*doc, p) == 0) doc_part_set_group_key(doc, p, key);
            // When placement reports enclosing groups, new groups without a parent are put under
            // the placeholders' group.
            if (enclosing > 0)
                for (int g = old_groups + 1; g <= doc->groups.count; ++g)
                    if (doc_group_parent_key(*doc, g) == 0) doc_group_set_parent_key(doc, g, key);
        }
        // The placeholders are found again by their ids. A part without one
        // kept its number: the merge only appends.
        IntList parts{};
        bool all_ids = true;
        // Ids are used only when every placeholder has a nonzero one; otherwise the original part
        // numbers are used.
        for (int i = 1; i <= ids.count; ++i) all_ids = all_ids && ids.items[i] != 0;
        if (all_ids)
            doc_parts_by_ids(*doc, &ids, &parts);
        else
            for (int i = 1; placeholders && i <= placeholders->count; ++i)
                array_int_append(placeholders->items[i], &parts);
        if (parts.count > 0) doc_part_list_delete(doc, &parts, 0, 1, 1);
        array_free(&parts);
        const int placeholder_count = placeholders ? placeholders->count : 0;
        // Deleting the placeholders moves the appended parts down by their number: with 10 old
        // parts and one placeholder, highlighting starts at part 10.
        pick_highlight_range(doc, old_parts - placeholder_count + 1);
    }
    array_free(&ids);
    // The document's abort flag is reset whether or not placement succeeded.
    doc_abort_flag(doc, 0);
    return rc;
}

int projfile_replace_dummy_parts(Document* doc, int first) {
    input_set_edit_default_id(kTextChooseFolder);
    char folder[kDummyPathBytes] = {};
    // A cancelled folder dialog or an empty folder ends with 0 and changes nothing.
    if (select_folder2(folder, sizeof folder, nullptr) != 0 || folder[0] == '\0') return 0;
    int n = std::max(first, 1);
    while (n <= doc->parts.count) {
        if (!name_has(*doc, n, kPlaceholderMarker)) {
            ++n;
            continue;
        }
        pick_select_one(doc, n);
        const std::string name = doc_part_display_name(*doc, n);
        bool replaced = false, deleted = false;
        // The same placeholder is asked about again until a file is placed, the part is deleted,
        // or the dialog fails.
        for (;;) {
            char path[kDummyPathBytes] = {};
            int mode = 0;
            const int info =
                projfile_read_dummy_replacement_info(name.c_str(), path, &mode, folder);
            // A -1 (no .dma file, an unreadable one, or a cancel) stops the handling of every
            // remaining placeholder.
            if (info == -1) {
                input_refresh_command_ui();
                return -1;
            }
            if (info == 1) {
                doc_part_delete(doc, n, 1);
                view_redraw_all(doc);
                input_refresh_command_ui();
                deleted = true;
                break;
            }
            // "Select file" without a file: the choice is offered again.
            if (path[0] == '\0') continue;
            std::string found;
            struct stat st {};
            // The chosen path must resolve to an existing regular file; otherwise the user is told
            // and the choice is offered again.
            if (!path_find_stored(path, found) || ::stat(found.c_str(), &st) != 0 ||
                !S_ISREG(st.st_mode)) {
                ui2_message_box(string_format_id(kTextNoSuchFile, path));
                continue;
            }
            pick_deselect_one(doc, n);
            Scratch scratch;
            // When reading or placing fails, replaced stays false, so the placeholder is kept and
            // the scan moves past it.
            if (projfile_read_replacement_file(doc, found.c_str(), scratch.d) == 0) {
                IntList list{};
                array_int_append(n, &list);
                replaced = projfile_insert_replacement(doc, scratch.d, mode, 1, &list) == 0;
                array_free(&list);
            }
            view_refresh_after_change(doc, 1);
            break;
        }
        // A replaced or deleted placeholder is gone: the next part took its
        // number.
        if (!replaced && !deleted) ++n;
    }
    return 0;
}

// =============================================================================

void projfile_copy_along_reference_points(Document* doc) {
    IntList highlighted{};
    pick_get_highlight_list(&highlighted);
    std::vector<int> parts;
    bool any = false;
    int with_refs = 0;
    for (int i = 1; i <= highlighted.count; ++i) {
        const int p = highlighted.items[i];
        parts.push_back(p);
        any = any || name_has(*doc, p, kCopyMarker);
        // with_refs holds the first highlighted part that has reference points; if there is one,
        // every copied part uses reference-point directions once the question is answered yes.
        if (!with_refs && doc_part_ref_point_count(*doc, p) > 0) with_refs = p;
    }
    array_free(&highlighted);
    if (!any) return;
    const bool along_refs = with_refs > 0;
    if (along_refs && ui2_yes_no_question(text_of(kTextCopyAlongRefPoints)) != 1) return;

    // The parts listed now are the ones copied: copies never copy themselves.
    for (const int p : parts) {
        const char* name = doc_part_name(*doc, p);
        if (!name || name[0] != kCopyMarker) continue;
        pick_select_one(doc, p);
        // Up to three directions per part: with reference points, direction j runs from point 1 to
        // point j + 1, so points (0,0,0) and (2,0,0) give length 2 as the preset, and an answer of
        // 5 gives offset (5,0,0).
        for (int j = 1; j <= 3; ++j) {
            double offset[3] = {0, 0, 0};
            double answer = 0;
            if (along_refs) {
                // A part with fewer than j + 1 reference points gets no further directions.
                if (doc_part_ref_point_count(*doc, p) < j + 1) break;
                const Point3 a = ref_point_ucs(doc, p, 1), b = ref_point_ucs(doc, p, j + 1);
                double dir[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
                const double length =
                    std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
                // Coincident reference points give no direction, so that one is skipped.
                if (length <= geom_tolerance) continue;
                const std::string preset = format_length(*doc, length, unit_kind(*doc), 1, 0);
                if (input_ask_double(doc, &answer, text_of(kTextMoveDirection + j - 1).c_str(),
                                     preset.c_str()) == -1) {
                    // A cancelled answer deselects the part and moves on to the next direction.
                    pick_deselect_one(doc, p);
                    continue;
                }
                for (int k = 0; k < 3; ++k) offset[k] = dir[k] / length * answer;
            } else {
                // Without reference points, axis j is asked with the preset "0" and only that
                // offset component is set.
                if (input_ask_double(doc, &answer, text_of(kTextMoveX + j - 1).c_str(), "0") == -1)
                    continue;
                offset[j - 1] = answer;
            }
            // An offset that is zero within geom_tolerance on every axis asks for no copy count
            // and makes no copies.
            if (std::fabs(offset[0]) <= geom_tolerance && std::fabs(offset[1]) <= geom_tolerance &&
                std::fabs(offset[2]) <= geom_tolerance)
                continue;
            int copies = 1, unused_y = 0, unused_z = 0;
            // Only the first count is used; a failed dialog or a count below 1 makes no copies.
            const int asked = doc_ask_copy_counts(doc, &copies, &unused_y, &unused_z, 1);
            view_redraw_all(doc);
            if (asked != 0 || copies < 1) continue;
            IntList one{};
            array_int_append(p, &one);
            doc_parts_copy_multiple(doc, &one, nullptr, nullptr, copies, 0, 0, offset[0], offset[1],
                                    offset[2]);
            array_free(&one);
        }
        pick_deselect_one(doc, p);
    }
}

// =============================================================================

int projfile_resolve_dummy_parts(Document* doc, int first, double factor, int dimension_start,
                                 int flag) {
    // Returns 0 when there are no parts from first on, -1 on a failed replacement, variable step,
    // or when replacement left no parts from first, 1 when there is nothing to copy and no query,
    // and 0 after the variable step.
    if (!doc || doc->parts.count < first) return 0;
    if (any_part_has(*doc, first, kPlaceholderMarker)) {
        view_redraw_all(doc);
        if (projfile_replace_dummy_parts(doc, first) == -1) return -1;
    }
    if (doc->parts.count < first) return -1;
    const bool copies = any_part_has(*doc, first, kCopyMarker);
    const bool queries =
        projfile_dimension_name_has_query(doc, dimension_start + 1, dim_count(doc, -1)) != 0;
    if (!copies && !queries) {
        view_redraw_all(doc);
        return 1;
    }
    pick_highlight_range(doc, first);
    view_redraw_all(doc);
    if (doc_apply_variables(doc, dimension_start, factor, flag) == -1) return -1;
    // ArtikelFragen 2 assigns article numbers and 1 assigns designations from first on; any other
    // value assigns neither.
    if (doc->settings.ArtikelFragen == 2)
        doc_assign_article_number_from(doc, first);
    else if (doc->settings.ArtikelFragen == 1)
        doc_assign_designation_from(doc, first);
    if (copies) projfile_copy_along_reference_points(doc);
    view_redraw_all(doc);
    return 0;
}
