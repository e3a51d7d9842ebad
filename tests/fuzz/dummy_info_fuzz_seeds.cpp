// Writes the start corpus of the placeholder-replacement fuzz target into
// the folder given as the first argument: ".dma" files in the layout the
// reader takes (a caption, the placement mode, the candidate projects),
// each led by the byte of the entry the user picks.
#include <fstream>
#include <string>

namespace {

void seed(const std::string& dir, const std::string& name, int answer, const std::string& text) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.put(static_cast<char>(answer));
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    seed(dir, "first", 0, "Base cabinets\n2\nC:\\Kavro\\Parts\\base_600.kvo\n/home/user/b.kvo\n");
    seed(dir, "second_crlf", 1,
         "  Wall units  \r\n0\r\n\r\nC:\\Kavro\\wall_300.kvo\r\nC:\\Kavro\\wall_600.kvo\r\n");
    seed(dir, "no_element", 3, "Fronts\n5\nfront_a.kvo\n");
    seed(dir, "select_file", 2, "Handles\n1\nhandle.kvo\n");
    seed(dir, "cancel", 255, "Doors\n4\ndoor.kvo\n");
    seed(dir, "bad_mode", 0, "Shelves\n9\nshelf.kvo\n");
    std::string many = "Many\n3\n";
    for (int k = 0; k < 40; ++k)
        many += "/projects/candidate_with_a_rather_long_name_" + std::to_string(k) + ".kvo\n";
    seed(dir, "many", 33, many);
    return 0;
}
