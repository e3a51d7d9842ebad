// The 2D text sections of the project file (layouts in text_sections.h):
// the column blocks of the scratch Document, the three readers, the append
// into the open Document and the writer.
#include "drawing2d/text_sections.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <new>

#include "app/app_settings.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/texts.h"
#include "model/drawing_units.h"
#include "foundation/return_codes.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "ogl2/services_used.h"
#include "projectfile/assoc_section_sections.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"

namespace {

// 200 is the layout the writer stores. 190 is the columnar layout read together with the header.
constexpr int kCurrentVersion = 200;
constexpr int kColumnarVersion = 190;
// Font names take 32 bytes per text. 80, 360 and 56 are the record sizes of the old font, text and
// leader sections.
constexpr int kFontBytes = 32;
constexpr int kFontRecord = 80;
constexpr int kTextRecord = 360;
constexpr int kLeaderRecord = 56;

// Font fields and old text fields are converted with the codepage of the current language.
int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

// A null reader falls back to the shared reader state, so every helper accepts r or nullptr alike.
ProjfileReader* state(ProjfileReader* r) {
    return r ? r : projfile_shared_state();
}

// The Document's text version: 190 when the file has no TEXT_VERSION. A
// version no writer gives is damage (the texts are then read as current).
int text_version(FILE* stream, ProjfileReader* r) {
    // A missing section leaves 190 in place. Any other value is recorded as damage but still
    // returned.
    int version = kColumnarVersion;
    projfile_read_text_version(stream, &version, r);
    if (version != kColumnarVersion && version != kCurrentVersion)
        projfile_fail(state(r), KV_FAIL, ProjfileFailure::bad_value, kTagTextVersion,
                      state(r)->slots[kTagTextVersion].offset);
    return version;
}

// The count section `count_tag` says there is nothing (or is missing): then
// none of the sections it counts may hold data. false with the damage
// recorded otherwise.
bool none_counted(ProjfileReader* r, int count_tag, std::initializer_list<int> counted) {
    ProjfileReader* s = state(r);
    // For example, a count of 0 while TEXT_INT holds data fails with bad_count when the count
    // section exists, and with missing_section when it does not.
    if (!projfile_any_data(s, counted)) return true;
    const bool there = s->slots[count_tag].offset > 0;
    projfile_fail(s, KV_FAIL, there ? ProjfileFailure::bad_count : ProjfileFailure::missing_section,
                  count_tag, s->slots[count_tag].offset);
    return false;
}

// `runs` runs of n values of a section, read at once; false when the section
// cannot hold them or the read fails.
template <class T>
bool read_runs(FILE* stream, int tag, int type, int n, int runs, std::vector<T>* out,
               ProjfileReader* r) {
    // The product is taken in 64 bits so n * runs cannot overflow. A total below 1 reads nothing
    // and gives false.
    const int64_t total = static_cast<int64_t>(n) * runs;
    if (total < 1 || !projfile_count_fits(state(r), tag, type, total)) return false;
    try {
        // An allocation failure gives false, just like a failed read.
        out->assign(static_cast<size_t>(total), T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return projfile_read_section(stream, out->data(), 0, total - 1, type, tag, r) == 0;
}

// Run `run` (0-based) of n values, as a 1-based column.
template <class T, class U>
void take_run(const std::vector<U>& values, int n, int run, std::vector<T>* column) {
    // Columns are 1-based and values 0-based: text i of run r is values[r * n + i - 1]. For n = 3,
    // run 2 and i = 1, that is values[6]. The column must already hold n + 1 entries.
    for (int i = 1; i <= n; ++i)
        (*column)[i] = static_cast<T>(values[static_cast<size_t>(run) * n + i - 1]);
}

// The font names of texts 1..n from their 32-byte rows.
void take_fonts(const std::vector<char>& rows, int n, TextColumns* c) {
    // Each field is cleared before the copy, and the name is cut to 31 bytes, so the 32-byte field
    // always ends in a zero.
    for (int i = 1; i <= n; ++i) {
        const std::string name = text_from_codepage_field(
            &rows[static_cast<size_t>(i - 1) * kFontBytes], kFontBytes, codepage());
        c->fontName[i].fill('\0');
        const std::string_view cut = text_cut_utf8(name, kFontBytes - 1);
        std::memcpy(c->fontName[i].data(), cut.data(), cut.size());
    }
}

// TEXT_UNICODE: the texts one after another, each as long as its column
// value. false when a length is negative, the section cannot hold them all or
// a read fails.
bool read_unicode(FILE* stream, int n, TextColumns* c, ProjfileReader* r) {
    // The lengths are summed first so the section size is checked once, before anything is read.
    // The texts are then read one after another from a single seek.
    int64_t total = 0;
    for (int i = 1; i <= n; ++i) {
        // A negative length is a damaged count of the text's run in TEXT_INT.
        if (c->wideLength[i] < 0) {
            projfile_fail(state(r), KV_FAIL, ProjfileFailure::bad_count, kTagTextInt, -1);
            return false;
        }
        total += c->wideLength[i];
    }
    if (projfile_seek_section(stream, kTagTextUnicode, r) != 0) return false;
    if (total > 0 && !projfile_count_fits(state(r), kTagTextUnicode, PROJFILE_WCHAR, total))
        return false;
    std::u16string units;
    for (int i = 1; i <= n; ++i) {
        const int len = c->wideLength[i];
        c->text[i].clear();
        // An empty text reads nothing and keeps its cleared string.
        if (len == 0) continue;
        // One zero unit beyond the len units that are read ends the buffer.
        units.assign(static_cast<size_t>(len) + 1, u'\0');
        if (projfile_read_elements(stream, units.data(), 0, len - 1, PROJFILE_WCHAR,
                                   kTagTextUnicode, r) != 0)
            return false;
        const char* utf8 = string_from_wide_static(units.data(), len);
        if (utf8 == nullptr) return false;
        c->text[i] = utf8;
    }
    string_from_wide_static(nullptr, 0);
    return true;
}

// Widest line of a text measured in its font at its height.
double widest_line(const std::string& text, const char* font, double height) {
    // Only pen, font and height are set; every other field stays value-initialised, so bold and
    // italic do not change the width.
    DrawTextSpec spec{};
    spec.pen = 1;
    spec.font = font;
    spec.height = height;
    return text2d_widest_line(text.c_str(), &spec);
}

// ---- little-endian fields of the fixed records -------------------------------------

int32_t le32(const unsigned char* p) {
    // The bytes are assembled explicitly, so the fields read the same on any host byte order.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}
int16_t le16(const unsigned char* p) {
    return static_cast<int16_t>(p[0] | p[1] << 8);
}
double le_double(const unsigned char* p) {
    uint64_t bits = 0;
    // Byte 7 is shifted in first, so p[0] ends up as the lowest byte. The bit pattern is then
    // copied into the double.
    for (int k = 7; k >= 0; --k) bits = bits << 8 | p[k];
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The records of an old block section: its record count, then the bytes the
// directory gives (at most `want` records of `size` bytes are used). false
// when the section is missing or holds fewer records than its count.
bool read_records(FILE* stream, int tag, int size, int* count, std::vector<unsigned char>* bytes,
                  ProjfileReader* r) {
    const int n = projfile_read_int_section(stream, 0, tag, r);
    // A negative directory size becomes a large unsigned value, so the file-size check rejects it.
    const int64_t stored = static_cast<uint32_t>(projfile_section_count(tag, r));
    ProjfileReader* s = state(r);
    if (n < 0 || stored < 1 || (s->file_size > 0 && stored > s->file_size)) return false;
    // For example, 3 text records of 360 bytes need at least 1080 stored bytes.
    if (static_cast<int64_t>(n) * size > stored) return false;
    try {
        bytes->assign(static_cast<size_t>(stored), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (projfile_read_blob_section(stream, bytes->data(), 10, tag, r) != 0) return false;
    *count = n;
    return true;
}

}  // namespace

int text2d_pen_from_colour(const Document& doc, int32_t colour) {
    // Each of pens 1..20 has its screen components (0..1) scaled to 0..255 and truncated, with
    // component 0 in the low byte. The first pen whose packed value equals the colour wins, and
    // pen 1 is the fallback. For example, (1, 0, 0) packs to 0xFF.
    for (int pen = 1; pen <= 20; ++pen) {
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c)
            rgb |= static_cast<uint32_t>(static_cast<int>(doc.pens.screen[pen][c] * 255.0) & 0xFF)
                   << (8 * c);
        if (rgb == static_cast<uint32_t>(colour)) return pen;
    }
    return 1;
}

namespace {

// Column-block helpers of the scratch Document.
void set_text_count(Document* doc, int n) {
    doc->text_count = n;
}

}  // namespace

// =============================================================================
// Column blocks
// =============================================================================

int text2d_alloc_columns(Document* doc, int n) {
    // Any previous block is freed first, so the Document never holds two. An n below 1 leaves no
    // block and returns 0.
    text2d_free_table(doc->text_count, doc->text_columns);
    doc->text_columns = nullptr;
    if (n < 1) return 0;
    try {
        auto c = std::make_unique<TextColumns>();
        // Each column gets n + 1 entries with slot 0 unused, so texts index 1..n. text_count
        // itself is set by the callers.
        const size_t m = static_cast<size_t>(n) + 1;
        c->text.resize(m);
        for (auto* v : {&c->serial, &c->anchor, &c->plane, &c->ownerPartId, &c->ownerPoint,
                        &c->layer, &c->pen, &c->relativeSize, &c->bold, &c->italic, &c->wideLength})
            v->assign(m, 0);
        for (auto* v : {&c->x, &c->y, &c->width, &c->angle, &c->height, &c->widthFactor})
            v->assign(m, 0.0);
        c->fontName.assign(m, std::array<char, 32>{});
        doc->text_columns = c.release();
    } catch (const std::bad_alloc&) {
        // On allocation failure the count is zeroed to match the missing block.
        set_text_count(doc, 0);
        return KV_FAIL;
    }
    return 0;
}

int text2d_alloc_leader_columns(Document* doc, int k) {
    // Flag 1 makes text2d_free_point_table delete the previous block.
    text2d_free_point_table(1, doc->leader_columns);
    doc->leader_columns = nullptr;
    if (k < 1) return 0;
    try {
        auto c = std::make_unique<LeaderColumns>();
        const size_t m = static_cast<size_t>(k) + 1;
        for (auto* v :
             {&c->textSerial, &c->partId, &c->pointNumber, &c->pen, &c->lineType, &c->side})
            v->assign(m, 0);
        for (auto* v : {&c->x, &c->y, &c->length, &c->arrowLength}) v->assign(m, 0.0);
        doc->leader_columns = c.release();
    } catch (const std::bad_alloc&) {
        doc->text_point_count = 0;
        return KV_FAIL;
    }
    return 0;
}

void text2d_free_table(int /*count*/, TextColumns* block) {
    delete block;
}

void text2d_free_point_table(int flag, LeaderColumns* block) {
    // Only a nonzero flag deletes the block; with 0 it is left alone.
    if (flag != 0) delete block;
}

// =============================================================================
// Reading
// =============================================================================

int text2d_read_count(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = state(reader);
    // The block, not the directory's count, says whether the count is there.
    int n = r->slots[kTagTextAnzahl].offset > 0
                ? projfile_read_int_section(stream, 0, kTagTextAnzahl, reader)
                : 0;
    // A negative count is recorded as damage and read as no texts.
    if (n < 0) {
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagTextAnzahl,
                      r->slots[kTagTextAnzahl].offset);
        n = 0;
    }
    set_text_count(doc, n);
    return n;
}

// The leader block is not allocated before the leaders themselves have been read.
int text2d_read_v190(FILE* stream, Document* doc, int n, ProjfileReader* r) {
    std::vector<int32_t> ints, bold_italic;
    std::vector<double> doubles;
    std::vector<char> fonts;
    if (text2d_alloc_columns(doc, n) != 0) return KV_FAIL;
    TextColumns* c = doc->text_columns;
    bool ok = read_runs(stream, kTagTextInt, PROJFILE_INT32, n, 7, &ints, r) &&
              read_runs(stream, kTagTextDouble, PROJFILE_DOUBLE, n, 7, &doubles, r) &&
              read_runs(stream, kTagTextTchar, PROJFILE_CHAR, n, kFontBytes, &fonts, r);
    if (ok) {
        take_run(ints, n, 0, &c->serial);
        take_run(ints, n, 1, &c->anchor);
        take_run(ints, n, 2, &c->plane);
        take_run(ints, n, 3, &c->layer);
        take_run(ints, n, 4, &c->pen);
        take_run(ints, n, 5, &c->relativeSize);
        take_run(ints, n, 6, &c->wideLength);
        // TEXT_INT2 holds two runs of unknown meaning; a file may lack them.
        std::vector<int32_t> unused;
        read_runs(stream, kTagTextInt2, PROJFILE_INT32, n, 2, &unused, r);
        // If TEXT_INT3 cannot be read, bold and italic stay 0.
        if (read_runs(stream, kTagTextInt3, PROJFILE_INT32, n, 2, &bold_italic, r)) {
            take_run(bold_italic, n, 0, &c->bold);
            take_run(bold_italic, n, 1, &c->italic);
        }
        take_run(doubles, n, 0, &c->x);
        take_run(doubles, n, 1, &c->y);
        take_run(doubles, n, 4, &c->angle);
        take_run(doubles, n, 5, &c->height);
        take_run(doubles, n, 6, &c->widthFactor);
        take_fonts(fonts, n, c);
        ok = read_unicode(stream, n, c, r);
    }
    // Any failure frees the block and zeroes the count.
    if (!ok) {
        text2d_alloc_columns(doc, 0);
        set_text_count(doc, 0);
        return KV_FAIL;
    }
    // Widths are not taken from the file; each one is measured as the widest line in the text's
    // font and height.
    for (int i = 1; i <= n; ++i)
        c->width[i] = widest_line(c->text[i], c->fontName[i].data(), c->height[i]);

    // Leaders: four runs, no end points.
    const int k = projfile_read_int_section(stream, 0, kTagLeaders1Int, r);
    // A leader count below 1 or a failed leader read leaves no leaders and still returns 0.
    doc->text_point_count = 0;
    if (k < 1) return 0;
    std::vector<int32_t> lints;
    std::vector<double> ldoubles;
    if (!read_runs(stream, kTagLeadersInt, PROJFILE_INT32, k, 4, &lints, r) ||
        !read_runs(stream, kTagLeadersDouble, PROJFILE_DOUBLE, k, 4, &ldoubles, r) ||
        text2d_alloc_leader_columns(doc, k) != 0)
        return 0;
    LeaderColumns* l = doc->leader_columns;
    // Part and point number are not set here and keep the 0 from allocation.
    take_run(lints, k, 0, &l->textSerial);
    take_run(lints, k, 1, &l->pen);
    take_run(lints, k, 2, &l->lineType);
    take_run(lints, k, 3, &l->side);
    take_run(ldoubles, k, 0, &l->x);
    take_run(ldoubles, k, 1, &l->y);
    take_run(ldoubles, k, 2, &l->length);
    take_run(ldoubles, k, 3, &l->arrowLength);
    doc->text_point_count = k;
    return 0;
}

namespace {

// The current layout into the block; n = 0 on any failure.
void read_current(FILE* stream, Document* doc, ProjfileReader* r) {
    // This relies on text_count having been set beforehand, as text2d_read_count does.
    const int n = doc->text_count;
    // With no texts, any data in the text sections is damage that none_counted records.
    if (n < 1) {
        none_counted(r, kTagTextAnzahl, {kTagTextInt, kTagTextDouble, kTagTextTchar});
        return;
    }
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> fonts;
    // Each run of the current layout lists every text: the sections hold
    // exactly what the count says.
    const auto runs = [&](int tag, int type, int per_text, auto* out) {
        if (!read_runs(stream, tag, type, n, per_text, out, r)) {
            projfile_table_damaged(state(r), tag);
            return false;
        }
        return projfile_holds_exactly(r, tag, type, int64_t{n} * per_text);
    };
    // The format expects 11 integer runs, 6 double runs and 32 font bytes per text. The block is
    // allocated only after all three have passed.
    bool ok = runs(kTagTextInt, PROJFILE_INT32, 11, &ints) &&
              runs(kTagTextDouble, PROJFILE_DOUBLE, 6, &doubles) &&
              runs(kTagTextTchar, PROJFILE_CHAR, kFontBytes, &fonts) &&
              text2d_alloc_columns(doc, n) == 0;
    if (ok) {
        TextColumns* c = doc->text_columns;
        // The runs follow the positions text2d_write_sections writes: owner point number is tenth
        // and the owner key, read as the owner part id, is last.
        std::vector<int>* int_runs[] = {&c->serial, &c->anchor,       &c->plane,      &c->layer,
                                        &c->pen,    &c->relativeSize, &c->wideLength, &c->bold,
                                        &c->italic, &c->ownerPoint,   &c->ownerPartId};
        for (int run = 0; run < 11; ++run) take_run(ints, n, run, int_runs[run]);
        std::vector<double>* double_runs[] = {&c->x,     &c->y,      &c->width,
                                              &c->angle, &c->height, &c->widthFactor};
        for (int run = 0; run < 6; ++run) take_run(doubles, n, run, double_runs[run]);
        take_fonts(fonts, n, c);
        ok = read_unicode(stream, n, c, r);
        if (!ok) projfile_table_damaged(state(r), kTagTextUnicode);
        // TEXT_UNICODE must hold exactly the sum of the text lengths.
        int64_t units = 0;
        for (int i = 1; ok && i <= n; ++i) units += c->wideLength[i];
        ok = ok && projfile_holds_exactly(r, kTagTextUnicode, PROJFILE_WCHAR, units);
    }
    if (!ok) {
        text2d_alloc_columns(doc, 0);
        set_text_count(doc, 0);
    }
}

// The current layout's leaders into the block; k = 0 when they cannot be read.
void read_current_leaders(FILE* stream, Document* doc, ProjfileReader* r) {
    // Leaders are cleared first, so every early return leaves none.
    doc->text_point_count = 0;
    ProjfileReader* s = state(r);
    const int k = s->slots[kTagLeaders1Int].offset > 0
                      ? projfile_read_int_section(stream, 0, kTagLeaders1Int, r)
                      : 0;
    if (k < 0) {
        projfile_fail(s, KV_FAIL, ProjfileFailure::bad_count, kTagLeaders1Int,
                      s->slots[kTagLeaders1Int].offset);
        return;
    }
    if (k == 0) {
        none_counted(r, kTagLeaders1Int, {kTagLeadersInt, kTagLeadersDouble});
        return;
    }
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    const auto runs = [&](int tag, int type, int per_leader, auto* out) {
        if (!read_runs(stream, tag, type, k, per_leader, out, r)) {
            projfile_table_damaged(s, tag);
            return false;
        }
        return projfile_holds_exactly(r, tag, type, int64_t{k} * per_leader);
    };
    // The format expects 6 integer runs and 4 double runs per leader. The block is allocated only
    // after both have passed.
    if (!runs(kTagLeadersInt, PROJFILE_INT32, 6, &ints) ||
        !runs(kTagLeadersDouble, PROJFILE_DOUBLE, 4, &doubles) ||
        text2d_alloc_leader_columns(doc, k) != 0)
        return;
    LeaderColumns* l = doc->leader_columns;
    std::vector<int>* int_runs[] = {&l->textSerial, &l->pen,         &l->lineType,
                                    &l->side,       &l->pointNumber, &l->partId};
    for (int run = 0; run < 6; ++run) take_run(ints, k, run, int_runs[run]);
    std::vector<double>* double_runs[] = {&l->x, &l->y, &l->length, &l->arrowLength};
    for (int run = 0; run < 4; ++run) take_run(doubles, k, run, double_runs[run]);
    doc->text_point_count = k;
}

}  // namespace

// If the font read fails, KV_FAIL is recorded but the texts are still read. Such texts get Arial,
// a height of 0, no style and a width factor of 0.
int text2d_read_old_texts(FILE* stream, Document* doc, int font_count, int text_count,
                          ProjfileReader* r) {
    int result = 0;
    std::vector<unsigned char> fonts, texts;
    int fonts_read = 0, texts_read = 0;
    if (font_count > 0 &&
        !read_records(stream, kTagNeuLogfonts, kFontRecord, &fonts_read, &fonts, r))
        result = KV_FAIL;
    if (!read_records(stream, kTagNeuTexts, kTextRecord, &texts_read, &texts, r)) result = KV_FAIL;
    // A short text section limits the texts to the records actually read.
    const int n = std::min(text_count, texts_read);
    if (n < 1 || text2d_alloc_columns(doc, n) != 0) {
        set_text_count(doc, 0);
        return result;
    }
    TextColumns* c = doc->text_columns;
    for (int i = 1; i <= n; ++i) {
        const unsigned char* rec = &texts[static_cast<size_t>(i - 1) * kTextRecord];
        // The first field is a 0-based index into the font records. An index outside
        // 0..fonts_read-1 gives no font.
        const int f = le32(rec);
        const unsigned char* font =
            f >= 0 && f < fonts_read ? &fonts[static_cast<size_t>(f) * kFontRecord] : nullptr;
        c->text[i] =
            text_from_codepage_field(reinterpret_cast<const char*>(rec + 40), 255, codepage());
        // Serials are 1..n and every old text gets anchor 3. text2d_read_old_leaders can turn the
        // anchor to 9.
        c->serial[i] = i;
        c->anchor[i] = 3;
        c->plane[i] = le16(rec + 4);
        c->x[i] = le_double(rec + 8);
        c->y[i] = le_double(rec + 16);
        c->angle[i] = le_double(rec + 24);
        const double layer = le_double(rec + 32);
        // A layer value that is not finite, or whose magnitude is 1e9 or more, becomes layer 1, so
        // the cast cannot overflow.
        c->layer[i] = std::isfinite(layer) && std::fabs(layer) < 1e9 ? static_cast<int>(layer) : 1;
        c->pen[i] = text2d_pen_from_colour(*doc, le32(rec + 304));
        // The value is 1 when the stored value lies within 1 of 5: 5.4 gives 1 and 6.2 gives 0.
        c->relativeSize[i] = std::fabs(le_double(rec + 344) - 5.0) < 1.0 ? 1 : 0;
        double font_height = 0;
        std::string face;
        if (font) {
            // A weight above 400 counts as bold. The italic flag is the raw byte at offset 20.
            c->bold[i] = le32(font + 16) > 400 ? 1 : 0;
            c->italic[i] = font[20];
            face =
                text_from_codepage_field(reinterpret_cast<const char*>(font + 28), 32, codepage());
            font_height = std::fabs(le_double(font + 64));
            c->widthFactor[i] = le_double(font + 72);
        }
        if (face.empty()) face = "Arial";
        const std::string_view cut = text_cut_utf8(face, kFontBytes - 1);
        std::memcpy(c->fontName[i].data(), cut.data(), cut.size());
        c->height[i] = font_height;

        // The width as the text is shown on paper: its measured extent at the
        // document's scale, turned by its angle, with some room.
        DrawTextSpec spec{};
        spec.alignment = 12;
        spec.text = c->text[i].c_str();
        spec.pen = 1;
        spec.font = c->fontName[i].data();
        // The text is measured at its height converted by unit_to_mm, with alignment 12.
        spec.height = unit_to_mm(*doc, font_height);
        TextExtent box{};
        text2d_measure(&spec, &box);
        const double w = box.right - box.left;
        double u = box.top * unit_document_scale_factor(*doc);
        if (!std::isfinite(u)) u = 0;  // a Document without a unit or scale
        const double a = c->angle[i] * M_PI / 180.0;
        // At angle 0 with w = 40 the width is 40 * 1.2 = 48. At 90 degrees the width is u * 1.2.
        c->width[i] = (std::cos(a) * w + std::sin(a) * u) * 1.2;
    }
    set_text_count(doc, n);
    return result;
}

// This needs the old texts already in the block. Leader record i belongs to text i, and at most n
// records are used.
int text2d_read_old_leaders(FILE* stream, Document* doc, ProjfileReader* r) {
    doc->text_point_count = 0;
    const int n = doc->text_count;
    TextColumns* c = doc->text_columns;
    std::vector<unsigned char> bytes;
    int records = 0;
    if (n < 1 || !c || !read_records(stream, kTagNeuLeaders, kLeaderRecord, &records, &bytes, r))
        return KV_FAIL;
    const int m = std::min(records, n);
    int k = 0;
    // The first pass counts the records whose first field is positive. Only those become leaders,
    // so the block is sized exactly.
    for (int i = 1; i <= m; ++i)
        if (le32(&bytes[static_cast<size_t>(i - 1) * kLeaderRecord]) > 0) ++k;
    if (k == 0 || text2d_alloc_leader_columns(doc, k) != 0) return KV_FAIL;
    LeaderColumns* l = doc->leader_columns;
    int j = 0;
    for (int i = 1; i <= m; ++i) {
        const unsigned char* rec = &bytes[static_cast<size_t>(i - 1) * kLeaderRecord];
        const double dx = le_double(rec + 8);
        // A negative x offset turns the text's anchor to 9, even when the record makes no leader.
        if (dx < 0) c->anchor[i] = 9;
        if (le32(rec) <= 0) continue;
        ++j;
        l->textSerial[j] = c->serial[i];
        // The end point is the text position minus the stored offsets. A text at (10, 5) with
        // offsets 3 and -2 gets its end at (7, 7) and side 1.
        l->x[j] = c->x[i] - dx;
        l->y[j] = c->y[i] - le_double(rec + 16);
        l->pen[j] = le32(rec + 24);
        l->lineType[j] = le32(rec + 28);
        l->length[j] = le_double(rec + 32);
        l->arrowLength[j] = le_double(rec + 48);
        l->side[j] = dx > 0 ? 1 : 7;
    }
    doc->text_point_count = k;
    return 0;
}

int text2d_read_header(FILE* stream, Document* doc, ProjfileReader* reader) {
    // Only the texts of a 190 file are read here, right after the count. A missing count section,
    // a count below 1 or another version returns 0 without setting the count.
    if (state(reader)->slots[kTagTextAnzahl].offset <= 0) return 0;
    const int n = projfile_read_int_section(stream, 0, kTagTextAnzahl, reader);
    if (n < 1 || text_version(stream, reader) != kColumnarVersion) return 0;
    set_text_count(doc, n);
    text2d_read_v190(stream, doc, n, reader);
    return KV_FAIL;
}

// Negative counts become 0 and are filled in either way. 0 is returned only when both sections
// have entries in the directory.
int text2d_read_old_counts(FILE* stream, int* fonts, int* texts, ProjfileReader* reader) {
    *fonts = std::max(projfile_read_int_section(stream, 0, kTagNeuLogfonts, reader), 0);
    *texts = std::max(projfile_read_int_section(stream, 0, kTagNeuTexts, reader), 0);
    const bool have = projfile_section_count(kTagNeuLogfonts, reader) >= 1 &&
                      projfile_section_count(kTagNeuTexts, reader) >= 1;
    return have ? 0 : KV_FAIL;
}

int text2d_read_table(FILE* stream, Document* doc, int old_format, ProjfileReader* reader) {
    if (old_format) {
        // Texts without a font section still come in, in the default font.
        int fonts = 0, texts = 0;
        text2d_read_old_counts(stream, &fonts, &texts, reader);
        return text2d_read_old_texts(stream, doc, fonts, texts, reader);
    }
    if (text_version(stream, reader) == kColumnarVersion) return 0;  // read with the header
    read_current(stream, doc, reader);
    // For the current layout, success means at least one text was read.
    return doc->text_count > 0 ? 0 : KV_FAIL;
}

int text2d_read_leaders(FILE* stream, Document* doc, int old_format, ProjfileReader* reader) {
    if (old_format) return text2d_read_old_leaders(stream, doc, reader);
    if (text_version(stream, reader) == kColumnarVersion) return 0;
    // For the current layout this returns 0 even when no leaders could be read.
    read_current_leaders(stream, doc, reader);
    return 0;
}

// =============================================================================
// Appending to the open Document
// =============================================================================

int text2d_remap_points(Document* doc, int n, int existing, int shift_owners, int part_id_offset,
                        int* serial_base, const Document& source) {
    const TextColumns* c = source.text_columns;
    int base = 0;
    // existing is clamped to 0..text_count.
    existing = std::clamp(existing, 0, std::max(doc->text_count, 0));
    // The appended serials are raised by the largest serial among the kept texts. Kept serials 4
    // and 9 give base 9, so source serial 2 becomes 11.
    for (int i = 1; i <= existing; ++i) base = std::max(base, text2d_serial(*doc, i));
    // The base is handed out even when nothing is appended, so text2d_append_points can shift
    // leader serials by the same base.
    if (serial_base) *serial_base = base;
    if (!c) return 0;
    // n is limited to the rows of the source block, which is its size minus slot 0.
    n = std::min(n, static_cast<int>(c->text.size()) - 1);
    if (n < 1) return 0;
    // Texts beyond `existing` give way to the appended ones.
    while (doc->text_count > existing) text2d_delete(doc, doc->text_count, 0);
    if (text2d_reserve(doc, n) != 0) return KV_FAIL;
    // The texts keep their serials moved by the base; creating them must not
    // use up serials of its own.
    const int counter = doc->text_serial_max;
    for (int j = 1; j <= n; ++j) {
        const int i = text2d_create(
            doc, c->text[j].c_str(), c->anchor[j], c->plane[j], c->ownerPoint[j], c->ownerPartId[j],
            c->x[j], c->y[j], c->width[j], c->angle[j], c->layer[j], c->pen[j], c->relativeSize[j],
            c->bold[j], c->italic[j], c->height[j], c->widthFactor[j], c->fontName[j].data());
        if (i < 0) return KV_FAIL;
        TextObject& t = doc->texts[i];
        t.serial = c->serial[j] + base;
        // Layers outside 1..256 become 1. Owner part ids are moved by part_id_offset only when
        // shift_owners is positive and the text has an owner.
        t.layer = c->layer[j] >= 1 && c->layer[j] <= 256 ? c->layer[j] : 1;
        if (shift_owners > 0 && c->ownerPartId[j] != 0)
            t.ownerPartId = c->ownerPartId[j] + part_id_offset;
    }
    doc->text_serial_max = counter;
    text2d_serial_refresh(doc);
    return 0;
}

int text2d_append_points(Document* doc, int k, int serial_base, int shift_owners,
                         const Document& source) {
    const LeaderColumns* l = source.leader_columns;
    if (k < 1 || !l) return 0;
    // k is limited to the rows the source block holds.
    k = std::min(k, static_cast<int>(l->textSerial.size()) - 1);
    // The Document's leader settings are loaded again before the leaders are added.
    ui2_read_leader_settings(nullptr, &doc->leader_settings);
    const int part_id_max = doc_part_id_max(*doc);
    for (int j = 1; j <= k; ++j) {
        const int i = text2d_point_grow(doc);
        // A failed grow returns KV_FAIL, and the leaders added so far stay.
        if (i < 0) return KV_FAIL;
        TextPoint& p = doc->text_points[i];
        p.textSerial = l->textSerial[j] + serial_base;
        // When shifted, part ids move by the largest part id in doc, not by an offset passed in.
        p.partId =
            shift_owners > 0 && l->partId[j] != 0 ? l->partId[j] + part_id_max : l->partId[j];
        p.pointNumber = l->pointNumber[j];
        p.x = l->x[j];
        p.y = l->y[j];
        p.pen = l->pen[j];
        p.lineType = l->lineType[j];
        p.length = l->length[j];
        p.side = l->side[j];
        p.arrowLength = l->arrowLength[j];
        p.selected = 0;
    }
    return 0;
}

// =============================================================================
// Writing
// =============================================================================

namespace {

// Runs of n values, one per function, the first as the whole section and the
// others appended to it; the sum of the write results.
template <class T>
int write_runs(FILE* stream, int tag, int type, int n,
               std::initializer_list<std::function<T(int)>> runs) {
    // One buffer is reused for every run. Functions index texts from 1 while the buffer starts at
    // 0, so with 11 functions the section holds 11 * n values in function order.
    std::vector<T> values(static_cast<size_t>(n));
    int sum = 0;
    bool first = true;
    for (const auto& value : runs) {
        for (int i = 1; i <= n; ++i) values[static_cast<size_t>(i - 1)] = value(i);
        sum += first ? projfile_write_section(stream, values.data(), n, type, tag)
                     : projfile_write_elements(stream, values.data(), n, type, tag);
        first = false;
    }
    return sum;
}

}  // namespace

// This writes the version-200 layout that read_current reads back. Without texts nothing at all is
// written, leaders included.
int text2d_write_sections(Document* doc, FILE* stream) {
    const int n = text2d_count(doc, -1);
    if (n < 1 || !doc->texts) return 0;
    const Document& d = *doc;
    int sum = 0;
    // The version section holds two values, the second 0.
    const int32_t version[2] = {kCurrentVersion, 0};
    sum += projfile_write_section(stream, version, 2, PROJFILE_INT32, kTagTextVersion);
    const int32_t count = n;
    sum += projfile_write_section(stream, &count, 1, PROJFILE_INT32, kTagTextAnzahl);
    sum += write_runs<int32_t>(
        stream, kTagTextInt, PROJFILE_INT32, n,
        {[&](int i) { return text2d_serial(d, i); }, [&](int i) { return text2d_anchor(d, i); },
         [&](int i) { return text2d_plane(d, i); },
         [&](int i) { return text2d_layer_or_current(doc, i); },
         [&](int i) { return text2d_pen(d, i); }, [&](int i) { return text2d_relative_size(d, i); },
         [&](int i) { return text2d_wide_text(doc, i); }, [&](int i) { return text2d_bold(d, i); },
         [&](int i) { return text2d_italic(d, i); },
         [&](int i) { return text2d_owner_point_number(d, i); },
         [&](int i) { return text2d_owner_key(d, i); }});
    sum += write_runs<double>(
        stream, kTagTextDouble, PROJFILE_DOUBLE, n,
        {[&](int i) { return d.texts[i].x; }, [&](int i) { return d.texts[i].y; },
         [&](int i) { return text2d_width(d, i); }, [&](int i) { return text2d_angle(d, i); },
         [&](int i) { return text2d_raw_height(d, i); },
         [&](int i) { return text2d_width_factor(d, i); }});

    std::vector<char> fonts(static_cast<size_t>(n) * kFontBytes, '\0');
    for (int i = 1; i <= n; ++i) {
        char name[kFontBytes];
        text2d_font_name(d, i, name);
        // The last byte is forced to zero before the name is converted.
        name[kFontBytes - 1] = '\0';
        text_to_codepage_field(name, codepage(), &fonts[static_cast<size_t>(i - 1) * kFontBytes],
                               kFontBytes);
    }
    const int font_rc = projfile_write_bytes_section(stream, fonts.data(), n, kFontBytes,
                                                     PROJFILE_CHAR, kTagTextTchar);
    // A failed font write returns KV_FAIL at once only when earlier writes also failed. Otherwise
    // its result is added to the sum.
    if (font_rc != 0 && sum != 0) return KV_FAIL;
    sum += font_rc;

    // The section is opened with the sum of the text lengths and then filled text by text.
    // read_current checks that this total matches exactly.
    int64_t total = 0;
    for (int i = 1; i <= n; ++i) total += text2d_wide_text(doc, i);
    sum += projfile_begin_section(stream, total, PROJFILE_WCHAR, kTagTextUnicode);
    for (int i = 1; i <= n; ++i) {
        const int len = text2d_wide_text(doc, i);
        if (len == 0) continue;
        const char16_t* wide = string_to_wide_static(text2d_text(d, i), -1);
        sum += wide ? projfile_write_elements(stream, wide, len, PROJFILE_WCHAR, kTagTextUnicode)
                    : KV_FAIL;
    }
    string_to_wide_static(nullptr, 0);

    // The leader count is written even when it is 0, so the reader finds the count section and
    // none_counted can confirm that the leader sections are empty.
    const int32_t k = text2d_point_count(doc, -1);
    sum += projfile_write_section(stream, &k, 1, PROJFILE_INT32, kTagLeaders1Int);
    if (k < 1 || !doc->text_points) return sum;
    sum += write_runs<int32_t>(stream, kTagLeadersInt, PROJFILE_INT32, k,
                               {[&](int j) { return text2d_point_serial(d, j); },
                                [&](int j) { return text2d_point_pen(d, j); },
                                [&](int j) { return text2d_point_linetype(d, j); },
                                [&](int j) { return text2d_point_side(d, j); },
                                [&](int j) { return text2d_point_number(d, j); },
                                [&](int j) { return text2d_point_text(d, j); }});
    sum += write_runs<double>(
        stream, kTagLeadersDouble, PROJFILE_DOUBLE, k,
        {[&](int j) { return d.text_points[j].x; }, [&](int j) { return d.text_points[j].y; },
         [&](int j) { return text2d_point_length(d, j); },
         [&](int j) { return text2d_point_arrow_length(d, j); }});
    return sum;
}
