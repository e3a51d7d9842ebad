// The plot pen dialog (see pen_dialog.h).
#include "plot/pen_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/drawing_units.h"
#include "model/pens.h"
#include "model/services_used.h"
#include "ogl2/shell_services.h"
#include "platform/message_box.h"
#include "views/view_services.h"

namespace {

// The dialog template number handed to Ui2SemiModalDialog; kScreen and kPlotter below are the
// colour kinds that doc_pen_colour and doc_set_pen_colour take.
constexpr int kTemplate = 42824;
constexpr int kScreen = 1, kPlotter = 2;
// The change mask of a part whose pens changed.
constexpr uint32_t kPartPensChanged = 32;
// Column widths in dialog units and the pixels of one.
constexpr int kColumnUnits[4] = {45, 58, 58, 45};
// Each column's pixel width is its dialog units times this, e.g. 45 units give 90 pixels and 58
// give 116.
constexpr int kPixelsPerUnit = 2;
constexpr int kCustomColours = 16;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

QColor colour_of(const double rgb[3]) {
    auto byte = [](double v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return QColor(byte(rgb[0]), byte(rgb[1]), byte(rgb[2]));
}

// The colour goes into the custom colours unless it is there already: at
// the first white entry, else at the last.
void offer_custom_colour(const QColor& colour) {
    // Index of the first white custom colour, or -1. The scan returns early once it meets an exact
    // match, so a colour is never added twice.
    int white = -1;
    for (int i = 0; i < kCustomColours; ++i) {
        const QColor c = QColorDialog::customColor(i);
        if (c.rgb() == colour.rgb()) return;
        if (white < 0 && c.rgb() == QColor(Qt::white).rgb()) white = i;
    }
    QColorDialog::setCustomColor(white >= 0 ? white : kCustomColours - 1, colour);
}

}  // namespace

// The pen count is read once here; the list's rows and backup_ are both sized from it.
CStift2Dialog::CStift2Dialog(Document* doc, int /*ignored*/, int current_pen, QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner),
      doc_(doc),
      current_pen_(current_pen),
      pen_count_(doc_pen_count()) {
    setObjectName("CStift2Dialog");
    set_dialog_key("IDD_STIFT_DIALOG3");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

CStift2Dialog::PenValues CStift2Dialog::values_of(int pen) const {
    PenValues v{};
    doc_pen_colour(*doc_, pen, kScreen, &v[0], &v[1], &v[2]);
    doc_pen_colour(*doc_, pen, kPlotter, &v[3], &v[4], &v[5]);
    v[6] = doc_pen_width(*doc_, pen);
    return v;
}

// The list has no edit triggers, so a width can be edited only through the editItem call in
// cell_clicked. The width column is the only one whose items are flagged editable.
bool CStift2Dialog::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    list_ = new QTableWidget(pen_count_, 4, this);
    list_->setObjectName("pens");
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->verticalHeader()->hide();
    const int titles[4] = {20013, 20014, 20012, 20011};
    for (int c = 0; c < 4; ++c) {
        auto* header = new QTableWidgetItem(text(titles[c]));
        list_->setHorizontalHeaderItem(c, header);
        list_->setColumnWidth(c, kColumnUnits[c] * kPixelsPerUnit);
    }
    // Pen number first, width last.
    QHeaderView* header = list_->horizontalHeader();
    // The sections move one by one to positions 0, 1 and 2, which leaves the width column last.
    header->moveSection(header->visualIndex(kPenNumber), 0);
    header->moveSection(header->visualIndex(kScreenColour), 1);
    header->moveSection(header->visualIndex(kPlotterColour), 2);
    for (int row = 0; row < pen_count_; ++row) {
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(c == kWidth ? Qt::ItemIsEnabled | Qt::ItemIsEditable
                                       : Qt::ItemIsEnabled);
            list_->setItem(row, c, item);
        }
    }
    connect(list_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { cell_clicked(row, column); });
    // itemChanged also fires when the code itself sets text or a background, which is why
    // width_edited checks initialising_.
    connect(list_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kWidth) width_edited(item->row());
    });
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(text(40602), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(list_);
    layout->addWidget(buttons);
    return true;
}

// initialising_ stays 1 through setup, so item changes made while filling the rows are not taken
// as edits.
bool CStift2Dialog::OnInitDialog() {
    initialising_ = 1;
    setWindowTitle(text(25112));
    for (int row = 0; row < pen_count_; ++row) show_row(row);
    // A pen outside 1..pen_count_ leaves no row current. For example, pen 5 becomes row 4, while
    // pen 0 becomes -1 and nothing is highlighted.
    current_row_ = current_pen_ >= 1 && current_pen_ <= pen_count_ ? current_pen_ - 1 : -1;
    show_current();
    // The backup is taken before the user can change anything, so OnCancel and OnOK compare
    // against the pens as they were when the dialog opened.
    backup_.assign(static_cast<std::size_t>(pen_count_) + 1, PenValues{});
    for (int pen = 1; pen <= pen_count_; ++pen)
        backup_[static_cast<std::size_t>(pen)] = values_of(pen);
    Ui2SemiModalDialog::OnInitDialog();
    resize(std::max(width(), 560), height());
    initialising_ = 0;
    return true;
}

// initialising_ is saved and restored rather than cleared, so this works both during setup and
// after a click.
void CStift2Dialog::show_row(int row) {
    const int saved = initialising_;
    initialising_ = 1;
    const PenValues v = values_of(row + 1);
    list_->item(row, kWidth)->setText(QString::fromUtf8(format_length(*doc_, v[6], 3, 1, 0)));
    list_->item(row, kPlotterColour)->setBackground(colour_of(&v[3]));
    list_->item(row, kScreenColour)->setBackground(colour_of(&v[0]));
    char number[16];
    std::snprintf(number, sizeof number, "%d", row + 1);
    list_->item(row, kPenNumber)->setText(QString::fromLatin1(number));
    initialising_ = saved;
}

// Only the pen-number cell shows the current row. The colour cells are left alone because their
// background is the pen's own colour.
void CStift2Dialog::show_current() {
    const int saved = initialising_;
    initialising_ = 1;
    const QPalette& p = list_->palette();
    for (int row = 0; row < pen_count_; ++row) {
        QTableWidgetItem* item = list_->item(row, kPenNumber);
        const bool current = row == current_row_;
        item->setBackground(current ? p.brush(QPalette::Active, QPalette::Highlight)
                                    : p.brush(QPalette::Active, QPalette::Base));
        item->setForeground(current ? p.brush(QPalette::Active, QPalette::HighlightedText)
                                    : p.brush(QPalette::Active, QPalette::Text));
        for (int c : {kWidth}) {
            list_->item(row, c)->setBackground(p.brush(QPalette::Active, QPalette::Base));
            list_->item(row, c)->setForeground(p.brush(QPalette::Active, QPalette::Text));
        }
    }
    initialising_ = saved;
}

// Any click on a valid row makes that row current and ends in apply(). This holds for a width
// click and for a colour dialog that was cancelled.
void CStift2Dialog::cell_clicked(int row, int column) {
    if (row < 0 || row >= pen_count_) return;
    const int pen = row + 1;
    current_row_ = row;
    show_current();
    if (column == kWidth) {
        list_->editItem(list_->item(row, kWidth));
    } else if (column == kPlotterColour || column == kScreenColour) {
        const int kind = column == kPlotterColour ? kPlotter : kScreen;
        double rgb[3];
        doc_pen_colour(*doc_, pen, kind, &rgb[0], &rgb[1], &rgb[2]);
        const QColor start = colour_of(rgb);
        // Offering the colour first means the pen's present colour appears among the dialog's
        // custom colours.
        offer_custom_colour(start);
        QColorDialog dialog(start, this);
        dialog.setOption(QColorDialog::DontUseNativeDialog);
        if (dialog.exec() == QDialog::Accepted) {
            const QColor c = dialog.currentColor();
            doc_set_pen_colour(doc_, pen, kind, c.redF(), c.greenF(), c.blueF());
            // Only a plotter colour change copies the pen colours.
            if (kind == kPlotter) doc_pen_colours_copy(doc_);
            show_row(row);
        }
    }
    apply();
}

// The typed text goes through a 64-byte bounded copy before it is parsed. The cell is then
// rewritten from the stored width, taken as an absolute value and formatted with the document's
// unit decimals, and initialising_ is set so that this rewrite does not call back into
// width_edited.
void CStift2Dialog::width_edited(int row) {
    if (initialising_ || row < 0 || row >= pen_count_) return;
    const int pen = row + 1;
    char typed[64] = {};
    string_copy_bounded(typed, list_->item(row, kWidth)->text().toUtf8().constData(), sizeof typed);
    doc_set_pen_width(doc_, pen, parse_decimal(typed));
    initialising_ = 1;
    list_->item(row, kWidth)
        ->setText(QString::fromUtf8(
            format_length(*doc_, std::fabs(doc_pen_width(*doc_, pen)), unit_kind(*doc_), 1, 0)));
    initialising_ = 0;
    view_redraw_all(doc_);
}

void CStift2Dialog::apply() {
    list_->viewport()->update();
    ogl2_init_default_materials(doc_);
    doc_all_parts_update_and_notify(doc_, kPartPensChanged, 0, 0, 0, 0);
    view_redraw_all(doc_);
}

// The row that is current at OK becomes the pen reported to the caller.
void CStift2Dialog::OnOK() {
    if (current_row_ >= 0) current_pen_ = current_row_ + 1;
    double difference = 0;
    // All seven values of every pen are summed into one difference. With 20 pens that is 140
    // values measured against a single threshold of 7 tolerances, not 7 per value.
    for (int pen = 1; pen < static_cast<int>(backup_.size()); ++pen) {
        const PenValues now = values_of(pen);
        for (int i = 0; i < 7; ++i)
            difference +=
                std::fabs(now[static_cast<std::size_t>(i)] -
                          backup_[static_cast<std::size_t>(pen)][static_cast<std::size_t>(i)]);
    }
    // Small differences are rounding, not an edit: the pens in use stay.
    if (difference > 7 * geom_tolerance) doc_pen_colours_copy(doc_);
    Ui2SemiModalDialog::OnOK();
}

// Every pen gets its screen colour, plotter colour and width back from the backup. The rebuild
// that follows runs only when a backup was taken, which means OnInitDialog ran.
void CStift2Dialog::OnCancel() {
    for (int pen = 1; pen < static_cast<int>(backup_.size()); ++pen) {
        const PenValues& v = backup_[static_cast<std::size_t>(pen)];
        doc_set_pen_colour(doc_, pen, kScreen, v[0], v[1], v[2]);
        doc_set_pen_colour(doc_, pen, kPlotter, v[3], v[4], v[5]);
        doc_set_pen_width(doc_, pen, v[6]);
    }
    if (!backup_.empty()) {
        doc_pen_colours_copy(doc_);
        ogl2_init_default_materials(doc_);
        doc_all_parts_update_and_notify(doc_, kPartPensChanged, 0, 0, 0, 0);
    }
    Ui2SemiModalDialog::OnCancel();
}

// *chosen is set to start first, so it still holds start whenever no dialog is shown.
int dlg_pen_dialog_run(Document* doc, int ignored, int start, int* chosen) {
    if (chosen) *chosen = start;
    // No dialog is shown in the message boxes' scripted mode, for a null document, or when the
    // application object is not a QApplication.
    if (platform_message_box_scripted() || !doc ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        int answer = 2;
        // A queued answer of 1 means OK; any other answer, or none at all, gives 2.
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        return answer == 1 ? 1 : 2;
    }
    CStift2Dialog dialog(doc, ignored, start, nullptr);
    const int code = dialog.DoModal();
    // DoModal returns 1 for OK, and only then is the chosen pen reported.
    if (code == 1 && chosen) *chosen = dialog.current_pen();
    return code == 1 ? 1 : 2;
}
