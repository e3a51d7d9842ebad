// The dialog font rule of small dialogs and small monitors (see
// semi_modal_dialog.h). Qt fonts are values: each dialog gets its own copy.
#include "app/semi_modal_dialog.h"

// ---- dialog font -------------------------------------------------------------------------

Ui2DialogFont ui2_dialog_font_rule(const Ui2DialogFont& font, bool on) {
    if (on && font.family == "Segoe UI") return {"Tahoma", font.point_size - 1};
    return font;
}

bool ui2_dialog_font_rule_on(int small_dialogs, int monitor_height) {
    return small_dialogs != 0 || (monitor_height > 0 && monitor_height < 1024);
}

// ---- the frame's manager ---------------------------------------------------------------

namespace {
bool g_manager_on = false;
int g_depth = 0;
}  // namespace

void Ui2DialogFontOccManager::set_enabled(bool on) {
    g_manager_on = on;
}

bool Ui2DialogFontOccManager::enabled() {
    return g_manager_on;
}

void Ui2DialogFontOccManager::PreCreateDialog(QWidget* dialog) {
    if (!dialog) return;
    ++g_depth;
    if (!g_manager_on || g_depth > 32) return;
    QFont f = dialog->font();
    const Ui2DialogFont out = ui2_dialog_font_rule({f.family().toStdString(), f.pointSize()}, true);
    f.setFamily(QString::fromStdString(out.family));
    if (out.point_size > 0) f.setPointSize(out.point_size);
    dialog->setFont(f);
}

void Ui2DialogFontOccManager::PostCreateDialog(QWidget* dialog) {
    if (dialog && g_depth > 0) --g_depth;
}

int Ui2DialogFontOccManager::depth() {
    return g_depth;
}
