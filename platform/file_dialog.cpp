// File and folder dialogs on QFileDialog (never the native dialogs),
// scripted in tests.
#include "platform/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

#include <deque>

namespace {

bool g_scripted = false;
std::deque<std::string> g_queue;
int g_shown = 0;

QString qs(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool platform_file_dialog(bool save, std::string_view title, std::string_view folder,
                          std::string_view filter, std::string* path) {
    if (!path) return false;
    path->clear();
    if (g_scripted) {
        ++g_shown;
        if (g_queue.empty()) return false;
        *path = std::move(g_queue.front());
        g_queue.pop_front();
        return !path->empty();
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    const QString chosen = save ? QFileDialog::getSaveFileName(nullptr, qs(title), qs(folder),
                                                               qs(filter), nullptr, options)
                                : QFileDialog::getOpenFileName(nullptr, qs(title), qs(folder),
                                                               qs(filter), nullptr, options);
    if (chosen.isEmpty()) return false;
    *path = chosen.toStdString();
    return true;
}

bool platform_folder_dialog(std::string_view title, std::string_view folder, std::string* path) {
    if (!path) return false;
    path->clear();
    if (g_scripted) {
        ++g_shown;
        if (g_queue.empty()) return false;
        *path = std::move(g_queue.front());
        g_queue.pop_front();
        return !path->empty();
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString chosen = QFileDialog::getExistingDirectory(
        nullptr, qs(title), qs(folder),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return false;
    *path = chosen.toStdString();
    return true;
}

void platform_file_dialog_set_scripted(bool on) {
    g_scripted = on;
    g_queue.clear();
    g_shown = 0;
}

void platform_file_dialog_queue_answer(std::string path) {
    g_queue.push_back(std::move(path));
}

int platform_file_dialog_shown_count() {
    return g_shown;
}
