// The typographic text layer (see text_paint.h).
//
// Every face is laid out at one reference pixel size, its own units per em,
// without hinting, so that advances are the font's design advances and a
// text measured at any em size is the same text scaled: measuring and
// painting scale the reference layout by em size / reference size instead
// of asking the font for an integer pixel size near the em size.
#include "platform/text_paint.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextLayout>
#include <QTransform>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Line widths a face keeps: a text's width takes shaping it, and the same
// texts (a sheet's title block and caption, a view's labels) are laid out
// again in every paint. Past this many the widths start anew.
constexpr qsizetype kKeptWidths = 1024;

// Shaped lines a face keeps for painting, for the same reason; fewer, as a
// shaped line holds its glyphs.
constexpr qsizetype kKeptLayouts = 256;

// Whether a text holds a right-to-left character: the painter's drawText
// takes such a line's direction from the text itself, which a layout kept
// for left-to-right lines would not follow.
bool holds_right_to_left(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        switch (QChar::direction(c)) {
            case QChar::DirR:
            case QChar::DirAL:
            case QChar::DirRLE:
            case QChar::DirRLO:
            case QChar::DirRLI:
                return true;
            default:
                break;
        }
    }
    return false;
}

// One resolved face and style at its reference size.
struct Face {
    QFont font;                             // pixel size = ref
    QFontMetricsF metrics;                  // of `font`
    double ref = 2048.0;                    // reference pixel size: the font's units per em
    double ascent = 0.0;                    // cell ascent at ref
    double descent = 0.0;                   // at ref
    double leading = 0.0;                   // line gap at ref, never negative
    double typo_ascent = 0.0;               // typographic ascent at ref
    mutable QHash<QString, double> widths;  // advance of a line at ref
    mutable QHash<QString, std::shared_ptr<QTextLayout>> layouts;  // a line shaped at ref

    Face(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device) {}

    // A line of left-to-right text shaped in this face, unwrapped, on one
    // line whose top is at 0: as the painter's drawText shapes such a line.
    const QTextLayout& layout(const QString& text) const {
        if (const auto it = layouts.constFind(text); it != layouts.constEnd()) return *it.value();
        if (layouts.size() >= kKeptLayouts) layouts.clear();
        auto shaped = std::make_shared<QTextLayout>(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(Qt::LeftToRight);
        shaped->setTextOption(option);
        shaped->setCacheEnabled(true);
        shaped->beginLayout();
        QTextLine line = shaped->createLine();
        if (line.isValid()) line.setPosition(QPointF(0.0, 0.0));
        shaped->endLayout();
        return *layouts.insert(text, std::move(shaped)).value();
    }

    // The advance of a line of text at the reference size.
    double width(const QString& text) const {
        if (text.isEmpty()) return 0.0;
        if (const auto it = widths.constFind(text); it != widths.constEnd()) return it.value();
        if (widths.size() >= kKeptWidths) widths.clear();
        const double w = metrics.horizontalAdvance(text);
        widths.insert(text, w);
        return w;
    }
};

// The measuring surface and the faces resolved on it.
struct Surface {
    QImage image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    std::vector<std::unique_ptr<Face>> owned;
    std::unordered_map<std::string, const Face*> by_name;           // style digit + face name
    const Face* generic[4] = {nullptr, nullptr, nullptr, nullptr};  // by style
    std::string last_key;
    const Face* last = nullptr;
    int status = 0;
};

Surface* g_surface = nullptr;
bool g_post_routine = false;

// Fonts come from the GUI application's font database; touching them
// without one ends the process.
bool fonts_available() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

Surface* surface() {
    if (g_surface == nullptr && platform_text_surface_create() != 0) return nullptr;
    return g_surface;
}

int be16(const QByteArray& table, int offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(table.constData()) + offset;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

QFont request(const QString& family, int style) {
    QFont f(family);
    f.setStyleHint(QFont::SansSerif);
    f.setBold((style & 1) != 0);
    f.setItalic((style & 2) != 0);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// A face that exists at its reference size, with its metrics there.
const Face* make_face(Surface* s, QFont f, const QRawFont& probe) {
    const int upem = probe.unitsPerEm() > 0 ? static_cast<int>(probe.unitsPerEm()) : 2048;
    f.setPixelSize(upem);
    auto face = std::make_unique<Face>(f, &s->image);
    face->ref = upem;
    QRawFont raw = QRawFont::fromFont(f);
    raw.setPixelSize(upem);  // metrics in font units
    face->ascent = raw.ascent();
    face->descent = raw.descent();
    face->leading = std::max(0.0, static_cast<double>(raw.leading()));
    face->typo_ascent = face->ascent;
    // The typographic ascent is the OS/2 table's; a font without one (or
    // with a zero there) uses its cell ascent.
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() >= 70 && be16(os2, 68) > 0) face->typo_ascent = be16(os2, 68);
    s->owned.push_back(std::move(face));
    return s->owned.back().get();
}

const Face* generic_face(Surface* s, int style) {
    if (s->generic[style] == nullptr) {
        const QFont f = request(QStringLiteral("sans-serif"), style);
        s->generic[style] = make_face(s, f, QRawFont::fromFont(f));
    }
    return s->generic[style];
}

// The face for a name and style, resolved once and kept on the surface.
const Face* resolve(const char* name, int style) {
    Surface* s = surface();
    if (s == nullptr) return nullptr;
    style &= 3;
    std::string key(1, static_cast<char>('0' + style));
    key += name != nullptr ? name : "";
    if (s->last != nullptr && key == s->last_key) return s->last;
    const Face* face = nullptr;
    if (auto it = s->by_name.find(key); it != s->by_name.end()) {
        face = it->second;
    } else {
        const QString family = QString::fromUtf8(name != nullptr ? name : "").trimmed();
        face = generic_face(s, style);
        if (!family.isEmpty()) {
            const QFont f = request(family, style);
            const QRawFont probe = QRawFont::fromFont(f);
            // A name the database lacks and fontconfig does not alias to a
            // face of its own ends in the default face: the generic
            // sans-serif face is taken then, so every unknown name is alike.
            const bool known = QFontDatabase::hasFamily(family) ||
                               QFontInfo(f).family() != QFontInfo(face->font).family();
            if (probe.isValid() && known) face = make_face(s, f, probe);
        }
        s->by_name.emplace(key, face);
    }
    s->last_key = std::move(key);
    s->last = face;
    return face;
}

// One laid-out line in the face's reference units (y down).
struct Line {
    QString text;
    double x;
    double baseline;
    double width;
};

// Splits at line feeds (a carriage return before one is dropped).
std::vector<QString> paragraphs(const char* text) {
    std::vector<QString> out;
    const char* p = text;
    for (;;) {
        const char* end = std::strchr(p, '\n');
        const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        std::size_t keep = n;
        if (end != nullptr && keep > 0 && p[keep - 1] == '\r') --keep;
        out.push_back(QString::fromUtf8(p, static_cast<qsizetype>(keep)));
        if (end == nullptr) break;
        p = end + 1;
    }
    return out;
}

// Breaks a paragraph at words to fit `width` (reference units).
void wrap(const Face& face, const QString& paragraph, double width, std::vector<Line>* lines) {
    if (paragraph.isEmpty()) {
        lines->push_back({QString(), 0.0, 0.0, 0.0});
        return;
    }
    QTextLayout layout(paragraph, face.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = paragraph.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace()) part.chop(1);
        lines->push_back({part, 0.0, 0.0, 0.0});
    }
    layout.endLayout();
}

// Lays the text out in the rectangle (reference units); the box of the
// lines (x, y, width, height).
void lay_out(const Face& face, const char* text, const PlatformTextFormat& format,
             const double rect[4], std::vector<Line>* lines, double box[4]) {
    lines->clear();
    const double wrap_width = rect[2] > 0.0 ? rect[2] : 0.0;
    for (const QString& paragraph : paragraphs(text)) {
        if (wrap_width > 0.0)
            wrap(face, paragraph, wrap_width, lines);
        else
            lines->push_back({paragraph, 0.0, 0.0, 0.0});
    }
    const double cell = face.ascent + face.descent;
    const double n = static_cast<double>(lines->size());
    const double height = n * cell + (n - 1.0) * face.leading;
    double y = rect[1];
    if (format.line_align == kTextAlignCenter) y += (rect[3] - height) / 2.0;
    if (format.line_align == kTextAlignFar) y += rect[3] - height;
    double left = 0.0, right = 0.0;
    bool first = true;
    for (Line& line : *lines) {
        line.width = face.width(line.text);
        line.x = rect[0];
        if (format.align == kTextAlignCenter) line.x += (wrap_width - line.width) / 2.0;
        if (format.align == kTextAlignFar) line.x += wrap_width - line.width;
        line.baseline = y + face.ascent;
        y += cell + face.leading;
        left = first ? line.x : std::min(left, line.x);
        right = first ? line.x + line.width : std::max(right, line.x + line.width);
        first = false;
    }
    box[0] = left;
    box[1] = rect[1];
    if (format.line_align == kTextAlignCenter) box[1] += (rect[3] - height) / 2.0;
    if (format.line_align == kTextAlignFar) box[1] += rect[3] - height;
    box[2] = right - left;
    box[3] = height;
}

}  // namespace

// ---- fonts ---------------------------------------------------------------------------

int platform_font_outline_metrics(const char* face_name, int bold, int italic,
                                  PlatformFontMetrics* out) {
    *out = PlatformFontMetrics{};
    const Face* face = resolve(face_name, (bold != 0 ? 1 : 0) | (italic != 0 ? 2 : 0));
    if (face == nullptr) return -1;
    // Which value of the face feeds each field (all in font units at a pixel
    // size of the units per em, divided by it):
    //   cell_ascent   QRawFont::ascent()           (the cell ascent, internal leading included)
    //   ascent        the OS/2 table's typographic ascender (QRawFont::fontTable("OS/2")),
    //                 QRawFont::ascent() without one
    //   descent       QRawFont::descent()
    //   average_width QRawFont::averageCharWidth()
    //   line_spacing  QRawFont::ascent() + descent() + leading() (the hhea line spacing)
    QRawFont raw = QRawFont::fromFont(face->font);
    raw.setPixelSize(face->ref);
    const double em = face->ref;
    out->cell_ascent = face->ascent / em;
    out->ascent = face->typo_ascent / em;
    out->descent = face->descent / em;
    out->average_width = raw.averageCharWidth() / em;
    out->line_spacing = (face->ascent + face->descent + face->leading) / em;
    return 0;
}

PlatformFont platform_font_make(const char* face, double em_size, int style) {
    return PlatformFont{resolve(face, style), em_size};
}

// ---- the measuring surface -------------------------------------------------------------

int platform_text_surface_create() {
    if (!fonts_available()) return -1;
    if (g_surface != nullptr) return 0;
    g_surface = new Surface;
    g_surface->image.fill(Qt::transparent);
    if (g_surface->painter.begin(&g_surface->image)) {
        g_surface->painter.setRenderHint(QPainter::Antialiasing, true);
        g_surface->painter.setRenderHint(QPainter::TextAntialiasing, true);
        g_surface->painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        g_surface->status = -1;
    }
    // Fonts must go before the application's font database does.
    if (!g_post_routine) {
        qAddPostRoutine(platform_text_surface_free);
        g_post_routine = true;
    }
    return 0;
}

void platform_text_surface_free() {
    if (g_surface == nullptr) return;
    if (g_surface->painter.isActive()) g_surface->painter.end();
    delete g_surface;
    g_surface = nullptr;
}

// ---- layout ------------------------------------------------------------------------------

PlatformTextFormat platform_text_format_typographic() {
    return PlatformTextFormat{kTextAlignNear, kTextAlignNear, 1};
}

int platform_text_measure(const PlatformFont& font, const char* text,
                          const PlatformTextFormat& format, const double layout[4], double box[4]) {
    box[0] = box[1] = box[2] = box[3] = 0.0;
    const auto* face = static_cast<const Face*>(font.face);
    if (face == nullptr || text == nullptr || g_surface == nullptr) return -1;
    const double k = font.em_size / face->ref;
    if (!(k > 0.0)) return -1;
    const double rect[4] = {layout[0] / k, layout[1] / k, layout[2] / k, layout[3] / k};
    thread_local std::vector<Line> lines;
    double b[4];
    lay_out(*face, text, format, rect, &lines, b);
    for (int i = 0; i < 4; ++i) box[i] = b[i] * k;
    return 0;
}

int platform_text_draw(QPainter* painter, const double transform[6], const PlatformFont& font,
                       const char* text, const PlatformTextFormat& format, const double layout[4],
                       const unsigned char rgb[3]) {
    const auto* face = static_cast<const Face*>(font.face);
    if (painter == nullptr || face == nullptr || text == nullptr) return -1;
    if (!painter->isActive()) {
        if (g_surface != nullptr) g_surface->status = -1;
        return -1;
    }
    const double k = font.em_size / face->ref;
    if (!(k > 0.0)) return 0;
    const double rect[4] = {layout[0] / k, layout[1] / k, layout[2] / k, layout[3] / k};
    std::vector<Line> lines;
    double box[4];
    lay_out(*face, text, format, rect, &lines, box);
    painter->save();
    painter->setTransform(QTransform(transform[0], transform[1], transform[2], transform[3],
                                     transform[4], transform[5]),
                          true);
    painter->scale(k, k);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(face->font);
    painter->setPen(QColor(rgb[0], rgb[1], rgb[2]));
    // Shaping a line costs more than drawing its glyphs, and a sheet's
    // texts come again in every paint: each line is shaped once.
    for (const Line& line : lines) {
        if (line.text.isEmpty()) continue;
        if (holds_right_to_left(line.text)) {
            painter->drawText(QPointF(line.x, line.baseline), line.text);
            continue;
        }
        const QTextLayout& shaped = face->layout(line.text);
        // A line separator inside the text would end the shaped line
        // early; such a text is drawn as it stands.
        if (shaped.lineCount() != 1 || shaped.lineAt(0).textLength() != line.text.size()) {
            painter->drawText(QPointF(line.x, line.baseline), line.text);
            continue;
        }
        shaped.draw(painter, QPointF(line.x, line.baseline - shaped.lineAt(0).ascent()));
    }
    painter->restore();
    return 0;
}
