// 2D texts and text reference points: their owners.
#include "drawing2d/texts.h"

#include <cstdlib>

#include "model/services_used.h"

namespace {

template <class T>
int append(T*& table, int& count, const T& record) {
    const int n = count + 1;
    void* p = std::realloc(static_cast<void*>(table), static_cast<std::size_t>(n + 1) * sizeof(T));
    if (p == nullptr) return -1;
    table = static_cast<T*>(p);
    table[0] = T{};
    table[n] = record;
    count = n;
    return n;
}

}  // namespace

int text2d_add(Document* doc, int owner_key) {
    return append(doc->texts, doc->text_count, Text2D{owner_key});
}

int text2d_point_add(Document* doc, int value) {
    return append(doc->text_points, doc->text_point_count, TextPoint{value});
}

int text2d_owner_key(const Document& doc, int text) {
    if (doc.texts == nullptr || text < 1 || text > doc.text_count) return 0;
    return doc.texts[text].owner_key;
}

void text2d_set_owner_key(Document* doc, int text, int key) {
    if (doc->texts == nullptr || text < 1 || text > doc->text_count) return;
    doc->texts[text].owner_key = key;
}

int text2d_point_text(const Document& doc, int point) {
    if (doc.text_points == nullptr || point < 1 || point > doc.text_point_count) return 0;
    return doc.text_points[point].text;
}

void text2d_set_point_text(Document* doc, int point, int value) {
    if (doc->text_points == nullptr || point < 1 || point > doc->text_point_count) return;
    doc->text_points[point].text = value;
}
