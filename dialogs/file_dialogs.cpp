// The common file and folder dialogs (see file_dialogs.h), and the
// three-way choice dialog (its window is not built yet: it answers from the
// scripted answers, else with its middle button).
#include "dialogs/file_dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QShowEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/services_used.h"
#include "app/script_program.h"
#include "app/semi_modal_dialog.h"
#include "foundation/paths.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"
#include "projectfile/services_used.h"

namespace {

// Every file and folder dialog shares one stored placement under this key, read on the first show
// and written on each close.
constexpr const char* kPlacementKey = "IDD_FILE_DIALOG";
constexpr int kTextSelect = 4186, kTextSave = 4187, kTextAllFiles = 6358;

// One filter entry of a type: its text and extensions; `combined` entries
// are added only when the caller asks for the combined entry.
struct TypeEntry {
    int text;
    std::initializer_list<const char*> extensions;
    bool combined = false;
};

// A dialog type: the extension a typed save name gets, the text added to the title, and its filter
// entries in order.
struct TypeRow {
    const char* extension;
    int text;
    std::initializer_list<TypeEntry> entries;
};

// Rows 1 to 33; row 0 and rows 2 and 27 have nothing.
const TypeRow kTypes[] = {
    {"", 0, {}},
    {".kvo", 6302, {{6302, {".kvo"}}}},
    {"", 0, {}},
    {".pdb", 6354, {{6354, {".pdb"}}}},
    {".per", 6306, {{6306, {".per"}}}},
    {".sol", 6308, {{6308, {".sol"}}}},
    {".hil", 6342, {{6342, {".hil"}}}},
    {".kur", 6334, {{6334, {".kur"}}}},
    {".mi", 6370, {{6370, {".mi"}}}},
    {".mat", 6330, {{6330, {".mat"}}}},
    {".stl", 6368, {{6368, {".stl"}}}},
    {".jpg", 4166, {{4166, {".jpg", ".tif"}}, {4167, {".jpg"}}, {4168, {".tif"}}}},
    {".asp", 6501, {{6501, {".asp"}}}},
    {".txt", 4190, {{4190, {".txt"}}}},
    {".din", 4177, {{4177, {".din"}}}},
    {".dgn", 6369, {{6369, {".dgn"}}}},
    {".dwg", 4191, {{4191, {".dwg", ".dxf"}, true}, {6379, {".dwg"}}, {6360, {".dxf"}}}},
    {".dxf", 6360, {{6360, {".dxf"}}}},
    {".dwg", 6379, {{6379, {".dwg"}}}},
    {".exe", 6363, {{6363, {".exe"}}}},
    {".ini", 6364, {{6364, {".ini"}}}},
    {".dma", 6362, {{6362, {".dma"}}}},
    {".emf",
     4166,
     {{4166, {".emf", ".plt", ".jpg", ".tif", ".png", ".bmp"}, true},
      {6365, {".emf"}},
      {6347, {".plt"}},
      {4167, {".jpg"}},
      {4168, {".tif"}},
      {4169, {".png"}},
      {4170, {".bmp"}}}},
    {".svg", 6366, {{6366, {".svg"}}}},
    {".txt", 24658, {{24658, {".txt"}}}},
    {".pll", 6377, {{6377, {".pll"}}}},
    {".plf", 6373, {{6373, {".plf"}}}},
    {"", 0, {}},
    {".jpg",
     4166,
     {{4166, {".jpg", ".tif", ".png", ".bmp"}, true},
      {4167, {".jpg"}},
      {4168, {".tif"}},
      {4169, {".png"}},
      {4170, {".bmp"}}}},
    {".jpg", 4166, {{4167, {".jpg"}}}},
    {".3ds", 6374, {{6374, {".3ds"}}}},
    {".grd", 6405, {{6405, {".grd"}}}},
    {".kavro-list", 6406, {{6406, {".kavro-list"}}}},
    {".dgm", 6407, {{6407, {".dgm"}}}},
};
// Types below 1 or at kTypeCount and above fall back to the empty row 0 in dlg_file_type_info.
constexpr int kTypeCount = static_cast<int>(sizeof kTypes / sizeof kTypes[0]);

std::string text(int id) {
    return string_load_resource(id, nullptr, 0);
}

QString qs(const std::string& s) {
    return QString::fromUtf8(s.c_str());
}

// The filter list's pairs.
std::vector<PlatformFileFilter> split_filter_list(const std::string& list) {
    // Takes text and pattern strings in pairs, each ended by a zero, until an empty string or a
    // pair lacking its terminating zero; "T\0*.a\0\0" gives the one pair ("T", "*.a") and stops at
    // the final zero.
    std::vector<PlatformFileFilter> out;
    size_t at = 0;
    while (at < list.size() && list[at] != '\0') {
        const size_t end_text = list.find('\0', at);
        if (end_text == std::string::npos) break;
        const size_t end_patterns = list.find('\0', end_text + 1);
        if (end_patterns == std::string::npos) break;
        out.push_back({list.substr(at, end_text - at),
                       list.substr(end_text + 1, end_patterns - end_text - 1)});
        at = end_patterns + 1;
    }
    return out;
}

// The slot whose folder the last single choice replaced, and that folder.
struct ReplacedFolder {
    // -1 when there is nothing to restore.
    int slot = -1;
    char folder[kDlgPathBytes] = {};
};
// Written by dlg_file_dialog, read and cleared by dlg_file_choice_failed.
ReplacedFolder g_replaced;

// True when `s` and its terminator fit in `bytes`: 259 characters fit 260 bytes, 260 do not.
bool fits(const std::string& s, int bytes) {
    return s.size() < static_cast<size_t>(bytes);
}

// Runs the dialog for `spec`: the scripted answer in tests, else the
// viewer's file dialog. True with at least one path.
bool run_dialog(const PlatformFileDialogSpec& spec, const std::string& default_extension,
                std::vector<std::string>* paths) {
    paths->clear();
    // A scripted result of 0 or 1 is final, and only 1 with paths counts as chosen; a negative
    // result goes on to the real dialog, unless the platform cannot show one.
    const int scripted = platform_file_dialog_scripted_take(spec, paths);
    if (scripted >= 0) return scripted == 1 && !paths->empty();
    if (!platform_file_dialog_can_show()) return false;
    CKavroFileDialog dialog(!spec.save, spec.multiple, spec.folder, ui2_main_window());
    dialog.setWindowTitle(qs(spec.title));
    if (!spec.start_folder.empty()) dialog.setDirectory(qs(spec.start_folder));
    // Filters, default suffix and initial name apply only to file choices; a folder dialog gets
    // just its title and start folder.
    if (!spec.folder) {
        QStringList filters;
        for (const PlatformFileFilter& f : spec.filters) filters << qs(platform_qt_name_filter(f));
        if (!filters.empty()) dialog.setNameFilters(filters);
        // The dot is dropped, ".kvo" setting the suffix "kvo"; an empty or one-character extension
        // sets none.
        if (default_extension.size() > 1) dialog.setDefaultSuffix(qs(default_extension.substr(1)));
        if (!spec.initial_name.empty()) dialog.selectFile(qs(spec.initial_name));
    }
    if (dialog.DoModal() != 1) return false;
    for (const QString& f : dialog.selectedFiles()) paths->push_back(f.toStdString());
    return !paths->empty();
}

}  // namespace

// ---- DlgPlainIconProvider -------------------------------------------------------

QIcon DlgPlainIconProvider::icon(IconType type) const {
    return QFileIconProvider::icon(type);
}

// Each entry gets one of three generic icons by kind: Drive for a root, Folder for a directory,
// File for anything else.
QIcon DlgPlainIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

// A file "report.txt" is typed as the translation of "%1 File" filled with "txt"; one without a
// suffix as "File".
QString DlgPlainIconProvider::type(const QFileInfo& info) const {
    // Qt's own words for the kinds, in Qt's translation.
    const char* const context = "QAbstractFileIconProvider";
    if (info.isRoot()) return QCoreApplication::translate(context, "Drive");
    if (info.isDir()) return QCoreApplication::translate(context, "Folder");
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return QCoreApplication::translate(context, "File");
    return QCoreApplication::translate(context, "%1 File").arg(suffix);
}

// ---- CKavroFileDialog --------------------------------------------------------------

CKavroFileDialog::CKavroFileDialog(bool open, bool multiple, bool folder, QWidget* owner)
    : QFileDialog(owner) {
    setObjectName("CKavroFileDialog");
    // The Qt-drawn dialog is forced so that the icon provider set below is used.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    setIconProvider(&icons_);
    setSizeGripEnabled(true);
    // Folder mode wins over open and save; open takes one or several existing files, save accepts
    // any name.
    if (folder) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::Directory);
        setOption(QFileDialog::ShowDirsOnly, true);
    } else if (open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
    }
    setWindowIcon(QIcon(":/icons/application_64.png"));
}

// 1 when accepted, 0 otherwise.
int CKavroFileDialog::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 0;
}

void CKavroFileDialog::showEvent(QShowEvent* event) {
    // The stored placement is applied only on the first show, and only when loading it does not
    // return -1.
    if (!placed_) {
        placed_ = true;
        WindowPlacement stored{};
        if (ui2_load_window_placement(nullptr, kPlacementKey, &stored) != -1)
            dlg_apply_placement(this, stored);
    }
    QFileDialog::showEvent(event);
}

void CKavroFileDialog::done(int result) {
    // Saved on every close, accepted or cancelled, before the base ends the dialog.
    ui2_save_window_placement(nullptr, kPlacementKey, dlg_placement_of(this));
    QFileDialog::done(result);
}

// ---- filter lists ------------------------------------------------------------------

void dlg_build_filter(std::string* list, int text_id,
                      std::initializer_list<const char*> extensions) {
    // Appends one entry to a list of zero-separated strings ending in two zeros: text T with .jpg
    // and .tif appends "T (*.jpg; *.tif)\0*.jpg;*.tif\0\0". The next call drops one of the two
    // final zeros, so entries stay separated by one zero and the list ends with two.
    if (!list) return;
    // The closing zero of the list goes; it is added again at the end.
    if (!list->empty() && list->back() == '\0') list->pop_back();
    std::string shown = text(text_id) + " (";
    std::string patterns;
    bool first = true;
    for (const char* e : extensions) {
        if (!first) {
            shown += "; ";
            patterns += ';';
        }
        first = false;
        shown += std::string("*") + e;
        patterns += std::string("*") + e;
    }
    shown += ')';
    *list += shown;
    *list += '\0';
    *list += patterns;
    *list += '\0';
    *list += '\0';
}

void dlg_file_type_info(FileDialogType type, int combined, const char** extension, int* text_id,
                        std::string* filter_list, int all_files) {
    // Out-of-range types use row 0: no extension, text 0, no entries. Combined entries are added
    // only when `combined` is nonzero, so type 16 with 0 lists only the separate .dwg and .dxf
    // entries. All files comes last when all_files is nonzero and always for type 27, whose row is
    // otherwise empty.
    const TypeRow& row = type >= 1 && type < kTypeCount ? kTypes[type] : kTypes[0];
    if (extension) *extension = row.extension;
    if (text_id) *text_id = row.text;
    if (!filter_list) return;
    filter_list->clear();
    for (const TypeEntry& e : row.entries)
        if (!e.combined || combined) dlg_build_filter(filter_list, e.text, e.extensions);
    if (all_files || type == 27) dlg_build_filter(filter_list, kTextAllFiles, {".*"});
}

// ---- the dialogs ---------------------------------------------------------------

int dlg_file_dialog(int slot, const char* initial_name, FileDialogType type, int combined,
                    char* path, char* title, int open, DlgPathEntry** selection) {
    // Only open == 1 opens; any other value saves.
    const bool is_open = open == 1;
    // Cleared first, so a cancelled or failed choice leaves dlg_file_choice_failed nothing to
    // restore.
    g_replaced.slot = -1;
    char start[kDlgPathBytes] = {};
    // The slot's remembered folder is read into `start` with 0 here; after a successful single
    // choice it is set from the chosen path with 1.
    ui2_remembered_directory(start, 0, slot);
    const char* extension = "";
    int type_text = 0;
    std::string filters;
    // Open dialogs always get the all-files entry; save dialogs only for type 27.
    dlg_file_type_info(type, combined, &extension, &type_text, &filters, is_open ? 1 : 0);

    PlatformFileDialogSpec spec;
    spec.save = !is_open;
    spec.multiple = selection != nullptr;
    spec.title = text(is_open ? kTextSelect : kTextSave);
    if (type_text != 0) {
        // Appended in two steps: GCC 12 reads `" " + temporary` as a possibly
        // overlapping copy and warns (-Wrestrict) in optimised builds.
        spec.title += ' ';
        spec.title += text(type_text);
    }
    spec.start_folder = start;
    if (initial_name) {
        char name[kDlgPathBytes];
        // Copied through a kDlgPathBytes buffer, so string_copy_bounded bounds a longer name.
        string_copy_bounded(name, initial_name, sizeof name);
        spec.initial_name = name;
    }
    spec.filters = split_filter_list(filters);

    // Cleared before the dialog runs, so each failing return leaves an empty path and a null
    // selection; `title` is not cleared.
    if (path) path[0] = '\0';
    if (selection) *selection = nullptr;
    std::vector<std::string> chosen;
    if (!run_dialog(spec, extension, &chosen)) return 0;

    // Nothing is returned unless every path fits kDlgEntryBytes. The array comes from calloc, so
    // it is released with std::free as free_queue does, and the count is returned. This branch
    // leaves path, title and the remembered folder untouched.
    if (selection) {
        for (const std::string& p : chosen)
            if (!fits(p, kDlgEntryBytes)) return 0;
        auto* entries =
            static_cast<DlgPathEntry*>(std::calloc(chosen.size(), sizeof(DlgPathEntry)));
        if (!entries) return 0;
        for (size_t i = 0; i < chosen.size(); ++i)
            std::memcpy(entries[i], chosen[i].c_str(), chosen[i].size() + 1);
        *selection = entries;
        return static_cast<int>(chosen.size());
    }

    // A single choice takes the first path; for a save of type 1, "plan" becomes "plan.kvo".
    std::string file = chosen.front();
    // A name typed without an extension gets the type's.
    std::string stem;
    if (!is_open && extension[0] != '\0' && path_strip_extension(path_file_name(file), stem) == 0)
        file += extension;
    const std::string name = path_file_name(file);
    // Nothing is written unless the whole path fits kDlgPathBytes and, when a title is wanted, the
    // file name fits kDlgTitleBytes.
    if (!path || !fits(file, kDlgPathBytes) || (title && !fits(name, kDlgTitleBytes))) return 0;
    std::memcpy(path, file.c_str(), file.size() + 1);
    if (title) std::memcpy(title, name.c_str(), name.size() + 1);
    // The slot's previous folder is saved before the chosen path replaces it, so
    // dlg_file_choice_failed can undo it when the caller rejects the file.
    g_replaced.slot = slot;
    std::memcpy(g_replaced.folder, start, sizeof start);
    ui2_remembered_directory(path, 1, slot);
    return 1;
}

// Restores only after a successful single choice, and only once, since the slot is reset to -1.
void dlg_file_choice_failed() {
    if (g_replaced.slot < 0) return;
    ui2_restore_remembered_directory(g_replaced.folder, g_replaced.slot);
    g_replaced.slot = -1;
}

int dlg_file_save(int slot, const char* initial_name, FileDialogType type, char* path,
                  char* title) {
    if (path) path[0] = '\0';
    // Saves never list combined entries and never allow several files.
    return dlg_file_dialog(slot, initial_name, type, 0, path, title, 0, nullptr);
}

int dlg_file_open(int slot, FileDialogType type, int combined, char* path,
                  DlgPathEntry** selection) {
    // An empty initial name is passed, and no title is returned.
    return dlg_file_dialog(slot, "", type, combined, path, nullptr, 1, selection);
}

namespace {

// The queue of a multiple selection: its entries and how many are not yet
// handed out.
DlgPathEntry* g_queue = nullptr;
// The entries not yet handed out; they go from the last chosen to the first.
int g_queue_left = 0;

void free_queue() {
    std::free(g_queue);
    g_queue = nullptr;
    g_queue_left = 0;
}

// With three chosen files a, b and c, successive calls give c, b, a, then -1, which also frees the
// array. An entry too long for a path returns -1 but still counts as taken.
int take_from_queue(char* path) {
    if (g_queue_left <= 0) {
        free_queue();
        return -1;
    }
    --g_queue_left;
    const char* entry = g_queue[g_queue_left];
    const size_t n = strnlen(entry, kDlgEntryBytes);
    if (!path || n >= static_cast<size_t>(kDlgPathBytes)) return -1;
    std::memcpy(path, entry, n);
    path[n] = '\0';
    return 0;
}

}  // namespace

// Mode -1 frees the queue; 0 opens a single file; 1 runs a multiple choice, keeps its array and
// hands out the last chosen entry; 2 hands out the next entry without a dialog. Other modes only
// check the path.
int dlg_file_open_queue(int slot, FileDialogType type, int combined, char* path, int mode) {
    if (mode == -1) {
        free_queue();
        return 0;
    }
    if (mode == 0) {
        if (dlg_file_open(slot, type, combined, path, nullptr) < 1) return -1;
    } else if (mode == 1) {
        free_queue();
        DlgPathEntry* entries = nullptr;
        const int n = dlg_file_open(slot, type, combined, path, &entries);
        if (n > 0 && entries) {
            g_queue = entries;
            g_queue_left = n;
        }
        if (take_from_queue(path) != 0) return -1;
    } else if (mode == 2) {
        if (take_from_queue(path) != 0) return -1;
    }
    if (!path) return -1;
    // 0 is returned only when platform_open_regular gives a handle for the path, which is closed
    // at once.
    std::FILE* f = platform_open_regular(path);
    if (!f) return -1;
    std::fclose(f);
    return 0;
}

int select_folder2(char* path, int length, const char* title) {
    // `path` is both the start folder and the result buffer of `length` bytes.
    if (!path || length < 1) return -1;
    CLoggen& log = program_log();
    log.log_message("select_ folder2(\"%s\", %d, \"%s\"", path, length, title ? title : "");
    log.indent(1);

    PlatformFileDialogSpec spec;
    spec.folder = true;
    if (title) {
        // At most 122 characters, cut at a whole character.
        char cut[123 * 4];
        // 123 * 4 bytes hold 122 characters of up to four UTF-8 bytes each, plus the terminator.
        string_copy_bounded(cut, title, sizeof cut);
        spec.title = QString::fromUtf8(cut).left(122).toStdString();
    }
    spec.start_folder = path;
    std::vector<std::string> chosen;
    bool picked = run_dialog(spec, "", &chosen);
    std::string result = path;
    // The chosen folder, given a trailing separator, replaces the path only if it fits in `length`
    // bytes.
    if (picked) {
        std::string folder = chosen.front();
        path_add_backslash(folder);
        if (fits(folder, length))
            result = folder;
        else
            picked = false;  // a folder the buffer cannot hold is no choice
    }
    // An empty path stays empty: "/" would name the root folder.
    if (!result.empty()) path_add_backslash(result);
    // When even the old path with its separator does not fit, the buffer is left unchanged.
    if (fits(result, length)) std::memcpy(path, result.c_str(), result.size() + 1);
    log.log_message("select_ folder2(\"%s\", %d, \"%s\") bAbbruch ==> %d", path, length,
                    title ? title : "", picked ? 0 : 1);
    log.indent(-1);
    return picked ? 0 : -1;
}
