// The model's handle on the choice dialog of a placeholder part (see
// parametric_choice_dialogs.h). In the message boxes' scripted mode nothing
// is shown: the next queued answer is the chosen entry (from 0; -1 or
// nothing queued is Cancel), and choosing "Select file", the second-last,
// runs the file dialog for project files, whose path becomes the chosen text.
#include <QApplication>

#include <cstring>
#include <string>
#include <vector>

#include "app/services_used.h"
#include "dialogs/parametric_choice_dialogs.h"
#include "platform/message_box.h"
#include "projectfile/services_used.h"

namespace {
// The "Select file" dialog: project files, from their own remembered folder.
constexpr int kSelectFileType = 1;
constexpr int kSelectFileSlot = 17;

bool scripted() {
    return platform_message_box_scripted() ||
           !qobject_cast<QApplication*>(QCoreApplication::instance());
}
}  // namespace

struct CDummyObjekt::Impl {
    std::string caption;
    std::string name;
    std::vector<std::string> entries;
    std::string chosen;
};

CDummyObjekt::CDummyObjekt(void* /*parent*/, const char* caption, const char* name)
    : impl_(new Impl) {
    impl_->caption = caption ? caption : "";
    impl_->name = name ? name : "";
}

CDummyObjekt::~CDummyObjekt() {
    delete impl_;
}

void CDummyObjekt::set_choices(int count, const char* entries, int width) {
    impl_->entries.clear();
    for (int i = 0; entries && i < count; ++i) {
        const char* cell = entries + static_cast<size_t>(i) * static_cast<size_t>(width);
        impl_->entries.emplace_back(cell, strnlen(cell, static_cast<size_t>(width)));
    }
}

int CDummyObjekt::DoModal() {
    const int count = static_cast<int>(impl_->entries.size());
    impl_->chosen.clear();
    if (scripted()) {
        int answer = -1;
        if (!platform_scripted_answer_take(&answer)) return -1;
        if (answer < 0 || answer >= count) return -1;
        if (answer == count - 2) {
            char path[260] = {};
            if (dlg_file_open(kSelectFileSlot, kSelectFileType, 0, path, nullptr) > 0)
                impl_->chosen = path;
        }
        return answer;
    }
    // The one dialog of this system with the main window as its owner.
    CDummyObjektDialog dialog(ui2_main_window(), impl_->caption, impl_->name, impl_->entries);
    if (dialog.DoModal() != 1) return -1;
    const int chosen = dialog.selected();
    if (chosen < 0 || chosen >= count) return -1;
    if (chosen == count - 2) impl_->chosen = dialog.chosen_file();
    return chosen;
}

const char* CDummyObjekt::chosen_text() const {
    return impl_->chosen.c_str();
}

void CDummyObjekt::free_choices() {
    impl_->entries.clear();
}
