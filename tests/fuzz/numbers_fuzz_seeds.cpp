// Writes the start corpus of the typed-number fuzz target into the folder
// given as the first argument: numbers, lengths and expressions as a user
// types them, each led by the byte that picks metric (0) or inch mode (1).
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    const struct {
        char mode;
        const char* text;
    } seeds[] = {
        {0, "12.5"},
        {0, "1,5"},
        {0, "-3E-2"},
        {0, "(2+3)*4/5-1"},
        {0, "SQRT(16)+SQR(9)"},
        {0, "600/3*(19+1.5E2)"},
        {1, "5' 3 1/2"},
        {1, "12\""},
        {1, "3'-4 3/8\""},
        {0, "Unit 12"},
    };
    int n = 0;
    for (const auto& s : seeds) {
        std::ofstream out(dir + "/seed" + std::to_string(n++), std::ios::binary);
        out.put(s.mode);
        out << s.text;
    }
    return 0;
}
