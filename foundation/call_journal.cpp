// The journal of stand-in calls (see call_journal.h).
#include "foundation/call_journal.h"

namespace {
std::vector<std::string>& journal() {
    static std::vector<std::string> entries;
    return entries;
}
}  // namespace

void call_journal_note(const char* name, int value) {
    // Only the recent calls are kept, so a long run does not grow it.
    if (journal().size() >= 256) journal().erase(journal().begin());
    journal().push_back(std::string(name ? name : "") + " " + std::to_string(value));
}

std::vector<std::string> call_journal_take() {
    std::vector<std::string> out;
    out.swap(journal());
    return out;
}
