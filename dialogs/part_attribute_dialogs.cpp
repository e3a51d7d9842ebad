// The names dialog, as far as the model runs it. Its window comes later
// behind the pimpl; until then it answers from the platform's scripted-answer
// queue: the first answer is the dialog's result (2, cancel, when nothing is
// queued), and the dialog hands back what it was given. After an OK it takes
// the next queued answer, when there is one, as the selected index.
#include "model/names_file.h"
#include "model/part_assignments.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace {
int scripted_result() {
    int answer = 2;
    if (!platform_scripted_answer_take(&answer)) answer = 2;
    return answer;
}
}  // namespace

struct CNamen_dialog_4::Impl {
    NamesList names;
    int selected = -1;
};

CNamen_dialog_4::CNamen_dialog_4(void* /*parent*/, const NamesList& names, int preselected,
                                 int /*caption_id*/)
    : impl_(new Impl) {
    impl_->names = names;
    impl_->selected = preselected;
}

CNamen_dialog_4::~CNamen_dialog_4() {
    delete impl_;
}

int CNamen_dialog_4::DoModal() {
    const int result = scripted_result();
    int index = 0;
    if (result == 1 && platform_scripted_answer_take(&index)) impl_->selected = index;
    return result;
}

void CNamen_dialog_4::get_names(int* index, NamesList* names) const {
    if (index) *index = impl_->selected;
    if (names) names->names = impl_->names.names;
}

void CNamen_dialog_4::clear_names() {
    names_list_clear(&impl_->names);
}
