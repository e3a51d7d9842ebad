// Popup menus on QMenu (see popup_menu.h).
#include "platform/popup_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>
#include <QWindow>

#include "platform/message_box.h"
#include "platform/window_handle.h"

namespace {

// Every menu tracked in scripted mode, in order, until cleared.
std::vector<ShownPopupMenu> g_shown;

// Checkable actions carry their command id as data.
void fill(QMenu* menu, const PopupMenu& items) {
    // The command id goes in the action's data; the checkable and checked states are copied as
    // given.
    for (const PopupMenuItem& item : items.items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromStdString(item.text));
        a->setData(item.id);
        a->setCheckable(item.checkable);
        a->setChecked(item.checked);
    }
}

// Turns the actions back into items so a test sees the texts and states Qt holds; a separator's
// other fields keep their defaults.
std::vector<PopupMenuItem> read_back(const QMenu& menu) {
    std::vector<PopupMenuItem> out;
    for (const QAction* a : menu.actions()) {
        PopupMenuItem item;
        item.separator = a->isSeparator();
        if (!item.separator) {
            item.id = a->data().toInt();
            item.text = a->text().toStdString();
            item.checkable = a->isCheckable();
            item.checked = a->isChecked();
        }
        out.push_back(std::move(item));
    }
    return out;
}

// The screen point of a client point given in device pixels.
QPoint to_global(QObject* owner, int x, int y) {
    // Divides by the device pixel ratio before mapping: at ratio 1.5, x 300 becomes 200 logical
    // pixels. An owner that is neither a QWindow nor a QWidget leaves the point as given.
    if (auto* w = qobject_cast<QWindow*>(owner)) {
        const qreal r = w->devicePixelRatio();
        return w->mapToGlobal(QPoint(qRound(x / r), qRound(y / r)));
    }
    if (auto* w = qobject_cast<QWidget*>(owner)) {
        const qreal r = w->devicePixelRatioF();
        return w->mapToGlobal(QPoint(qRound(x / r), qRound(y / r)));
    }
    return QPoint(x, y);
}

}  // namespace

void platform_popup_menu_append(PopupMenu* menu, int id, std::string_view text, bool checkable,
                                bool checked) {
    PopupMenuItem item;
    item.id = id;
    item.text = std::string(text);
    item.checkable = checkable;
    item.checked = checked;
    menu->items.push_back(std::move(item));
}

void platform_popup_menu_append_separator(PopupMenu* menu) {
    PopupMenuItem item;
    item.separator = true;
    menu->items.push_back(std::move(item));
}

int platform_popup_menu_track(WindowHandle owner, const PopupMenu& items, int client_x,
                              int client_y) {
    const bool widgets = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (platform_message_box_scripted()) {
        int answer = 0;
        // Draws from the message boxes' queue; an empty queue answers 0, as if the menu were
        // dismissed.
        if (!platform_scripted_answer_take(&answer)) answer = 0;
        // With widgets the record is what the menu itself holds.
        std::vector<PopupMenuItem> shown = items.items;
        if (widgets) {
            QMenu menu;
            fill(&menu, items);
            shown = read_back(menu);
        }
        g_shown.push_back({std::move(shown), client_x, client_y, answer});
        return answer;
    }
    // Without a QApplication no menu can be shown, so the answer is 0.
    if (!widgets) return 0;
    QMenu menu;
    fill(&menu, items);
    const QAction* chosen = menu.exec(to_global(platform_window_object(owner), client_x, client_y));
    // A dismissed menu answers 0, otherwise the chosen action's command id.
    return chosen ? chosen->data().toInt() : 0;
}

const std::vector<ShownPopupMenu>& platform_popup_menus_shown() {
    return g_shown;
}
void platform_popup_menus_clear_shown() {
    g_shown.clear();
    // Also gives back the record's memory.
    g_shown.shrink_to_fit();
}
