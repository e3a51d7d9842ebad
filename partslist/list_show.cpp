// Which parts list the parts-list window shows. The window shows no lists
// yet: the calls are noted.
#include "app/services_used.h"
#include "foundation/call_journal.h"

int pl_list_id(Document*, int n) {
    call_journal_note("pl_list_id", n);
    return n;
}

int pl_show_list(QWidget*, int list_id) {
    call_journal_note("pl_show_list", list_id);
    return 0;
}
