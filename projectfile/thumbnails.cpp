// The project preview images held in the document's five thumbnail slots;
// dropped after every announced change and rebuilt on demand.
#include <cstdio>
#include <cstdlib>

#include "model/services_used.h"
#include "projectfile/thumbnails.h"

void projfile_free_thumbnails(Document* doc) {
    for (ProjectThumbnail*& slot : doc->thumbnails) {
        std::free(slot);
        slot = nullptr;
    }
}

// The preview images are not written yet.
int projfile_write_thumbnails(Document* /*doc*/, FILE* /*stream*/) {
    return 0;
}
