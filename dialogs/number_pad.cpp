// The number pad (see number_pad.h).
#include "dialogs/number_pad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QPushButton>

#include <array>

#include "app/app_settings.h"
#include "app/input_context.h"
#include "app/semi_modal_dialog.h"
#include "foundation/ui_texts.h"

namespace {

// The settings key under which the pad's window placement is both loaded on first show and saved
// in the destructor.
constexpr const char* kPlacementKey = "IDD_NUMPAD3";

struct PadKey {
    int id;
    const char* label;  // UTF-8
    int key;            // Qt key code
    const char* typed;  // the text of the key event
    bool keypad;        // a key of the numeric keypad
    bool big;           // the 16-point font
    // The cell of the button in the pad's grid. Only Enter spans two rows.
    int row, column, row_span, column_span;
};

// The operators show their typographic signs; their keys are the keypad's,
// which type the ASCII characters.
const std::array<PadKey, 19> kKeys = {{
    {43712, "7", Qt::Key_7, "7", false, false, 0, 0, 1, 1},
    {43713, "8", Qt::Key_8, "8", false, false, 0, 1, 1, 1},
    {43714, "9", Qt::Key_9, "9", false, false, 0, 2, 1, 1},
    {43727, "\u00F7", Qt::Key_Slash, "/", true, true, 0, 3, 1, 1},
    {43722, "\u2190", Qt::Key_Backspace, "\b", false, true, 0, 4, 1, 1},
    {43709, "4", Qt::Key_4, "4", false, false, 1, 0, 1, 1},
    {43710, "5", Qt::Key_5, "5", false, false, 1, 1, 1, 1},
    {43711, "6", Qt::Key_6, "6", false, false, 1, 2, 1, 1},
    {43720, "\u00D7", Qt::Key_Asterisk, "*", true, true, 1, 3, 1, 1},
    {43721, "Esc", Qt::Key_Escape, "\x1b", false, false, 1, 4, 1, 1},
    {43726, "1", Qt::Key_1, "1", false, false, 2, 0, 1, 1},
    {43728, "2", Qt::Key_2, "2", false, false, 2, 1, 1, 1},
    {43729, "3", Qt::Key_3, "3", false, false, 2, 2, 1, 1},
    {43719, "\u2212", Qt::Key_Minus, "-", true, true, 2, 3, 1, 1},
    {43717, "Enter", Qt::Key_Return, "\r", false, false, 2, 4, 2, 1},
    {43730, "0", Qt::Key_0, "0", false, false, 3, 0, 1, 1},
    {43715, ".", Qt::Key_Period, ".", false, true, 3, 1, 1, 1},
    {43716, ",", Qt::Key_Comma, ",", false, true, 3, 2, 1, 1},
    {43718, "+", Qt::Key_Plus, "+", true, true, 3, 3, 1, 1},
}};

// A linear search over the 19 keys that returns null for an id not in the table.
const PadKey* find_key(int id) {
    for (const PadKey& k : kKeys)
        if (k.id == id) return &k;
    return nullptr;
}

// A null widget counts as outside. The pad itself and any of its descendants count as inside.
bool inside_pad(const QWidget* widget, const QWidget* pad) {
    return widget && (widget == pad || pad->isAncestorOf(widget));
}

}  // namespace

// The window flags keep the pad as a tool window above others that never accepts the focus.
CNumpadDialog::CNumpadDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      font12_("Segoe UI", 12),
      font16_("Segoe UI", 16) {
    initialising_ = 1;
    setObjectName("KAVRO_NumpadDialog");
    setProperty("kv_template", kNumpadTemplate);
    setModal(false);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing must not delete the pad, because closeEvent only hides it for later use.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowIcon(QIcon(":/icons/application_64.png"));
    setWindowTitle(QString::fromUtf8(string_load_resource(25555, nullptr, 0)));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(3);
    // One button per table entry. Its control id is stored as kv_control, which button() later
    // matches.
    for (const PadKey& k : kKeys) {
        auto* b = new QPushButton(QString::fromUtf8(k.label), this);
        b->setObjectName(QString("key_%1").arg(k.id));
        b->setProperty("kv_control", k.id);
        b->setFont(k.big ? font16_ : font12_);
        // With no default or auto-default button, Enter typed in the pad never triggers one of its
        // buttons.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumSize(44, 40);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        const int id = k.id;
        connect(b, &QPushButton::clicked, this, [this, id] { press_key(id); });
        grid->addWidget(b, k.row, k.column, k.row_span, k.column_span);
    }
    // Clicks leave the keyboard focus where it was.
    ui2_subclass_no_focus(this);
    setFocusPolicy(Qt::NoFocus);
    // Every focus change outside the pad updates last_focus_. That widget gets the focus back when
    // the pad is activated.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* old_focus, QWidget* now) { focus_changed(old_focus, now); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { application_state_changed(state); });
    // Seeds last_focus_ with the widget that has the focus when the pad is made.
    focus_changed(nullptr, QApplication::focusWidget());
    adjustSize();
    initialising_ = 0;
}

CNumpadDialog::~CNumpadDialog() {
    if (placed_) store_placement();
}

QAbstractButton* CNumpadDialog::button(int id) const {
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b->property("kv_control").toInt() == id) return b;
    return nullptr;
}

int CNumpadDialog::press_key(int id) {
    if (initialising_) return 0;
    const PadKey* k = find_key(id);
    if (!k) return 0;
    // Only this program's own focus widget receives keys: never another
    // program's window, and nothing at all when no widget has the focus.
    QWidget* target = QApplication::focusWidget();
    if (!target || inside_pad(target, this)) return 0;
    // The operator keys carry the keypad modifier, as if typed on a numeric keypad. The other keys
    // carry none.
    const Qt::KeyboardModifiers mods = k->keypad ? Qt::KeypadModifier : Qt::NoModifier;
    const QString typed = QString::fromLatin1(k->typed);
    // The events are posted rather than sent, so the call returns 1 before the field has handled
    // either of them. The queue owns the posted events.
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k->key, mods, typed));
    QApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k->key, mods, typed));
    return 1;
}

void CNumpadDialog::application_state_changed(Qt::ApplicationState state) {
    // While the guard is set, showEvent and hideEvent leave visible_ alone, so hiding for an
    // inactive application does not count as the user's choice.
    guard_ = 1;
    if (state != Qt::ApplicationActive) {
        hide();
    } else if (visible_) {
        // Back on top where it was, without taking the activation.
        show();
        raise();
    }
    guard_ = 0;
}

void CNumpadDialog::showEvent(QShowEvent* event) {
    // The stored placement is applied only at the first show. A load result of -1 leaves Qt's
    // default placement.
    if (!placed_) {
        placed_ = true;
        WindowPlacement stored{};
        if (ui2_load_window_placement(nullptr, kPlacementKey, &stored) != -1)
            dlg_apply_placement(this, stored);
    }
    QDialog::showEvent(event);
    // Spontaneous events from the window system, and shows made under the guard, leave the user's
    // choice unchanged.
    if (!guard_ && !event->spontaneous()) visible_ = 1;
}

void CNumpadDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!guard_ && !event->spontaneous()) visible_ = 0;
}

void CNumpadDialog::closeEvent(QCloseEvent* event) {
    // Closing is hiding: the pad stays for the next time.
    event->accept();
    QDialog::closeEvent(event);
}

bool CNumpadDialog::event(QEvent* event) {
    // Activated anyway (a click on its caption): the field being edited
    // keeps the keyboard.
    // Once the activation is over, since it moves the focus itself.
    if (event->type() == QEvent::WindowActivate && last_focus_ && !guard_) {
        // Queued, so the lambda runs after the activation has finished moving the focus. Run at
        // once, its focus change would be undone.
        QMetaObject::invokeMethod(
            this,
            [this] {
                QWidget* field = last_focus_;
                if (!field) return;
                // The field's own window is activated again first, so the pad does not keep the
                // activation and the field's window receives the keys.
                if (QWidget* w = field->window(); w && w != this) {
                    w->activateWindow();
                    QApplication::setActiveWindow(w);
                }
                field->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
    }
    return QDialog::event(event);
}

void CNumpadDialog::keyPressEvent(QKeyEvent* event) {
    // Neither Enter nor Esc end the pad.
    event->accept();
}

void CNumpadDialog::store_placement() {
    ui2_save_window_placement(nullptr, kPlacementKey, dlg_placement_of(this));
}

void CNumpadDialog::focus_changed(QWidget*, QWidget* now) {
    // Null focus and widgets inside the pad are skipped. Being a QPointer, last_focus_ becomes
    // null if the widget is deleted.
    if (now && !inside_pad(now, this)) last_focus_ = now;
}
