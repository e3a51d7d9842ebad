// The common file and folder dialogs: one function builds, for a file type
// (FileDialogType), the filter list and the title, starts in a remembered
// folder, runs CKavroFileDialog and hands back the chosen path or paths,
// remembering the folder for next time. Save, open and open-with-a-queue
// are thin entry points over it; select_folder2 picks a folder. Prefix dlg_.
#pragma once

#include <QFileDialog>
#include <QFileIconProvider>

#include <initializer_list>
#include <string>

#include "model/settings_records.h"

// A file type number of the table in file_dialogs.cpp (1 projects, 9
// material libraries, 28 images, ...); types without a row have no
// extension and no type text.
using FileDialogType = int;

// The path buffers the dialogs fill: the chosen path, the file title, and
// one entry of a multiple selection.
inline constexpr int kDlgPathBytes = 260;
inline constexpr int kDlgTitleBytes = 256;
inline constexpr int kDlgEntryBytes = 517;
using DlgPathEntry = char[kDlgEntryBytes];

// Icons and type names of a file dialog's entries from their names and
// kinds only: no file is opened to guess its type, so that a pipe, a device
// or a file of /proc that never answers a read cannot block the dialog.
class DlgPlainIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// The viewer's file dialog: never the platform's own, resizable, its
// placement kept under "IDD_FILE_DIALOG". Open dialogs choose existing
// files (several with `multiple`); save dialogs ask before overwriting.
// With `folder` it chooses an existing folder.
class CKavroFileDialog : public QFileDialog {
public:
    CKavroFileDialog(bool open, bool multiple, bool folder, QWidget* owner);
    // Shows the dialog: 1 when a choice was made, else 0.
    int DoModal();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    DlgPlainIconProvider icons_;
    bool placed_ = false;
};

// The type's default extension (with its period, "" for none), its type
// text id (0 for none) and its filter list: for each entry the display
// text, a zero byte, the patterns, a zero byte; one more zero byte at the
// end. `all_files` adds "All files (*.*)"; type 27 always has it.
void dlg_file_type_info(FileDialogType type, int combined, const char** extension, int* text_id,
                        std::string* filter_list, int all_files);
// Appends one entry for text `text_id` and `extensions` (".kvo", ...).
void dlg_build_filter(std::string* filter_list, int text_id,
                      std::initializer_list<const char*> extensions);

// The number of files chosen (0 when cancelled). `path` (kDlgPathBytes)
// receives a single choice, `title` (kDlgTitleBytes, may be null) its file
// name; with `selection` several files may be chosen: an array of entries,
// one per file, allocated here with malloc (the caller frees it), and the
// path stays empty. A chosen path that does not fit its buffer is refused
// whole, never cut. A single choice's folder is remembered in `slot`.
int dlg_file_dialog(int slot, const char* initial_name, FileDialogType type, int combined,
                    char* path, char* title, int open, DlgPathEntry** selection);
// For a caller that could not write or open the file of the last single
// choice: its slot gets back the folder it held before that choice, so that
// the next dialog starts in the last folder that worked. Once per choice;
// nothing after a cancelled dialog.
void dlg_file_choice_failed();
// A save dialog without the combined entry and without multiple selection.
int dlg_file_save(int slot, const char* initial_name, FileDialogType type, char* path, char* title);
// An open dialog with an empty initial name and no title.
int dlg_file_open(int slot, FileDialogType type, int combined, char* path,
                  DlgPathEntry** selection);
// Mode 0: one file is chosen; 1: several files are chosen into the queue
// and the last is taken; 2: the next one of the queue is taken (the files
// come out from the last chosen to the first); -1: the queue is freed
// (0); other modes only check `path`. 0 when the path taken opens for
// reading, else -1 (also for a cancelled dialog, an exhausted queue, which
// is then freed, and a path that does not fit `path`).
int dlg_file_open_queue(int slot, FileDialogType type, int combined, char* path, int mode);
// Chooses a folder starting at `path` (a buffer of `length` bytes); the
// path then ends in '/' whether a folder was chosen or not. 0 when one was
// chosen, -1 otherwise (a folder that does not fit leaves the path as it
// was, plus '/').
int select_folder2(char* path, int length, const char* title);
