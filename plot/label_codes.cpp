// Codes on labels (see label_codes.h).
#include "plot/label_codes.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/message_boxes.h"
#include "foundation/paths.h"
#include "foundation/program_log.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/settings_records.h"
#include "platform/shared_library.h"
#include "plot/plot_sheets.h"
#include "plot/sheet_render.h"

namespace {

// Label margins and code sizes are given in millimetres; multiplying by this turns them into sheet
// units.
constexpr double kUnitsPerMm = 40.0;
constexpr const char* kBarcodeLibraryName = "BarVisD.dll";
constexpr const char* kBarcodeUnsetText = "Noch nicht belegt";

// The library stays loaded once found; a new installation folder loads its own.
void* g_library = nullptr;
// The path g_library was opened from; a different install-folder path makes plot_barcode_dll_load
// open the library anew.
std::string g_library_path;
// Set after the missing-library message; it stays set until plot_label_records_free, so the
// message shows once per run.
bool g_missing_reported = false;

// Bytes of the first `chars` whole UTF-8 characters of text, at most `limit`.
std::size_t utf8_prefix(const char* text, int chars, std::size_t limit) {
    // A character is a lead byte plus any following 10xxxxxx bytes. The scan stops at the
    // terminator, after `chars` characters, or before a character that would pass `limit`. For
    // "Äb" (C3 84 62) with chars 2 and limit 2, it gives 2, since the 'b' would end at byte 3.
    std::size_t i = 0;
    for (int n = 0; n < chars && text[i] != '\0'; ++n) {
        std::size_t next = i + 1;
        while ((static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        if (next > limit) break;
        i = next;
    }
    return i;
}

// Appends text to buffer (size bytes with the terminator), whole characters only.
void append_bounded(char* buffer, int size, const char* text) {
    // Full or zero-sized buffers are left alone. Otherwise room is what remains before the
    // terminator: size 10 with 7 used leaves 2 bytes. At most kLabelFieldTextSize characters are
    // taken from one text.
    const std::size_t used = std::strlen(buffer);
    if (size <= 0 || used + 1 >= static_cast<std::size_t>(size)) return;
    const std::size_t room = static_cast<std::size_t>(size) - 1 - used;
    const std::size_t n = utf8_prefix(text, kLabelFieldTextSize, room);
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
}

void put_le32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Read back as signed, so the negative top-down height of a header returns as a negative number.
std::int32_t get_le32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// Restores the log's indentation on every return.
struct LogIndent {
    LogIndent() { program_log().indent(1); }
    ~LogIndent() { program_log().indent(-1); }
    LogIndent(const LogIndent&) = delete;
    LogIndent& operator=(const LogIndent&) = delete;
};

}  // namespace

// =============================================================================
// Field texts and the code's place
// =============================================================================

int plot_label_field_text(Document* doc, int part, int extra, int type, int length, char* out,
                          int labelled) {
    // out is terminated before any check, so each failing path returns 0 with an empty string.
    out[0] = '\0';
    if (!doc) return 0;
    int q = part;
    // With labelled 0, the part is found again by the name of |part|, so a negative part number
    // reaches the same part. A part without a name yields nothing.
    if (labelled == 0) {
        char name[kLabelFieldTextSize];
        string_copy_bounded(name, doc_part_name(*doc, std::abs(part)), sizeof name);
        if (name[0] == '\0') return 0;
        q = doc_part_index_from_name(*doc, name);
    }
    if (q < 1 || q > doc_part_count(*doc)) return 0;

    std::string text;
    switch (type) {
        case 1:
            text = doc_part_position_number(*doc, q);
            break;
        case 2:
            text = doc_part_name(*doc, q);
            break;
        case 3:
            if (const int group = doc_part_group_index(*doc, q); group > 0)
                text = doc_group_display_name(*doc, group);
            break;
        case 4:
            text = doc_part_article_number(*doc, q);
            break;
        case 5:
            text = doc_part_designation(*doc, q);
            break;
        case 6: {
            char file[kLabelFieldTextSize];
            // Only the last component of the material path is kept.
            path_last_components(doc_part_material(*doc, q), file, 1, sizeof file);
            text = file;
            break;
        }
        case 7:
            text = doc_part_custom_text2(*doc, q);
            break;
        case 8:
            text = doc_part_custom_text3(*doc, q);
            break;
        case 9:
            text = doc_part_custom_text4(*doc, q);
            break;
        case 22:
            // Appended, not "_" + ...: GCC 12 at -O3 warns falsely (-Wrestrict)
            // on a literal added to a temporary string.
            if (extra != 0) text = std::string("_").append(std::to_string(extra));
            break;
        case 23:
            text = std::to_string(q);
            break;
        default:
            if (type >= 10 && type <= 21) {
                const ProjectHeaderLine& line = doc->project_header.lines[type - 10];
                // strnlen reads a header line whose text fills its array without a terminator.
                text.assign(line.text, strnlen(line.text, sizeof line.text));
            }
            break;
    }
    // Two limits apply: length is clamped to 0..kLabelFieldTextSize-1 characters, and the bytes to
    // kLabelFieldTextSize-1. So out needs kLabelFieldTextSize bytes, and a length of 0 gives ""
    // and 0.
    const int chars = std::clamp(length, 0, kLabelFieldTextSize - 1);
    const std::size_t n = utf8_prefix(text.c_str(), chars, kLabelFieldTextSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<int>(n);
}

void plot_label_code_field(Document* doc, double scale, const LabelSettings& labels, int row,
                           int col, LabelCodeRect* rect, char* text, int size) {
    int r = 0, c = 0;
    plot_viewport_label_cell(*doc, row, col, &r, &c);
    const int part = plot_viewport_part(*doc, row, col);
    // The margin in sheet units, cut to an integer: 2 mm gives 80.
    const int m = static_cast<int>(labels.randabstand * kUnitsPerMm);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    plot_sheet_printable_rect(*doc, row, &x0, &x1, &y0, &y1);

    // The cell size as the label sheet's frame laid it out; a sheet not
    // drawn yet divides its printable rectangle the same way.
    double a = labels.label_cell_width;
    double h = labels.label_cell_height;
    // A label_x below 1 counts as 1. For a printable width of 8000 across 3 labels, a is
    // floor(2666.7) = 2666.
    if (a <= 0) a = std::floor((x1 - x0) / std::max(labels.label_x, 1));
    if (h <= 0) h = std::floor((y1 - y0) / std::max(labels.label_y, 1));
    // A label placed without a cell takes the cell that holds its origin.
    if (r == 0 && h > 0)
        r = static_cast<int>(std::floor((y1 - plot_viewport_origin_y(*doc, row, col)) / h)) + 1;
    if (c == 0 && a > 0)
        c = static_cast<int>(std::floor((plot_viewport_origin_x(*doc, row, col) - x0) / a)) + 1;

    // The cell's left edge and bottom edge; the bottom lies r-1 cell heights below the top, then
    // one more.
    const int cell_left = static_cast<int>((c - 1) * a + x0);
    const int cell_bottom = static_cast<int>(y1 - (r - 1) * h) - static_cast<int>(h);
    const int left = cell_left + m;
    // A code too wide for its cell stops one margin short of the cell's right edge. With cell_left
    // 0, a 2000 and m 80, a 60 mm code (2400) gives a right edge of 2480, which becomes 1920.
    int right = left + static_cast<int>(labels.barcode_groesse_x * kUnitsPerMm);
    if (right > cell_left + a) right = cell_left + static_cast<int>(a) - m;
    const int bottom = cell_bottom + m;
    const double height = labels.barcode_groesse_y * kUnitsPerMm;
    // Scaled and with y negated, so for a positive scale and height, rect.top lies below
    // rect.bottom in value.
    rect->left = static_cast<int>(left * scale);
    rect->right = static_cast<int>(right * scale);
    rect->top = static_cast<int>(-(bottom + height) * scale);
    rect->bottom = static_cast<int>(-bottom * scale);

    if (!text || size <= 0) return;
    text[0] = '\0';
    // Seven fields in order, each chosen by barcode_string_index with its own character limit and
    // found by the part's name. Empty fields add nothing, and what overflows size is cut at whole
    // characters.
    for (int i = 0; i < 7; ++i) {
        char field[kLabelFieldTextSize];
        plot_label_field_text(doc, part, 0, labels.barcode_string_index[i],
                              labels.barcode_max_zeichen[i], field, 0);
        if (field[0] != '\0') append_bounded(text, size, field);
    }
}

void plot_label_bitmap_header(int width, int height, std::uint8_t header[40]) {
    std::memset(header, 0, 40);
    // Each row is padded to a multiple of 4 bytes: width 21 makes 63 bytes, which become 64.
    const std::uint32_t row_bytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    put_le32(header, 40);                                       // header size
    put_le32(header + 4, static_cast<std::uint32_t>(width));    // width
    put_le32(header + 8, static_cast<std::uint32_t>(-height));  // negative: top-down
    header[12] = 1;                                             // planes
    header[14] = 24;                                            // bits a pixel
    put_le32(header + 16, 0);                                   // uncompressed
    put_le32(header + 20, row_bytes * static_cast<std::uint32_t>(height));
    put_le32(header + 24, 10);  // pixels a metre, x
    put_le32(header + 28, 10);  // and y
}

// =============================================================================
// Drawing
// =============================================================================

int plotte_QRCode_in_label(Document* doc, void* dc, double scale, const LabelSettings& labels,
                           int row, int col) {
    program_log().log_message("* plotte_QRCode_in_label()");
    // Returns 0 on every path; a QR code that cannot be made or placed is simply not drawn.
    if (!labels.use_qrcode) return 0;
    LogIndent indent;
    LabelCodeRect r{};
    char text[kLabelQrTextSize];
    plot_label_code_field(doc, scale, labels, row, col, &r, text, sizeof text);
    if (text[0] == '\0') return 0;
    program_log().log_detail("qrcode_text = \"%s\"", text);

    std::uint8_t* pixels = nullptr;
    int w = 0;
    // The bitmap comes back square, w pixels a side, in memory this function frees.
    if (plot_qrcode_bitmap(text, 3, &pixels, &w, 1) != 0 || !pixels) return 0;
    std::uint8_t header[40];
    plot_label_bitmap_header(w, w, header);
    const int width = get_le32(header + 4);
    const int height = -get_le32(header + 8);
    // The stride is the header's padded row size (image size divided by height; a height of 0
    // counts as 1), so the image is read with rows padded to four bytes.
    const int row_bytes = get_le32(header + 20) / std::max(height, 1);
    // Made from the pixels, then owned by itself: the pixels go at once.
    const QImage image = QImage(pixels, width, height, row_bytes, QImage::Format_RGB888).copy();
    std::free(pixels);

    auto* painter = static_cast<QPainter*>(dc);
    if (!painter || image.isNull()) return 0;
    // The smaller side of the code rectangle, so the QR code is drawn square from the top-left
    // corner.
    const int side = std::min(std::abs(r.bottom - r.top), r.right - r.left);
    if (side <= 0) return 0;
    painter->save();
    // Modules stay sharp squares when stretched.
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(QRect(r.left, r.top, side, side), image);
    painter->restore();
    return 0;
}

int plotte_barcode_in_label(Document* doc, void* dc, double scale, const LabelSettings& labels,
                            int row, int col) {
    program_log().log_message("* plotte_barcode_in_label()");
    LogIndent indent;
    // Nothing is drawn unless a code is switched on; a viewport whose object mode is not 0 gets
    // none.
    if (!labels.use_barcode && !labels.use_qrcode) return 0;
    if (plot_viewport_object_mode(*doc, row, col) != 0) return 0;
    // When both are switched on, the QR code is drawn and the barcode is not.
    if (labels.use_qrcode) return plotte_QRCode_in_label(doc, dc, scale, labels, row, col);

    BarcodeLib lib;
    plot_barcode_dll_load(&lib);
    if (!plot_barcode_dll_loaded(lib)) return 0;
    LabelCodeRect r{};
    char text[kLabelBarcodeTextSize];
    plot_label_code_field(doc, scale, labels, row, col, &r, text, sizeof text);
    if (text[0] == '\0') return 0;
    plot_barcode_set_dc(&lib, dc);
    // What the library makes of a code is its own affair: nobody is told.
    plot_barcode_draw(&lib, r, text);
    return 0;
}

// =============================================================================
// The barcode library
// =============================================================================

void plot_barcode_dll_load(BarcodeLib* lib) {
    *lib = BarcodeLib{};
    // Only the installation folder's copy: a bare name would let the loader
    // search folders a project or its user can put a library into.
    const std::string folder = path_install_folder();
    const std::string path = folder.empty() ? std::string() : folder + kBarcodeLibraryName;
    // Opened only when none is held or the folder has changed. A successful open replaces the old
    // library. A failed open for a new path drops the old one, while a failed open for the same
    // path leaves things as they are, so the next call tries again.
    if (!g_library || path != g_library_path) {
        void* loaded = path.empty() ? nullptr : platform_library_open(path);
        if (loaded) {
            platform_library_close(g_library);
            g_library = loaded;
            g_library_path = path;
        } else if (path != g_library_path) {
            platform_library_close(g_library);
            g_library = nullptr;
            g_library_path.clear();
        }
    }
    if (!g_library) {
        if (!g_missing_reported) {
            g_missing_reported = true;
            char message[512];
            // Resource 6389 is used as a format, with the library's name filled in.
            std::snprintf(message, sizeof message, string_load_resource(6389, nullptr, 0),
                          kBarcodeLibraryName);
            ui2_message_box(message);
        }
        return;
    }
    lib->module = g_library;
    // Any of these symbols may be missing. plot_barcode_draw checks to_hdc, code_type and
    // code_name before use; to_bar_dc and to_bmp are stored untyped.
    lib->to_hdc = reinterpret_cast<BarToHdcFn>(platform_library_symbol(g_library, "BarToHdc"));
    lib->to_bar_dc = platform_library_symbol(g_library, "BarToBarDC");
    lib->code_type =
        reinterpret_cast<BarCodeTypeFn>(platform_library_symbol(g_library, "BarCodeType"));
    lib->to_bmp = platform_library_symbol(g_library, "BarToBmp");
    lib->code_name =
        reinterpret_cast<BarCodeNameFn>(platform_library_symbol(g_library, "BarCodeName"));
    plot_barcode_defaults(lib);
}

int plot_barcode_dll_loaded(const BarcodeLib& lib) {
    return lib.module != nullptr ? 1 : 0;
}

void plot_barcode_defaults(BarcodeLib* lib) {
    lib->params = BarcodeParams{};
    // The record carries its own size. text points at a fixed placeholder until plot_barcode_draw
    // points it at lib->text.
    lib->params.size = static_cast<std::int32_t>(sizeof(BarcodeParams));
    lib->params.text = kBarcodeUnsetText;
    constexpr std::int32_t kWords[10] = {4096, 0, 1, 3, 0, 0, 1, 0, 0, 0};
    std::copy(std::begin(kWords), std::end(kWords), lib->params.words);
}

void plot_barcode_set_dc(BarcodeLib* lib, void* dc) {
    lib->dc = dc;
}

int plot_barcode_draw(BarcodeLib* lib, const LabelCodeRect& rect, const char* text) {
    // Returns -1 without a device context or a BarToHdc, -2 when BarCodeType answers 0 for the
    // text, and -3 when BarToHdc does not return 1. params.text then points into lib, so lib must
    // outlive the drawing.
    if (!lib->dc || !lib->to_hdc) return -1;
    string_copy_bounded(lib->text, text ? text : "", sizeof lib->text);
    lib->params.text = lib->text;
    if (lib->code_type) {
        // Words 0 and 2 of the parameters go with the text to BarCodeType. The name from
        // BarCodeName is looked up but not used.
        const int type = lib->code_type(lib->text, lib->params.words[0], lib->params.words[2]);
        if (type == 0) return -2;
        if (lib->code_name) lib->code_name(type);
    }
    const int drawn =
        lib->to_hdc(lib->dc, rect.left, rect.top, rect.right, rect.bottom, &lib->params);
    return drawn == 1 ? 0 : -3;
}

// =============================================================================
// Settings and clean-up
// =============================================================================

void dxf_settings_init(DxfExportRecord* record) {
    *record = DxfExportRecord{};
    // The default DXF record has the extension "dxf", appended to file names.
    std::strcpy(record->file_extension, "dxf");
    record->append_extension = 1;
}

// Nothing keeps label records here; the barcode library is let go and may
// be reported missing again by the next run.
void plot_label_records_free() {
    // The library handle, its path and the missing report are all reset, so the next load starts
    // as on the first run.
    platform_library_close(g_library);
    g_library = nullptr;
    g_library_path.clear();
    g_missing_reported = false;
}
