// The cells of the parts-list window that the table cannot draw alone: row
// numbers, the tree column and the totals row.
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>

#include "partslist/list_defs.h"
#include "partslist/list_display.h"
#include "partslist/list_eval.h"

namespace {

// The pl_column_type value of the column that draw_tree_cell paints with branch lines and glyphs.
constexpr int kTreeColumnType = 49;
// The element kind, as read by pl_item_element, that gets an expand/collapse glyph.
constexpr int kGroupKind = 6;

// The display text of a cell, with the given tree-name option; empty when
// the cell has none.
QString cell_text(Document* doc, int n, int c, PLItemNode* item, int plain_name) {
    // The list is looked up first because pl_clear_cell needs its interned table. The cell is
    // cleared even when fetching its value fails. Text is kept only if formatting succeeds and the
    // cell has the text flag and a non-null text.
    PLList* list = pl_list_ptr(doc, n);
    if (!list) return {};
    PLCellValue cell{};
    QString text;
    if (pl_list_cell_value(doc, &cell, n, c, item, 1, plain_name, 0) >= 0) {
        char buffer[256];
        if (pl_cell_text(doc, &cell, n, c, buffer, sizeof buffer) >= 0 &&
            (cell.flags & kPLCellText) && cell.text)
            text = QString::fromUtf8(cell.text);
    }
    pl_clear_cell(&cell, &list->interned);
    return text;
}

// Whether the item's cached value of column c is its children's aggregate.
bool cached_aggregate(Document* doc, int n, int c, PLItemNode* item) {
    // Same lookup as cell_text, but passes 1 in the last two value arguments. Only the aggregate
    // flag of the result is kept, and the cell is always cleared afterwards.
    PLList* list = pl_list_ptr(doc, n);
    if (!list) return false;
    PLCellValue cell{};
    const bool aggregate = pl_list_cell_value(doc, &cell, n, c, item, 1, 1, 1) >= 0 &&
                           (cell.flags & kPLCellAggregate) != 0;
    pl_clear_cell(&cell, &list->interned);
    return aggregate;
}

}  // namespace

PLCellsDelegate::PLCellsDelegate(CSl2ListDisplay* window)
    : QStyledItemDelegate(window), window_(window) {}

// Gives the square, one cell height wide, that holds an item's glyph, indented by depth minus 1
// squares. For example, left 100, height 20 and depth 3 give the square at x 140, 20×20. Depth 0
// would start one square left of the cell.
QRect PLCellsDelegate::glyph_square(const QRect& cell, int depth) {
    const int h = cell.height();
    return {cell.left() + (depth - 1) * h, cell.top(), h, h};
}

void PLCellsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    PLListModel* model = window_->list_model();
    Document* doc = model->document();
    const int n = model->list_index();
    const int c = index.column();
    // Anything this delegate cannot place falls back to the default painting: list index 0, a
    // non-zero result from evaluating the list, or a column past the list's column count. Column 0
    // is the row-number column, so list columns are counted from 1.
    if (n == 0 || pl_evaluate_list(doc, n) != 0 || c > pl_list_column_count(*doc, n)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // View rows are counted from 0 and list items from 1, so view row 0 shows item 1.
    PLItemNode* item = pl_item_at_row(doc, n, index.row() + 1);
    if (!item) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Column 0 is drawn as a vertical header section that carries the row number, not as an item
    // cell.
    if (c == 0) {
        draw_row_number(painter, option, index.row());
        return;
    }

    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The cell being edited gets only its background and a highlight fill, with no text of its
    // own.
    const bool edited =
        window_->editing() && window_->edited_row() == index.row() && window_->edited_column() == c;
    const bool tree = pl_column_type(*doc, n, c) == kTreeColumnType;
    PLItemNode* root = pl_list_root_item(doc, n);
    // A group whose cell sums up its children shows it greyed while they are
    // shown below it.
    if (item != root && pl_item_is_expanded_group(item) && cached_aggregate(doc, n, c, item)) {
        const QColor grey = opt.palette.color(QPalette::PlaceholderText);
        opt.palette.setColor(QPalette::Text, grey);
        opt.palette.setColor(QPalette::HighlightedText, grey);
    }
    // With its text cleared, the style draws only the background and selection. The tree cell then
    // draws its own lines, glyph and text over that.
    if (edited || tree) opt.text.clear();  // only the background
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    if (edited)
        painter->fillRect(option.rect, opt.palette.brush(QPalette::Highlight));
    else if (tree)
        draw_tree_cell(painter, opt, n, c, item);
    // The root item is the totals row. Each of its cells gets a 1-pixel line in the window text
    // colour along its top edge.
    if (item == root) {
        // The totals row: a line along its top.
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), option.rect.width(), 1),
                          opt.palette.color(QPalette::WindowText));
    }
}

// Uses the header style so the row numbers look like a vertical header. The text is drawn
// afterwards in the placeholder colour.
void PLCellsDelegate::draw_row_number(QPainter* painter, const QStyleOptionViewItem& option,
                                      int row) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionHeader header;
    header.rect = option.rect;
    header.palette = option.palette;
    header.fontMetrics = option.fontMetrics;
    header.direction = option.direction;
    header.orientation = Qt::Vertical;
    header.position = QStyleOptionHeader::Middle;
    header.state = QStyle::State_Enabled | QStyle::State_Raised;
    // A selected row lights up its number like a hovered header item.
    if (option.state & QStyle::State_Selected) header.state |= QStyle::State_MouseOver;
    style->drawControl(QStyle::CE_HeaderSection, &header, painter, widget);

    // The number ends three blanks before the margin.
    const int margin = window_->text_margin();
    // Text margin on both sides, then the width of three blanks off the right. If nothing is left,
    // no number is drawn.
    QRect r = option.rect.adjusted(margin, 0, -margin, 0);
    r.setRight(r.right() - option.fontMetrics.horizontalAdvance(QStringLiteral("   ")));
    if (r.width() <= 0 || r.height() <= 0) return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      QString::number(row + 1));
    painter->restore();
}

void PLCellsDelegate::draw_tree_cell(QPainter* painter, const QStyleOptionViewItem& option, int n,
                                     int c, PLItemNode* item) const {
    // cx and cy are the centre of the glyph square. Every branch line starts from there, and each
    // level is one cell height apart.
    Document* doc = window_->list_model()->document();
    const QRect cell = option.rect;
    const int h = cell.height();
    const int depth = pl_item_depth(item);
    const QRect glyph = glyph_square(cell, depth);
    const int cx = glyph.left() + h / 2;
    const int cy = glyph.top() + h / 2;
    int kind = 0;
    pl_item_element(item, &kind);
    // Only a group of depth above 0 gets a glyph. Opened is only ever true for such an item.
    const bool has_glyph = depth > 0 && kind == kGroupKind;
    const bool opened = has_glyph && pl_item_is_expanded_group(item);

    painter->save();
    // The clip keeps lines and glyphs that fall left of the cell, such as at depth 0, from
    // painting into the neighbouring column.
    painter->setClipRect(cell);
    QBrush brush = window_->line_brush();
    brush.setColor(option.palette.color(QPalette::Text));
    auto line = [&](int x, int y, int w, int hh) {
        if (w > 0 && hh > 0) painter->fillRect(QRect(x, y, w, hh), brush);
    };
    // The branch from the parent's line.
    if (depth > 1) line(cx - h, cy, h + 1, 1);
    // The line down to an opened group's children.
    if (opened) line(cx, cy, 1, cell.bottom() - cy + 1);
    // The lines of the levels above: a full line where a sibling follows,
    // the elbow of the last child on its own level.
    int x = cx - h;
    const PLItemNode* q = item;
    // Walks up one ancestor and one square left per level. Level 1 is the item's own line from its
    // parent: it is full where a sibling follows, and it stops at cy (the elbow) for a last child.
    // Higher levels draw only where that ancestor has a next sibling. Depth 3 visits levels 1 and
    // 2.
    for (int level = 1; level < depth && q; ++level) {
        if (pl_next_sibling_item(q))
            line(x, cell.top(), 1, h);
        else if (level == 1)
            line(x, cell.top(), 1, cy - cell.top() + 1);
        x -= h;
        q = pl_item_parent(q);
    }
    if (has_glyph) {
        QStyleOption glyph_option;
        glyph_option.rect = glyph;
        glyph_option.palette = option.palette;
        glyph_option.direction = option.direction;
        glyph_option.state = QStyle::State_Enabled | QStyle::State_Children;
        if (opened) glyph_option.state |= QStyle::State_Open;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorBranch, &glyph_option, painter, widget);
    }

    const QString text = cell_text(doc, n, c, item, 1);
    const int margin = window_->text_margin();
    // The text runs from just right of the glyph square to the right margin. With the cell from
    // 100 to 299, height 20, depth 1 and margin 4, the text spans x 120 to 295, 176 wide.
    const QRect r(glyph.right() + 1, cell.top(), cell.right() - margin - glyph.right(), h);
    if (!text.isEmpty() && r.width() > 0) {
        const PLList* list = pl_list_ptr(doc, n);
        const int format = list ? list->columns[c].cell_format : 0;
        // Bit 1 of the column's cell format centres the text and bit 2 right-aligns it; bit 1 wins
        // if both are set. With no list, format 0 aligns left.
        const int flags = ((format & 1)   ? Qt::AlignHCenter
                           : (format & 2) ? Qt::AlignRight
                                          : Qt::AlignLeft) |
                          Qt::AlignVCenter | Qt::TextSingleLine;
        painter->setFont(option.font);
        const QPalette::ColorRole role =
            (option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        painter->setPen(option.palette.color(role));
        // Text too wide for the rectangle is cut with an ellipsis on the right.
        painter->drawText(r, flags, option.fontMetrics.elidedText(text, Qt::ElideRight, r.width()));
    }
    painter->restore();
}
