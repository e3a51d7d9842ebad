// The parts-list window: a table over the shown parts list whose cells are
// asked of the evaluated list when they are painted.
#include "partslist/list_window.h"

#include "partslist/list_display.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QString>
#include <QTextEdit>

#include <algorithm>
#include <map>
#include <utility>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "foundation/command_ids.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "partslist/list_defs.h"
#include "partslist/list_eval.h"
#include "partslist/list_header.h"
#include "platform/popup_menu.h"
#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_messages.h"
#include "views/view_registry.h"
#include "views/view_services.h"

namespace {

// Column type that gets extra room for its glyphs in auto_column_width and the glyph hit test in
// cell_clicked, both only when the list's flag bit 0 is set.
constexpr int kTreeColumnType = 49;
// Element kind, as set by pl_item_element, of the items whose glyph square answers a click.
constexpr int kGroupKind = 6;

// Their menu texts.
constexpr int kTextInsertColumn = 25496;
constexpr int kTextDeleteColumn = 25491;
constexpr int kTextEditColumn = 25494;
constexpr int kTextInsertItem = 25447;
constexpr int kTextSortColumn = 25493;
// The window ids of the three cell editors.
constexpr int kFirstEditorId = 43469;

// The column menu's entries, shared by the cell and the header menu.
PopupMenu column_menu() {
    // Both the cell menu and the header menu start from this menu. The cell menu then adds a
    // separator and the insert-item entry, so edit, sort, insert and delete keep the same order in
    // both menus.
    PopupMenu menu;
    const std::pair<int, int> entries[] = {{kCmdEditColumn, kTextEditColumn},
                                           {kCmdSortColumn, kTextSortColumn},
                                           {kCmdInsertColumn, kTextInsertColumn},
                                           {kCmdDeleteColumn, kTextDeleteColumn}};
    for (const auto& [id, text] : entries)
        platform_popup_menu_append(&menu, id, string_load_resource(text, nullptr, 0), false, false);
    return menu;
}

// A cell's display text; empty when the cell cannot be had.
QString cell_display_text(Document* doc, int n, int c, PLItemNode* item) {
    // Without the list there is no interned store for pl_clear_cell, so the function returns
    // before any cell is filled.
    PLList* list = pl_list_ptr(doc, n);
    if (!list) return {};
    // The cell is zero-initialised so that pl_clear_cell below works on a defined value even when
    // pl_list_cell_value fails.
    PLCellValue cell{};
    QString text;
    // The shown text is cell.text, taken only when both calls succeed and the cell's flags mark it
    // as text. Every other outcome leaves the result empty.
    if (pl_list_cell_value(doc, &cell, n, c, item, 1, 0, 0) >= 0) {
        char buffer[256];
        if (pl_cell_text(doc, &cell, n, c, buffer, sizeof buffer) >= 0 &&
            (cell.flags & kPLCellText) && cell.text)
            text = QString::fromUtf8(cell.text);
    }
    // Runs on every path, failures included, and releases the cell through the list's interned
    // store.
    pl_clear_cell(&cell, &list->interned);
    return text;
}

}  // namespace

// ---- the model -------------------------------------------------------------------------

PLListModel::PLListModel(Document* doc, QObject* parent) : QAbstractTableModel(parent), doc_(doc) {}

// Maps the shown list id to a 1-based index. The cached index is trusted only while it is in range
// and still holds that id. If lists are inserted or deleted before it, the id is looked up again
// and the new index is cached. Returns 0 without a Document or with no list shown.
int PLListModel::list_index() const {
    if (!doc_ || shown_id_ == 0) return 0;
    if (cached_index_ < 1 || cached_index_ > pl_list_count(*doc_) ||
        pl_list_id(*doc_, cached_index_) != shown_id_)
        cached_index_ = pl_find_list_by_id(*doc_, shown_id_);
    return cached_index_;
}

// Keeps the model shape in step with the evaluated list. When the shape is unchanged only the
// cells are reported as changed, which keeps the column widths set on the header. A new shape
// resets the model, with negative counts clamped to 0.
void PLListModel::reset_shape(int columns, int rows) {
    if (columns == columns_ && rows == rows_) {
        // Same shape: the cells may still have changed.
        if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columns_));
        return;
    }
    beginResetModel();
    columns_ = std::max(columns, 0);
    rows_ = std::max(rows, 0);
    endResetModel();
}

// A flat table: no index has children.
int PLListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

// Column 0 shows the row numbers and list columns follow as 1..columns_; a list of 9 columns gives
// 10.
int PLListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_ + 1;
}

// Rows at or past rows_ have no data; this covers rows left over from before a reset.
QVariant PLListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        if (c == 0) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        const int n = list_index();
        const PLList* list = n ? pl_list_ptr(*doc_, n) : nullptr;
        if (!list || c > list->column_count) return {};
        // The view column indexes list->columns directly, so the list's columns are taken as
        // numbered from 1.
        const int format = list->columns[c].cell_format;
        // Bit 0 of the cell format wins over bit 1. Format 3 is centred, 2 is right aligned and 0
        // is left aligned.
        const Qt::Alignment h = (format & 1)   ? Qt::AlignHCenter
                                : (format & 2) ? Qt::AlignRight
                                               : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // Row numbers count from 1, as pl_item_at_row does.
    if (c == 0) return QString::number(index.row() + 1);
    const int n = list_index();
    if (n == 0 || c > pl_list_column_count(*doc_, n)) return {};
    // A painted cell evaluates the list first; if evaluation fails the cell stays blank.
    if (pl_evaluate_list(doc_, n) != 0) return {};
    PLItemNode* item = pl_item_at_row(doc_, n, index.row() + 1);
    if (!item) return {};
    return cell_display_text(doc_, n, c, item);
}

// Only the horizontal header has text. Section 0 (row numbers) and columns past the list's count
// stay empty, and a null title shows as an empty string.
QVariant PLListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section == 0) return {};
    const int n = list_index();
    const PLList* list = n ? pl_list_ptr(*doc_, n) : nullptr;
    if (!list || section > list->column_count) return {};
    const char* title = list->columns[section].title;
    return QString::fromUtf8(title ? title : "");
}

// ---- the window ------------------------------------------------------------------------

CSl2ListDisplay::CSl2ListDisplay(Document* doc, QWidget* parent)
    : QTableView(parent),
      model_(new PLListModel(doc, this)),
      header_(new CSl2ListHeader(doc, this)),
      delegate_(new PLCellsDelegate(this)),
      line_brush_(Qt::Dense4Pattern) {
    setObjectName("CSl2ListDisplay");
    setHorizontalHeader(header_);
    // A column dropped on the header is moved in the Document's list. The table is then rebuilt
    // and every view of the Document is redrawn.
    header_->on_column_dropped = [this](int from, int to) {
        const int n = model_->list_index();
        pl_move_column(model_->document(), n, from, to);
        rebuild();
        view_redraw_all(model_->document());
    };
    header_->on_right_click = [this](int section, QPoint pos) { header_menu(section, pos); };
    header_->on_click = [this](int section) { header_clicked(section); };
    setModel(model_);
    setItemDelegate(delegate_);
    // The in-place editors of a cell: left, centred and right aligned,
    // hidden until a cell is edited.
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Editor i has alignment i and window id kFirstEditorId + i. Only editors_[0] is positioned by
    // place_cell_editor.
    for (int i = 0; i < 3; ++i) {
        auto* editor = new QTextEdit(viewport());
        editor->setObjectName(QString::number(kFirstEditorId + i));
        editor->setProperty("kv_window_id", kFirstEditorId + i);
        editor->setAlignment(alignments[i]);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setGeometry(0, 0, 0, 0);
        editor->hide();
        editors_[static_cast<size_t>(i)] = editor;
    }
    verticalHeader()->hide();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own editing never starts; cells are edited through the editors above.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setWordWrap(false);

    // The table uses the Document's screen font at 12 points. The row height derived from it below
    // is the font height plus 4 pixels.
    QFont font(QString::fromUtf8(doc ? doc_screen_font_name(*doc) : ""));
    font.setPointSize(12);
    font.setWeight(QFont::Normal);
    setFont(font);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);

    // Middle and right releases over the window stay with it: they arrive
    // at the cells' and the header's viewports.
    for (QWidget* w : {static_cast<QWidget*>(this), viewport(), static_cast<QWidget*>(header_),
                       header_->viewport()})
        w->setProperty("kv_takes_mouse", true);
    platform_window_track(static_cast<QObject*>(this));
    view_register_window(static_cast<QObject*>(this));
    // Slot 0 stands for the row-number column, so rebuild reads saved widths from index 1.
    column_ids_.assign(1, 0);
    rebuild();
}

CSl2ListDisplay::~CSl2ListDisplay() {
    view_unregister_window(this);
}

// Asking for the list already shown does nothing. Otherwise the columns are cleared before the
// rebuild, so nothing is saved by id and the new list's columns all get automatic widths.
void CSl2ListDisplay::show_list(int list_id) {
    if (list_id == model_->shown_list_id()) return;
    model_->set_shown_list_id(list_id);
    header_->set_list_id(list_id);
    clear_columns();
    rebuild();
}

void CSl2ListDisplay::clear_columns() {
    // Updates are switched back on only if they were on at entry. When rebuild calls this with
    // updates already off, the display is not re-enabled in the middle of the rebuild.
    const bool redraw = updatesEnabled();
    if (redraw) setUpdatesEnabled(false);
    model_->reset_shape(0, 0);
    column_ids_.assign(1, 0);
    if (redraw) setUpdatesEnabled(true);
}

void CSl2ListDisplay::rebuild() {
    const bool redraw = updatesEnabled();
    if (redraw) setUpdatesEnabled(false);
    Document* doc = model_->document();
    const int n = model_->list_index();
    // No list, or a list that fails to evaluate, leaves an empty table.
    if (n == 0 || pl_evaluate_list(doc, n) != 0) {
        clear_columns();
    } else {
        // The widths of the columns shown now, by column id.
        std::map<int, int> saved;
        // Widths are saved by column id, so a column that moved keeps its width.
        for (size_t s = 1; s < column_ids_.size(); ++s)
            saved[column_ids_[s]] = horizontalHeader()->sectionSize(static_cast<int>(s));
        const PLList* list = pl_list_ptr(doc, n);
        const int columns = list->column_count;
        // One row more than the visible items, for the totals row.
        const int rows = pl_visible_row_count(*doc, n) + 1;  // the totals row
        // The old ids are copied because column_ids_ is overwritten below while they are still
        // compared.
        const std::vector<int> old_ids = column_ids_;
        model_->reset_shape(columns, rows);
        column_ids_.assign(columns + 1, 0);
        QFontMetrics metrics(font());
        // The row-number column is as wide as "000   " plus both text margins, with a minimum of
        // 10 pixels.
        setColumnWidth(0, std::max(10, metrics.horizontalAdvance("000   ") + 2 * text_margin_));
        for (int c = 1; c <= columns; ++c) {
            const int id = list->columns[c].id;
            column_ids_[c] = id;
            // A column whose id is at the same position as before keeps its width. A column moved
            // elsewhere finds its width by id, and a column new to the table gets
            // auto_column_width.
            const bool same = c < static_cast<int>(old_ids.size()) && old_ids[c] == id;
            if (same) {
                setColumnWidth(c, saved[id]);
            } else {
                auto it = saved.find(id);
                setColumnWidth(c, it != saved.end() ? it->second : auto_column_width(n, c));
            }
        }
    }
    // Clears the request a redraw message with a non-zero wparam sets.
    rebuild_needed_ = false;
    horizontalHeader()->viewport()->update();
    if (redraw) setUpdatesEnabled(true);
}

// The width is the largest of several candidates. The first is the group's title width shared over
// the joined columns, rounded up: 100 pixels over a span of 3 gives 34. The second is the first
// column's second title plus one row height. The third is a sample value width. Both text margins
// are then added.
int CSl2ListDisplay::auto_column_width(int n, int c) const {
    Document* doc = model_->document();
    const PLList* list = pl_list_ptr(doc, n);
    if (!list || c < 1 || c > list->column_count) return 0;
    const QFontMetrics metrics(font());
    const int row_height = verticalHeader()->defaultSectionSize();
    auto width_of = [&](const char* text) {
        return text ? metrics.horizontalAdvance(QString::fromUtf8(text)) : 0;
    };
    // The span: the column with its neighbours joined by flag bit 0.
    int first = c;
    int last = c;
    pl_column_title_group(*doc, n, c, &first, &last);
    const int span = last - first + 1;
    const int w = width_of(list->columns[first].title);
    const int share = std::max(0, (w + span - 1) / span);
    int width = std::max(share, width_of(list->columns[first].title2) + row_height);
    const PLColumn& col = list->columns[c];
    if (col.value_kind != 0) {
        // Decimals are capped at 6 either sign. With 0 decimals the sample is "000" (3
        // characters); with 2 it is "0000.0" (6); with 6 it is 10 characters.
        const int d = std::min(std::abs(col.decimals), 6);
        const int k = d == 0 ? 3 : 4 + d;
        width = std::max(width, metrics.horizontalAdvance(QString("0000.000000").left(k)));
    } else {
        // Text columns get 24 average character widths; the tree column type adds 3 row heights
        // when the list's flag bit 0 is set.
        int text = 24 * metrics.averageCharWidth();
        if (col.column_type == kTreeColumnType && (list->flags & 1)) text += 3 * row_height;
        width = std::max(width, text);
    }
    return width + 2 * text_margin_;
}

bool CSl2ListDisplay::event(QEvent* e) {
    // Every platform message is consumed here. Only the redraw and takes-mouse messages act; the
    // others answer 0.
    if (e->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(e);
        switch (m->message) {
            case kViewMsgRedraw:
                // The rebuild waits for the next paint, so several redraw messages cost only one
                // rebuild.
                if (m->wparam != 0) rebuild_needed_ = true;
                viewport()->update();
                horizontalHeader()->viewport()->update();
                m->result = 0;
                return true;
            case kViewMsgTakesMouse:
                m->result = 1;
                return true;
            default:
                m->result = 0;
                return true;
        }
    }
    return QTableView::event(e);
}

bool CSl2ListDisplay::viewportEvent(QEvent* e) {
    // Rebuilding before the paint gives the model the new shape and columns before any cell is
    // asked for.
    if (e->type() == QEvent::Paint) {
        if (rebuild_needed_) rebuild();
        place_cell_editor();
    }
    return QTableView::viewportEvent(e);
}

// Positions editors_[0] over the cell being edited, on each viewport paint. It returns when
// nothing is edited, when there is no list, or when header_->list_index turns a non-zero edited
// column into 0.
void CSl2ListDisplay::place_cell_editor() {
    if (!editing()) return;
    int c = edited_column_;
    const int n = header_->list_index(&c);
    if (n == 0 || (c == 0 && edited_column_ != 0)) return;
    QRect r = visualRect(model_->index(edited_row_, edited_column_));
    if (r.isEmpty()) return;
    // A row above the first visible one keeps the editor out of sight.
    if (edited_row_ < rowAt(0)) r = QRect(r.left(), -10010, r.width(), 10);
    // The editor sits 1 pixel inside the cell on every side.
    r.adjust(1, 1, -1, -1);
    QTextEdit* editor = editors_[0];
    // The geometry is set only when it changes, since this runs on every paint.
    if (editor->geometry() != r) editor->setGeometry(r);
}

// ---- mouse -------------------------------------------------------------------------------

void CSl2ListDisplay::issue_command(int id, int row, int column) {
    // The block holds the window, the list index, the row and the column. Note that
    // pl_new_list_command_data takes the column before the row. If no block is made, no command is
    // queued.
    CommandArgs* args = pl_new_list_command_data(this, model_->list_index(), column, row);
    if (args) ui2_set_deferred_command(id, args, 1);
}

// The row passed on is 1-based. A column that header_->list_index maps to 0 is ignored, as is a
// list that fails to evaluate.
void CSl2ListDisplay::cell_clicked(const QModelIndex& index, QPoint pos) {
    Document* doc = model_->document();
    int c = index.column();
    const int n = header_->list_index(&c);
    if (n == 0 || c == 0 || pl_evaluate_list(doc, n) != 0) return;
    const int row = index.row() + 1;
    PLItemNode* item = pl_item_at_row(doc, n, row);
    if (!item) return;
    // A running command may be waiting for a cell.
    if (ui2_post_list_event(n, c, row)) return;
    int kind = 0;
    pl_item_element(item, &kind);
    // A glyph click needs all four conditions: the tree column type, a group element, list flag
    // bit 0 set, and the release inside the glyph square at the item's depth.
    if (pl_column_type(*doc, n, c) == kTreeColumnType && kind == kGroupKind &&
        pl_list_flags(*doc, n, 1) &&
        PLCellsDelegate::glyph_square(visualRect(index), pl_item_depth(item)).contains(pos))
        issue_command(kCmdGlyphClick, row, c);
}

// Runs on the right button's release. Commands from this menu get the 1-based row and the view
// column.
void CSl2ListDisplay::cell_menu(const QModelIndex& index, QPoint pos) {
    // A right click ends a running command instead.
    if (ui2_current_input_context()) {
        ui2_post_cancel_event(256, 0);
        return;
    }
    if (!index.isValid()) return;
    PopupMenu menu = column_menu();
    platform_popup_menu_append_separator(&menu);
    platform_popup_menu_append(&menu, kCmdInsertItem,
                               string_load_resource(kTextInsertItem, nullptr, 0), false, false);
    const int id =
        platform_popup_menu_track(static_cast<QObject*>(viewport()), menu, pos.x(), pos.y());
    if (id != 0) issue_command(id, index.row() + 1, index.column());
}

// A header click is offered to a running command first and sorts the column otherwise; row 0
// stands for the header.
void CSl2ListDisplay::header_clicked(int section) {
    int c = section;
    const int n = header_->list_index(&c);
    if (n == 0 || c == 0) return;
    if (ui2_post_list_event(n, c, 0)) return;
    issue_command(kCmdSortColumn, 0, c);
}

// The header menu has no insert-item entry, and its commands carry row 0.
void CSl2ListDisplay::header_menu(int section, QPoint pos) {
    const int id = platform_popup_menu_track(static_cast<QObject*>(header_->viewport()),
                                             column_menu(), pos.x(), pos.y());
    if (id != 0) issue_command(id, 0, section);
}

void CSl2ListDisplay::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        // middle_state_ is 0 when idle and 2 while the middle button is held. A second press
        // during a hold changes nothing.
        if (middle_state_ == 0) {
            middle_state_ = 2;
            panning_ = false;
            press_pos_ = e->position().toPoint();
        }
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void CSl2ListDisplay::mouseMoveEvent(QMouseEvent* e) {
    if (middle_state_ == 2 && (e->buttons() & Qt::MiddleButton)) {
        const QPoint pos = e->position().toPoint();
        // The start-drag distance is capped at 20 pixels. Panning begins once the pointer has
        // moved past it in either direction, and the scroll position at that moment is saved.
        const int drag = std::min(std::abs(QApplication::startDragDistance()), 20);
        if (!panning_ && (std::abs(pos.x() - press_pos_.x()) > drag ||
                          std::abs(pos.y() - press_pos_.y()) > drag)) {
            panning_ = true;
            press_scroll_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        }
        // The content follows the pointer from where the button went down.
        if (panning_) {
            // With a saved horizontal scroll of 50 and a press at x 100, moving the pointer to x
            // 130 sets the horizontal scroll to 50 + 100 - 130 = 20.
            horizontalScrollBar()->setValue(press_scroll_.x() + press_pos_.x() - pos.x());
            verticalScrollBar()->setValue(press_scroll_.y() + press_pos_.y() - pos.y());
        }
        e->accept();
        return;
    }
    QTableView::mouseMoveEvent(e);
}

void CSl2ListDisplay::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        if (middle_state_ == 2) {
            // A middle click without panning accepts the running command.
            if (panning_)
                panning_ = false;
            else
                ui2_post_accept_event(1, ui2_mouse_key_state(static_cast<int>(e->modifiers())));
            middle_state_ = 0;
        }
        e->accept();
        return;
    }
    // Qt handles the release first; the left-click and menu handling follow.
    QTableView::mouseReleaseEvent(e);
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (e->button() == Qt::LeftButton) {
        // The release that ends a double click is no click of its own.
        if (after_double_click_) {
            after_double_click_ = false;
            return;
        }
        if (index.isValid() && index.column() >= 1) cell_clicked(index, pos);
    } else if (e->button() == Qt::RightButton) {
        cell_menu(index, pos);
    }
}

void CSl2ListDisplay::mouseDoubleClickEvent(QMouseEvent* e) {
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() != Qt::LeftButton) return;
    // The flag makes the following left release skip cell_clicked.
    after_double_click_ = true;
    // An edit in progress is accepted before the double-click command is queued.
    if (editing()) ui2_post_accept_event(8, 0);
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && index.column() >= 1)
        issue_command(kCmdCellDoubleClick, index.row() + 1, index.column());
}

// Accepting without a menu stops Qt's default context menu; cell_menu runs on the release instead.
void CSl2ListDisplay::contextMenuEvent(QContextMenuEvent* e) {
    // The menu comes with the right button's release.
    e->accept();
}

QWidget* pl_create_list_window(QWidget* parent, int id) {
    // The window always works on theDocument. It starts hidden and carries its window id as a
    // property.
    auto* w = new CSl2ListDisplay(&theDocument, parent);
    w->setProperty("kv_window_id", id);
    w->hide();
    return w;
}

int pl_list_window_shown_id(QWidget* window) {
    // Any window that is not a CSl2ListDisplay gives 0, the same as no list shown.
    auto* display = dynamic_cast<CSl2ListDisplay*>(window);
    return display ? display->shown_list_id() : 0;
}
