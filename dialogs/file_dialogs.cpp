// The file-open and file-save dialogs for the files the viewer reads and
// writes, and the three-way choice dialog (its window is not built yet: it answers from the
// scripted answers, else with its middle button).
#include <cstring>
#include <string>

#include "foundation/paths.h"
#include "dialogs/file_dialogs.h"
#include "foundation/call_journal.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/services_used.h"

int dlg_file_open(int file_type, int /*single*/, char* path, int length) {
    if (!path || length < 1) return 0;
    path[0] = '\0';
    const char* filter = file_type == 0   ? "Projects (*.kvo *.KVO)"
                         : file_type == 9 ? "Materials (*.mat)"
                                          : "All files (*)";
    std::string chosen;
    if (!platform_file_dialog(false, "", "", filter, &chosen)) return 0;
    if (chosen.size() >= static_cast<size_t>(length))
        return 0;  // a path the caller cannot hold opens nothing
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}

int dlg_file_save(int file_type, const char* proposed, int /*flag*/, char* path, int path_length,
                  char* name, int name_length) {
    if (!path || path_length < 1 || !name || name_length < 1) return 0;
    path[0] = '\0';
    name[0] = '\0';
    const bool project = file_type == 0;
    const char* filter = project ? "Projects (*.kvo *.KVO)" : "All files (*)";
    std::string start = proposed ? proposed : "";
    if (project && !start.empty()) start += ".kvo";
    std::string chosen;
    if (!platform_file_dialog(true, "", start, filter, &chosen)) return 0;
    // A project name typed without its extension gets it.
    std::string stem;
    if (project && path_strip_extension(path_file_name(chosen), stem) == 0) chosen += ".kvo";
    const std::string file = path_file_name(chosen);
    // A path the caller cannot hold saves nothing.
    if (chosen.size() >= static_cast<size_t>(path_length) ||
        file.size() >= static_cast<size_t>(name_length))
        return 0;
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    std::memcpy(name, file.c_str(), file.size() + 1);
    return 1;
}

int dreifach_wahl(int /*id*/) {
    int answer = 0;
    if (platform_scripted_answer_take(&answer) && answer >= 1 && answer <= 3) return answer;
    return 2;
}

// The open dialog takes one file at a time yet: there is no queue to forget.
int dlg_file_open_queue(int mode, QWidget*, const char*, const char*, int index) {
    call_journal_note("dlg_file_open_queue", mode == 0 && index == -1 ? 0 : 1);
    return 0;
}
