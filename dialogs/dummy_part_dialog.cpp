// The choice dialog of a placeholder part. The
// choice dialog's window comes later: until then it answers from the
// platform's scripted-answer queue (the chosen entry from 0; -1 or nothing
// queued is Cancel). Its "Select file" entry, the second-last, opens the file
// dialog for project files, whose path becomes the chosen text.
#include <cstring>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "projectfile/services_used.h"

namespace {
// The "Select file" dialog: project files, from their own remembered folder.
constexpr int kSelectFileType = 1;
constexpr int kSelectFileSlot = 17;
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
    int answer = -1;
    if (!platform_scripted_answer_take(&answer)) return -1;
    const int count = static_cast<int>(impl_->entries.size());
    if (answer < 0 || answer >= count) return -1;
    impl_->chosen.clear();
    if (answer == count - 2) {
        char path[260] = {};
        if (dlg_file_open(kSelectFileSlot, kSelectFileType, 0, path, nullptr) > 0)
            impl_->chosen = path;
    }
    return answer;
}

const char* CDummyObjekt::chosen_text() const {
    return impl_->chosen.c_str();
}

void CDummyObjekt::free_choices() {
    impl_->entries.clear();
}
