// Number of dimension slots of the Document (free slots included).
#include "model/document.h"
#include "projectfile/services_used.h"

int dim_count(Document* doc, int n) {
  if (!doc) return 0;
  if (n != -1) doc->dims.count = n;
  return doc->dims.count;
}
