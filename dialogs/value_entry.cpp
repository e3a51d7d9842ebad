// Value-entry dialogs (see value_entry.h).
#include "dialogs/value_entry.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <deque>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"

namespace {

constexpr int kTextTemplate = 3926;
constexpr int kNumberTemplate = 3902;
// A number text longer than this is cut before it is read.
constexpr int kMaxNumberText = 29;
constexpr int kNumberBuffer = 32;

// Answers queued for scripted mode, taken from the front and only on OK: numbers by
// dlg_enter_number, texts by dlg_enter_text. Every prompt asked, scripted or not, is appended to
// g_prompts, and all three stay until dlg_value_entry_clear.
std::deque<double> g_numbers;
std::deque<std::string> g_texts;
std::vector<std::string> g_prompts;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// The text cut to fit a buffer of `size` bytes, at a whole character.
std::string bounded(const std::string& text, int size) {
    // The buffer is zero-filled and the returned string ends at its first zero byte, so it is
    // exactly the part string_copy_bounded kept.
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    string_copy_bounded(buffer.data(), text.c_str(), size);
    return buffer.data();
}

// 1 OK or 2 cancel in scripted mode (and without a window system).
int scripted_answer() {
    // Any taken answer other than 2 counts as OK: a queued 3 gives 1, and so does an empty queue.
    int answer = 1;
    if (!platform_scripted_answer_take(&answer)) answer = 1;
    return answer == 2 ? 2 : 1;
}

// Without a QApplication no widget can be shown, so that counts as scripted too. This covers a
// bare QCoreApplication and no instance at all, for which qobject_cast yields null.
bool scripted() {
    return platform_message_box_scripted() ||
           !qobject_cast<QApplication*>(QCoreApplication::instance());
}

// Prompt, edit, OK and Cancel: the layout both templates share.
void build(QDialog* dialog, QLabel** label, QLineEdit** edit, QPushButton** ok,
           QPushButton** cancel) {
    auto* layout = new QVBoxLayout(dialog);
    *label = new QLabel(dialog);
    *edit = new QLineEdit(dialog);
    (*edit)->setObjectName("value");
    // The buttons only get roles, names and the OK default here; their texts come in OnInitDialog.
    // Accept and reject end DoModal, and the runners treat only code 1 as OK.
    auto* buttons = new QDialogButtonBox(dialog);
    *ok = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName("ok");
    (*ok)->setDefault(true);
    *cancel = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    (*cancel)->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog] { dialog->accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog] { dialog->reject(); });
    layout->addWidget(*label);
    layout->addWidget(*edit);
    layout->addWidget(buttons);
}

}  // namespace

// ---- Center_1_text ----------------------------------------------------------------

Center_1_text::Center_1_text(QWidget* owner, const char* prompt, const char* initial)
    : Ui2SemiModalDialog(kTextTemplate, owner),
      prompt_(prompt ? prompt : ""),
      initial_(bounded(initial ? initial : "", kDlgTextLength)),
      result_(initial_) {
    setObjectName("Center_1_text");
    set_dialog_key("IDD_ENTER_1_TEXT");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

bool Center_1_text::OnCreate() {
    // build must run first because the connection below needs edit_. Each edit replaces result_,
    // cut to the same kDlgTextLength bound that initial_ was cut to in the constructor.
    build(this, &label_, &edit_, &ok_, &cancel_);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (busy()) return;
        result_ = bounded(typed.toStdString(), kDlgTextLength);
    });
    return true;
}

bool Center_1_text::OnInitDialog() {
    setWindowTitle(text(23956));
    label_->setText(QString::fromUtf8(prompt_.c_str()));
    ok_->setText(text(40601));
    cancel_->setText(text(40602));
    // Setting the text emits textChanged, which rewrites result_ with the same bounded text unless
    // busy() holds.
    edit_->setText(QString::fromUtf8(initial_.c_str()));
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- Center_1_double --------------------------------------------------------------

Center_1_double::Center_1_double(QWidget* owner, const Document* doc, const char* prompt,
                                 double initial, int format_kind)
    : Ui2SemiModalDialog(kNumberTemplate, owner),
      doc_(doc),
      prompt_(prompt ? prompt : ""),
      initial_(initial),
      result_(initial),
      format_kind_(format_kind) {
    setObjectName("Center_1_double");
    set_dialog_key("IDD_ENTER_1_DOUBLE");
    set_mouse_shortcuts(DlgMouseShortcuts::kCancelAccept);
}

bool Center_1_double::OnCreate() {
    build(this, &label_, &edit_, &ok_, &cancel_);
    // Without a Document nothing is parsed and result_ stays the initial value. The typed text
    // passes through a kMaxNumberText + 1 byte buffer, so at most 29 bytes reach
    // parse_length_field: a 40-character entry is read from its start only.
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& typed) {
        if (busy() || !doc_) return;
        char buffer[kMaxNumberText + 1] = {};
        string_copy_bounded(buffer, typed.toUtf8().constData(), sizeof buffer);
        // An unreadable text falls back to the initial value, not to the
        // last text that could be read.
        parse_length_field(*doc_, initial_, &result_, buffer);
    });
    return true;
}

bool Center_1_double::OnInitDialog() {
    setWindowTitle(text(23956));
    label_->setText(QString::fromUtf8(prompt_.c_str()));
    ok_->setText(text(40601));
    cancel_->setText(text(40602));
    // Without a Document the edit stays empty. format_kind gives the decimals the initial value is
    // shown with.
    if (doc_) {
        char shown[kNumberBuffer] = {};
        string_copy_bounded(shown, format_length(*doc_, initial_, format_kind_, 1, 0),
                            sizeof shown);
        edit_->setText(QString::fromUtf8(shown));
    }
    return Ui2SemiModalDialog::OnInitDialog();
}

// ---- runners ----------------------------------------------------------------------

int dlg_enter_number(Document* doc, double* result, const char* prompt, double initial,
                     int format_kind) {
    // A null result is a cancel, and its prompt is not recorded.
    if (!result) return 2;
    // The prompt is recorded before the mode is checked, so tests see it in both modes.
    g_prompts.emplace_back(prompt ? prompt : "");
    *result = initial;
    if (scripted()) {
        if (scripted_answer() == 2) return 2;
        // A queued number is consumed only on OK; a cancel leaves it for the next call.
        if (!g_numbers.empty()) {
            *result = g_numbers.front();
            g_numbers.pop_front();
        }
        return 1;
    }
    Center_1_double dialog(nullptr, doc, prompt, initial, format_kind);
    // The result is read whatever the dialog's code is; every code but 1 returns 2.
    const int code = dialog.DoModal();
    *result = dialog.result();
    return code == 1 ? 1 : 2;
}

int dlg_enter_text(char* result, const char* prompt, const char* initial) {
    if (!result) return 2;
    g_prompts.emplace_back(prompt ? prompt : "");
    std::string answer = initial ? initial : "";
    int code = 1;
    // This follows the same scheme as dlg_enter_number: a scripted cancel or an empty text queue
    // keeps the initial text. A queued text is cut only by the final copy.
    if (scripted()) {
        code = scripted_answer();
        if (code == 1 && !g_texts.empty()) {
            answer = g_texts.front();
            g_texts.pop_front();
        }
    } else {
        Center_1_text dialog(nullptr, prompt, initial);
        code = dialog.DoModal() == 1 ? 1 : 2;
        answer = dialog.result();
    }
    // The buffer may be the initial text itself: copy through the string.
    string_copy_bounded(result, answer.c_str(), kDlgTextLength);
    return code;
}

// The initial text is first cut to `size` and the dialog works in a local kDlgTextLength buffer.
// Only OK copies back, cut to `size` again, so a cancel leaves the caller's text as it was.
int dlg_enter_text(const char* prompt, char* text, int size) {
    // A null buffer or a size of 0 or less is a cancel, and no prompt is recorded.
    if (!text || size <= 0) return 2;
    char result[kDlgTextLength];
    const std::string initial = bounded(text, size);
    const int code = dlg_enter_text(result, prompt, initial.c_str());
    if (code == 1) string_copy_bounded(text, result, size);
    return code;
}

void dlg_value_entry_queue_number(double value) {
    g_numbers.push_back(value);
}

void dlg_value_entry_queue_text(const std::string& text) {
    g_texts.push_back(text);
}

const std::vector<std::string>& dlg_value_entry_prompts() {
    return g_prompts;
}

void dlg_value_entry_clear() {
    g_numbers.clear();
    g_texts.clear();
    g_prompts.clear();
}
