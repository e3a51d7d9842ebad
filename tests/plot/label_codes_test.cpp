// Codes on labels: the text composed from the labelled part's fields, the
// code's rectangle in its cell, the bitmap header, the QR code drawn onto a
// painter and read back by zbarimg, and the barcode library loaded from the
// installation folder only.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/paths.h"
#include "model/attribute_columns.h"
#include "model/groups.h"
#include "model/part_info_columns.h"
#include "model/settings_records.h"
#include "platform/message_box.h"
#include "plot/label_codes.h"
#include "plot/plot_sheets.h"
#include "test_document.h"
#include "tests/model/solid_fixture.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

// A sheet of 12000 x 8000 plot units without margins, a board with every
// field the default label reads, and a label part "Label1" that names it.
struct LabelFixture : ::testing::Test {
    StartedDocument doc;
    Document* d = doc.d;
    LabelSettings labels{};
    int board = 0, label_part = 0, col = 0;

    void SetUp() override {
        labels = d->settings.labels;
        ASSERT_EQ(plot_create_sheet(d, "Labels", 0), 1);
        plot_sheet_set_size(d, 1, 12000, 8000);
        plot_sheet_set_offsets(d, 1, 0, 0, 0, 0);
        board = add_solid(d, box_spec(600, 18, 400));
        doc_part_set_name(d, board, "Sidewall");
        doc_part_set_position_number(d, board, "P700");
        doc_part_set_article_number(d, board, "A-123");
        doc_part_set_designation(d, board, "Left side");
        doc_part_set_material(d, board, "C:\\Lib\\Oak.kvm", 0);
        doc_part_set_custom_text2(d, board, "Free2");
        const int group = doc_group_new_empty(d);
        doc_group_set_name(d, group, "Cabinet");
        doc_part_set_group_key(d, board, doc_group_key(*d, group));
        label_part = add_solid(d, box_spec(10, 10, 10));
        doc_part_set_name(d, label_part, "Label1");
        col = add_label(1, 1);
        labels.label_cell_width = 2000;
        labels.label_cell_height = 3000;
    }
    int add_label(int cell_row, int cell_col) {
        const int c = plot_append_viewport(d, 1);
        PlotViewport* v = plot_viewport_ptr(d, 1, c);
        v->kind = -8;
        v->object = label_part;
        v->label_row = cell_row;
        v->label_column = cell_col;
        return c;
    }
    std::string code_text(int c = 0) {
        LabelCodeRect r{};
        char text[kLabelQrTextSize];
        plot_label_code_field(d, 1.0, labels, 1, c ? c : col, &r, text, sizeof text);
        return text;
    }
    std::string field(int part, int type, int length, int labelled = 1, int extra = 0) {
        char out[kLabelFieldTextSize];
        plot_label_field_text(d, part, extra, type, length, out, labelled);
        return out;
    }
};

TEST_F(LabelFixture, DefaultFieldsComposeTheCodeText) {
    // The first three characters of position number, name, group name,
    // article number, designation, material file and free text 2.
    EXPECT_EQ(code_text(), "P70SidCabA-1LefOakFre");
    // Fields are cut to their own lengths and may come in any order.
    labels.barcode_string_index[0] = 23, labels.barcode_max_zeichen[0] = 9;
    labels.barcode_max_zeichen[1] = 0;
    for (int i = 2; i < 7; ++i) labels.barcode_string_index[i] = 0;
    EXPECT_EQ(code_text(), "1");
}

TEST_F(LabelFixture, FieldTexts) {
    std::strcpy(d->project_header.lines[2].text, "Kitchen");
    doc_part_set_designation(d, board, "\xC3\xA4\xC3\xB6\xC3\xBC");  // three two-byte letters
    struct Case {
        int type, length, extra;
        const char* text;
    } cases[] = {
        {2, 255, 0, "Sidewall"},
        {6, 255, 0, "Oak.kvm"},
        {12, 255, 0, "Kitchen"},        // header line 3
        {22, 255, 5, "_5"},             // the extra number
        {22, 255, 0, ""},               // none
        {23, 255, 0, "1"},              // the part's index
        {5, 2, 0, "\xC3\xA4\xC3\xB6"},  // two whole characters
        {5, 1000, 0, "\xC3\xA4\xC3\xB6\xC3\xBC"},
        {8, 255, 0, ""},   // free text 3 is empty
        {24, 255, 0, ""},  // no such type
    };
    for (const Case& c : cases)
        EXPECT_EQ(field(board, c.type, c.length, 1, c.extra), c.text) << "type " << c.type;
    // Through the label part's name: its trailing number is the labelled part.
    EXPECT_EQ(field(label_part, 2, 255, 0), "Sidewall");
    EXPECT_EQ(field(-label_part, 2, 255, 0), "Sidewall");
}

TEST_F(LabelFixture, LabelPartsThatNameNoPartGiveNoText) {
    for (const char* name : {"Label", "Label3", "Label0", "Label99999999999999999999", ""}) {
        doc_part_set_name(d, label_part, name);
        EXPECT_EQ(code_text(), "") << '"' << name << '"';
    }
    EXPECT_EQ(field(0, 2, 255, 0), "");
    EXPECT_EQ(field(7, 2, 255, 1), "");
}

TEST_F(LabelFixture, CodeTextStaysWithinItsBufferAtWholeCharacters) {
    doc_part_set_position_number(d, board, std::string(300, 'x').c_str());
    doc_part_set_name(d, board, "\xC3\xA4\xC3\xA4\xC3\xA4Label");
    labels.barcode_max_zeichen[0] = 1000;  // above 255: as 255
    labels.barcode_max_zeichen[1] = 10;
    for (int i = 2; i < 7; ++i) labels.barcode_max_zeichen[i] = 0;
    LabelCodeRect r{};
    char text[260];
    std::memset(text, '#', sizeof text);
    plot_label_code_field(d, 1.0, labels, 1, col, &r, text, 260);
    EXPECT_EQ(std::string(text), std::string(255, 'x') + "\xC3\xA4\xC3\xA4");
    // Room for 255 + 3 bytes: the next two-byte letter would not fit whole.
    char small[259];
    plot_label_code_field(d, 1.0, labels, 1, col, &r, small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(255, 'x') + "\xC3\xA4");
}

TEST_F(LabelFixture, CodeRectangleInItsCell) {
    // Cell (2, 3): left 4000, bottom 8000 - 3000 - 3000 = 2000; margin 3 mm.
    const int c = add_label(2, 3);
    LabelCodeRect r{};
    plot_label_code_field(d, 0.5, labels, 1, c, &r, nullptr, 0);
    // A 60 mm code does not fit the 2000 wide cell: it ends a margin before its edge.
    EXPECT_EQ(r.left, (4000 + 120) / 2);
    EXPECT_EQ(r.right, (4000 + 2000 - 120) / 2);
    EXPECT_EQ(r.bottom, -(2000 + 120) / 2);
    EXPECT_EQ(r.top, -(2000 + 120 + 400) / 2);
    // A narrow code keeps its own width.
    labels.barcode_groesse_x = 20;
    plot_label_code_field(d, 1.0, labels, 1, c, &r, nullptr, 0);
    EXPECT_EQ(r.right - r.left, 800);
    // A label without a cell takes the one that holds its origin.
    const int loose = add_label(0, 0);
    plot_viewport_set_origin_x(d, 1, loose, 4500);
    plot_viewport_set_origin_y(d, 1, loose, 4000);
    LabelCodeRect same{};
    plot_label_code_field(d, 1.0, labels, 1, loose, &same, nullptr, 0);
    EXPECT_EQ(same.left, r.left);
    EXPECT_EQ(same.bottom, r.bottom);
}

TEST(LabelBitmap, HeaderOfATopDownBitmap) {
    std::uint8_t h[40];
    plot_label_bitmap_header(25, 25, h);
    auto word = [&](int at) {
        std::int32_t v;
        std::memcpy(&v, h + at, 4);
        return v;
    };
    EXPECT_EQ(word(0), 40);
    EXPECT_EQ(word(4), 25);
    EXPECT_EQ(word(8), -25);  // top-down
    EXPECT_EQ(h[12] | h[13] << 8, 1);
    EXPECT_EQ(h[14] | h[15] << 8, 24);
    EXPECT_EQ(word(16), 0);
    EXPECT_EQ(word(20), 76 * 25);  // rows of 76 bytes
    EXPECT_EQ(word(24), 10);
    EXPECT_EQ(word(28), 10);
}

// ---- drawing -------------------------------------------------------------------------

// The left of the sheet drawn at a quarter of its size onto a white image.
struct Canvas {
    QImage image{600, 2000, QImage::Format_RGB32};
    QPainter painter;
    Canvas() {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.translate(0, 2000);  // device y points down from the sheet's top
    }
    int dark_pixels() {
        painter.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    }
};

std::string zbar_decode(const QImage& image) {
    const std::string file = (fs::temp_directory_path() / "kv_label_qr.png").string();
    if (!image.save(QString::fromStdString(file))) return "(not saved)";
    const std::string command = "zbarimg --raw -q '" + file + "'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    fs::remove(file);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST_F(LabelFixture, QrCodeIsDrawnAndReadBack) {
    labels.use_qrcode = 1;
    labels.use_barcode = 1;  // the QR code wins: no library is looked for
    platform_message_box_set_scripted(true);
    Canvas canvas;
    EXPECT_EQ(plotte_barcode_in_label(d, &canvas.painter, 0.25, labels, 1, col), 0);
    canvas.painter.end();
    EXPECT_TRUE(platform_message_box_shown().empty());
    // The square's side is the code rectangle's smaller side: 10 mm = 100 pixels.
    QRect dark;
    for (int y = 0; y < canvas.image.height(); ++y)
        for (int x = 0; x < canvas.image.width(); ++x)
            if (qGray(canvas.image.pixel(x, y)) < 128) dark |= QRect(x, y, 1, 1);
    // Cell (1, 1): code from x 120 and y 5120 .. 5520 on the sheet, a quarter
    // of that on the device, whose y runs down from the sheet's top (8000).
    EXPECT_EQ(dark, QRect(30, 620, 100, 100))
        << dark.x() << "," << dark.y() << " " << dark.width() << "x" << dark.height();
    if (std::system("command -v zbarimg > /dev/null") != 0) GTEST_SKIP() << "zbarimg missing";
    EXPECT_EQ(zbar_decode(canvas.image), "P70SidCabA-1LefOakFre");
    platform_message_box_set_scripted(false);
}

TEST_F(LabelFixture, NothingIsDrawnForAnObjectListOrWithoutSwitchesOrText) {
    Canvas off;
    labels.use_qrcode = 0;
    labels.use_barcode = 0;
    plotte_barcode_in_label(d, &off.painter, 0.25, labels, 1, col);
    EXPECT_EQ(off.dark_pixels(), 0);

    labels.use_qrcode = 1;
    plot_viewport_ptr(d, 1, col)->object_mode = 2;
    Canvas list;
    plotte_barcode_in_label(d, &list.painter, 0.25, labels, 1, col);
    EXPECT_EQ(list.dark_pixels(), 0);

    plot_viewport_ptr(d, 1, col)->object_mode = 0;
    doc_part_set_name(d, label_part, "Label");
    Canvas none;
    plotte_QRCode_in_label(d, &none.painter, 0.25, labels, 1, col);
    EXPECT_EQ(none.dark_pixels(), 0);
}

// ---- the barcode library ----------------------------------------------------------------

struct BarcodeFixture : LabelFixture {
    fs::path folder;
    void* probe = nullptr;
    void SetUp() override {
        LabelFixture::SetUp();
        folder = fs::temp_directory_path() / ("kv_install_" + std::to_string(getpid()));
        fs::create_directories(folder);
        setenv("KAVRO22.0", folder.c_str(), 1);
        paths_cleanup();
        plot_label_records_free();
        platform_message_box_set_scripted(true);
        labels.use_qrcode = 0;
        labels.use_barcode = 1;
    }
    void TearDown() override {
        plot_label_records_free();
        if (probe) dlclose(probe);
        platform_message_box_set_scripted(false);
        unsetenv("KAVRO22.0");
        paths_cleanup();
        fs::remove_all(folder);
    }
    // Puts the test library into the installation folder with the mode.
    void install(fs::perms mode) {
        const fs::path target = folder / "BarVisD.dll";
        fs::copy_file(KV_FAKE_BARCODE_LIBRARY, target, fs::copy_options::overwrite_existing);
        fs::permissions(target, mode);
    }
    // The copy our code loaded, asked for what it recorded.
    template <typename F>
    F fake(const char* name) {
        if (!probe) probe = dlopen((folder / "BarVisD.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
        return probe ? reinterpret_cast<F>(dlsym(probe, name)) : nullptr;
    }
    int missing_messages() {
        int n = 0;
        for (const ShownMessageBox& box : platform_message_box_shown())
            n += box.text == "File BarVisD.dll not found";
        return n;
    }
};

TEST_F(BarcodeFixture, MissingLibraryIsReportedOnceAndDrawsNothing) {
    const int second = add_label(1, 2);
    int dc = 0;
    EXPECT_EQ(plotte_barcode_in_label(d, &dc, 1.0, labels, 1, col), 0);
    EXPECT_EQ(plotte_barcode_in_label(d, &dc, 1.0, labels, 1, second), 0);
    EXPECT_EQ(missing_messages(), 1);
    BarcodeLib lib;
    plot_barcode_dll_load(&lib);
    EXPECT_EQ(plot_barcode_dll_loaded(lib), 0);
    plot_barcode_set_dc(&lib, &dc);
    EXPECT_EQ(plot_barcode_draw(&lib, LabelCodeRect{}, "x"), -1);
}

TEST_F(BarcodeFixture, LibraryDrawsTheLabelsText) {
    install(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
            fs::perms::others_read);
    int dc = 0;
    EXPECT_EQ(plotte_barcode_in_label(d, &dc, 0.5, labels, 1, col), 0);
    EXPECT_EQ(missing_messages(), 0);
    ASSERT_NE(fake<int (*)()>("fake_barcode_draw_calls"), nullptr);
    EXPECT_EQ(fake<int (*)()>("fake_barcode_draw_calls")(), 1);
    EXPECT_EQ(fake<void* (*)()>("fake_barcode_dc")(), &dc);
    EXPECT_EQ(fake<int (*)()>("fake_barcode_block_size")(), 304);
    EXPECT_STREQ(fake<const char* (*)()>("fake_barcode_text")(), "P70SidCabA-1LefOakFre");
    const std::int32_t* words = fake<const std::int32_t* (*)()>("fake_barcode_block_words")();
    EXPECT_EQ(words[0], 4096);
    EXPECT_EQ(words[2], 1);
    EXPECT_EQ(words[3], 3);
    const int* type_args = fake<const int* (*)()>("fake_barcode_type_args")();
    EXPECT_EQ(type_args[0], 4096);
    EXPECT_EQ(type_args[1], 1);
    const int* rect = fake<const int* (*)()>("fake_barcode_rect")();
    LabelCodeRect expected{};
    plot_label_code_field(d, 0.5, labels, 1, col, &expected, nullptr, 0);
    EXPECT_EQ(rect[0], expected.left);
    EXPECT_EQ(rect[1], expected.top);
    EXPECT_EQ(rect[2], expected.right);
    EXPECT_EQ(rect[3], expected.bottom);

    // A library that refuses the text: -2 and nothing drawn.
    fake<void (*)(int)>("fake_barcode_reset")(0);
    BarcodeLib lib;
    plot_barcode_dll_load(&lib);
    ASSERT_EQ(plot_barcode_dll_loaded(lib), 1);
    EXPECT_EQ(plot_barcode_draw(&lib, expected, "abc"), -1) << "no target yet";
    plot_barcode_set_dc(&lib, &dc);
    EXPECT_EQ(plot_barcode_draw(&lib, expected, "abc"), -2);
    EXPECT_EQ(fake<int (*)()>("fake_barcode_draw_calls")(), 0);
    fake<void (*)(int)>("fake_barcode_reset")(5);
    EXPECT_EQ(plot_barcode_draw(&lib, expected, "abc"), 0);
}

TEST_F(BarcodeFixture, ACopyOthersCanChangeIsNotLoaded) {
    install(fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
            fs::perms::others_write);
    BarcodeLib lib;
    plot_barcode_dll_load(&lib);
    EXPECT_EQ(plot_barcode_dll_loaded(lib), 0);
    EXPECT_EQ(missing_messages(), 1);
    EXPECT_EQ(dlopen((folder / "BarVisD.dll").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(DxfSettings, BuiltInValues) {
    DxfExportRecord r;
    std::memset(&r, 0x55, sizeof r);
    dxf_settings_init(&r);
    EXPECT_STREQ(r.dxf_name, "");
    EXPECT_STREQ(r.dxf_separator, "");
    EXPECT_EQ(r.string_index[6], 0);
    EXPECT_STREQ(r.file_extension, "dxf");
    EXPECT_EQ(r.append_extension, 1);
}

}  // namespace KV_FILE_ID
