// Which parts list the parts-list window shows. The window draws no lists
// yet: the call is noted and the id kept on the window.
#include <QVariant>
#include <QWidget>

#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "partslist/list_defs.h"
#include "partslist/list_window.h"

namespace {
constexpr const char* kShownListId = "kv_shown_list_id";
}

int pl_show_list(QWidget* window, int list_id) {
    call_journal_note("pl_show_list", list_id);
    if (window) window->setProperty(kShownListId, list_id);
    return 0;
}

int pl_list_window_shown_id(QWidget* window) {
    return window ? window->property(kShownListId).toInt() : 0;
}

int pl_list_count(Document* doc) {
    return doc != nullptr ? pl_list_count(*doc) : 0;
}

const char* pl_list_name(Document* doc, int n) {
    const char* name = doc != nullptr ? pl_list_name(*doc, n) : nullptr;
    return name != nullptr ? name : "";
}
