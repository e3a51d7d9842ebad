// Loading a project file into the open Document: the file is read into a
// scratch Document, whose geometry tables are copied over as blocks and
// whose other tables are brought over by the per-table merge steps with zero
// offsets; fix-ups and the choice of the view end the load. Prefix projfile_.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "model/document.h"

// Why the last load failed, in the terms a person is told.
enum class ProjfileLoadFault : int {
    none = 0,
    not_found,      // nothing at the path
    folder,         // the path is a folder
    not_regular,    // the path is a pipe, a device or a socket (file_type: which)
    no_permission,  // the file may not be read
    unreadable,     // the system refused the file otherwise (sys_error says why)
    not_project,    // not a project file: another kind of file, or an empty one
    damaged,        // a project file that contradicts itself (section: where)
    no_memory,      // the project does not fit into memory
};

struct ProjfileLoadError {
    ProjfileLoadFault fault = ProjfileLoadFault::none;
    int tag = 0;                  // the damaged section's tag, 0 when none is known
    std::string section;          // its name
    int64_t offset = -1;          // file position of the fault, -1 when unknown
    int sys_error = 0;            // errno of a refused open, 0 when none
    unsigned file_type = 0;       // the S_IFMT bits of a path that is no regular file
    bool document_reset = false;  // the open project was already gone (reset)
};

// The model's tables of a project file (its geometry, part attributes,
// layers and groups: the bulk of a large project) read into a scratch
// Document on a thread of its own while the caller goes on, for a later
// load of the same file: the start of the program begins reading the
// project named on its command line while it makes the GL context. The
// thread touches only the file and the scratch Document, whose defaults
// (read from the settings) the constructor sets on the calling thread; the
// load reads the further tables itself, which use the UI's texts and text
// measures, and reports what went wrong as its own read would. A read of a
// file that the path no longer names as it was (replaced, written into, or
// made after the thread failed to open it) is left aside.
class ProjfileReadAhead {
public:
    // Starts reading `path`. Without a thread the load reads it itself.
    explicit ProjfileReadAhead(const char* path);
    // Waits for the thread.
    ~ProjfileReadAhead();
    ProjfileReadAhead(const ProjfileReadAhead&) = delete;
    ProjfileReadAhead& operator=(const ProjfileReadAhead&) = delete;

    // A file read into a scratch Document, or why it could not be.
    struct Read;
    // Waits for the thread and hands over what it read when it opened
    // `path` and `path` still names that file, unchanged since; null
    // otherwise and after the first call.
    std::unique_ptr<Read> take(const char* path);
    // Waits for the thread: what it read stands from here on.
    void wait();

private:
    std::string path_;
    std::unique_ptr<Read> read_;
    std::thread thread_;
};

// Loads `path` into `doc`. The file is first read whole into a scratch
// Document (its model's tables taken from `ahead` when it read them); only then is
// `doc` reset (when not empty) and the project moved in. keep_view 0 lets
// the load choose the view of the loaded project. 0 on success (the
// modified flag is clear); -1 when the file cannot be opened, is not a
// project or shows damage anywhere (the Document is untouched), or when a
// table cannot grow while the project moves in (the Document is then a new
// empty project). projfile_last_load_error says which.
int projfile_load_project(Document* doc, const char* path, int keep_view,
                          ProjfileReadAhead* ahead = nullptr);

// The failure of the last projfile_load_project or projfile_check_readable
// (fault none after a success).
const ProjfileLoadError& projfile_last_load_error();

// 0 when `path` is a plain file that can be opened for reading; else -1 with
// the reason recorded as the last load error (not found, a folder, no
// permission, not a plain file, refused otherwise).
int projfile_check_readable(const char* path);

// Faces with fewer than 6 point indices get all their indices positive; the
// used size of the face index array becomes the end of the last face.
void projfile_after_load_fixups(Document* doc);
