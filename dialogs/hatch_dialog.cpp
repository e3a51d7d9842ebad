// The hatch properties dialog (see hatch_dialog.h) and the model's handle
// on it.
#include "dialogs/hatch_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <utility>

#include "drawing2d/hatch_styles.h"
#include "foundation/grow_array.h"
#include "foundation/number_text.h"
#include "foundation/paths.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/drawing_units.h"
#include "model/services_used.h"
#include "platform/message_box.h"
#include "platform/window_handle.h"
#include "plot/services_used.h"

namespace {

constexpr int kTemplate = 104;
// These type numbers are at once the button ids, the indexes of types_ and the rows of kEnable.
constexpr int kTypeNone = 0, kTypePattern = 6, kTypeConcrete = 7, kTypeBitmap = 8, kTypeCoating = 9;
constexpr int kTypes = 10;
// Number fields are read up to 30 characters; the file name keeps 259
// bytes and its terminator.
constexpr int kNumberTextBytes = 31;
constexpr int kFileBytes = 260;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The pen and line-type lists: the owner-drawn combo boxes.
using PenCombo = CPenComboBox_kvd;
using LinetypeCombo = CLinetypeCombo;

PenCombo* make_pen_combo(QWidget* parent) {
    return new CPenComboBox_kvd(parent);
}
LinetypeCombo* make_linetype_combo(QWidget* parent) {
    return new CLinetypeCombo(0, parent);
}

// The static casts hold because pen_ and linetype_ are created only by make_pen_combo and
// make_linetype_combo.
PenCombo* pens_of(QComboBox* c) {
    return static_cast<PenCombo*>(c);
}
LinetypeCombo* linetypes_of(QComboBox* c) {
    return static_cast<LinetypeCombo*>(c);
}

// Enabled controls by type; columns in the order of DlgHatchControl:
// distance, angle, pen, line type, object units, longest edge, file,
// search, lines, own pen, pens from file, own line type, line types from file.
constexpr DlgHatchEnableRow kEnable[kTypes] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // none
    {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0},  // regular
    {1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 1, 0},  // grid
    {1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0},  // equal height
    {1, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0},  // gradient
    {0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},  // filled
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  // pattern
    {1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0},  // concrete
    {1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0},  // bitmap
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // coating text
};

// A group's title over its controls. The controls are not its children, so
// that a disabled group leaves their own states alone.
QLabel* group_title(const QString& title, QWidget* parent, QVBoxLayout* layout) {
    auto* label = new QLabel(title, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(label);
    layout->addWidget(line);
    // Only the label is returned, so a caller can set its text and enable it; the rule under it is
    // never disabled.
    return label;
}

}  // namespace

const DlgHatchEnableRow& dlg_hatch_enable_row(int type) {
    // An out-of-range type falls back to row 0: type 12 or -1 reads the none row, which disables
    // every control.
    return kEnable[type >= 0 && type < kTypes ? type : 0];
}

CSchraffurDialog::CSchraffurDialog(Document* doc, int live, int face_coating,
                                   const HatchDialogValues& values, std::vector<int> faces,
                                   QWidget* owner)
    : Ui2SemiModalDialog(kTemplate, owner),
      doc_(doc),
      values_(values),
      live_(live),
      face_coating_(face_coating),
      faces_(std::move(faces)) {
    setObjectName("CSchraffur_dialog");
    set_dialog_key("IDD_SCHRAFFUR_DIALOG3");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
    // The last byte is zeroed so the name is terminated even when the caller filled all 260 bytes.
    values_.file_name[kFileBytes - 1] = '\0';
}

QRadioButton* CSchraffurDialog::pen_source(int from_file) const {
    // from_file 1 picks the pattern file's radio button, 0 the button of the combo's own pen.
    return static_cast<QRadioButton*>(controls_[from_file ? kHatchPenFromFile : kHatchPenOwn]);
}

QRadioButton* CSchraffurDialog::linetype_source(int from_file) const {
    return static_cast<QRadioButton*>(
        controls_[from_file ? kHatchLinetypeFromFile : kHatchLinetypeOwn]);
}

bool CSchraffurDialog::OnCreate() {
    auto* layout = new QHBoxLayout(this);

    auto* type_group = new QGroupBox(this);
    type_group->setObjectName("types");
    auto* type_layout = new QVBoxLayout(type_group);
    auto* types = new QButtonGroup(this);
    for (int t = 0; t < kTypes; ++t) {
        auto* button = new QRadioButton(type_group);
        button->setObjectName(QString("type_%1").arg(t));
        // Each radio's id in the group equals its type, so idClicked hands type_chosen the type
        // number, and types_[t] holds that same button.
        types->addButton(button, t);
        type_layout->addWidget(button);
        types_[static_cast<size_t>(t)] = button;
    }
    type_layout->addStretch();
    connect(types, &QButtonGroup::idClicked, this, [this](int t) { type_chosen(t); });
    layout->addWidget(type_group);

    auto* right = new QVBoxLayout;
    // The lines' title label sits in controls_ so enable_by_type greys it with its column; its
    // text is set in OnInitDialog.
    controls_[kHatchLines] = group_title(QString(), this, right);
    auto* grid = new QGridLayout;
    distance_ = new QLineEdit(this);
    distance_->setObjectName("distance");
    angle_ = new QLineEdit(this);
    angle_->setObjectName("angle");
    pen_ = make_pen_combo(this);
    pen_->setObjectName("pen");
    linetype_ = make_linetype_combo(this);
    linetype_->setObjectName("linetype");
    object_units_ = new QCheckBox(this);
    object_units_->setObjectName("object_units");
    longest_edge_ = new QCheckBox(this);
    longest_edge_->setObjectName("longest_edge");
    auto* distance_label = new QLabel(this);
    distance_label->setObjectName("distance_label");
    auto* angle_label = new QLabel(this);
    angle_label->setObjectName("angle_label");
    pen_source_ = new QButtonGroup(this);
    linetype_source_ = new QButtonGroup(this);
    auto* pen_own = new QRadioButton(this);
    pen_own->setObjectName("pen_own");
    auto* pen_file = new QRadioButton(this);
    pen_file->setObjectName("pen_from_file");
    auto* linetype_own = new QRadioButton(this);
    linetype_own->setObjectName("linetype_own");
    auto* linetype_file = new QRadioButton(this);
    linetype_file->setObjectName("linetype_from_file");
    pen_source_->addButton(pen_own, 0);
    pen_source_->addButton(pen_file, 1);
    linetype_source_->addButton(linetype_own, 0);
    linetype_source_->addButton(linetype_file, 1);
    grid->addWidget(distance_label, 0, 0, 1, 2);
    grid->addWidget(distance_, 0, 2);
    grid->addWidget(angle_label, 1, 0, 1, 2);
    grid->addWidget(angle_, 1, 2);
    grid->addWidget(pen_own, 2, 0);
    grid->addWidget(pen_, 2, 1, 1, 2);
    grid->addWidget(pen_file, 3, 1, 1, 2);
    grid->addWidget(linetype_own, 4, 0);
    grid->addWidget(linetype_, 4, 1, 1, 2);
    grid->addWidget(linetype_file, 5, 1, 1, 2);
    grid->addWidget(object_units_, 6, 0, 1, 3);
    grid->addWidget(longest_edge_, 7, 0, 1, 3);
    right->addLayout(grid);

    // The file title is kept apart because its text changes with the type in enable_by_type.
    file_title_ = group_title(QString(), this, right);
    auto* file_row = new QHBoxLayout;
    file_ = new QLineEdit(this);
    file_->setObjectName("file");
    // The field is at least as wide as 32 'x' characters in its own font.
    file_->setMinimumWidth(file_->fontMetrics().horizontalAdvance(QString(32, QChar('x'))));
    search_ = new QPushButton(this);
    search_->setObjectName("search");
    // Turned off so the search button never takes over as the dialog's default; OK stays the
    // default button.
    search_->setAutoDefault(false);
    file_row->addWidget(file_);
    file_row->addWidget(search_);
    right->addLayout(file_row);

    // Together with kHatchLines this fills all 13 slots of controls_, which enable_by_type touches
    // one by one.
    controls_[kHatchDistance] = distance_;
    controls_[kHatchAngle] = angle_;
    controls_[kHatchPen] = pen_;
    controls_[kHatchLinetype] = linetype_;
    controls_[kHatchObjectUnits] = object_units_;
    controls_[kHatchLongestEdge] = longest_edge_;
    controls_[kHatchFile] = file_;
    controls_[kHatchSearch] = search_;
    controls_[kHatchPenOwn] = pen_own;
    controls_[kHatchPenFromFile] = pen_file;
    controls_[kHatchLinetypeOwn] = linetype_own;
    controls_[kHatchLinetypeFromFile] = linetype_file;

    // A typed value that OK would refuse keeps the previous one, as an
    // unreadable text does.
    connect(distance_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        // initialising_ is 1 from construction to the end of OnInitDialog and inside quietly, so
        // text and check changes made by the code are not taken as user input.
        if (initialising_) return;
        double v = 0;
        if (dlg_number_in_range(typed, dlg_hatch_distance_min, dlg_hatch_distance_max,
                                number_reader(), &v))
            values_.distance = values_.object_units ? v : unit_to_mm(*doc_, v);
        // apply runs even when the text was refused, so in live mode the faces get the unchanged
        // values again.
        apply();
    });
    connect(angle_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (initialising_) return;
        dlg_number_in_range(typed, dlg_hatch_angle_min, dlg_hatch_angle_max, number_reader(),
                            &values_.angle);
        apply();
    });
    connect(file_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (initialising_) return;
        // The name is cut to 259 bytes plus its terminator.
        string_copy_bounded(values_.file_name, typed.toUtf8().constData(), kFileBytes);
        apply();
    });
    connect(object_units_, &QCheckBox::clicked, this, [this] {
        if (initialising_) return;
        values_.object_units = values_.object_units ? 0 : 1;
        object_units_->setChecked(values_.object_units != 0);
        apply();
    });
    connect(longest_edge_, &QCheckBox::clicked, this, [this] {
        if (initialising_) return;
        values_.align_to_longest_edge = values_.align_to_longest_edge ? 0 : 1;
        longest_edge_->setChecked(values_.align_to_longest_edge != 0);
        apply();
    });
    connect(pen_source_, &QButtonGroup::idClicked, this, [this](int id) {
        if (initialising_) return;
        // id 0 is the own combo entry and 1 the pattern file, as the buttons were added to the
        // groups.
        pen_from_file_ = id;
        sync_pen_and_linetype();
        apply();
    });
    connect(linetype_source_, &QButtonGroup::idClicked, this, [this](int id) {
        if (initialising_) return;
        linetype_from_file_ = id;
        sync_pen_and_linetype();
        apply();
    });
    connect(pen_, &QComboBox::activated, this, [this] {
        if (initialising_) return;
        // Choosing from a combo box switches that source back to own; sync_pen_and_linetype then
        // writes the chosen pen into values_.pen.
        pen_from_file_ = 0;
        sync_pen_and_linetype();
        apply();
    });
    connect(linetype_, &QComboBox::activated, this, [this] {
        if (initialising_) return;
        linetype_from_file_ = 0;
        sync_pen_and_linetype();
        apply();
    });
    connect(search_, &QPushButton::clicked, this, [this] {
        if (initialising_) return;
        // When search returns false it has already done any fallback to none, with its own apply,
        // so nothing more is applied here.
        if (search()) apply();
    });

    auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
    QPushButton* ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    ok->setDefault(true);
    buttons->addButton(QString(), QDialogButtonBox::RejectRole)->setObjectName("cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    right->addStretch();
    right->addWidget(buttons);
    layout->addLayout(right);
    return true;
}

bool CSchraffurDialog::OnInitDialog() {
    Ui2SemiModalDialog::OnInitDialog();
    initialising_ = 1;
    setWindowTitle(text(face_coating_ ? 10238 : 10221));
    findChild<QGroupBox*>("types")->setTitle(text(24930));
    for (int t = 0; t < kTypes; ++t)
        types_[static_cast<size_t>(t)]->setText(text(t == 0 ? 10220 : 10221 + t));
    // The coating type is offered only when the dialog edits a face coating.
    types_[kTypeCoating]->setVisible(face_coating_ != 0);
    static_cast<QLabel*>(controls_[kHatchLines])->setText(text(24934));
    findChild<QLabel*>("distance_label")->setText(text(23489));
    findChild<QLabel*>("angle_label")->setText(text(23490));
    object_units_->setText(text(24061));
    longest_edge_->setText(text(10236));
    pen_source(1)->setText(text(24931));
    linetype_source(1)->setText(text(24932));
    search_->setText(text(23910));
    findChild<QPushButton*>("ok")->setText(text(40601));
    findChild<QPushButton*>("cancel")->setText(text(40602));

    // An out-of-range type from the caller becomes none, so types_ and kEnable are only indexed
    // within 0..9.
    if (values_.type < 0 || values_.type >= kTypes) values_.type = kTypeNone;
    types_[static_cast<size_t>(values_.type)]->setChecked(true);
    dlg_show_number(distance_, QString::fromUtf8(format_length_dialog(*doc_, values_.distance,
                                                                      values_.object_units)));
    dlg_show_number(angle_,
                    QString::fromUtf8(format_length(*doc_, values_.angle, unit_kind(*doc_), 1, 0)));
    PenCombo* pens = pens_of(pen_);
    pens->set_document(doc_);
    pens->set_label_mode(4);
    pens->fill();
    pens->set_colour_mode(3);
    // A pen or line type of 0 (from file) still selects entry 1, so the combo always holds
    // something to switch back to.
    pens->select_pen(std::max(values_.pen, 1));
    linetypes_of(linetype_)->fill();
    linetypes_of(linetype_)->select_linetype(std::max(values_.linetype, 1));
    object_units_->setChecked(values_.object_units != 0);
    longest_edge_->setChecked(values_.align_to_longest_edge != 0);
    if (values_.type == kTypePattern) {
        // Only the pattern type reads 0 as "from file"; for the other types both flags are 0, and
        // sync_pen_and_linetype replaces a 0 with the combo's entry.
        pen_from_file_ = values_.pen == 0 ? 1 : 0;
        linetype_from_file_ = values_.linetype == 0 ? 1 : 0;
    } else {
        pen_from_file_ = linetype_from_file_ = 0;
    }
    sync_pen_and_linetype();
    enable_by_type();
    // The field is shortened to its width: give the widgets their sizes first.
    adjustSize();
    if (layout()) layout()->activate();
    show_file();
    initialising_ = 0;
    // In live mode the faces show the starting values at once.
    if (live_) apply();
    return true;
}

DlgNumberReader CSchraffurDialog::number_reader() const {
    // 31 bytes less the terminator: up to 30 characters are read.
    return dlg_length_reader(*doc_, kNumberTextBytes - 1);
}

void CSchraffurDialog::OnOK() {
    // Disabled fields are skipped: the pattern type's row has 0 for distance and angle, so OK
    // checks neither.
    if (distance_->isEnabled() &&
        !check_number_field(distance_, text(23489), dlg_hatch_distance_min, dlg_hatch_distance_max,
                            nullptr, number_reader()))
        return;
    if (angle_->isEnabled() && !check_number_field(angle_, text(23490), dlg_hatch_angle_min,
                                                   dlg_hatch_angle_max, nullptr, number_reader()))
        return;
    Ui2SemiModalDialog::OnOK();
}

void CSchraffurDialog::sync_pen_and_linetype() {
    // The radios mirror the two flags; in values_, a pen or line type of 0 means "from file",
    // anything else is the combo's current choice.
    pen_source_->button(pen_from_file_ ? 1 : 0)->setChecked(true);
    linetype_source_->button(linetype_from_file_ ? 1 : 0)->setChecked(true);
    values_.pen = pen_from_file_ ? 0 : PenCombo::index_to_pen(pen_->currentIndex());
    values_.linetype = linetype_from_file_ ? 0 : linetypes_of(linetype_)->selected_linetype();
}

void CSchraffurDialog::enable_by_type() {
    const DlgHatchEnableRow& row = dlg_hatch_enable_row(values_.type);
    // row.size() is kHatchControlCount, so every slot of controls_ is enabled or disabled here.
    for (size_t c = 0; c < row.size(); ++c) controls_[c]->setEnabled(row[c]);
    file_title_->setEnabled(row[kHatchFile]);
    // The file group's title reads differently for the coating type.
    file_title_->setText(text(values_.type == kTypeCoating ? 24935 : 24933));
}

void CSchraffurDialog::type_chosen(int type) {
    if (initialising_) return;
    values_.type = type;
    // For concrete the line type combo is reset to 1 before sync_pen_and_linetype copies it into
    // values_.linetype.
    if (type == kTypeConcrete) linetypes_of(linetype_)->select_linetype(1);
    if (type == kTypePattern) {
        // Only the pattern type takes its pens and line types from the file; every other type uses
        // the combos.
        pen_from_file_ = linetype_from_file_ = 1;
        values_.pen = values_.linetype = 0;
    } else {
        pen_from_file_ = linetype_from_file_ = 0;
    }
    sync_pen_and_linetype();
    enable_by_type();
    // A pattern or bitmap without a file name opens the search at once; if it is cancelled, search
    // has already fallen back to none and applied, so returning avoids a second apply.
    if ((type == kTypePattern || type == kTypeBitmap) && values_.file_name[0] == '\0' && !search())
        return;
    apply();
}

bool CSchraffurDialog::search() {
    char file[kFileBytes] = {};
    const bool pattern = values_.type == kTypePattern;
    // A nonzero result and an empty name both count as a cancelled search.
    if (hatch_choose_file(pattern ? 0 : 1, file) != 0 || file[0] == '\0') {
        // If a file name was already set, a cancelled search keeps that file and the current type.
        if (values_.file_name[0] == '\0') {
            // A pattern or bitmap without a file draws nothing: back to none,
            // and the faces shown live follow.
            values_.type = kTypeNone;
            types_[kTypeNone]->setChecked(true);
            enable_by_type();
            apply();
        }
        return false;
    }
    string_copy_bounded(values_.file_name, file, kFileBytes);
    // A newly chosen file resets the pen, the line type and the angle.
    values_.pen = values_.linetype = 0;
    values_.angle = 0;
    // The angle field shows what the hatch now has.
    quietly([this] {
        dlg_show_number(angle_, QString::fromUtf8(format_length(*doc_, 0, unit_kind(*doc_), 1, 0)));
    });
    // For a bitmap both flags become 0, so sync_pen_and_linetype writes the combos' entries into
    // values_.
    pen_from_file_ = linetype_from_file_ = pattern ? 1 : 0;
    sync_pen_and_linetype();
    // The type button and the enabling are set again from values_.type, so the dialog matches the
    // values after the search.
    types_[static_cast<size_t>(values_.type)]->setChecked(true);
    enable_by_type();
    show_file();
    return true;
}

template <typename Write>
void CSchraffurDialog::quietly(Write write) {
    // The previous value is restored rather than cleared, so calling quietly during OnInitDialog
    // leaves initialising_ at 1.
    const int saved = initialising_;
    initialising_ = 1;
    write();
    initialising_ = saved;
}

void CSchraffurDialog::show_file() {
    // The shortened text is for the eye only: the file name stays whole.
    quietly([this] { path_show_compact(platform_window_handle(file_), values_.file_name); });
}

void CSchraffurDialog::apply() {
    // Outside live mode nothing is assigned here; the values only stay in values_.
    if (!live_) return;
    IntList faces{};
    // faces_ is copied into a fresh IntList on each call and freed once the hatch is assigned.
    for (int f : faces_) array_int_append(f, &faces);
    hatch_assign_to_faces(doc_, &values_, &faces);
    array_free(&faces);
}

// =============================================================================
// The model's handle. In the message boxes' scripted mode (and without a
// window system) nothing is shown: the next queued answer is the result (2,
// Cancel, when none is queued) and the values come back as they were given.
// =============================================================================

struct CSchraffur_dialog::Impl {
    Document* doc = nullptr;
    int live = 0;
    int face_coating = 0;
    HatchDialogValues values{};
    std::vector<int> faces;
};

CSchraffur_dialog::CSchraffur_dialog(Document* doc, int live, int face_coating,
                                     const HatchDialogValues* values, const IntList* faces,
                                     void* /*parent*/)
    : impl_(new Impl) {
    impl_->doc = doc;
    impl_->live = live;
    impl_->face_coating = face_coating;
    if (values) impl_->values = *values;
    // The list is read from entry 1 to count; nothing is copied when faces or its items are null.
    for (int i = 1; faces && faces->items && i <= faces->count; ++i)
        impl_->faces.push_back(faces->items[i]);
}

CSchraffur_dialog::~CSchraffur_dialog() {
    delete impl_;
}

int CSchraffur_dialog::DoModal() {
    if (platform_message_box_scripted() || !impl_->doc ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        int answer = 2;
        if (!platform_scripted_answer_take(&answer)) answer = 2;
        return answer;
    }
    CSchraffurDialog dialog(impl_->doc, impl_->live, impl_->face_coating, impl_->values,
                            impl_->faces, nullptr);
    const int result = dialog.DoModal();
    // The values are copied back whatever the result, so after Cancel get_values returns what the
    // dialog held last, not the values that came in.
    impl_->values = dialog.values();
    return result;
}

void CSchraffur_dialog::get_values(HatchDialogValues* values) const {
    // A null pointer is ignored.
    if (values) *values = impl_->values;
}
