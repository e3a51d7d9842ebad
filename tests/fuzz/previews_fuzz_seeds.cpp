// Writes the start corpus of the project-preview fuzz target into the
// folder given as the first argument: projects written by our own writer
// with no preview, one preview and previews of several sides.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/document.h"
#include "projectfile/project_writer.h"
#include "tools/make_sample/kitchen_model.h"

namespace {

std::string png_of(int side, const QColor& colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

int write(const std::string& path, const std::vector<int>& sides) {
    auto* doc = new Document{};
    kitchen::add_board(doc, 0, 0, 0, 600, 19, 720, 1);
    int slot = 0;
    for (int side : sides) {
        const std::string png = png_of(side, QColor(40 * slot, 200, 90));
        ProjectThumbnail& t = doc->thumbnails[slot++];
        t.png = static_cast<uint8_t*>(std::malloc(png.size()));
        std::memcpy(t.png, png.data(), png.size());
        t.png_bytes = static_cast<int32_t>(png.size());
        t.width = t.height = side;
    }
    const int rc = projfile_write_project_body(doc, path.c_str());
    doc_clear(doc);
    delete doc;
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string dir = argv[1];
    int status = 0;
    status |= write(dir + "/none.kvo", {});
    status |= write(dir + "/one.kvo", {16});
    status |= write(dir + "/several.kvo", {8, 16, 32});
    return status;
}
