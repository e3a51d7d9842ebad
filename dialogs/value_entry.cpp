// Value-entry dialogs (see value_entry.h): QInputDialog, or the scripted
// answers of the tests.
#include "dialogs/value_entry.h"

#include <QApplication>
#include <QInputDialog>

#include <cstring>
#include <deque>

#include "platform/message_box.h"

namespace {

std::deque<double> g_numbers;
std::deque<std::string> g_texts;
std::vector<std::string> g_prompts;

// 1 OK or 2 cancel in scripted mode (and without a window system).
int scripted_answer() {
    int answer = 1;
    if (!platform_scripted_answer_take(&answer)) answer = 1;
    return answer == 2 ? 2 : 1;
}

bool scripted() {
    return platform_message_box_scripted() ||
           !qobject_cast<QApplication*>(QCoreApplication::instance());
}

}  // namespace

int dlg_enter_number(const char* prompt, double* value) {
    if (!value) return 2;
    g_prompts.emplace_back(prompt ? prompt : "");
    if (scripted()) {
        if (scripted_answer() == 2) return 2;
        if (!g_numbers.empty()) {
            *value = g_numbers.front();
            g_numbers.pop_front();
        }
        return 1;
    }
    bool ok = false;
    const double v = QInputDialog::getDouble(
        nullptr, QString(), QString::fromUtf8(prompt ? prompt : ""), *value, -1e9, 1e9, 3, &ok);
    if (!ok) return 2;
    *value = v;
    return 1;
}

int dlg_enter_text(const char* prompt, char* text, int size) {
    if (!text || size <= 0) return 2;
    g_prompts.emplace_back(prompt ? prompt : "");
    std::string answer;
    if (scripted()) {
        if (scripted_answer() == 2) return 2;
        if (g_texts.empty()) return 1;
        answer = g_texts.front();
        g_texts.pop_front();
    } else {
        bool ok = false;
        const QString t =
            QInputDialog::getText(nullptr, QString(), QString::fromUtf8(prompt ? prompt : ""),
                                  QLineEdit::Normal, QString::fromUtf8(text), &ok);
        if (!ok) return 2;
        answer = t.toStdString();
    }
    // Cut at a whole UTF-8 character so the buffer always holds valid text.
    size_t n = std::min(answer.size(), static_cast<size_t>(size - 1));
    while (n > 0 && n < answer.size() && (static_cast<unsigned char>(answer[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(text, answer.data(), n);
    text[n] = '\0';
    return 1;
}

void dlg_value_entry_queue_number(double value) {
    g_numbers.push_back(value);
}

void dlg_value_entry_queue_text(const std::string& text) {
    g_texts.push_back(text);
}

const std::vector<std::string>& dlg_value_entry_prompts() {
    return g_prompts;
}

void dlg_value_entry_clear() {
    g_numbers.clear();
    g_texts.clear();
    g_prompts.clear();
}
