// The file-open dialog for the files the viewer reads, and the three-way
// choice dialog (its window is not built yet: it answers from the scripted
// answers, else with its middle button).
#include <cstring>
#include <string>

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

int dreifach_wahl(int /*id*/) {
    int answer = 0;
    if (platform_scripted_answer_take(&answer) && answer >= 1 && answer <= 3) return answer;
    return 2;
}
