// Saving a project: save-as with its preview images, and the snapshots in the
// work folder with their side files.
#include "projectfile/save_project.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "foundation/paths.h"
#include "foundation/ui_texts.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/persistent_ids.h"
#include "model/scales_images.h"
#include "platform/file_replace.h"
#include "model/services_used.h"
#include "projectfile/open_project.h"
#include "projectfile/perspective_file.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"
#include "projectfile/thumbnails.h"
#include "projectfile/undo.h"

namespace {

constexpr int kPathLength = 260;

constexpr int kTextNotSaved = 4021;  // "Error: Project could not be saved"
constexpr int kTextSaved = 4022;     // "Project %s saved"
constexpr int kTextGoBack = 16956;   // saved, but the consistency check failed
constexpr int kTextNoPerspective = 17472;
constexpr int kTextNoHints = 17473;
constexpr int kTextNoCurves = 17474;
constexpr int kTextCannotCreate = 17477;  // "File "%s" for saving project cannot be written"
constexpr int kTextWriteProtected =
    61160;                              // "... could not be saved: the file is write-protected."
constexpr int kTextNotRegular = 61161;  // "... could not be saved: ... not a regular file."
constexpr int kTextLinkLoop =
    61162;  // "... could not be saved: ... a symbolic link that leads in a circle."

// Writes one side file through a temporary file beside it, which takes the
// place of `path` only when `write` (given a stream that it closes itself)
// succeeded: an older file stays whole when writing fails, and a link of
// that name is replaced, never written through. false when the file could
// not be written.
template <class Write>
bool write_side_file(const std::string& path, Write write) {
    ReplaceFile out;
    if (!platform_replace_open(&out, path)) return false;
    // The writer closes its stream: it gets one of its own over the same
    // file, and the commit syncs and closes the other.
    const int fd = dup(fileno(out.stream));
    FILE* own = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!own) {
        if (fd >= 0) close(fd);
        return false;
    }
    if (!write(own)) return false;
    return platform_replace_commit(&out);
}

void write_side_files(Document* doc, const std::string& base) {
    const std::string per = base + ".per";
    if (!write_side_file(per,
                         [doc](FILE* f) { return projfile_write_perspective_file(doc, f) == 0; }))
        ui2_message_box(string_load_resource(kTextNoPerspective, nullptr, 0));

    // The two lines of a new project alone are not worth a file; an older
    // file of that name goes.
    const std::string hil = base + ".hil";
    if (snap_aux_line_count(doc, -1) > 2 || snap_aux_circle_count(doc, -1) >= 1) {
        if (!write_side_file(hil,
                             [doc](FILE* f) { return snap_aux_write_hint_block(doc, f) == 0; }))
            ui2_message_box(string_load_resource(kTextNoHints, nullptr, 0));
    } else {
        std::remove(hil.c_str());
    }

    const std::string kur = base + ".kur";
    if (doc_curve_count(doc, -1) >= 1) {
        if (!write_side_file(kur, [doc](FILE* f) { return doc_curves_write(doc, f) == 0; }))
            ui2_message_box(string_load_resource(kTextNoCurves, nullptr, 0));
    } else {
        std::remove(kur.c_str());
    }
}

}  // namespace

int projfile_save_as(Document* doc) {
    char path[kPathLength] = {};
    char name[kPathLength] = {};
    if (dlg_file_save(0, doc_file_title(*doc), 1, path, name) <= 0) return -1;
    // The new file is not locked.
    const std::string old_path = doc->file_path, old_name = doc->file_name;
    const bool was_locked = projfile_lock_held() != 0;
    Sperre_KVO(0, old_path.c_str());
    doc_set_file_name(doc, path, name);
    ui2_update_main_title(doc);
    if (projfile_save_with_messages(doc, name, path, 1) != 0) {
        // Nothing was saved: the project stays what it was, with its unsaved
        // changes, and the open that asked for the save does not go on.
        doc_set_file_name(doc, old_path.c_str(), old_name.c_str());
        ui2_update_main_title(doc);
        if (was_locked) Sperre_KVO(1, old_path.c_str());
        dlg_file_choice_failed();
        return -2;
    }
    projfile_modified_flag(0);
    projfile_add_recent_file(path);
    return 0;
}

int projfile_save_with_messages(Document* doc, const char* name, const char* path,
                                int render_thumbnails) {
    // A file the user may not write, or a path that holds no regular file,
    // is not replaced: the rename would succeed where writing in place
    // would not.
    switch (projfile_save_target_fault(path)) {
        case ProjfileSaveFault::none:
            break;
        case ProjfileSaveFault::not_regular:
            ui2_message_box(string_format_id(kTextNotRegular, path));
            return 1;
        case ProjfileSaveFault::write_protected:
            ui2_message_box(string_format_id(kTextWriteProtected, path));
            return 1;
        case ProjfileSaveFault::link_loop:
            ui2_message_box(string_format_id(kTextLinkLoop, path));
            return 1;
    }
    doc_set_drawing_scale(doc, doc_drawing_scale(*doc), 1);
    if (render_thumbnails) projfile_render_thumbnails(doc);
    errno = 0;
    const int written = projfile_write_project_body(doc, path);
    const int error = errno;
    int result = 0;
    if (written != 0) {
        // The system's text for the failure; a section that failed without
        // one is named by the container.
        const char* why = error != 0 ? std::strerror(error)
                                     : projfile_failure_text(projfile_last_error(nullptr).what);
        ui2_message_box(std::string(path) + "\n" + string_load_resource(kTextNotSaved, nullptr, 0) +
                        " - \"" + why + "\"");
        result = 1;
    } else {
        if (doc_check_consistency(doc) == -1) ui2_message_box(string_format_id(kTextGoBack, name));
        std::string title;
        path_strip_extension(name, title);
        const std::string_view t = title;
        if (!t.starts_with("undo") && !t.starts_with("system")) {
            input_prompt2_set(string_format_id(kTextSaved, title).c_str());
            input_refresh_command_ui();
        }
    }
    projfile_free_thumbnails(doc);
    return result;
}

int projfile_save_project(Document* doc, const char* given_name, int side_files) {
    std::string name;
    path_strip_extension(given_name ? given_name : "", name);
    const std::string folder = doc->settings.Undo_pfad_20;
    if (folder.empty()) return 0;
    if (!doc_is_empty(*doc)) {
        const std::string path = folder + name + ".kvo";
        if (!platform_replace_folder_takes_file(path)) {
            ui2_message_box(string_format_id(kTextCannotCreate, path));
            return -1;
        }
        projfile_save_with_messages(doc, name.c_str(), path.c_str(), 0);
    }
    if (side_files) write_side_files(doc, folder + name);
    return 0;
}
