// Window texts over Qt Widgets (see window_text.h).
#include "platform/window_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include <cstring>

#include "platform/window_handle.h"

namespace {

// Copies the longest run of whole UTF-8 characters that fits.
int copy_whole_characters(char* out, const QByteArray& bytes, int size) {
    // The text is cut only when it plus its terminator exceeds size. The cut then steps back over
    // UTF-8 continuation bytes (10xxxxxx) so it falls at the start of a character. Example: "ab€"
    // is 61 62 E2 82 AC; with size 4, n starts at 3, 0x82 is a continuation byte, so n becomes 2
    // and "ab" is copied.
    int n = static_cast<int>(bytes.size());
    if (n > size - 1) {
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, bytes.constData(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

}  // namespace

int platform_window_set_text(WindowHandle window, const char* text) {
    QObject* object = platform_window_object(window);
    if (!object || !text) return -1;
    const QString value = QString::fromUtf8(text);
    // Labels and line edits are tested before the generic widget case, so their text rather than
    // their window title is set. Any other QObject is refused.
    if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        edit->setText(value);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        widget->setWindowTitle(value);
    } else {
        return -1;
    }
    return 0;
}

int platform_window_get_text(WindowHandle window, char* out, int size) {
    if (!out || size < 1) return -1;
    // out is emptied first, so every failure below leaves it "".
    out[0] = '\0';
    QObject* object = platform_window_object(window);
    if (!object) return -1;
    QString value;
    if (auto* label = qobject_cast<QLabel*>(object))
        value = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(object))
        value = edit->text();
    else if (auto* widget = qobject_cast<QWidget*>(object))
        value = widget->windowTitle();
    else
        return -1;
    // Returns the bytes copied without the terminator; a size of 1 yields 0 and an empty out.
    return copy_whole_characters(out, value.toUtf8(), size);
}

int platform_window_select_all(WindowHandle window) {
    auto* edit = qobject_cast<QLineEdit*>(platform_window_object(window));
    if (!edit) return -1;
    // Only a QLineEdit is accepted; labels and other widgets answer -1.
    edit->selectAll();
    return 0;
}
