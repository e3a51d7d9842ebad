// The parameter value dialog of a parametric dimension: the offered values
// in an editable combo box, the current value preselected. In the message
// boxes' scripted mode (and without a window system) it answers like the
// text entry dialog: the next queued answer, then the next queued text
// (the current value when none is queued).
#include <QApplication>
#include <QInputDialog>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/value_entry.h"
#include "dimensions/services_used.h"
#include "platform/message_box.h"

namespace {

QString cell_text(const char* cell) {
    return QString::fromUtf8(cell, static_cast<int>(strnlen(cell, 25)));
}

// Copies the text, cut at a whole UTF-8 character.
void copy_out(const std::string& answer, char* text, int size) {
    std::size_t n = std::min(answer.size(), static_cast<std::size_t>(size - 1));
    while (n > 0 && n < answer.size() && (static_cast<unsigned char>(answer[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(text, answer.data(), n);
    text[n] = '\0';
}

}  // namespace

int dlg_parameter_value(Document* /*doc*/, int count, const char (*values)[25], const char* current,
                        char* text, int size) {
    if (!text || size <= 0) return 2;
    const char* label = values ? values[0] : "";
    std::string preset = current ? current : "";
    if (platform_message_box_scripted() ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        copy_out(preset, text, size);
        char label_text[26] = {};
        std::memcpy(label_text, label, strnlen(label, 25));
        return dlg_enter_text(label_text, text, size) == 1 ? 1 : 2;
    }
    QStringList items;
    int selected = 0;
    for (int i = 1; values && i <= count; ++i) {
        const QString item = cell_text(values[i]);
        if (item == QString::fromStdString(preset)) selected = static_cast<int>(items.size());
        items << item;
    }
    if (items.isEmpty()) items << QString::fromStdString(preset);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(nullptr, QString(), cell_text(label), items, selected, true, &ok);
    if (!ok) return 2;
    copy_out(chosen.trimmed().toStdString(), text, size);
    return 1;
}
