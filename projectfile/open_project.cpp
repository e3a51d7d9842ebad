// Opening a project (see open_project.h).
#include "projectfile/open_project.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/command_ids.h"
#include "foundation/paths.h"
#include "foundation/program_log.h"
#include "foundation/ui_texts.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/scales_images.h"
#include "model/services_used.h"
#include "projectfile/dummy_parts.h"
#include "projectfile/load_project.h"
#include "projectfile/save_project.h"
#include "projectfile/services_used.h"
#include "projectfile/undo.h"

namespace {

constexpr int kPathLength = 260;

// The project lock: one open file description holding a write lock, and
// the path it was taken for.
int lock_fd = -1;
bool locked = false;
std::string lock_path;

// Texts of a failed load, one per fault (German and English in the tables).
enum : int {
    kTextNotFound = 61100,
    kTextFolder = 61101,
    kTextNoPermission = 61102,
    kTextUnreadable = 61103,
    kTextNotProject = 61104,
    kTextDamagedSection = 61105,
    kTextDamaged = 61106,
    kTextNoMemory = 61107,
    kTextNotRegular = 61109,  // "... is not a regular file but %s."
    kTextPipe = 61110,
    kTextDevice = 61111,
    kTextSocket = 61112,
};

// What a path that is no regular file (nor a folder) holds, for the text.
std::string file_type_text(unsigned type) {
    switch (type) {
        case S_IFIFO:
            return string_load_resource(kTextPipe, nullptr, 0);
        case S_IFSOCK:
            return string_load_resource(kTextSocket, nullptr, 0);
        default:
            return string_load_resource(kTextDevice, nullptr, 0);
    }
}

// Text `id` with its "%s" filled in by `values` in order, whole however long
// they are (a value that itself holds "%s" is not filled again).
std::string format_with(int id, std::initializer_list<std::string_view> values) {
    std::string text = string_load_resource(id, nullptr, 0);
    size_t from = 0;
    for (std::string_view v : values) {
        const size_t at = text.find("%s", from);
        if (at == std::string::npos) break;
        text.replace(at, 2, v);
        from = at + v.size();
    }
    return text;
}
std::string format_with(int id, const std::string& value) {
    // Named: a braced {value} can also pick this overload again.
    return format_with(id, std::initializer_list<std::string_view>{value});
}

// The open commands' common end: 1 after showing a project of plot sheets.
int after_open_command(Document* doc) {
    if (!doc_has_only_plot_sheets(*doc)) return 0;
    ui2_execute_command(doc, kCmdPlotMode, nullptr);
    return 1;
}

// Step 4 and 5 of the lock: take it, or release it.
int lock_file(const char* path) {
    CLoggen& log = program_log();
    // Only a regular file is locked: a pipe or a device is not even opened
    // (the open says what the path holds).
    struct stat kind {};
    if (::stat(path, &kind) == 0 && !S_ISREG(kind.st_mode)) {
        log.log_error("CreateFile(\"%s\", ...) --> INVALID_HANDLE_VALUE; not a regular file", path);
        return -1;
    }
    const int fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        log.log_error("CreateFile(\"%s\", ...) --> INVALID_HANDLE_VALUE; errno --> %d, %s", path,
                      err, std::strerror(err));
        return -1;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        log.log_error("CreateFile(\"%s\", ...) --> INVALID_HANDLE_VALUE; errno --> %d, %s", path,
                      err, std::strerror(err));
        ::close(fd);
        return -1;
    }
    log.log_detail(
        "CreateFile(\"%s\", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, ..., "
        "FILE_ATTRIBUTE_NORMAL, NULL) --> OK",
        path);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    lock_fd = fd;
    locked = true;
    lock_path = path;
    return 0;
}

void release_lock() {
    if (lock_fd >= 0) ::close(lock_fd);
    lock_fd = -1;
    locked = false;
    lock_path.clear();
}

// The lock as it was before an open, given back when the open fails: the
// lock request for the new file released the open project's lock.
struct HeldLock {
    bool was_locked = false;
    std::string was_path;
    void restore(const char* requested) const {
        if (was_locked == locked && was_path == lock_path) return;
        if (was_locked)
            Sperre_KVO(1, was_path.c_str());
        else
            Sperre_KVO(0, requested);
    }
};

}  // namespace

// =============================================================================
// The lock
// =============================================================================

int Sperre_KVO(int flag, const char* path) {
    CLoggen& log = program_log();
    log.log_message("Sperre_KVO(%d, %s)", flag, path ? path : "");
    if (!ui2_kvo_lock_switch()) return 0;
    if (locked && flag) Sperre_KVO(0, path);
    if (!locked) {
        if (!flag) return 0;
    } else if (flag) {
        return 0;
    }
    log.indent(1);
    int rc = 0;
    if (flag) {
        rc = path && path[0] ? lock_file(path) : -1;
    } else {
        release_lock();
    }
    log.indent(-1);
    return rc;
}

int projfile_lock_held() {
    return locked ? 1 : 0;
}

// =============================================================================
// Questions
// =============================================================================

int projfile_ask_save_changes(Document* doc) {
    if (doc_is_empty(*doc) || !projfile_modified_flag(-1)) return 0;
    switch (ui2_question_box(format_with(24074, doc->file_name), 2)) {
        case 1:
            // Only a save that wrote the file lets the open go on: a failed save
            // would otherwise lose the unsaved work.
            return projfile_save_as(doc) < 0 ? 2 : 1;
        case 0:
            return 0;
        default:
            return 2;
    }
}

int projfile_ask_save_changes_three_way(Document* doc) {
    if (doc_is_empty(*doc) || !projfile_modified_flag(-1))
        return ui2_question_box(string_load_resource(23569, nullptr, 0), 1) == 1 ? 1 : 2;
    const int answer = dreifach_wahl(23569);
    if (answer == 3 && projfile_save_as(doc) != 0) return 2;
    return answer;
}

void projfile_add_recent_file(const char* path) {
    ui2_add_recent_file(path);
}

// =============================================================================
// Opening
// =============================================================================

std::string projfile_load_failure_text(const char* path) {
    const ProjfileLoadError& e = projfile_last_load_error();
    const std::string p = path ? path : "";
    switch (e.fault) {
        case ProjfileLoadFault::none:
            return {};
        case ProjfileLoadFault::not_found:
            return format_with(kTextNotFound, p);
        case ProjfileLoadFault::folder:
            return format_with(kTextFolder, p);
        case ProjfileLoadFault::not_regular:
            return format_with(kTextNotRegular, {p, file_type_text(e.file_type)});
        case ProjfileLoadFault::no_permission:
            return format_with(kTextNoPermission, p);
        case ProjfileLoadFault::unreadable:
            return format_with(kTextUnreadable, {p, std::strerror(e.sys_error)});
        case ProjfileLoadFault::not_project:
            return format_with(kTextNotProject, p);
        case ProjfileLoadFault::damaged:
            return e.section.empty() ? format_with(kTextDamaged, p)
                                     : format_with(kTextDamagedSection, {p, e.section});
        case ProjfileLoadFault::no_memory:
            return format_with(kTextNoMemory, p);
    }
    return {};
}

int projfile_open_project(Document* doc, const char* path, int keep_view,
                          ProjfileReadAhead* ahead) {
    if (!doc || !path) return -1;
    const HeldLock before{locked, lock_path};
    if (Sperre_KVO(1, path) != 0) {
        // A file that cannot be read at all is not "in use": say why instead
        // of offering to open it read-only.
        if (projfile_check_readable(path) != 0) {
            before.restore(path);
            ui2_message_box(projfile_load_failure_text(path));
            return -1;
        }
        if (ui2_yes_no_question(format_with(24490, path)) != 1) {
            before.restore(path);
            return -1;
        }
    }
    const std::string name = path_file_name(path);
    // A large project takes a while: the title says what is happening.
    ui2_show_opening_title(name.c_str());
    const int rc = projfile_load_project(doc, path, keep_view, ahead);
    if (rc == -1) {
        const std::string why = projfile_load_failure_text(path);
        program_log().log_error("%s", why.c_str());
        if (projfile_last_load_error().document_reset) {
            // The open project was already gone: the Document is a new one.
            view_refresh_cameras(doc);
            doc_set_file_name(doc, "", doc->settings.Default_name);
            ui2_update_main_title(doc);
            projfile_modified_flag(1);
        } else {
            // Nothing of the open project changed; it keeps its lock, and the
            // title names it again.
            before.restore(path);
            ui2_update_main_title(doc);
        }
        // The box is read and answered with the arrow, not the wait cursor.
        ui2_push_arrow_cursor(doc);
        ui2_message_box(why);
        return -1;
    }
    doc_changed(doc, 0, 0, 0, 0x4, 0);
    doc_set_file_name(doc, path, name.c_str());
    ui2_update_main_title(doc);
    projfile_add_recent_file(path);
    doc_scale_list_use(doc, doc_drawing_scale(*doc));
    projfile_resolve_dummy_parts(doc, 1, 1.0, 0, 0);
    projfile_modified_flag(0);
    view_refresh_cameras(doc);
    return rc;
}

int projfile_open_project_command(Document* doc, const char* path, int keep_view) {
    const int restore = ui2_restore_menu_after_command(-1);
    if (projfile_modified_flag(-1)) {
        projfile_undo_checkpoint(doc, 0);
        const int answer = doc->settings.konform_modus ? projfile_ask_save_changes_three_way(doc)
                                                       : projfile_ask_save_changes(doc);
        if (answer == 2) return -1;
        ui2_switch_main_view(doc, 1, 0);
    }
    ui2_push_wait_cursor(doc);
    // The load empties the Document only once the file was read whole.
    const int rc = projfile_open_project(doc, path, keep_view);
    if (rc != 0) ui2_update_main_title(doc);
    ui2_restore_menu_after_command(restore);
    ui2_push_arrow_cursor(doc);
    return rc == 0 ? 0 : -1;
}

int projfile_open_dialog_command(Document* doc) {
    char path[kPathLength] = {};
    if (dlg_file_open(0, 1, 0, path, nullptr) <= 0) return 0;
    // The next dialog starts in this folder only when the project opened:
    // a folder that cannot be read is not offered again.
    if (projfile_open_project_command(doc, path, 0) == 0)
        ui2_remembered_directory(path, 1, 0);
    else
        dlg_file_choice_failed();
    return after_open_command(doc);
}

int projfile_open_recent_command(Document* doc, int n) {
    char path[kPathLength] = {};
    if (ui2_recent_file_path(n, path) < 0) return 0;
    projfile_open_project_command(doc, path, 0);
    return after_open_command(doc);
}

int projfile_open_given_command(Document* doc, const char* path) {
    if (!path || !path[0]) return 0;
    char folder[kPathLength] = {};
    const size_t n = std::strlen(path);
    if (projfile_open_project_command(doc, path, 0) == 0 && n < sizeof folder) {
        std::memcpy(folder, path, n + 1);
        ui2_remembered_directory(folder, 1, 0);
    }
    return after_open_command(doc);
}
