// Scripted file dialogs and Qt name filters (see file_dialog.h).
#include "platform/file_dialog.h"

#include <QApplication>

#include <cctype>
#include <deque>

namespace {

bool g_scripted = false;
// One entry per dialog still to answer, oldest first; an entry without a non-empty path cancels
// its dialog.
std::deque<std::vector<std::string>> g_queue;
int g_shown = 0;
PlatformFileDialogSpec g_last;

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string platform_qt_name_filter(const PlatformFileFilter& filter) {
    // Qt reads the patterns from the parentheses at the end of the text.
    std::string label = filter.text;
    // The label drops its last " (...)" only when the text ends in ')': "Project (*.kvo)" gives
    // "Project", while "Plain text" stays whole.
    const size_t open = label.rfind(" (");
    if (open != std::string::npos && !label.empty() && label.back() == ')') label.resize(open);
    std::vector<std::string> patterns;
    size_t start = 0;
    // The test is <= so that the piece after the last ';' is read too; once end reaches the size,
    // start becomes size + 1 and the loop stops.
    while (start <= filter.patterns.size()) {
        size_t end = filter.patterns.find(';', start);
        if (end == std::string::npos) end = filter.patterns.size();
        std::string p = filter.patterns.substr(start, end - start);
        while (!p.empty() && p.front() == ' ') p.erase(p.begin());
        if (p == "*.*") {
            patterns.push_back("*");
        } else if (!p.empty()) {
            patterns.push_back(p);
            // An upper-case copy is added only when it differs: "*.kvo" gives "*.kvo *.KVO", while
            // "*.KVO" and "*" stay single.
            if (upper(p) != p) patterns.push_back(upper(p));
        }
        start = end + 1;
    }
    std::string out = label + " (";
    for (size_t i = 0; i < patterns.size(); ++i) {
        if (i) out += ' ';
        out += patterns[i];
    }
    return out + ")";
}

int platform_file_dialog_scripted_take(const PlatformFileDialogSpec& spec,
                                       std::vector<std::string>* paths) {
    // When not scripted, paths is left untouched for the caller's own dialog.
    if (!g_scripted) return -1;
    if (paths) paths->clear();
    // A dialog is counted and recorded even when it is cancelled for lack of a queued answer.
    ++g_shown;
    g_last = spec;
    if (g_queue.empty()) return 0;
    std::vector<std::string> answer = std::move(g_queue.front());
    g_queue.pop_front();
    // Empty paths are dropped, so a queued "" and a list of only "" both cancel.
    std::erase_if(answer, [](const std::string& p) { return p.empty(); });
    if (answer.empty()) return 0;
    if (paths) *paths = std::move(answer);
    return 1;
}

bool platform_file_dialog_can_show() {
    // False without an application object, or with one that is not a QApplication.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void platform_file_dialog_set_scripted(bool on) {
    g_scripted = on;
    g_queue.clear();
    g_shown = 0;
    g_last = PlatformFileDialogSpec{};
}

void platform_file_dialog_queue_answer(std::string path) {
    std::vector<std::string> one;
    one.push_back(std::move(path));
    g_queue.push_back(std::move(one));
}

void platform_file_dialog_queue_answers(std::vector<std::string> paths) {
    g_queue.push_back(std::move(paths));
}

int platform_file_dialog_shown_count() {
    return g_shown;
}

const PlatformFileDialogSpec& platform_file_dialog_last() {
    return g_last;
}
