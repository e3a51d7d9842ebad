// The parts-list window: a table over the shown parts list whose cells are
// asked of the evaluated list when they are painted. Prefix pl_.
#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QStyledItemDelegate>
#include <QTableView>

#include <array>
#include <climits>
#include <vector>

class CSl2ListDisplay;
class CSl2ListHeader;
class QTextEdit;
struct Document;
struct PLItemNode;
struct PLList;

// The rows of the shown parts list, asked of the evaluated list for every
// cell: nothing is copied. Row r shows item row r + 1; the row after the
// last item row is the root, the totals row. Column 0 is the row number,
// column c >= 1 list column c.
class PLListModel : public QAbstractTableModel {
public:
    PLListModel(Document* doc, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    Document* document() const { return doc_; }
    // The 1-based index of the list with the shown id (cached against the
    // id); 0 when it is gone.
    int list_index() const;
    int shown_list_id() const { return shown_id_; }
    void set_shown_list_id(int id) { shown_id_ = id; }
    // Takes the list's column and row counts (0 and 0 without a list).
    void reset_shape(int columns, int rows);

private:
    Document* doc_;
    int shown_id_ = 0;
    mutable int cached_index_ = 0;
    int columns_ = 0;
    int rows_ = 0;
};

// Draws the cells the table cannot draw alone: the row numbers like a row
// header, the tree column with its dotted lines and open/closed glyphs, the
// line along the top of the totals row and the greyed cells of an expanded
// group whose values are its children's aggregate.
class PLCellsDelegate : public QStyledItemDelegate {
public:
    explicit PLCellsDelegate(CSl2ListDisplay* window);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The square of a tree cell that holds the glyph of an item `depth`
    // levels down: as high as the cell, one cell height further right per
    // level below the first.
    static QRect glyph_square(const QRect& cell, int depth);

private:
    void draw_row_number(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    void draw_tree_cell(QPainter* painter, const QStyleOptionViewItem& option, int n, int c,
                        PLItemNode* item) const;

    CSl2ListDisplay* window_;
};

class CSl2ListDisplay : public QTableView {
public:
    CSl2ListDisplay(Document* doc, QWidget* parent);
    ~CSl2ListDisplay() override;

    int shown_list_id() const { return model_->shown_list_id(); }
    // Shows the list with that id; nothing when it is already shown.
    void show_list(int list_id);
    // Removes every data column and row.
    void clear_columns();
    // Takes columns, widths and row count from the evaluated list.
    void rebuild();
    // The width a column gets when the user has not set one, in pixels.
    int auto_column_width(int n, int c) const;
    int text_margin() const { return text_margin_; }
    PLListModel* list_model() const { return model_; }
    CSl2ListHeader* list_header() const { return header_; }
    // The brush of the dotted tree lines: every other pixel.
    const QBrush& line_brush() const { return line_brush_; }

    // The in-place cell editors (left, centred, right aligned), hidden while
    // no cell is edited.
    QTextEdit* cell_editor(int i) const { return editors_[static_cast<size_t>(i)]; }
    bool editing() const { return edited_row_ > kNoEditedRow; }
    int edited_row() const { return edited_row_; }
    int edited_column() const { return edited_column_; }

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    static constexpr int kNoEditedRow = INT_MIN;

    // Sends a parts-list command with the shown list, a 1-based item row
    // (0 for the header) and a column, to run when the program is idle.
    void issue_command(int id, int row, int column);
    void cell_clicked(const QModelIndex& index, QPoint pos);
    void cell_menu(const QModelIndex& index, QPoint pos);
    void header_clicked(int section);
    void header_menu(int section, QPoint pos);
    void place_cell_editor();

    PLListModel* model_;
    CSl2ListHeader* header_;
    PLCellsDelegate* delegate_;
    std::array<QTextEdit*, 3> editors_{};
    QBrush line_brush_;
    bool rebuild_needed_ = false;
    int text_margin_ = 3;
    int edited_row_ = kNoEditedRow;
    int edited_column_ = -1;
    // Middle-button panning: 0 idle, 2 pressed.
    int middle_state_ = 0;
    bool panning_ = false;
    bool after_double_click_ = false;
    QPoint press_pos_;
    QPoint press_scroll_;
    // The list column id each header section shows (index 0 unused).
    std::vector<int> column_ids_;
};
