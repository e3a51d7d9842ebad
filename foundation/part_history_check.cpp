// The one growable-list query that reads the Document: kept in its own file
// so that users of the tables alone do not pull in the model.
#include "foundation/grow_array.h"
#include "foundation/services_used.h"

int doc_part_history_not_empty(const Document& doc, const IntList* parts) {
    if (!parts || parts->count < 1 || !parts->items) return 0;
    const char* history = doc_part_history(doc, parts->items[1]);
    return history && history[0] != '\0' ? 1 : 0;
}
