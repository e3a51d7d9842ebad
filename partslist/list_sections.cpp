// Parts-list sections of the project container: the writer and the reader.
// The layout is documented in list_sections.h.
//
// The reader trusts no count of the file: L, every column count, their sum,
// every text length and the number of layer strings are checked against the
// section that holds their items before they size anything, so a damaged
// file allocates no more than it holds. Each section must hold exactly what
// its count says (the writer writes every one whole), and a count of none
// (or a missing count section) must find no list data in the file. A file
// that shows damage answers -1 with the damage recorded, naming the section:
// the project reader refuses it.
#include "partslist/list_sections.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/return_codes.h"
#include "foundation/text_codec.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"

namespace {

static_assert(kTagSlSpalteBreite == 362);

constexpr int kLayerBytes = 257;  // byte 0 and layers 1..256
constexpr int32_t kNoTopBit = 0x7FFFFFFF;

// =============================================================================
// Writing
// =============================================================================

// One section at a time, through the shared writer state; the first failed
// call makes every later one a no-op, so the caller checks once at the end.
class SectionWriter {
public:
    explicit SectionWriter(FILE* stream) : stream_(stream) {}
    bool ok() const { return ok_; }

    void ints(int tag, const std::vector<int32_t>& v) { whole(tag, PROJFILE_INT32, v); }
    void doubles(int tag, const std::vector<double>& v) { whole(tag, PROJFILE_DOUBLE, v); }
    void bytes(int tag, const std::vector<char>& v) { whole(tag, PROJFILE_CHAR, v); }
    // The lengths of the texts, then the text section with the non-empty ones.
    void texts(int length_tag, int text_tag, const std::vector<std::u16string>& texts) {
        std::vector<int32_t> lengths;
        lengths.reserve(texts.size());
        int64_t total = 0;
        for (const std::u16string& t : texts) {
            lengths.push_back(static_cast<int32_t>(t.size()));
            total += static_cast<int64_t>(t.size());
        }
        ints(length_tag, lengths);
        begin(text_tag, total, PROJFILE_WCHAR);
        for (const std::u16string& t : texts)
            if (ok_ && !t.empty())
                ok_ = projfile_write_elements(stream_, t.data(), static_cast<int64_t>(t.size()),
                                              PROJFILE_WCHAR, text_tag) == 0;
        end(text_tag, PROJFILE_WCHAR);
    }

private:
    template <class T>
    void whole(int tag, int type, const std::vector<T>& v) {
        begin(tag, static_cast<int64_t>(v.size()), type);
        if (ok_ && !v.empty())
            ok_ = projfile_write_elements(stream_, v.data(), static_cast<int64_t>(v.size()), type,
                                          tag) == 0;
        end(tag, type);
    }
    void begin(int tag, int64_t count, int type) {
        if (ok_) ok_ = projfile_begin_section(stream_, count, type, tag) == 0;
    }
    // The container takes the element count from the bytes written.
    void end(int tag, int type) {
        if (ok_) ok_ = projfile_end_section(stream_, type, tag) >= 0;
    }

    FILE* stream_;
    bool ok_ = true;
};

std::u16string wide(const char* utf8) {
    return text_utf8_to_utf16(utf8 ? std::string_view(utf8) : std::string_view());
}

int write_sections(FILE* stream, const Document& d) {
    const int L = pl_list_count(d);
    if (L < 1) return KV_OK;

    // The list fields, each field of every list in one run.
    std::vector<int32_t> ids, flags, column_counts, formats(2 * L), pens(4 * L), layer_exists;
    std::vector<std::u16string> names, texts(2 * L), fonts;
    std::vector<double> heights, paddings;
    std::vector<char> layers;
    int64_t C = 0;
    bool any_layers = false;
    for (int n = 1; n <= L; ++n) {
        const size_t i = static_cast<size_t>(n - 1);
        ids.push_back(pl_list_id(d, n));
        names.push_back(wide(pl_list_name(d, n)));
        flags.push_back(pl_list_flags(d, n, kNoTopBit));
        column_counts.push_back(pl_list_column_count(d, n));
        C += column_counts.back();
        texts[i] = wide(pl_list_head_text(d, n));
        texts[L + i] = wide(pl_list_foot_text(d, n));
        formats[i] = pl_list_head_format(d, n, kNoTopBit);
        formats[L + i] = pl_list_foot_format(d, n, kNoTopBit);
        pens[i] = pl_list_text_pen(d, n);
        pens[L + i] = pl_list_frame_pen(d, n);
        pens[2 * L + i] = pl_list_row_line_pen(d, n);
        pens[3 * L + i] = pl_list_totals_line_pen(d, n);
        fonts.push_back(wide(pl_list_font_name_for_viewport(d, n, 0, 0)));
        heights.push_back(pl_list_font_height(d, n));
        paddings.push_back(pl_list_cell_padding(d, n));
        const char* layer = pl_list_layer_string(d, n);
        layer_exists.push_back(layer ? 1 : 0);
        if (layer) {
            any_layers = true;
            layers.insert(layers.end(), layer, layer + kLayerBytes);
        }
    }

    // The column fields, column by column of every list.
    const auto c_count = static_cast<size_t>(C);
    std::vector<int32_t> col_ids, col_flags, types, kinds(3 * c_count), orders, filter_flags;
    std::vector<int32_t> title_formats(4 * c_count);
    std::vector<double> limits(2 * c_count), widths;
    std::vector<std::u16string> filters, titles(2 * c_count);
    size_t k = 0;
    for (int n = 1; n <= L; ++n) {
        for (int c = 1; c <= pl_list_column_count(d, n); ++c, ++k) {
            col_ids.push_back(pl_column_id(d, n, c));
            col_flags.push_back(pl_column_flags(d, n, c, kNoTopBit));
            types.push_back(pl_column_type(d, n, c));
            kinds[k] = pl_column_value_kind(d, n, c);
            kinds[c_count + k] = pl_column_decimals(d, n, c);
            kinds[2 * c_count + k] = pl_column_aggregate(d, n, c);
            orders.push_back(pl_column_sort_order(d, n, c));
            filter_flags.push_back(pl_column_filter_flag(d, n, c));
            limits[k] = pl_column_filter_low(d, n, c);
            limits[c_count + k] = pl_column_filter_high(d, n, c);
            filters.push_back(wide(pl_column_filter_text(d, n, c)));
            titles[k] = wide(pl_column_title(d, n, c));
            titles[c_count + k] = wide(pl_column_title2(d, n, c));
            title_formats[k] = pl_column_title_format(d, n, c, kNoTopBit);
            title_formats[c_count + k] = pl_column_title2_format(d, n, c, kNoTopBit);
            title_formats[2 * c_count + k] = pl_column_cell_format(d, n, c, kNoTopBit);
            title_formats[3 * c_count + k] = pl_column_extra_format(d, n, c, kNoTopBit);
            widths.push_back(pl_column_width(d, n, c));
        }
    }

    SectionWriter w(stream);
    w.ints(kTagSlAnzahlInt, {L});
    w.ints(kTagSlListePid, ids);
    w.texts(kTagSlListeNameLang, kTagSlListeName, names);
    w.ints(kTagSlListeFlags, flags);
    w.ints(kTagSlListeSpaltenzahl, column_counts);
    w.texts(kTagSlListeTextlang, kTagSlListeText, texts);
    w.ints(kTagSlListeTextflags, formats);
    w.ints(kTagSlListeStifte, pens);
    w.texts(kTagSlListeFontLang, kTagSlListeFont, fonts);
    w.doubles(kTagSlListeFontAscent, heights);
    w.doubles(kTagSlListeCellPad, paddings);
    if (any_layers) {
        w.ints(kTagSlListeLayExists, layer_exists);
        w.bytes(kTagSlListeLayer, layers);
    }
    w.ints(kTagSlSpaltePid, col_ids);
    w.ints(kTagSlSpalteFlags, col_flags);
    w.ints(kTagSlSpalteAttrId, types);
    w.ints(kTagSlSpalteTyp, kinds);
    w.ints(kTagSlSpalteSortOrder, orders);
    w.ints(kTagSlSpalteFilFlag, filter_flags);
    w.doubles(kTagSlSpalteFilLim, limits);
    w.texts(kTagSlSpalteFilTlang, kTagSlSpalteFilTtext, filters);
    w.texts(kTagSlSpalteTitelLang, kTagSlSpalteTitel, titles);
    w.ints(kTagSlSpalteTflags, title_formats);
    w.doubles(kTagSlSpalteBreite, widths);
    return w.ok() ? KV_OK : KV_FAIL;
}

}  // namespace

int pl_write_list_sections(FILE* stream, Document* doc) {
    if (!stream || !doc) return KV_FAIL;
    try {
        return write_sections(stream, *doc);
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
}

int pl_write_lists(FILE* stream, Document* doc) {
    if (!doc || pl_list_count(*doc) < 1) return KV_OK;
    return pl_write_list_sections(stream, doc);
}

// =============================================================================
// Reading
// =============================================================================

namespace {

class SectionReader {
public:
    SectionReader(FILE* stream, ProjfileReader* reader) : stream_(stream), r_(reader) {}

    // The n elements of a section into v; false, with the damage recorded,
    // when the section is missing, of another type, or holds another number
    // of elements. Nothing is sized before the count was found to fit.
    template <class T>
    bool run(int tag, int type, int64_t n, std::vector<T>& v) {
        v.clear();
        if (n < 0 || !projfile_elements_fit(r_, tag, type, n) ||
            projfile_elements_in_block(r_, tag, type) != n) {
            const bool there = r_->slots[tag].offset > 0 && r_->slots[tag].type == type;
            damaged(there ? ProjfileFailure::bad_count : ProjfileFailure::missing_section, tag);
            return false;
        }
        if (n == 0) return true;
        v.resize(static_cast<size_t>(n));
        if (projfile_read_section(stream_, v.data(), 0, n - 1, type, tag, r_) == 0) return true;
        projfile_table_damaged(r_, tag);
        return false;
    }

    // Records damage of the section; KV_FAIL.
    int damaged(ProjfileFailure what, int tag) {
        return projfile_fail(r_, KV_FAIL, what, tag, r_->slots[tag].offset);
    }

    // Texts: `count` lengths from the length section, then, when the text
    // section exists, the texts as UTF-8 (all empty when it does not). False
    // for a missing length section, a negative length, or a text section
    // holding fewer units than the lengths ask.
    bool texts(int length_tag, int text_tag, int64_t count, std::vector<std::string>& out) {
        std::vector<int32_t> lengths;
        if (!run(length_tag, PROJFILE_INT32, count, lengths)) return false;
        int64_t total = 0;
        for (int32_t n : lengths) {
            if (n < 0) {
                damaged(ProjfileFailure::bad_count, length_tag);
                return false;
            }
            total += n;
        }
        out.assign(static_cast<size_t>(count), std::string());
        // Texts left out: only when the lengths say there are none.
        if (r_->slots[text_tag].offset <= 0) {
            if (total == 0) return true;
            damaged(ProjfileFailure::missing_section, text_tag);
            return false;
        }
        std::vector<char16_t> units;
        if (!run(text_tag, PROJFILE_WCHAR, total, units)) return false;
        size_t at = 0;
        for (size_t i = 0; i < lengths.size(); ++i) {
            const auto n = static_cast<size_t>(lengths[i]);
            if (n == 0) continue;
            out[i] = text_utf16_to_utf8(std::u16string_view(units.data() + at, n));
            at += n;
        }
        return true;
    }

private:
    FILE* stream_;
    ProjfileReader* r_;
};

int read_sections(FILE* stream, Document* doc, ProjfileReader* r) {
    SectionReader in(stream, r);

    // No count, or a count of none: only when no list data is in the file.
    const auto no_lists = [&](ProjfileFailure what) {
        if (!projfile_any_data(r, {kTagSlListePid, kTagSlListeFlags, kTagSlListeSpaltenzahl,
                                   kTagSlSpaltePid, kTagSlSpalteAttrId}))
            return KV_OK;
        return projfile_fail(r, KV_FAIL, what, kTagSlAnzahlInt, r->slots[kTagSlAnzahlInt].offset);
    };
    if (r->slots[kTagSlAnzahlInt].offset <= 0) return no_lists(ProjfileFailure::missing_section);
    std::vector<int32_t> v;
    if (!in.run(kTagSlAnzahlInt, PROJFILE_INT32, 1, v)) return KV_FAIL;
    const int L = v[0];
    if (L < 0)
        return projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagSlAnzahlInt,
                             r->slots[kTagSlAnzahlInt].offset);
    if (L == 0) return no_lists(ProjfileFailure::bad_count);

    // The lists, with the ids of the file.
    std::vector<int32_t> ids;
    if (!in.run(kTagSlListePid, PROJFILE_INT32, L, ids)) return KV_FAIL;
    std::vector<int> index(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i) {
        const int n = pl_add_list(doc);
        if (n < 1) return projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, kTagSlListePid, -1);
        index[static_cast<size_t>(i)] = n;
        pl_set_list_id(doc, n, ids[static_cast<size_t>(i)]);
    }
    const auto list = [&](int i) { return index[static_cast<size_t>(i)]; };
    const auto at = [](const std::vector<int32_t>& run, int64_t k) {
        return run[static_cast<size_t>(k)];
    };

    std::vector<std::string> texts;
    if (!in.texts(kTagSlListeNameLang, kTagSlListeName, L, texts)) return KV_FAIL;
    for (int i = 0; i < L; ++i)
        if (!texts[static_cast<size_t>(i)].empty())
            pl_set_list_name(doc, list(i), texts[static_cast<size_t>(i)].c_str());

    if (!in.run(kTagSlListeFlags, PROJFILE_INT32, L, v)) return KV_FAIL;
    for (int i = 0; i < L; ++i) pl_set_list_flags(doc, list(i), at(v, i));

    std::vector<int32_t> column_counts;
    if (!in.run(kTagSlListeSpaltenzahl, PROJFILE_INT32, L, column_counts)) return KV_FAIL;

    if (!in.texts(kTagSlListeTextlang, kTagSlListeText, 2 * int64_t{L}, texts)) return KV_FAIL;
    for (int i = 0; i < L; ++i) {
        pl_set_list_head_text(doc, list(i), texts[static_cast<size_t>(i)].c_str());
        pl_set_list_foot_text(doc, list(i), texts[static_cast<size_t>(L + i)].c_str());
    }

    if (!in.run(kTagSlListeTextflags, PROJFILE_INT32, 2 * int64_t{L}, v)) return KV_FAIL;
    for (int i = 0; i < L; ++i) {
        pl_set_list_head_format(doc, list(i), at(v, i));
        pl_set_list_foot_format(doc, list(i), at(v, L + i));
    }
    if (!in.run(kTagSlListeStifte, PROJFILE_INT32, 4 * int64_t{L}, v)) return KV_FAIL;
    for (int i = 0; i < L; ++i) {
        pl_set_list_text_pen(doc, list(i), at(v, i));
        pl_set_list_frame_pen(doc, list(i), at(v, L + i));
        pl_set_list_row_line_pen(doc, list(i), at(v, 2 * int64_t{L} + i));
        pl_set_list_totals_line_pen(doc, list(i), at(v, 3 * int64_t{L} + i));
    }
    // A name too long for the font field leaves the list without one.
    if (!in.texts(kTagSlListeFontLang, kTagSlListeFont, L, texts)) return KV_FAIL;
    for (int i = 0; i < L; ++i)
        pl_set_list_font_name(doc, list(i), texts[static_cast<size_t>(i)].c_str());

    std::vector<double> d;
    if (!in.run(kTagSlListeFontAscent, PROJFILE_DOUBLE, L, d)) return KV_FAIL;
    for (int i = 0; i < L; ++i) pl_set_list_font_height(doc, list(i), d[static_cast<size_t>(i)]);
    if (!in.run(kTagSlListeCellPad, PROJFILE_DOUBLE, L, d)) return KV_FAIL;
    for (int i = 0; i < L; ++i) pl_set_list_cell_padding(doc, list(i), d[static_cast<size_t>(i)]);

    // Layer strings, only when the file says which lists have one.
    if (r->slots[kTagSlListeLayExists].offset <= 0 && projfile_any_data(r, {kTagSlListeLayer}))
        return projfile_fail(r, KV_FAIL, ProjfileFailure::missing_section, kTagSlListeLayExists, 0);
    if (r->slots[kTagSlListeLayExists].offset > 0) {
        if (!in.run(kTagSlListeLayExists, PROJFILE_INT32, L, v)) return KV_FAIL;
        int64_t with_layers = 0;
        for (int32_t e : v)
            if (e != 0) ++with_layers;
        std::vector<char> layers;
        if (!in.run(kTagSlListeLayer, PROJFILE_CHAR, with_layers * kLayerBytes, layers))
            return KV_FAIL;
        size_t from = 0;
        for (int i = 0; i < L; ++i) {
            if (at(v, i) == 0) continue;
            pl_set_list_layer_string(doc, list(i), layers.data() + from);
            from += kLayerBytes;
        }
    }

    // The columns: their number must stand in the column sections, and lists
    // without any column end here.
    int64_t C = 0;
    for (int32_t c : column_counts) {
        if (c < 0) return in.damaged(ProjfileFailure::bad_count, kTagSlListeSpaltenzahl);
        C += c;
    }
    if (C < 1) {
        if (!projfile_any_data(r, {kTagSlSpaltePid, kTagSlSpalteAttrId})) return KV_OK;
        return in.damaged(ProjfileFailure::bad_count, kTagSlListeSpaltenzahl);
    }
    if (!projfile_elements_fit(r, kTagSlSpaltePid, PROJFILE_INT32, C) ||
        projfile_elements_in_block(r, kTagSlSpaltePid, PROJFILE_INT32) != C)
        return in.damaged(ProjfileFailure::bad_count, kTagSlListeSpaltenzahl);
    std::vector<int> col_list;  // the list index of each column, in file order
    std::vector<int> col_index;
    col_list.reserve(static_cast<size_t>(C));
    col_index.reserve(static_cast<size_t>(C));
    for (int i = 0; i < L; ++i) {
        for (int32_t c = 0; c < column_counts[static_cast<size_t>(i)]; ++c) {
            const int k = pl_add_column(doc, list(i));
            if (k < 1)
                return projfile_fail(r, KV_FAIL, ProjfileFailure::no_memory, kTagSlSpaltePid, -1);
            col_list.push_back(list(i));
            col_index.push_back(k);
        }
    }
    const auto each = [&](auto&& f) {
        for (int64_t k = 0; k < C; ++k)
            f(col_list[static_cast<size_t>(k)], col_index[static_cast<size_t>(k)], k);
    };

    if (!in.run(kTagSlSpaltePid, PROJFILE_INT32, C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) { pl_set_column_id(doc, n, c, at(v, k)); });
    if (!in.run(kTagSlSpalteFlags, PROJFILE_INT32, C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) { pl_set_column_flags(doc, n, c, at(v, k)); });
    // The type brings its caption and defaults; what the file holds follows.
    if (!in.run(kTagSlSpalteAttrId, PROJFILE_INT32, C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) { pl_set_column_type(doc, n, c, at(v, k), 1); });
    if (!in.run(kTagSlSpalteTyp, PROJFILE_INT32, 3 * C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        pl_set_column_value_kind(doc, n, c, at(v, k));
        pl_set_column_decimals(doc, n, c, at(v, C + k));
        pl_set_column_aggregate(doc, n, c, at(v, 2 * C + k));
    });
    if (!in.run(kTagSlSpalteSortOrder, PROJFILE_INT32, C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) { pl_set_column_sort_order(doc, n, c, at(v, k)); });
    if (!in.run(kTagSlSpalteFilFlag, PROJFILE_INT32, C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) { pl_set_column_filter_flag(doc, n, c, at(v, k)); });
    if (!in.run(kTagSlSpalteFilLim, PROJFILE_DOUBLE, 2 * C, d)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        pl_set_column_filter_low(doc, n, c, d[static_cast<size_t>(k)]);
        pl_set_column_filter_high(doc, n, c, d[static_cast<size_t>(C + k)]);
    });
    if (!in.texts(kTagSlSpalteFilTlang, kTagSlSpalteFilTtext, C, texts)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        pl_set_column_filter_text(doc, n, c, texts[static_cast<size_t>(k)].c_str());
    });
    // Only a stored title replaces the type's caption.
    if (!in.texts(kTagSlSpalteTitelLang, kTagSlSpalteTitel, 2 * C, texts)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        const std::string& title = texts[static_cast<size_t>(k)];
        const std::string& title2 = texts[static_cast<size_t>(C + k)];
        if (!title.empty()) pl_set_column_title(doc, n, c, title.c_str());
        if (!title2.empty()) pl_set_column_title2(doc, n, c, title2.c_str());
    });
    if (!in.run(kTagSlSpalteTflags, PROJFILE_INT32, 4 * C, v)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        pl_set_column_title_format(doc, n, c, at(v, k));
        pl_set_column_title2_format(doc, n, c, at(v, C + k));
        pl_set_column_cell_format(doc, n, c, at(v, 2 * C + k));
        pl_set_column_extra_format(doc, n, c, at(v, 3 * C + k));
    });
    if (!in.run(kTagSlSpalteBreite, PROJFILE_DOUBLE, C, d)) return KV_FAIL;
    each([&](int n, int c, int64_t k) {
        pl_set_column_width(doc, n, c, d[static_cast<size_t>(k)]);
    });
    return KV_OK;
}

}  // namespace

int pl_read_list_sections(FILE* stream, Document* doc, ProjfileReader* reader) {
    if (!stream || !doc) return KV_FAIL;
    try {
        return read_sections(stream, doc, reader ? reader : projfile_shared_state());
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
}

int pl_read_lists(FILE* stream, Document* doc, ProjfileReader* reader) {
    return pl_read_list_sections(stream, doc, reader) == 0 ? KV_OK : KV_FAIL;
}

// Lists read keep their ids: the counters follow the largest ids in use.
void pl_update_max_ids(Document* doc) {
    pl_max_list_id(doc);
    pl_max_column_id(doc);
}
