// The system clipboard over QClipboard (see clipboard.h).
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace {
int g_writes = 0;
}

int platform_clipboard_set_text(const char* text) {
    if (text == nullptr) return kClipboardNoText;
    // QGuiApplication::clipboard needs a GUI application; a bare
    // QCoreApplication (or none) has no clipboard.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return kClipboardNoApplication;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) return kClipboardUnavailable;
    clipboard->setText(QString::fromUtf8(text), QClipboard::Clipboard);
    ++g_writes;
    return kClipboardOk;
}

int platform_clipboard_write_count() {
    return g_writes;
}
