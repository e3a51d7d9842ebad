// Which parts list the parts-list window shows. The window shows no lists
// yet: the call is noted.
#include "app/services_used.h"
#include "foundation/call_journal.h"

int pl_show_list(QWidget*, int list_id) {
    call_journal_note("pl_show_list", list_id);
    return 0;
}
