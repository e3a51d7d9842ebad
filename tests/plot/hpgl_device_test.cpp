// The HPGL device: the set-up of a sheet, pens, solid and dashed lines,
// labels and their origins, multi-line texts and texts that carry control
// characters, and whole sheets written to a file that a command parser and
// an outside plotter viewer accept.
#include "plot/hpgl_device.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text_records.h"
#include "plot/plot_device.h"
#include "plot/plot_sheets.h"
#include "tests/plot/file_output.h"
#include "tests/plot/plot_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test gets an HPGL device that writes into a memory stream. The destructor frees the device
// before the members are destroyed, and `out` is declared first, so its stream is closed only
// after the device is gone.
struct HpglFixture : PlotFixture {
    MemoryStream out;
    HpglPlotDevice device{};
    HpglFixture() { plot_hpgl_device_init(&device, d, out.file); }
    ~HpglFixture() { plot_hpgl_device_free(&device); }
    // Tests go through the base device's ops table, the same way any caller of a plot device does.
    PlotDevice* dev() { return &device.base; }
};

// Splits HP-GL/2 text into its commands; a label runs to its ETX. Fails
// the test at anything else.
std::vector<std::string> parse_hpgl(const std::string& s) {
    std::vector<std::string> cmds;
    std::size_t i = 0;
    while (i < s.size()) {
        // The device ends each command with a newline, so newlines between commands are skipped.
        if (s[i] == '\n') {
            ++i;
            continue;
        }
        // Every command must open with two upper-case letters. Anything else fails the test and
        // returns the commands parsed so far.
        if (i + 1 >= s.size() || !std::isupper(static_cast<unsigned char>(s[i])) ||
            !std::isupper(static_cast<unsigned char>(s[i + 1]))) {
            ADD_FAILURE() << "no command at " << i << ": " << s.substr(i, 20);
            return cmds;
        }
        const std::string name = s.substr(i, 2);
        std::size_t end;
        // A label's text may contain ';', so it runs to ETX, and ';' must follow at once. `end` is
        // moved onto that ';'.
        if (name == "LB") {
            end = s.find('\x03', i);
            if (end == std::string::npos || end + 1 >= s.size() || s[end + 1] != ';') {
                ADD_FAILURE() << "unterminated label at " << i;
                return cmds;
            }
            ++end;
        } else {
            end = s.find(';', i);
            if (end == std::string::npos) {
                ADD_FAILURE() << "no ';' after " << name;
                return cmds;
            }
            // A bad parameter character is reported, but parsing goes on, so one run lists every
            // bad command.
            for (std::size_t k = i + 2; k < end; ++k) {
                const char c = s[k];
                if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == ',' ||
                      c == '-'))
                    ADD_FAILURE() << "bad parameter character in " << s.substr(i, end - i);
            }
        }
        // Commands are stored without their ';' (for example "SP0"), which is what `cmds.back()`
        // is compared with.
        cmds.push_back(s.substr(i, end - i));
        i = end + 1;
    }
    return cmds;
}

std::size_t count_prefix(const std::vector<std::string>& cmds, const char* p) {
    std::size_t n = 0;
    // `rfind(p, 0) == 0` is a starts-with test, and the bool adds 0 or 1.
    for (const auto& c : cmds) n += c.rfind(p, 0) == 0;
    return n;
}

TEST(HpglDevice, SheetSetUpPensAndScaling) {
    HpglFixture f;  // 16800 x 11880 plot units: 420 x 297 mm
    plot_sheet_set_pen_colour(f.d, 1, 1, 1.0, 0.5, 0.0);
    plot_sheet_set_pen_width(f.d, 1, 1, 0.35);
    plot_sheet_set_pen_colour(f.d, 1, 20, 0.0, 0.0, 1.0);
    plot_sheet_set_pen_width(f.d, 1, 20, 1.0);
    f.dev()->ops->begin_sheet(f.dev(), 1);
    // `take()` empties the stream, so the `end_sheet` check below sees only the output of
    // `end_sheet`.
    const std::string s = f.out.take();
    // Colour parts are scaled by 255, so 0.5 becomes 127.50. A width is written with as many
    // decimals as given (0.35), or two (1.00).
    ASSERT_EQ(
        s.rfind("IN;\nSP0;\nCT;\nLT;\nPA;\nPU;\nRO0;\nPW0.35,1;\nPC1,255.00,127.50,0.00;\nPW", 0),
        0u)
        << s;
    // Pen 20 is set last, just before IP and SC map the sheet's plot units one to one.
    EXPECT_NE(
        s.find("PW1.00,20;\nPC20,0.00,0.00,255.00;\nIP0,0,16800,11880;\nSC0,16800,0,11880;\n"),
        std::string::npos)
        << s;
    const auto cmds = parse_hpgl(s);
    // Twenty pens, each with exactly one PW and one PC.
    EXPECT_EQ(count_prefix(cmds, "PW"), 20u);
    EXPECT_EQ(count_prefix(cmds, "PC"), 20u);
    f.dev()->ops->end_sheet(f.dev(), 1);
    // Closing the sheet lifts the pen and puts it away.
    EXPECT_EQ(f.out.take(), "PU;\nSP0;\n");
}

TEST(HpglDevice, PensSolidAndDashedLines) {
    HpglFixture f;
    PlotDevice* dev = f.dev();
    dev->ops->pen(dev, 3);
    // The device remembers the selected pen, so selecting it a second time writes nothing.
    dev->ops->pen(dev, 3);
    EXPECT_EQ(f.out.take(), "SP3;\n") << "the same pen again writes nothing";

    dev->ops->line_type(dev, 1);
    dev->ops->move_phase(dev, 100.0, 200.0, 0.0);
    dev->ops->line_phase(dev, 4100.0, 200.0, 4000.0);
    // With a solid type, moves and lines are absolute PU and PD commands with four decimals.
    EXPECT_EQ(f.out.take(), "PU100.0000,200.0000;\nPD4100.0000,200.0000;\n");

    // The device splits the dashed line into dashes itself. Output alternates PU and PD from a PU,
    // and more than four commands shows the 8000 long line was split.
    dev->ops->line_type(dev, 2);  // a dashed built-in type
    dev->ops->move_phase(dev, 0.0, 0.0, 0.0);
    dev->ops->line_phase(dev, 8000.0, 0.0, 8000.0);
    const auto cmds = parse_hpgl(f.out.take());
    ASSERT_GT(cmds.size(), 4u);
    for (std::size_t i = 0; i < cmds.size(); ++i)
        EXPECT_EQ(cmds[i].substr(0, 2), i % 2 == 0 ? "PU" : "PD") << i;
}

TEST(HpglDevice, LabelsWithOriginSizeDirectionAndPen) {
    struct Case {
        int alignment;
        const char* origin;
    } cases[] = {{12, "LO1;\n"}, {15, "LO15;\n"}, {18, "LO7;\n"}, {5, "LO5;\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        HpglFixture f;
        PlotDevice* dev = f.dev();
        dev->ops->pen(dev, 1);
        // Pen 1 is selected and its output discarded, so switching to the text's pen 2 shows as
        // SP2.
        f.out.take();
        DrawTextSpec t{};
        t.alignment = c.alignment;
        t.height = 2.5;
        t.pen = 2;
        t.text = "AB";
        t.font = "Arial";
        EXPECT_EQ(dev->ops->text(dev, 1000.0, 2000.0, &t), 0);
        // A height of 2.5 with the width factor left at zero gives SI0.15,0.25, so the width is
        // 0.6 of the height over ten.
        EXPECT_EQ(f.out.take(),
                  std::string(c.origin) +
                      "SP2;\nSI0.15,0.25;\nDI1.00,0.00;\nPU1000.00,2000.00;\nLBAB\x03;\n");
    }
    HpglFixture f;
    DrawTextSpec t{};
    t.alignment = 1;
    t.height = 5.0;
    t.width_factor = 0.8;
    t.angle = 90.0;
    t.pen = 1;
    t.text = "X";
    f.dev()->ops->text(f.dev(), 0.0, 0.0, &t);
    // Width factor 0.8 at height 5 gives 0.40. DI carries the cosine and sine of 90 degrees.
    EXPECT_NE(f.out.text().find("SI0.40,0.50;\nDI0.00,1.00;\n"), std::string::npos) << f.out.text();
}

TEST(HpglDevice, MultiLineTextsAndControlCharacters) {
    struct Case {
        const char* text;
        const char* labels;  // what follows the first PU
    } cases[] = {
        {"AB\r\nCD", "LBAB\x03;\nPU0.00,0.00;\nCP0,-1;\nLBCD\x03;\nPU0.00,0.00;\n"},
        {"AB\nCD", "LBAB\x03;\nPU0.00,0.00;\nCP0,-1;\nLBCD\x03;\nPU0.00,0.00;\n"},
        {"A\nB\nC",
         "LBA\x03;\nPU0.00,0.00;\nCP0,-1;\nLBB\x03;\nPU0.00,0.00;\nCP0,-2;\nLBC\x03;"
         "\nPU0.00,0.00;\n"},
        {"A\x03;IN;B", "LBA;IN;B\x03;\nPU0.00,0.00;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HpglFixture f;
        TextItemSpec t{};
        t.alignment = 1;
        t.height = 2.5;
        t.pen = 1;
        t.text = c.text;
        EXPECT_EQ(f.dev()->ops->text_spec(f.dev(), 0.0, 0.0, &t), 0);
        const std::string s = f.out.take();
        const std::size_t pu = s.find("PU0.00,0.00;\n");
        ASSERT_NE(pu, std::string::npos);
        // Skipping the 13 characters of the first "PU0.00,0.00;\n" leaves only the label part of
        // the output.
        EXPECT_EQ(s.substr(pu + 13), c.labels);
        // Parsing the whole output checks that the set-up before the labels is also made of
        // well-formed commands.
        parse_hpgl(s);
    }
    // A plain text is written line by line too; a text without height,
    // which no plotter can size, not at all.
    HpglFixture f;
    DrawTextSpec t{};
    t.pen = 1;
    t.height = 2.5;
    t.text = "x\x03y\r\nz";
    f.dev()->ops->text(f.dev(), 0.0, 0.0, &t);
    // The plain text path also drops ETX and splits at CRLF.
    EXPECT_NE(f.out.take().find("LBxy\x03;\nPU0.00,0.00;\nCP0,-1;\nLBz\x03;\n"), std::string::npos);
    t.height = 0.0;
    // With no height a text returns -1. The zero-initialised `flat` spec likewise has height 0,
    // and the final check shows neither wrote anything.
    EXPECT_EQ(f.dev()->ops->text(f.dev(), 0.0, 0.0, &t), -1);
    TextItemSpec flat{};
    flat.pen = 1;
    flat.text = "x";
    EXPECT_EQ(f.dev()->ops->text_spec(f.dev(), 0.0, 0.0, &flat), -1);
    EXPECT_EQ(f.out.take(), "");
}

TEST(HpglDevice, ExportedSheetParsesAndConvertsWithInk) {
    PlotFixture doc;
    plot_sheet_set_frame_mode(doc.d, 1, 1);
    plot_sheet_set_fold_ticks(doc.d, 1, 1);
    plot_sheet_set_text_line_text(doc.d, 1, "Kitchen\r\nsecond line");
    plot_sheet_set_text_line_height(doc.d, 1, 3.5);
    const int col = doc.add(-10);
    doc.set_content_text(1, col, "Sheet text");
    plot_viewport_set_window(doc.d, 1, col, 10.0, 10.0, 80.0, 30.0);
    doc.vp(1, col).text_height = 5.0;
    TempFolder tmp;
    const std::string path = tmp.file("sheet.plt");
    ASSERT_EQ(plot_export_sheet_hpgl(doc.d, 1, path.c_str()), 0);
    const std::string s = read_file(path);
    const auto cmds = parse_hpgl(s);
    EXPECT_GT(count_prefix(cmds, "PD"), 8u);
    EXPECT_GE(count_prefix(cmds, "LB"), 3u);
    // The exported file ends with the pen put away by closing the sheet.
    EXPECT_EQ(cmds.back(), "SP0");

    // No sheet: nothing written, an older file kept.
    EXPECT_EQ(plot_export_sheet_hpgl(doc.d, 2, path.c_str()), -1);
    // The failed export left the earlier file byte for byte unchanged.
    EXPECT_EQ(read_file(path), s);
    // A path inside a folder that does not exist fails with -1.
    EXPECT_EQ(plot_export_sheet_hpgl(doc.d, 1, tmp.file("missing/x.plt").c_str()), -1);

    // The viewer is optional. Without it, only the parser checks above have run.
    if (!tool_present("hp2xx")) GTEST_SKIP() << "hp2xx not installed";
    ASSERT_EQ(run_in(tmp.path, "hp2xx -q -m pbm sheet.plt"), 0);
    const std::string pbm = read_file(tmp.file("sheet.pbm"));
    ASSERT_GT(pbm.size(), 20u);
    // A bitmap (P4: a set bit is ink) or, with coloured pens, a pixmap (P6:
    // ink is any byte below white): the magic, two or three numbers (comments
    // skipped), one blank, then the data.
    const std::string magic = pbm.substr(0, 2);
    ASSERT_TRUE(magic == "P4" || magic == "P6") << magic;
    const int wanted = magic == "P4" ? 2 : 3;
    std::size_t pos = 2;
    int numbers = 0;
    // Comment lines are skipped up to their newline. Each run of digits counts as one number:
    // width and height for P4, plus the maximum value for P6.
    while (pos < pbm.size() && numbers < wanted) {
        if (pbm[pos] == '#') {
            pos = pbm.find('\n', pos);
            if (pos == std::string::npos) break;
        } else if (std::isdigit(static_cast<unsigned char>(pbm[pos]))) {
            while (pos < pbm.size() && std::isdigit(static_cast<unsigned char>(pbm[pos]))) ++pos;
            ++numbers;
            continue;
        }
        ++pos;
    }
    ASSERT_EQ(numbers, wanted);
    // Steps over the single whitespace character after the last number, onto the first data byte.
    ++pos;
    bool ink = false;
    // The loop stops at the first inked byte. A plain white image leaves `ink` false.
    for (std::size_t i = pos; i < pbm.size() && !ink; ++i)
        ink = magic == "P4" ? pbm[i] != 0 : static_cast<unsigned char>(pbm[i]) != 255;
    EXPECT_TRUE(ink);
}

}  // namespace KV_FILE_ID
