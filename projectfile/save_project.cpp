// Saving a project under a name the user chooses.
#include "projectfile/save_project.h"

#include <string>

#include "foundation/paths.h"
#include "model/document.h"
#include "platform/file_dialog.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/services_used.h"
#include "projectfile/undo.h"

int projfile_save_as(Document* doc) {
    std::string path;
    if (!platform_file_dialog(true, "", "", "Projects (*.kvo *.KVO)", &path)) return -1;
    // The project is written under a new name: the old file's lock goes.
    Sperre_KVO(0, doc->file_path.c_str());
    if (projfile_write_project_body(doc, path.c_str()) != 0) {
        ui2_message_box("The project could not be saved as \"" + path + "\".");
        return -2;
    }
    doc_set_file_name(doc, path.c_str(), path_file_name(path).c_str());
    ui2_update_main_title(doc);
    projfile_modified_flag(0);
    return 0;
}
