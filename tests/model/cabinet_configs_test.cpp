// Cabinet configurations: text blocks written and read back (all versions'
// defaults, lists by their flags, hostile blocks), copies, id offsets and
// the renumbering of their part ids.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/attribute_columns.h"
#include "model/cabinet_configs.h"
#include "model/part_visibility.h"
#include "tests/model/model_fixture.h"
#include "tests/model/relation_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using CabinetConfigs = ModelTest;

// A configuration with distinct values in every field and ids from `id`.
// Column 0 has drawers (front kind 3) and one compartment with drawers too.
void fill(CabinetConfig* c, int divisions, bool per_column, uint32_t id) {
    *c = CabinetConfig{};
    // Ids are handed out in one ascending run from `id`: the component ids first, then each flat
    // list, then each column's front and its compartments' fronts in build order, so every slot
    // filled from `next` gets its own id.
    uint32_t next = id;
    double v = 1.25;
    // Each call adds 1.5 and returns the new value, so every length differs: X gets 2.75, Y 4.25,
    // Z is -5.75 and the next call yields 7.25.
    auto d = [&v]() { return v += 1.5; };
    c->Schrank_Per_ID = 900;
    c->faktor = 1.0;
    c->is_inch = 0;
    c->X = d();
    c->Y = d();
    c->Z = -d();
    c->winkel = 90.0;
    c->breite = 600;
    c->hoehe = 720;
    c->tiefe = 560;
    c->seiten_d_l = 19;
    c->seiten_d_r = 18;
    c->boden_d = 17;
    c->oberboden_d = 16;
    c->traverse = 1;
    c->tiefe_tr = 100;
    c->art = 2;
    c->sockel_ja_nein = 1;
    c->sockeltyp = 3;
    c->sockel_hoehe = 100;
    c->sockel_dicke_v = 16;
    c->sockel_dicke_h = 15;
    c->sockel_dicke_r = 14;
    c->sockel_dicke_l = 13;
    c->sockel_dicke_gleich = 0;
    c->sockel_v = d();
    c->sockel_h = d();
    c->sockel_l = d();
    c->sockel_r = d();
    c->sockel_gleich = 1;
    c->back_ja_nein = 1;
    c->back_durch = per_column;
    c->back_d = 8;
    c->back_nut_d = 10;
    c->back_gleich = 1;
    c->back_o = d();
    c->back_u = d();
    c->back_l = d();
    c->back_r = d();
    c->back_div_art = 2;
    c->back_div_d = 19;
    c->current_spalte = 1;
    c->current_fach = 2;
    c->konstr_d = d();
    c->rueck_div = d();
    c->rueck_fach = d();
    c->rueck_konstr = d();
    c->pm_fach = d();
    c->pm_konstr = d();
    c->back_durch_oben = 1;
    c->back_durch_unten = 0;
    c->divisions = divisions;
    c->div_d = 19;
    c->fachboeden = 2;
    c->fach_d = 19;
    c->durch_top = per_column;
    c->durch_bottom = per_column;
    c->durch_sockel = per_column;
    c->spalten_gleich = 1;
    c->griff = 4;
    c->lichte = 1;
    c->blende_l = 1;
    c->blende_r = 0;
    c->blende_l_d = d();
    c->blende_r_d = d();
    c->blende_l_vor = d();
    c->blende_r_vor = d();
    c->seite_gleich = 1;
    c->seite_h = d();
    c->seite_v = d();
    c->seite_l = d();
    c->seite_r = d();
    c->fp_vorne = 2;
    std::strcpy(c->name, "Tall cabinet \xC3\xA4");
    c->front_style = 3;
    c->rahmen_lr = d();
    c->rahmen_ou = d();
    c->rahmen_vertiefung = d();
    c->rahmen_nut = d();
    c->rahmen_ueberstand = d();
    c->front_d = 19;
    std::strcpy(c->nr_prefix, "K-");
    c->nr = 41;
    // Each component gets material 100 + i, a pen cycling through 1 to 7 and the next id from the
    // counter.
    for (int i = 0; i < kCabComponents; ++i) {
        c->werkstoff[i] = 100 + i;
        c->stift[i] = 1 + i % 7;
        c->per_id[i] = next++;
    }
    // One column more than divisions; the flat lists hold one entry per column when per_column is
    // set, else one. So divisions 1 with per_column gives n = 2, and 6 * 2 = 12 roof ids.
    const int cols = divisions + 1;
    const int n = per_column ? cols : 1;
    // Sizes a list with calloc and fills it from the shared counter; OwnedConfig hands the config
    // to doc_cabinet_config_free at scope end.
    auto list = [&next](CabIdList& l, int count) {
        l.count = count;
        l.ids =
            static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(count), sizeof(uint32_t)));
        for (int i = 0; i < count; ++i) l.ids[i] = next++;
    };
    list(c->back_per_id, n);
    list(c->boden_per_id, n);
    list(c->sockel_h_per_id, n);
    list(c->sockel_v_per_id, n);
    list(c->top_per_id, n);
    list(c->tr_v_per_id, n);
    list(c->tr_h_per_id, n);
    list(c->dach_per_id, 6 * n);
    c->dach_l = 1;
    c->dach_r = 1;
    c->dach_dicke_l = 19;
    c->dach_dicke_r = 18;
    c->dach_knie_l = 400;
    c->dach_knie_r = 410;
    c->dach_winkel_l = 30;
    c->dach_winkel_r = 35;
    c->dach_art = 1;
    c->front_dist_u = 2;
    c->front_dist_s = 3;
    c->front_dist_u_2 = 4;
    c->front_dist_h = 5;
    c->column_count = cols;
    c->spalten =
        static_cast<CabColumn*>(std::calloc(static_cast<std::size_t>(cols), sizeof(CabColumn)));
    // Fills one front's ids: plinth, five left and five right doors, two handles. Right door 2
    // stays 0 so tests can check that a stored 0 survives offsets and renumbering. Only a drawer
    // front gets drawers + 2 handle ids and six drawer ids per handle, so one drawer gives 3 and
    // 18.
    auto front = [&](CabFrontIds& f, int front_art, int drawers) {
        f.sockel_v_per_id = next++;
        for (int k = 0; k < 5; ++k) {
            f.tuer_l_per_id[k] = next++;
            f.tuer_r_per_id[k] = k == 2 ? 0 : next++;
        }
        f.griff_l_per_id = next++;
        f.griff_r_per_id = next++;
        if (front_art == kCabFrontDrawers) {
            list(f.griff_s_per_id, drawers + 2);
            list(f.schublade_per_id, 6 * (drawers + 2));
        }
    };
    // Column 0 has two compartments, one drawer and a drawer front; every other column has no
    // compartment and front kind 1.
    for (int s = 0; s < cols; ++s) {
        CabColumn& col = c->spalten[s];
        col.breite_dez = 300 + s;
        col.breite_proz = 50;
        col.breite_wie = 1;
        col.faecherzahl = s == 0 ? 2 : 0;
        col.front_ruecksprung = d();
        col.front_schubzahl = s == 0 ? 1 : 0;
        col.front_tuerspalt = 2;
        col.front_h = d();
        col.front_v = d();
        col.front_l = d();
        col.front_r = d();
        col.front_spalte = 1;
        col.front_aufschlagend = 1;
        col.front_gleich = 0;
        col.front_art = s == 0 ? kCabFrontDrawers : 1;
        col.unterbau = 1;
        col.griff_pos = 1;
        col.griff_dx = 50;
        col.griff_dz[0] = 100;
        col.griff_dz[1] = 110;
        col.griff_dz[2] = 120;
        front(col.ids, col.front_art, col.front_schubzahl);
        // The column came from calloc, so with no compartments faecher stays null.
        col.fach_count = col.faecherzahl;
        if (col.fach_count > 0)
            col.faecher = static_cast<CabCompartment*>(
                std::calloc(static_cast<std::size_t>(col.fach_count), sizeof(CabCompartment)));
        for (int f = 0; f < col.fach_count; ++f) {
            CabCompartment& fa = col.faecher[f];
            fa.hoehe_dez = 200 + f;
            fa.hoehe_proz = 33.333333;
            fa.hoehe_wie = 2;
            fa.front_ruecksprung = d();
            // Compartment f gets f drawers, and only compartment 1 a drawer front. Compartment 0
            // therefore builds no drawer lists, while compartment 1 gets 3 handle ids and 18
            // drawer ids.
            fa.front_schubzahl = f;
            fa.front_tuerspalt = 3;
            fa.front_h = d();
            fa.front_v = d();
            fa.front_l = d();
            fa.front_r = d();
            fa.front_fach = 1;
            fa.front_aufschlagend = 0;
            fa.front_gleich = 1;
            fa.front_art = f == 1 ? kCabFrontDrawers : 0;
            fa.fester_fb = 1;
            // fb_id is set apart from the id counter; the round trip test reads it back unchanged.
            fa.fb_id = 0xF0000000u + static_cast<uint32_t>(f);
            fa.griff_pos = 2;
            fa.griff_dx = 40;
            fa.griff_dz[0] = 1;
            fa.griff_dz[1] = 2;
            fa.griff_dz[2] = 3;
            front(fa.ids, fa.front_art, fa.front_schubzahl);
        }
    }
}

// A non-zero return from the writer fails the test, but whatever text was written is still
// returned.
std::string block_text(const CabinetConfig& c, int with_ids) {
    std::string out;
    EXPECT_EQ(doc_cabinet_config_write_text(&out, with_ids, &c), 0);
    return out;
}

// The lines of a block without their ends.
std::vector<std::string> lines_of(const std::string& text) {
    // Splits on '\n' and drops one trailing '\r', so CRLF and LF text give the same lines. A final
    // line without an end is kept, and a trailing line end adds no empty line: "a\r\nb\r\n" gives
    // {"a", "b"}.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

// Counts lines that begin with the key followed by " , ". The prefix is anchored at position 0, so
// "per_id" never counts "back_per_id" or "dach_per_id" lines.
int lines_with_key(const std::string& text, const std::string& key) {
    int n = 0;
    for (const std::string& l : lines_of(text))
        if (l.rfind(key + " , ", 0) == 0) ++n;
    return n;
}

// Ends every line with CRLF, the last one too.
std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// Replaces the value of the first line with that key.
std::string with_value(const std::string& text, const std::string& key, const std::string& value) {
    // Only the first matching line changes. If no line has the key, the text comes back as it was,
    // except that every line now ends in CRLF.
    std::vector<std::string> lines = lines_of(text);
    for (std::string& l : lines)
        if (l.rfind(key + " , ", 0) == 0) {
            l = key + " , " + value;
            break;
        }
    return join(lines);
}

int parse(const std::string& text, int with_ids, CabinetConfig* c) {
    // The cursor spans the whole string from offset 0; the parser advances its pos past what it
    // consumed.
    CabTextCursor cursor{text.data(), text.size(), 0};
    return doc_cabinet_config_parse(&cursor, with_ids, c);
}

// Owns one config for a test. The destructor frees what it holds, so a config that is filled twice
// must be freed in between.
struct OwnedConfig {
    CabinetConfig c{};
    ~OwnedConfig() { doc_cabinet_config_free(&c); }
};

TEST_F(CabinetConfigs, Version23RoundTripWithIds) {
    OwnedConfig a, b;
    fill(&a.c, 1, true, 1000);
    a.c.extra_a = 5;
    a.c.extra_b = 6;
    // The name is written with blanks and a tab around it; the parsed copy comes back without
    // them.
    std::strcpy(a.c.name, " \tTall cabinet \xC3\xA4  ");
    const std::string text = block_text(a.c, 1);
    ASSERT_EQ(parse(text, 1, &b.c), 1);
    // Everything the block holds comes back: the same block again.
    std::strcpy(a.c.name, "Tall cabinet \xC3\xA4");
    EXPECT_EQ(block_text(b.c, 1), block_text(a.c, 1));
    EXPECT_STREQ(b.c.name, "Tall cabinet \xC3\xA4");
    EXPECT_EQ(b.c.nr, 41u);
    // extra_a and extra_b have no line in the block, so the parsed config keeps them at 0.
    EXPECT_EQ(b.c.extra_a, 0);
    EXPECT_EQ(b.c.extra_b, 0);
    EXPECT_EQ(b.c.spalten[0].faecher[1].fb_id, 0xF0000001u);
    EXPECT_EQ(b.c.per_id[27], a.c.per_id[27]);
    // Two columns with per_column give 6 * 2 roof ids. Column 0's one drawer gives 1 + 2 handle
    // ids, and compartment 1's drawer front gives 6 * 3 drawer ids.
    EXPECT_EQ(b.c.dach_per_id.count, 12);
    EXPECT_EQ(b.c.spalten[0].ids.griff_s_per_id.count, 3);
    EXPECT_EQ(b.c.spalten[0].faecher[1].ids.schublade_per_id.count, 18);
    EXPECT_EQ(b.c.X, a.c.X);
    // Parsing stopped right after the block.
    CabTextCursor cursor{text.data(), text.size(), 0};
    OwnedConfig c;
    ASSERT_EQ(doc_cabinet_config_parse(&cursor, 1, &c.c), 1);
    // The cursor must end exactly at the end of the text, with nothing left unread.
    EXPECT_EQ(cursor.pos, text.size());
}

TEST_F(CabinetConfigs, WithoutIdsNoIdLinesAndListsSizedButZero) {
    OwnedConfig a, b;
    fill(&a.c, 1, true, 1000);
    const std::string text = block_text(a.c, 0);
    // Without ids, neither per_id nor Schrank_Per_ID lines are written.
    EXPECT_EQ(lines_with_key(text, "per_id"), 0);
    EXPECT_EQ(lines_with_key(text, "Schrank_Per_ID"), 0);
    EXPECT_EQ(lines_with_key(text, "dach_per_id"), 12);  // the roof ids are always there
    ASSERT_EQ(parse(text, 0, &b.c), 1);
    EXPECT_EQ(b.c.per_id[0], 0u);
    // Lists keep their sizes even without ids: two columns give two back ids, all read as 0.
    EXPECT_EQ(b.c.back_per_id.count, 2);
    EXPECT_EQ(b.c.back_per_id.ids[1], 0u);
    // Roof ids are read even without ids, so the last of the twelve matches the source.
    EXPECT_EQ(b.c.dach_per_id.ids[11], a.c.dach_per_id.ids[11]);
    EXPECT_EQ(b.c.spalten[0].ids.griff_s_per_id.count, 3);
    EXPECT_EQ(b.c.spalten[0].ids.griff_s_per_id.ids[0], 0u);
}

TEST_F(CabinetConfigs, ListLinesFollowTheirFlags) {
    OwnedConfig a;
    // Three divisions give four columns, each with its own top, traverse, back and six roof ids.
    fill(&a.c, 3, true, 1);
    std::string text = block_text(a.c, 1);
    EXPECT_EQ(lines_with_key(text, "top_per_id"), 4);
    EXPECT_EQ(lines_with_key(text, "tr_v_per_id"), 4);
    EXPECT_EQ(lines_with_key(text, "tr_h_per_id"), 4);
    EXPECT_EQ(lines_with_key(text, "dach_per_id"), 24);
    EXPECT_EQ(lines_with_key(text, "back_per_id"), 4);
    // Column 0: a drawer front with one drawer, that is three drawers; its
    // first compartment has none, its second one drawer: three more.
    EXPECT_EQ(lines_with_key(text, "griff_s_per_id"), 3 + 3);
    EXPECT_EQ(lines_with_key(text, "schublade_per_id"), 6 * (3 + 3));
    // Door lines: five left doors for each of the four column fronts plus column 0's two
    // compartment fronts.
    EXPECT_EQ(lines_with_key(text, "tuer_l_per_id"), 5 * (4 + 2));
    // The triple lines alternate per column.
    const std::vector<std::string> lines = lines_of(text);
    const auto top = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("top_per_id", 0) == 0;
    });
    ASSERT_NE(top, lines.end());
    EXPECT_EQ(top[1].rfind("tr_v_per_id", 0), 0u);
    EXPECT_EQ(top[2].rfind("tr_h_per_id", 0), 0u);
    EXPECT_EQ(top[3].rfind("top_per_id", 0), 0u);

    // fill starts from CabinetConfig{}, so without this free the calloc'd lists of the first fill
    // would be lost.
    doc_cabinet_config_free(&a.c);
    fill(&a.c, 3, false, 1);
    text = block_text(a.c, 1);
    // With per_column off, every flat list has one entry: one top line and six roof lines.
    EXPECT_EQ(lines_with_key(text, "top_per_id"), 1);
    EXPECT_EQ(lines_with_key(text, "dach_per_id"), 6);
}

TEST_F(CabinetConfigs, EmptyNameAndPrefixRoundTrip) {
    OwnedConfig a, b;
    fill(&a.c, 0, false, 1);
    // Both texts are emptied; the prefix is then written as its placeholder and read back empty.
    a.c.name[0] = '\0';
    a.c.nr_prefix[0] = '\0';
    const std::string text = block_text(a.c, 1);
    EXPECT_EQ(lines_with_key(text, "nr_prefix"), 1);
    EXPECT_NE(text.find("nr_prefix , ---No-Prefix---\r\n"), std::string::npos);
    ASSERT_EQ(parse(text, 1, &b.c), 1);
    EXPECT_STREQ(b.c.name, "");
    EXPECT_STREQ(b.c.nr_prefix, "");
    EXPECT_EQ(b.c.is_inch, 0);
    EXPECT_EQ(b.c.X, a.c.X);
}

TEST_F(CabinetConfigs, LineFeedsAloneAreRead) {
    OwnedConfig a, b;
    fill(&a.c, 1, true, 1);
    std::string text = block_text(a.c, 1);
    // Every carriage return is stripped, so the block has bare line feeds. The parse must still
    // yield a config that writes the same CRLF block.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    ASSERT_EQ(parse(text, 1, &b.c), 1);
    EXPECT_EQ(block_text(b.c, 1), block_text(a.c, 1));
}

// Drops every line of one of the keys, the last `tail` lines of a key, and
// every sixth drawer line: the layout of an older version.
std::string older_block(const std::string& text, int version) {
    // Keys that older blocks lack entirely; for these the reader has to supply its defaults.
    const std::vector<std::string> gone = {
        "fp_vorne",        "werkstoff",        "stift",        "nr",           "nr_prefix",
        "back_durch_oben", "back_durch_unten", "dach_per_id",  "dach_l",       "dach_r",
        "dach_art",        "dach_dicke_l",     "dach_dicke_r", "dach_knie_l",  "dach_knie_r",
        "dach_winkel_l",   "dach_winkel_r",    "front_dist_u", "front_dist_s", "front_dist_u_2",
        "front_dist_h"};
    std::vector<std::string> out;
    int per_id = 0;
    int drawer_line = 0;
    for (const std::string& l : lines_of(text)) {
        const std::string key = l.substr(0, l.find(' '));
        if (std::find(gone.begin(), gone.end(), key) != gone.end()) continue;
        // Only the first 21 per_id lines are kept, so per_id[21] and later have no line.
        if (key == "per_id" && ++per_id > 21) continue;
        // The drawer counter restarts at each handle-id line, so the sixth schublade_per_id line
        // after it is dropped.
        if (key == "griff_s_per_id") drawer_line = 0;
        if (key == "schublade_per_id" && ++drawer_line == 6) continue;
        // The version header is rewritten to the requested number; every other kept line passes
        // through as it was.
        if (l.rfind("Version", 0) == 0) {
            out.push_back("Version " + std::to_string(version));
            continue;
        }
        out.push_back(l);
    }
    return join(out);
}

TEST_F(CabinetConfigs, Version16BlockTakesTheDefaults) {
    OwnedConfig a, b;
    fill(&a.c, 1, true, 1000);
    const std::string text = older_block(block_text(a.c, 1), 16);
    ASSERT_EQ(parse(text, 1, &b.c), 1);
    // Missing pens default to 1 and missing materials to 0, for every component.
    for (int i = 0; i < kCabComponents; ++i) {
        EXPECT_EQ(b.c.stift[i], 1) << i;
        EXPECT_EQ(b.c.werkstoff[i], 0) << i;
    }
    EXPECT_EQ(b.c.fp_vorne, 0);
    EXPECT_EQ(b.c.front_d, a.c.front_d);
    // per_id[20] was the last kept line, so per_id[21] had no line and reads as 0.
    EXPECT_EQ(b.c.per_id[20], a.c.per_id[20]);
    EXPECT_EQ(b.c.per_id[21], 0u);
    // Missing roof fields take the reader's defaults rather than 0, and the roof ids stay twelve
    // entries of 0.
    EXPECT_EQ(b.c.dach_art, 2);
    EXPECT_EQ(b.c.dach_winkel_l, 45.0);
    EXPECT_EQ(b.c.dach_winkel_r, 45.0);
    EXPECT_EQ(b.c.dach_dicke_l, 20.0);
    EXPECT_EQ(b.c.dach_knie_r, 500.0);
    EXPECT_EQ(b.c.dach_per_id.count, 12);
    EXPECT_EQ(b.c.dach_per_id.ids[0], 0u);
    EXPECT_EQ(b.c.nr, 0u);
    EXPECT_EQ(b.c.seiten_d_r, a.c.seiten_d_r);  // read from version 16 on
    // Five drawer ids in older blocks: the sixth is 0, the next drawer in step.
    const CabFrontIds& f = b.c.spalten[0].ids;
    EXPECT_EQ(f.schublade_per_id.ids[4], a.c.spalten[0].ids.schublade_per_id.ids[4]);
    EXPECT_EQ(f.schublade_per_id.ids[5], 0u);
    EXPECT_EQ(f.griff_s_per_id.ids[1], a.c.spalten[0].ids.griff_s_per_id.ids[1]);
    // A value in column 1 still reads correctly after column 0's shortened drawer lists.
    EXPECT_EQ(b.c.spalten[1].griff_dz[2], a.c.spalten[1].griff_dz[2]);
}

TEST_F(CabinetConfigs, GoldenBlock) {
    OwnedConfig a;
    // Everything else stays zero from OwnedConfig: one column with one compartment, written
    // without ids.
    a.c.faktor = 1.0;
    a.c.breite = 600.5;
    a.c.divisions = 0;
    a.c.column_count = 1;
    a.c.spalten = static_cast<CabColumn*>(std::calloc(1, sizeof(CabColumn)));
    a.c.spalten[0].faecherzahl = 1;
    a.c.spalten[0].fach_count = 1;
    a.c.spalten[0].faecher = static_cast<CabCompartment*>(std::calloc(1, sizeof(CabCompartment)));
    a.c.spalten[0].faecher[0].hoehe_dez = 720.0;
    a.c.spalten[0].faecher[0].fb_id = 4000000000u;
    std::strcpy(a.c.name, "Base");
    a.c.nr = 7;
    // Reals print with six decimals; whole numbers and fb_id print as plain integers; every line
    // ends in CRLF.
    const std::string text = block_text(a.c, 0);
    std::string expected;
    // Appends the text `times` times, each time with a CRLF.
    auto line = [&expected](const char* text, int times = 1) {
        for (int i = 0; i < times; ++i) expected += std::string(text) + "\r\n";
    };
    // Four head lines come first, then the config section. The name has a line of its own without
    // a key.
    line("Schrankabmessungen - Cabinet configurations");
    line("Velmora");
    line("https://www.velmora.example");
    line("Version 23");
    line("---Cab_Werte---");
    line("Base");
    line("is_inch , 0");
    line("faktor , 1.000000");
    line("X , 0.000000");
    line("Y , 0.000000");
    line("Z , 0.000000");
    line("winkel , 0.000000");
    line("breite , 600.500000");
    line("hoehe , 0.000000");
    line("tiefe , 0.000000");
    line("seiten_d_l , 0.000000");
    line("seiten_d_r , 0.000000");
    line("boden_d , 0.000000");
    line("oberboden_d , 0.000000");
    line("traverse , 0");
    line("tiefe_tr , 0.000000");
    line("art , 0");
    line("sockel_ja_nein , 0");
    line("sockeltyp , 0");
    line("sockel_hoehe , 0.000000");
    line("sockel_dicke_v , 0.000000");
    line("sockel_dicke_h , 0.000000");
    line("sockel_dicke_l , 0.000000");
    line("sockel_dicke_r , 0.000000");
    line("sockel_dicke_gleich , 0");
    line("sockel_v , 0.000000");
    line("sockel_h , 0.000000");
    line("sockel_l , 0.000000");
    line("sockel_r , 0.000000");
    line("sockel_gleich , 0");
    line("back_ja_nein , 0");
    line("back_durch , 0");
    line("back_d , 0.000000");
    line("back_nut_d , 0.000000");
    line("back_gleich , 0");
    line("back_o , 0.000000");
    line("back_u , 0.000000");
    line("back_l , 0.000000");
    line("back_r , 0.000000");
    line("back_div_art , 0");
    line("back_div_d , 0.000000");
    line("current_spalte , 0");
    line("current_fach , 0");
    line("konstr_d , 0.000000");
    line("rueck_div , 0.000000");
    line("rueck_fach , 0.000000");
    line("rueck_konstr , 0.000000");
    line("pm_fach , 0.000000");
    line("pm_konstr , 0.000000");
    line("divisions , 0");
    line("div_d , 0.000000");
    line("fachboeden , 0");
    line("fach_d , 0.000000");
    line("durch_top , 0");
    line("durch_bottom , 0");
    line("durch_sockel , 0");
    line("spalten_gleich , 0");
    line("griff , 0");
    line("lichte , 0");
    line("blende_l , 0");
    line("blende_r , 0");
    line("blende_l_d , 0.000000");
    line("blende_r_d , 0.000000");
    line("blende_l_vor , 0.000000");
    line("blende_r_vor , 0.000000");
    line("seite_h , 0.000000");
    line("seite_v , 0.000000");
    line("seite_l , 0.000000");
    line("seite_r , 0.000000");
    line("seite_gleich , 0");
    line("front_style , 0");
    line("rahmen_lr , 0.000000");
    line("rahmen_ou , 0.000000");
    line("rahmen_vertiefung , 0.000000");
    line("rahmen_nut , 0.000000");
    line("rahmen_ueberstand , 0.000000");
    line("front_d , 0.000000");
    line("fp_vorne , 0");
    // One werkstoff line and one stift line per component, 28 of each here.
    line("werkstoff , 0", 28);
    line("stift , 0", 28);
    line("---Cab_Gesamtspalten---");
    // Column and compartment counts are each written twice, once as the count and once as the max.
    line("gs_spaltenzahl , 1");
    line("max_gs_spaltenzahl , 1");
    line("---Cab_Spalte-0---");
    line("breite_dez , 0.000000");
    line("breite_proz , 0.000000");
    line("breite_wie , 0");
    line("faecherzahl , 1");
    line("max_faecherzahl , 1");
    line("front_ruecksprung , 0.000000");
    line("front_schubzahl , 0");
    line("front_tuerspalt , 0.000000");
    line("front_h , 0.000000");
    line("front_v , 0.000000");
    line("front_l , 0.000000");
    line("front_r , 0.000000");
    line("front_spalte , 0");
    line("front_aufschlagend , 0");
    line("front_gleich , 0");
    line("front_art , 0");
    line("unterbau , 0");
    line("griff_pos , 0");
    line("griff_dx , 0.000000");
    line("griff_dz[0] , 0.000000");
    line("griff_dz[1] , 0.000000");
    line("griff_dz[2] , 0.000000");
    line("---Cab_Fach-0---");
    line("hoehe_dez) , 720.000000");
    line("hoehe_proz , 0.000000");
    line("hoehe_wie , 0");
    line("front_ruecksprung , 0.000000");
    line("front_schubzahl , 0");
    line("front_tuerspalt , 0.000000");
    line("front_h , 0.000000");
    line("front_v , 0.000000");
    line("front_l , 0.000000");
    line("front_r , 0.000000");
    line("front_fach , 0");
    line("front_aufschlagend , 0");
    line("front_gleich , 0");
    line("front_art , 0");
    line("fester_fb , 0");
    // fb_id prints unsigned, even though the value is beyond the int range.
    line("fb_id , 4000000000");
    line("griff_pos , 0");
    line("griff_dx , 0.000000");
    line("griff_dz[0] , 0.000000");
    line("griff_dz[1] , 0.000000");
    line("griff_dz[2] , 0.000000");
    line("nr , 7");
    line("nr_prefix , ---No-Prefix---");
    line("back_durch_oben , 0");
    line("back_durch_unten , 0");
    // Six roof id lines appear although the config's roof list is empty; each is written as 0.
    line("dach_per_id , 0", 6);
    line("dach_l , 0");
    line("dach_r , 0");
    line("dach_art , 0");
    line("dach_dicke_l , 0.000000");
    line("dach_dicke_r , 0.000000");
    line("dach_knie_l , 0.000000");
    line("dach_knie_r , 0.000000");
    line("dach_winkel_l , 0.000000");
    line("dach_winkel_r , 0.000000");
    line("front_dist_u , 0.000000");
    line("front_dist_s , 0.000000");
    line("front_dist_u_2 , 0.000000");
    line("front_dist_h , 0.000000");
    // The closing line the parser requires; the "no closing line" cases below drop or change it.
    line("---Ende-der-Werte---");
    EXPECT_EQ(text, expected);
}

TEST_F(CabinetConfigs, HostileBlocksAreRefusedAndChangeNothing) {
    OwnedConfig a;
    fill(&a.c, 1, true, 1);
    const std::string good = block_text(a.c, 1);
    // Ten kilobytes of one letter, used for both the long key case and the long value case.
    std::string long_word(10 * 1024, 'x');
    // The whole block up to its closing line, without that line.
    std::string no_close = good.substr(0, good.rfind("---Ende-der-Werte---"));
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"divisions -1", with_value(good, "divisions", "-1")},
        {"divisions 2^31-1", with_value(good, "divisions", "2147483647")},
        {"divisions 1000000", with_value(good, "divisions", "1000000")},
        {"faecherzahl huge", with_value(good, "faecherzahl", "99999999")},
        {"front_schubzahl huge", with_value(good, "front_schubzahl", "2147483647")},
        {"front_schubzahl -5", with_value(good, "front_schubzahl", "-5")},
        {"10 kB key", good + ""},
        {"10 kB value", with_value(good, "X", long_word)},
        {"number that is text", with_value(good, "breite", "wide")},
        {"whole number with text", with_value(good, "divisions", "1x")},
        {"id out of range", with_value(good, "per_id", "4294967296")},
        {"no closing line", no_close},
        {"wrong closing line", no_close + "---Ende---\r\n"},
        {"no head", good.substr(good.find('\n') + 1)},
        {"empty", ""},
    };
    // The 10 kB key case: a key that long in front of a value.
    std::vector<std::pair<const char*, std::string>> all = cases;
    {
        // Replaces the Y line with a 10 kB key. all[7] is the "10 kB key" entry, so that entry
        // must keep its place in the list.
        std::vector<std::string> lines = lines_of(good);
        for (std::string& l : lines)
            if (l.rfind("Y , ", 0) == 0) l = long_word + " , 1.0";
        all[7].second = join(lines);
    }
    // A document holding one good config, used to check that failed reads leave it alone.
    OwnedDocument held;
    ASSERT_EQ(doc_cabinet_configs_read_blocks(held.doc, good.data(), good.size(), 1), 0);
    ASSERT_EQ(held->cabinet_config_count, 1);
    for (const auto& [name, text] : all) {
        OwnedConfig b;
        // Each hostile text must fail and leave no columns or lists allocated in the target.
        EXPECT_EQ(parse(text, 1, &b.c), 0) << name;
        EXPECT_EQ(b.c.spalten, nullptr) << name;
        EXPECT_EQ(b.c.back_per_id.ids, nullptr) << name;
        // Two blocks, the second hostile: the Document keeps what it had.
        const std::string both = good + text;
        // With a count of 2, the hostile second block makes the read return -1.
        EXPECT_EQ(doc_cabinet_configs_read_blocks(held.doc, both.data(), both.size(), 2), -1)
            << name;
        EXPECT_EQ(held->cabinet_config_count, 1) << name;
        EXPECT_STREQ(held->cabinet_configs[0].name, a.c.name) << name;
    }
    // A count beyond what the bytes could hold is refused before allocating.
    EXPECT_EQ(doc_cabinet_configs_read_blocks(held.doc, good.data(), good.size(), 1000000000), -1);
    EXPECT_EQ(held->cabinet_config_count, 1);
}

TEST_F(CabinetConfigs, CopyAppendOffsetAndRenumber) {
    OwnedDocument source;
    CabinetConfig c{};
    // A config with two columns and per_column off. Its pointers go into source by a plain struct
    // copy, so c and source share them.
    fill(&c, 1, false, 1);
    source->cabinet_configs = static_cast<CabinetConfig*>(std::calloc(1, sizeof(CabinetConfig)));
    source->cabinet_configs[0] = c;
    source->cabinet_config_count = 1;

    // Appended twice: the second time with an offset after the first.
    ASSERT_EQ(doc_cabinet_configs_append(d.doc, *source, 0, 0), 0);
    ASSERT_EQ(doc_cabinet_configs_append(d.doc, *source, 100, d->cabinet_config_count), 0);
    ASSERT_EQ(d->cabinet_config_count, 2);
    const CabinetConfig& first = d->cabinet_configs[0];
    const CabinetConfig& second = d->cabinet_configs[1];
    // Offset 100 is added to each non-zero id, so per_id[0] goes from 1 to 101.
    EXPECT_EQ(second.per_id[0], first.per_id[0] + 100);
    EXPECT_EQ(second.spalten[0].ids.tuer_l_per_id[4], first.spalten[0].ids.tuer_l_per_id[4] + 100);
    // A stored 0 stays 0 under the offset.
    EXPECT_EQ(first.spalten[0].ids.tuer_r_per_id[2], 0u);
    EXPECT_EQ(second.spalten[0].ids.tuer_r_per_id[2], 0u);
    EXPECT_NE(second.spalten, source->cabinet_configs[0].spalten);  // a deep copy
    // Reading again (start 0) replaces both.
    ASSERT_EQ(doc_cabinet_configs_append(d.doc, *source, 0, 0), 0);
    EXPECT_EQ(d->cabinet_config_count, 1);

    // A copy without ids has them all 0, lists kept at their sizes.
    OwnedConfig bare;
    // A copy made with ids 0 keeps every length and list size but writes 0 into every id slot.
    ASSERT_EQ(doc_cabinet_config_copy(&bare.c, &c, 0), 0);
    EXPECT_EQ(bare.c.per_id[3], 0u);
    EXPECT_EQ(bare.c.spalten[0].faecher[1].ids.schublade_per_id.count, 18);
    EXPECT_EQ(bare.c.spalten[0].faecher[1].ids.schublade_per_id.ids[17], 0u);
    EXPECT_EQ(bare.c.X, c.X);

    // Renumbering: part 1 has id 3 and part 2 id 2, so 2 becomes 1 and 3
    // becomes 2; ids of no part become 0, 0 stays 0.
    add_kind_part(d.doc, 12, 3);
    add_kind_part(d.doc, 12, 2);
    d->cabinet_configs[0].per_id[0] = 3;
    d->cabinet_configs[0].per_id[1] = 2;
    d->cabinet_configs[0].per_id[2] = 77;  // no such part
    d->cabinet_configs[0].per_id[3] = 0;
    // Renumbering walks the config's ids too, including the door slot that holds 0.
    doc_renumber_part_ids(d.doc);
    EXPECT_EQ(d->cabinet_configs[0].per_id[0], 2u);
    EXPECT_EQ(d->cabinet_configs[0].per_id[1], 1u);
    EXPECT_EQ(d->cabinet_configs[0].per_id[2], 0u);
    EXPECT_EQ(d->cabinet_configs[0].per_id[3], 0u);
    EXPECT_EQ(d->cabinet_configs[0].spalten[0].ids.tuer_r_per_id[2], 0u);
}

// The keys of the block lines that hold lengths in drawing units, in the
// configuration, its columns and their compartments.
const std::set<std::string> kLengthKeys = {
    "X", "Y", "Z", "breite", "hoehe", "tiefe", "seiten_d_l", "seiten_d_r", "boden_d", "oberboden_d",
    "tiefe_tr", "sockel_hoehe", "sockel_dicke_v", "sockel_dicke_h", "sockel_dicke_l",
    "sockel_dicke_r", "sockel_v", "sockel_h", "sockel_l", "sockel_r", "back_d", "back_nut_d",
    "back_o", "back_u", "back_l", "back_r", "back_div_d", "konstr_d", "rueck_div", "rueck_fach",
    "rueck_konstr", "pm_fach", "pm_konstr", "div_d", "fach_d", "blende_l_d", "blende_r_d",
    "blende_l_vor", "blende_r_vor", "seite_h", "seite_v", "seite_l", "seite_r", "rahmen_lr",
    "rahmen_ou", "rahmen_vertiefung", "rahmen_nut", "rahmen_ueberstand", "front_d", "dach_dicke_l",
    "dach_dicke_r", "dach_knie_l", "dach_knie_r",
    // columns and compartments
    "breite_dez", "hoehe_dez)", "front_ruecksprung", "front_tuerspalt", "front_h", "front_v",
    "front_l", "front_r", "griff_dx", "griff_dz[0]", "griff_dz[1]", "griff_dz[2]"};

// Reads the number after the " , " found at `comma`. If from_chars can't read a number there, v
// stays 0.
double value_of(const std::string& line, std::size_t comma) {
    double v = 0;
    const char* start = line.data() + comma + 3;
    std::from_chars(start, line.data() + line.size(), v);
    return v;
}

TEST_F(CabinetConfigs, ScalingMultipliesEveryLengthAndNothingElse) {
    OwnedConfig a, b;
    fill(&a.c, 1, true, 1000);
    a.c.extra_a = 5;
    a.c.extra_b = 6;
    // A copy with ids, then scaled by 0.1; only b changes.
    ASSERT_EQ(doc_cabinet_config_copy(&b.c, &a.c, 1), 0);
    constexpr double f = 0.1;
    doc_cabinet_config_scale_lengths(&b.c, f);

    // The block with ids holds every field but the two carried values: line
    // by line, a length is the old one times the factor, any other line
    // (counts, flags, ids, per cents, angles, materials, pens, texts, the
    // unit fields) is as it was.
    const std::vector<std::string> before = lines_of(block_text(a.c, 1));
    const std::vector<std::string> after = lines_of(block_text(b.c, 1));
    // Scaling must not add or drop lines, so lines can be paired by index.
    ASSERT_EQ(after.size(), before.size());
    std::set<std::string> seen;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::size_t comma = before[i].find(" , ");
        // Lines without " , ", such as headings and the name, get no key and must match exactly.
        const std::string key = comma == std::string::npos ? "" : before[i].substr(0, comma);
        if (kLengthKeys.count(key) == 0) {
            EXPECT_EQ(after[i], before[i]) << "line " << i;
            continue;
        }
        seen.insert(key);
        EXPECT_NEAR(value_of(after[i], comma), f * value_of(before[i], comma), 1e-6)
            << key << " on line " << i;
    }
    EXPECT_EQ(seen, kLengthKeys) << "every length has a line of its own";
    EXPECT_EQ(b.c.extra_a, 5);
    EXPECT_EQ(b.c.extra_b, 6);
    // The second column and the compartments of the first are reached.
    EXPECT_DOUBLE_EQ(b.c.spalten[1].breite_dez, 30.1);
    EXPECT_DOUBLE_EQ(b.c.spalten[0].faecher[1].hoehe_dez, 20.1);
    EXPECT_DOUBLE_EQ(b.c.spalten[0].faecher[1].griff_dz[2], 0.3);
    EXPECT_DOUBLE_EQ(b.c.spalten[0].faecher[1].hoehe_proz, 33.333333);
    EXPECT_EQ(b.c.spalten[0].faecher[1].ids.schublade_per_id.ids[17],
              a.c.spalten[0].faecher[1].ids.schublade_per_id.ids[17]);
}

TEST_F(CabinetConfigs, CountNeverPassesTheRecords) {
    OwnedDocument source;
    // calloc zeroes both records, and fill resets each one anyway.
    source->cabinet_configs = static_cast<CabinetConfig*>(std::calloc(2, sizeof(CabinetConfig)));
    fill(&source->cabinet_configs[0], 1, true, 1);
    fill(&source->cabinet_configs[1], 0, false, 1);
    source->cabinet_config_count = 2;
    // Asking for 5 of 2 records returns the held count of 2. Asking for 1 drops the second record,
    // and a negative request still leaves 1.
    EXPECT_EQ(doc_cabinet_config_count(source.doc, 5), 2);
    EXPECT_EQ(doc_cabinet_config_count(source.doc, 1), 1);  // the second is freed
    EXPECT_EQ(doc_cabinet_config_count(source.doc, -1), 1);
}

}  // namespace KV_FILE_ID
