// Which parts list the parts-list window shows. The window shows no lists
// yet: the call is noted.
#include "app/command_exec.h"
#include "app/services_used.h"
#include "foundation/call_journal.h"
#include "partslist/list_defs.h"
#include "partslist/list_window.h"

int pl_show_list(QWidget*, int list_id) {
    call_journal_note("pl_show_list", list_id);
    return 0;
}

int pl_list_count(Document* doc) {
    return doc != nullptr ? pl_list_count(*doc) : 0;
}

const char* pl_list_name(Document* doc, int n) {
    const char* name = doc != nullptr ? pl_list_name(*doc, n) : nullptr;
    return name != nullptr ? name : "";
}

// There is no parts-list window yet, so no list is shown in one.
int pl_current_list_index(Document*) {
    return -1;
}

// The block carries the list number until the lists define their own data.
CommandArgs* pl_new_list_command_data(QWidget*, int list, int, int) {
    return ui2_new_shared_blob(sizeof list, &list);
}
