// Build-time generator of the UI string tables.
//
//   string_tables_gen <output.cpp> <table.txt>...
//
// Each table is resources/strings/<language id>.txt: UTF-8 lines of a string
// id (1..65535), a tab and the text, where "\n", "\t" and "\\" stand for a
// line break, a tab and a backslash; empty lines and lines starting with '#'
// are skipped. The output defines kv_ui_text_tables (foundation/ui_texts.h):
// one table per file, its entries sorted by id for binary search. Any fault
// in a table (bad id, missing tab, repeated id, unknown escape, invalid
// UTF-8) stops the build with the file and line named.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Table {
    int lang_id = 0;
    std::map<int, std::string> texts;
};

[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, what.c_str());
    std::exit(1);
}

bool valid_utf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        unsigned min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        unsigned cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

std::string unescape(const std::string& in, const std::string& file, int line) {
    std::string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out.push_back(in[i]);
            continue;
        }
        if (++i >= in.size()) fail(file, line, "backslash at the end of the text");
        switch (in[i]) {
            case 'n':
                out.push_back('\n');
                break;
            case 't':
                out.push_back('\t');
                break;
            case '\\':
                out.push_back('\\');
                break;
            default:
                fail(file, line, std::string("unknown escape \\") + in[i]);
        }
    }
    return out;
}

Table read_table(const std::string& file) {
    Table t;
    const size_t slash = file.find_last_of('/');
    const std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string stem = base.substr(0, base.find('.'));
    if (stem.empty() || stem.size() > 5 ||
        !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }))
        fail(file, 0, "the file name must be the language id, such as 1033.txt");
    t.lang_id = std::atoi(stem.c_str());
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(file, 0, "cannot be read");
    std::string text;
    int line_no = 0;
    while (std::getline(in, text)) {
        ++line_no;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        const size_t tab = text.find('\t');
        if (tab == std::string::npos) fail(file, line_no, "no tab after the id");
        const std::string id_text = text.substr(0, tab);
        if (id_text.empty() || id_text.size() > 5 ||
            !std::all_of(id_text.begin(), id_text.end(),
                         [](char c) { return c >= '0' && c <= '9'; }))
            fail(file, line_no, "the id must be a number");
        const int id = std::atoi(id_text.c_str());
        if (id < 1 || id > 65535) fail(file, line_no, "the id must lie in 1..65535");
        const std::string value = unescape(text.substr(tab + 1), file, line_no);
        if (!valid_utf8(value)) fail(file, line_no, "the text is not valid UTF-8");
        if (!t.texts.emplace(id, value).second)
            fail(file, line_no, "id " + id_text + " appears twice");
    }
    return t;
}

// A C++ string literal holding exactly the bytes of `s`.
std::string literal(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);  // octal: at most three digits
            out += buf;
        }
    }
    out.push_back('"');
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s output.cpp table.txt...\n", argv[0]);
        return 2;
    }
    std::vector<Table> tables;
    for (int i = 2; i < argc; ++i) tables.push_back(read_table(argv[i]));
    std::sort(tables.begin(), tables.end(),
              [](const Table& a, const Table& b) { return a.lang_id < b.lang_id; });
    for (size_t i = 1; i < tables.size(); ++i)
        if (tables[i].lang_id == tables[i - 1].lang_id)
            fail(argv[1], 0, "two tables for language " + std::to_string(tables[i].lang_id));

    std::ostringstream out;
    out << "// Generated from resources/strings/ by tools/string_tables_gen.cpp. Do not edit.\n"
        << "#include \"foundation/ui_texts.h\"\n\nnamespace {\n";
    for (const Table& t : tables) {
        if (t.texts.empty()) continue;
        out << "\nconst UiTextEntry kTexts" << t.lang_id << "[] = {\n";
        for (const auto& [id, text] : t.texts)
            out << "    {" << id << ", " << text.size() << ", " << literal(text) << "},\n";
        out << "};\n";
    }
    out << "\n}  // namespace\n\nextern const UiTextTable kv_ui_text_tables[] = {\n";
    for (const Table& t : tables) {
        if (t.texts.empty())
            out << "    {" << t.lang_id << ", nullptr, 0},\n";
        else
            out << "    {" << t.lang_id << ", kTexts" << t.lang_id << ", " << t.texts.size()
                << "},\n";
    }
    if (tables.empty()) out << "    {0, nullptr, 0},\n";
    out << "};\nextern const int kv_ui_text_table_count = " << tables.size() << ";\n";

    // Write only when the text changed, so an unchanged table rebuilds nothing.
    const std::string text = out.str();
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::stringstream s;
        s << old.rdbuf();
        if (old && s.str() == text) return 0;
    }
    std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    if (!f) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
