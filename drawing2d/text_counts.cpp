// Numbers of 2D texts and text leaders of the Document. The leaders are not
// held yet: until the text module keeps them there are none.
#include "model/document.h"
#include "projectfile/services_used.h"

int text2d_count(Document* doc, int n) {
  if (!doc) return 0;
  if (n != -1) doc->text_count = n;
  return doc->text_count;
}

int text2d_leader_count(Document* /*doc*/, int /*n*/) { return 0; }

int text2d_point_count(Document* doc, int n) {
  if (!doc) return 0;
  if (n != -1) doc->text_point_count = n;
  return doc->text_point_count;
}
