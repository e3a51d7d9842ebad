// The header of the parts-list window: twice the usual height, the top half
// carrying the first titles across their joined columns, the bottom half
// each column's second title and the sort arrow of the first sort column.
// Section 0 belongs to the row-number column and shows only the background.
#pragma once

#include <QHeaderView>

#include <functional>

#include "app/input_context.h"

struct Document;

class CSl2ListHeader : public QHeaderView {
public:
    CSl2ListHeader(Document* doc, QWidget* parent);

    void set_list_id(int id) { list_id_ = id; }
    // The shown list's index (0 when it does not exist); *column (may be
    // null) becomes 0 when it is not a column of that list.
    int list_index(int* column = nullptr) const;

    QSize sizeHint() const override;

    // The font a title format asks for: bold (bit 4), italic (bit 5) and a
    // signed pixel change of the size (bits 8-15).
    static QFont title_font(const QFont& base, int format);

    // Called when a dragged data column is dropped at visual position `to`;
    // the header has already put its sections back in list order.
    std::function<void(int from, int to)> on_column_dropped;
    // Called for a click (press and release on the same item, no drag).
    std::function<void(int logical)> on_click;
    // Called for a right click on a header item, with the item and the
    // click point in the header's viewport.
    std::function<void(int logical, QPoint pos)> on_right_click;
    // Whether a header drag holds its input context now.
    bool dragging() const { return drag_pushed_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;

private:
    void repaint_span_of(int logical, int old_size, int new_size);

    Document* doc_;
    int list_id_ = 0;
    mutable int cached_index_ = 0;
    // While a data column is dragged, commands wait behind this context.
    InputContext drag_context_;
    bool drag_pushed_ = false;
    bool undoing_move_ = false;
    // The item under the left button while it is held, and the item under
    // the pointer; -1 for none.
    int pressed_ = -1;
    int hot_ = -1;
    QPoint press_pos_;
    enum class DragState { None, Dragging, Refused };
    DragState drag_state_ = DragState::None;
};
