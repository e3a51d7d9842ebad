// Machine-readable codes on labels: the text composed from up to seven
// fields of the labelled part, where the code sits in its label cell, the
// QR code drawn onto the printer's painter, and the outside barcode library
// "BarVisD.dll" (loaded from the installation folder only) that draws
// barcodes. Lengths are plot units unless said otherwise. Prefixes plot_,
// plotte_.
#pragma once

#include <cstdint>

struct Document;
struct DxfExportRecord;
struct LabelSettings;

// Room of the texts, terminator included.
inline constexpr int kLabelFieldTextSize = 256;
inline constexpr int kLabelQrTextSize = 666;
inline constexpr int kLabelBarcodeTextSize = 128;

// A code's rectangle on the device, y pointing down.
struct LabelCodeRect {
    int left, top, right, bottom;
};

// The device rectangle of the code of label viewport col on sheet row, the
// sheet scaled by `scale`, and its text composed from the seven fields of
// the settings (bounded by `size`, whole characters only).
void plot_label_code_field(Document* doc, double scale, const LabelSettings& labels, int row,
                           int col, LabelCodeRect* rect, char* text, int size);

// The text of one field of a label (see the field types in the .cpp) into
// `out` (kLabelFieldTextSize bytes), cut to `length` characters (at most
// 255). With `labelled` 0 the part is found from the trailing number of the
// name of part |part|; otherwise `part` is the labelled part. An unknown
// part gives an empty text. Answers the text's length in bytes.
int plot_label_field_text(Document* doc, int part, int extra, int type, int length, char* out,
                          int labelled);

// Draws the QR code of the label onto `dc` (a QPainter, or null for none)
// when the QR switch is on. 0.
int plotte_QRCode_in_label(Document* doc, void* dc, double scale, const LabelSettings& labels,
                           int row, int col);
// The label's code: its QR code when that switch is on, else its barcode
// when the barcode switch is on; nothing for a label showing more than one
// object. 0.
int plotte_barcode_in_label(Document* doc, void* dc, double scale, const LabelSettings& labels,
                            int row, int col);

// The 40-byte bitmap information header of a 24-bit top-down bitmap of
// width x height pixels, 10 pixels a metre, little-endian as the bitmap file
// format stores it.
void plot_label_bitmap_header(int width, int height, std::uint8_t header[40]);

// ---- the barcode library --------------------------------------------------------

// The parameter block handed to the library.
struct BarcodeParams {
    std::int32_t size;  // 304
    std::int32_t reserved;
    const char* text;        // the code's text
    std::int32_t words[10];  // 4096, 0, 1, 3, 0, 0, 1, 0, 0, 0
    std::uint8_t rest[248];  // zeros
};
static_assert(sizeof(BarcodeParams) == 304, "the library reads a block of 304 bytes");

using BarToHdcFn = int (*)(void* dc, int left, int top, int right, int bottom,
                           BarcodeParams* block);
using BarCodeTypeFn = int (*)(const char* text, int flags, int options);
using BarCodeNameFn = const char* (*)(int type);

// One barcode drawn: the library (shared by all, never unloaded before the
// module clean-up), its entry points (any may be null), the target and the
// block.
struct BarcodeLib {
    void* module = nullptr;
    BarToHdcFn to_hdc = nullptr;
    void* to_bar_dc = nullptr;  // looked up, never called
    BarCodeTypeFn code_type = nullptr;
    void* to_bmp = nullptr;  // looked up, never called
    BarCodeNameFn code_name = nullptr;
    void* dc = nullptr;
    BarcodeParams params{};
    char text[kLabelBarcodeTextSize] = {};
};

// Loads "BarVisD.dll" from the installation folder (a trusted file only)
// and looks its entry points up; when it is missing, says so once a run.
void plot_barcode_dll_load(BarcodeLib* lib);
int plot_barcode_dll_loaded(const BarcodeLib& lib);
void plot_barcode_defaults(BarcodeLib* lib);
void plot_barcode_set_dc(BarcodeLib* lib, void* dc);
// 0 drawn; -1 no library or no target; -2 the library refused the text;
// -3 drawing failed.
int plot_barcode_draw(BarcodeLib* lib, const LabelCodeRect& rect, const char* text);

// The built-in values of the DXF naming settings, before the reader fills them.
void dxf_settings_init(DxfExportRecord* record);
