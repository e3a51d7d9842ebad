// The thumbnail picker and the material picker, as far as the model runs
// them. Their windows come later behind the pimpl; until then a picker
// answers from the platform's scripted-answer queue: the first answer is
// the dialog's result (2, cancel, when nothing is queued); after an OK the
// next answer, when one is queued, is the chosen item's index.
#include <cstring>

#include "model/services_used.h"
#include "platform/message_box.h"

struct CMiniUI::Impl {
    CMiniImage* source = nullptr;
    char folder[260] = {0};
    int selected = -1;
};

CMiniUI::CMiniUI() : impl_(new Impl) {}

CMiniUI::~CMiniUI() {
    delete impl_;
}

void CMiniUI::set_image_source(CMiniImage* source) {
    impl_->source = source;
}

char* CMiniUI::folder() {
    return impl_->folder;
}

int CMiniUI::DoModal() {
    impl_->selected = -1;
    int answer = 2;
    if (!platform_scripted_answer_take(&answer)) answer = 2;
    if (answer == 1) {
        int index = -1;
        if (platform_scripted_answer_take(&index)) impl_->selected = index;
    }
    return answer;
}

int CMiniUI::selected_index() const {
    return impl_->selected;
}

CKugelMat::CKugelMat(int /*mode*/, void* /*parent*/) {}
