// Associative section and symbol object sections, and the text version.
// The section table is stored column by column (one value per section,
// section 1 first); the symbol objects as runs of ints, doubles and text
// rows, symbol by symbol.
#include "projectfile/assoc_section_sections.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "foundation/return_codes.h"
#include "model/attribute_columns.h"
#include "model/section_record.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/services_used.h"
#include "projectfile/text_rows.h"

namespace {

// Reads and writes the document's associative section table and its symbol objects as project-file
// sections, and reads the text version. For sections, a count comes first, then column runs whose
// stored order is fixed by the field-accessor tables below, so the reader and the writer walk the
// same lists. On reading, the 17-column integer run is required. A readable first column of INT1
// marks the current format (result 2), which adds INT2 and the later runs; without it the old
// format is converted from part numbers. The first section that failed is kept in g_failed_section
// for projfile_sections_assoc_failure. Symbols are stored as a key of four counts followed by runs
// of ints, doubles, text rows and colours.
constexpr int kSymbolRow = 256;
// Row widths come from the field sizes: names use the size of Section::name, and label fonts,
// titles and the dimension font use the size of labelFont.
constexpr int kNameRow = static_cast<int>(sizeof(Section::name));
constexpr int kTextRow = static_cast<int>(sizeof(Section::labelFont));
constexpr int kReservedDoubles = 9;

using IntField = int32_t& (*)(Section&);
using DoubleField = double& (*)(Section&);

// ASS_SCHNITT_INT, in stored order.
constexpr IntField kIntColumns[] = {
    [](Section& s) -> int32_t& { return s.markerLineType; },
    [](Section& s) -> int32_t& { return s.markerPen; },
    [](Section& s) -> int32_t& { return s.markerStyle; },
    [](Section& s) -> int32_t& { return s.interrupted; },
    [](Section& s) -> int32_t& { return s.showHiddenEdges; },
    [](Section& s) -> int32_t& { return s.hiddenLineType; },
    [](Section& s) -> int32_t& { return s.hiddenPen; },
    [](Section& s) -> int32_t& { return s.layer; },
    [](Section& s) -> int32_t& { return s.type; },
    [](Section& s) -> int32_t& { return s.projectionPlane; },
    [](Section& s) -> int32_t& { return s.legacyPartIndex; },
    [](Section& s) -> int32_t& { return s.hatchType; },
    [](Section& s) -> int32_t& { return s.hatchLineType; },
    [](Section& s) -> int32_t& { return s.hatchPen; },
    [](Section& s) -> int32_t& { return s.autoDimension; },
    [](Section& s) -> int32_t& { return s.frozen; },
    [](Section& s) -> int32_t& { return s.withView; },
};
// Index of legacyPartIndex in kIntColumns (0-based position 10). The writer stores 0 in this
// column.
constexpr size_t kLegacyColumn = 10;

// ASS_SCHNITT_INT1's 16 columns before the list counts.
constexpr IntField kInt1Columns[] = {
    [](Section& s) -> int32_t& { return s.partId; },
    [](Section& s) -> int32_t& { return s.objectUnits; },
    [](Section& s) -> int32_t& { return s.ownLayer; },
    [](Section& s) -> int32_t& { return s.labelBold; },
    [](Section& s) -> int32_t& { return s.labelItalic; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.decimals; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.text_pen; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.line_pen; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.extension_pen; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.terminator_pen; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.extension_kind; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.terminator_kind; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.position; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.length_offset_kind; },
    [](Section& s) -> int32_t& { return s.dimensionStyle.architectural; },
    [](Section& s) -> int32_t& { return s.number; },
};

// ASS_SCHNITT_DOUB, in stored order; null for a reserved column.
constexpr DoubleField kDoubColumns[] = {
    [](Section& s) -> double& { return s.reserveValue; },
    [](Section& s) -> double& { return s.overhangStart; },
    [](Section& s) -> double& { return s.overhangEnd; },
    [](Section& s) -> double& { return s.strokeLength; },
    [](Section& s) -> double& { return s.labelHeight; },
    [](Section& s) -> double& { return s.labelWidthRatio; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](Section& s) -> double& { return s.cutPosition; },
    [](Section& s) -> double& { return s.placementOffset[0]; },
    [](Section& s) -> double& { return s.placementOffset[1]; },
    [](Section& s) -> double& { return s.placementOffset[2]; },
    [](Section& s) -> double& { return s.hatchAngle; },
    [](Section& s) -> double& { return s.hatchSpacing; },
    [](Section& s) -> double& { return s.labelOffsetX; },
    [](Section& s) -> double& { return s.labelOffsetY; },
};
// 23 columns, which is the 23 * S doubles written to ASS_SCHNITT_DOUB.
static_assert(std::size(kDoubColumns) == 15 + 8);

// ASS_SCHNITT_DOUBLE1: the section's dimension style, a reserved column fourth.
constexpr DoubleField kDouble1Columns[] = {
    [](Section& s) -> double& { return s.dimensionStyle.text_height; },
    [](Section& s) -> double& { return s.dimensionStyle.text_bzuh; },
    [](Section& s) -> double& { return s.dimensionStyle.text_distance; },
    nullptr,
    [](Section& s) -> double& { return s.dimensionStyle.terminator_size; },
    [](Section& s) -> double& { return s.dimensionStyle.length_offset; },
};

// The seven columns that end ASS_SCHNITT_DOUBLE2.
constexpr DoubleField kDouble2Columns[] = {
    [](Section& s) -> double& { return s.rotationAngle; },
    [](Section& s) -> double& { return s.rotationCentre[0]; },
    [](Section& s) -> double& { return s.rotationCentre[1]; },
    [](Section& s) -> double& { return s.rotationCentre[2]; },
    [](Section& s) -> double& { return s.rotationAxis[0]; },
    [](Section& s) -> double& { return s.rotationAxis[1]; },
    [](Section& s) -> double& { return s.rotationAxis[2]; },
};

// Element (row, column) of the 3 x 3 rotation in the transform record.
double& rotation(Section& s, int row, int column) {
    // Callers pass rows and columns 1..3, so indices 3 * row + column from 4 through 12 are used.
    return s.placementTransform.m3[3 * row + column];
}

bool present(int tag, const ProjfileReader* r) {
    // A tag counts as present when its reader slot has a nonzero type.
    return r->slots[tag].type != 0;
}

// Reads the next n elements of a section begun with a seek.
template <class T>
bool next(FILE* stream, std::vector<T>& v, int64_t n, int type, int tag, ProjfileReader* r) {
    // For n below 1 nothing is read and v keeps its earlier contents.
    if (n < 1) return true;
    try {
        // A failed allocation is returned as false instead of propagating the exception.
        v.assign(static_cast<size_t>(n), T{});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return projfile_read_elements(stream, v.data(), 0, n - 1, type, tag, r) == 0;
}

// The first section of the table that could not be read in the last run of
// the reader; null when everything was read.
const char* g_failed_section = nullptr;

void note_failed(const char* name) {
    // Only the first failure is kept. The reader clears it at the start of each run.
    if (!g_failed_section) g_failed_section = name;
}

bool seek(FILE* stream, int tag, ProjfileReader* r) {
    return projfile_seek_section(stream, tag, r) == 0;
}

// A row is taken only when its terminator lies inside it: a row that fills
// its field whole comes back empty.
void take_row(const char* row, int width, char* field, int field_size) {
    // The terminator is searched for only within the row's width, so a neighbouring row is never
    // read.
    if (std::memchr(row, 0, static_cast<size_t>(width)) == nullptr) {
        std::memset(field, 0, static_cast<size_t>(field_size));
        return;
    }
    projfile_text_from_row(row, width, field, field_size);
}

template <class Fields>
void put_ints(const std::vector<int32_t>& v, int S, Document* doc, const Fields& fields) {
    size_t c = 0;
    for (IntField f : fields) {
        for (int i = 1; i <= S; ++i)
            f(doc->sections[i]) = v[c * static_cast<size_t>(S) + static_cast<size_t>(i - 1)];
        ++c;
    }
}

// Reads ASS_SCHNITT_INT1 from its second column on (the first was read);
// the lists of the sections whose count is 0 or more. 0 failures or 1.
int read_int1_rest(FILE* stream, Document* doc, int S, ProjfileReader* r) {
    std::vector<int32_t> v;
    // 16 * S values: the 15 remaining columns plus one count per section. The partId column was
    // read by the caller.
    if (!next(stream, v, 16 * int64_t{S}, PROJFILE_INT32, kTagAssSchnittInt1, r)) {
        note_failed("ASS_SCHNITT_INT1");
        return 1;
    }
    // c starts at 1 to skip partId. Because v begins at column 1, column c sits at (c - 1) * S.
    for (size_t c = 1; c < std::size(kInt1Columns); ++c)
        for (int i = 1; i <= S; ++i)
            kInt1Columns[c](doc->sections[i]) =
                v[(c - 1) * static_cast<size_t>(S) + static_cast<size_t>(i - 1)];
    // The counts follow the 15 columns just placed.
    int64_t listed = 0;
    for (int i = 1; i <= S; ++i) {
        // Example with S = 2: the counts are v[30] and v[31].
        const int n = v[15 * static_cast<size_t>(S) + static_cast<size_t>(i - 1)];
        doc->sections[i].inputCount = n;
        // Negative counts add nothing to the list length, and such sections get no list below.
        if (n > 0) listed += n;
    }
    std::vector<int32_t> ids;
    // Counts that the section cannot hold are damage: no list is made of them.
    const bool fits =
        projfile_count_fits(r, kTagAssSchnittInt1, PROJFILE_INT32, 17 * int64_t{S} + listed);
    if (!fits || !next(stream, ids, listed, PROJFILE_INT32, kTagAssSchnittInt1, r)) {
        // Counts are zeroed so that no section claims a list that was not read.
        for (int i = 1; i <= S; ++i) doc->sections[i].inputCount = 0;
        note_failed("ASS_SCHNITT_INT1");
        return 1;
    }
    size_t at = 0;
    for (int i = 1; i <= S; ++i) {
        Section& s = doc->sections[i];
        if (s.inputCount < 0) continue;
        s.inputIds =
            static_cast<int*>(std::calloc(static_cast<size_t>(s.inputCount) + 1, sizeof(int)));
        if (!s.inputIds) {
            s.inputCount = 0;
            // Sections before this one keep the lists they already received.
            note_failed("ASS_SCHNITT_INT1");
            return 1;
        }
        // at runs on across sections, which follows the order in which the writer appends each
        // section's ids.
        for (int k = 1; k <= s.inputCount; ++k) s.inputIds[k] = ids[at++];
    }
    return 0;
}

// The doubles and texts every format has. 0 failures or 1 (the rest of
// these runs skipped).
int read_doubles_and_texts(FILE* stream, Document* doc, int S, ProjfileReader* r) {
    const size_t n = static_cast<size_t>(S);
    if (!seek(stream, kTagAssSchnittDoub, r)) {
        note_failed("ASS_SCHNITT_DOUB");
        return 1;
    }
    std::vector<double> column;
    // Every column is read, including reserved (null) ones, so the following column starts at the
    // right element. A reserved column's values are then dropped.
    for (DoubleField f : kDoubColumns) {
        if (!next(stream, column, S, PROJFILE_DOUBLE, kTagAssSchnittDoub, r)) {
            note_failed("ASS_SCHNITT_DOUB");
            return 1;
        }
        if (f)
            for (int i = 1; i <= S; ++i) f(doc->sections[i]) = column[static_cast<size_t>(i - 1)];
    }
    if (!seek(stream, kTagAssSchnittTchar, r)) {
        note_failed("ASS_SCHNITT_TCHAR");
        return 1;
    }
    std::vector<char> rows;
    struct Run {
        int width;
        char* (*field)(Section&);
        int size;
    };
    // Three runs of S rows each: names, then label fonts, then titles. This matches the writer's
    // buffer layout.
    const Run runs[] = {{kNameRow, [](Section& s) -> char* { return s.name; }, kNameRow},
                        {kTextRow, [](Section& s) -> char* { return s.labelFont; }, kTextRow},
                        {kTextRow, [](Section& s) -> char* { return s.title; }, kTextRow}};
    for (const Run& run : runs) {
        if (!next(stream, rows, static_cast<int64_t>(n) * run.width, PROJFILE_CHAR,
                  kTagAssSchnittTchar, r)) {
            note_failed("ASS_SCHNITT_TCHAR");
            return 1;
        }
        for (int i = 1; i <= S; ++i)
            take_row(&rows[static_cast<size_t>(i - 1) * run.width], run.width,
                     run.field(doc->sections[i]), run.size);
    }
    return 0;
}

// The runs of the current format after the texts; the number of failed runs.
int read_current_runs(FILE* stream, Document* doc, int S, ProjfileReader* r) {
    int failed_runs = 0;
    std::vector<double> column;
    // Once ok is false, the remaining next calls are skipped. The whole run then counts as one
    // failure.
    bool ok = seek(stream, kTagAssSchnittDouble1, r);
    for (DoubleField f : kDouble1Columns) {
        ok = ok && next(stream, column, S, PROJFILE_DOUBLE, kTagAssSchnittDouble1, r);
        if (ok && f)
            for (int i = 1; i <= S; ++i) f(doc->sections[i]) = column[static_cast<size_t>(i - 1)];
    }
    if (!ok) {
        ++failed_runs;
        note_failed("ASS_SCHNITT_DOUBLE1");
    }

    // Each of the four runs below starts with its own seek, so a failure in one is counted and the
    // later runs are still tried.
    std::vector<char> rows;
    if (seek(stream, kTagAssSchnittTchar1, r) &&
        next(stream, rows, int64_t{S} * kTextRow, PROJFILE_CHAR, kTagAssSchnittTchar1, r)) {
        for (int i = 1; i <= S; ++i) {
            Section& s = doc->sections[i];
            // The style's font field is wider than its row: the row's own width
            // limits the text.
            take_row(&rows[static_cast<size_t>(i - 1) * kTextRow], kTextRow,
                     s.dimensionStyle.font_name, kTextRow);
        }
    } else {
        ++failed_runs;
        note_failed("ASS_SCHNITT_TCHAR1");
    }

    std::vector<int32_t> fixed;
    if (seek(stream, kTagAssSchnittInt3, r) &&
        next(stream, fixed, S, PROJFILE_INT32, kTagAssSchnittInt3, r)) {
        for (int i = 1; i <= S; ++i)
            doc->sections[i].placementFixed = fixed[static_cast<size_t>(i - 1)];
    } else {
        ++failed_runs;
        note_failed("ASS_SCHNITT_INT3");
    }

    // ASS_SCHNITT_DOUBLE2 holds 3 * S translations stored section by section, then 9 * S rotation
    // values, then seven columns of S. That is 19 values per section.
    ok = seek(stream, kTagAssSchnittDouble2, r) &&
         next(stream, column, 3 * int64_t{S}, PROJFILE_DOUBLE, kTagAssSchnittDouble2, r);
    if (ok)
        for (int i = 1; i <= S; ++i)
            for (int k = 0; k < 3; ++k)
                doc->sections[i].placementTranslation[k + 1] =
                    column[3 * static_cast<size_t>(i - 1) + k];
    ok = ok && next(stream, column, 9 * int64_t{S}, PROJFILE_DOUBLE, kTagAssSchnittDouble2, r);
    if (ok)
        for (int i = 1; i <= S; ++i)
            for (int k = 0; k < 9; ++k)
                rotation(doc->sections[i], 1 + k / 3, 1 + k % 3) =
                    column[9 * static_cast<size_t>(i - 1) + k];
    for (DoubleField f : kDouble2Columns) {
        ok = ok && next(stream, column, S, PROJFILE_DOUBLE, kTagAssSchnittDouble2, r);
        if (ok)
            for (int i = 1; i <= S; ++i) f(doc->sections[i]) = column[static_cast<size_t>(i - 1)];
    }
    if (!ok) {
        ++failed_runs;
        note_failed("ASS_SCHNITT_DOUBLE2");
    }
    return failed_runs;
}

// A file of the old format names each section's part by its number and
// cuts every part.
void convert_old_sections(Document* doc, int S) {
    // A negative part count is treated as no parts.
    const int M = std::max(doc->parts.count, 0);
    for (int i = 1; i <= S; ++i) {
        Section& s = doc->sections[i];
        const int legacy = s.legacyPartIndex;
        // Old files name the part by its 1-based index, which is mapped to the part's persistent
        // id. An index outside 1..M gives 0.
        s.partId = legacy >= 1 && legacy <= M ? doc_part_id(*doc, legacy) : 0;
        std::free(s.inputIds);
        // Any earlier list is replaced by one holding every part's id. If the allocation fails,
        // the count becomes 0.
        s.inputIds = static_cast<int*>(std::calloc(static_cast<size_t>(M) + 1, sizeof(int)));
        s.inputCount = s.inputIds ? M : 0;
        for (int p = 1; s.inputIds && p <= M; ++p) s.inputIds[p] = doc_part_id(*doc, p);
    }
}

}  // namespace

int projfile_read_sections_assoc(FILE* stream, Document* doc, ProjfileReader* reader) {
    // A null reader falls back to the shared reader state.
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    g_failed_section = nullptr;
    // The count is set to 0 before anything is read, so every early failure leaves it at 0.
    section_count(doc, 0);
    // A file without a count section fails without naming a failed section.
    if (!present(kTagAssSchnittAnz, r)) return KV_FAIL;
    const int S = projfile_read_int_section(stream, 0, kTagAssSchnittAnz, r);
    // A count the integer run cannot hold is damage, not a table to allocate.
    if (S < 0 ||
        (S > 0 && !projfile_count_fits(r, kTagAssSchnittInt, PROJFILE_INT32, 17 * int64_t{S}))) {
        note_failed("ASS_SCHNITT_ANZ");
        return KV_FAIL;
    }
    section_count(doc, S);
    if (doc_alloc_sections(doc) != 0) return KV_FAIL;
    // An empty table is complete once allocated.
    if (S == 0) return KV_OK;

    std::vector<int32_t> ints;
    if (!seek(stream, kTagAssSchnittInt, r) ||
        !next(stream, ints, 17 * int64_t{S}, PROJFILE_INT32, kTagAssSchnittInt, r)) {
        note_failed("ASS_SCHNITT_INT");
        return KV_FAIL;
    }
    put_ints(ints, S, doc, kIntColumns);
    for (int i = 1; i <= S; ++i) {
        // Sections are numbered by position. In the current format this is overwritten by INT1's
        // number column, and partId stays 0 unless INT1 gives it.
        doc->sections[i].number = i;
        doc->sections[i].partId = 0;
    }

    int result = 0;
    int failed = 0;
    // If INT1's first column cannot be sought or read, no failure is counted and the table is
    // taken as the old format.
    if (seek(stream, kTagAssSchnittInt1, r) &&
        next(stream, ints, S, PROJFILE_INT32, kTagAssSchnittInt1, r)) {
        result = 2;
        for (int i = 1; i <= S; ++i) doc->sections[i].partId = ints[static_cast<size_t>(i - 1)];
        failed += read_int1_rest(stream, doc, S, r);
    }
    // INT2 is required in the current format and read whenever present. A failure is counted
    // either way.
    if (present(kTagAssSchnittInt2, r) || result == 2) {
        if (seek(stream, kTagAssSchnittInt2, r) &&
            next(stream, ints, S, PROJFILE_INT32, kTagAssSchnittInt2, r))
            for (int i = 1; i <= S; ++i)
                doc->sections[i].quarterTurns = ints[static_cast<size_t>(i - 1)];
        else {
            ++failed;
            note_failed("ASS_SCHNITT_INT2");
        }
    }
    const int text_failures = read_doubles_and_texts(stream, doc, S, r);
    failed += text_failures;
    // The current-format runs are read only when the doubles and texts succeeded.
    if (text_failures == 0 && result == 2) failed += read_current_runs(stream, doc, S, r);
    // On failure, whatever was already placed stays in the document, and old-format conversion is
    // not done.
    if (failed > 0) return KV_FAIL;
    // Old-format tables get their part ids and input lists rebuilt. The result is 0 for the old
    // format and 2 for the current one.
    if (result == 0) convert_old_sections(doc, S);
    return result;
}

const char* projfile_sections_assoc_failure() {
    return g_failed_section;
}

int projfile_write_sections_assoc(Document* doc, FILE* stream, int64_t /*generated*/) {
    // A document without a section table writes a count of 0. A negative count is clamped to 0.
    const int S = doc->sections ? std::max(section_count(doc, -1), 0) : 0;
    const int32_t anz = S;
    if (projfile_write_section(stream, &anz, 1, PROJFILE_INT32, kTagAssSchnittAnz) != 0)
        return KV_FAIL;
    // An empty table writes only the count section.
    if (S == 0) return KV_OK;
    const size_t n = static_cast<size_t>(S);
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> rows;
    try {
        ints.reserve(17 * n);
        // The part number of the old format is never written: the owner's
        // persistent id stands in the next run.
        for (size_t c = 0; c < std::size(kIntColumns); ++c)
            for (int i = 1; i <= S; ++i)
                ints.push_back(c == kLegacyColumn ? 0 : kIntColumns[c](doc->sections[i]));
        if (projfile_write_section(stream, ints.data(), 17 * int64_t{S}, PROJFILE_INT32,
                                   kTagAssSchnittInt) != 0)
            return KV_FAIL;

        ints.clear();
        for (IntField f : kInt1Columns)
            for (int i = 1; i <= S; ++i) ints.push_back(f(doc->sections[i]));
        // The count column follows the 16 columns, and all sections' id lists follow the counts.
        // This is the layout read_int1_rest expects.
        for (int i = 1; i <= S; ++i) ints.push_back(doc->sections[i].inputCount);
        for (int i = 1; i <= S; ++i) {
            const Section& s = doc->sections[i];
            for (int k = 1; s.inputIds && k <= s.inputCount; ++k) ints.push_back(s.inputIds[k]);
        }
        if (projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                                   PROJFILE_INT32, kTagAssSchnittInt1) != 0)
            return KV_FAIL;

        ints.clear();
        for (int i = 1; i <= S; ++i) ints.push_back(doc->sections[i].quarterTurns);
        if (projfile_write_section(stream, ints.data(), S, PROJFILE_INT32, kTagAssSchnittInt2) != 0)
            return KV_FAIL;

        for (DoubleField f : kDoubColumns)
            for (int i = 1; i <= S; ++i) doubles.push_back(f ? f(doc->sections[i]) : 0.0);
        if (projfile_write_section(stream, doubles.data(), 23 * int64_t{S}, PROJFILE_DOUBLE,
                                   kTagAssSchnittDoub) != 0)
            return KV_FAIL;

        // The buffer holds S name rows, then S label-font rows, then S title rows. Example with S
        // = 2: section 2's title starts at 2 * (kNameRow + kTextRow) + kTextRow.
        rows.assign(n * (kNameRow + 2 * kTextRow), '\0');
        for (int i = 1; i <= S; ++i) {
            const size_t k = static_cast<size_t>(i - 1);
            projfile_text_to_row(doc->sections[i].name, &rows[k * kNameRow], kNameRow);
            projfile_text_to_row(doc->sections[i].labelFont, &rows[n * kNameRow + k * kTextRow],
                                 kTextRow);
            projfile_text_to_row(doc->sections[i].title,
                                 &rows[n * (kNameRow + kTextRow) + k * kTextRow], kTextRow);
        }
        // Both writes go to the same TCHAR tag: S rows of name width, then 2 * S rows of text
        // width.
        if (projfile_write_bytes_section(stream, rows.data(), S, kNameRow, PROJFILE_CHAR,
                                         kTagAssSchnittTchar) != 0 ||
            projfile_write_records(stream, rows.data() + n * kNameRow, 2 * int64_t{S}, kTextRow,
                                   PROJFILE_CHAR, kTagAssSchnittTchar) != 0)
            return KV_FAIL;

        // The current-format runs add up their return codes, so all four are written even after
        // one fails. Any nonzero sum gives KV_FAIL.
        int sum = 0;
        doubles.clear();
        for (DoubleField f : kDouble1Columns)
            for (int i = 1; i <= S; ++i) doubles.push_back(f ? f(doc->sections[i]) : 0.0);
        sum += projfile_write_section(stream, doubles.data(), 6 * int64_t{S}, PROJFILE_DOUBLE,
                                      kTagAssSchnittDouble1);

        rows.assign(n * kTextRow, '\0');
        for (int i = 1; i <= S; ++i)
            projfile_text_to_row(doc->sections[i].dimensionStyle.font_name,
                                 &rows[static_cast<size_t>(i - 1) * kTextRow], kTextRow);
        sum += projfile_write_bytes_section(stream, rows.data(), S, kTextRow, PROJFILE_CHAR,
                                            kTagAssSchnittTchar1);

        ints.clear();
        for (int i = 1; i <= S; ++i) ints.push_back(doc->sections[i].placementFixed);
        sum += projfile_write_section(stream, ints.data(), S, PROJFILE_INT32, kTagAssSchnittInt3);

        doubles.clear();
        // Translations are written section by section, then rotations row by row, then the seven
        // columns. This is 19 * S values, the layout read_current_runs expects.
        for (int i = 1; i <= S; ++i)
            for (int k = 1; k <= 3; ++k)
                doubles.push_back(doc->sections[i].placementTranslation[k]);
        for (int i = 1; i <= S; ++i)
            for (int k = 0; k < 9; ++k)
                doubles.push_back(rotation(doc->sections[i], 1 + k / 3, 1 + k % 3));
        for (DoubleField f : kDouble2Columns)
            for (int i = 1; i <= S; ++i) doubles.push_back(f(doc->sections[i]));
        sum += projfile_write_section(stream, doubles.data(), 19 * int64_t{S}, PROJFILE_DOUBLE,
                                      kTagAssSchnittDouble2);
        return sum != 0 ? KV_FAIL : KV_OK;
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
}

int projfile_read_symbols(FILE* stream, Document* doc, ProjfileReader* reader) {
    ProjfileReader* r = reader ? reader : projfile_shared_state();
    const int M = annot_symbol_count(doc, -1);
    int32_t key[4] = {};
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> rows;
    // The key is read only when the document already has symbols and the key section is present.
    const bool key_read =
        M > 0 && present(kTagSymbolKey, r) &&
        projfile_read_section(stream, key, 0, 3, PROJFILE_INT32, kTagSymbolKey, r) == 0;
    // key[0] counts ints, key[1] counts doubles and key[2] counts texts. The fourth value, the
    // colours, is not used here.
    const int64_t a = key[0], b = key[1], T = key[2];
    // Counts the sections cannot hold, or fewer values than the symbols need
    // at the least, are damage: nothing is allocated from them.
    if (key_read && (a < 4 * int64_t{M} || b < 4 * int64_t{M} || T < 0))
        projfile_fail(r, KV_FAIL, ProjfileFailure::bad_count, kTagSymbolKey,
                      r->slots[kTagSymbolKey].offset);
    const bool sane =
        key_read && a >= 4 * int64_t{M} && b >= 4 * int64_t{M} && T >= 0 &&
        projfile_count_fits(r, kTagSymbolInt, PROJFILE_INT32, a) &&
        projfile_count_fits(r, kTagSymbolDouble, PROJFILE_DOUBLE, b) &&
        (T == 0 || projfile_count_fits(r, kTagSymbolChar, PROJFILE_CHAR, 2 * T * kSymbolRow));
    const bool read =
        sane && seek(stream, kTagSymbolInt, r) &&
        next(stream, ints, a, PROJFILE_INT32, kTagSymbolInt, r) &&
        seek(stream, kTagSymbolDouble, r) &&
        next(stream, doubles, b, PROJFILE_DOUBLE, kTagSymbolDouble, r) &&
        (T == 0 || (seek(stream, kTagSymbolChar, r) &&
                    next(stream, rows, 2 * T * kSymbolRow, PROJFILE_CHAR, kTagSymbolChar, r)));
    // On any failure the document is left with no symbols.
    if (!read) {
        annot_symbol_count(doc, 0);
        return 1;
    }
    std::vector<char> texts;
    try {
        texts.assign(static_cast<size_t>(2 * T) * kSymbolRow, '\0');
    } catch (const std::bad_alloc&) {
        annot_symbol_count(doc, 0);
        return 1;
    }
    for (int64_t k = 0; k < 2 * T; ++k)
        projfile_text_from_row(&rows[static_cast<size_t>(k) * kSymbolRow], kSymbolRow,
                               &texts[static_cast<size_t>(k) * kSymbolRow], kSymbolRow);
    const char* first = texts.data();
    // The fonts begin T rows into texts, mirroring the writer's layout.
    annot_symbols_from_arrays(doc, ints.data(), a, doubles.data(), b, first,
                              first + static_cast<size_t>(T) * kSymbolRow, T);
    // Returns 1 whether or not anything was read.
    return 1;
}

int projfile_write_symbols(Document* doc, FILE* stream) {
    const int M = annot_symbol_count(doc, -1);
    // With no symbols, not even the key is written.
    if (M <= 0) return KV_OK;
    int64_t ni = 0, nd = 0, nt = 0, nc = 0;
    // The key's counts come from annot_symbol_sizes, not from what the loop below gathers.
    annot_symbol_sizes(doc, &ni, &nd, &nt, &nc);
    std::vector<int32_t> ints;
    std::vector<double> doubles;
    std::vector<char> rows;
    std::vector<uint32_t> colours;
    try {
        ints.reserve(static_cast<size_t>(ni));
        doubles.reserve(static_cast<size_t>(nd));
        // Text rows go at their item index and font rows at nt + item, so texts and fonts form two
        // blocks of nt rows each.
        rows.assign(static_cast<size_t>(2 * nt) * kSymbolRow, '\0');
        // The colour run is written as nt-independent zeros, nc of them.
        colours.assign(static_cast<size_t>(nc), 0u);
        size_t item = 0;
        for (int k = 1; k <= M; ++k) {
            const SymbolObject* s = annot_symbol_at(doc, k);
            // A null symbol ends the loop.
            if (!s) break;
            const int segments = annot_symbol_segment_count(s);
            const int items = annot_symbol_text_count(s);
            // Four ints per symbol: kind, format word, segment count and text count. Together with
            // the four frame doubles, this is the per-symbol minimum the reader checks.
            ints.insert(ints.end(),
                        {annot_symbol_kind(s), annot_symbol_format_word(s), segments, items});
            const Point3 p = annot_symbol_frame_vector(s, 1), q = annot_symbol_frame_vector(s, 2);
            doubles.insert(doubles.end(), {p.x, p.y, q.x, q.y});
            for (int g = 1; g <= segments; ++g) {
                // Each segment adds two ints and four doubles.
                ints.insert(ints.end(),
                            {annot_symbol_segment_pen(s, g), annot_symbol_segment_linetype(s, g)});
                const Point3 a = annot_symbol_segment_point(s, g, 1),
                             e = annot_symbol_segment_point(s, g, 2);
                doubles.insert(doubles.end(), {a.x, a.y, e.x, e.y});
            }
            for (int t = 1; t <= items; ++t) {
                int pen = 0;
                Point3 anchor{};
                double angle = 0, height = 0, width = 0;
                const char* text = "";
                const char* font = "";
                annot_symbol_text_item(s, t, &pen, &anchor, &angle, &height, &width, &text, &font,
                                       nullptr, nullptr);
                // Each text item adds one int, five doubles and two rows.
                ints.push_back(pen);
                doubles.insert(doubles.end(), {anchor.x, anchor.y, angle, height, width});
                projfile_text_to_row(text, &rows[item * kSymbolRow], kSymbolRow);
                projfile_text_to_row(font, &rows[(static_cast<size_t>(nt) + item) * kSymbolRow],
                                     kSymbolRow);
                ++item;
            }
        }
    } catch (const std::bad_alloc&) {
        return KV_FAIL;
    }
    const int32_t key[4] = {static_cast<int32_t>(ni), static_cast<int32_t>(nd),
                            static_cast<int32_t>(nt), static_cast<int32_t>(nc)};
    if (projfile_write_section(stream, key, 4, PROJFILE_INT32, kTagSymbolKey) != 0 ||
        projfile_write_section(stream, ints.data(), static_cast<int64_t>(ints.size()),
                               PROJFILE_INT32, kTagSymbolInt) != 0 ||
        projfile_write_section(stream, doubles.data(), static_cast<int64_t>(doubles.size()),
                               PROJFILE_DOUBLE, kTagSymbolDouble) != 0 ||
        projfile_write_bytes_section(stream, rows.data(), 2 * nt, kSymbolRow, PROJFILE_CHAR,
                                     kTagSymbolChar) != 0 ||
        projfile_write_section(stream, colours.data(), nc, PROJFILE_UINT32, kTagSymbolColorref) !=
            0)
        return KV_FAIL;
    return KV_OK;
}

int projfile_read_text_version(FILE* stream, int* value, ProjfileReader* reader) {
    // 190 stands in when the section is absent or cannot be read.
    int32_t v[2] = {190, 0};
    const int rc =
        projfile_section_count(kTagTextVersion, reader) >= 1
            ? projfile_read_section(stream, v, 0, 0, PROJFILE_INT32, kTagTextVersion, reader)
            : KV_FAIL;
    // value may be null. It receives the read value only when rc is 0.
    if (value) *value = rc == 0 ? v[0] : 190;
    return rc;
}
