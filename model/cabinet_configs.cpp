// Cabinet configurations (see cabinet_configs.h).
#include "model/cabinet_configs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/text_codec.h"
#include "foundation/ui_texts.h"
#include "model/drawing_units.h"
#include "model/part_visibility.h"
#include "model/services_used.h"

namespace {

// First line of every block. Reading trims the line, cuts it to 199 characters and needs it to
// begin with this text, so trailing words after it are accepted.
constexpr std::string_view kHeadText = "Schrankabmessungen - Cabinet configurations";
// Second and third lines of a written block. Reading steps over both lines without looking at
// them.
constexpr std::string_view kMaker = "Velmora";
constexpr std::string_view kWebAddress = "https://www.velmora.example";
// Written into the block's fourth line. Writing keeps this as the version, so every has() check
// passes and each optional entry is written; 23 is also the highest version any has() check asks
// for.
constexpr int kWrittenVersion = 23;
// Line before the entries. Like every heading, it is stepped over unread when reading, so its text
// is never compared.
constexpr std::string_view kValuesHeading = "---Cab_Werte---";
// Line between the record's own entries and its columns.
constexpr std::string_view kColumnsHeading = "---Cab_Gesamtspalten---";
// Stands for an empty number prefix, because a value must be a non-empty word for value() to read
// it back.
constexpr std::string_view kNoPrefix = "---No-Prefix---";
// Last line of a block. Parsing needs it, trimmed, right after the walk, or the whole block is
// refused.
constexpr std::string_view kClosingLine = "---Ende-der-Werte---";
// Longest line a block holds: numbers, a name of 199 characters, a prefix.
constexpr std::size_t kMaxLine = 1024;
// Head line and name are read as at most 199 characters.
constexpr std::size_t kMaxHeadChars = 199;
// Element type codes passed to the section writer: one for the text bytes and one for the 32-bit
// count.
constexpr int kProjfileChar = 1;   // element type of byte sections
constexpr int kProjfileInt32 = 4;  // element type of 32-bit integers
// Section numbers for the record count and for the text of all blocks; the count section is always
// written first.
constexpr int kCountSection = 173;
constexpr int kBlocksSection = 174;

// Names and prefixes are converted to and from the code page of the current UI language, both when
// writing and when reading.
int codepage() {
    return text_codepage_for_language(lang_current_id(-1));
}

// ---- lists -----------------------------------------------------------------------

void free_list(CabIdList& l) {
    // Resets the list to empty (no ids, count 0). A list that is already empty frees a null
    // pointer, so a repeated call does nothing harmful.
    std::free(l.ids);
    l = CabIdList{};
}

// A zero-filled list of n ids (none for 0); false when memory fails.
bool make_list(CabIdList& l, int64_t n) {
    // The old ids are released first, so sizing a list again while reading does not leave the
    // earlier allocation behind. n of 0 or less leaves the list empty and still succeeds.
    free_list(l);
    if (n <= 0) return true;
    // Zero-filled, so every slot the block never fills holds id 0, which names no part.
    l.ids = static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(n), sizeof(uint32_t)));
    if (l.ids == nullptr) return false;
    l.count = static_cast<int32_t>(n);
    return true;
}

// The target is cleared without being freed. Callers pass a target whose pointer was just copied
// from the source by struct assignment, and freeing it would release the source's ids.
bool copy_list(CabIdList& target, const CabIdList& source) {
    target = CabIdList{};
    if (!make_list(target, source.count)) return false;
    if (source.ids != nullptr && source.count > 0)
        std::memcpy(target.ids, source.ids,
                    static_cast<std::size_t>(source.count) * sizeof(uint32_t));
    return true;
}

// Only the two drawer lists are heap memory; the other ids of a front are plain fields and fixed
// arrays.
void free_front(CabFrontIds& f) {
    free_list(f.schublade_per_id);
    free_list(f.griff_s_per_id);
}

// Every stored part id of a front.
template <class F>
void each_front_id(CabFrontIds& f, F fn) {
    // The callback gets a reference to each id, so it can change ids in place. Each id is handled
    // alone, so the visiting order does not matter to the zeroing, offsetting and remapping
    // callers.
    fn(f.sockel_v_per_id);
    for (int32_t i = 0; i < f.schublade_per_id.count; ++i) fn(f.schublade_per_id.ids[i]);
    for (uint32_t& id : f.tuer_l_per_id) fn(id);
    for (uint32_t& id : f.tuer_r_per_id) fn(id);
    fn(f.griff_l_per_id);
    fn(f.griff_r_per_id);
    for (int32_t i = 0; i < f.griff_s_per_id.count; ++i) fn(f.griff_s_per_id.ids[i]);
}

// Every stored part id of a configuration.
template <class F>
void each_part_id(CabinetConfig& c, F fn) {
    // Covers per_id, the eight lists, and the fronts of every column and compartment.
    // Schrank_Per_ID is not visited, so callers that need it handle it themselves.
    for (uint32_t& id : c.per_id) fn(id);
    for (CabIdList* l : {&c.back_per_id, &c.boden_per_id, &c.sockel_h_per_id, &c.sockel_v_per_id,
                         &c.top_per_id, &c.tr_v_per_id, &c.tr_h_per_id, &c.dach_per_id})
        for (int32_t i = 0; i < l->count; ++i) fn(l->ids[i]);
    // The null checks keep a record with a count but no array from being walked.
    for (int32_t s = 0; s < c.column_count && c.spalten != nullptr; ++s) {
        CabColumn& col = c.spalten[s];
        each_front_id(col.ids, fn);
        for (int32_t f = 0; f < col.fach_count && col.faecher != nullptr; ++f)
            each_front_id(col.faecher[f].ids, fn);
    }
}

// Only the two lists need new memory. The fixed ids came with the struct assignment. Stops at the
// first failure, which leaves the second list empty.
bool copy_front(CabFrontIds& target, const CabFrontIds& source) {
    return copy_list(target.schublade_per_id, source.schublade_per_id) &&
           copy_list(target.griff_s_per_id, source.griff_s_per_id);
}

// ---- number texts in the "C" format ------------------------------------------------

template <class T>
std::string_view int_text(char* buffer, std::size_t size, T v) {
    // No error check: the 16-byte buffers callers pass hold any 32-bit value, the longest being
    // the 11 characters of -2147483648.
    const auto r = std::to_chars(buffer, buffer + size, v);
    return {buffer, static_cast<std::size_t>(r.ptr - buffer)};
}

// Six decimals, as "%lf" writes them, in the "C" format whatever the locale.
std::string_view double_text(char* buffer, std::size_t size, double v) {
    // Example: 12.5 becomes 12.500000. The 400-byte buffer in dbl() holds even the largest double
    // in fixed form, 309 digits plus sign, point and six decimals. On failure the text reads as
    // zero.
    const auto r = std::to_chars(buffer, buffer + size, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc{}) return "0.000000";
    return {buffer, static_cast<std::size_t>(r.ptr - buffer)};
}

// The whole text must be a number: from_chars stops at the first character it cannot use, so 12mm
// or 5.0 is refused, and so is a leading plus sign. A failed parse leaves *out unchanged.
template <class T>
bool parse_whole(std::string_view text, T* out) {
    T v{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return false;
    *out = v;
    return true;
}

// Same whole-text rule as parse_whole, so 600.000000 is read but 600,5 is not. Both forms are
// independent of the locale.
bool parse_double(std::string_view text, double* out) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) return false;
    *out = v;
    return true;
}

// The six blanks of the C locale, tested directly so the locale cannot change what counts as a
// blank.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Returns a view into the same characters; nothing is copied.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// ---- one block, read or written by the same walk ---------------------------------------

// Reads or writes the entries of a block in their order. Reading, has(v)
// tells whether the block's version holds an entry; writing, every entry is
// written in the current version. A third kind of walk writes nothing and
// multiplies every length by a factor: the walk is the one list of the
// record's fields, and len() marks those that hold lengths.
class BlockIo {
public:
    // Writing: lines are appended to out, and version_ stays at kWrittenVersion so every entry is
    // written.
    explicit BlockIo(std::string* out) : out_(out) {}
    // Scaling: out_ stays null, and every put_line and put_value returns before using it. Only
    // len() changes the record; names and prefixes are skipped.
    explicit BlockIo(double factor) : factor_(factor), scaling_(true) {}
    // Counts the lines from the cursor on, a last line without an end counting too. Example: a\nb
    // from position 0 holds one newline plus the unended b, so 2 lines.
    explicit BlockIo(CabTextCursor* cursor) : cursor_(cursor) {
        for (std::size_t i = cursor->pos; i < cursor->size; ++i)
            lines_left_ += cursor->data[i] == '\n';
        if (cursor->pos < cursor->size && cursor->data[cursor->size - 1] != '\n') ++lines_left_;
    }

    // The mode is told apart by the pointer set in the constructor; only reading has a cursor.
    bool reading() const { return cursor_ != nullptr; }
    // Reading answers from the version set from the block's fourth line. Until set_version runs,
    // the default kWrittenVersion applies.
    bool has(int version) const { return !reading() || version_ >= version; }
    void set_version(int v) { version_ = v; }
    int version() const { return version_; }
    // Lines not yet read: no count may ask for more records than these.
    int64_t lines_left() const { return lines_left_; }
    // A count read from the block, refused when negative or larger than the
    // rest of the block could hold at `lines_each` lines a record.
    bool count_fits(int64_t n, int64_t lines_each = 1) const {
        // Example: with 40 lines left and 17 lines a column, 40/17 = 2, so at most 2 columns are
        // allowed. A lines_each below 1 counts as 1, so the division never uses zero.
        return n >= 0 && n <= lines_left_ / std::max<int64_t>(lines_each, 1);
    }

    // The next line without its end; false at the end of the data or for a
    // line longer than any a block holds.
    bool line(std::string_view* text) {
        // Takes the text up to the next newline and moves the cursor past it. The "\r" of a "\r\n"
        // end is dropped too, but it still counts toward the 1024-character limit. A line that is
        // too long fails before the cursor moves.
        if (cursor_->pos >= cursor_->size) return false;
        const char* start = cursor_->data + cursor_->pos;
        const std::size_t rest = cursor_->size - cursor_->pos;
        const void* nl = std::memchr(start, '\n', rest);
        const std::size_t len =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : rest;
        if (len > kMaxLine) return false;
        cursor_->pos += nl ? len + 1 : len;
        // Keeps lines_left_ matched to the unread part, so every later count_fits check bounds
        // counts by what is really left.
        --lines_left_;
        std::string_view s(start, len);
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        *text = s;
        return true;
    }

    // Lines end in "\r\n"; line() drops both characters again when reading.
    void put_line(std::string_view text) {
        if (scaling_) return;
        out_->append(text);
        out_->append("\r\n");
    }

    // A line that is read only to be stepped over.
    bool heading(std::string_view text) {
        // When reading, the heading text is ignored and only one line is consumed; a wrong heading
        // shows up only if a later entry fails to parse.
        if (!reading()) {
            put_line(text);
            return true;
        }
        std::string_view s;
        return line(&s);
    }

    // The value of a "key , value" line: the first blank-free word after the
    // comma; the key is stepped over unchecked.
    bool value(std::string_view* v) {
        std::string_view s;
        if (!line(&s)) return false;
        std::size_t i = 0;
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t key_start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        if (i == key_start) return false;
        while (i < s.size() && is_space(s[i])) ++i;
        if (i >= s.size() || s[i] != ',') return false;
        ++i;
        while (i < s.size() && is_space(s[i])) ++i;
        const std::size_t v_start = i;
        while (i < s.size() && !is_space(s[i])) ++i;
        if (i == v_start) return false;
        *v = s.substr(v_start, i - v_start);
        return true;
    }

    // Writes exactly the key , value form that value() reads, with blanks around the comma.
    void put_value(std::string_view key, std::string_view v) {
        if (scaling_) return;
        out_->append(key);
        out_->append(" , ");
        out_->append(v);
        out_->append("\r\n");
    }

    // Writing uses a comma expression to write the entry and then return true. Reading changes v
    // only when the whole value parses as a 32-bit integer.
    bool i32(std::string_view key, int32_t& v) {
        char b[16];
        if (!reading()) return put_value(key, int_text(b, sizeof b, v)), true;
        std::string_view s;
        return value(&s) && parse_whole(s, &v);
    }

    // Same as i32, but a negative value fails to read.
    bool u32(std::string_view key, uint32_t& v) {
        char b[16];
        if (!reading()) return put_value(key, int_text(b, sizeof b, v)), true;
        std::string_view s;
        return value(&s) && parse_whole(s, &v);
    }

    // Flags and choices are written as whole numbers.
    bool byte(std::string_view key, uint8_t& v) {
        int32_t n = v;
        if (!i32(key, n)) return false;
        if (n < -128 || n > 255) return false;
        v = static_cast<uint8_t>(n);
        return true;
    }

    // Writing formats the value with six decimals, so values with more decimal places lose their
    // extra precision when read back.
    bool dbl(std::string_view key, double& v) {
        char b[400];
        if (!reading()) return put_value(key, double_text(b, sizeof b, v)), true;
        std::string_view s;
        return value(&s) && parse_double(s, &v);
    }

    // A length in drawing units: read and written as a decimal.
    bool len(std::string_view key, double& v) {
        if (!scaling_) return dbl(key, v);
        v *= factor_;
        return true;
    }

    // A whole number written as `written` and discarded when read.
    bool discard(std::string_view key, int32_t written) {
        int32_t v = written;
        return i32(key, v);
    }

    // The name: a line of its own, blanks and tabs trimmed, at most 199
    // characters, in the code page of the UI language.
    bool name_line(char* field) {
        // Scaling leaves the name as it is.
        if (scaling_) return true;
        if (!reading()) {
            // The name is converted into the UI code page; n is the converted length used for the
            // written line.
            char cp[kCabTextWidth];
            const int n = text_to_codepage_field(field, codepage(), cp, sizeof cp);
            std::string s(cp, static_cast<std::size_t>(n));
            // A line break would end the line early and put the block out of step.
            std::replace(s.begin(), s.end(), '\r', ' ');
            std::replace(s.begin(), s.end(), '\n', ' ');
            put_line(s);
            return true;
        }
        // Reading: the line is trimmed and cut to 199 characters in the code page before
        // conversion. The UTF-8 result is then copied bounded into the field, so a long name is
        // shortened twice at most.
        std::string_view s;
        if (!line(&s)) return false;
        s = trim(s);
        s = s.substr(0, std::min(s.size(), kMaxHeadChars));
        const std::string utf8 =
            text_from_codepage_field(s.data(), static_cast<int>(s.size()), codepage());
        string_copy_bounded(field, utf8.c_str(), kCabTextWidth);
        return true;
    }

    // The number prefix: one word, "---No-Prefix---" for none.
    bool prefix(std::string_view key, char* field) {
        if (scaling_) return true;
        if (!reading()) {
            // An empty prefix is written as the marker word, because an empty value would fail
            // value() when read back.
            if (field[0] == '\0') {
                put_value(key, kNoPrefix);
            } else {
                char cp[kCabTextWidth];
                const int n = text_to_codepage_field(field, codepage(), cp, sizeof cp);
                put_value(key, std::string_view(cp, static_cast<std::size_t>(n)));
            }
            return true;
        }
        std::string_view s;
        if (!value(&s)) return false;
        if (s == kNoPrefix || s == kClosingLine) {
            field[0] = '\0';
            return true;
        }
        // The word is capped at kCabTextWidth - 1 bytes before conversion, and the copy into the
        // field is bounded again afterwards.
        const std::string utf8 = text_from_codepage_field(
            s.data(), static_cast<int>(std::min<std::size_t>(s.size(), kCabTextWidth - 1)),
            codepage());
        string_copy_bounded(field, utf8.c_str(), kCabTextWidth);
        return true;
    }

private:
    // Set only when writing.
    std::string* out_ = nullptr;
    // Set only when reading; its position advances with each line() call.
    CabTextCursor* cursor_ = nullptr;
    // The newest version by default, so writing and scaling pass every has() check.
    int version_ = kWrittenVersion;
    // Lines from the cursor's position to the end of the data that are still unread.
    int64_t lines_left_ = 0;
    // The factor lengths are multiplied by; used only in scaling mode.
    double factor_ = 1.0;
    // True only for the factor constructor.
    bool scaling_ = false;
};

// An id entry of a list: the stored id when writing (0 past the list's end).
bool list_id(BlockIo& io, std::string_view key, CabIdList& l, int64_t i) {
    // Writing emits one line for each slot the flags ask for, using 0 where the list is shorter,
    // so the written layout follows the flags rather than the list's size.
    if (!io.reading()) {
        uint32_t v = i < l.count ? l.ids[i] : 0;
        return io.u32(key, v);
    }
    // Reading an index past the list fails. Lists are sized by size_list from the same counts just
    // before, so this only fails if those counts disagree.
    return i < l.count ? io.u32(key, l.ids[i]) : false;
}

// Sizes a list when reading; writing takes the list as it is.
bool size_list(BlockIo& io, CabIdList& l, int64_t n) {
    // Reading replaces the list with n zeroed ids. Writing and scaling keep the list, so a walk
    // that only writes never allocates.
    return !io.reading() || make_list(l, n);
}

// The handle entries of a column or compartment.
bool handle_entries(BlockIo& io, const CabinetConfig& c, int32_t& griff_pos, double& griff_dx,
                    double griff_dz[3]) {
    // Blocks older than version 7 get defaults: is_inch is 0 there because it is only read from
    // version 14 on, so the values are 50 and 100. Versions 7 and 8 hold one offset, and version 9
    // on holds three.
    if (io.has(7)) {
        if (!io.i32("griff_pos", griff_pos) || !io.len("griff_dx", griff_dx)) return false;
    } else {
        griff_pos = 0;
        griff_dx = c.is_inch ? 2.0 : 50.0;
    }
    if (io.has(9)) {
        return io.len("griff_dz[0]", griff_dz[0]) && io.len("griff_dz[1]", griff_dz[1]) &&
               io.len("griff_dz[2]", griff_dz[2]);
    }
    if (io.has(7)) {
        // One offset, at the handle's position.
        if (griff_pos < 0 || griff_pos > 2) return false;
        return io.len("griff_dz", griff_dz[griff_pos]);
    }
    // The other two offsets keep whatever the record held before.
    griff_dz[0] = c.is_inch ? 4.0 : 100.0;
    return true;
}

// The part ids of a column's or compartment's front.
bool front_id_entries(BlockIo& io, bool with_ids, int32_t front_art, int32_t front_schubzahl,
                      CabFrontIds& f) {
    // Drawer fronts hold front_schubzahl + 2 drawers. Example: 3 gives 5 drawers, 5 handle ids and
    // 30 drawer-part slots. Reading with ids from version 13 on then needs 5 × 6 = 30 lines still
    // unread.
    int64_t drawers = 0;
    if (front_art == kCabFrontDrawers) {
        // A drawer takes six lines when its ids are there (five before version 23).
        const int64_t lines_each = with_ids && io.has(13) ? 6 : 1;
        // Reading refuses a negative drawer count and one larger than the unread lines could hold.
        if (io.reading() &&
            (front_schubzahl < 0 || !io.count_fits(int64_t{front_schubzahl} + 2, lines_each)))
            return false;
        // Writing clamps the count at 0, so a front_schubzahl of -1 writes 1 drawer.
        drawers = std::max<int64_t>(int64_t{front_schubzahl} + 2, 0);
    }
    // The drawer lists exist for drawer fronts, with or without ids.
    if (!size_list(io, f.griff_s_per_id, drawers) ||
        !size_list(io, f.schublade_per_id, drawers * 6))
        return false;
    // Without ids, or in blocks before version 13, the lists stay zero-filled.
    if (!with_ids || !io.has(13)) return true;
    if (!io.u32("sockel_v_per_id", f.sockel_v_per_id)) return false;
    // Slots keep a stride of 6 in every version. Example: drawer 2 of an older block fills slots
    // 12 to 16, and slot 17 stays 0.
    const int per_drawer = io.has(23) ? 6 : 5;
    for (int64_t d = 0; d < drawers; ++d) {
        if (!list_id(io, "griff_s_per_id", f.griff_s_per_id, d)) return false;
        for (int k = 0; k < per_drawer; ++k)
            if (!list_id(io, "schublade_per_id", f.schublade_per_id, d * 6 + k)) return false;
    }
    // Left and right door ids alternate, five pairs in all.
    for (int k = 0; k < 5; ++k)
        if (!io.u32("tuer_l_per_id", f.tuer_l_per_id[k]) ||
            !io.u32("tuer_r_per_id", f.tuer_r_per_id[k]))
            return false;
    return io.u32("griff_l_per_id", f.griff_l_per_id) && io.u32("griff_r_per_id", f.griff_r_per_id);
}

// The entries are read and written in this exact order; any change shifts every line after it and
// puts existing blocks out of step.
bool compartment_entries(BlockIo& io, bool with_ids, CabinetConfig& c, CabCompartment& f) {
    if (!io.len("hoehe_dez)", f.hoehe_dez) || !io.dbl("hoehe_proz", f.hoehe_proz) ||
        !io.byte("hoehe_wie", f.hoehe_wie))
        return false;
    // Blocks up to version 11 carried front_d in every compartment and column. All of them go into
    // the one record field, so the last one read wins. Writing never emits it.
    if (io.reading() && io.version() <= 11 && !io.len("front_d", c.front_d)) return false;
    if (!io.len("front_ruecksprung", f.front_ruecksprung) ||
        !io.i32("front_schubzahl", f.front_schubzahl) ||
        !io.len("front_tuerspalt", f.front_tuerspalt) || !io.len("front_h", f.front_h) ||
        !io.len("front_v", f.front_v) || !io.len("front_l", f.front_l) ||
        !io.len("front_r", f.front_r) || !io.byte("front_fach", f.front_fach) ||
        !io.byte("front_aufschlagend", f.front_aufschlagend) ||
        !io.byte("front_gleich", f.front_gleich) || !io.i32("front_art", f.front_art))
        return false;
    // Version 3 on holds fester_fb and fb_id; older blocks leave both as they were.
    if (io.has(3) && (!io.i32("fester_fb", f.fester_fb) || !io.u32("fb_id", f.fb_id))) return false;
    return handle_entries(io, c, f.griff_pos, f.griff_dx, f.griff_dz) &&
           front_id_entries(io, with_ids, f.front_art, f.front_schubzahl, f.ids);
}

// A column repeats the compartment's front entries under the same keys, adds the width, the
// compartment count and unterbau, and is followed by its compartments.
bool column_entries(BlockIo& io, bool with_ids, CabinetConfig& c, CabColumn& col) {
    if (!io.len("breite_dez", col.breite_dez) || !io.dbl("breite_proz", col.breite_proz) ||
        !io.byte("breite_wie", col.breite_wie) || !io.i32("faecherzahl", col.faecherzahl) ||
        !io.discard("max_faecherzahl", col.faecherzahl))
        return false;
    if (io.reading() && io.version() <= 11 && !io.len("front_d", c.front_d)) return false;
    if (!io.len("front_ruecksprung", col.front_ruecksprung) ||
        !io.i32("front_schubzahl", col.front_schubzahl) ||
        !io.len("front_tuerspalt", col.front_tuerspalt) || !io.len("front_h", col.front_h) ||
        !io.len("front_v", col.front_v) || !io.len("front_l", col.front_l) ||
        !io.len("front_r", col.front_r) || !io.byte("front_spalte", col.front_spalte) ||
        !io.byte("front_aufschlagend", col.front_aufschlagend) ||
        !io.byte("front_gleich", col.front_gleich) || !io.i32("front_art", col.front_art))
        return false;
    // unterbau exists from version 2 on.
    if (io.has(2) && !io.byte("unterbau", col.unterbau)) return false;
    if (!handle_entries(io, c, col.griff_pos, col.griff_dx, col.griff_dz) ||
        !front_id_entries(io, with_ids, col.front_art, col.front_schubzahl, col.ids))
        return false;

    // The compartments.
    const int32_t n = io.reading() ? col.faecherzahl : std::max(col.faecherzahl, 0);
    if (io.reading()) {
        // A compartment takes at least fifteen lines.
        if (!io.count_fits(n, 15)) return false;
        // A count of 0 leaves faecher null and fach_count 0.
        if (n > 0) {
            col.faecher = static_cast<CabCompartment*>(
                std::calloc(static_cast<std::size_t>(n), sizeof(CabCompartment)));
            if (col.faecher == nullptr) return false;
            col.fach_count = n;
        }
    }
    // Large enough for the heading with any int index.
    char heading[40];
    for (int32_t f = 0; f < n; ++f) {
        // Compartments are numbered from 0 in the headings, which are not checked when reading.
        std::snprintf(heading, sizeof heading, "---Cab_Fach-%d---", static_cast<int>(f));
        if (!io.heading(heading)) return false;
        // When writing, a faecherzahl larger than fach_count writes zeroed compartments past the
        // array. Reading never uses this, since it sized the array to n.
        CabCompartment zero{};
        CabCompartment& rec = f < col.fach_count ? col.faecher[f] : zero;
        if (!compartment_entries(io, with_ids, c, rec)) return false;
    }
    return true;
}

// The whole block after its head.
bool block_entries(BlockIo& io, bool with_ids, CabinetConfig& c) {
    // Fields a block's version lacks are either set to defaults here or left as the record held
    // them.
    const bool ids = with_ids;
    // The cabinet's own id, from version 12 on, only when ids are walked.
    if (ids && io.has(12) && !io.u32("Schrank_Per_ID", c.Schrank_Per_ID)) return false;
    // The name line exists from version 7 on.
    if (io.has(7) && !io.name_line(c.name)) return false;
    // Blocks before version 14 count as metric, and faktor is left as it was.
    if (io.has(14)) {
        if (!io.i32("is_inch", c.is_inch) || !io.dbl("faktor", c.faktor)) return false;
    } else {
        c.is_inch = 0;
    }
    // The first entries every version holds.
    if (!io.len("X", c.X) || !io.len("Y", c.Y) || !io.len("Z", c.Z)) return false;
    if (io.has(8) && !io.dbl("winkel", c.winkel)) return false;
    if (!io.len("breite", c.breite) || !io.len("hoehe", c.hoehe) || !io.len("tiefe", c.tiefe) ||
        !io.len("seiten_d_l", c.seiten_d_l))
        return false;
    // Before version 16 both sides share the left thickness.
    if (io.has(16)) {
        if (!io.len("seiten_d_r", c.seiten_d_r)) return false;
    } else {
        c.seiten_d_r = c.seiten_d_l;
    }
    if (!io.len("boden_d", c.boden_d) || !io.len("oberboden_d", c.oberboden_d) ||
        !io.byte("traverse", c.traverse) || !io.len("tiefe_tr", c.tiefe_tr) ||
        !io.byte("art", c.art) || !io.i32("sockel_ja_nein", c.sockel_ja_nein) ||
        !io.byte("sockeltyp", c.sockeltyp) || !io.len("sockel_hoehe", c.sockel_hoehe) ||
        !io.len("sockel_dicke_v", c.sockel_dicke_v))
        return false;
    // Before version 15, the back, left and right plinth thicknesses equal the front one.
    if (io.has(15)) {
        if (!io.len("sockel_dicke_h", c.sockel_dicke_h) ||
            !io.len("sockel_dicke_l", c.sockel_dicke_l) ||
            !io.len("sockel_dicke_r", c.sockel_dicke_r) ||
            !io.byte("sockel_dicke_gleich", c.sockel_dicke_gleich))
            return false;
    } else {
        c.sockel_dicke_h = c.sockel_dicke_l = c.sockel_dicke_r = c.sockel_dicke_v;
        c.sockel_dicke_gleich = 1;
    }
    if (!io.len("sockel_v", c.sockel_v) || !io.len("sockel_h", c.sockel_h) ||
        !io.len("sockel_l", c.sockel_l) || !io.len("sockel_r", c.sockel_r) ||
        !io.byte("sockel_gleich", c.sockel_gleich) || !io.i32("back_ja_nein", c.back_ja_nein) ||
        !io.byte("back_durch", c.back_durch) || !io.len("back_d", c.back_d) ||
        !io.len("back_nut_d", c.back_nut_d) || !io.byte("back_gleich", c.back_gleich) ||
        !io.len("back_o", c.back_o) || !io.len("back_u", c.back_u) || !io.len("back_l", c.back_l) ||
        !io.len("back_r", c.back_r) || !io.i32("back_div_art", c.back_div_art) ||
        !io.len("back_div_d", c.back_div_d) || !io.i32("current_spalte", c.current_spalte) ||
        !io.i32("current_fach", c.current_fach) || !io.len("konstr_d", c.konstr_d) ||
        !io.len("rueck_div", c.rueck_div) || !io.len("rueck_fach", c.rueck_fach) ||
        !io.len("rueck_konstr", c.rueck_konstr) || !io.len("pm_fach", c.pm_fach) ||
        !io.len("pm_konstr", c.pm_konstr) || !io.i32("divisions", c.divisions))
        return false;
    // Nothing is allocated from a column count the block could not hold.
    const int32_t divisions = io.reading() ? c.divisions : std::max(c.divisions, 0);
    // A column takes at least seventeen lines.
    if (io.reading() && !io.count_fits(int64_t{divisions} + 1, 17)) return false;
    // Example: 2 divisions give 3 columns, and reading then needs at least 3 × 17 = 51 lines left.
    const int64_t columns = int64_t{divisions} + 1;
    if (!io.len("div_d", c.div_d) || !io.i32("fachboeden", c.fachboeden) ||
        !io.len("fach_d", c.fach_d) || !io.byte("durch_top", c.durch_top) ||
        !io.byte("durch_bottom", c.durch_bottom) || !io.byte("durch_sockel", c.durch_sockel) ||
        !io.byte("spalten_gleich", c.spalten_gleich) || !io.i32("griff", c.griff))
        return false;
    // Entries added by later versions follow; each group is read only when the block's version
    // holds it.
    if (io.has(4) && !io.byte("lichte", c.lichte)) return false;
    if (io.has(5) &&
        (!io.byte("blende_l", c.blende_l) || !io.byte("blende_r", c.blende_r) ||
         !io.len("blende_l_d", c.blende_l_d) || !io.len("blende_r_d", c.blende_r_d) ||
         !io.len("blende_l_vor", c.blende_l_vor) || !io.len("blende_r_vor", c.blende_r_vor)))
        return false;
    if (io.has(6) && (!io.len("seite_h", c.seite_h) || !io.len("seite_v", c.seite_v) ||
                      !io.len("seite_l", c.seite_l) || !io.len("seite_r", c.seite_r) ||
                      !io.byte("seite_gleich", c.seite_gleich)))
        return false;
    if (io.has(10) && !io.i32("front_style", c.front_style)) return false;
    if (io.has(11) &&
        (!io.len("rahmen_lr", c.rahmen_lr) || !io.len("rahmen_ou", c.rahmen_ou) ||
         !io.len("rahmen_vertiefung", c.rahmen_vertiefung) || !io.len("rahmen_nut", c.rahmen_nut) ||
         !io.len("rahmen_ueberstand", c.rahmen_ueberstand)))
        return false;
    if (io.has(12) && !io.len("front_d", c.front_d)) return false;
    if (io.has(22) && !io.i32("fp_vorne", c.fp_vorne)) return false;

    // Materials, pens and component ids: 28 entries, 21 in older blocks.
    const int v = io.version();
    // Materials: all kCabComponents from version 23 on, the first 21 in versions 17 to 22, none
    // before. A comma expression zeroes each entry past that count and yields false, so the loop
    // goes on.
    const int materials = io.has(23) ? kCabComponents : v >= 17 ? 21 : 0;
    for (int i = 0; i < kCabComponents; ++i)
        if (i < materials ? !io.i32("werkstoff", c.werkstoff[i]) : (c.werkstoff[i] = 0, false))
            return false;
    // Pens: blocks before version 18 set every pen to 1. Versions 18 to 22 read the first 21 and
    // leave the rest as they were.
    const int pens = io.has(23) ? kCabComponents : v >= 18 ? 21 : 0;
    for (int i = 0; i < pens; ++i)
        if (!io.i32("stift", c.stift[i])) return false;
    if (pens == 0)
        for (int32_t& s : c.stift) s = 1;
    const bool id_lines = ids && io.has(13);
    if (id_lines) {
        // Part ids past the 21 of older blocks are set to 0.
        const int n = io.has(23) ? kCabComponents : 21;
        for (int i = 0; i < kCabComponents; ++i)
            if (i < n ? !io.u32("per_id", c.per_id[i]) : (c.per_id[i] = 0, false)) return false;
    }
    // The id lists, one entry or one per column by their flags.
    const int64_t n_back = c.back_durch ? columns : 1;
    const int64_t n_bottom = c.durch_bottom ? columns : 1;
    const int64_t n_plinth = c.durch_sockel ? columns : 1;
    const int64_t n_top = c.durch_top ? columns : 1;
    if (!size_list(io, c.back_per_id, n_back) || !size_list(io, c.boden_per_id, n_bottom) ||
        !size_list(io, c.sockel_v_per_id, n_plinth) ||
        !size_list(io, c.sockel_h_per_id, n_plinth) || !size_list(io, c.top_per_id, n_top) ||
        !size_list(io, c.tr_v_per_id, n_top) || !size_list(io, c.tr_h_per_id, n_top) ||
        !size_list(io, c.dach_per_id, 6 * n_top))
        return false;
    // Order: the back ids, the bottom ids, the plinth pairs, then the top triples. The roof ids
    // come later, in the tail.
    if (id_lines) {
        for (int64_t i = 0; i < n_back; ++i)
            if (!list_id(io, "back_per_id", c.back_per_id, i)) return false;
        for (int64_t i = 0; i < n_bottom; ++i)
            if (!list_id(io, "boden_per_id", c.boden_per_id, i)) return false;
        for (int64_t i = 0; i < n_plinth; ++i)
            if (!list_id(io, "sockel_v_per_id", c.sockel_v_per_id, i) ||
                !list_id(io, "sockel_h_per_id", c.sockel_h_per_id, i))
                return false;
        for (int64_t i = 0; i < n_top; ++i)
            if (!list_id(io, "top_per_id", c.top_per_id, i) ||
                !list_id(io, "tr_v_per_id", c.tr_v_per_id, i) ||
                !list_id(io, "tr_h_per_id", c.tr_h_per_id, i))
                return false;
    }
    // Both counts are written as the column count and dropped when read, so the number of columns
    // always comes from divisions.
    if (!io.heading(kColumnsHeading) ||
        !io.discard("gs_spaltenzahl", static_cast<int32_t>(columns)) ||
        !io.discard("max_gs_spaltenzahl", static_cast<int32_t>(columns)))
        return false;

    // The columns.
    if (io.reading()) {
        c.spalten = static_cast<CabColumn*>(
            std::calloc(static_cast<std::size_t>(columns), sizeof(CabColumn)));
        if (c.spalten == nullptr) return false;
        c.column_count = static_cast<int32_t>(columns);
    }
    char heading[40];
    for (int64_t s = 0; s < columns; ++s) {
        std::snprintf(heading, sizeof heading, "---Cab_Spalte-%d---", static_cast<int>(s));
        if (!io.heading(heading)) return false;
        CabColumn zero{};
        // Writing past column_count, or a record without columns, writes a zeroed column.
        CabColumn& col = s < c.column_count && c.spalten != nullptr ? c.spalten[s] : zero;
        if (!column_entries(io, ids, c, col)) return false;
    }

    // The tail.
    if (io.has(19)) {
        if (!io.u32("nr", c.nr)) return false;
    } else {
        c.nr = 0;
    }
    if (io.has(21)) {
        if (!io.prefix("nr_prefix", c.nr_prefix)) return false;
    } else {
        c.nr_prefix[0] = '\0';
    }
    // Blocks before version 23 get the roof and back-through defaults and end here. The roof id
    // list, already sized, stays zeroed.
    if (!io.has(23)) {
        c.back_durch_oben = c.back_durch_unten = 0;
        c.dach_l = c.dach_r = 0;
        c.dach_art = 2;
        c.dach_dicke_l = c.dach_dicke_r = c.is_inch ? 0.75 : 20.0;
        c.dach_knie_l = c.dach_knie_r = c.is_inch ? 20.0 : 500.0;
        c.dach_winkel_l = c.dach_winkel_r = 45.0;
        c.front_dist_u = c.front_dist_s = c.front_dist_u_2 = c.front_dist_h = 0.0;
        return true;
    }
    if (!io.i32("back_durch_oben", c.back_durch_oben) ||
        !io.i32("back_durch_unten", c.back_durch_unten))
        return false;
    // Six roof ids for each top slot, matching the size given to the list above.
    for (int64_t i = 0; i < 6 * n_top; ++i)
        if (!list_id(io, "dach_per_id", c.dach_per_id, i)) return false;
    return io.i32("dach_l", c.dach_l) && io.i32("dach_r", c.dach_r) &&
           io.i32("dach_art", c.dach_art) && io.len("dach_dicke_l", c.dach_dicke_l) &&
           io.len("dach_dicke_r", c.dach_dicke_r) && io.len("dach_knie_l", c.dach_knie_l) &&
           io.len("dach_knie_r", c.dach_knie_r) && io.dbl("dach_winkel_l", c.dach_winkel_l) &&
           io.dbl("dach_winkel_r", c.dach_winkel_r) && io.dbl("front_dist_u", c.front_dist_u) &&
           io.dbl("front_dist_s", c.front_dist_s) && io.dbl("front_dist_u_2", c.front_dist_u_2) &&
           io.dbl("front_dist_h", c.front_dist_h);
}

// Releases the lists and columns of each record; the array holding the records is not freed.
void free_records(CabinetConfig* records, int count) {
    for (int i = 0; i < count; ++i) doc_cabinet_config_free(&records[i]);
}

}  // namespace

// =============================================================================
// Table
// =============================================================================

int doc_cabinet_config_count(Document* doc, int count) {
    // -1 only queries the count. Example with 3 records: a count of 5 keeps 3, and a count of 1
    // frees records 1 and 2 but keeps the array's memory.
    if (count != -1) {
        // The table holds exactly the records counted: a lower count frees
        // the records past it, a higher one is not taken.
        const int n = std::clamp(count, 0, doc->cabinet_config_count);
        if (doc->cabinet_configs != nullptr)
            free_records(doc->cabinet_configs + n, doc->cabinet_config_count - n);
        doc->cabinet_config_count = n;
    }
    return doc->cabinet_config_count;
}

// Copies every source record into the target from start on, replacing the records there; nonzero
// ids are shifted by id_offset. Example: with 10 records, start 2 and 3 source records, records 2
// to 9 are freed and the count becomes 5. Returns 0 on success or an empty source, -1 on memory
// failure.
int doc_cabinet_configs_append(Document* target, const Document& source, int id_offset, int start) {
    const int n = source.cabinet_config_count;
    if (n < 1 || source.cabinet_configs == nullptr) return 0;
    start = std::clamp(start, 0, target->cabinet_config_count);
    const int total = start + n;
    // Copies are made first, so that a failure leaves the target as it was.
    auto* copies = static_cast<CabinetConfig*>(
        std::calloc(static_cast<std::size_t>(n), sizeof(CabinetConfig)));
    if (copies == nullptr) return -1;
    for (int i = 0; i < n; ++i) {
        if (doc_cabinet_config_copy(&copies[i], &source.cabinet_configs[i], 1) != 0) {
            free_records(copies, i);
            std::free(copies);
            return -1;
        }
        doc_cabinet_config_offset_ids(&copies[i], id_offset);
    }
    const int old = target->cabinet_config_count;
    CabinetConfig* table = target->cabinet_configs;
    // The table only grows; a smaller total keeps its memory.
    if (total > old) {
        void* p = std::realloc(static_cast<void*>(table),
                               static_cast<std::size_t>(total) * sizeof(CabinetConfig));
        if (p == nullptr) {
            free_records(copies, n);
            std::free(copies);
            return -1;
        }
        table = static_cast<CabinetConfig*>(p);
    }
    // The records from start on are replaced: their lists go first.
    free_records(table + start, old - start);
    // A byte copy moves each copy's ownership of its lists into the table. That is why the copies
    // array is then freed without freeing the records in it.
    std::memcpy(table + start, copies, static_cast<std::size_t>(n) * sizeof(CabinetConfig));
    std::free(copies);
    target->cabinet_configs = table;
    target->cabinet_config_count = total;
    return 0;
}

// The target is freed first, so it must be zeroed or a record that owns its memory. Every pointer
// is cleared after the struct assignment, so a failure that frees the target never releases the
// source's memory.
int doc_cabinet_config_copy(CabinetConfig* target, const CabinetConfig* source, int with_ids) {
    if (target == source) return 0;
    doc_cabinet_config_free(target);
    *target = *source;
    // The copy owns lists of its own.
    for (CabIdList* l : {&target->back_per_id, &target->boden_per_id, &target->sockel_h_per_id,
                         &target->sockel_v_per_id, &target->top_per_id, &target->tr_v_per_id,
                         &target->tr_h_per_id, &target->dach_per_id})
        *l = CabIdList{};
    // Cleared before any allocation, for the same reason.
    target->spalten = nullptr;
    target->column_count = 0;
    bool ok = copy_list(target->back_per_id, source->back_per_id) &&
              copy_list(target->boden_per_id, source->boden_per_id) &&
              copy_list(target->sockel_h_per_id, source->sockel_h_per_id) &&
              copy_list(target->sockel_v_per_id, source->sockel_v_per_id) &&
              copy_list(target->top_per_id, source->top_per_id) &&
              copy_list(target->tr_v_per_id, source->tr_v_per_id) &&
              copy_list(target->tr_h_per_id, source->tr_h_per_id) &&
              copy_list(target->dach_per_id, source->dach_per_id);
    if (ok && source->column_count > 0 && source->spalten != nullptr) {
        target->spalten = static_cast<CabColumn*>(
            std::calloc(static_cast<std::size_t>(source->column_count), sizeof(CabColumn)));
        ok = target->spalten != nullptr;
        if (ok) target->column_count = source->column_count;
        for (int32_t s = 0; ok && s < source->column_count; ++s) {
            const CabColumn& from = source->spalten[s];
            CabColumn& to = target->spalten[s];
            to = from;
            // Each column's lists and compartments are cleared before their copies, so the column
            // keeps no pointers into the source.
            to.ids.schublade_per_id = to.ids.griff_s_per_id = CabIdList{};
            to.faecher = nullptr;
            to.fach_count = 0;
            ok = copy_front(to.ids, from.ids);
            if (ok && from.fach_count > 0 && from.faecher != nullptr) {
                to.faecher = static_cast<CabCompartment*>(
                    std::calloc(static_cast<std::size_t>(from.fach_count), sizeof(CabCompartment)));
                ok = to.faecher != nullptr;
                // fach_count is set only once the array exists, so freeing after a failure walks
                // only real memory.
                if (ok) to.fach_count = from.fach_count;
                for (int32_t f = 0; ok && f < from.fach_count; ++f) {
                    to.faecher[f] = from.faecher[f];
                    to.faecher[f].ids.schublade_per_id = to.faecher[f].ids.griff_s_per_id =
                        CabIdList{};
                    ok = copy_front(to.faecher[f].ids, from.faecher[f].ids);
                }
            }
        }
    }
    // A partial copy is released and the target zeroed, so it is left empty rather than
    // half-filled.
    if (!ok) {
        doc_cabinet_config_free(target);
        *target = CabinetConfig{};
        return -1;
    }
    // Without ids, every part id and the cabinet's own id become 0.
    if (!with_ids) {
        target->Schrank_Per_ID = 0;
        each_part_id(*target, [](uint32_t& id) { id = 0; });
    }
    return 0;
}

// Unsigned arithmetic: a negative offset subtracts. Example: id 7 with offset 100 becomes 107.
void doc_cabinet_config_offset_ids(CabinetConfig* record, int offset) {
    // An id of 0 names no part and stays 0.
    each_part_id(*record, [offset](uint32_t& id) {
        if (id != 0) id += static_cast<uint32_t>(offset);
    });
}

// Each id goes through doc_part_id_remap as a signed value, zero ids included. The cabinet's own
// id is not visited.
void doc_cabinet_configs_renumber_ids(Document* doc, const PartIdRenumbering& table) {
    if (doc->cabinet_config_count < 1 || doc->cabinet_configs == nullptr) return;
    for (int i = 0; i < doc->cabinet_config_count; ++i)
        each_part_id(doc->cabinet_configs[i], [&](uint32_t& id) {
            int32_t v = static_cast<int32_t>(id);
            doc_part_id_remap(*doc, &v, table);
            id = static_cast<uint32_t>(v);
        });
}

// Afterwards the record has no lists or columns, while its other fields stay. A second call finds
// nothing more to release.
void doc_cabinet_config_free(CabinetConfig* record) {
    for (int32_t s = 0; s < record->column_count && record->spalten != nullptr; ++s) {
        CabColumn& col = record->spalten[s];
        for (int32_t f = 0; f < col.fach_count && col.faecher != nullptr; ++f)
            free_front(col.faecher[f].ids);
        std::free(col.faecher);
        col.faecher = nullptr;
        col.fach_count = 0;
        free_front(col.ids);
    }
    for (CabIdList* l : {&record->back_per_id, &record->boden_per_id, &record->sockel_h_per_id,
                         &record->sockel_v_per_id, &record->top_per_id, &record->tr_v_per_id,
                         &record->tr_h_per_id, &record->dach_per_id})
        free_list(*l);
    std::free(record->spalten);
    record->spalten = nullptr;
    record->column_count = 0;
}

// The scaling walk multiplies every len() entry, with every version check passing. Because
// with_ids is false it visits no ids, and other entries stay as they are.
void doc_cabinet_config_scale_lengths(CabinetConfig* record, double factor) {
    if (record == nullptr) return;
    BlockIo io(factor);
    block_entries(io, false, *record);
}

// faktor is millimetres per drawing unit. Example: inch gives 0.0254 × 1000 = 25.4.
void doc_cabinet_config_set_unit(Document* doc, CabinetConfig* record) {
    if (doc == nullptr || record == nullptr) return;
    record->is_inch = unit_inch_mode(doc, -1);
    record->faktor = (record->is_inch ? 0.0254 : unit_metres_per_unit(*doc)) * 1000.0;
}

// The document ends with no table and a count of 0, even when it held none before.
void doc_cabinet_configs_free(Document* doc) {
    if (doc->cabinet_configs != nullptr) {
        free_records(doc->cabinet_configs, doc->cabinet_config_count);
        std::free(doc->cabinet_configs);
    }
    doc->cabinet_configs = nullptr;
    doc->cabinet_config_count = 0;
}

// =============================================================================
// Text blocks
// =============================================================================

int doc_cabinet_config_parse(CabTextCursor* cursor, int with_ids, CabinetConfig* record) {
    // Without ids the record is freed first. With ids the caller passes a zeroed record, as the
    // table readers do.
    if (!with_ids) doc_cabinet_config_free(record);
    BlockIo io(cursor);
    std::string_view line;
    // A missing head returns 0 with the cursor already moved past the line.
    if (!io.line(&line)) return 0;
    line = trim(line);
    line = line.substr(0, std::min(line.size(), kMaxHeadChars));
    if (line.substr(0, kHeadText.size()) != kHeadText) return 0;
    std::string_view version_line;
    // The maker and address lines are skipped unchecked; the fourth line holds the version.
    if (!io.line(&line) || !io.line(&line) || !io.line(&version_line)) return 0;
    const std::string version_text(version_line);
    char copy[kMaxLine + 1];
    // Every has() check in the walk depends on this version. The line is copied so that it ends in
    // a null character.
    io.set_version(parse_first_positive_number(version_text.c_str(), copy, sizeof copy));
    bool ok = io.heading(kValuesHeading) && block_entries(io, with_ids != 0, *record);
    if (ok) {
        // The closing line must come right after the last entry.
        ok = io.line(&line) && trim(line) == kClosingLine;
    }
    if (!ok) {
        // On failure the record is freed and the cursor is not moved back.
        doc_cabinet_config_free(record);
        return 0;
    }
    return 1;
}

// Appends to out without clearing it, so several blocks can be written one after another. On
// memory failure it returns -1, and out may then end in part of a block.
int doc_cabinet_config_write_text(std::string* out, int with_ids, const CabinetConfig* record) {
    try {
        BlockIo io(out);
        io.put_line(kHeadText);
        io.put_line(kMaker);
        io.put_line(kWebAddress);
        io.put_line("Version " + std::to_string(kWrittenVersion));
        io.put_line(kValuesHeading);
        // The walk takes references; writing leaves the record as it is.
        block_entries(io, with_ids != 0, *const_cast<CabinetConfig*>(record));
        io.put_line(kClosingLine);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Reads count blocks, with their ids, from the data. The document's table is replaced only after
// every block has parsed. Returns 0 or -1.
int doc_cabinet_configs_read_blocks(Document* doc, const char* data, std::size_t size, int count) {
    if (count < 0) return -1;
    if (count == 0) {
        doc_cabinet_configs_free(doc);
        return 0;
    }
    // Every block takes more than one line: a count beyond the lines is false.
    std::size_t lines = 0;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    // Example: a count of 3 with only 2 newlines fails before any memory is taken.
    if (static_cast<std::size_t>(count) > lines) return -1;
    auto* table = static_cast<CabinetConfig*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(CabinetConfig)));
    if (table == nullptr) return -1;
    CabTextCursor cursor{data, size, 0};
    for (int i = 0; i < count; ++i) {
        // Each block continues where the previous one ended, since all of them share one cursor.
        if (doc_cabinet_config_parse(&cursor, 1, &table[i]) != 1) {
            free_records(table, i);
            std::free(table);
            return -1;
        }
    }
    // The old table is released only now, so a failed read leaves the document as it was.
    doc_cabinet_configs_free(doc);
    doc->cabinet_configs = table;
    doc->cabinet_config_count = count;
    return 0;
}

// Writes the count section, then one section with all blocks written with their ids. The value
// returned is the one from writing the count.
int doc_cabinet_configs_write_sections(Document* doc, FILE* stream) {
    const int32_t count = doc->cabinet_config_count;
    const int result =
        projfile_write_section(stream, &count, 1, kProjfileInt32, kCountSection, nullptr);
    // With no records only the count section is written.
    if (count == 0 || doc->cabinet_configs == nullptr) return result;
    std::string blocks;
    for (int i = 0; i < count; ++i)
        if (doc_cabinet_config_write_text(&blocks, 1, &doc->cabinet_configs[i]) != 0) return result;
    if (projfile_begin_section(stream, static_cast<int64_t>(blocks.size()), kProjfileChar,
                               kBlocksSection, nullptr) < 0)
        return result;
    // A zero-length section is opened and closed without writing any data.
    if (!blocks.empty() && std::fwrite(blocks.data(), 1, blocks.size(), stream) != blocks.size())
        return result;
    projfile_end_section(stream, kProjfileChar, kBlocksSection, nullptr);
    return result;
}

// Same as doc_cabinet_configs_write_sections.
int doc_write_cabinet_configs(Document* doc, FILE* stream) {
    return doc_cabinet_configs_write_sections(doc, stream);
}
