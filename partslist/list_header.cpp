// The two-line header of the parts-list window.
#include "partslist/list_header.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "partslist/list_defs.h"

// Builds a header over one document; which list it shows comes later through set_list_id, and
// until then list_index yields 0, so every section paints as the row-number one. Mouse tracking is
// on so that mouseMoveEvent sees the pointer without a button and keeps hot_ current.
CSl2ListHeader::CSl2ListHeader(Document* doc, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), doc_(doc) {
    setObjectName("CSl2ListHeader");
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setMouseTracking(true);
    // A span's first title runs over its neighbours: they are painted again
    // when one of them changes its width.
    connect(this, &QHeaderView::sectionResized, this,
            [this](int logical, int old_size, int new_size) {
                repaint_span_of(logical, old_size, new_size);
            });
    // The list keeps the column order: a drop is handed on and the header's
    // own move is undone.
    connect(this, &QHeaderView::sectionMoved, this, [this](int logical, int from, int to) {
        // moveSection below emits sectionMoved again; this flag makes that second call return at
        // once instead of undoing the undo.
        if (undoing_move_) return;
        undoing_move_ = true;
        // The visual order goes back to the list order, so visual positions keep matching logical
        // columns and `to` can be compared with c.
        moveSection(to, from);
        undoing_move_ = false;
        if (drag_pushed_) {
            ui2_pop_input_context();
            drag_pushed_ = false;
        }
        int c = logical;
        // list_index turns c into 0 for section 0 or any index outside the list. A drop is only
        // reported when it really moves a data column to a data position. For example, dragging
        // column 3 onto visual 1 calls on_column_dropped(3, 1), while dropping it back on 3 calls
        // nothing.
        const int n = list_index(&c);
        if (n != 0 && c != 0 && to >= 1 && to != c && to <= pl_list_column_count(*doc_, n) &&
            on_column_dropped)
            on_column_dropped(c, to);
    });
}

// Starts a possible click or drag. pressed_ is -1 when the press misses every section.
void CSl2ListHeader::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        pressed_ = logicalIndexAt(e->position().toPoint());
        press_pos_ = e->position().toPoint();
        drag_state_ = DragState::None;
        int c = pressed_;
        list_index(&c);
        // Only a data column can be dragged; whether it may is decided
        // when the drag begins.
        setSectionsMovable(c != 0);
        viewport()->update();
    }
    QHeaderView::mousePressEvent(e);
}

void CSl2ListHeader::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const int hot = logicalIndexAt(pos);
    if (hot != hot_) {
        hot_ = hot;
        viewport()->update();
    }
    // The drag threshold is the platform's start-drag distance, measured as a Manhattan length
    // from the press point.
    if ((e->buttons() & Qt::LeftButton) && pressed_ > 0 && drag_state_ == DragState::None &&
        sectionsMovable() &&
        (pos - press_pos_).manhattanLength() >= QApplication::startDragDistance()) {
        // The drag begins: it runs as a parts-list command and holds other
        // commands back until the drop.
        int c = pressed_;
        const bool allowed =
            list_index(&c) != 0 && c != 0 && !drag_pushed_ && ui2_command_gate(32, 0, nullptr) != 0;
        // Refused is set first, so any failure below (no list, bad column, gate closed, push
        // failing) leaves the drag refused.
        drag_state_ = DragState::Refused;
        if (allowed) {
            drag_context_ = InputContext{};
            drag_pushed_ = ui2_push_input_context(128, &drag_context_) >= 0;
            if (drag_pushed_) drag_state_ = DragState::Dragging;
        }
    }
    // While refused, the base class never sees the moves, so it cannot start moving the section;
    // the state lasts until the release resets it.
    if (drag_state_ == DragState::Refused && (e->buttons() & Qt::LeftButton)) return;
    QHeaderView::mouseMoveEvent(e);
}

void CSl2ListHeader::leaveEvent(QEvent* e) {
    hot_ = -1;
    viewport()->update();
    QHeaderView::leaveEvent(e);
}

// The release also ends the drag. clicked needs no drag or refusal, a press on a section and a
// release on that same section.
void CSl2ListHeader::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    bool clicked = false;
    if (e->button() == Qt::LeftButton) {
        // The drag's context goes before the drop is handled.
        if (drag_pushed_) {
            // Popped here, before the base handler emits sectionMoved, so the handler in the
            // constructor finds drag_pushed_ false and does not pop a second time.
            ui2_pop_input_context();
            drag_pushed_ = false;
        }
        clicked =
            drag_state_ == DragState::None && pressed_ >= 0 && logicalIndexAt(pos) == pressed_;
        pressed_ = -1;
        drag_state_ = DragState::None;
        viewport()->update();
    }
    QHeaderView::mouseReleaseEvent(e);
    // Called after the base handler has finished with the release.
    if (clicked && on_click) on_click(logicalIndexAt(pos));
    if (e->button() == Qt::RightButton) {
        const int logical = logicalIndexAt(pos);
        if (logical >= 0 && on_right_click) on_right_click(logical, pos);
    }
}

void CSl2ListHeader::contextMenuEvent(QContextMenuEvent* e) {
    // The menu comes with the right button's release.
    e->accept();
}

// The list's index is cached and only looked up again by id when the cache is out of range or
// points at another list. The short-circuit keeps pl_list_column_count from being called with n ==
// 0.
int CSl2ListHeader::list_index(int* column) const {
    int n = 0;
    if (doc_ && list_id_ != 0) {
        if (cached_index_ < 1 || cached_index_ > pl_list_count(*doc_) ||
            pl_list_id(*doc_, cached_index_) != list_id_)
            cached_index_ = pl_find_list_by_id(*doc_, list_id_);
        n = cached_index_;
    }
    if (column && (n == 0 || *column < 1 || *column > pl_list_column_count(*doc_, n))) *column = 0;
    return n;
}

QSize CSl2ListHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    // Two text lines, so twice the height the base class asks for.
    size.setHeight(2 * size.height());
    return size;
}

QFont CSl2ListHeader::title_font(const QFont& base, int format) {
    QFont font = base;
    if (format & 0x10) font.setWeight(QFont::Bold);
    if (format & 0x20) font.setItalic(true);
    // The size change is the signed second byte. For example, format 0xFE10 gives a bold font 2
    // pixels smaller and 0x0320 an italic one 3 pixels larger. A font sized in points has no pixel
    // size, so its metric height is the starting point, and the result never drops below 1 pixel.
    const int change = static_cast<int8_t>((format >> 8) & 0xFF);
    if (change != 0) {
        int pixels = font.pixelSize();
        if (pixels <= 0) pixels = QFontMetrics(font).height();
        font.setPixelSize(std::max(1, pixels + change));
    }
    return font;
}

void CSl2ListHeader::repaint_span_of(int logical, int, int) {
    int c = logical;
    const int n = list_index(&c);
    // Section 0 or an unknown column has no joined title to repaint.
    if (c == 0) return;
    int first = c;
    int last = c;
    pl_column_title_group(*doc_, n, c, &first, &last);
    // Only the neighbours need an update, for the full height; the resized section is repainted by
    // the header itself.
    for (int j = first; j <= last; ++j)
        if (j != c) viewport()->update(sectionViewportPosition(j), 0, sectionSize(j), height());
}

namespace {

int text_flags(int format) {
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    // Bit 1 (right) wins over bit 0 (centre): format 3 aligns right.
    if (format & 2)
        flags |= Qt::AlignRight;
    else if (format & 1)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    return flags;
}

}  // namespace

void CSl2ListHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    int c = logical;
    const int n = list_index(&c);
    const PLList* list = n ? pl_list_ptr(*doc_, n) : nullptr;
    // Without a list every section paints as section 0, background only.
    if (!list) c = 0;

    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.section = logical;
    // The style draws only the background; the titles and the sort arrow are drawn below, so the
    // text and indicator it would add are removed.
    opt.text.clear();
    opt.sortIndicator = QStyleOptionHeader::None;
    opt.state &= ~(QStyle::State_Sunken | QStyle::State_MouseOver | QStyle::State_On);
    if (isEnabled()) opt.state |= QStyle::State_Enabled;
    // The row-number item is never pressed or hot.
    if (c != 0) {
        if (pressed_ == logical || (list->columns[c].flags & 0x1000))
            opt.state |= QStyle::State_Sunken;
        else if (hot_ == logical)
            opt.state |= QStyle::State_MouseOver;
    }

    // With an odd height the bottom half takes the extra pixel: 41 gives 20 and 21.
    const int half = rect.height() / 2;
    const QRect top(rect.left(), rect.top(), rect.width(), half);
    const QRect bottom(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    QRect span = top;
    int first = c;
    int last = c;
    if (c != 0) {
        pl_column_title_group(*doc_, n, c, &first, &last);
        // Each section of a title group paints the whole group's top background clipped to its own
        // top half. Side by side the pieces join into one seamless item.
        span.setLeft(sectionViewportPosition(first));
        span.setRight(sectionViewportPosition(last) + sectionSize(last) - 1);
    }

    painter->save();
    painter->setClipRect(top);
    opt.rect = span;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->setClipRect(bottom);
    opt.rect = bottom;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->restore();
    // The row-number section shows only the background.
    if (c == 0) return;

    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, this);
    const PLColumn& col = list->columns[c];
    int primary = 0;
    const int direction = pl_primary_sort_direction(*doc_, n, c, &primary);
    QRect title2_rect = bottom.adjusted(margin, 0, -margin, 0);
    if (primary == c) {
        const int side = bottom.height();
        QStyleOptionHeader arrow = opt;
        arrow.sortIndicator =
            direction > 0 ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
        const bool right_aligned = (col.title2_format & 2) != 0;
        // The arrow takes a square at the end opposite the second title's alignment: at the left
        // for right-aligned text, otherwise at the right.
        arrow.rect = right_aligned ? QRect(bottom.left(), bottom.top(), side, side)
                                   : QRect(bottom.right() - side + 1, bottom.top(), side, side);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }

    const QPalette::ColorRole role = QPalette::ButtonText;
    // The group's first column holds the joined title. Every section draws the same text over the
    // whole span, clipped to its own top half, so the pieces line up.
    const PLColumn& head = list->columns[first];
    if (head.title && *head.title) {
        painter->save();
        painter->setClipRect(top);
        painter->setFont(title_font(font(), head.title_format));
        const QRect r = span.adjusted(margin, 0, -margin, 0);
        const QString text = painter->fontMetrics().elidedText(QString::fromUtf8(head.title),
                                                               Qt::ElideRight, r.width());
        style()->drawItemText(painter, r, text_flags(head.title_format), opt.palette, true, text,
                              role);
        painter->restore();
    }
    // The second title belongs to this column alone and stays within its own bottom half, less the
    // margins.
    if (col.title2 && *col.title2) {
        painter->save();
        painter->setClipRect(bottom);
        painter->setFont(title_font(font(), col.title2_format));
        const QString text = painter->fontMetrics().elidedText(QString::fromUtf8(col.title2),
                                                               Qt::ElideRight, title2_rect.width());
        style()->drawItemText(painter, title2_rect, text_flags(col.title2_format), opt.palette,
                              true, text, role);
        painter->restore();
    }
}
