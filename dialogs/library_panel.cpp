// The drag-and-drop libraries panel (see library_panel.h).
#include "dialogs/library_panel.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "dialogs/dialog_bar_close.h"
#include "dialogs/libraries.h"
#include "dialogs/services_used.h"
#include "dialogs/transparent_static.h"
#include "foundation/command_ids.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/data_text.h"

namespace {

// Room for a library name with its terminator: names of 260 bytes or more are refused throughout
// the panel, and the rename field takes at most 259 characters.
constexpr int kNameRoom = 260;
// Item data roles: the project's full path, and the item's index into previews_.
constexpr int kPathRole = Qt::UserRole;
constexpr int kPreviewRole = Qt::UserRole + 1;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// Draws each project as a picture on white in a sunken frame, its name
// underneath in the button colours.
class ThumbnailDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QPalette& pal = option.palette;
        p->fillRect(option.rect, pal.button());
        const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
        const QSize size = option.decorationSize;
        // Centres a decorationSize frame 2 px below the top. For a 200-wide cell and a 180-wide
        // picture, the frame starts 10 px in.
        const QRect frame(option.rect.left() + (option.rect.width() - size.width()) / 2,
                          option.rect.top() + 2, size.width(), size.height());
        // A zero decoration size gives an empty frame and no picture, only the label.
        if (!frame.isEmpty()) {
            p->fillRect(frame, Qt::white);
            qDrawShadePanel(p, frame.adjusted(-1, -1, 1, 1), pal, true, 1);
            icon.paint(p, frame);
        }
        // The highlight strip starts 3 px under the frame, 1 px above the label, and is 2 px
        // taller than a text line.
        if (option.state & QStyle::State_Selected)
            p->fillRect(QRect(option.rect.left(), frame.bottom() + 3, option.rect.width(),
                              option.fontMetrics.height() + 2),
                        pal.highlight());
        p->setPen(option.state & QStyle::State_Selected ? pal.highlightedText().color()
                                                        : pal.buttonText().color());
        const QRect label(option.rect.left(), frame.bottom() + 4, option.rect.width(),
                          option.fontMetrics.height());
        p->drawText(
            label, Qt::AlignHCenter | Qt::AlignTop,
            option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, label.width()));
    }
    // 4 px wider than the picture for the frame. The height adds one text line and 10 px of gaps,
    // the same as the grid set in fit_thumbnails.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.decorationSize.width() + 4,
                     option.decorationSize.height() + option.fontMetrics.height() + 10);
    }
};

// Appends each name or path to the vector passed as user; returning 1 never stops the walk.
int add_name(const char* name, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(name);
    return 1;
}

std::vector<std::string> all_libraries() {
    std::vector<std::string> names;
    // Names arrive already sorted by library_list.
    library_list(kLibraryFolder, add_name, &names);
    return names;
}

}  // namespace

// =============================================================================
// Project previews
// =============================================================================

QImage library_thumbnail_image(const std::vector<ProjectPreview>& previews, int side) {
    if (previews.empty() || side <= 0) return {};
    const ProjectPreview* best = nullptr;
    for (const ProjectPreview& t : previews)
        if (t.size >= side && (!best || t.size < best->size)) best = &t;
    if (!best)
        for (const ProjectPreview& t : previews)
            if (!best || t.size > best->size) best = &t;
    QImage image;
    // A PNG that does not decode gives a null image, for which load_thumbnails shows the fallback
    // icon.
    if (!image.loadFromData(best->png.data(), static_cast<int>(best->png.size()), "PNG")) return {};
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// =============================================================================
// CLibraryList
// =============================================================================

CLibraryList::CLibraryList(QWidget* parent) : QListWidget(parent) {
    setObjectName("KAVRO_LibraryList");
    setProperty("kv_control", kLibraryList);
    setViewMode(QListView::IconMode);
    // One column, top to bottom, without wrapping, so only vertical scrolling occurs.
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Needed so that startDrag is called at all; the override below starts no real drag.
    setDragEnabled(true);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new ThumbnailDelegate(this));
}

void CLibraryList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler runs first. The item is the one under the pointer, not the current one.
    QListWidget::mouseDoubleClickEvent(event);
    QListWidgetItem* item = itemAt(event->position().toPoint());
    if (!item || !on_command) return;
    if (event->button() == Qt::RightButton)
        on_command(kCmdOpenGivenProject, item);
    else if (event->button() == Qt::LeftButton)
        on_command(kCmdProjectDoubleClick, item);
}

void CLibraryList::keyPressEvent(QKeyEvent* event) {
    // Enter runs the same command as dragging, on the first selected item. The event is consumed,
    // so the base class never sees it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QList<QListWidgetItem*> chosen = selectedItems();
        if (!chosen.isEmpty() && on_command) on_command(kCmdDroppedProject, chosen.first());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// No QDrag is made and the allowed actions are ignored.
void CLibraryList::startDrag(Qt::DropActions) {
    // Dragging a project out of the panel opens it, as a dropped one does.
    if (QListWidgetItem* item = currentItem(); item && on_command)
        on_command(kCmdDroppedProject, item);
}

// =============================================================================
// CDragDropLibraryDialog
// =============================================================================

CDragDropLibraryDialog::CDragDropLibraryDialog(Document* doc, QWidget* parent)
    : QDockWidget(parent), doc_(doc) {
    setObjectName("KAVRO_DragDropLibraryDialog");
    setProperty("kv_template", kLibraryPanelTemplate);
    setWindowTitle(text(24996));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // Together with closeEvent this keeps the panel alive when closed; it is only hidden.
    setAttribute(Qt::WA_DeleteOnClose, false);

    const DlgBarBody made =
        dlg_bar_make_body(this, "KAVRO_DragDropLibrary", text(25403), kLibraryCaption);
    QWidget* body = made.body;
    QVBoxLayout* column = made.column;
    caption_ = made.caption;

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    chooser_ = new QToolButton(body);
    chooser_->setObjectName("chooser");
    chooser_->setProperty("kv_control", kLibraryChooser);
    chooser_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    chooser_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    chooser_->setArrowType(Qt::DownArrow);
    chooser_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    new_button_ = new QToolButton(body);
    new_button_->setObjectName("new");
    new_button_->setProperty("kv_control", kLibraryNewButton);
    new_button_->setText(text(24997));
    new_button_->setPopupMode(QToolButton::MenuButtonPopup);
    new_menu_ = new QMenu(new_button_);
    // Each row gives a menu command id, its text id and the member to run. The id is stored on the
    // action as "kv_command".
    const struct {
        int id;
        int text;
        void (CDragDropLibraryDialog::*run)();
    } items[] = {{kCmdLibraryRemove, 24998, &CDragDropLibraryDialog::remove_library},
                 {kCmdLibraryRename, 24999, &CDragDropLibraryDialog::rename_library},
                 {kCmdLibraryChangeContent, 25400, &CDragDropLibraryDialog::change_content}};
    for (const auto& item : items) {
        QAction* a = new_menu_->addAction(text(item.text));
        a->setProperty("kv_command", item.id);
        // A local copy of the member pointer, so the lambda can capture it by value.
        const auto run = item.run;
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    }
    new_button_->setMenu(new_menu_);
    row->addWidget(chooser_, 1);
    row->addWidget(new_button_);
    column->addLayout(row);

    // The rename field lies over the chooser while a name is typed.
    rename_edit_ = new QLineEdit(body);
    rename_edit_->setObjectName("rename");
    rename_edit_->setProperty("kv_control", kLibraryRenameEdit);
    rename_edit_->setTextMargins(0, 0, 0, 0);
    rename_edit_->setMaxLength(kNameRoom - 1);
    rename_edit_->hide();

    list_ = new CLibraryList(body);
    // Every list command goes through run_command with the item it concerns.
    list_->on_command = [this](int id, QListWidgetItem* item) { run_command(id, item); };
    // The viewport's resizes are watched so the thumbnails follow the panel's width.
    list_->viewport()->installEventFilter(this);
    column->addWidget(list_, 1);
    setWidget(body);
    setMinimumWidth(160);

    connect(chooser_, &QToolButton::clicked, this, [this] { choose_library(); });
    connect(new_button_, &QToolButton::clicked, this, [this] { new_library(); });
    // Starts hidden; showEvent runs initialise on the first show.
    hide();
}

CDragDropLibraryDialog::~CDragDropLibraryDialog() = default;

std::string CDragDropLibraryDialog::current_library() const {
    // The button shows the name with its '&' doubled; the name itself
    // stands beside it.
    return chooser_->property("kv_library").toString().toStdString();
}

std::string CDragDropLibraryDialog::item_path(const QListWidgetItem* item) {
    return item ? item->data(kPathRole).toString().toStdString() : std::string();
}

void CDragDropLibraryDialog::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    if (!initialised_) initialise();
}

void CDragDropLibraryDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the widget; dlg_bar_hide_on_close takes care of hiding it.
    event->ignore();
    dlg_bar_hide_on_close(this);
}

void CDragDropLibraryDialog::initialise() {
    // Set first, so later shows never run this again. library_support_check always returns 1 here.
    initialised_ = true;
    if (!library_support_check()) return;
    // With no document, no saved name is read and none is written later.
    const std::string current = doc_ ? doc_->settings.current_dragdrop_library : "";
    // The saved library is used only while its file still exists; otherwise the first library by
    // name is chosen.
    if (!current.empty() && library_exists(kLibraryFolder, current.c_str()) == 1)
        select_library(current);
    else
        select_first_library();
}

void CDragDropLibraryDialog::select_first_library() {
    chooser_->setText(QString());
    chooser_->setProperty("kv_library", QString());
    list_->clear();
    previews_.clear();
    // The first start of this version brings the previous version's libraries.
    library_exists(kLibraryFolder, "");
    const std::vector<std::string> names = all_libraries();
    // With no libraries at all, "" is selected: a blank chooser and an empty list.
    select_library(names.empty() ? std::string() : names.front());
}

void CDragDropLibraryDialog::select_library(const std::string& name) {
    if (doc_) {
        // Copied into the settings truncated to 259 bytes and always terminated.
        std::strncpy(doc_->settings.current_dragdrop_library, name.c_str(), kNameRoom - 1);
        doc_->settings.current_dragdrop_library[kNameRoom - 1] = '\0';
    }
    chooser_->setText(platform_data_text(name));
    chooser_->setProperty("kv_library", QString::fromStdString(name));
    refresh();
}

void CDragDropLibraryDialog::refresh() {
    list_->clear();
    previews_.clear();
    const std::string name = current_library();
    std::vector<std::string> paths;
    // Only *.kvo files are collected, in folder order; no library means an empty list.
    if (!name.empty()) library_members(kLibraryFolder, name.c_str(), "*.kvo", add_name, &paths);
    list_->setUpdatesEnabled(false);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, std::string>> entries;
    for (const std::string& p : paths) {
        // completeBaseName drops only the last suffix, so "a.b.kvo" shows as "a.b". A file named
        // ".kvo" gives an empty title and is skipped.
        const QString title = QFileInfo(QString::fromStdString(p)).completeBaseName();
        if (!title.isEmpty()) entries.emplace_back(title, p);
    }
    std::stable_sort(entries.begin(), entries.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.first, b.first) < 0;
    });
    for (const auto& [title, path] : entries) {
        auto* item = new QListWidgetItem(title, list_);
        item->setData(kPathRole, QString::fromStdString(path));
        // previews_ grows in step with the items, so this index finds the item's previews in
        // load_thumbnails.
        item->setData(kPreviewRole, static_cast<int>(previews_.size()));
        item->setToolTip(QString::fromStdString(path));
        // Only the preview data is read here; pictures are made at the current side in
        // load_thumbnails.
        previews_.push_back(library_read_project_thumbnails(path.c_str()));
    }
    list_->setUpdatesEnabled(true);
    // Fitting first sets side_, which load_thumbnails needs.
    fit_thumbnails();
    load_thumbnails();
}

void CDragDropLibraryDialog::fit_thumbnails() {
    if (list_->count() == 0) return;
    // One column as wide as the list, with room kept for a scroll bar that
    // is not shown yet, so that its coming does not change the width.
    int side = list_->viewport()->width() - 4;
    if (!list_->verticalScrollBar()->isVisible())
        side -= list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // Example: a viewport 221 wide with a hidden 16-pixel scroll bar gives 221-4-16 = 201, rounded
    // down to the even 200. At least 2 is kept.
    side &= ~1;
    side = std::max(side, 2);
    // An unchanged side skips the relayout.
    if (side == side_ && list_->iconSize() == QSize(side, side)) return;
    side_ = side;
    list_->setIconSize(QSize(side, side));
    // The grid matches ThumbnailDelegate::sizeHint: picture plus 4 wide, picture plus a text line
    // plus 10 high.
    list_->setGridSize(QSize(side + 4, side + list_->fontMetrics().height() + 10));
    list_->doItemsLayout();
}

void CDragDropLibraryDialog::load_thumbnails() {
    // side_ stays 0 until fit_thumbnails has run with items present.
    if (list_->count() == 0 || side_ <= 0) return;
    const QIcon app_icon(":/icons/application_64.png");
    const QPixmap fallback =
        app_icon.pixmap(QSize(side_, side_))
            .scaled(side_, side_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    for (int k = 0; k < list_->count(); ++k) {
        QListWidgetItem* item = list_->item(k);
        const int preview = item->data(kPreviewRole).toInt();
        QImage image;
        // The stored index is range-checked before previews_ is used.
        if (preview >= 0 && preview < static_cast<int>(previews_.size()))
            image = library_thumbnail_image(previews_[preview], side_);
        item->setIcon(image.isNull() ? QIcon(fallback) : QIcon(QPixmap::fromImage(image)));
        // Records 1 when a real preview was drawn and 0 for the fallback icon.
        item->setData(Qt::UserRole + 2, image.isNull() ? 0 : 1);
    }
}

bool CDragDropLibraryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) {
        const int before = side_;
        fit_thumbnails();
        // Pictures are rescaled only when the side really changed, not on every resize.
        if (side_ != before) load_thumbnails();
    }
    return QDockWidget::eventFilter(watched, event);
}

void CDragDropLibraryDialog::choose_library() {
    const std::vector<std::string> names = all_libraries();
    // With no library, the chooser goes straight to making one.
    if (names.empty()) return new_library();
    QMenu menu(this);
    menu.setObjectName("library_choice");
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);
    const std::string current = current_library();
    for (size_t k = 0; k < names.size(); ++k) {
        QAction* a = menu.addAction(platform_data_text(names[k]));
        a->setCheckable(true);
        a->setChecked(names[k] == current);
        // Data holds k+1, so the 0 that toInt gives for missing data never matches a library. It
        // is range-checked again after the menu closes.
        a->setData(static_cast<int>(k + 1));
        group->addAction(a);
    }
    // The menu opens under the chooser; exec returns null when it is dismissed.
    QAction* chosen = menu.exec(chooser_->mapToGlobal(QPoint(0, chooser_->height())));
    if (!chosen) return;
    const int k = chosen->data().toInt();
    if (k >= 1 && k <= static_cast<int>(names.size()) && names[k - 1].size() < kNameRoom)
        select_library(names[k - 1]);
}

void CDragDropLibraryDialog::new_library() {
    // The current library is kept so it can be selected again if the new one is abandoned.
    const std::string keep = current_library();
    if (keep.size() >= kNameRoom) return;
    char name[kNameRoom] = {};
    if (library_create(kLibraryFolder, text(24995).toUtf8().constData(), name, sizeof name) != 0)
        return;
    select_library(name);
    // Cancel (1) or an error (-1) deletes the just-made library and returns to the previous one,
    // which may be "".
    if (library_manage(kLibraryFolder, name, this) != 0) {
        library_delete(kLibraryFolder, name);
        select_library(keep);
        return;
    }
    // After OK, the list shows the projects of the folders just chosen.
    refresh();
    // The new library gets its name at once.
    QMetaObject::invokeMethod(
        this, [this] { rename_library(); }, Qt::QueuedConnection);
}

void CDragDropLibraryDialog::remove_library() {
    const std::string name = current_library();
    if (name.size() >= kNameRoom) return;
    char question[1024];
    // The text of resource 25401 is the format and the name its argument; the result is cut at
    // 1023 bytes.
    std::snprintf(question, sizeof question, string_load_resource(25401, nullptr, 0), name.c_str());
    // Only answer 1 deletes. In every case the first library is then selected.
    if (ui2_question_box(question, 1) == 1) library_delete(kLibraryFolder, name.c_str());
    select_first_library();
}

void CDragDropLibraryDialog::change_content() {
    const std::string name = current_library();
    if (name.empty() || name.size() >= kNameRoom) return;
    // The result is ignored; the list is rebuilt after OK and Cancel alike.
    library_manage(kLibraryFolder, name.c_str(), this);
    refresh();
}

void CDragDropLibraryDialog::rename_library() {
    const std::string keep = current_library();
    // A visible rename field means a rename is already running, so this call returns at once.
    if (keep.empty() || keep.size() >= kNameRoom || rename_edit_->isVisible()) return;
    if ((ui2_command_gate(1, 0, nullptr) & 0xFF) != 1) return;
    // From here on, every path pops this context again at the end.
    ui2_push_input_context(1, &rename_context_);
    // Over the chooser, inside its frame and clear of its arrow.
    const QRect r = chooser_->geometry();
    const int arrow =
        chooser_->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, chooser_);
    const int h = rename_edit_->sizeHint().height();
    // Sits 4 px in from the left and is centred vertically. For a 200-wide chooser with a 14-pixel
    // arrow the field is 178 wide, never less than 1.
    rename_edit_->setGeometry(r.left() + 4, r.top() + (r.height() - h) / 2,
                              std::max(1, r.width() - arrow - 8), h);
    rename_edit_->setText(QString::fromStdString(keep));
    rename_edit_->show();
    rename_edit_->raise();
    rename_edit_->setFocus(Qt::OtherFocusReason);
    rename_edit_->selectAll();
    // After selectAll, the cursor moves to the end with the whole text still marked.
    rename_edit_->end(true);
    bool accepted = false;
    InputEvent event;
    // Waits for events until an accept or a cancel; every other event is freed here and ignored.
    for (;;) {
        ui2_wait_input_event(&event);
        // Enter and Esc, as typed into the field or posted by the shell.
        if (event.kind == kInputEventAccept && (event.code == 0 || event.code == 2)) {
            accepted = true;
            break;
        }
        // Any cancel ends the rename: Esc, and a quit or another command
        // that must unwind this loop first.
        if (event.kind == kInputEventCancel) break;
        ui2_free_input_event(&event);
    }
    if (accepted) {
        const std::string now = rename_edit_->text().toStdString();
        // An empty name or a refused rename (a taken or invalid name) keeps the old library
        // selected and says nothing.
        if (!now.empty() && library_rename(kLibraryFolder, keep.c_str(), now.c_str()) == 0)
            select_library(now);
    }
    rename_edit_->hide();
    // The event that ended the loop was not freed inside it, so it is freed here.
    ui2_free_input_event(&event);
    ui2_pop_input_context();
}

void CDragDropLibraryDialog::run_command(int id, QListWidgetItem* item) {
    const std::string path = item_path(item);
    // Items without a stored path run nothing.
    if (path.empty()) return;
    // A command that waits for a text takes the path; nothing runs then.
    if (ui2_post_text_event(path.c_str()) != 0) return;
    // The buffer holds the path with its terminator, path.size()+1 bytes.
    CommandArgs* args = ui2_new_shared_blob(path.size() + 1, path.c_str());
    if (!args) return;
    ui2_execute_command(doc_, id, args);
}
