// The thumbnail picker (see material_picker.h).
#include "dialogs/material_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

#include "app/services_used.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/material_picker_source.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace {

// The grid's first row starts this far below the area's top.
constexpr int kGridTop = 20;
// Top of the first row's name labels, below its cell; together with kPickerLabelHeight it also
// sets the grid's height.
constexpr int kLabelTop = 158;

// Set by CKugelMat to its rows times columns: 20 for 4 x 5.
int g_items_per_page = 20;

// The resource string for id, read as UTF-8.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The QMenu window colour, used for the two-pixel ground around each cell.
QColor menu_colour() {
    return QApplication::palette("QMenu").color(QPalette::Window);
}

}  // namespace

// =============================================================================
// CDIBitmap
// =============================================================================

CDIBitmap::CDIBitmap(const uint8_t* pixels, int width, int height, QRgb fill) {
    // A negative height is taken by its size, so the grid's -kPickerCellHeight gives 128 rows.
    const int h = height < 0 ? -height : height;
    // No pixels, no width or no rows leaves image_ null, and draw then paints nothing.
    if (!pixels || width <= 0 || h == 0) return;
    const int stride = width * 3;
    if (width % 4 != 0) {
        // Rounds up to whole groups of four pixels: width 5 gives 8, so each copied row is 24
        // bytes, with three fill pixels after the 15 bytes of picture.
        const int padded = (width + 3) / 4 * 4;
        copy_.resize(static_cast<size_t>(padded) * 3 * h);
        for (int y = 0; y < h; ++y) {
            uint8_t* row = copy_.data() + static_cast<size_t>(y) * padded * 3;
            std::memcpy(row, pixels + static_cast<size_t>(y) * stride, stride);
            for (int x = width; x < padded; ++x) {
                row[3 * x] = static_cast<uint8_t>(qBlue(fill));
                row[3 * x + 1] = static_cast<uint8_t>(qGreen(fill));
                row[3 * x + 2] = static_cast<uint8_t>(qRed(fill));
            }
        }
        // The QImage is built over copy_'s buffer without copying it, which is why copy_ is kept
        // as a member.
        image_ = QImage(copy_.data(), padded, h, padded * 3, QImage::Format_BGR888);
    } else {
        // Cell width 172 is a multiple of 4, so the grid takes this path: the QImage points at the
        // caller's buffer, which must stay valid while the picture is drawn.
        image_ = QImage(pixels, width, h, stride, QImage::Format_BGR888);
    }
}

void CDIBitmap::draw(QPainter* painter, int x, int y) const {
    if (painter && !image_.isNull()) painter->drawImage(x, y, image_);
}

// =============================================================================
// CPickerGrid
// =============================================================================

CPickerGrid::CPickerGrid(CMiniUIWindow* owner, const PickerGeometry& geometry)
    : QWidget(owner), owner_(owner), g_(geometry) {
    setObjectName("grid");
    setProperty("kv_control", 3525);
    setMouseTracking(true);
    // For the material picker's 4 x 5 geometry this is 10 + 5 x 182 = 920 wide and 3 x 173 + 158 +
    // 17 + 4 = 698 high.
    setFixedSize(g_.inset + g_.columns * g_.column_pitch,
                 (g_.rows - 1) * g_.row_pitch + kLabelTop + kPickerLabelHeight + 4);
    // One label per slot, made once; show_labels fills and shows those of the current page.
    const int cells = g_.rows * g_.columns;
    for (int s = 0; s < cells; ++s) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignCenter);
        l->setTextFormat(Qt::PlainText);
        const int r = s / g_.columns, c = s % g_.columns;
        // The 5-pixel offset centres the 162-wide label under the 172-wide cell.
        l->setGeometry(c * g_.column_pitch + g_.inset + 5, r * g_.row_pitch + kLabelTop,
                       kPickerLabelWidth, kPickerLabelHeight);
        // Pointer events pass through the labels, so moves and clicks over a name reach the grid.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->hide();
        l->setEnabled(false);
        labels_.push_back(l);
    }
}

QRect CPickerGrid::cell_rect(int slot) const {
    // Slot numbers run row by row: with 5 columns, slot 7 is row 1, column 2.
    const int r = slot / g_.columns, c = slot % g_.columns;
    return QRect(g_.inset + c * g_.column_pitch, kGridTop + r * g_.row_pitch, kPickerCellWidth,
                 kPickerCellHeight);
}

int CPickerGrid::slot_at(const QPoint& point) const {
    // A linear search over the cells; points in the gaps between them give -1.
    for (int s = 0; s < g_.rows * g_.columns; ++s)
        if (cell_rect(s).contains(point)) return s;
    return -1;
}

void CPickerGrid::show_labels() {
    // The names of the page's items; the slots beyond them stay empty.
    CMiniImage* source = owner_->source();
    const int per_page = owner_->items_per_page();
    const int first = owner_->page() * per_page;
    for (int s = 0; s < per_page; ++s) {
        QLabel* l = labels_[s];
        // On the last page only the remaining items count: 41 items at 20 a page leave slot 0 of
        // page 2 used and the rest hidden.
        const bool used = first + s < owner_->item_count();
        l->setText(used && source ? QString::fromUtf8(source->item_name(first + s)) : QString());
        l->setEnabled(used);
        l->setVisible(used);
    }
}

void CPickerGrid::clear_highlight() {
    highlighted_ = -1;
    update();
}

void CPickerGrid::paintEvent(QPaintEvent*) {
    // Marks the window as painting, so pointer moves are ignored and Cancel goes to the source
    // while the cells are drawn.
    owner_->set_painting(1);
    QPainter p(this);
    CMiniImage* source = owner_->source();
    const int per_page = owner_->items_per_page();
    const int first = owner_->page() * per_page;
    const int count = owner_->item_count();
    const QColor frame = menu_colour();
    const QColor dark(63, 63, 63);
    int shown = 0;
    // shown counts the painted cells, so the highlight is drawn only on a cell that has an item.
    for (int s = 0; s < per_page && first + s < count; ++s, ++shown) {
        const int index = first + s;
        const QRect cell = cell_rect(s);
        p.fillRect(cell.adjusted(-2, -2, 2, 2), frame);
        // A source's ready pixels are drawn as a 172 x 128 picture with black padding; otherwise
        // the source draws the item itself.
        const uint8_t* pixels = source ? source->item_pixels(index) : nullptr;
        if (pixels) {
            CDIBitmap(pixels, kPickerCellWidth, -kPickerCellHeight, qRgb(0, 0, 0))
                .draw(&p, cell.left(), cell.top());
        } else {
            p.save();
            // The clip and the save/restore keep what the source draws inside the grid and keep
            // its painter state out of later cells.
            p.setClipRect(rect());
            p.fillRect(cell, dark);
            if (source)
                source->draw_item(&p, index, cell.left(), cell.top(), cell.right() + 1,
                                  cell.bottom() + 1);
            p.restore();
        }
    }
    if (highlighted_ >= 0 && highlighted_ < shown) {
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel frame just outside the cell.
        p.drawRect(cell_rect(highlighted_).adjusted(-1, -1, 0, 0));
    }
    // Lets pointer moves and Cancel act normally again.
    owner_->set_painting(0);
}

void CPickerGrid::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    // While paintEvent runs, moves change neither the selection nor the highlight.
    if (owner_->painting()) return;
    const int slot = slot_at(event->position().toPoint());
    const int index = owner_->page() * owner_->items_per_page() + slot;
    // Slot -1, or a slot past the last item on a short page, does nothing and keeps the last
    // selection.
    if (slot < 0 || index >= owner_->item_count()) return;
    owner_->set_selected(index);
    if (slot != highlighted_) {
        highlighted_ = slot;
        update();
    }
}

void CPickerGrid::mousePressEvent(QMouseEvent* event) {
    // Only the left button picks; other buttons go to QWidget.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const int slot = slot_at(event->position().toPoint());
    const int index = owner_->page() * owner_->items_per_page() + slot;
    // Clicks on empty slots are ignored; a valid one closes the dialog through choose.
    if (slot < 0 || index >= owner_->item_count()) return;
    owner_->choose(index);
}

// =============================================================================
// CMiniUIWindow
// =============================================================================

CMiniUIWindow::CMiniUIWindow(CMiniImage* source, const PickerGeometry& geometry,
                             const char* caption, QWidget* owner)
    : Ui2SemiModalDialog(3501, owner), source_(source), g_(geometry), caption_(caption) {
    setObjectName("CKugelMat");
}

int CMiniUIWindow::item_count() const {
    return source_ ? std::max(0, source_->count()) : 0;
}

bool CMiniUIWindow::OnCreate() {
    // The picker's own grey ground.
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, QColor(170, 170, 170));
    setPalette(ground);

    // The grid sits centred on top, with the paging group, a stretch, and OK and Cancel in one row
    // beneath it.
    auto* column = new QVBoxLayout(this);
    grid_ = new CPickerGrid(this, g_);
    column->addWidget(grid_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    auto* pages = new QGroupBox(text(5380), this);
    pages->setObjectName("page_group");
    pages->setProperty("kv_control", 3530);
    auto* page_row = new QHBoxLayout(pages);
    previous_ = new QPushButton("<<<<", pages);
    previous_->setObjectName("previous");
    spin_ = new QSpinBox(pages);
    spin_->setObjectName("page");
    goto_ = new QPushButton(text(5381), pages);
    goto_->setObjectName("goto");
    next_ = new QPushButton(">>>>", pages);
    next_->setObjectName("next");
    for (QWidget* w : {static_cast<QWidget*>(previous_), static_cast<QWidget*>(spin_),
                       static_cast<QWidget*>(goto_), static_cast<QWidget*>(next_)})
        page_row->addWidget(w);
    row->addWidget(pages);
    row->addStretch(1);

    // The folder list and the file types stay hidden: the picker shows one folder.
    auto* folders = new QListWidget(this);
    folders->setObjectName("folders");
    auto* types = new QComboBox(this);
    types->setObjectName("file_types");
    for (QWidget* w : {static_cast<QWidget*>(folders), static_cast<QWidget*>(types)}) {
        w->hide();
        w->setEnabled(false);
    }

    auto* ok = new QPushButton(text(40601), this);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton(text(4149), this);
    cancel->setObjectName("cancel");
    // Neither button takes the default role when it gets focus.
    for (QPushButton* b : {ok, cancel}) b->setAutoDefault(false);
    row->addWidget(ok, 0, Qt::AlignBottom);
    row->addWidget(cancel, 0, Qt::AlignBottom);
    column->addLayout(row);

    connect(previous_, &QPushButton::clicked, this, [this] { previous_page(); });
    connect(next_, &QPushButton::clicked, this, [this] { next_page(); });
    connect(goto_, &QPushButton::clicked, this, [this] { goto_page(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    return true;
}

bool CMiniUIWindow::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    setWindowTitle(QString::fromUtf8(caption_));
    setWindowIcon(QIcon(":/icons/application_64.png"));
    // setup_pages needs grid_ and the paging widgets made in OnCreate.
    setup_pages();
    grid_->clear_highlight();
    return true;
}

void CMiniUIWindow::setup_pages() {
    selected_ = -1;
    page_ = 0;
    const int per_page = items_per_page();
    // The page count rounds up: 41 items at 20 a page give 2 + 1 = 3 pages, and no items give 0.
    page_count_ = item_count() / per_page + (item_count() % per_page ? 1 : 0);
    // With one page or none, the paging controls stay disabled and the spin's range is left alone.
    const bool paging = page_count_ > 1;
    for (QWidget* w : {static_cast<QWidget*>(next_), static_cast<QWidget*>(previous_),
                       static_cast<QWidget*>(goto_), static_cast<QWidget*>(spin_)})
        w->setEnabled(paging);
    if (paging) {
        spin_->setRange(1, page_count_);
        spin_->setValue(1);
    }
    grid_->show_labels();
    grid_->update();
}

void CMiniUIWindow::show_page(int page) {
    page_ = page;
    // The spin shows pages from 1; the window counts them from 0.
    spin_->setValue(page_ + 1);
    grid_->show_labels();
    grid_->clear_highlight();
}

void CMiniUIWindow::next_page() {
    // A source with no items has no pages, so the paging buttons do nothing.
    if (page_count_ < 1) return;
    // With 3 pages, next from page 2 wraps to 0, and previous from 0 goes to 2.
    show_page(page_ + 1 >= page_count_ ? 0 : page_ + 1);
}

void CMiniUIWindow::previous_page() {
    if (page_count_ < 1) return;
    show_page(page_ == 0 ? page_count_ - 1 : page_ - 1);
}

void CMiniUIWindow::goto_page() {
    if (page_count_ < 1) return;
    // Converts the spin's 1-based value and clamps it to 0 .. page_count_ - 1.
    show_page(std::clamp(spin_->value() - 1, 0, page_count_ - 1));
}

void CMiniUIWindow::choose(int index) {
    // The index is set before OnOK, so selected_index reports the clicked item after the dialog
    // closes.
    selected_ = index;
    OnOK();
}

void CMiniUIWindow::OnCancel() {
    // While the grid is painted, Cancel stops the source instead.
    if (painting_) {
        if (source_) source_->cancel();
        return;
    }
    Ui2SemiModalDialog::OnCancel();
}

// =============================================================================
// CMiniUI and CKugelMat
// =============================================================================

struct CMiniUI::Impl {
    CMiniImage* source = nullptr;
    // A writable buffer of 260 characters, zero-filled, handed out by folder().
    char folder[260] = {0};
    int selected = -1;
    PickerGeometry geometry;
    const char* caption = "";
};

// Impl starts with the default 4 x 5 geometry, no source and an empty caption.
CMiniUI::CMiniUI() : impl_(new Impl) {}

CMiniUI::~CMiniUI() {
    delete impl_;
}

void CMiniUI::set_image_source(CMiniImage* source) {
    impl_->source = source;
}

char* CMiniUI::folder() {
    return impl_->folder;
}

int CMiniUI::DoModal() {
    // Reset so that a cancelled run reports -1.
    impl_->selected = -1;
    // Scripted (tests of the callers): the first queued answer is the
    // result, after an OK the next one the chosen index.
    if (platform_message_box_scripted()) {
        // 2 is the result when no answer is queued.
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        if (answer == 1) {
            int index = -1;
            // Without a second queued answer the selection stays -1.
            if (platform_scripted_answer_take(&index)) impl_->selected = index;
        }
        return answer;
    }
    // A fresh window for each run, parented to the main window; it lives only for this call.
    CMiniUIWindow window(impl_->source, impl_->geometry, impl_->caption, ui2_main_window());
    const int result = window.DoModal();
    // Only a result of 1 takes the window's selection; other results leave -1.
    if (result == 1) impl_->selected = window.selected_index();
    return result;
}

int CMiniUI::selected_index() const {
    return impl_->selected;
}

CKugelMat::CKugelMat(int /*mode*/, void* /*parent*/) {
    // 4 rows of 5, with 182 x 173 pitches and a 10-pixel inset.
    impl_->geometry = PickerGeometry{4, 5, 182, 173, 10};
    impl_->caption = "Pick material";
    // Keeps the file's per-page count in step with this geometry.
    g_items_per_page = impl_->geometry.rows * impl_->geometry.columns;
}
