// The cutting optimisation options (see nest_dialog.h).
#include "dialogs/nest_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/drawing_units.h"
#include "model/part_assignments.h"

namespace {

// The template number handed to the base dialog in the constructor.
constexpr int kTemplate = 380;
// The raster sizes of the accuracy levels 1 to 8, in level order: dlg_nest_raster_of_level reads
// entry level - 1, so level 3 gives 200.
constexpr int kRasters[8] = {128, 160, 200, 256, 320, 400, 512, 640};
// cut_text gives string_copy_bounded a zeroed buffer of kMaxText + 1 bytes, so typed text is
// bounded by that size before any parsing.
constexpr int kMaxText = 29;
// The spin control's range. OnInitDialog clamps the depth only for the spin, while the edit shows
// and stores the full depth, up to 1000000000.
constexpr int kDepthMax = 10;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// Each text handler parses the bounded copy rather than the QString itself, so every field has the
// same length limit.
std::string cut_text(const QString& typed) {
    char buffer[kMaxText + 1] = {};
    string_copy_bounded(buffer, typed.toUtf8().constData(), sizeof buffer);
    return buffer;
}

// The single dialog of the run, made by dlg_nest_dialog_create and released by
// dlg_nest_dialog_destroy.
std::unique_ptr<CNestDialog> g_dialog;

}  // namespace

// Levels outside 1..8 give 0. For example, level 8 gives 640 and level 9 gives 0.
int dlg_nest_raster_of_level(int level) {
    return level >= 1 && level <= 8 ? kRasters[level - 1] : 0;
}

// Typed text is truncated to a whole number first. A number from 1 to 8 is a level, so "3.7" gives
// 3 and stores 200. Anything else up to 128, negatives included, stores 128: "50" and "0" both
// give 128. Larger numbers are kept as typed ("300" stores 300) and saturate at 2147483647.
int dlg_nest_raster_of_text(const char* text) {
    const double n = std::trunc(parse_decimal(text));
    if (n >= 1 && n <= 8) return dlg_nest_raster_of_level(static_cast<int>(n));
    if (n <= 128) return 128;
    return n >= 2147483647.0 ? 2147483647 : static_cast<int>(n);
}

CNestDialog::CNestDialog(QWidget* owner) : Ui2SemiModalDialog(kTemplate, owner) {
    setObjectName("CNestDialog");
    set_dialog_key("IDD_NEST_OPTIMIZATION4");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

// Both the layout and the signal connections are made here, so the guard also keeps each handler
// from being connected twice.
bool CNestDialog::OnCreate() {
    // One dialog serves the whole run: its controls are made once.
    if (built_) return true;
    built_ = true;
    auto* layout = new QVBoxLayout(this);

    auto* kinds = new QGroupBox(text(23794), this);
    auto* kinds_layout = new QVBoxLayout(kinds);
    // The three radio buttons use texts 20101 to 20103. A click stores the 1-based kind (button 0
    // is kind 1) and re-enables the controls that depend on the kind.
    for (int i = 0; i < 3; ++i) {
        kinds_[i] = new QRadioButton(text(20101 + i), kinds);
        kinds_[i]->setObjectName(QString("kind_%1").arg(41100 + i));
        kinds_layout->addWidget(kinds_[i]);
        const int kind = i + 1;
        connect(kinds_[i], &QRadioButton::clicked, this, [this, kind] {
            if (busy()) return;
            options_.kind = kind;
            enable_by_kind();
        });
    }
    layout->addWidget(kinds);

    auto* grid = new QGridLayout;
    margin_stock_ = new QLineEdit(this);
    margin_stock_->setObjectName("margin_stock");
    margin_parts_ = new QLineEdit(this);
    margin_parts_->setObjectName("margin_parts");
    depth_label_ = new QLabel(text(20106), this);
    depth_ = new QLineEdit(this);
    depth_->setObjectName("depth");
    depth_spin_ = new QSpinBox(this);
    depth_spin_->setObjectName("depth_spin");
    depth_spin_->setRange(0, kDepthMax);
    accuracy_label_ = new QLabel(text(20112), this);
    accuracy_ = new QComboBox(this);
    accuracy_->setObjectName("accuracy");
    // The combo is editable but never inserts typed text as an item, so its list always holds
    // exactly the eight levels. Free text reaches options_.raster only through editTextChanged.
    accuracy_->setEditable(true);
    accuracy_->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(new QLabel(text(20104), this), 0, 0);
    grid->addWidget(margin_stock_, 0, 1);
    grid->addWidget(new QLabel(text(20105), this), 1, 0);
    grid->addWidget(margin_parts_, 1, 1);
    grid->addWidget(depth_label_, 2, 0);
    grid->addWidget(depth_, 2, 1);
    grid->addWidget(depth_spin_, 2, 2);
    grid->addWidget(accuracy_label_, 3, 0);
    grid->addWidget(accuracy_, 3, 1);
    layout->addLayout(grid);

    // A factory, so that both margin edits share one handler bound to their own options_ field.
    // Without a document, typed margins are ignored. The parsed value starts from the field's
    // current value, and any result of zero or below is stored as 0.
    auto margin_handler = [this](double* field) {
        return [this, field](const QString& typed) {
            if (busy() || !doc_) return;
            std::string t = cut_text(typed);
            double value = *field;
            parse_length_field(*doc_, value, &value, t.data());
            *field = value > 0 ? value : 0;
        };
    };
    connect(margin_stock_, &QLineEdit::textChanged, this, margin_handler(&options_.margin_stock));
    connect(margin_parts_, &QLineEdit::textChanged, this, margin_handler(&options_.margin_parts));
    // The depth is truncated. Anything below 1 becomes 0 and anything above 1e9 becomes
    // 1000000000; "2.9" stores 2 and "-3" stores 0.
    connect(depth_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (busy()) return;
        const double n = std::trunc(parse_decimal(cut_text(typed).c_str()));
        options_.depth = n < 1 ? 0 : n > 1e9 ? 1000000000 : static_cast<int>(n);
    });
    // The spin control steps its buddy edit, which stores the depth.
    connect(depth_spin_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!busy()) depth_->setText(QString::number(value));
    });
    // Typed text goes through dlg_nest_raster_of_text, while choosing list item i stores the
    // raster of level i + 1. Item 0, for example, stores 128.
    connect(accuracy_, &QComboBox::editTextChanged, this, [this](const QString& typed) {
        if (!busy()) options_.raster = dlg_nest_raster_of_text(cut_text(typed).c_str());
    });
    connect(accuracy_, &QComboBox::activated, this, [this](int index) {
        if (!busy()) options_.raster = dlg_nest_raster_of_level(index + 1);
    });

    rotation_ = new QCheckBox(text(20107), this);
    rotation_->setObjectName("rotation");
    grain_ = new QCheckBox(text(20108), this);
    grain_->setObjectName("grain");
    grain_dir_ = new QComboBox(this);
    grain_dir_->setObjectName("grain_direction");
    flip_ = new QCheckBox(text(20111), this);
    flip_->setObjectName("flip");
    auto* grain_row = new QHBoxLayout;
    grain_row->addWidget(grain_);
    grain_row->addWidget(grain_dir_);
    layout->addWidget(rotation_);
    layout->addLayout(grain_row);
    layout->addWidget(flip_);
    // Rotation and grain both call enable_grain, because the grain box depends on rotation and the
    // direction combo depends on both.
    connect(rotation_, &QCheckBox::clicked, this, [this](bool on) {
        if (busy()) return;
        options_.rotation_allowed = on ? 1 : 0;
        enable_grain();
    });
    connect(grain_, &QCheckBox::clicked, this, [this](bool on) {
        if (busy()) return;
        options_.observe_grain = on ? 1 : 0;
        enable_grain();
    });
    connect(flip_, &QCheckBox::clicked, this, [this](bool on) {
        if (!busy()) options_.flip_allowed = on ? 1 : 0;
    });
    // The combo index is the direction itself: 0 is x and 1 is y, matching the item order set in
    // OnInitDialog.
    connect(grain_dir_, &QComboBox::activated, this, [this](int index) {
        if (!busy()) options_.grain_direction = index;
    });

    auto* exclude = new QGroupBox(text(23795), this);
    auto* exclude_layout = new QVBoxLayout(exclude);
    second_ = new QCheckBox(text(23792), this);
    second_->setObjectName("second_program");
    // Only this box goes into the exclusion group. Its label comes from
    // doc_handle_knob_exclusion_label(0) rather than a resource text.
    special_ = new QCheckBox(QString::fromUtf8(doc_handle_knob_exclusion_label(0)), exclude);
    special_->setObjectName("special_parts");
    separate_ = new QCheckBox(text(23793), this);
    separate_->setObjectName("separate_materials");
    edge_banding_ = new QCheckBox(text(23891), this);
    edge_banding_->setObjectName("cut_edge_banding");
    drillings_ = new QCheckBox(text(23960), this);
    drillings_->setObjectName("horizontal_drillings");
    inches_ = new QCheckBox(this);
    inches_->setObjectName("output_inches");
    exclude_layout->addWidget(special_);
    layout->addWidget(exclude);
    for (QCheckBox* box : {second_, separate_, edge_banding_, drillings_, inches_})
        layout->addWidget(box);
    // Each row ties a box to exactly one stored flag: a uint8_t field or an int field, with the
    // other pointer left null.
    struct Toggle {
        QCheckBox* box;
        uint8_t* byte;
        int* word;
    };
    const Toggle toggles[] = {
        {second_, &options_.second_program, nullptr},
        {special_, &options_.special_parts, nullptr},
        {separate_, &options_.separate_materials, nullptr},
        {edge_banding_, nullptr, &options_.cut_edge_banding},
        {drillings_, nullptr, &options_.horizontal_drillings},
        {inches_, nullptr, &options_.output_inches},
    };
    // The handler flips the stored value instead of reading the click's checked state, then sets
    // the box from the result, so the box always shows what is stored. For example, a stored 1
    // becomes 0 and the box is unchecked.
    for (const Toggle& t : toggles) {
        connect(t.box, &QCheckBox::clicked, this, [this, t] {
            if (busy()) return;
            int on = 0;
            if (t.byte) on = *t.byte = *t.byte ? 0 : 1;
            if (t.word) on = *t.word = *t.word ? 0 : 1;
            t.box->setChecked(on != 0);
        });
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(text(40601), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(text(40602), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);
    return true;
}

bool CNestDialog::OnInitDialog() {
    setWindowTitle(text(20100));
    // The inch box is shown only for a document in inch mode. Otherwise it is hidden and its text
    // is empty.
    const bool inch = doc_ && unit_inch_mode(doc_, -1) != 0;
    inches_->setText(inch ? text(24049) : QString());
    inches_->setVisible(inch);

    // The order matters here. An out-of-range kind first falls back to 1, and then, when rectangle
    // nesting is not allowed, kind 3 overrides it and the two rectangle buttons are disabled.
    if (options_.kind < 1 || options_.kind > 3) options_.kind = 1;
    if (!options_.rectangle_nesting_allowed) options_.kind = 3;
    kinds_[0]->setEnabled(options_.rectangle_nesting_allowed != 0);
    kinds_[1]->setEnabled(options_.rectangle_nesting_allowed != 0);
    kinds_[options_.kind - 1]->setChecked(true);
    separate_->setEnabled(options_.separate_materials_available != 0);

    rotation_->setChecked(options_.rotation_allowed != 0);
    grain_->setChecked(options_.observe_grain != 0);
    flip_->setChecked(options_.flip_allowed != 0);
    second_->setChecked(options_.second_program != 0);
    special_->setChecked(options_.special_parts != 0);
    separate_->setChecked(options_.separate_materials != 0);
    edge_banding_->setChecked(options_.cut_edge_banding != 0);
    drillings_->setChecked(options_.horizontal_drillings != 0);
    inches_->setChecked(options_.output_inches != 0);

    accuracy_->clear();
    for (int level = 1; level <= 8; ++level) accuracy_->addItem(QString::number(level));
    // A raster that belongs to a level is shown as its level number, so 256 shows "4". Any other
    // raster is shown as the raw number, so 300 shows "300" and 0 shows "0".
    int shown = options_.raster;
    for (int level = 1; level <= 8; ++level)
        if (dlg_nest_raster_of_level(level) == options_.raster) shown = level;
    accuracy_->setEditText(QString::number(shown));

    grain_dir_->clear();
    grain_dir_->addItem(text(20109));
    grain_dir_->addItem(text(20110));
    // Any direction other than 1 is shown as x.
    grain_dir_->setCurrentIndex(options_.grain_direction == 1 ? 1 : 0);
    enable_grain();

    // Setting the spin can write its clamped value into the edit through the spin handler. The
    // edit's text is therefore set afterwards, so it ends on the stored depth: a depth of 15 shows
    // 10 in the spin and 15 in the edit.
    depth_spin_->setValue(std::clamp(options_.depth, 0, kDepthMax));
    depth_->setText(QString::number(options_.depth));
    enable_by_kind();

    // Margins are formatted in the document's unit kind, so without a document both edits keep
    // their previous text.
    if (doc_) {
        const int kind = unit_kind(*doc_);
        margin_stock_->setText(
            QString::fromUtf8(format_length(*doc_, options_.margin_stock, kind, 1, 0)));
        margin_parts_->setText(
            QString::fromUtf8(format_length(*doc_, options_.margin_parts, kind, 1, 0)));
    }
    return Ui2SemiModalDialog::OnInitDialog();
}

// Kind 1 enables only the depth controls and kind 3 only the accuracy and flip controls. Kind 2
// disables all of them.
void CNestDialog::enable_by_kind() {
    const bool saw = options_.kind == 1, polygons = options_.kind == 3;
    depth_label_->setEnabled(saw);
    depth_->setEnabled(saw);
    depth_spin_->setEnabled(saw);
    accuracy_label_->setEnabled(polygons);
    accuracy_->setEnabled(polygons);
    flip_->setEnabled(polygons);
}

// The grain box is enabled only when rotation is allowed. The direction combo also needs grain to
// be observed.
void CNestDialog::enable_grain() {
    grain_->setEnabled(options_.rotation_allowed != 0);
    grain_dir_->setEnabled(options_.rotation_allowed != 0 && options_.observe_grain != 0);
}

// A second call keeps the existing dialog, together with its options.
void dlg_nest_dialog_create() {
    if (!g_dialog) g_dialog = std::make_unique<CNestDialog>(nullptr);
}

// Resetting deletes the dialog; g_dialog is null afterwards.
void dlg_nest_dialog_destroy() {
    g_dialog.reset();
}
