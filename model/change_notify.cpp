// Change announcements. No observers and no derived data exist yet: the
// announcements drop the preview images where they must.
#include "model/change_notify.h"

#include "model/services_used.h"

void doc_part_update_and_notify(Document* doc, int /*part*/, unsigned /*part_mask*/,
                                unsigned /*group_mask*/, unsigned /*ngo_mask*/,
                                unsigned /*doc_mask*/, unsigned /*fifth_mask*/,
                                int /*skip_dimensions*/, int /*skip_gpu*/) {
    projfile_free_thumbnails(doc);
}

void doc_changed(Document* doc, unsigned /*part_mask*/, unsigned /*group_mask*/,
                 unsigned /*ngo_mask*/, unsigned doc_mask, unsigned /*fifth_mask*/) {
    if (doc_mask & 0x4) projfile_free_thumbnails(doc);
}
