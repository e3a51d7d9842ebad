// The layering check of the build: reads every #include "<folder>/..." of the
// source folders and fails when a folder includes a header of a folder on a
// floor above its own (or of another folder on its own floor). Run by ctest.
//
//   check_layering <source root> <floor> <floor> ...
//
// Floors are given lowest first; a floor is one folder, or several joined by
// ',' that stand side by side and do not include each other ("shell,tools").
// A folder always includes its own headers. Includes of folders that are no
// floor (resources/, the generated sources) are not judged.
//
// Calls up the floors go through the lower folder's services_used.h, which
// the upper folder includes: that include points down, so those headers need
// no exception here, and a lower folder that includes an upper folder's
// services_used.h is reported like any other upward include.
//
// It also fails when a file other than a folder's services_used.h declares a
// function that only a higher floor defines: such a call up the floors
// belongs in the lower folder's services_used.h, which holds nothing else
// and stands grouped by the floor that defines each function, lowest first. Definitions and
// declarations are found by a light scan of the sources (comments, strings and the preprocessor set
// aside; only namespace scope is read; static functions and those of unnamed namespaces are no
// definitions for other files).
//
// And it fails when a folder's services_used.h declares a function that no other file of that
// folder names, or declares one function twice: the header lists what the folder calls, nothing
// more.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool is_source(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".hpp";
}

// The first path component of the include on this line, with the included
// path; false when the line is no #include of a quoted or bracketed path.
bool included_folder(const std::string& line, std::string* folder, std::string* path) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return false;
    const char close = line[i] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return false;
    *path = line.substr(i + 1, end - i - 1);
    const std::size_t slash = path->find('/');
    if (slash == std::string::npos) return false;
    *folder = path->substr(0, slash);
    return true;
}

// The text with comments, string and character literals and preprocessor
// lines blanked (line breaks kept, so line numbers stay true).
std::string code_only(const std::string& text) {
    std::string out = text;
    std::size_t i = 0;
    bool line_start = true;
    while (i < out.size()) {
        const char c = out[i];
        if (line_start && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (line_start && c == '#') {  // a preprocessor line, with its continuations
            while (i < out.size() && out[i] != '\n') {
                if (out[i] == '\\' && i + 1 < out.size() && out[i + 1] == '\n') out[i++] = ' ';
                out[i++] = ' ';
            }
            continue;
        }
        line_start = c == '\n';
        if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
            out[i++] = ' ';
            out[i++] = ' ';
            while (i < out.size() && !(out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/')) {
                if (out[i] != '\n') out[i] = ' ';
                ++i;
            }
            for (int k = 0; k < 2 && i < out.size(); ++k) out[i++] = ' ';
        } else if (c == '"' || c == '\'') {
            // A digit separator (1'000) is no character literal.
            if (c == '\'' && i > 0 && std::isalnum(static_cast<unsigned char>(out[i - 1]))) {
                ++i;
                continue;
            }
            ++i;
            while (i < out.size() && out[i] != c && out[i] != '\n') {
                if (out[i] == '\\') out[i++] = ' ';
                if (i < out.size()) out[i++] = ' ';
            }
            if (i < out.size()) ++i;
        } else {
            ++i;
        }
    }
    return out;
}

bool is_ident(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One function named at namespace scope: declared (ending in ';') or
// defined (a body follows), with its line.
struct FunctionAt {
    std::string name;
    int line = 0;
    bool defined = false;
    bool local = false;  // static, or in an unnamed namespace
};

// The function a statement at namespace scope names, if it names one: the
// identifier before its first parenthesis, unqualified, not a keyword.
bool function_name(const std::string& statement, std::string* name) {
    std::size_t paren = std::string::npos;
    int angle = 0;
    for (std::size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (c == '=' || c == '[') return false;  // a variable, an array, a lambda
        if (c == '<') ++angle;
        if (c == '>') --angle;
        if (c == '(' && angle == 0) {
            paren = i;
            break;
        }
    }
    if (paren == std::string::npos) return false;
    std::size_t after = statement.find_first_not_of(" \t\n", paren + 1);
    if (after != std::string::npos &&
        (statement[after] == '*' || statement[after] == '&' || statement[after] == '^'))
        return false;  // a pointer to a function
    std::size_t end = paren;
    while (end > 0 && std::isspace(static_cast<unsigned char>(statement[end - 1]))) --end;
    std::size_t begin = end;
    while (begin > 0 && is_ident(statement[begin - 1])) --begin;
    if (begin == end || std::isdigit(static_cast<unsigned char>(statement[begin]))) return false;
    if (begin > 0 && statement[begin - 1] == ':') return false;  // a member or a qualified name
    *name = statement.substr(begin, end - begin);
    static const std::set<std::string> not_functions = {
        "if",      "while",    "for",      "switch",   "return",        "sizeof",
        "alignas", "decltype", "operator", "typedef",  "static_assert", "using",
        "alignof", "noexcept", "defined",  "template", "__attribute__"};
    if (not_functions.count(*name) || name->compare(0, 5, "TEST_") == 0 || *name == "TEST")
        return false;
    std::istringstream words(statement.substr(0, begin));
    std::string word;
    while (words >> word)
        if (word == "typedef" || word == "using" || word == "return" || word == "friend")
            return false;
    // A name in capitals alone is a macro.
    bool lower = false;
    for (char c : *name) lower = lower || std::islower(static_cast<unsigned char>(c));
    return lower;
}

// A statement that is a macro call alone, NAME(a, b, ...) with NAME in
// capitals: the arguments that look like function names (lower case with an
// underscore).
bool macro_arguments(const std::string& statement, std::vector<std::string>* arguments) {
    const std::size_t begin = statement.find_first_not_of(" \t\n");
    if (begin == std::string::npos || !std::isupper(static_cast<unsigned char>(statement[begin])))
        return false;
    std::size_t i = begin;
    while (i < statement.size() &&
           (std::isupper(static_cast<unsigned char>(statement[i])) ||
            std::isdigit(static_cast<unsigned char>(statement[i])) || statement[i] == '_'))
        ++i;
    if (i < statement.size() && is_ident(statement[i])) return false;
    i = statement.find_first_not_of(" \t\n", i);
    if (i == std::string::npos || statement[i] != '(') return false;
    std::string word;
    for (++i; i < statement.size(); ++i) {
        if (is_ident(statement[i])) {
            word += statement[i];
            continue;
        }
        if (word.find('_') != std::string::npos &&
            std::islower(static_cast<unsigned char>(word[0])))
            arguments->push_back(word);
        word.clear();
    }
    return true;
}

// Every identifier the code of a file names (comments, strings and the
// preprocessor set aside).
std::set<std::string> identifiers(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = code_only(buffer.str());
    std::set<std::string> out;
    std::string word;
    for (char c : code) {
        if (is_ident(c)) {
            word += c;
            continue;
        }
        if (!word.empty() && !std::isdigit(static_cast<unsigned char>(word[0]))) out.insert(word);
        word.clear();
    }
    if (!word.empty()) out.insert(word);
    return out;
}

// The functions a source file declares or defines at namespace scope.
std::vector<FunctionAt> scan_functions(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string code = code_only(buffer.str());
    std::vector<FunctionAt> found;
    // The scopes open now: true for a namespace (read), false for anything
    // else (a body, a class, an initializer: passed over); with whether the
    // namespace is unnamed.
    struct Scope {
        bool is_namespace;
        bool unnamed;
    };
    std::vector<Scope> scopes;
    int skip_depth = 0;  // braces open inside a passed-over scope
    std::string statement;
    int line = 1, statement_line = 1;
    int parens = 0;
    const auto in_unnamed = [&] {
        for (const Scope& s : scopes)
            if (s.unnamed) return true;
        return false;
    };
    for (char c : code) {
        if (c == '\n') ++line;
        if (skip_depth > 0) {
            if (c == '{') ++skip_depth;
            if (c == '}') --skip_depth;
            continue;
        }
        if (statement.find_first_not_of(" \t\n") == std::string::npos) statement_line = line;
        if (c == '(') ++parens;
        if (c == ')') --parens;
        if (c == ')' && parens == 0) {
            statement += c;
            std::vector<std::string> arguments;
            if (macro_arguments(statement, &arguments)) {
                // A macro that makes functions at namespace scope: the names
                // among its arguments count as defined here.
                for (const std::string& a : arguments)
                    found.push_back({a, statement_line, true, in_unnamed()});
                statement.clear();
            }
            continue;
        }
        if (c == ';' && parens == 0) {
            std::string name;
            if (function_name(statement, &name)) {
                const bool is_static =
                    (" " + statement + " ").find(" static ") != std::string::npos;
                found.push_back({name, statement_line, false, is_static || in_unnamed()});
            }
            statement.clear();
        } else if (c == '{' && parens == 0) {
            std::istringstream words(statement);
            std::string first, second;
            words >> first >> second;
            if (first == "namespace" || (first == "inline" && second == "namespace")) {
                scopes.push_back(
                    {true, statement.find_first_not_of(" \t\n", statement.find("namespace") + 9) ==
                               std::string::npos});
            } else if (first == "extern" && statement.find('(') == std::string::npos) {
                scopes.push_back({true, false});  // extern "C" { ... }
            } else {
                std::string name;
                if (function_name(statement, &name)) {
                    const bool is_static =
                        (" " + statement + " ").find(" static ") != std::string::npos;
                    found.push_back({name, statement_line, true, is_static || in_unnamed()});
                }
                skip_depth = 1;
            }
            statement.clear();
        } else if (c == '}' && parens == 0) {
            if (!scopes.empty()) scopes.pop_back();
            statement.clear();
        } else {
            statement += c;
        }
    }
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <source root> <floor> <floor> ... (lowest first)\n",
                     argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    std::map<std::string, int> floor_of;
    std::vector<std::string> folders;
    for (int a = 2; a < argc; ++a) {
        std::string floor = argv[a];
        std::size_t start = 0;
        while (start <= floor.size()) {
            const std::size_t comma = std::min(floor.find(',', start), floor.size());
            const std::string name = floor.substr(start, comma - start);
            if (!name.empty()) {
                floor_of[name] = a;
                folders.push_back(name);
            }
            start = comma + 1;
        }
    }

    int files = 0;
    int violations = 0;
    // Every function each file declares or defines, with the file's floor.
    struct FileFunctions {
        fs::path file;
        std::string folder;
        int floor;
        std::vector<FunctionAt> functions;
    };
    std::vector<FileFunctions> scanned;
    for (const std::string& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        std::vector<fs::path> sources;
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && is_source(entry.path())) sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        const int own = floor_of[folder];
        for (const fs::path& file : sources) {
            ++files;
            scanned.push_back({file, folder, own, scan_functions(file)});
            std::ifstream in(file);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                std::string target, path;
                if (!included_folder(line, &target, &path) || target == folder) continue;
                const auto it = floor_of.find(target);
                if (it == floor_of.end() || it->second < own) continue;
                ++violations;
                std::printf("%s:%d: %s/ includes \"%s\" of %s/, which is %s\n",
                            fs::relative(file, root).string().c_str(), number, folder.c_str(),
                            path.c_str(), target.c_str(),
                            it->second == own ? "beside it on the same floor" : "above it");
            }
        }
    }

    // The lowest floor that defines each function for other files.
    std::map<std::string, int> lowest_definition;
    for (const FileFunctions& f : scanned)
        for (const FunctionAt& fn : f.functions) {
            if (!fn.defined || fn.local) continue;
            const auto it = lowest_definition.find(fn.name);
            if (it == lowest_definition.end() || f.floor < it->second)
                lowest_definition[fn.name] = f.floor;
        }
    int upward_declarations = 0;
    for (const FileFunctions& f : scanned) {
        if (f.file.filename() == "services_used.h") {
            // Grouped by the floor that defines them, lowest first; nothing
            // that the folder's own floor or a lower one defines.
            int previous = 0;
            for (const FunctionAt& fn : f.functions) {
                if (fn.defined || fn.local) continue;
                const auto it = lowest_definition.find(fn.name);
                if (it == lowest_definition.end()) continue;
                const char* fault = nullptr;
                if (it->second <= f.floor)
                    fault =
                        "which its own floor or a lower one defines; declare it in a header of "
                        "the folder that defines it";
                else if (it->second < previous)
                    fault =
                        "out of its group: declarations stand grouped by the floor that "
                        "defines them, lowest first";
                previous = it->second;
                if (!fault) continue;
                ++upward_declarations;
                std::printf("%s:%d: %s, %s\n", fs::relative(f.file, root).string().c_str(), fn.line,
                            fn.name.c_str(), fault);
            }
            continue;
        }
        for (const FunctionAt& fn : f.functions) {
            if (fn.defined || fn.local) continue;
            const auto it = lowest_definition.find(fn.name);
            if (it == lowest_definition.end() || it->second <= f.floor) continue;
            ++upward_declarations;
            std::printf(
                "%s:%d: %s/ declares %s, which only a floor above it defines; "
                "declare it in %s/services_used.h\n",
                fs::relative(f.file, root).string().c_str(), fn.line, f.folder.c_str(),
                fn.name.c_str(), f.folder.c_str());
        }
    }
    violations += upward_declarations;

    // A services_used.h declares only what its folder calls, and each once.
    int unused_declarations = 0;
    for (const FileFunctions& f : scanned) {
        if (f.file.filename() != "services_used.h") continue;
        std::set<std::string> named;
        for (const FileFunctions& g : scanned)
            if (g.folder == f.folder && g.file != f.file) {
                const std::set<std::string> ids = identifiers(g.file);
                named.insert(ids.begin(), ids.end());
            }
        std::set<std::string> seen;
        for (const FunctionAt& fn : f.functions) {
            if (fn.defined || fn.local) continue;
            const char* fault = nullptr;
            if (!seen.insert(fn.name).second)
                fault = "declared a second time";
            else if (!named.count(fn.name))
                fault =
                    "which no other file of the folder calls; declare only what the folder uses";
            if (!fault) continue;
            ++unused_declarations;
            std::printf("%s:%d: %s, %s\n", fs::relative(f.file, root).string().c_str(), fn.line,
                        fn.name.c_str(), fault);
        }
    }
    violations += unused_declarations;

    if (files == 0) {
        std::printf("no source files found under %s\n", root.string().c_str());
        return 1;
    }
    if (violations > 0) {
        std::printf(
            "%d include(s) point up or sideways, %d function declaration(s) out of place, %d "
            "declared but not called; includes must point down and a call up the floors is "
            "declared in the lower folder's services_used.h, grouped by the floor that defines "
            "it, once, and only when the folder calls it\n",
            violations - upward_declarations - unused_declarations, upward_declarations,
            unused_declarations);
        return 1;
    }
    std::printf(
        "%d files: every include points down, every call up the floors is declared in its "
        "folder's services_used.h\n",
        files);
    return 0;
}
