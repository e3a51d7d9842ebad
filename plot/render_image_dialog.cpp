// The image export's dialog (see render_image_dialog.h).
#include "plot/render_image_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "foundation/number_text.h"
#include "foundation/ui_texts.h"
#include "model/document.h"

namespace {

// Passed to the base dialog's constructor as its template; the value is used nowhere else.
constexpr int kTemplate = 43300;
// Largest side in pixels: clamp_side uses it for the sizes, and fields_valid uses it for the width
// and height fields.
constexpr int kMaxSide = 4096;
// Pen widths range over 1..32 pixels, but the stored pen width carries a sign, so the constructor
// clamps it to -32..32.
constexpr int kMaxPenWidth = 32;
// Resolutions a user may type, dots per inch.
constexpr int kMaxResolution = 10000;
// Field names used in the messages of fields_valid, one for each field it checks.
constexpr int kTextResolution = 24954, kTextPenWidths = 24968, kTextImageWidth = 61151,
              kTextImageHeight = 61152;

// What OK leaves for the next dialog of the run.
struct Remembered {
    // Only the width is kept. The constructor derives the height from the paper's proportion, so a
    // remembered 1600 on 8 by 6 inch paper gives 1600 by 1200.
    int width = 1600;
    int constrain = 1;
    int pen_colour_kind = 1;
    int true_to_scale = 0;
    // 0 means no width was chosen, so the constructor falls back to the document's pen width, or
    // to -1.
    int pen_width = 0;
    int background_flag = 0;
    double colour[4] = {1, 1, 1, 1};
};
// One instance per process. Only OnOK writes it and forget_settings resets it; every dialog's
// constructor reads it.
Remembered g_remembered;

// The background entries: text and colour (red, green, blue, alpha).
struct BackgroundEntry {
    int text;
    double rgba[4];
};
// Indexed by the background combo's entries. Entry 0 sets the background flag to 0 and every other
// entry sets it to 1. OnInitDialog offers the last entry only for PNG files.
constexpr BackgroundEntry kBackgrounds[] = {
    {24957, {0, 0, 0, 0}},  // as displayed
    {24958, {1, 1, 1, 1}},  // white
    {24964, {0, 0, 0, 1}},  // black
    {24959, {0, 0, 0, 0}},  // transparent, PNG only
};

// Resource text `id`, converted from UTF-8 into a QString.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// One number in the "C" locale, blanks around it allowed; false otherwise.
bool read_number(const QString& field, double* out) {
    // Trimming first lets "  12 " parse. std::from_chars must then consume the whole rest, so
    // "12px" and "1,5" fail, and it accepts no leading plus sign.
    const std::string s = field.trimmed().toStdString();
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, *out);
    // The isfinite test refuses the infinity and NaN spellings that from_chars would accept.
    return ec == std::errc() && ptr == end && std::isfinite(*out);
}

double clamp_side(double v) {
    // Keeps a side within 1..kMaxSide; callers round the result themselves.
    return std::clamp(v, 1.0, static_cast<double>(kMaxSide));
}

}  // namespace

RenderImgDialog::RenderImgDialog(Document* doc, double paper_width, double paper_height, int png)
    : Ui2SemiModalDialog(kTemplate, nullptr),
      doc_(doc),
      png_(png ? 1 : 0),
      paper_width_(paper_width),
      paper_height_(paper_height) {
    setObjectName("RenderImgDialog");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    const Remembered& r = g_remembered;
    // The picture starts at the paper's proportion.
    aspect_ = paper_width > 0 && paper_height > 0 ? paper_width / paper_height : 1.0;
    // The remembered width is clamped and the height derived from it. With a paper aspect of 2,
    // 1600 gives 800; the height is clamped again, so very wide paper still yields at least one
    // pixel.
    width_ = static_cast<int>(clamp_side(r.width));
    height_ = static_cast<int>(std::lround(clamp_side(width_ / aspect_)));
    constrain_ = r.constrain;
    pen_colour_kind_ = r.pen_colour_kind;
    true_to_scale_ = r.true_to_scale;
    pen_width_ = r.pen_width;
    // A stored 0 means no width was chosen, so the document's globale_zeichendicken_objektkante is
    // taken. If that is 0 as well, -1 is used: one pixel, all pens equal.
    if (pen_width_ == 0 && doc_) pen_width_ = doc_->settings.globale_zeichendicken_objektkante;
    if (pen_width_ == 0) pen_width_ = -1;
    // The sign survives the clamp: -50 becomes -32.
    pen_width_ = std::clamp(pen_width_, -kMaxPenWidth, kMaxPenWidth);
    background_flag_ = r.background_flag;
    std::copy(std::begin(r.colour), std::end(r.colour), colour_);
}

RenderImgDialog::~RenderImgDialog() = default;

void RenderImgDialog::forget_settings() {
    // Restores the defaults of Remembered, so the next dialog starts as if OK had never been
    // pressed.
    g_remembered = Remembered{};
}

int RenderImgDialog::background(double rgba[4]) const {
    // A null rgba skips the copy, and only the flag is returned.
    if (rgba) std::copy(colour_, colour_ + 4, rgba);
    return background_flag_;
}

int RenderImgDialog::pen_width() const {
    // True to scale overrides the stored width without clearing it, so switching back restores the
    // earlier width.
    return true_to_scale_ ? 0 : pen_width_;
}

int RenderImgDialog::resolution() const {
    // Without a positive paper size or image height there is no resolution, and 0 is shown.
    if (paper_width_ <= 0 || paper_height_ <= 0 || height_ <= 0) return 0;
    // The side with fewer pixels per inch of paper limits. For paper 10 by 5 inches and 1600 by
    // 1200 pixels, the ratio 1.33 is below 2, so the height decides: 1200 / 5 = 240.
    if (static_cast<double>(width_) / height_ > paper_width_ / paper_height_)
        return static_cast<int>(std::lround(width_ / paper_width_));
    return static_cast<int>(std::lround(height_ / paper_height_));
}

void RenderImgDialog::set_width(double value) {
    if (!std::isfinite(value)) return;
    const double v = clamp_side(value);
    // When constrained, the height is derived and clamped first, then the width is recomputed from
    // it, so both sides stay in range and keep the ratio. Example: aspect 0.5 and 3000 requested
    // give height 4096 (clamped from 6000) and width 2048.
    if (constrain_) {
        const double h = clamp_side(v / aspect_);
        width_ = static_cast<int>(std::lround(aspect_ * h));
        height_ = static_cast<int>(std::lround(h));
    } else {
        width_ = static_cast<int>(std::lround(v));
        // When unconstrained, the new sides define the ratio that later constrained edits keep.
        aspect_ = static_cast<double>(width_) / height_;
    }
}

void RenderImgDialog::set_height(double value) {
    if (!std::isfinite(value)) return;
    const double v = clamp_side(value);
    if (constrain_) {
        // Mirror of set_width: aspect 2 and height 3000 give width 4096 (clamped from 6000) and
        // height 2048.
        const double w = clamp_side(v * aspect_);
        width_ = static_cast<int>(std::lround(w));
        height_ = static_cast<int>(std::lround(w / aspect_));
    } else {
        height_ = static_cast<int>(std::lround(v));
        aspect_ = static_cast<double>(width_) / height_;
    }
}

void RenderImgDialog::set_resolution(double dpi) {
    if (!std::isfinite(dpi) || paper_width_ <= 0 || paper_height_ <= 0) return;
    // The constraint is forced only for this call and then restored, so the checkbox state the
    // user chose is unchanged.
    const int was = constrain_;
    constrain_ = 1;
    // The side set is the limiting one. Example: paper 8 by 6 inches with aspect 4/3 is not wider
    // than the paper, so set_height(trunc(6 * 300)) gives 1800 and the width becomes 2400.
    if (aspect_ > paper_width_ / paper_height_)
        set_width(std::trunc(paper_width_ * dpi));
    else
        set_height(std::trunc(paper_height_ * dpi));
    constrain_ = was;
}

// ---- the window ----------------------------------------------------------------------

bool RenderImgDialog::OnCreate() {
    // Only the widgets and layout are made here. OnInitDialog fills in their texts and entries,
    // and it finds the buttons by the object names set here.
    auto* grid = new QGridLayout;
    auto label = [this](int id) { return new QLabel(text(id), this); };
    resolution_ = new QComboBox(this);
    resolution_->setObjectName("resolution");
    resolution_->setEditable(true);
    width_edit_ = new QLineEdit(this);
    width_edit_->setObjectName("width");
    height_edit_ = new QLineEdit(this);
    height_edit_->setObjectName("height");
    constrain_box_ = new QCheckBox(this);
    constrain_box_->setObjectName("constrain");
    background_box_ = new QComboBox(this);
    background_box_->setObjectName("background");
    pen_colour_box_ = new QComboBox(this);
    pen_colour_box_->setObjectName("pen_colours");
    pen_width_box_ = new QComboBox(this);
    pen_width_box_->setObjectName("pen_widths");
    pen_width_edit_ = new QLineEdit(this);
    pen_width_edit_->setObjectName("pen_width");
    pen_width_label_ = new QLabel(this);
    pen_width_label_->setObjectName("pen_width_label");

    grid->addWidget(label(24954), 0, 0);
    grid->addWidget(resolution_, 0, 1, 1, 2);
    grid->addWidget(label(24955), 1, 0);
    grid->addWidget(width_edit_, 1, 1);
    grid->addWidget(height_edit_, 1, 2);
    grid->addWidget(constrain_box_, 2, 1, 1, 2);
    grid->addWidget(label(24963), 3, 0);
    grid->addWidget(background_box_, 3, 1, 1, 2);
    grid->addWidget(label(24965), 4, 0);
    grid->addWidget(pen_colour_box_, 4, 1, 1, 2);
    grid->addWidget(label(24968), 5, 0);
    grid->addWidget(pen_width_box_, 5, 1, 1, 2);
    grid->addWidget(pen_width_edit_, 6, 1);
    grid->addWidget(pen_width_label_, 6, 2);

    auto* buttons = new QDialogButtonBox(this);
    // The buttons start without text; OnInitDialog picks each button's text from its object name.
    QPushButton* ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Handlers: each does nothing while the dialog writes its own fields.
    connect(resolution_, &QComboBox::activated, this, [this](int index) {
        // Picking a listed entry and typing a value both go through resolution_text.
        if (!busy()) resolution_text(resolution_->itemText(index));
    });
    connect(resolution_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!busy()) resolution_text(t);
    });
    // The typing happens in the combo box's own line edit.
    resolution_->lineEdit()->installEventFilter(this);
    connect(width_edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        double v = 0;
        // Text that is not a number is ignored here and left for fields_valid to report on OK.
        if (busy() || !read_number(t, &v)) return;
        // Only the height field is rewritten, so the width field being typed into keeps its text;
        // the resolution field follows the new size.
        set_width(std::round(v));
        write_size_fields(false, true);
        write_resolution_field();
    });
    connect(height_edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        double v = 0;
        if (busy() || !read_number(t, &v)) return;
        // Mirror of the width handler: the height field being typed into keeps its text.
        set_height(std::round(v));
        write_size_fields(true, false);
        write_resolution_field();
    });
    connect(constrain_box_, &QCheckBox::toggled, this, [this](bool on) {
        // The toggle affects only later edits; the current sizes stay as they are.
        if (!busy()) constrain_ = on ? 1 : 0;
    });
    connect(background_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (busy() || index < 0 || index > 3) return;
        // Index 0 keeps the view's own background; the other entries replace it with their colour.
        background_flag_ = index == 0 ? 0 : 1;
        std::copy(kBackgrounds[index].rgba, kBackgrounds[index].rgba + 4, colour_);
    });
    connect(pen_colour_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The first entry selects kind 1 and the second selects kind 2.
        if (!busy() && index >= 0) pen_colour_kind_ = index == 1 ? 2 : 1;
    });
    connect(pen_width_box_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (busy() || index < 0) return;
        // Entry 0 stores the width as negative and entry 1 as positive. Entry 2 switches to true
        // to scale and leaves the stored width untouched for a later switch back.
        true_to_scale_ = index == 2 ? 1 : 0;
        if (index == 0) pen_width_ = -std::abs(pen_width_);
        if (index == 1) pen_width_ = std::abs(pen_width_);
        show_pen_width_field();
        write_pen_width_field();
    });
    connect(pen_width_edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
        double v = 0;
        if (busy() || !read_number(t, &v)) return;
        // The typed width is clamped to 1..32 and given its sign by the chosen entry; under entry
        // 2 it is stored as positive.
        const int size =
            static_cast<int>(std::lround(std::clamp(v, 1.0, static_cast<double>(kMaxPenWidth))));
        pen_width_ = pen_width_box_->currentIndex() == 0 ? -size : size;
    });
    return true;
}

bool RenderImgDialog::eventFilter(QObject* watched, QEvent* event) {
    // A resolution that cannot be taken stays as typed, for OK to refuse
    // with its message.
    if (resolution_ && watched == resolution_->lineEdit() && event->type() == QEvent::FocusOut &&
        !busy() && typed_resolution(resolution_->currentText(), nullptr))
        write_resolution_field();
    // Every event still goes on to the base class's filter.
    return Ui2SemiModalDialog::eventFilter(watched, event);
}

bool RenderImgDialog::typed_resolution(const QString& t, double* dpi) const {
    // Parsing needs the document, so without one no typed resolution is ever accepted.
    if (!doc_) return false;
    std::string s = t.toStdString();
    double v = 0;
    // A nonzero result from parse_length_field means the text could not be read; otherwise the
    // value must also lie in 1..kMaxResolution.
    if (parse_length_field(*doc_, 0, &v, s.data()) != 0 || !std::isfinite(v) || v < 1 ||
        v > kMaxResolution)
        return false;
    if (dpi) *dpi = v;
    return true;
}

void RenderImgDialog::resolution_text(const QString& t) {
    double dpi = 0;
    if (!typed_resolution(t, &dpi)) return;
    set_resolution(dpi);
    // The resolution field itself is not rewritten, so the text being typed stays; eventFilter
    // rewrites it when focus leaves.
    write_size_fields(true, true);
}

void RenderImgDialog::write_size_fields(bool width, bool height) {
    // The previous busy state is restored rather than cleared, so a call nested inside another
    // write still leaves the dialog busy afterwards.
    const int was = busy();
    set_busy(1);
    if (width) width_edit_->setText(QString::number(width_));
    if (height) height_edit_->setText(QString::number(height_));
    set_busy(was);
}

void RenderImgDialog::write_resolution_field() {
    const int was = busy();
    set_busy(1);
    // The written text is kept so that fields_valid can tell it apart from text the user typed.
    resolution_written_ = QString::number(resolution());
    resolution_->setEditText(resolution_written_);
    set_busy(was);
}

void RenderImgDialog::write_pen_width_field() {
    const int was = busy();
    set_busy(1);
    // The field shows only the magnitude; the sign is held by the choice in the pen width combo.
    pen_width_edit_->setText(QString::number(std::abs(pen_width_)));
    set_busy(was);
}

void RenderImgDialog::show_pen_width_field() {
    // Hidden while pen widths are true to scale; fields_valid skips this field in that case too.
    pen_width_edit_->setVisible(!true_to_scale_);
    pen_width_label_->setVisible(!true_to_scale_);
}

bool RenderImgDialog::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    setWindowIcon(QIcon(":/icons/application_64.png"));
    setWindowTitle(text(24962));
    constrain_box_->setText(text(24973));
    pen_width_label_->setText(text(24972));
    if (auto* buttons = findChild<QDialogButtonBox*>()) {
        for (QAbstractButton* b : buttons->buttons())
            b->setText(text(b->objectName() == "ok" ? 40601 : 40602));
    }
    for (const char* r : {"72", "100", "150", "200", "300", "600", "1000", "2000"})
        resolution_->addItem(r);
    // Entry 4 is "300".
    resolution_->setCurrentIndex(4);
    // The transparent entry, the last in kBackgrounds, is offered only for PNG files.
    for (int i = 0; i < (png_ ? 4 : 3); ++i) background_box_->addItem(text(kBackgrounds[i].text));
    background_box_->setCurrentIndex(0);
    pen_colour_box_->addItem(text(24966));
    pen_colour_box_->addItem(text(24967));
    pen_colour_box_->setCurrentIndex(0);
    pen_width_box_->addItem(text(24969));
    pen_width_box_->addItem(text(24970));
    pen_width_box_->addItem(text(24971));
    // A positive stored width selects the proportional entry; any other value selects the
    // all-equal entry.
    pen_width_box_->setCurrentIndex(pen_width_ > 0 ? 1 : 0);
    constrain_box_->setChecked(constrain_ != 0);
    // The fields are written last, once every control exists and holds its entries.
    write_size_fields(true, true);
    write_resolution_field();
    write_pen_width_field();
    show_pen_width_field();
    return true;
}

bool RenderImgDialog::fields_valid() {
    if (!width_edit_) return true;  // no window: the values are set directly
    // The resolution the dialog wrote itself follows from the size, whatever
    // it is; one the user typed must be a number in range.
    if (resolution_->currentText() != resolution_written_ &&
        !check_number_field(
            resolution_->lineEdit(), text(kTextResolution), 1, kMaxResolution, nullptr,
            [this](const QString& typed, double* dpi) { return typed_resolution(typed, dpi); }))
        return false;
    // The sizes are checked from the fields' texts rather than from width_ and height_, because
    // the handlers leave those unchanged when the text is unreadable.
    if (!check_number_field(width_edit_, text(kTextImageWidth), 1, kMaxSide)) return false;
    if (!check_number_field(height_edit_, text(kTextImageHeight), 1, kMaxSide)) return false;
    if (!true_to_scale_ &&
        !check_number_field(pen_width_edit_, text(kTextPenWidths), 1, kMaxPenWidth))
        return false;
    return true;
}

void RenderImgDialog::OnOK() {
    // A field holding no number, or one out of its range, keeps the dialog
    // open: nothing is exported and nothing remembered.
    if (!fields_valid()) return;
    // Settings are remembered only after the base OnOK. A refused field returns earlier, so
    // Remembered keeps the values of the last accepted OK.
    Ui2SemiModalDialog::OnOK();
    Remembered& r = g_remembered;
    r.width = width_;
    r.constrain = constrain_;
    r.pen_colour_kind = pen_colour_kind_;
    r.true_to_scale = true_to_scale_;
    r.pen_width = pen_width_;
    r.background_flag = background_flag_;
    std::copy(colour_, colour_ + 4, r.colour);
}
