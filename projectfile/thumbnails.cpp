// The project preview images held in the document's five thumbnail slots;
// dropped after every announced change and rebuilt on demand.
#include <cstdlib>

#include "model/services_used.h"

void projfile_free_thumbnails(Document* doc) {
    for (ProjectThumbnail*& slot : doc->thumbnails) {
        std::free(slot);
        slot = nullptr;
    }
}
