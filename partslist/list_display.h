// The parts-list window: a table over the shown parts list whose cells are
// asked of the evaluated list when they are painted. Prefix pl_.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

class CSl2ListHeader;
struct Document;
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

protected:
    bool event(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    PLListModel* model_;
    CSl2ListHeader* header_;
    bool rebuild_needed_ = false;
    int text_margin_ = 3;
    // The list column id each header section shows (index 0 unused).
    std::vector<int> column_ids_;
};
