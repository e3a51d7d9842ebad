// The viewport properties dialog (see viewport_properties_dialog.h).
#include "plot/viewport_properties_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

#include "foundation/degree_math.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "model/services_used.h"
#include "plot/plot_sheets.h"
#include "plot/services_used.h"
#include "plot/viewport_fit.h"
#include "views/view_services.h"

namespace {

// Shows a semi-modal dialog for a set of plot-sheet viewports: eight display-flag check boxes, an
// "all details" box, a scale field and a layers button. Each click, scale edit or layer change is
// written straight into the document and the views are redrawn. The constructor copies the (row,
// col) pairs into viewports_. OnCreate builds the widgets and records each check box in boxes_,
// where box() finds it by control id. OnInitDialog fills texts and states while initialising_ is
// 1, and during that time every handler returns at once. When "all details" is checked, flag
// changes and layer settings reach every viewport on the sheet row of the first pair instead of
// only the listed ones.
constexpr int kTemplate = 42560;
constexpr int kSolid = 42562, kInvisibleEdges = 42576, kShaded = 43184, kMaterials = 43185,
              kEdges = 43186, kShadow = 43187, kHatching = 43427, kIslands = 43428,
              kAllDetails = 43188;
// The scale field is read up to 30 characters; its name in a message.
constexpr int kScaleChars = 30, kTextScale = 61153;

// One flag check box: its control id, the resource id of its label and the display-flag bit it
// sets or clears.
struct FlagBox {
    int id;
    int text;
    int bit;
};
// Table order fixes the grid cell as row i / 2 and column i % 2, so the eight boxes fill four rows
// of two: Solid at (0,0), invisible edges at (0,1), shaded at (1,0) and so on.
constexpr FlagBox kFlagBoxes[] = {
    {kSolid, 24686, 0x40},        {kInvisibleEdges, 24691, 0x80}, {kShaded, 25014, 0x100},
    {kMaterials, 25015, 0x10000}, {kEdges, 25016, 0x4},           {kShadow, 25017, 0x200},
    {kHatching, 24992, 0x2000},   {kIslands, 24993, 0x4000},
};

// Resource strings are loaded by id and taken as UTF-8.
QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The viewports the layer settings act on, handed to the callbacks.
struct LayerTargets {
    std::vector<std::pair<int, int>> viewports;
};

// 0 hidden everywhere, 1 visible everywhere, 2 mixed; a viewport that
// cannot answer counts as visible.
int viewport_layer_state(Document* doc, int layer, void* context) {
    // Example: with three targets of which two report visible, on is 2, so the result is 2
    // (mixed). An empty target list gives 0.
    const auto* t = static_cast<const LayerTargets*>(context);
    int on = 0;
    for (const auto& [row, col] : t->viewports)
        on += plot_viewport_layer_visible(*doc, row, col, layer) != 0 ? 1 : 0;
    if (on == 0) return 0;
    return on == static_cast<int>(t->viewports.size()) ? 1 : 2;
}

int viewport_layer_set(Document* doc, int layer, int on, void* context) {
    const auto* t = static_cast<const LayerTargets*>(context);
    for (const auto& [row, col] : t->viewports) {
        plot_viewport_set_layer_visible(doc, row, col, layer, on ? 1 : 0);
        // Each changed viewport's outline is marked as no longer valid after its layer visibility
        // changes.
        plot_viewport_set_outline_valid(doc, row, col, 0);
    }
    return 0;
}

}  // namespace

CPlotSectionProp::CPlotSectionProp(Document* doc, QWidget* parent, const IntPairTable* viewports,
                                   int scale_is_factor, double scale, int flags, int kind)
    : Ui2SemiModalDialog(kTemplate, parent),
      initial_scale_(scale),
      scale_(scale),
      scale_is_factor_(scale_is_factor),
      flags_(flags),
      kind_(kind),
      doc_(doc) {
    setObjectName("CPlotSectionProp");
    set_dialog_key("IDD_PLOT_SECTION_PROP4");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    // The table is 1-based (first[1]..first[count]). A null table copies nothing. The copy stops
    // at the first failed append, and the pairs already appended are kept.
    for (int i = 1; viewports && i <= viewports->count; ++i)
        if (array_int_pair_append(viewports->first[i], viewports->second[i], &viewports_) < 0)
            break;
}

CPlotSectionProp::~CPlotSectionProp() {
    array_pair_free(&viewports_);
}

// A linear search over boxes_. It returns null for an id that OnCreate never stored. Callers
// dereference the result unchecked, so only the nine ids created there may be passed.
QCheckBox* CPlotSectionProp::box(int id) const {
    for (const Box& b : boxes_)
        if (b.id == id) return b.box;
    return nullptr;
}

bool CPlotSectionProp::OnCreate() {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(text(25018), this);
    auto* grid = new QGridLayout(group);
    int i = 0;
    for (const FlagBox& f : kFlagBoxes) {
        auto* b = new QCheckBox(group);
        b->setObjectName(QString::number(f.id));
        // boxes_ has nine slots: the eight flag boxes at 0..7, and "all details" goes into slot 8
        // after this loop.
        boxes_[i] = {f.id, b};
        grid->addWidget(b, i / 2, i % 2);
        const int id = f.id;
        // The id is captured by value, so each box reports its own control id to clicked().
        connect(b, &QCheckBox::clicked, this, [this, id] { clicked(id); });
        ++i;
    }
    layout->addWidget(group);
    auto* all = new QCheckBox(this);
    all->setObjectName(QString::number(kAllDetails));
    boxes_[i] = {kAllDetails, all};
    connect(all, &QCheckBox::clicked, this, [this] { clicked(kAllDetails); });
    layout->addWidget(all);

    auto* scale_row = new QHBoxLayout;
    scale_label_ = new QLabel(this);
    scale_edit_ = new QLineEdit(this);
    scale_edit_->setObjectName("scale");
    // Matches kScaleChars, the length the scale reader accepts.
    scale_edit_->setMaxLength(30);
    scale_row->addWidget(scale_label_);
    scale_row->addWidget(scale_edit_, 1);
    layout->addLayout(scale_row);
    connect(scale_edit_, &QLineEdit::textChanged, this, [this] { scale_changed(); });

    layers_ = new QPushButton(this);
    layers_->setObjectName("layers");
    connect(layers_, &QPushButton::clicked, this, [this] { layer_settings(); });
    layout->addWidget(layers_);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(text(40601), this);
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton(text(40602), this);
    cancel->setObjectName("cancel");
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    return true;
}

bool CPlotSectionProp::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    // dlg_show_number below changes the field text, which fires textChanged. With initialising_
    // set, scale_changed returns without writing that scale back to the viewports.
    initialising_ = 1;
    setWindowTitle(text(24688));
    for (const FlagBox& f : kFlagBoxes) box(f.id)->setText(text(f.text));
    box(kAllDetails)->setText(text(25019));
    layers_->setText(text(24687));
    scale_label_->setText(text(scale_is_factor_ ? 19400 : 19401));
    char shown[64];
    // snprintf copies the formatted scale into a fixed 64-byte buffer and truncates longer text.
    std::snprintf(shown, sizeof shown, "%s", format_length(*doc_, scale_, 3, 1, 0));
    dlg_show_number(scale_edit_, QString::fromUtf8(shown));
    for (const FlagBox& f : kFlagBoxes) box(f.id)->setChecked((flags_ & f.bit) != 0);
    // Invisible edges can only be set while Solid's bit 0x40 is on, and islands only while
    // hatching's bit 0x2000 is on. These are the same dependencies that clicked() keeps.
    box(kInvisibleEdges)->setEnabled((flags_ & 0x40) != 0);
    box(kIslands)->setEnabled((flags_ & 0x2000) != 0);
    // A kind of -4 never allows Solid to be changed. clicked() keeps this rule when Edges changes.
    if (kind_ == -4) box(kSolid)->setEnabled(false);
    // The box starts unchecked on every opening, so changes first reach only the listed viewports.
    box(kAllDetails)->setChecked(false);
    initialising_ = 0;
    return true;
}

void CPlotSectionProp::OnOK() {
    // A failed check returns without calling the base OnOK, which keeps the dialog open.
    if (!check_number_field(scale_edit_, text(scale_is_factor_ ? 19400 : kTextScale),
                            plot_viewport_scale_min, plot_viewport_scale_max, nullptr,
                            dlg_length_reader(*doc_, kScaleChars)))
        return;
    Ui2SemiModalDialog::OnOK();
}

void CPlotSectionProp::OnCancel() {
    // Cancel is ignored until OnInitDialog has finished.
    if (initialising_) return;
    Ui2SemiModalDialog::OnCancel();
}

void CPlotSectionProp::apply_flag(int bit, bool on) {
    if (viewports_.count < 1) return;
    // Example: bit 0x40 turned on gives set 0x40 and clear 0; turned off, it gives set 0 and clear
    // 0x40.
    const int set = on ? bit : 0, clear = on ? 0 : bit;
    // Only the sheet row of the first pair is covered here; other rows in the list are not
    // touched.
    if (box(kAllDetails)->isChecked()) {
        const int row = viewports_.first[1];
        for (int c = 1; c <= plot_viewport_count(*doc_, row); ++c)
            plot_viewports_change_flags(doc_, row, c, set, clear);
    } else {
        for (int i = 1; i <= viewports_.count; ++i)
            plot_viewports_change_flags(doc_, viewports_.first[i], viewports_.second[i], set,
                                        clear);
    }
}

void CPlotSectionProp::clicked(int id) {
    if (initialising_) return;
    QCheckBox* b = box(id);
    const bool on = b->isChecked();
    switch (id) {
        case kSolid:
            apply_flag(0x40, on);
            box(kInvisibleEdges)->setEnabled(on);
            break;
        case kInvisibleEdges:
            apply_flag(0x80, on);
            break;
        case kShaded:
            // A viewport always shows its faces or its edges.
            if (!on && !box(kEdges)->isChecked()) b->setChecked(true);
            // The box's state is re-read because the line above may have re-checked it. Example:
            // Edges off and Shaded unchecked by the user: the box is checked again and 0x100 is
            // applied as on.
            apply_flag(0x100, b->isChecked());
            box(kMaterials)->setEnabled(b->isChecked());
            break;
        case kEdges:
            if (!on && !box(kShaded)->isChecked()) b->setChecked(true);
            apply_flag(0x4, b->isChecked());
            // Solid needs Edges on and a kind other than -4. Invisible edges needs both Edges and
            // Solid.
            box(kSolid)->setEnabled(b->isChecked() && kind_ != -4);
            box(kInvisibleEdges)->setEnabled(b->isChecked() && box(kSolid)->isChecked());
            break;
        case kMaterials:
            apply_flag(0x10000, on);
            break;
        case kShadow:
            apply_flag(0x200, on);
            break;
        case kHatching:
            apply_flag(0x2000, on);
            box(kIslands)->setEnabled(on);
            break;
        case kIslands:
            apply_flag(0x4000, on);
            break;
        case kAllDetails:
            // The flags copied come from the first listed viewport in the document, not from the
            // dialog's boxes. Unchecking the box changes no viewport.
            if (on && viewports_.count >= 1) {
                const int row = viewports_.first[1];
                const int flags = plot_viewport_flags(*doc_, row, viewports_.second[1]);
                for (int c = 1; c <= plot_viewport_count(*doc_, row); ++c)
                    plot_viewport_set_flags(doc_, row, c, flags);
                view_redraw_all(doc_);
            }
            break;
        default:
            break;
    }
}

void CPlotSectionProp::scale_changed() {
    if (initialising_ || viewports_.count < 1) return;
    // A text that is no number falls back to the initial scale, and so does
    // a number that OK refuses as one the sheet cannot show: the viewports
    // never keep a scale typed on the way to it ("1e3" of "1e300"), nor one
    // typed before it, so they look as they will when the dialog is left.
    const DlgNumberReader read = dlg_length_reader(*doc_, kScaleChars);
    const QString typed = scale_edit_->text();
    // Starting from the initial scale makes text that does not parse fall back to it.
    double value = initial_scale_;
    if (read(typed, &value)) {
        // A parsed value below geom_tolerance, such as "0", leaves the viewports unchanged instead
        // of falling back.
        if (value < geom_tolerance) return;
        if (!dlg_number_in_range(typed, plot_viewport_scale_min, plot_viewport_scale_max, read,
                                 nullptr))
            value = initial_scale_;
    }
    // The initial scale itself may be below the tolerance, and then nothing is written.
    if (value < geom_tolerance) return;
    scale_ = value;
    for (int i = 1; i <= viewports_.count; ++i)
        plot_set_viewport_scale(doc_, viewports_.first[i], viewports_.second[i], value);
    // Only the outlines on the first pair's sheet row are invalidated.
    plot_invalidate_outlines(doc_, viewports_.first[1]);
    view_redraw_all(doc_);
}

void CPlotSectionProp::layer_settings() {
    if (initialising_ || viewports_.count < 1) return;
    LayerTargets targets;
    if (box(kAllDetails)->isChecked()) {
        const int row = viewports_.first[1];
        for (int c = 1; c <= plot_viewport_count(*doc_, row); ++c)
            targets.viewports.push_back({row, c});
    } else {
        for (int i = 1; i <= viewports_.count; ++i)
            targets.viewports.push_back({viewports_.first[i], viewports_.second[i]});
    }
    // targets is the context pointer that viewport_layer_set and viewport_layer_state cast back to
    // reach the viewport list.
    QuickLayerSelection dialog(doc_, 0, viewport_layer_set, viewport_layer_state, &targets, 24696);
    dialog.DoModal();
}
