// Part kinds, workshop flags, label names, the workshop separator and the
// CAM system selection (see part_kinds.h).
#include "model/part_kinds.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/services_used.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/relation_sets.h"
#include "model/services_used.h"

namespace {

// The six short texts of the selected CAM system (up to five characters).
char short_texts[6][6];
// Names of the CAM systems 0..kCamSystemMax, filled by the caller.
std::string cam_names[kCamSystemMax + 1];

// Parts are numbered from 1 to the count, so slot 0 and anything above the count fail here, and
// every predicate that checks this answers 0 for them.
bool in_range(const Document& doc, int part) {
    return part >= 1 && part <= doc.parts.count;
}

int flags_of(const Document& doc, int part) {
    return doc_part_workshop_flags(doc, part);
}

// These kinds count as laid flat whatever their workshop flags hold.
bool kind_laid_flat(int kind) {
    return kind == 24 || kind == 27 || kind == 32 || kind == 45;
}

}  // namespace

// =============================================================================
// Predicates
// =============================================================================

int doc_part_workshop_flags_2_or_8(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    // The comparison turns any mix of the two bits into 1. For example, flags 0x9 give 1 and flags
    // 0x4 give 0.
    return (flags_of(doc, part) & (kWorkshopFlag2 | kWorkshopFlag8)) != 0;
}

int doc_part_is_laid_flat(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    // The kind is tested first, so a laid-flat kind answers 1 even when its flags carry the Nested
    // bit.
    if (kind_laid_flat(doc_part_type(doc, part))) return 1;
    const int f = flags_of(doc, part);
    // Flags 0x4000 give 1, but 0xC000 give 0, because such a part counts as nested instead.
    return (f & kWorkshopFlagLaidFlat) != 0 && (f & kWorkshopFlagNested) == 0;
}

int doc_part_is_nested(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    const int kind = doc_part_type(doc, part);
    // Kinds 26 and 31 are nested whatever their flags hold.
    if (kind == 26 || kind == 31) return 1;
    return (flags_of(doc, part) & kWorkshopFlagNested) != 0;
}

int doc_part_is_flat_or_nested(const Document& doc, int part) {
    // Each of the two tests checks the range on its own.
    return doc_part_is_laid_flat(doc, part) || doc_part_is_nested(doc, part);
}

int doc_part_is_flat_milling(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    // Kind 32 is also one of the laid-flat kinds, so it passes both tests.
    if (doc_part_type(doc, part) == 32) return 1;
    const int f = flags_of(doc, part);
    return (f & kWorkshopFlagNested) == 0 && (f & kWorkshopFlagLaidFlat) != 0 &&
           (f & kWorkshopFlagMilling) != 0;
}

int doc_part_is_kind33_or_flag8(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    if (doc_part_type(doc, part) == kPartKindHidden33) return 1;
    const int f = flags_of(doc, part);
    // Only flags exactly equal to 8 pass. For example, 0x8 gives 1, while 0x9 and 0x4008 give 0.
    return (f & (kWorkshopFlagLaidFlat | kWorkshopFlagNested)) == 0 && f == kWorkshopFlag8;
}

int doc_part_workshop_flags_is_1(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    const int f = flags_of(doc, part);
    // Only flags exactly equal to 1 pass. For example, 0x41 gives 0.
    return (f & (kWorkshopFlagLaidFlat | kWorkshopFlagNested)) == 0 && f == kWorkshopFlag1;
}

int doc_part_is_kind26_or_nested_bit1(const Document& doc, int part) {
    if (!in_range(doc, part)) return 0;
    if (doc_part_type(doc, part) == kPartKindNested26) return 1;
    const int f = flags_of(doc, part);
    // Flags 0x8001 give 1. Flags 0x8000 or 0x0001 alone give 0.
    return (f & kWorkshopFlagNested) != 0 && (f & kWorkshopFlag1) != 0;
}

int doc_part_is_kind41(const Document& doc, int part) {
    // There is no range check here; the answer for a part outside the range depends on what
    // doc_part_type reads there.
    return doc_part_type(doc, part) == kPartKindBoreHoles;
}

int doc_part_is_kind42(const Document& doc, int part) {
    return doc_part_type(doc, part) == kPartKindFootprint;
}

int doc_part_is_bore_holes_or_footprint(const Document& doc, int part) {
    const int kind = doc_part_type(doc, part);
    return kind == kPartKindBoreHoles || kind == kPartKindFootprint;
}

int doc_part_by_id_is_negative(const Document& doc, int id) {
    // An id with no part maps to 0, and then the answer is 0 without reading any type.
    const int part = doc_part_index_by_id(doc, id);
    return part != 0 && doc_part_type_signed(doc, part) < 0;
}

// =============================================================================
// Names
// =============================================================================

int doc_part_label_name(const Document& doc, int part, char* buffer) {
    // The buffer starts empty, so the test of buffer[0] below only sees what the copy wrote.
    buffer[0] = '\0';
    if (doc_part_is_kind26_or_nested_bit1(doc, part)) {
        // The link is followed once, and a second time only when the first target is laid flat.
        // For example, part 5 linked to laid-flat part 9, which is linked to part 2, takes the
        // name of part 2 and answers 2.
        int source = doc_part_linked_part(doc, part);
        if (source != 0 && doc_part_is_laid_flat(doc, source))
            source = doc_part_linked_part(doc, source);
        // doc_part_name answers a shared buffer: copy it at once.
        string_copy_bounded(buffer, doc_part_name(doc, source), kPartLabelWidth);
        // A non-empty linked name wins. Otherwise the part falls back to its own name and answers
        // itself.
        if (buffer[0] != '\0') return source;
        string_copy_bounded(buffer, doc_part_name(doc, part), kPartLabelWidth);
        return part;
    }
    string_copy_bounded(buffer, doc_part_name(doc, part), kPartLabelWidth);
    // The whole name must be in the buffer before the call, because the cut and the number both
    // come from this text.
    return doc_part_number_from_workshop_name(doc, buffer);
}

void doc_part_list_drop_unnamed(const Document& doc, IntList* parts) {
    if (parts == nullptr || parts->items == nullptr) return;
    // The loop walks down from the end with 1-based items. The entry moved into a gap sits above i
    // and was already checked. For example, items a, "", b (count 3) become a, b with count 2.
    for (int i = parts->count; i >= 1; --i) {
        if (doc_part_name(doc, parts->items[i])[0] != '\0') continue;
        parts->items[i] = parts->items[parts->count];
        --parts->count;
    }
}

// =============================================================================
// Workshop separator
// =============================================================================

const char* doc_workshop_separator(const Document& doc) {
    // The pointer refers to storage inside the Document, so it changes when the separator is set
    // again.
    return doc.settings.flat_text.werkstatt_trennzeichen;
}

const char* doc_set_workshop_separator(Document* doc, const char* text) {
    char* field = doc->settings.flat_text.werkstatt_trennzeichen;
    if (text == nullptr) {
        field[0] = '\0';
        return nullptr;
    }
    // The copy is bounded by the field's own size.
    string_copy_bounded(field, text,
                        static_cast<int>(sizeof doc->settings.flat_text.werkstatt_trennzeichen));
    // The answer points just past the terminator of the given text, not into the stored copy.
    return text + std::strlen(text) + 1;
}

int doc_separator_length_in(const Document& doc, const char* text) {
    if (text == nullptr) return 0;
    const char* own = doc_workshop_separator(doc);
    // An empty own separator is skipped, because strstr finds an empty needle in every text.
    if (own[0] != '\0' && std::strstr(text, own) != nullptr)
        return static_cast<int>(std::strlen(own));
    // The default separator is only looked for when the Document's own separator is empty or
    // absent from the text.
    if (std::strstr(text, kStringDefaultSeparator) != nullptr)
        return static_cast<int>(std::strlen(kStringDefaultSeparator));
    return 0;
}

// =============================================================================
// CAM system
// =============================================================================

void doc_cam_system_flags_update(CamSystem* cam) {
    const int n = cam->number;
    // For example, number 8 sets flags A, C, D and E, and number 4 sets B, C and E. Number -1
    // clears all five flags, and numbers above 10 set only E.
    cam->flag_a = n == 0 || n == 1 || n == 2 || n == 6 || n == 7 || n == 8 || n == 9;
    cam->flag_b = n == 4;
    cam->flag_c = n == 3 || n == 4 || n == 6 || n == 8;
    cam->flag_d = n == 8;
    cam->flag_e = !(n == -1 || n == 0 || n == 1 || n == 2 || n == 7 || n == 9 || n == 10);
}

void doc_cam_system_texts_select(int number) {
    static constexpr const char* kSf[6] = {"SF", "FF", "SFS", "FFF", "SFU", "SFSU"};
    static constexpr const char* kLs[6] = {"LS", "SS", "LSL", "SSS", "LSU", "LSLU"};
    // Only systems 3 and 10 take the first table.
    const char* const* texts = number == 3 || number == 10 ? kSf : kLs;
    for (int i = 0; i < 6; ++i)
        string_copy_bounded(short_texts[i], texts[i], sizeof short_texts[i]);
}

const char* doc_cam_system_text(int index) {
    if (index < 0 || index >= 6) return "";
    return short_texts[index];
}

void doc_cam_system_set_names(const char* const* names, int count) {
    // The whole table is always rewritten, so names left from an earlier, longer call are cleared.
    for (int i = 0; i <= kCamSystemMax; ++i)
        cam_names[i] = i < count && names != nullptr && names[i] != nullptr ? names[i] : "";
}

const char* doc_cam_system_name(int number) {
    if (number < 0 || number > kCamSystemMax) return "";
    return cam_names[number].c_str();
}

void doc_toolbar_show_cam_system(const CamSystem* cam) {
    // A position of 0 means the menu has no such item, and then the label is left as it is.
    const int position = ui2_menu_item_index(kCamSystemMenu, kCamSystemCommand);
    if (position != 0) {
        // System -1 has no entry in the name table, so its text comes from the resources.
        const char* text = cam->number == -1
                               ? string_load_resource(kCamSystemNoneTextId, nullptr, 0)
                               : doc_cam_system_name(cam->number);
        ui2_set_menu_item_text(kCamSystemMenu, position, text);
    }
    if (ui2_current_menu(-1) == kCamSystemMenu) ui2_select_menu(kCamSystemMenu, 0);
}

void doc_cam_system_select(Document* doc, int number) {
    // The number is stored first, because the menu label and the flags are both read from
    // cam->number.
    doc->cam_system.number = number;
    doc_toolbar_show_cam_system(&doc->cam_system);
    doc_cam_system_flags_update(&doc->cam_system);
    doc_cam_system_texts_select(number);
}

// =============================================================================
// Module statics
// =============================================================================

void doc_free_record_list(SettingsRecordList* list) {
    if (list == nullptr) return;
    // The record buffers are only walked when the array exists.
    for (int i = 0; list->records != nullptr && i < list->count; ++i)
        std::free(list->records[i].buffer);
    std::free(list->records);
    // After the reset, a second call frees nothing twice.
    list->records = nullptr;
    list->count = 0;
}

void doc_free_statics_a() {
    // Swapping with an empty string releases the storage, which clear() would keep.
    for (std::string& name : cam_names) std::string().swap(name);
}

void doc_free_statics_b() {
    // Zeroing the table makes doc_cam_system_text answer "" until the next select.
    std::memset(short_texts, 0, sizeof short_texts);
}
