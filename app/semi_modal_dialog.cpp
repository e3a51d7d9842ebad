// Semi-modal dialogs (see semi_modal_dialog.h).
#include "app/semi_modal_dialog.h"

#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QVariant>

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/input_context.h"
#include "app/message_boxes.h"
#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "platform/window_handle.h"

Ui2SemiModalDialog::Ui2SemiModalDialog(int template_id, QWidget* owner)
    : QDialog(owner), template_id_(template_id) {
    // Modeless: the owner stays usable while the dialog waits.
    setModal(false);
}

Ui2SemiModalDialog::~Ui2SemiModalDialog() = default;

// Input context 2 is pushed first, and every path out pops it again. When `OnCreate` fails, the
// dialog is never shown and the answer is -1. Otherwise it stays -1 unless `EndModalLoop` (usually
// reached through `done`) stored a code before the loop ended.
int Ui2SemiModalDialog::DoModal() {
    result_ = -1;
    ui2_push_input_context(2, &context_);
    if (!OnCreate()) {
        ui2_pop_input_context();
        return result_;
    }
    Ui2DialogFontOccManager::PreCreateDialog(this);
    // Texts the dialog writes into its own controls while it starts are not
    // the user's input.
    busy_ = 1;
    OnInitDialog();
    restore_placement();
    busy_ = 0;
    Ui2DialogFontOccManager::PostCreateDialog(this);
    show();
    ui2_input_focus_window(platform_window_handle(this));
    continue_modal_ = true;
    while (continue_modal_) {
        InputEvent event;
        ui2_wait_input_event(&event);
        // The loop may have ended while it waited (done() from a button).
        if (!continue_modal_) break;
        // Only accept and cancel events are acted on here; every other event just lets the loop
        // check `continue_modal_` again.
        if (event.kind == kInputEventAccept)
            OnOK();
        else if (event.kind == kInputEventCancel)
            OnCancel();
    }
    ui2_pop_input_context();
    continue_modal_ = false;
    hide();
    return result_;
}

// Clearing the flag alone would leave the loop blocked in `ui2_wait_input_event`; marking an event
// as pending lets it go round and see the flag.
void Ui2SemiModalDialog::EndModalLoop(int result) {
    result_ = result;
    continue_modal_ = false;
    ui2_input_event_pending(1);
}

// Paints the field's base in the window colour in all three colour groups, so a read-only field
// looks like the dialog background and not like an editable box.
void dlg_show_read_only(QLineEdit* field) {
    if (field == nullptr) return;
    field->setReadOnly(true);
    QPalette palette = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
    field->setPalette(palette);
}

// With `read`, the reader alone decides how the text parses. Without it, the whole trimmed text
// must be one number, so "2.5 " gives 2.5 but "2.5mm" fails because `ptr` stops short of `end`.
// Either way, NaN and infinities are rejected, the range is inclusive, and `*value` is written
// only on success.
bool dlg_number_in_range(const QString& text, double low, double high, const DlgNumberReader& read,
                         double* value) {
    double v = 0;
    if (read) {
        if (!read(text, &v)) return false;
    } else {
        const std::string s = text.trimmed().toStdString();
        const char* end = s.data() + s.size();
        const auto [ptr, ec] = std::from_chars(s.data(), end, v);
        if (s.empty() || ec != std::errc() || ptr != end) return false;
    }
    if (!std::isfinite(v) || v < low || v > high) return false;
    if (value) *value = v;
    return true;
}

namespace {
constexpr const char* kShownNumber = "kv_shown_number";
}  // namespace

// Records the exact text that was shown, so `check_number_field` accepts it while the user leaves
// it unchanged, even if it would not parse or lies out of range.
void dlg_show_number(QLineEdit* field, const QString& text) {
    if (field == nullptr) return;
    field->setProperty(kShownNumber, text);
    field->setText(text);
}

// `doc` is captured by reference, so the Document must outlive the returned reader. The text goes
// into a buffer of `max_chars + 1` bytes before `parse_length_field` sees it, and any non-zero
// answer from the parser rejects it.
DlgNumberReader dlg_length_reader(const Document& doc, int max_chars) {
    return [&doc, max_chars](const QString& text, double* value) {
        std::string buffer(static_cast<std::size_t>(max_chars) + 1, '\0');
        string_copy_bounded(buffer.data(), text.toUtf8().constData(), buffer.size());
        double v = 0;
        if (parse_length_field(doc, 0, &v, buffer.data()) != 0) return false;
        if (value) *value = v;
        return true;
    };
}

// On failure the user gets a message, and the field takes the focus with its text selected, so the
// caller only has to stop on false.
bool Ui2SemiModalDialog::check_number_field(QLineEdit* field, const QString& name, double low,
                                            double high, double* value,
                                            const DlgNumberReader& read) {
    if (field == nullptr) return false;
    if (dlg_number_in_range(field->text(), low, high, read, value)) return true;
    const QVariant shown = field->property(kShownNumber);
    if (shown.isValid() && shown.toString() == field->text()) return true;
    constexpr int kTextNumberRange = 61150;  // "%s: please enter a number from %s to %s."
    std::string format = string_load_resource(kTextNumberRange, nullptr, 0);
    if (format.empty()) format = "%s: please enter a number from %s to %s.";
    // The three "%s" of the text take the name and the range, in order.
    const std::string parts[3] = {name.toStdString(), QString::number(low, 'g', 15).toStdString(),
                                  QString::number(high, 'g', 15).toStdString()};
    std::string text;
    int filled = 0;
    // Only the first three "%s" are replaced and everything else is copied as it stands. For
    // example, "%s: please enter a number from %s to %s." with "Width", 0 and 10 becomes "Width:
    // please enter a number from 0 to 10.". No printf runs, so a '%' in the name stays literal.
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (filled < 3 && format.compare(i, 2, "%s") == 0) {
            text += parts[filled++];
            ++i;
        } else {
            text += format[i];
        }
    }
    ui2_message_box(text);
    field->setFocus();
    field->selectAll();
    return false;
}

// The placement must be taken before `done`, while the window still has its final geometry. `done`
// then also ends the wait loop.
void Ui2SemiModalDialog::EndDialog(int code) {
    if (dialog_key_) {
        placement_ = dlg_placement_of(this);
        ui2_save_window_placement(nullptr, dialog_key_, placement_);
    }
    done(code);
}

void Ui2SemiModalDialog::restore_placement() {
    if (!dialog_key_) return;
    WindowPlacement stored{};
    // -1 means nothing is stored under the key, and the dialog keeps the position `OnInitDialog`
    // gave it.
    if (ui2_load_window_placement(nullptr, dialog_key_, &stored) == -1) return;
    placement_ = stored;
    dlg_apply_placement(this, stored);
}

// With `kCancelAccept`, a right click cancels and a middle click accepts. With `kEndCodes`, and
// only while the loop runs, a right click ends with 2 and a middle click with 1. Every other case
// gets Qt's default handling.
void Ui2SemiModalDialog::mousePressEvent(QMouseEvent* event) {
    if (shortcuts_ == DlgMouseShortcuts::kCancelAccept) {
        if (event->button() == Qt::RightButton) return dlg_right_click_cancel(this, event);
        if (event->button() == Qt::MiddleButton) return dlg_middle_click_ok(this, event);
    } else if (shortcuts_ == DlgMouseShortcuts::kEndCodes && continue_modal_) {
        if (event->button() == Qt::RightButton) {
            QDialog::mousePressEvent(event);
            return EndDialog(2);
        }
        if (event->button() == Qt::MiddleButton) {
            QDialog::mousePressEvent(event);
            return EndDialog(1);
        }
    }
    QDialog::mousePressEvent(event);
}

WindowPlacement dlg_placement_of(const QWidget* window) {
    WindowPlacement p{};
    p.length = 44;  // the size of the record on the platform that defined it
    p.flags = 0;
    // A minimized window is stored with showCmd 1. The normal geometry is taken for a maximized or
    // minimized window, so a restore brings back the unmaximized size.
    p.showCmd = window->isMaximized() ? 3 : 1;
    p.ptMinPositionx = p.ptMinPositiony = -1;
    p.ptMaxPositionx = p.ptMaxPositiony = -1;
    const QRect r = window->isMaximized() || window->isMinimized() ? window->normalGeometry()
                                                                   : window->geometry();
    p.rcNormalPositionleft = r.left();
    p.rcNormalPositiontop = r.top();
    // Right and bottom are exclusive edges: left 100 with width 300 gives right 400.
    p.rcNormalPositionright = r.left() + r.width();
    p.rcNormalPositionbottom = r.top() + r.height();
    return p;
}

bool dlg_apply_placement(QWidget* window, const WindowPlacement& p) {
    const int w = p.rcNormalPositionright - p.rcNormalPositionleft;
    const int h = p.rcNormalPositionbottom - p.rcNormalPositiontop;
    // A stored rectangle with no area, such as an all-zero record, is refused and the window is
    // left where it was.
    if (w <= 0 || h <= 0) return false;
    window->setGeometry(p.rcNormalPositionleft, p.rcNormalPositiontop, w, h);
    if (p.showCmd == 3) window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void dlg_right_click_cancel(Ui2SemiModalDialog* dialog, QMouseEvent* event) {
    dialog->QDialog::mousePressEvent(event);
    dialog->OnCancel();
}

void dlg_middle_click_ok(Ui2SemiModalDialog* dialog, QMouseEvent* event) {
    dialog->QDialog::mousePressEvent(event);
    dialog->OnOK();
}

void dlg_middle_click_ok2(Ui2SemiModalDialog* dialog, QMouseEvent* event) {
    dlg_middle_click_ok(dialog, event);
}

void dlg_on_destroy_default(QWidget*) {}

// The first `vsnprintf` measures the length and uses up `args`, which is why `again` exists. The
// full text is built in a vector and then cut into `buffer`, which must hold `kDlgTextLength`
// bytes. An empty result or a formatting error leaves "".
char* dlg_format_text(char* buffer, const char* format, ...) {
    if (!buffer) return buffer;
    buffer[0] = '\0';
    if (!format) return buffer;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed > 0) {
        std::vector<char> whole(static_cast<size_t>(needed) + 1);
        std::vsnprintf(whole.data(), whole.size(), format, again);
        string_copy_bounded(buffer, whole.data(), kDlgTextLength);
    }
    va_end(again);
    return buffer;
}

// Routes every end of the dialog, whether from a button or from `EndDialog`, into `EndModalLoop`,
// so `DoModal` answers the same code.
void Ui2SemiModalDialog::done(int result) {
    QDialog::done(result);
    EndModalLoop(result);
}

bool Ui2SemiModalDialog::OnInitDialog() {
    adjustSize();
    // Runs after `adjustSize`, so the final size is centred on the owner's frame; a dialog without
    // an owner keeps Qt's position.
    if (QWidget* owner = parentWidget()) {
        QRect r = rect();
        r.moveCenter(owner->geometry().center());
        move(r.topLeft());
    }
    setWindowIcon(QIcon(":/icons/application_64.png"));
    return true;
}
