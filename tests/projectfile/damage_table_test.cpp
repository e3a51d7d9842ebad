// Damage made by rule, not by hand: every field of every directory entry of
// the rich project and of the sample project (its name, element type, count
// and data offset) changed in turn to a value that does not belong there,
// and one data word of every block changed. Each damaged file, opened over
// an open project, is either refused (a message that the file is damaged,
// naming the section, and the open project kept) or opens to a Document
// that writes the same bytes as the undamaged file opened the same way.
// What neither of the two would be may only come from a data word whose
// change no structure of the file can show (a coordinate, a colour, a
// text): those sections are listed below.
//
// The value table changes every word of every integer section in turn: a
// file that opens must write back what the undamaged file writes in every
// section but the one changed (and those that lawfully follow from it,
// listed with their reasons), with every record it had.
//
// The whole table takes a while under the sanitizers; the test runs a
// fixed sample of it unless KV_DAMAGE_TABLE=all is set. The counts are
// printed either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/command_exec.h"
#include "container_builder.h"
#include "foundation/clock.h"
#include "model/document.h"
#include "model/groups.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/load_project.h"
#include "projectfile/open_project.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/undo.h"
#include "test_env.h"
#include "tests/support/rich_project.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace KV_FILE_ID {
using namespace kvtest;

using Bytes = std::vector<unsigned char>;
using Doc = StartedDocument;

// A directory entry of a file of our writer: 30 bytes from byte 13 on.
struct Entry {
    size_t at;
    std::string name;
    uint16_t type;
    int32_t count;
    int32_t offset;
    int64_t end = 0;  // where its data block ends: the next block, or the end of the file
};

template <class T>
T get(const Bytes& b, size_t at) {
    T v;
    std::memcpy(&v, &b[at], sizeof v);
    return v;
}
template <class T>
void put(Bytes& b, size_t at, T v) {
    std::memcpy(&b[at], &v, sizeof v);
}

std::vector<Entry> directory_of(const Bytes& b) {
    std::vector<Entry> entries;
    int64_t end = static_cast<int64_t>(b.size());
    for (size_t at = 13; at + 30 <= b.size() && static_cast<int64_t>(at) < end; at += 30) {
        Entry e{at,
                std::string(reinterpret_cast<const char*>(&b[at]),
                            strnlen(reinterpret_cast<const char*>(&b[at]), 20)),
                get<uint16_t>(b, at + 20), get<int32_t>(b, at + 22), get<int32_t>(b, at + 26)};
        if (e.offset > 0) end = std::min<int64_t>(end, e.offset);
        entries.push_back(e);
    }
    std::vector<int64_t> starts;
    for (const Entry& e : entries)
        if (e.offset > 0) starts.push_back(e.offset);
    std::sort(starts.begin(), starts.end());
    for (Entry& e : entries) {
        const auto next = std::upper_bound(starts.begin(), starts.end(), e.offset);
        e.end = next != starts.end() ? *next : static_cast<int64_t>(b.size());
    }
    return entries;
}

// One damaged copy: `patch` written over the good file at byte `at`. The
// copies are made one at a time as the table runs: all of them at once
// would hold the file thousands of times over.
struct Damage {
    std::string section;  // the entry or block changed
    std::string field;    // name, type, count, offset or data
    std::string value;
    size_t at = 0;
    std::string patch;
    size_t block = 0;  // the entry's place in the directory

    Bytes applied_to(const Bytes& good) const {
        Bytes b = good;
        std::memcpy(&b[at], patch.data(), patch.size());
        return b;
    }
};

template <class T>
std::string bytes_of(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

std::string name_field(const std::string& name) {
    std::string field(20, '\0');
    std::memcpy(field.data(), name.data(), std::min<size_t>(name.size(), 20));
    return field;
}

void set_name(Bytes& b, const Entry& e, const std::string& name) {
    std::memcpy(&b[e.at], name_field(name).data(), 20);
}

// Every damaged copy of `good`: each field of each entry, then the data
// words (the first and the middle one of each block).
std::vector<Damage> damages_of(const Bytes& good) {
    std::vector<Damage> out;
    const std::vector<Entry> dir = directory_of(good);
    for (size_t i = 0; i < dir.size(); ++i) {
        const Entry& e = dir[i];
        auto add = [&](const char* field, const std::string& value, size_t at, std::string patch) {
            out.push_back({e.name, field, value, at, std::move(patch), i});
        };
        // Names: the next entry's (a known name) and one no catalogue has.
        {
            const std::string other = dir[(i + 1) % dir.size()].name;
            add("name", other, e.at, name_field(other));
            const std::string unknown = "Q" + e.name.substr(0, 19);
            add("name", unknown, e.at, name_field(unknown));
        }
        std::set<int64_t> seen;
        for (int64_t v : {int64_t{0}, int64_t{0xffff}, int64_t{e.type} + 1, int64_t{e.type} - 1,
                          int64_t{0x7fff}}) {
            v &= 0xffff;
            if (v == e.type || !seen.insert(v).second) continue;
            add("type", std::to_string(v), e.at + 20, bytes_of(static_cast<uint16_t>(v)));
        }
        for (const char* field : {"count", "offset"}) {
            const size_t at = e.at + (std::strcmp(field, "count") == 0 ? 22 : 26);
            const int32_t now = get<int32_t>(good, at);
            seen.clear();
            for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{now} + 1, int64_t{now} - 1,
                              int64_t{INT32_MAX}}) {
                if (v == now || v > INT32_MAX || v < INT32_MIN || !seen.insert(v).second) continue;
                add(field, std::to_string(v), at, bytes_of(static_cast<int32_t>(v)));
            }
        }
        // Data words: the first and the middle one of the block.
        if (e.offset > 0) {
            const int64_t words = (e.end - e.offset - 20) / 4;
            std::set<int64_t> picked;
            for (int64_t k : {int64_t{0}, words / 2}) {
                if (k >= words || !picked.insert(k).second) continue;
                const size_t at = static_cast<size_t>(e.offset + 20 + 4 * k);
                add("data", "word " + std::to_string(k), at,
                    bytes_of(get<uint32_t>(good, at) ^ 0x53u));
            }
        }
    }
    return out;
}

// Every int32 word of the file's int32 sections (counts, runs, ids, keys and
// the words beside them) set in turn to 0, -1, its value + 1 and the
// largest int: each of those files must be refused or open as the
// undamaged file does but for the changed value.
std::vector<Damage> value_damages_of(const Bytes& good) {
    std::vector<Damage> out;
    const std::vector<Entry> dir = directory_of(good);
    for (size_t i = 0; i < dir.size(); ++i) {
        const Entry& e = dir[i];
        if (e.type != 4 || e.offset <= 0 || e.count <= 0) continue;
        // The words of the section's own block: a directory count may be
        // larger than what the writer put there (GRUPPEN1's is).
        for (int64_t k = 0; k < e.count; ++k) {
            const size_t at = static_cast<size_t>(e.offset + 20 + 4 * k);
            if (static_cast<int64_t>(at) + 4 > e.end) break;
            const int32_t now = get<int32_t>(good, at);
            std::set<int64_t> seen;
            for (int64_t v : {int64_t{0}, int64_t{-1}, int64_t{now} + 1, int64_t{INT32_MAX}}) {
                if (v == now || v > INT32_MAX || !seen.insert(v).second) continue;
                out.push_back({e.name, "word " + std::to_string(k), std::to_string(v), at,
                               bytes_of(static_cast<int32_t>(v)), i});
            }
        }
    }
    return out;
}

// The element count of each section a file holds data for. The command
// history is left out: it lists the commands this run carried out (the
// views the opens chose among them), not records of the file.
std::map<std::string, int32_t> section_sizes(const Bytes& b) {
    std::map<std::string, int32_t> sizes;
    for (const Entry& e : directory_of(b))
        if (e.offset > 0 && e.count > 0 && e.name != "BEFEHLSGESCHICHTE") sizes[e.name] = e.count;
    return sizes;
}

// Each written section of a file of our writer: its directory type and
// count and its data block (from its name field to the next block), the
// command history left out as above.
struct Section {
    uint16_t type;
    int32_t count;
    Bytes block;
    bool operator==(const Section&) const = default;
};

std::map<std::string, Section> sections_of(const Bytes& b) {
    const std::vector<Entry> dir = directory_of(b);
    std::map<std::string, Section> out;
    for (const Entry& e : dir) {
        if (e.offset <= 0 || e.name == "BEFEHLSGESCHICHTE") continue;
        out[e.name] = {e.type, e.count,
                       Bytes(b.begin() + e.offset, b.begin() + std::max<int64_t>(e.end, e.offset))};
    }
    return out;
}

// Sections a changed word of another section lawfully rewrites on the way
// back: the section changed is the first, the sections that follow from it
// the second, with the reason.
struct Follower {
    const char* changed;
    std::set<std::string> follow;
    const char* reason;
};
const Follower kFollowers[] = {
    {"TAG_KANTEN2_NEU",
     {"KANTEN2"},
     "the edges' line types and pens once more, as one character each for older programs: "
     "written from the values read, never read while the integer section is there"},
};

// The sections of `saved` that differ from the base's re-save, but for the
// one the change touched and those that lawfully follow from it.
std::vector<std::string> rewritten_elsewhere(const std::map<std::string, Section>& base,
                                             const std::map<std::string, Section>& saved,
                                             const std::string& changed) {
    std::set<std::string> allowed = {changed};
    for (const Follower& f : kFollowers)
        if (changed == f.changed) allowed.insert(f.follow.begin(), f.follow.end());
    std::set<std::string> names;
    for (const auto& [name, s] : base) names.insert(name);
    for (const auto& [name, s] : saved) names.insert(name);
    std::vector<std::string> out;
    for (const std::string& name : names) {
        if (allowed.count(name)) continue;
        const auto a = base.find(name), b = saved.find(name);
        if (a == base.end() || b == saved.end() || !(a->second == b->second)) out.push_back(name);
    }
    return out;
}

// What a Document holds, table by table: the records a damaged file must
// not lose or gain.
struct Holdings {
    std::vector<int> counts;
    std::vector<int> members;  // member parts of each group
    bool operator==(const Holdings&) const = default;
};

Holdings holdings_of(Document* d) {
    Holdings h;
    h.counts = {d->points.count,     d->edges.count,          d->faces.count,
                d->faces.index_used, d->parts.count,          d->groups.count,
                d->ngos.count,       d->hatch_style_count,    d->hatch_pattern_count,
                d->text_count,       d->parts_list_count,     d->plot_sheet_count,
                d->section_count,    d->cabinet_config_count, d->fbl_count,
                d->foop_count,       d->symbol_count,         d->bezier_pair[0]};
    IntList members{};
    for (int g = 1; g <= d->groups.count; ++g) {
        doc_group_collect_member_parts(d, g, &members);
        h.members.push_back(members.count);
    }
    array_free(&members);
    return h;
}

// Sections whose data words no structure of the file can show: a changed
// word there is a changed value, which opens and writes as the value it now
// has.
const std::set<std::string> kFreeValues = {
    // Coordinates, sizes, angles, scales and multipliers.
    "PUNKTE",
    "PLOTDATA",
    "KGRENZWINKEL",
    "PART_OWN_COOS",
    "PART_REFPUNKTE_KOOS",
    "PART_MULTIPLIER",
    "GROUP_OWN_COOS",
    "GROUP_MULTIPLIER",
    "GRUPPEN_WINKEL",
    "LOC_COO_DOUB",
    "LICHTQUELLEN_DOUBLE",
    "ALBUM_DOUBLE",
    "NEUMASS2",
    "NEUMASS_DOUBLE1",
    "SCHRAFFUR_DEF_DOUBS1",
    "SYMBOL_SCHRA_DOUBS1",
    "SYMBOL_SCHRA_DOUBS2",
    "TEXT_DOUBLE",
    "ASL_FONTH",
    "ASL_MAX_HOEHE",
    "SL_LISTE_FONT_ASCENT",
    "SL_LISTE_CELL_PAD",
    "SL_SPALTE_BREITE",
    "SL_SPALTE_FIL_LIM",
    // Pens, line types, colours, widths, layers and layer states.
    "PLOT_STIFTFARBEN",
    "PLOT_STIFTWEITEN",
    "TAG_KANTEN2_NEU",
    "LAYER",
    "LAYER1",
    "LAYER3",
    "ASL_TEXTSTIFT",
    "SL_LISTE_STIFTE",
    // Texts: names, paths, fonts, titles, header lines, codes.
    "BEMASSUNG4",
    "LAYNAME",
    "MAT_PFAD",
    "MAKATTR",
    "GRUPPEN_NAME_NEU",
    "PK_STRINGS",
    "PK_BEZ_STRINGS",
    "ALBUM_TCHAR",
    "QRCODE_CHAR",
    "NEUMASS3",
    "SYMBOL_SCHRA_TCHAR",
    "TEXT_TCHAR",
    "TEXT_UNICODE",
    "SL_LISTE_NAME",
    "SL_LISTE_FONT",
    "SL_SPALTE_TITEL",
    // Flags, formats, alignments, kinds and settings stored as numbers.
    "PK_INTS",
    "GRUPPEN_FLAGS",
    "GRUPPEN_BB_ORI",
    "GRUPPEN_BB_ZOOM",
    "ASL_POS_ALIGN",
    "SL_LISTE_FLAGS",
    "SL_LISTE_TEXTFLAGS",
    "SL_SPALTE_FLAGS",
    "SL_SPALTE_TFLAGS",
    "SL_SPALTE_FIL_FLAG",
    "SL_SPALTE_SORT_ORDER",
    "SL_SPALTE_TYP",
    "SL_SPALTE_ATTR_ID",
    "PART_REFPUNKTE_TYP",
    "LOC_COO_INT1",
    "PLOTTERDATEN1",
    "NEUMASS_INT1",
    "NEUMASS_INT2",
    "SCHNITT_MASS_INT",
    "SCHNITT_MASS_UINT",
    "QRCODE_INT",
    "ALBUM_INT",
    "ALBUM_INT1",
    "SCHRAFFUR_DEF_INTS1",
    "SYMBOL_SCHRA_INTS1",
    "SYMBOL_SCHRA_INTS2",
    "TEXT_INT",
    // Ids, keys and references changed to another that still names an item
    // (or none): a point of an edge or a face, a part's first face, a key.
    "KANTEN1",
    "FLAECHEN",
    "MAKROS",
    "PERSISTENTE_ID",
    "PART_PG_PID",
    "PART_REFPUNKTE_PID",
    "GRUP_OWN_PID",
    "GRUP_PG_PID",
    "FSCHRAFFUR_INTS",
    "ASL_LISTE_PID",
    "SL_LISTE_PID",
    "SL_SPALTE_PID",
};

enum class Outcome { refused, whole, neither };

// What a changed value did: refused (naming a section, the open project
// kept), opened whole, opened with changed values only (its re-save the
// base's in every section but the one changed and those that follow from
// it), opened with records lost or invented, or opened with another
// section rewritten.
enum class ValueOutcome { refused, whole, values, lost, elsewhere };

struct Base {
    Bytes saved;
    std::map<std::string, int32_t> sizes;
    std::map<std::string, Section> sections;
    Holdings holdings;
};

class DamageTable : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_modified_flag(0);
        clock_set_fixed(1767268800);
        dir_ = kv_test_fresh_dir("damage_table");
        Doc base;
        ASSERT_GT(kitchen::add_board(base.d, 0, 0, 0, 600, 19, 720, 2), 0);
        ASSERT_GT(kitchen::add_board(base.d, 700, 0, 0, 450, 19, 720, 14), 0);
        ASSERT_EQ(projfile_write_project_body(base.d, path("open.kvo").c_str()), 0);
    }
    void TearDown() override {
        clock_use_system();
        Sperre_KVO(0, "");
        projfile_modified_flag(0);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // A fresh Document with the small project open, as every case starts.
    void start(Doc* doc) {
        doc_geometry_cleanup();
        doc_document_cleanup();
        ui2_command_history_reset();
        ASSERT_EQ(projfile_open_project(doc->d, path("open.kvo").c_str(), 0), 0);
    }

    Bytes written(Document* d) {
        const std::string out = path("written.kvo");
        EXPECT_EQ(projfile_write_project_body(d, out.c_str()), 0);
        return file_bytes(out);
    }

    // The damaged bytes opened over the small project; `reference` the
    // undamaged file opened the same way and written.
    Outcome try_open(const Bytes& bytes, const Bytes& reference, bool compare_kept,
                     std::string* said) {
        const std::string file = path("damaged.kvo");
        put_file(file, bytes);
        Doc doc;
        start(&doc);
        const Bytes before = compare_kept ? written(doc.d) : Bytes{};
        platform_message_box_clear_shown();
        const int rc = projfile_open_project(doc.d, file.c_str(), 0);
        said->clear();
        if (rc != 0)
            return refused_well(doc, compare_kept ? &before : nullptr, said) ? Outcome::refused
                                                                             : Outcome::neither;
        return written(doc.d) == reference ? Outcome::whole : Outcome::neither;
    }

    // After an open that failed: one message, naming the damaged section,
    // and the small project still open (writing what `before` holds, when
    // given).
    bool refused_well(Doc& doc, const Bytes* before, std::string* said) {
        const auto& shown = platform_message_box_shown();
        if (shown.size() != 1) return false;
        *said = shown[0].text;
        const bool kept = doc->file_path == path("open.kvo") && doc->parts.count == 2 &&
                          projfile_modified_flag(-1) == 0 && (!before || written(doc.d) == *before);
        return kept && said->find("the file is damaged (section ") != std::string::npos;
    }

    // A changed value opened over the small project.
    ValueOutcome try_value(const Damage& d, const Bytes& good, const Base& base,
                           std::string* said) {
        const std::string file = path("damaged.kvo");
        put_file(file, d.applied_to(good));
        Doc doc;
        start(&doc);
        platform_message_box_clear_shown();
        const int rc = projfile_open_project(doc.d, file.c_str(), 0);
        said->clear();
        if (rc != 0)
            return refused_well(doc, nullptr, said) ? ValueOutcome::refused : ValueOutcome::lost;
        const Bytes saved = written(doc.d);
        if (saved == base.saved) return ValueOutcome::whole;
        if (section_sizes(saved) != base.sizes || holdings_of(doc.d) != base.holdings) {
            const auto sizes = section_sizes(saved);
            for (const auto& [name, n] : base.sizes) {
                const auto it = sizes.find(name);
                if (it == sizes.end() || it->second != n)
                    *said += " " + name + " " + std::to_string(n) + "->" +
                             (it == sizes.end() ? std::string("none") : std::to_string(it->second));
            }
            for (const auto& [name, n] : sizes)
                if (!base.sizes.count(name)) *said += " " + name + " new " + std::to_string(n);
            if (holdings_of(doc.d) != base.holdings) *said += " (Document tables differ)";
            return ValueOutcome::lost;
        }
        const std::vector<std::string> elsewhere =
            rewritten_elsewhere(base.sections, sections_of(saved), d.section);
        if (!elsewhere.empty()) {
            for (const std::string& name : elsewhere) *said += " " + name;
            return ValueOutcome::elsewhere;
        }
        return ValueOutcome::values;
    }

    // The undamaged file opened over the small project as every case is,
    // and written.
    Base base_of(const Bytes& good) {
        const std::string file = path("damaged.kvo");
        put_file(file, good);
        Doc doc;
        start(&doc);
        EXPECT_EQ(projfile_open_project(doc.d, file.c_str(), 0), 0);
        Base b;
        b.saved = written(doc.d);
        b.sizes = section_sizes(b.saved);
        b.sections = sections_of(b.saved);
        b.holdings = holdings_of(doc.d);
        return b;
    }

    // Runs the value table of one file (every `stride`-th case, all with 1)
    // and prints its counts; answers the cases that lost records or
    // rewrote another section.
    std::vector<std::string> run_values(const char* what, const Bytes& good, size_t stride) {
        const Base base = base_of(good);
        const std::vector<Damage> damages = value_damages_of(good);
        int totals[5] = {};
        std::vector<std::string> faults;
        size_t run = 0;
        for (size_t i = 0; i < damages.size(); i += stride) {
            const Damage& d = damages[i];
            ++run;
            std::string said;
            const ValueOutcome o = try_value(d, good, base, &said);
            ++totals[static_cast<int>(o)];
            if (o == ValueOutcome::lost)
                faults.push_back("records lost: " + d.section + " " + d.field + " = " + d.value +
                                 ":" + said);
            else if (o == ValueOutcome::elsewhere)
                faults.push_back("another section rewritten: " + d.section + " " + d.field + " = " +
                                 d.value + ":" + said);
        }
        std::printf(
            "[ damage ] %s values: %zu of %zu cases run: refused %d, whole %d, changed values "
            "only %d, records lost %d, another section rewritten %d\n",
            what, run, damages.size(), totals[0], totals[1], totals[2], totals[3], totals[4]);
        return faults;
    }

    // Runs the table of one file; prints its counts and returns the cases
    // that were neither refused nor whole outside the free values.
    std::vector<std::string> run_table(const char* what, const Bytes& good, bool all) {
        const Bytes reference = base_of(good).saved;
        const std::vector<Damage> damages = damages_of(good);
        std::map<std::string, int[3]> by_field;
        int totals[3] = {};
        std::vector<std::string> faults;
        std::map<std::string, int> free_neither;
        size_t run = 0;
        for (size_t i = 0; i < damages.size(); ++i) {
            // The sample: every seventeenth change of an entry, and the first
            // data word of every other block.
            const Damage& d = damages[i];
            if (!all && (d.field == "data" ? d.value != "word 0" || d.block % 2 != 0 : i % 17 != 0))
                continue;
            ++run;
            std::string said;
            const Outcome o = try_open(d.applied_to(good), reference, run % 64 == 0, &said);
            ++totals[static_cast<int>(o)];
            ++by_field[d.field][static_cast<int>(o)];
            if (o != Outcome::neither) continue;
            const std::string id = d.section + " " + d.field + " " + d.value +
                                   (said.empty() ? std::string(" (opened)") : " (" + said + ")");
            if (d.field == "data" && kFreeValues.count(d.section))
                ++free_neither[d.section];
            else
                faults.push_back(id);
        }
        std::printf("[ damage ] %s: %zu of %zu cases run: refused %d, whole %d, neither %d\n", what,
                    run, damages.size(), totals[0], totals[1], totals[2]);
        for (const auto& [field, n] : by_field)
            std::printf("[ damage ]   %-7s refused %5d  whole %5d  neither %4d\n", field.c_str(),
                        n[0], n[1], n[2]);
        for (const auto& [section, n] : free_neither)
            std::printf("[ damage ]   free value, neither: %s (%d)\n", section.c_str(), n);
        return faults;
    }

    std::string dir_;
};

bool whole_table() {
    const char* v = std::getenv("KV_DAMAGE_TABLE");
    return v && std::strcmp(v, "all") == 0;
}

TEST_F(DamageTable, EveryEntryAndBlockOfTheRichProject) {
    Doc source;
    ASSERT_TRUE(rich::build(source.d));
    const std::string p = path("rich.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
    const std::vector<std::string> faults = run_table("rich project", file_bytes(p), whole_table());
    for (const std::string& f : faults) ADD_FAILURE() << "neither refused nor whole: " << f;
}

TEST_F(DamageTable, EveryEntryAndBlockOfTheSample) {
    const Bytes sample = file_bytes(std::string(KV_SOURCE_DIR) + "/examples/sample.kvo");
    ASSERT_FALSE(sample.empty());
    const std::vector<std::string> faults = run_table("sample", sample, whole_table());
    for (const std::string& f : faults) ADD_FAILURE() << "neither refused nor whole: " << f;
}

// The value table: whole with KV_DAMAGE_TABLE=all, else a fixed sample.
// Strides prime to the four values of a word, so that the sample takes
// every kind of change.
TEST_F(DamageTable, EveryIntWordOfTheRichProject) {
    Doc source;
    ASSERT_TRUE(rich::build(source.d));
    const std::string p = path("rich.kvo");
    ASSERT_EQ(projfile_write_project_body(source.d, p.c_str()), 0);
    for (const std::string& f : run_values("rich project", file_bytes(p), whole_table() ? 1 : 37))
        ADD_FAILURE() << f;
}

TEST_F(DamageTable, EveryIntWordOfTheSample) {
    const Bytes sample = file_bytes(std::string(KV_SOURCE_DIR) + "/examples/sample.kvo");
    ASSERT_FALSE(sample.empty());
    for (const std::string& f : run_values("sample", sample, whole_table() ? 1 : 41))
        ADD_FAILURE() << f;
}

// The damaged copies of the sample and of the rich project that opened as
// if whole before, or with records left out: each is refused now, naming
// the section, or opens whole (a directory count that no reader relies on).
TEST_F(DamageTable, FilesThatLostATableUnseenAreRefused) {
    const Bytes sample = file_bytes(std::string(KV_SOURCE_DIR) + "/examples/sample.kvo");
    ASSERT_FALSE(sample.empty());
    Doc source;
    ASSERT_TRUE(rich::build(source.d));
    ASSERT_EQ(projfile_write_project_body(source.d, path("rich.kvo").c_str()), 0);
    const Bytes rich = file_bytes(path("rich.kvo"));
    const auto entry = [&](const Bytes& base, const char* name) {
        for (const Entry& e : directory_of(base))
            if (e.name == name) return e;
        ADD_FAILURE() << name << " is not in the file";
        return Entry{};
    };
    const auto data_word = [&](const Bytes& base, const char* name, int k, int32_t v) {
        Bytes b = base;
        const Entry e = entry(base, name);
        if (e.offset > 0) put<int32_t>(b, static_cast<size_t>(e.offset + 20 + 4 * k), v);
        return b;
    };
    const auto field = [&](const Bytes& base, const char* name, size_t at, auto v) {
        Bytes b = base;
        const Entry e = entry(base, name);
        if (e.at > 0) put(b, e.at + at, v);
        return b;
    };
    const auto renamed = [&](const Bytes& base, const char* name, const std::string& to) {
        Bytes b = base;
        const Entry e = entry(base, name);
        if (e.at > 0) set_name(b, e, to);
        return b;
    };
    const Entry mat = entry(sample, "MAT_PFAD");
    // The dimension slots of the rich project: INFO's word 7.
    const int rich_dims =
        get<int32_t>(rich, static_cast<size_t>(entry(rich, "INFO").offset + 20 + 4 * 7));
    ASSERT_GT(rich_dims, 0);
    const struct {
        const char* id;
        const Bytes* base;
        Bytes bytes;
        const char* section;  // null: opens whole
    } cases[] = {
        {"parts-list count 2", &sample, data_word(sample, "SL_ANZAHL_INT", 0, 2), "SL_LISTE_PID"},
        {"parts-list count -1", &sample, data_word(sample, "SL_ANZAHL_INT", 0, -1),
         "SL_ANZAHL_INT"},
        {"parts-list count 35073", &sample, data_word(sample, "SL_ANZAHL_INT", 0, 35073),
         "SL_LISTE_PID"},
        {"parts-list count 0", &sample, data_word(sample, "SL_ANZAHL_INT", 0, 0), "SL_ANZAHL_INT"},
        {"plot-sheet word 78 set to 83", &sample, data_word(sample, "ALBUM_INT", 78, 83),
         "ALBUM_INT"},
        {"TEXT_ANZAHL's directory count -1", &rich, field(rich, "TEXT_ANZAHL", 22, int32_t{-1}),
         nullptr},
        {"TEXT_ANZAHL's value -1", &rich, data_word(rich, "TEXT_ANZAHL", 0, -1), "TEXT_ANZAHL"},
        {"TEXT_ANZAHL's value 1", &rich, data_word(rich, "TEXT_ANZAHL", 0, 1), "TEXT_INT"},
        {"TEXT_ANZAHL's value 0", &rich, data_word(rich, "TEXT_ANZAHL", 0, 0), "TEXT_ANZAHL"},
        {"TEXT_INT renamed", &rich, renamed(rich, "TEXT_INT", "TEXT_INTX"), "TEXT_INT"},
        {"GRUP_REFPUNKTE_ANZ renamed GRUP_REFPUNKTE_TYP", &sample,
         renamed(sample, "GRUP_REFPUNKTE_ANZ", "GRUP_REFPUNKTE_TYP"), "GRUP_REFPUNKTE_TYP"},
        {"GRUP_REFPUNKTE_ANZ renamed unknown", &sample,
         renamed(sample, "GRUP_REFPUNKTE_ANZ", "GRUP_REFPUNKTE_AN"), "GRUP_REFPUNKTE_ANZ"},
        {"LAYER4 renamed", &sample, renamed(sample, "LAYER4", "LAYER5"), "LAYER4"},
        {"MAT_PFAD 5 bytes back", &sample, field(sample, "MAT_PFAD", 26, int32_t{mat.offset - 5}),
         "MAT_PFAD"},
        {"LAYER of type 7", &sample, field(sample, "LAYER", 20, uint16_t{7}), "LAYER"},
        {"INTINFOS without offset", &sample, field(sample, "INTINFOS", 26, int32_t{0}), "INTINFOS"},
        // A count, run or id inside a block that dropped records unseen.
        {"INFO's part count 27 -> 0", &rich, data_word(rich, "INFO", 5, 0), "MAKROS"},
        {"hatch pattern's point count -1", &rich, data_word(rich, "SYMBOL_SCHRA_INTS1", 2, -1),
         "SYMBOL_SCHRA_INTS1"},
        {"hatch pattern's line count -1", &rich, data_word(rich, "SYMBOL_SCHRA_INTS1", 3, -1),
         "SYMBOL_SCHRA_INTS1"},
        {"hatch pattern's point count 0", &rich, data_word(rich, "SYMBOL_SCHRA_INTS1", 2, 0),
         "SYMBOL_SCHRA_DOUBS2"},
        {"hatch pattern's line count 0", &rich, data_word(rich, "SYMBOL_SCHRA_INTS1", 3, 0),
         "SYMBOL_SCHRA_INTS2"},
        {"QR record names the parts-list viewport", &rich, data_word(rich, "QRCODE_INT", 3, 4),
         "QRCODE_INT"},
        {"ALBUM_VERSION 1 -> 0", &rich, data_word(rich, "ALBUM_VERSION", 0, 0), "ALBUM_VERSION"},
        {"QR record's kind -25", &rich, data_word(rich, "QRCODE_INT", 4, -25), "QRCODE_INT"},
        {"QR record's kind 0", &rich, data_word(rich, "QRCODE_INT", 4, 0), "QRCODE_INT"},
        {"QR record's kind -1", &rich, data_word(rich, "QRCODE_INT", 4, -1), "QRCODE_INT"},
        {"QR record's kind 2^31-1", &rich, data_word(rich, "QRCODE_INT", 4, INT32_MAX),
         "QRCODE_INT"},
        {"QR section version 0", &rich, data_word(rich, "QRCODE_INT", 0, 0), "QRCODE_INT"},
        {"BEZIER_ANZ 0 -> 1 without pairs", &sample, data_word(sample, "BEZIER_ANZ", 0, 1),
         "BEZIER_PAARE"},
        // Part 2 of the sample: points 9..16, faces 7..12, edges 13..24.
        {"part 2's face run emptied", &sample, data_word(sample, "MAKROS", 7 + 4, 6), "MAKROS"},
        {"part 2's edge run emptied", &sample, data_word(sample, "MAKROS", 7 + 6, 12), "MAKROS"},
        {"part 2's point run emptied", &sample, data_word(sample, "MAKROS", 7 + 2, 8), "MAKROS"},
        {"a face's run one entry longer (XOR)", &sample,
         data_word(sample, "FLAECHEN", 648 + 2 * 20 + 1, 4 ^ 0x53), "FLAECHEN"},
        {"group 5's key 5 -> 248", &sample, data_word(sample, "GRUP_OWN_PID", 4, 248), "GRUPPEN1"},
        {"part 1's group key 1 -> 182", &sample, data_word(sample, "PART_PG_PID", 0, 182),
         "GRUPPEN1"},
        {"part 1 moved to group 2", &sample, data_word(sample, "PART_PG_PID", 0, 2), "GRUPPEN1"},
        // A word that opened and rewrote other sections unseen.
        {"INFO's format word 256 -> 0", &rich, data_word(rich, "INFO", 18, 0), "LAYNAME"},
        {"INFO's format word 256 -> -1", &rich, data_word(rich, "INFO", 18, -1), "LAYNAME"},
        {"screen pen count 39 -> 0", &rich, data_word(rich, "STIFTZAHL_PLOTTER", 0, 0),
         "PLOT_STIFTFARBEN"},
        {"print pen count 20 -> 0", &rich, data_word(rich, "STIFTZAHL_PLOTTER", 1, 0),
         "PLOT_STIFTWEITEN"},
        {"hatch style 1's key -> -1", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 0, -1),
         "SCHRAFFUR_DEF_INTS1"},
        {"hatch style 1's key -> 0", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 0, 0),
         "SCHRAFFUR_DEF_INTS1"},
        {"hatch style 1's key -> 2, style 2's", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 0, 2),
         "SCHRAFFUR_DEF_INTS1"},
        {"hatch style 1's key -> 2^31-1", &rich,
         data_word(rich, "SCHRAFFUR_DEF_INTS1", 0, INT32_MAX), "FSCHRAFFUR_INTS"},
        {"hatch style 2's key -> -1", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 1, -1),
         "SCHRAFFUR_DEF_INTS1"},
        {"hatch style 2's key -> 0", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 1, 0),
         "SCHRAFFUR_DEF_INTS1"},
        {"hatch style 2's key -> 3", &rich, data_word(rich, "SCHRAFFUR_DEF_INTS1", 1, 3),
         "FSCHRAFFUR_INTS"},
        {"hatch style 2's key -> 2^31-1", &rich,
         data_word(rich, "SCHRAFFUR_DEF_INTS1", 1, INT32_MAX), "FSCHRAFFUR_INTS"},
        // Dimension 1's text position (PLOTTERDATEN1's fifteenth column,
        // stored negated) turned positive beside the negative ones of
        // dimensions 2 and 3: the older rule would rewrite its text distance.
        {"a text position of the older convention beside ours", &rich,
         data_word(rich, "PLOTTERDATEN1", 33 * rich_dims, INT32_MAX), "PLOTTERDATEN1"},
        // The first further key of each cut dimension, SCHNITT_MASS_INT2's
        // fifth column, is the copy of SCHNITT_MASS_UINT's sixth.
        {"cut dimension's further key copy 0 -> -1", &rich,
         data_word(rich, "SCHNITT_MASS_INT2", 4 * rich_dims, -1), "SCHNITT_MASS_INT2"},
        {"cut dimension's further key copy 0 -> 1", &rich,
         data_word(rich, "SCHNITT_MASS_INT2", 4 * rich_dims, 1), "SCHNITT_MASS_INT2"},
        {"cut dimension's further key copy 0 -> 2^31-1", &rich,
         data_word(rich, "SCHNITT_MASS_INT2", 4 * rich_dims, INT32_MAX), "SCHNITT_MASS_INT2"},
    };
    const Bytes references[2] = {base_of(sample).saved, base_of(rich).saved};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string said;
        const Outcome o = try_open(c.bytes, references[c.base == &sample ? 0 : 1], true, &said);
        if (!c.section) {
            EXPECT_EQ(o, Outcome::whole) << said;
            continue;
        }
        EXPECT_EQ(o, Outcome::refused) << said;
        EXPECT_NE(said.find(std::string("(section ") + c.section + ")"), std::string::npos) << said;
    }
}

}  // namespace KV_FILE_ID
