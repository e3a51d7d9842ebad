// Draws the viewer's icons: simple shapes on a 64-unit grid, scaled to each
// size, written as PNG files "<name>_<size>.png" into the given folder; and
// the two logos of the toolbar, "logo_42080.png" (170 x 46 pixels) and
// "logo_42081.png" (213 x 46), whose drawing keeps 5 pixels free above and
// below so that a toolbar lower than the logo still shows all of it.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QFont>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>

namespace {

const QColor kInk(40, 48, 64);
const QColor kBlue(48, 112, 200);
const QColor kOrange(232, 140, 40);
const QColor kPaper(248, 248, 240);
const QColor kGreen(60, 160, 90);

QPen ink(double width) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A folder with a sheet coming out of it.
void open_project(QPainter& p) {
    p.setPen(ink(2.5));
    p.setBrush(kOrange);
    p.drawRect(QRectF(6, 20, 52, 36));
    p.setBrush(kPaper);
    p.drawRect(QRectF(16, 8, 32, 30));
    p.setBrush(kOrange.lighter(120));
    QPainterPath flap;
    flap.moveTo(6, 56);
    flap.lineTo(14, 30);
    flap.lineTo(62, 30);
    flap.lineTo(58, 56);
    flap.closeSubpath();
    p.drawPath(flap);
}

// Three stacked sheets.
void layers(QPainter& p) {
    p.setPen(ink(2.5));
    const QColor fill[3] = {kBlue.lighter(150), kBlue.lighter(120), kBlue};
    for (int i = 0; i < 3; ++i) {
        QPainterPath sheet;
        const double y = 14 + 14 * i;
        sheet.moveTo(32, y);
        sheet.lineTo(60, y + 10);
        sheet.lineTo(32, y + 20);
        sheet.lineTo(4, y + 10);
        sheet.closeSubpath();
        p.setBrush(fill[i]);
        p.drawPath(sheet);
    }
}

// A line between two points with end ticks.
void measure_distance(QPainter& p) {
    p.setPen(ink(3));
    p.drawLine(QPointF(8, 32), QPointF(56, 32));
    p.drawLine(QPointF(8, 20), QPointF(8, 44));
    p.drawLine(QPointF(56, 20), QPointF(56, 44));
    p.setBrush(kOrange);
    p.drawEllipse(QPointF(8, 32), 5, 5);
    p.drawEllipse(QPointF(56, 32), 5, 5);
}

// A circle with its radius drawn.
void measure_radius(QPainter& p) {
    p.setPen(ink(3));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(32, 32), 26, 26);
    p.setPen(QPen(kOrange, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 32), QPointF(50, 14));
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(32, 32), 4, 4);
}

// A cube seen from above and the side.
void reset_view(QPainter& p) {
    p.setPen(ink(2.5));
    QPainterPath top, left, right;
    top.moveTo(32, 6);
    top.lineTo(58, 18);
    top.lineTo(32, 30);
    top.lineTo(6, 18);
    top.closeSubpath();
    left.moveTo(6, 18);
    left.lineTo(32, 30);
    left.lineTo(32, 58);
    left.lineTo(6, 46);
    left.closeSubpath();
    right.moveTo(58, 18);
    right.lineTo(32, 30);
    right.lineTo(32, 58);
    right.lineTo(58, 46);
    right.closeSubpath();
    p.setBrush(kBlue.lighter(160));
    p.drawPath(top);
    p.setBrush(kBlue.lighter(120));
    p.drawPath(left);
    p.setBrush(kBlue);
    p.drawPath(right);
}

// A round badge with an "i" made of a dot and a bar.
void about(QPainter& p) {
    p.setPen(ink(2.5));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setPen(Qt::NoPen);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(32, 18), 5, 5);
    p.drawRoundedRect(QRectF(27, 27, 10, 24), 3, 3);
}

// A sheet with a drawing frame and a small view on it.
void plot_view(QPainter& p) {
    p.setPen(ink(2.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(6, 10, 52, 44));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(12, 16, 40, 32));
    p.setBrush(kGreen);
    p.drawRect(QRectF(18, 22, 16, 14));
    p.drawLine(QPointF(38, 42), QPointF(48, 42));
}

// A box with a shaded side: the 3D model.
void model_view(QPainter& p) {
    p.setPen(ink(2.5));
    p.setBrush(kOrange.lighter(130));
    p.drawRect(QRectF(8, 20, 34, 34));
    QPainterPath top, side;
    top.moveTo(8, 20);
    top.lineTo(22, 8);
    top.lineTo(56, 8);
    top.lineTo(42, 20);
    top.closeSubpath();
    side.moveTo(42, 20);
    side.lineTo(56, 8);
    side.lineTo(56, 42);
    side.lineTo(42, 54);
    side.closeSubpath();
    p.setBrush(kOrange.lighter(160));
    p.drawPath(top);
    p.setBrush(kOrange);
    p.drawPath(side);
}

// The program: a blue tile with a white box outline.
void application(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setPen(QPen(kPaper, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(14, 24, 26, 26));
    p.drawLine(QPointF(14, 24), QPointF(24, 14));
    p.drawLine(QPointF(40, 24), QPointF(50, 14));
    p.drawLine(QPointF(40, 50), QPointF(50, 40));
    p.drawLine(QPointF(24, 14), QPointF(50, 14));
    p.drawLine(QPointF(50, 14), QPointF(50, 40));
}

struct Icon {
    const char* name;
    void (*draw)(QPainter&);
};

const Icon kIcons[] = {
    {"open_project", open_project},
    {"layers", layers},
    {"measure_distance", measure_distance},
    {"measure_radius", measure_radius},
    {"reset_view", reset_view},
    {"about", about},
    {"plot_view", plot_view},
    {"model_view", model_view},
    {"application", application},
};

// The logo: the program's tile and its name, on a transparent ground.
QImage logo(int width) {
    const int height = 46;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The tile: 36 pixels, the application icon's drawing.
    p.save();
    p.translate(width - 36 - 4, 5);
    p.scale(36 / 64.0, 36 / 64.0);
    application(p);
    p.restore();
    // The name, right-aligned before the tile.
    const QRectF text(0, 5, width - 36 - 10, 36);
    QFont bold("DejaVu Sans");
    bold.setBold(true);
    bold.setPixelSize(width > 180 ? 22 : 18);
    p.setFont(bold);
    p.setPen(kInk);
    p.drawText(text.adjusted(0, 0, 0, -12), Qt::AlignRight | Qt::AlignVCenter, "KAVRO");
    QFont light("DejaVu Sans");
    light.setPixelSize(width > 180 ? 12 : 10);
    p.setFont(light);
    p.setPen(kBlue);
    p.drawText(text.adjusted(0, 24, 0, 0), Qt::AlignRight | Qt::AlignVCenter, "Viewer");
    p.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv_make_icons <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const Icon& icon : kIcons) {
        for (int size : {16, 32, 64}) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(size / 64.0, size / 64.0);
            icon.draw(p);
            p.end();
            const std::string path = folder + "/" + icon.name + "_" + std::to_string(size) + ".png";
            if (!image.save(QString::fromStdString(path), "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    for (const auto& [id, width] : {std::pair{42080, 170}, std::pair{42081, 213}}) {
        const std::string path = folder + "/logo_" + std::to_string(id) + ".png";
        if (!logo(width).save(QString::fromStdString(path), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
