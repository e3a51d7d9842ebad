// The owner-drawn layer, line-type and pen combo boxes (declared in
// plot/services_used.h, since the plot dialogs below this floor use them
// too). Each item is drawn into an image of its own size and copied onto the
// list or the combo's field; a delegate paints the list items, paintEvent the
// field. The command square is a push button painted by the style at the
// start of every list item; the list's mouse events decide whether it is
// hot and pushed.
#include "dialogs/owner_drawn_combos.h"
#include "plot/services_used.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/colour.h"
#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/line_types.h"
#include "model/pens.h"
#include "platform/pattern_brush_qt.h"
#include "platform/text_draw.h"

namespace {

// Pen combos list pens 1 to 20; select_pen maps any other number to the first item.
constexpr int kPenEntries = 20;
constexpr int kPenTextId = 59;  // "Pen %d"

// Paints the list items through the combo's DrawItem.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // Parented to the combo, so the delegate is deleted with it.
    OwnerDrawDelegate(CCommandCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Translates the view's item state into the kOds flags DrawItem expects. option.rect is
        // passed both as the target and as the item's place in the list, so the hot test uses the
        // item as the view lays it out.
        unsigned state = 0;
        if (option.state & QStyle::State_Selected) state |= kOdsSelected;
        if (!(option.state & QStyle::State_Enabled)) state |= kOdsDisabled;
        if (option.state & QStyle::State_HasFocus) state |= kOdsFocus;
        combo_->DrawItem(painter, option.rect, index.row(), state, option.rect);
    }

private:
    CCommandCombo* combo_;
};

QString pen_text(int pen) {
    char buffer[64];
    // The resource text is used as the printf format with the pen number; anything beyond 63 bytes
    // is cut by snprintf.
    std::snprintf(buffer, sizeof buffer, string_load_resource(kPenTextId, nullptr, 0), pen);
    return QString::fromUtf8(buffer);
}

void draw_text(QPainter* painter, const QString& text, const QRect& rect, unsigned format) {
    // TextRect takes exclusive right and bottom edges while QRect's are inclusive, hence the + 1.
    // A 10-pixel-wide rect at x 0 has right() 9 and becomes right 10.
    TextRect r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    string_draw_text(painter, text.toUtf8().constData(), 0, &r, format);
}

double lightness_of(double r, double g, double b) {
    double h = 0, s = 0, l = 0;
    color_rgb_to_hsl(&h, &s, &l, r, g, b);
    return l;
}

// A colour of 0..1 components times 255, cut to integers.
QColor truncated(double r, double g, double b) {
    // Truncating differs from rounded() at halves: a component of 0.5 gives 127 here but 128
    // there, because 127.5 rounds up.
    const auto c = [](double v) { return static_cast<int>(std::clamp(v, 0.0, 1.0) * 255.0); };
    return QColor(c(r), c(g), c(b));
}

QColor rounded(double r, double g, double b) {
    const uint32_t ref = dlg_colorref_from_rgb(r, g, b);
    // Unpacks the low byte as red, the next as green and the third as blue, the order
    // dlg_colorref_from_rgb packs them in.
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

}  // namespace

uint32_t dlg_colorref_from_rgb(double red, double green, double blue) {
    const auto c = [](double v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
    };
    // Each component is clamped to 0..1, scaled to 255 and rounded. Red goes in the low byte, so
    // (1, 0, 0) gives 0xFF and (0, 0, 1) gives 0xFF0000.
    return c(red) | c(green) << 8 | c(blue) << 16;
}

// =============================================================================
// The list with its command squares
// =============================================================================

void CCommandListBox::attach(QComboBox* combo) {
    combo_ = combo;
    view_ = combo->view();
    // Mouse tracking on both the view and its viewport delivers moves without a pressed button,
    // which the hot square needs. The filter watches the viewport, whose coordinates cursor_
    // holds.
    view_->setMouseTracking(true);
    view_->viewport()->setMouseTracking(true);
    view_->viewport()->installEventFilter(this);
}

// The square starts at the item's left edge and is as wide as the item is high. x is half-open and
// y includes bottom(). For an item at (0, 20) of size 200 × 18, the square covers x 0 to 17 and y
// 20 to 37. Returns 0 for an index out of range or an item without a visible rect.
int CCommandListBox::cursor_in_item_square(int index) const {
    if (!view_ || !combo_ || index < 0 || index >= combo_->count()) return 0;
    const QRect item = view_->visualRect(combo_->model()->index(index, combo_->modelColumn()));
    if (!item.isValid()) return 0;
    return cursor_.y() >= item.top() && cursor_.y() <= item.bottom() &&
                   cursor_.x() >= item.left() && cursor_.x() < item.left() + item.height()
               ? 1
               : 0;
}

bool CCommandListBox::draw_item_square(QPainter* painter, QRect* rect, int index,
                                       const QRect& item_in_list) {
    // The square takes the left end of *rect and is as wide as rect is high. Moving rect's left
    // edge past it afterwards leaves the rest for the item's content.
    const QRect square(rect->left(), rect->top(), rect->height(), rect->height());
    bool hot = false;
    // A valid item_in_list already gives the item's place in the viewport. Without it, such as for
    // images drawn by render_item, the place is looked up through the index.
    if (item_in_list.isValid())
        hot = cursor_.y() >= item_in_list.top() && cursor_.y() <= item_in_list.bottom() &&
              cursor_.x() >= item_in_list.left() &&
              cursor_.x() < item_in_list.left() + item_in_list.height();
    else
        hot = cursor_in_item_square(index) != 0;
    QStyleOptionButton option;
    option.rect = square;
    option.state = QStyle::State_Enabled;
    if (hot) option.state |= QStyle::State_MouseOver;
    // The square is drawn pushed only while it is hot and the left button is held.
    option.state |= hot && left_down_ ? QStyle::State_Sunken : QStyle::State_Raised;
    if (combo_) option.palette = combo_->palette();
    QStyle* style = combo_ ? combo_->style() : QApplication::style();
    painter->save();
    style->drawControl(QStyle::CE_PushButton, &option, painter, combo_);
    if (hot) {
        const QColor text = option.palette.color(QPalette::ButtonText);
        painter->setPen(QPen(text, 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(square.adjusted(0, 0, -1, -1));
    }
    painter->restore();
    rect->setLeft(square.right() + 1);
    return hot;
}

bool CCommandListBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The item under the old cursor is taken before cursor_ is overwritten. Otherwise the
            // item the cursor left would keep its hot square painted.
            const QModelIndex before = view_->indexAt(cursor_);
            cursor_ = mouse->position().toPoint();
            left_down_ = (mouse->buttons() & Qt::LeftButton) != 0;
            // The square follows the cursor: the items it left and entered repaint.
            const QModelIndex now = view_->indexAt(cursor_);
            if (before.isValid()) view_->viewport()->update(view_->visualRect(before));
            if (now.isValid()) view_->viewport()->update(view_->visualRect(now));
            break;
        }
        default:
            break;
    }
    // Events are only observed, not consumed, so the view still selects and closes as usual.
    return QObject::eventFilter(watched, event);
}

// =============================================================================
// Shared drawing
// =============================================================================

CCommandCombo::CCommandCombo(QWidget* parent) : QComboBox(parent) {
    // The combo's view already exists once QComboBox is constructed, so the list can attach to it
    // here.
    list_.attach(this);
    setItemDelegate(new OwnerDrawDelegate(this));
}

CCommandCombo::~CCommandCombo() = default;

// Combos without the command square never report the cursor inside one.
int CCommandCombo::cursor_in_item_square(int index) const {
    return command_square_ ? list_.cursor_in_item_square(index) : 0;
}

QImage CCommandCombo::render_item(int index, QSize size, unsigned state,
                                  const QRect& item_in_list) {
    // A negative index or an empty size gives a null image.
    if (index < 0 || size.isEmpty()) return QImage();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawItem(&painter, QRect(QPoint(0, 0), size), index, state, item_in_list);
    return image;
}

void CCommandCombo::DrawItem(QPainter* painter, const QRect& rect, int index, unsigned state,
                             const QRect& item_in_list) {
    if (index < 0 || rect.isEmpty()) return;
    const QPalette& pal = palette();
    QColor back = pal.color(QPalette::Active, QPalette::Base);
    QColor text = pal.color(QPalette::Active, QPalette::Text);
    // Disabled colours take precedence over selection. Selection is highlighted only in the list,
    // never in the combo's field.
    if (state & kOdsDisabled) {
        back = pal.color(QPalette::Active, QPalette::Button);
        text = pal.color(QPalette::Disabled, QPalette::Text);
    } else if ((state & kOdsSelected) && !(state & kOdsComboBoxEdit)) {
        back = pal.color(QPalette::Active, QPalette::Highlight);
        text = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    // A combo that fills with the window colour keeps the base background even for selected items.
    // The selection is then shown by the dotted frame below.
    if (fills_window_colour()) back = pal.color(QPalette::Active, QPalette::Base);

    // The item goes into an image of its size first, then onto the target.
    QImage image(rect.size(), QImage::Format_ARGB32);
    image.fill(back);
    QPainter p(&image);
    p.setFont(font());
    QRect r(QPoint(0, 0), rect.size());
    bool hot = false;
    // The square is drawn only for list items, not for the combo's field. After drawing it, r is
    // the content area to the right of the square.
    if (command_square_ && !(state & kOdsComboBoxEdit)) {
        QRect in_list = item_in_list;
        hot = list_.draw_item_square(&p, &r, index, in_list);
    }
    p.fillRect(r, back);
    draw_content(&p, r, index, state, text);
    const bool focus = (state & kOdsFocus) && !(state & kOdsNoFocusRect);
    // A hot item gets no dotted frame, because its square already carries one. Otherwise the frame
    // marks the focus, unless kOdsNoFocusRect is set, or marks the selection of a window-coloured
    // list item.
    if (!hot && (focus || (fills_window_colour() && (state & kOdsSelected) &&
                           !(state & kOdsComboBoxEdit)))) {
        p.setPen(QPen(pal.color(QPalette::Active, QPalette::Text), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    p.end();
    painter->drawImage(rect.topLeft(), image);
}

void CCommandCombo::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the frame and arrow without text or icon, then DrawItem paints the current
    // item into the edit field. With no current item (index -1), DrawItem draws nothing and the
    // field stays empty.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    unsigned state = kOdsComboBoxEdit;
    if (!isEnabled()) state |= kOdsDisabled;
    DrawItem(&painter, field, currentIndex(), state, QRect());
}

// =============================================================================
// Layers
// =============================================================================

CLayerComboBox::CLayerComboBox(int command_square, QWidget* parent) : CCommandCombo(parent) {
    command_square_ = command_square;
}

void CLayerComboBox::draw_content(QPainter* painter, const QRect& rect, int index, unsigned,
                                  const QColor& text) {
    painter->setPen(text);
    draw_text(painter, itemText(index), rect.adjusted(text_indent_ + 1, 0, 0, 0),
              DT_VCENTER | DT_SINGLELINE);
}

// =============================================================================
// Line types
// =============================================================================

CLinetypeCombo::CLinetypeCombo(int command_square, QWidget* parent) : CCommandCombo(parent) {
    command_square_ = command_square;
}

CLinetypeCombo::~CLinetypeCombo() {
    clear();
}

void CLinetypeCombo::fill() {
    clear();
    // Line type t is item t - 1, with t as its data. selected_linetype maps back by adding 1 and
    // gives 1 when nothing is selected.
    for (int t = 1; t <= doc_linetype_count(); ++t) addItem(QString::number(t), t);
}

int CLinetypeCombo::selected_linetype() const {
    return currentIndex() < 0 ? 1 : currentIndex() + 1;
}

void CLinetypeCombo::select_linetype(int n) {
    // A number outside 1 to the document's line type count selects the first item.
    setCurrentIndex(n >= 1 && n <= doc_linetype_count() ? n - 1 : 0);
}

void CLinetypeCombo::draw_content(QPainter* painter, const QRect& rect, int index, unsigned,
                                  const QColor& text) {
    // The indent is measured once, as the width of two spaces in the combo's font, at the first
    // draw that finds it 0.
    if (text_indent_ == 0)
        text_indent_ = QFontMetrics(font()).horizontalAdvance(QStringLiteral("  "));
    // A null brush draws nothing. Otherwise the line type is drawn as a 2-pixel bar, vertically
    // centred (an 18-pixel item puts it at top + 8), in the text colour. The brush origin sits at
    // the bar's left end so the pattern starts there. The brush is freed after use.
    PatternBrush* brush = linetype_pattern_brush(index + 1, logicalDpiX(), 2);
    if (!brush) return;
    const int left = rect.left() + text_indent_ + 1;
    const int right = rect.left() + rect.width() - text_indent_ - 1;
    const int top = rect.top() + (rect.height() - 2) / 2;
    if (right > left) {
        QBrush bar = brush->brush;
        bar.setColor(text);
        painter->save();
        painter->setBrushOrigin(left, top);
        painter->fillRect(QRect(left, top, right - left, 2), bar);
        painter->restore();
    }
    platform_pattern_brush_free(brush);
}

// =============================================================================
// Pens
// =============================================================================

CPenComboBox_kvd::CPenComboBox_kvd(QWidget* parent) : CCommandCombo(parent) {}

void CPenComboBox_kvd::set_label_mode(int mode) {
    label_mode_ = mode;
    // Mode 1 sets a single space, mode 2 a "%d" format, and every other mode the "Pen %d" resource
    // text.
    if (mode == 1)
        label_text_ = QStringLiteral(" ");
    else if (mode == 2)
        label_text_ = QStringLiteral("%d");
    else
        label_text_ = QString::fromUtf8(string_load_resource(kPenTextId, nullptr, 0));
}

void CPenComboBox_kvd::fill() {
    // Filling twice would list every pen twice.
    clear();
    for (int pen = 1; pen <= kPenEntries; ++pen) addItem(QString::fromUtf8(format_int(pen)), pen);
}

void CPenComboBox_kvd::select_pen(int n) {
    setCurrentIndex(n >= 1 && n <= kPenEntries ? n - 1 : 0);
}

QString CPenComboBox_kvd::item_label(int pen, int width, bool in_field) const {
    const QFontMetrics metrics(font());
    const auto fits = [&](const QString& s) { return metrics.horizontalAdvance(s) <= width; };
    const QString number = QString::number(pen);
    // Mode 2 always gives the number. Mode 3 gives the pen text when it fits the width, else the
    // number. Mode 4 in the list first tries the number with the pen's width, so pen 3 of width
    // 0.25 gives " 3   0.25 mm", then falls back like mode 3. The number is returned even if it
    // does not fit. Other modes give an empty label, so no text is drawn.
    switch (label_mode_) {
        case 2:
            return number;
        case 3: {
            const QString named = pen_text(pen);
            return fits(named) ? named : number;
        }
        case 4: {
            const QString named = pen_text(pen);
            if (!in_field) {
                char buffer[64];
                std::snprintf(buffer, sizeof buffer, "% 2d   %.2f %s", pen,
                              doc_ ? doc_pen_width(*doc_, pen) : 0.0, "mm");
                const QString full = QString::fromUtf8(buffer);
                if (fits(full)) return full;
            }
            return fits(named) ? named : number;
        }
        default:
            return QString();
    }
}

void CPenComboBox_kvd::draw_content(QPainter* painter, const QRect& rect, int index, unsigned state,
                                    const QColor&) {
    if (!doc_) return;
    const int pen = index + 1;
    // In a rendered image, rect starts at 0, so w is the right edge, exclusive.
    const int w = rect.left() + rect.width();  // the image's width
    const int h = rect.height();
    const int left = rect.left();
    const int top = rect.top() + 1, bottom = rect.top() + h - 1;
    const bool disabled = (state & kOdsDisabled) != 0;
    const bool in_field = (state & kOdsComboBoxEdit) != 0;
    const QPalette& pal = palette();
    const QColor grey_text = pal.color(QPalette::Disabled, QPalette::Text);
    const auto span = [&](int from, int to) {
        return QRect(from, top, std::max(0, to - from), bottom - top);
    };
    QRect label_area;
    QColor label_colour;
    QString label;
    // With both low bits of colour_mode_ set, the pen's colours 1 and 2 are shown side by side,
    // and the label width is reduced by one item height for the square. Bit 8 puts the square
    // first instead of last. The label colour comes from the lightness of the wide swatch's
    // colour: the screen colour normally, the plotter colour with bit 8. A lightness of 0.5 or
    // more gets black text, anything below gets white.
    if ((colour_mode_ & 3) == 3) {
        label = item_label(pen, w - left - 2 - h, in_field);
        double sr = 0, sg = 0, sb = 0, pr = 0, pg = 0, pb = 0;
        doc_pen_colour(*doc_, pen, 1, &sr, &sg, &sb);
        doc_pen_colour(*doc_, pen, 2, &pr, &pg, &pb);
        QColor screen = rounded(sr, sg, sb), plotter = rounded(pr, pg, pb);
        const bool other_layout = (colour_mode_ & 8) != 0;
        if (disabled) {
            screen = plotter = pal.color(QPalette::Active, QPalette::Button);
            label_colour = grey_text;
        } else {
            const double l = other_layout ? lightness_of(pr, pg, pb) : lightness_of(sr, sg, sb);
            label_colour = l >= 0.5 ? Qt::black : Qt::white;
        }
        if (!other_layout) {
            // With h 18, left 0 and w 120, the wide swatch spans x 1 to 100 and the square 103 to
            // 118, both 16 pixels high. With bit 8, the square spans 1 to 16 and the wide swatch
            // 19 to 118.
            const QRect first = span(left + 1, w - 1 - h), second = span(w - h + 1, w - 1);
            painter->fillRect(first, screen);
            painter->fillRect(second, plotter);
            label_area = first;
        } else {
            const QRect first = span(left + 1, left + h - 1), second = span(left + h + 1, w - 1);
            painter->fillRect(first, screen);
            painter->fillRect(second, plotter);
            label_area = second;
        }
    } else {
        // Otherwise colour_mode_ itself chooses the pen colour that fills the whole label area. A
        // disabled item keeps the background DrawItem filled and gets grey text.
        label = item_label(pen, w - left - 2, in_field);
        label_area = span(left + 1, w - 1);
        if (disabled) {
            label_colour = grey_text;
        } else {
            double r = 0, g = 0, b = 0;
            doc_pen_colour(*doc_, pen, colour_mode_, &r, &g, &b);
            painter->fillRect(label_area, truncated(r, g, b));
            label_colour = lightness_of(r, g, b) >= 0.5 ? Qt::black : Qt::white;
        }
    }
    if (label.isEmpty()) return;
    painter->setPen(label_colour);
    draw_text(painter, label, label_area, DT_VCENTER | DT_SINGLELINE | DT_CENTER);
}
