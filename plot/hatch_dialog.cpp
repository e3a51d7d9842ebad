// The hatch properties dialog, as far as the model runs it. Its window
// comes later behind the pimpl; until then it answers from the platform's
// scripted-answer queue (2, cancel, when nothing is queued) and hands back
// the values it was given.
#include "model/part_assignments.h"
#include "model/services_used.h"
#include "platform/message_box.h"

struct CSchraffur_dialog::Impl {
    HatchDialogValues values{};
};

CSchraffur_dialog::CSchraffur_dialog(Document* /*doc*/, int /*live*/, int /*face_coating*/,
                                     const HatchDialogValues* values, const IntList* /*faces*/,
                                     void* /*parent*/)
    : impl_(new Impl) {
    if (values) impl_->values = *values;
}

CSchraffur_dialog::~CSchraffur_dialog() {
    delete impl_;
}

int CSchraffur_dialog::DoModal() {
    int answer = 2;
    if (!platform_scripted_answer_take(&answer)) answer = 2;
    return answer;
}

void CSchraffur_dialog::get_values(HatchDialogValues* values) const {
    if (values) *values = impl_->values;
}
