// The parameter value dialog of a parametric dimension, as the dimensions
// ask for it: CParObjekt (parametric_choice_dialogs.h) with the offered
// values, run semi-modal inside an input context. In the message boxes'
// scripted mode (and without a window system) nothing is shown: it answers
// like the text entry dialog, the next queued answer, then the next queued
// text, the preselected entry when none is queued.
#include <QApplication>

#include <string>
#include <vector>

#include "dialogs/parametric_choice_dialogs.h"
#include "dialogs/value_entry.h"
#include "dimensions/services_used.h"
#include "foundation/string_utils.h"
#include "platform/message_box.h"

namespace {

// The value text CParObjekt hands out: 63 bytes and the NUL.
constexpr int kValueBytes = 64;

}  // namespace

int dlg_parameter_value(Document* doc, int count, const char (*values)[25], double current,
                        char* text, int size) {
    if (!text || size <= 0) return 2;
    const char* table = values ? values[0] : nullptr;
    if (platform_message_box_scripted() ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const DlgParameterEntries offered = dlg_parameter_entries(doc, count, table, current);
        const std::string preset = offered.entries.empty()
                                       ? ""
                                       : offered.entries[static_cast<size_t>(offered.preselected)];
        string_copy_bounded(text, preset.c_str(), size);
        const std::vector<std::string> label = dlg_choice_cells(table, 0, 0);
        return dlg_enter_text(label.empty() ? "" : label[0].c_str(), text, size) == 1 ? 1 : 2;
    }
    CParObjekt dialog(doc, nullptr);
    dialog.set_values(count, table, current);
    const int code = dialog.DoModal();
    if (code == 1) {
        char value[kValueBytes] = {};
        dialog.value_text(value);
        string_copy_bounded(text, value, size);
    }
    dialog.free_values();
    return code == 1 ? 1 : 2;
}
