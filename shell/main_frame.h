// The main frame: the viewer's one top-level window. Its client pane holds
// the three main-window modes (1 the 3D view, 2 the plot view, 3 the parts
// list), each with its header bar, under the viewer toolbar. It routes
// commands to the executor, closes only when no interactive command waits,
// and reloads watched files. The C-style code reaches it without knowing its
// class, through the accessors that app/services_used.h declares. Prefix ui2_.
#pragma once

#include <QMainWindow>

#include <array>

#include "app/services_used.h"
#include "platform/window_message.h"
#include "shell/cmd_ui_updater.h"

struct Document;
class CGroupTreeDialog;
class CNumpadDialog;
class CDragDropLibraryDialog;
class KvDropTarget;
class Ogl2ProjDisplay;
class Ogl2PlotDisplay;
class QLabel;
class QLineEdit;
class Ui2FussBar;
class Ui2KopfBar;
class Ui2KopfBarPlot;
class Ui2KopfBarSl;
class Ui2ToolBar;
class Ui2VertikalMenue;
class Ui2ViewerKopfBar;
class Ui2ViewerKopfBarPlot;
class Ui2ViewerToolBar;

// Private messages the frame receives from the file watcher: wparam is the
// code (1 deleted, 2 created, 3 changed), lparam the path (owned by the message).
inline constexpr unsigned kMsgWatchMaterialLibrary = 0x8014;
inline constexpr unsigned kMsgWatchTexture = 0x8015;
inline constexpr unsigned kMsgWatchBackgroundImage = 0x8016;

// Window ids of the frame's children.
inline constexpr int kIdProjView = 42147;
inline constexpr int kIdPlotView = 42148;
inline constexpr int kIdPartsList = 43401;
inline constexpr int kIdHeaderBar = 42010;
inline constexpr int kIdHeaderBarPlot = 42011;
inline constexpr int kIdViewerToolbar = 113;
inline constexpr int kIdFirstPane = 0xE900;

// The client pane: parent of the three views; every direct child fills it.
class Ui2PaneFirst : public QWidget {
public:
    explicit Ui2PaneFirst(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class Ui2MainFrame : public QMainWindow {
public:
    Ui2MainFrame();
    ~Ui2MainFrame() override;

    // Builds the pane, views, bars and drop target; 0, or -1 when a view
    // could not be made.
    int create(const QString& title);

    void ShowMainView(int mode);
    // Height of the screen the frame is on; 0 when it is on none.
    int MonitorHeight() const;
    // A command from a menu, toolbar or accelerator.
    void OnCommand(int id);

    // The 3D view's container in the client pane, and the view window inside
    // (the target of the view messages).
    QWidget* proj_view() const { return proj_view_; }
    Ogl2ProjDisplay* proj_display() const { return proj_display_; }
    WindowHandle proj_view_hwnd() const;
    // The plot view's container, and the plot view window inside.
    QWidget* plot_view() const { return plot_view_; }
    Ogl2PlotDisplay* plot_display() const { return plot_display_; }
    WindowHandle plot_view_hwnd() const;
    QWidget* parts_list() const { return parts_list_; }
    Ui2PaneFirst* pane() const { return pane_; }
    Ui2ViewerKopfBar* header_bar() const { return header_bar_; }
    Ui2ViewerKopfBarPlot* header_bar_plot() const { return header_bar_plot_; }
    Ui2ViewerToolBar* viewer_toolbar() const { return viewer_toolbar_; }
    // The bars the frame holds without creating them.
    Ui2FussBar* footer_bar() const { return footer_bar_; }
    Ui2KopfBar* modelling_header_bar() const { return kopf_bar_; }
    Ui2KopfBarPlot* modelling_header_bar_plot() const { return kopf_bar_plot_; }
    Ui2KopfBarSl* list_header_bar() const { return kopf_bar_sl_; }
    Ui2VertikalMenue* vertical_menu() const { return vertical_menu_; }
    KvDropTarget* drop_target() const { return drop_target_; }
    // The project tree panel, docked left and hidden at start.
    CGroupTreeDialog* tree_bar() const { return tree_bar_; }
    // The number pad, hidden until command 43731 shows it.
    CNumpadDialog* numpad() const { return numpad_; }
    // The drag-and-drop libraries panel, docked right and hidden at start.
    CDragDropLibraryDialog* library_bar() const { return library_bar_; }
    const Ui2CmdUiUpdater& cmd_ui_updater() const { return cmd_ui_updater_; }
    // The one-line prompt line in the status bar: read-only, plain text.
    QLabel* prompt_line() const { return prompt_line_; }
    // The command-input edit beside it: what the user types for a running
    // input (part names, numbers, values), sent with Enter.
    QLineEdit* command_input() const { return command_input_; }
    int mode() const { return mode_; }
    int command_icon_size() const { return icon_size_; }
    // How many watched files were reloaded (each notice with code 3).
    int reloads() const { return reloads_; }

    // Called when the last input context has gone: a waiting close goes on.
    void input_contexts_done();

    // A help request (F1): `menu_item` is the command of the highlighted
    // menu item, 0 when none was. The id asked for: that command; else the
    // current command; else the command of the button under the mouse.
    int OnHelp(int menu_item);
    // The status text of a command: its prompt with the accelerator's name.
    QString GetMessageString(int id) const;

    // The size of the command icons for a screen resolution.
    static int command_icon_size_for(int dpi, bool small_dialogs);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void file_watch_notice(unsigned message, int code, const char* path);
    // The current input context's window takes the focus; false without one.
    bool focus_input_window();

    Ui2CmdUiUpdater cmd_ui_updater_;
    Ui2PaneFirst* pane_ = nullptr;
    QWidget* proj_view_ = nullptr;
    Ogl2ProjDisplay* proj_display_ = nullptr;  // owned by proj_view_
    QWidget* plot_view_ = nullptr;
    Ogl2PlotDisplay* plot_display_ = nullptr;  // owned by plot_view_
    QWidget* parts_list_ = nullptr;
    Ui2VertikalMenue* vertical_menu_ = nullptr;
    Ui2FussBar* footer_bar_ = nullptr;
    Ui2KopfBar* kopf_bar_ = nullptr;
    Ui2KopfBarPlot* kopf_bar_plot_ = nullptr;
    Ui2ViewerKopfBar* header_bar_ = nullptr;
    Ui2ViewerKopfBarPlot* header_bar_plot_ = nullptr;
    Ui2KopfBarSl* kopf_bar_sl_ = nullptr;
    std::array<Ui2ToolBar*, 7> toolbars_{};
    Ui2ViewerToolBar* viewer_toolbar_ = nullptr;
    KvDropTarget* drop_target_ = nullptr;
    CGroupTreeDialog* tree_bar_ = nullptr;
    CNumpadDialog* numpad_ = nullptr;
    CDragDropLibraryDialog* library_bar_ = nullptr;
    QLabel* prompt_line_ = nullptr;
    QLineEdit* command_input_ = nullptr;
    int mode_ = 1;
    int icon_size_ = 32;
    int reloads_ = 0;
    bool close_pending_ = false;  // a close waits for the interactive commands
};
