// Command icons and the viewer toolbar (see command_images.h).
#include "shell/command_images.h"

#include <QAction>
#include <QFile>
#include <QToolBar>

#include <algorithm>

#include "foundation/command_ids.h"
#include "shell/cmd_ui_updater.h"
#include "shell/main_frame.h"

namespace {

struct CommandIcon {
    int command;
    const char* name;
};
// The viewer's commands and their icons, in the order of the image lists.
constexpr CommandIcon kCommandIcons[] = {
    {kCmdFileOpen, "open_project"},
    {kCmdQuickLayers, "layers"},
    {kCmdMeasureDistance, "measure_distance"},
    {kCmdMeasurePoint, "measure_radius"},
    {kCmdResetView, "reset_view"},
    {kCmdAbout, "about"},
    {kCmdPlotView, "plot_view"},
    {kCmdModelView, "model_view"},
};

// The toolbar's buttons in their order.
constexpr int kToolbarCommands[] = {
    kCmdFileOpen,        kCmdModelView,    kCmdPlotView,  kCmdQuickLayers,
    kCmdMeasureDistance, kCmdMeasurePoint, kCmdResetView, kCmdAbout};

std::vector<QPixmap> g_large, g_toolbar, g_small;
struct IconPair {
    int command;
    int index;
};
std::vector<IconPair> g_pairs;
Ui2IconSource g_source;

// The drawn icon of the smallest stored size that is at least `size`,
// scaled to it; null when none is stored.
QPixmap compiled_icon(const char* name, int size) {
    // Each stored size is skipped while it is smaller than `size`, except 64, which is never
    // skipped. For example, size 20 skips 16 and loads 32 scaled down to 20, and size 100 skips 16
    // and 32 and scales 64 up to 100. The first size not skipped decides the result: if it fails
    // to load, its null pixmap is returned without trying a larger one.
    for (int stored : {16, 32, 64}) {
        if (stored < size && stored != 64) continue;
        const QString path = QString(":/icons/%1_%2.png").arg(name).arg(stored);
        QPixmap p(path);
        if (p.isNull()) return p;
        return stored == size ? p
                              : p.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return {};
}

QPixmap load_icon(const char* name, int size) {
    // An installed source takes over every load, so the compiled resources are then never read.
    return g_source ? g_source(name, size) : compiled_icon(name, size);
}

}  // namespace

void ui2_set_command_icon_source(Ui2IconSource source) {
    g_source = std::move(source);
}

// Freeing first makes a second call rebuild the lists instead of appending to them.
void ui2_create_command_images(int large, int small) {
    Q_INIT_RESOURCE(icons);
    ui2_free_command_images();
    for (const CommandIcon& c : kCommandIcons) {
        const QPixmap a = load_icon(c.name, large);
        const QPixmap b = load_icon(c.name, large);
        const QPixmap s = load_icon(c.name, small);
        // An icon enters the lists only whole, so one missing size costs
        // only its own command the icon and the lists stay in step.
        if (a.isNull() || b.isNull() || s.isNull()) continue;
        // The index is taken before the pushes, so it is the new icon's position in all three
        // lists. Note that g_large and g_toolbar are both loaded at the `large` size.
        g_pairs.push_back({c.command, static_cast<int>(g_large.size())});
        g_large.push_back(a);
        g_toolbar.push_back(b);
        g_small.push_back(s);
    }
    // Sorting by command id lets ui2_command_icon_index use a binary search. The index stored in
    // each pair keeps pointing at the icon's position in the lists.
    std::sort(g_pairs.begin(), g_pairs.end(),
              [](const IconPair& x, const IconPair& y) { return x.command < y.command; });
}

// The result is -1 for a command without a whole icon, and for every command before
// ui2_create_command_images runs or after the lists are freed.
int ui2_command_icon_index(int command) {
    const auto it = std::lower_bound(g_pairs.begin(), g_pairs.end(), command,
                                     [](const IconPair& p, int c) { return p.command < c; });
    return it != g_pairs.end() && it->command == command ? it->index : -1;
}

const std::vector<QPixmap>& ui2_command_image_list() {
    return g_small;
}
const std::vector<QPixmap>& ui2_toolbar_image_list() {
    return g_toolbar;
}

void ui2_free_command_images() {
    g_large.clear();
    g_toolbar.clear();
    g_small.clear();
    g_pairs.clear();
}

void ui2_frame_command(int id) {
    // Nothing happens when there is no main frame.
    if (Ui2MainFrame* frame = ui2_main_frame()) frame->OnCommand(id);
}

void ui2_setup_toolbar_images(QToolBar* toolbar) {
    if (!toolbar) return;
    // The icon size is set before the buttons are added, using the frame's size when a frame
    // exists.
    if (Ui2MainFrame* frame = ui2_main_frame())
        toolbar->setIconSize(QSize(frame->command_icon_size(), frame->command_icon_size()));
    ui2_add_viewer_toolbar_buttons(toolbar, 0);
    toolbar->adjustSize();
}

void ui2_add_viewer_toolbar_buttons(QToolBar* toolbar, int index) {
    // Only bar index 0 gets buttons; any other index adds nothing.
    if (!toolbar || index != 0) return;
    for (int command : kToolbarCommands) {
        auto* action = new QAction(toolbar);
        ui2_set_action_command(action, command);
        const int icon = ui2_command_icon_index(command);
        // A command whose icon failed to load still gets its button, just without an icon.
        if (icon >= 0) action->setIcon(QIcon(g_toolbar[static_cast<size_t>(icon)]));
        action->setEnabled(true);
        action->setToolTip(ui2_command_tooltip(command));
        action->setStatusTip(ui2_command_message_string(command));
        // The command is captured by value, so each button sends its own id through the frame.
        QObject::connect(action, &QAction::triggered, [command] { ui2_frame_command(command); });
        toolbar->addAction(action);
    }
}
