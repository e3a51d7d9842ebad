// The two layer dialogs, as far as the model runs them. Their windows come
// later behind the pimpl; until then each answers from the platform's
// scripted-answer queue: the first answer is the dialog's result (2, cancel,
// when nothing is queued); after an OK the "Layer - Attributes" dialog takes
// the chosen layers from the following answers, up to a 0.
#include "model/services_used.h"
#include "platform/message_box.h"

struct CLayerAttribute::Impl {
    int result = 2;
    std::vector<int> chosen;
};

CLayerAttribute::CLayerAttribute(Document* /*doc*/, int /*layer_set*/, int /*mode*/,
                                 const char* /*title*/, int /*current_layer*/,
                                 int* /*load_default_file*/, int* /*import_start_index*/)
    : impl_(new Impl) {}

CLayerAttribute::~CLayerAttribute() {
    delete impl_;
}

int CLayerAttribute::DoModal() {
    impl_->chosen.clear();
    int answer = 2;
    if (!platform_scripted_answer_take(&answer)) answer = 2;
    impl_->result = answer;
    if (answer != 2) {
        int layer = 0;
        while (platform_scripted_answer_take(&layer) && layer != 0) impl_->chosen.push_back(layer);
    }
    return answer;
}

int CLayerAttribute::chosen_layers(std::vector<int>* layers) const {
    if (layers) *layers = impl_->chosen;
    return static_cast<int>(impl_->chosen.size());
}

int CLayerAttribute::result_value() const {
    return impl_->result;
}

struct QuickLayerSelection::Impl {};

QuickLayerSelection::QuickLayerSelection(Document* /*doc*/, int /*option*/,
                                         LayerVisibleSet /*set_visible*/,
                                         LayerVisibleQuery /*is_visible*/, int /*title_id*/)
    : impl_(new Impl) {}

QuickLayerSelection::~QuickLayerSelection() {
    delete impl_;
}

int QuickLayerSelection::DoModal() {
    int answer = 2;
    if (!platform_scripted_answer_take(&answer)) answer = 2;
    return answer;
}
