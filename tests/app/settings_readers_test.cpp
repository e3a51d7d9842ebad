// The settings readers: every key yields its coded default, the
// post-processing rules apply to values a profile answers, and two runs in a
// row start from the same settings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/message_boxes.h"
#include "model/drawing_units.h"
#include "model/document.h"
#include "model/scales_images.h"

namespace KV_FILE_ID {

// A profile that records every read and answers stored values where a test
// put them, else the caller's default.
class RecordingProfile : public Ui2Profile {
public:
    // Keys are a section and a key joined by a bar, as id builds them; a test sets values here
    // before the start-up read.
    std::map<std::string, std::string> values;  // "section|key" -> value
    // Binary blocks use the same keys and are answered only by get_binary.
    std::map<std::string, std::string> binaries;
    // Every answer is logged in call order, so comparing two logs compares both which keys were
    // read and what they yielded.
    std::vector<std::string> reads;  // "section|key=value" in order

    // A stored text is parsed with std::stoi, which throws on text that is not a number. The
    // logged value is the one returned, whether default or stored.
    int get_int(std::string_view s, std::string_view k, int def) override {
        const auto it = values.find(id(s, k));
        const int v = it == values.end() ? def : std::stoi(it->second);
        log(s, k, std::to_string(v));
        return v;
    }
    // A stored empty string is returned as is, not replaced by the default, so any replacement of
    // an empty text is done by the reader.
    std::string get_string(std::string_view s, std::string_view k, std::string_view def) override {
        const auto it = values.find(id(s, k));
        std::string v = it == values.end() ? std::string(def) : it->second;
        log(s, k, v);
        return v;
    }
    // "%.17g" prints enough digits to give back the same double, so a one-bit difference between
    // runs shows up in the logs. The last argument is not used.
    double get_double(std::string_view s, std::string_view k, double def, int) override {
        const auto it = values.find(id(s, k));
        const double v = it == values.end() ? def : std::stod(it->second);
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", v);
        log(s, k, text);
        return v;
    }
    // A miss is logged too; it returns false and leaves *data untouched.
    bool get_binary(std::string_view s, std::string_view k, std::string* data) override {
        const auto it = binaries.find(id(s, k));
        log(s, k, "<binary>");
        if (it == binaries.end()) return false;
        *data = it->second;
        return true;
    }

private:
    static std::string id(std::string_view s, std::string_view k) {
        return std::string(s) + "|" + std::string(k);
    }
    void log(std::string_view s, std::string_view k, const std::string& v) {
        reads.push_back(id(s, k) + "=" + v);
    }
};

// doc_clear runs before delete, so whatever the document holds is released first.
struct DocDeleter {
    void operator()(Document* d) const {
        doc_clear(d);
        delete d;
    }
};
using DocPtr = std::unique_ptr<Document, DocDeleter>;

// A fresh Document with its defaults and the start-up settings read through `p`.
DocPtr started(RecordingProfile& p) {
    // The profile is current only for the read, so readers that use the current profile rather
    // than the one passed also see p.
    DocPtr doc(new Document{});
    ui2_set_current_profile(&p);
    // Defaults come first, so the read only overrides them.
    doc_set_defaults(doc.get());
    ui2_read_settings(&p, doc.get());
    // p belongs to the caller, so it must not stay current after this returns.
    ui2_set_current_profile(nullptr);
    return doc;
}

class SettingsReaders : public testing::Test {
protected:
    // Each test clears the current profile and the dont-show store, so no setting leaks into the
    // next test.
    void TearDown() override {
        ui2_set_current_profile(nullptr);
        ui2_clear_dont_show_store();
    }
};

TEST_F(SettingsReaders, EveryStartUpKeyYieldsItsCodedDefault) {
    RecordingProfile p;
    DocPtr doc = started(p);
    const AppSettings& s = doc->settings;
    // Each value goes through double so integer and floating fields share one table; the
    // comparison is exact.
    struct Case {
        const char* what;
        double got;
        double want;
    };
    const Case cases[] = {
        {"Undo_flag", double(s.Undo_flag), 1},
        {"Undo_tiefe", double(s.Undo_tiefe), 100},
        {"Start_grafik", double(ui2_start_view_type(0, 0)), 5},
        {"Laenge_Recallbuffer", double(ui2_recall_buffer_length()), 200},
        {"KVO_sperren", double(ui2_kvo_lock_switch()), 0},
        {"UkpenSolid", double(s.UkpenSolid), 2},
        {"UkLtSolid", double(s.UkLtSolid), 4},
        {"Raster_x", doc->grid_spacing[0], 250.0},
        {"Raster_y", doc->grid_spacing[1], 250.0},
        {"Raster_z", doc->grid_spacing[2], 250.0},
        {"Raster_x saved", s.grid_spacing_saved[0], 250.0},
        {"Raster_y saved", s.grid_spacing_saved[1], 250.0},
        {"Raster_z saved", s.grid_spacing_saved[2], 250.0},
        {"AxoAlpha", s.AxoAlpha, 23.0},
        {"AxoBeta", s.AxoBeta, 50.0},
        {"KreisSegmente", double(s.KreisSegmente), 72},
        {"DF_RundungsWinkel", s.DF_RundungsWinkel, 22.0},
        {"Aperture", doc->camera.aperture, 54.0},
        {"Schraffur_stift", double(s.Schraffur_stift), 2},
        {"LinealWinkelFein", s.LinealWinkelFein, 5.0},
        {"label_x", double(s.labels.label_x), 2},
        {"label_y", double(s.labels.label_y), 4},
        {"kleine_dialoge", double(s.kleine_dialoge), 0},
        {"edges option", double(ui2_option_edges(-1)), 1},
        {"settings-read flag", double(ui2_settings_read_flag()), 1},
        {"dxf append extension", double(s.dxf_export.append_extension), 1},
        {"dxf string index 6", double(s.dxf_export.string_index[6]), 7},
        {"workshop auto_saegen", double(s.workshop_dxf.auto_saegen), 1},
        {"flat text pen", double(s.flat_text.stift), 4},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // All twelve background entries default to 0.25.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.background[i], 0.25) << "background " << i;
    EXPECT_STREQ(s.Default_name, "NEW.kvo");
    EXPECT_STREQ(s.flat_text.werkstatt_trennzeichen, "_\xC2\xA7_");
    // The CAM records are a global table filled by the start-up read.
    EXPECT_STREQ(ui2_cam_records()[0].name, "WoodWOP");
    EXPECT_STREQ(ui2_cam_records()[0].command, "-Convert=[edit]");
    EXPECT_STREQ(ui2_cam_records()[10].name, "Analyzer");
    EXPECT_STREQ(ui2_cam_records()[5].lf_extension, "txt");
    EXPECT_EQ(ui2_cam_records()[3].do_layoutfile, 1);
    EXPECT_EQ(ui2_cam_records()[2].do_layoutfile, 0);
    // The default scale list has 15 entries.
    EXPECT_EQ(doc_scale_list_count(*doc), 15);
}

TEST_F(SettingsReaders, SheetTemplateDefaultsFollowTheUnit) {
    RecordingProfile p;
    DocPtr doc = started(p);
    SheetTemplate metric{};
    // This read runs with the document in its default metric mode.
    ui2_read_sheet_settings(&p, doc.get(), &metric);
    EXPECT_EQ(metric.blatt_breite_pu, 11880.0);
    EXPECT_EQ(metric.blatt_hoehe_pu, 8400.0);
    EXPECT_EQ(metric.paper_margin_pu, 200.0);
    EXPECT_STREQ(metric.blatt_name, "p_");
    EXPECT_EQ(metric.gdiprinter_margin_pu[3], 200.0);

    // Switching to inch mode changes the defaults the same empty profile gives on a second read.
    unit_inch_mode(doc.get(), 1);
    SheetTemplate imperial{};
    ui2_read_sheet_settings(&p, doc.get(), &imperial);
    EXPECT_EQ(imperial.blatt_breite_pu, 11176.0);
    EXPECT_EQ(imperial.blatt_hoehe_pu, 8636.0);
    // The margin is compared bit for bit through memcpy, so only that exact double passes.
    uint64_t bits = 0;
    std::memcpy(&bits, &imperial.paper_margin_pu, sizeof bits);
    EXPECT_EQ(bits, 0x406FBFFFFFFFFFFFull);
}

TEST_F(SettingsReaders, DimensionStylesMetricAndImperialInBlockAndCopy) {
    RecordingProfile p;
    DocPtr doc = started(p);
    struct Case {
        int inch;
        int decimals;
        double height, distance, terminator;
        int layer;
    };
    // Only the unit mode differs between the two rows; every other input is the empty profile.
    const Case cases[] = {{0, 0, 3.0, 1.0, 3.0, 1}, {1, 1, 0.2, 3.0, 5.0, -1}};
    for (const Case& c : cases) {
        unit_inch_mode(doc.get(), c.inch);
        DimensionSettings block{}, copy{};
        ui2_read_dimension_styles(&p, doc.get(), "Dimension_data", &block, &copy);
        // Both outputs are filled from the one section and must agree.
        for (const DimensionSettings* d : {&block, &copy}) {
            EXPECT_EQ(d->decimals, c.decimals) << c.inch;
            EXPECT_EQ(d->text_height, c.height) << c.inch;
            EXPECT_EQ(d->text_distance, c.distance) << c.inch;
            EXPECT_EQ(d->terminator_size, c.terminator) << c.inch;
            EXPECT_EQ(d->layer, c.layer) << c.inch;
            EXPECT_STREQ(d->font_name, "Arial");
        }
    }
}

TEST_F(SettingsReaders, MassInOuOnlyInTheModelBlockNotInItsCopy) {
    RecordingProfile p;
    // The value is stored as 1 in both sections, yet only the model block keeps it.
    p.values["Dimension_data|mass_in_ou"] = "1";
    p.values["Dimension_data_plot|mass_in_ou"] = "1";
    DocPtr doc = started(p);
    DimensionSettings block{}, copy{};
    ui2_read_dimension_styles(&p, doc.get(), "Dimension_data", &block, &copy);
    EXPECT_EQ(block.mass_in_ou, 1);
    // The copy reads 0 even though its section stores 1.
    EXPECT_EQ(copy.mass_in_ou, 0);
    DimensionSettings plot{}, plot_copy{};
    ui2_read_dimension_styles(&p, doc.get(), "Dimension_data_plot", &plot, &plot_copy);
    // The plot section's block also reads 0 despite its stored 1.
    EXPECT_EQ(plot.mass_in_ou, 0);
}

TEST_F(SettingsReaders, TwoRunsInARowGiveIdenticalSettings) {
    RecordingProfile first;
    DocPtr a = started(first);
    // Changes made while the first run goes on are not kept.
    a->settings.Undo_tiefe = 7;
    ui2_option_edges(0);
    ui2_start_view_type(1, 2);
    ui2_set_dont_show(24974, 1);
    RecordingProfile second;
    DocPtr b = started(second);
    // Identical logs mean the second start-up read the same keys in the same order and got the
    // same answers, so none of the changes above reached it.
    EXPECT_EQ(first.reads, second.reads);
    EXPECT_EQ(b->settings.Undo_tiefe, 100);
    EXPECT_EQ(ui2_option_edges(-1), 1);
    EXPECT_EQ(ui2_start_view_type(0, 0), 5);
    // The second start-up brings the dont-show entry back to -1.
    EXPECT_EQ(ui2_dont_show_state(24974), -1);
    // This guards against two empty logs passing the equality above.
    EXPECT_GT(first.reads.size(), 400u);
}

// ---- post-processing of values a profile answers ----------------------------------

TEST_F(SettingsReaders, PostProcessingRules) {
    // key is "section|key" as RecordingProfile stores it. get is a captureless lambda, converted
    // to a function pointer, that picks the field out.
    struct Case {
        const char* key;
        const char* stored;
        double (*get)(const Document&);
        double want;
    };
    // The rows trace the rules. A 0 pen or line type becomes 1. -50 segments become 50, and 2
    // become 3. A rounding angle of 91 becomes 35, while 90 stays. An aperture of -54 becomes 54.
    // A flat-text pen of 0 becomes 4. A stored 5 for the always-load switch becomes 1.
    const Case cases[] = {
        {"DovudApp|Schraffur_stift", "0",
         [](const Document& d) { return double(d.settings.Schraffur_stift); }, 1},
        {"DovudApp|schraffur_linientyp", "0",
         [](const Document& d) { return double(d.settings.schraffur_linientyp); }, 1},
        {"DovudApp|LinealWinkelFein", "0",
         [](const Document& d) { return d.settings.LinealWinkelFein; }, 5},
        {"DovudApp|LinealWinkelGrob", "0.00005",
         [](const Document& d) { return d.settings.LinealWinkelGrob; }, 10},
        {"DovudApp|KreisSegmente", "-50",
         [](const Document& d) { return double(d.settings.KreisSegmente); }, 50},
        {"DovudApp|KreisSegmente", "2",
         [](const Document& d) { return double(d.settings.KreisSegmente); }, 3},
        {"DovudApp|DF_RundungsWinkel", "91",
         [](const Document& d) { return d.settings.DF_RundungsWinkel; }, 35},
        {"DovudApp|DF_RundungsWinkel", "90",
         [](const Document& d) { return d.settings.DF_RundungsWinkel; }, 90},
        {"DovudApp|Aperture", "-54", [](const Document& d) { return d.camera.aperture; }, 54},
        {"PlotLabel|label_x", "0",
         [](const Document& d) { return double(d.settings.labels.label_x); }, 1},
        {"PlotLabel|label_y", "0",
         [](const Document& d) { return double(d.settings.labels.label_y); }, 1},
        {"PlotLabel|label_projektkopf_stift", "0",
         [](const Document& d) { return double(d.settings.labels.projektkopf_stift); }, 1},
        {"LayFlat|flachtext_stift", "0",
         [](const Document& d) { return double(d.settings.flat_text.stift); }, 4},
        {"DovudApp|Layer_Vorgabedatei_immer_laden", "5",
         [](const Document& d) { return double(d.settings.Layer_Vorgabedatei_immer_laden); }, 1},
    };
    // Each row gets a fresh profile holding that one value, so each rule is seen alone.
    for (const Case& c : cases) {
        RecordingProfile p;
        p.values[c.key] = c.stored;
        DocPtr doc = started(p);
        EXPECT_EQ(c.get(*doc), c.want) << c.key << " = " << c.stored;
    }
}

TEST_F(SettingsReaders, EmptyTextsTakeTheirReplacement) {
    RecordingProfile p;
    // The font name is stored empty and RecordingProfile returns it empty, so "Arial" comes from
    // the reader.
    p.values["LayFlat|flachtext_font_name"] = "";
    p.values["Cad_cam|cam_name 4"] = "";
    p.values["Cad_cam|cam_name 5"] = "Own";
    // The path is stored without a trailing slash and comes back with one.
    p.values["DovudApp|Undo_pfad_20"] = "/tmp/undo";
    DocPtr doc = started(p);
    EXPECT_STREQ(doc->settings.flat_text.font_name, "Arial");
    // Record 4 keeps its coded name for an empty stored name, while record 5 takes the stored
    // "Own".
    EXPECT_STREQ(ui2_cam_records()[4].name, "Biesse");
    EXPECT_STREQ(ui2_cam_records()[5].name, "Own");
    EXPECT_STREQ(doc->settings.Undo_pfad_20, "/tmp/undo/");
    RecordingProfile defaults;
    DocPtr again = started(defaults);  // the global table starts over
    // Record 5 has its coded name again after a start-up with nothing stored.
    EXPECT_STREQ(ui2_cam_records()[5].name, "CADCode");
}

TEST_F(SettingsReaders, TextsAreCutAtAWholeCharacter) {
    RecordingProfile p;
    // 30 ASCII bytes and then a two-byte character across the 32-byte field.
    p.values["LayFlat|flachtext_font_name"] = std::string(30, 'a') + "\xC3\xA4" + "b";
    DocPtr doc = started(p);
    // A 32-byte field holds 31 text bytes and the terminator. The character's two bytes would take
    // bytes 30 and 31, counting from 0, so it is dropped along with the "b" after it, leaving only
    // the 30 'a's.
    EXPECT_EQ(std::string(doc->settings.flat_text.font_name), std::string(30, 'a'));
}

TEST_F(SettingsReaders, EdgesAndShadedBothOffSwitchEdgesShadedAndSolidOn) {
    RecordingProfile p;
    // All three switched off in the profile come back on.
    p.values["DovudApp|kanten_plus"] = "0";
    p.values["DovudApp|schattiert_plus"] = "0";
    p.values["DovudApp|solid_plus"] = "0";
    DocPtr doc = started(p);
    EXPECT_EQ(ui2_option_edges(-1), 1);
    EXPECT_EQ(ui2_option_shaded(-1), 1);
    EXPECT_EQ(ui2_option_solid(-1), 1);

    RecordingProfile q;
    q.values["DovudApp|kanten_plus"] = "0";
    q.values["DovudApp|solid_plus"] = "0";
    // Shaded is left at its default here.
    DocPtr other = started(q);
    EXPECT_EQ(ui2_option_edges(-1), 0);  // shaded alone is enough
    EXPECT_EQ(ui2_option_solid(-1), 0);
}

// A printer block of `size` bytes whose dmSize and dmDriverExtra fields say
// `dm_size` and `extra`.
std::string printer_block(size_t size, unsigned dm_size, unsigned extra) {
    // All bytes are zero except two 16-bit little-endian values at offsets 36 and 38.
    std::string b(size, '\0');
    b[36] = char(dm_size & 0xFF);
    b[37] = char(dm_size >> 8);
    b[38] = char(extra & 0xFF);
    b[39] = char(extra >> 8);
    return b;
}

TEST_F(SettingsReaders, PrinterBlockIsKeptOnlyWhenItsSizesAgree) {
    struct Case {
        const char* what;
        bool printer;
        std::string block;
        size_t kept;
    };
    // A block is kept when its length equals dmSize plus dmDriverExtra: 156 + 44 = 200 and 156 + 0
    // = 156 pass, while 156 + 40 = 196 is not 200. A 155-byte block with dmSize 155 is refused
    // although the two agree.
    const Case cases[] = {
        {"valid", true, printer_block(200, 156, 44), 200},
        {"156 bytes exactly", true, printer_block(156, 156, 0), 156},
        {"155 bytes", true, printer_block(155, 155, 0), 0},
        {"length differs", true, printer_block(200, 156, 40), 0},
        {"no printer named", false, printer_block(200, 156, 44), 0},
    };
    for (const Case& c : cases) {
        RecordingProfile p;
        // Without a printer name, the block is dropped even when its sizes agree.
        if (c.printer) {
            p.values["PlotLabel|label_gdiprinter_name"] = "Printer";
            p.values["PlotlattEinsteller|plot_gdiprinter_name"] = "Printer";
        }
        // The same block is offered for the labels and for the sheet, and both readers must keep
        // the same size.
        p.binaries["PlotLabel|label_plot_devmode"] = c.block;
        p.binaries["PlotlattEinsteller|plot_gdiprinter_devmode"] = c.block;
        DocPtr doc = started(p);
        EXPECT_EQ(doc->settings.labels.printer_settings.size(), c.kept) << c.what;
        SheetTemplate sheet{};
        ui2_read_sheet_settings(&p, doc.get(), &sheet);
        EXPECT_EQ(sheet.printer_settings.size(), c.kept) << c.what;
    }
}

TEST_F(SettingsReaders, PlacementLoadsOnlyWhenComplete) {
    const char* keys[] = {"length",
                          "flags",
                          "showCmd",
                          "ptMinPositionx",
                          "ptMinPositiony",
                          "ptMaxPositionx",
                          "ptMaxPositiony",
                          "rcNormalPositionleft",
                          "rcNormalPositiontop",
                          "rcNormalPositionright",
                          "rcNormalPositionbottom"};
    RecordingProfile p;
    // All eleven placement keys, under the dialog's own section, are set to 10.
    for (const char* k : keys) p.values[std::string("Dialog_11\\Pen|") + k] = "10";
    WindowPlacement w{};
    EXPECT_EQ(ui2_load_window_placement(&p, "Pen", &w), 0);
    EXPECT_EQ(w.rcNormalPositionbottom, 10);

    // With one key missing the load fails, and the output's bottom reads -1 although it held 10.
    p.values.erase("Dialog_11\\Pen|rcNormalPositionbottom");
    EXPECT_EQ(ui2_load_window_placement(&p, "Pen", &w), -1);
    EXPECT_EQ(w.rcNormalPositionbottom, -1);

    // The four point values are not tested.
    for (const char* k : keys) p.values[std::string("Dialog_11\\Pen|") + k] = "10";
    p.values["Dialog_11\\Pen|ptMinPositionx"] = "-1";
    EXPECT_EQ(ui2_load_window_placement(&p, "Pen", &w), 0);

    RecordingProfile empty;
    // A profile with none of the keys fails too.
    EXPECT_EQ(ui2_load_window_placement(&empty, "Pen", &w), -1);
    EXPECT_EQ(ui2_dialog_placement_key(), "SOFTWARE\\Velmora\\KAVRO22.0\\Dialog_11");
}

TEST_F(SettingsReaders, ScaleListLengthAboveFifteenRebuildsTheList) {
    RecordingProfile p;
    // A length above 15 rebuilds the list: entry 1 is 1.0, entries 15 and 16 are both 125.0, and
    // entry 16 has use order 1.
    p.values["scale|massstabslisten_laenge"] = "16";
    DocPtr doc = started(p);
    ASSERT_EQ(doc_scale_list_count(*doc), 16);
    EXPECT_EQ(doc->scales.values[1], 1.0);
    EXPECT_EQ(doc->scales.values[15], 125.0);
    EXPECT_EQ(doc->scales.values[16], 125.0);
    EXPECT_EQ(doc->scales.use_order[16], 1);

    RecordingProfile q;
    q.values["scale|massstabslisten_laenge"] = "15";
    // With the length at 15 this value is not read, and entry 1 keeps its coded 1.0.
    q.values["scale|massstabslisten_wert 1"] = "7";  // never read
    DocPtr kept = started(q);
    ASSERT_EQ(doc_scale_list_count(*kept), 15);
    EXPECT_EQ(kept->scales.values[1], 1.0);
    EXPECT_EQ(kept->scales.values[10], 33.33);
    // The kept list's use order at entry 1 is -1.
    EXPECT_EQ(kept->scales.use_order[1], -1);
}

TEST_F(SettingsReaders, LeaderAndProjectHeaderDefaults) {
    RecordingProfile p;
    // A 0 pen becomes 3 and a -2 line type becomes 1, while the arrow length and the length
    // default to 3 and 10.
    p.values["DovudApp|LeaderStift"] = "0";
    p.values["DovudApp|LeaderLinientyp"] = "-2";
    LeaderSettings leader{};
    ui2_read_leader_settings(&p, &leader);
    EXPECT_EQ(leader.pfeil_laenge, 3.0);
    EXPECT_EQ(leader.laenge, 10.0);
    EXPECT_EQ(leader.stift, 3);
    EXPECT_EQ(leader.linientyp, 1);

    DocPtr doc(new Document{});
    std::strcpy(doc->project_header.lines[4].text, "edited");
    doc->project_header.lines[4].flags[2] = 1;
    RecordingProfile q;
    ui2_read_project_header_settings(&q, doc.get());
    // Every header line comes back with empty text and all flags 0.
    for (const ProjectHeaderLine& line : doc->project_header.lines) {
        EXPECT_STREQ(line.text, "");
        for (int f : line.flags) EXPECT_EQ(f, 0);
    }
}

}  // namespace KV_FILE_ID
