// Message boxes and questions of the application shell, on the platform's
// one message-box function (scripted in tests). Least bodies until the
// shell's own dialogs land; the answers are the shell's.
#include "foundation/services_used.h"
#include "platform/message_box.h"

#include <string>

namespace {
constexpr std::string_view kProductName = "KAVRO Viewer";
}

void ui2_message_box(std::string_view text) {
    platform_message_box(text, kProductName, MB_OK);
}

int ui2_yes_no_all_question(std::string_view text) {
    // The platform box has no All button; a scripted 42 stands for it.
    const int a = platform_message_box(text, kProductName, MB_YESNOCANCEL | MB_ICONQUESTION);
    switch (a) {
    case IDYES: return 1;
    case IDNO: return 7;
    case 42: return 42;
    default: return 2;
    }
}

int ui2_yes_no_question(std::string_view text) {
    std::string t(text);
    if (t.find('?') == std::string::npos) t += " ?";
    return platform_message_box(t, kProductName, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 0;
}
