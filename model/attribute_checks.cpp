// Attribute checks and typed assignments. See attribute_checks.h.
#include "model/attribute_checks.h"

#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/drawing_units.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_info_columns.h"
#include "model/services_used.h"

namespace {

// These hold the values entered last through assign_number and serve as presets while a part's own
// value is zero. They last until doc_attribute_checks_cleanup resets them.
double g_last_gamma = 0.0;
double g_last_extra_length = 0.0;

// Longest answers, in characters.
constexpr int kDimensionTextLimit = 59;
// Each limit is passed to doc_ask_text as the longest accepted answer.
constexpr int kArticleLimit = 99;
constexpr int kPriceLimit = 39;
constexpr int kCustomText1Limit = 39;
constexpr int kCustomTextLimit = 63;
constexpr int kCoreMaterialLimit = 255;

using Missing = std::function<bool(int part)>;
using Assign = std::function<void(const IntList* parts)>;

// A string-table text with its first "%s" replaced by the value; the value
// is never read as a format.
std::string fill(int id, std::string_view value) {
    std::string text = string_load_resource(id, nullptr, 0);
    const std::size_t at = text.find("%s");
    // Only the first "%s" is replaced, and text without one comes back unchanged. The value is
    // spliced in as plain text, so any '%' in it is kept as it is.
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

std::string caption(const char* code) {
    return pl_data_code_caption(code);
}

std::string caption_of_custom_text(int number) {
    // Custom text n uses caption code "SL02" followed by n + 3, so number 2 gives "SL025" and
    // number 6 gives "SL029".
    const std::string code = "SL02" + std::to_string(number + 3);
    return caption(code.c_str());
}

bool blank(const char* text) {
    // A null text counts as blank, and so does text that is empty after trimming.
    return string_trim_static(text ? text : "")[0] == '\0';
}

bool list_empty(const IntList* parts) {
    // Lists are 1-based, holding items[1..count]. A null list, null storage or a count below 1 all
    // count as empty.
    return parts == nullptr || parts->items == nullptr || parts->count < 1;
}

// Because emptiness is tested in the loop condition, a null list announces nothing.
void announce_all(Document* doc, const IntList* parts, uint32_t mask) {
    for (int i = 1; !list_empty(parts) && i <= parts->count; ++i)
        doc_part_update_and_notify(doc, parts->items[i], mask, 0, 0, 0, 0, 0, 0);
}

// Asks for one text and stores it into every listed part, each announced.
void assign_text(Document* doc, const IntList* parts, const std::string& title,
                 PartTextGetter getter, const std::function<void(int, const char*)>& store,
                 int limit, bool undo) {
    if (list_empty(parts)) return;
    // The first listed part's text is the preset for all of them, and parts holding different
    // texts all receive the one answer.
    const std::string preset = getter(*doc, parts->items[1]);
    std::string answer;
    // A refused dialog sets the abort flag to 1 and changes no part. walk reads that flag to stop.
    if (!doc_ask_text(title.c_str(), preset.c_str(), limit, &answer)) {
        doc_abort_flag(doc, 1);
        return;
    }
    // The checkpoint is taken only after a confirmed answer, so a cancel leaves no undo step
    // behind.
    if (undo) projfile_undo_checkpoint(doc);
    for (int i = 1; i <= parts->count; ++i) {
        store(parts->items[i], answer.c_str());
        doc_part_update_and_notify(doc, parts->items[i], 1024, 0, 0, 0, 0, 0, 0);
    }
    // Clearing the flag lets a surrounding walk go on to the next part.
    doc_abort_flag(doc, 0);
}

// Asks for one number (preset: the first part's value, else the one entered
// last) and stores it into every listed part, each announced.
void assign_number(Document* doc, const IntList* parts, int title_id,
                   double (*getter)(const Document&, int),
                   int (*setter)(Document*, int, double, int), double* last) {
    if (list_empty(parts)) return;
    double preset = getter(*doc, parts->items[1]);
    // A value within geom_tolerance of zero counts as unset. For example, with last = 12.5 and a
    // first part at 0, the dialog offers 12.5, formatted in the drawing's unit.
    if (std::fabs(preset) < geom_tolerance) preset = *last;
    const std::string preset_text = format_length(*doc, preset, unit_kind(*doc), 0, 0);
    const std::string title = string_load_resource(title_id, nullptr, 0);
    double value = 0.0;
    // The answer counts as cancelled when the dialog returns a negative value or when the UI abort
    // flag is set.
    if (input_ask_double(doc, &value, title.c_str(), preset_text.c_str()) < 0 ||
        ui2_abort_flag(-1) != 0) {
        doc_abort_flag(doc, 1);
        return;
    }
    for (int i = 1; i <= parts->count; ++i) {
        setter(doc, parts->items[i], value, 0);
        doc_part_update_and_notify(doc, parts->items[i], 1024, 0, 0, 0, 0, 0, 0);
    }
    *last = value;
    doc_abort_flag(doc, 0);
}

// Every part from `first` to the last.
IntList parts_from(const Document& doc, int first) {
    IntList list{};
    // A first below 1 is clamped to 1, and a first beyond the part count yields an empty list.
    for (int p = first < 1 ? 1 : first; p <= doc.parts.count; ++p) array_int_append(p, &list);
    return list;
}

// Runs `assign` on every changeable part that lacks the value, highlighted,
// one at a time; 1 as soon as an assignment was cancelled.
int walk(Document* doc, const Missing& missing, const Assign& assign, bool redraw_around) {
    for (int part = 1; part <= doc->parts.count; ++part) {
        // Parts that cannot be changed are skipped even when they lack the value.
        if (!doc_part_is_changeable(*doc, part) || !missing(part)) continue;
        IntList one{};
        array_int_append(part, &one);
        // The single part is selected while its question is open and deselected afterwards,
        // whether the user answered or cancelled.
        pick_select_list(doc, &one, 0);
        // The number checks pass redraw_around so that the highlight is drawn before the question
        // and cleared after it.
        if (redraw_around) view_redraw_all(doc);
        assign(&one);
        if (redraw_around) view_redraw_all(doc);
        pick_deselect_list(doc, &one);
        array_free(&one);
        // The abort flag left by the assignment decides here. A value of 1 stops the walk at once,
        // and check_walk then shows no closing message.
        if (doc_abort_flag(doc, -1) != 0) return 1;
    }
    return 0;
}

// A walk that ends with "All parts have <title>".
int check_walk(Document* doc, const Missing& missing, const Assign& assign,
               const std::string& title, bool redraw_around = false) {
    if (walk(doc, missing, assign, redraw_around)) return 1;
    ui2_message_box(fill(10499, title));
    return 0;
}

int check_text(Document* doc, PartTextGetter getter, const Assign& assign,
               const std::string& title) {
    // A part lacks the text when the getter's result is blank.
    return check_walk(
        doc, [&](int part) { return blank(getter(*doc, part)); }, assign, title);
}

}  // namespace

// =============================================================================
// Text assignments
// =============================================================================

void doc_assign_dimension_text(Document* doc, const IntList* parts) {
    // The text assignments differ only in caption, getter, setter, limit and undo flag. This one
    // allows 59 characters and takes no checkpoint.
    assign_text(
        doc, parts, caption("SL005"), doc_part_dimension_text,
        [doc](int p, const char* t) { doc_part_set_dimension_text(doc, p, t); },
        kDimensionTextLimit, false);
}

void doc_assign_article_number(Document* doc, const IntList* parts) {
    assign_text(
        doc, parts, caption("SL002"), doc_part_article_number,
        [doc](int p, const char* t) { doc_part_set_article_number(doc, p, t); }, kArticleLimit,
        false);
}

void doc_assign_designation(Document* doc, const IntList* parts) {
    assign_text(
        doc, parts, caption("SL004"), doc_part_designation,
        [doc](int p, const char* t) { doc_part_set_designation(doc, p, t); }, kArticleLimit, false);
}

void doc_assign_construction_type(Document* doc, const IntList* parts) {
    assign_text(
        doc, parts, caption("SL045"), doc_part_construction_type,
        [doc](int p, const char* t) { doc_part_set_construction_type(doc, p, t); }, kArticleLimit,
        false);
}

// Price text is one of the two assignments that take an undo checkpoint, limited to 39 characters.
void doc_assign_price_text(Document* doc, const IntList* parts) {
    assign_text(
        doc, parts, caption("SL011"), doc_part_price_text,
        [doc](int p, const char* t) { doc_part_set_price_text(doc, p, t); }, kPriceLimit, true);
}

void doc_assign_custom_text1(Document* doc, const IntList* parts) {
    assign_text(
        doc, parts, caption("SL013"), doc_part_custom_text1,
        [doc](int p, const char* t) { doc_part_set_custom_text1(doc, p, t); }, kCustomText1Limit,
        true);
}

void doc_assign_core_material(Document* doc, const IntList* parts) {
    // The core material title comes from the string table rather than a caption code. Its setter
    // takes one extra argument, passed as 0.
    assign_text(
        doc, parts, string_load_resource(24735, nullptr, 0), doc_part_core_material,
        [doc](int p, const char* t) { doc_part_set_core_material(doc, p, t, 0); },
        kCoreMaterialLimit, false);
}

void doc_assign_text_attribute(Document* doc, PartTextSetter setter, PartTextGetter getter,
                               const char* title, const IntList* parts) {
    // A null setter or getter returns at once and leaves the abort flag untouched.
    if (list_empty(parts) || !setter || !getter) return;
    const std::string preset = getter(*doc, parts->items[1]);
    std::string answer;
    if (!doc_ask_text(title, preset.c_str(), kCustomTextLimit, &answer)) {
        doc_abort_flag(doc, 1);
        return;
    }
    // Unlike assign_text, this loop announces no part; doc_assign_custom_text does that after the
    // call.
    for (int i = 1; i <= parts->count; ++i) setter(doc, parts->items[i], answer.c_str());
    doc_abort_flag(doc, 0);
}

namespace {
struct CustomText {
    PartTextSetter setter;
    PartTextGetter getter;
};
// The table is indexed by number - 2, so custom text 2 is entry 0 and custom text 6 is entry 4.
// Custom text 1 has its own functions.
constexpr CustomText kCustomTexts[] = {
    {doc_part_set_custom_text2, doc_part_custom_text2},
    {doc_part_set_custom_text3, doc_part_custom_text3},
    {doc_part_set_custom_text4, doc_part_custom_text4},
    {doc_part_set_custom_text5, doc_part_custom_text5},
    {doc_part_set_custom_text6, doc_part_custom_text6},
};
}  // namespace

void doc_assign_custom_text(Document* doc, int number, const IntList* parts) {
    // The range check keeps number - 2 inside the five entries of kCustomTexts.
    if (number < 2 || number > 6) return;
    const CustomText& c = kCustomTexts[number - 2];
    const std::string title = caption_of_custom_text(number);
    doc_assign_text_attribute(doc, c.setter, c.getter, title.c_str(), parts);
    // Each listed part is announced even after a cancel, since doc_assign_text_attribute returns
    // no result to test.
    announce_all(doc, parts, 1024);
}

void doc_assign_article_number_from(Document* doc, int first) {
    // parts_from allocates the list, and it is freed here once the assignment is done.
    IntList list = parts_from(*doc, first);
    doc_assign_article_number(doc, &list);
    array_free(&list);
}

void doc_assign_designation_from(Document* doc, int first) {
    IntList list = parts_from(*doc, first);
    doc_assign_designation(doc, &list);
    array_free(&list);
}

// =============================================================================
// Number assignments
// =============================================================================

void doc_assign_gamma(Document* doc, const IntList* parts) {
    // The same title id, 26106, also heads the gamma check's closing message.
    assign_number(doc, parts, 26106, doc_part_gamma, doc_part_set_gamma, &g_last_gamma);
}

void doc_assign_extra_length(Document* doc, const IntList* parts) {
    assign_number(doc, parts, 26102, doc_part_extra_length, doc_part_set_extra_length,
                  &g_last_extra_length);
}

double doc_last_gamma() {
    return g_last_gamma;
}

void doc_attribute_checks_cleanup() {
    // Zeroing these makes the next number question preset from the part's own value, or show 0.
    g_last_gamma = 0.0;
    g_last_extra_length = 0.0;
}

// =============================================================================
// Checks
// =============================================================================

int doc_check_parts_price_text(Document* doc) {
    // Each check pairs a getter that detects the blank value with the assignment that fills it.
    // The same title is used in the question and in the closing message.
    return check_text(
        doc, doc_part_price_text, [doc](const IntList* l) { doc_assign_price_text(doc, l); },
        caption("SL011"));
}

int doc_check_parts_article_number(Document* doc) {
    return check_text(
        doc, doc_part_article_number,
        [doc](const IntList* l) { doc_assign_article_number(doc, l); }, caption("SL002"));
}

int doc_check_parts_designation(Document* doc) {
    return check_text(
        doc, doc_part_designation, [doc](const IntList* l) { doc_assign_designation(doc, l); },
        caption("SL004"));
}

int doc_check_parts_dimension_text(Document* doc) {
    return check_text(
        doc, doc_part_dimension_text,
        [doc](const IntList* l) { doc_assign_dimension_text(doc, l); }, caption("SL005"));
}

int doc_check_parts_custom_text1(Document* doc) {
    return check_text(
        doc, doc_part_custom_text1, [doc](const IntList* l) { doc_assign_custom_text1(doc, l); },
        caption("SL013"));
}

int doc_check_parts_construction_type(Document* doc) {
    return check_text(
        doc, doc_part_construction_type,
        [doc](const IntList* l) { doc_assign_construction_type(doc, l); }, caption("SL045"));
}

int doc_check_parts_position_number(Document* doc) {
    return check_text(
        doc, doc_part_position_number,
        [doc](const IntList* l) { doc_assign_position_number(doc, l); }, caption("SL046"));
}

int doc_check_parts_core_material(Document* doc) {
    return check_text(
        doc, doc_part_core_material, [doc](const IntList* l) { doc_assign_core_material(doc, l); },
        string_load_resource(24735, nullptr, 0));
}

int doc_check_parts_custom_text(Document* doc, int number) {
    // A number outside 2..6 returns 0 without asking anything, just as an unknown command id does.
    if (number < 2 || number > 6) return 0;
    return check_text(
        doc, kCustomTexts[number - 2].getter,
        [doc, number](const IntList* l) { doc_assign_custom_text(doc, number, l); },
        caption_of_custom_text(number));
}

int doc_check_parts_gamma(Document* doc) {
    // Gamma is missing when its value is zero within geom_tolerance. The final true makes the walk
    // redraw around each question.
    return check_walk(
        doc, [doc](int p) { return std::fabs(doc_part_gamma(*doc, p)) < geom_tolerance; },
        [doc](const IntList* l) { doc_assign_gamma(doc, l); },
        string_load_resource(26106, nullptr, 0), true);
}

int doc_check_parts_extra_length(Document* doc) {
    return check_walk(
        doc, [doc](int p) { return std::fabs(doc_part_extra_length(*doc, p)) < geom_tolerance; },
        [doc](const IntList* l) { doc_assign_extra_length(doc, l); },
        string_load_resource(26102, nullptr, 0), true);
}

int doc_check_parts_face_coating(Document* doc) {
    // Face coating is missing when doc_part_has_face_coating returns 0. Core hatching below
    // follows the same test with a zero hatch.
    return check_walk(
        doc, [doc](int p) { return doc_part_has_face_coating(doc, p) == 0; },
        [doc](const IntList* l) { doc_assign_face_coating(doc, l); },
        string_load_resource(24714, nullptr, 0));
}

int doc_check_parts_core_hatching(Document* doc) {
    return check_walk(
        doc, [doc](int p) { return doc_part_core_hatch(*doc, p) == 0; },
        [doc](const IntList* l) { doc_assign_core_hatching(doc, l); },
        string_load_resource(24710, nullptr, 0));
}

int doc_check_parts_name(Document* doc, int command_id) {
    // Only command 40294 chooses from the names list; 40299 makes the user type the name.
    const int from_list = command_id == 40294 ? 1 : 0;
    if (walk(
            doc, [doc](int p) { return doc_part_name_is_empty(*doc, p) != 0; },
            [doc, from_list](const IntList* l) { doc_assign_part_name(doc, from_list, l); }, false))
        return 1;
    // The name check closes with its own message, 10502, instead of the filled text that
    // check_walk uses.
    ui2_message_box_id(10502);
    return 0;
}

int doc_check_parts_material(Document* doc) {
    const int count = doc->parts.count;
    auto lacks = [doc](int p) { return blank(doc_part_material(*doc, p)); };
    // lacks decides whether a part joins a group, while open decides whether a part starts a
    // question. A part that cannot be changed can therefore join a group but never start one.
    auto open = [doc, &lacks](int p) { return doc_part_is_changeable(*doc, p) && lacks(p); };
    bool any = false;
    // When no open part exists, the check reports and returns before any names are read.
    for (int p = 1; p <= count && !any; ++p) any = open(p);
    if (!any) {
        ui2_message_box_id(10541);
        return 0;
    }
    // The display names do not change while materials are assigned.
    std::vector<std::string> names(static_cast<std::size_t>(count) + 1);
    for (int p = 1; p <= count; ++p) names[p] = string_trim_static(doc_part_display_name(*doc, p));

    // One question for a list of parts, with the name in prompt text 2.
    auto ask = [doc](const IntList* list, const std::string& name) {
        input_prompt1_clear();
        input_prompt2_set(fill(10500, name).c_str());
        pick_select_list(doc, list, 0);
        doc_assign_material_from_library(doc, list);
        pick_deselect_list(doc, list);
        view_redraw_all(doc);
        ui2_clear_menu_title_text();
        input_prompt2_clear();
        // A cancel in the library dialog ends the whole check with 1.
        return doc_abort_flag(doc, -1) != 0;
    };

    // Pass 1: every part of a name at once, hidden and locked ones too.
    for (int i = 1; i <= count; ++i) {
        // open is evaluated anew at each step, so a part that received a material with an earlier
        // group is skipped. A part with an empty name never forms a group.
        if (names[i].empty() || !open(i)) continue;
        IntList list{};
        for (int j = 1; j <= count; ++j)
            if (names[j] == names[i] && lacks(j)) array_int_append(j, &list);
        const bool stopped = ask(&list, names[i]);
        array_free(&list);
        if (stopped) return 1;
    }
    bool unnamed_left = false;
    // Pass 2 runs only when some open part with an empty name remains.
    for (int p = 1; p <= count && !unnamed_left; ++p) unnamed_left = open(p) && names[p].empty();
    if (!unnamed_left) return 0;

    // Pass 2: every part on its own.
    for (int i = 1; i <= count; ++i) {
        // Pass 2 asks every part that is still open, named or not, and the prompt shows an empty
        // name for unnamed parts.
        if (!open(i)) continue;
        IntList one{};
        array_int_append(i, &one);
        const bool stopped = ask(&one, names[i]);
        array_free(&one);
        if (stopped) return 1;
    }
    // The closing message is the same one shown when nothing was missing at the start.
    ui2_message_box_id(10541);
    return 0;
}

int doc_check_all_parts_have(Document* doc, int command_id) {
    switch (command_id) {
        case 40290:
            return doc_check_parts_price_text(doc);
        case 40291:
            return doc_check_parts_article_number(doc);
        case 40292:
            return doc_check_parts_designation(doc);
        case 40293:
            return doc_check_parts_dimension_text(doc);
        case 40294:
        case 40299:
            return doc_check_parts_name(doc, command_id);
        case 40295:
            return doc_check_parts_custom_text1(doc);
        case 40301:
            return doc_check_parts_material(doc);
        case 40306:
            return doc_check_parts_construction_type(doc);
        case 40307:
            return doc_check_parts_position_number(doc);
        case 40386:
            return doc_check_parts_gamma(doc);
        case 40387:
            return doc_check_parts_extra_length(doc);
        case 40388:
            return doc_check_parts_face_coating(doc);
        case 40389:
            return doc_check_parts_core_hatching(doc);
        case 40390:
            return doc_check_parts_core_material(doc);
        case 40760:
        case 40761:
        case 40762:
        case 40763:
        case 40764:
            // Ids 40760..40764 map to custom texts 2..6; for example, 40760 - 40758 = 2.
            return doc_check_parts_custom_text(doc, command_id - 40758);
        default:
            // Unknown ids ask nothing and return 0, which counts as a completed walk.
            return 0;
    }
}
