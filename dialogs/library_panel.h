// The drag-and-drop libraries panel: a docked panel that shows the project
// files of the current library (see libraries.h) as large thumbnails, one
// column as wide as the panel. A chooser button picks the library; the
// "New" split button makes one and opens its folder manager, and its
// drop-down removes, renames (in place) or re-manages the current one. A
// project is opened by a right double click, by Enter, or by dragging it.
// The thumbnails are the previews a project carries; a project without one
// shows the application icon. Prefix C.
#pragma once

#include <QImage>
#include <QDockWidget>
#include <QListWidget>

#include <functional>

#include <string>
#include <vector>

#include "dialogs/project_previews.h"
#include "app/input_context.h"

struct Document;
class CTransparentStatic;
class QLineEdit;
class QMenu;
class QToolButton;

// The panel's template, controls and commands.
inline constexpr int kLibraryPanelTemplate = 43429;
inline constexpr int kLibraryNewButton = 43430;
inline constexpr int kLibraryChooser = 43431;
inline constexpr int kLibraryList = 43432;
inline constexpr int kLibraryRenameEdit = 43436;
inline constexpr int kLibraryCaption = 43442;
// The id of the viewer menu's check item that shows and hides the panel.
inline constexpr int kLibraryPanelItem = 24996;

// The picture for a thumbnail side: the smallest preview at least that
// large (else the largest), scaled smoothly to side x side; null when there
// is none or it cannot be decoded.
QImage library_thumbnail_image(const std::vector<ProjectPreview>& previews, int side);

// The list of projects: double clicks, Enter and drags become commands.
class CLibraryList : public QListWidget {
public:
    explicit CLibraryList(QWidget* parent);
    // Hands the item's path on as command `id` (see CDragDropLibraryDialog).
    std::function<void(int id, QListWidgetItem* item)> on_command;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions actions) override;
};

class CDragDropLibraryDialog : public QDockWidget {
public:
    explicit CDragDropLibraryDialog(Document* doc, QWidget* parent = nullptr);
    ~CDragDropLibraryDialog() override;

    // Controls, for the frame and for tests.
    QToolButton* new_button() const { return new_button_; }
    QToolButton* chooser() const { return chooser_; }
    CLibraryList* list() const { return list_; }
    QLineEdit* rename_edit() const { return rename_edit_; }
    CTransparentStatic* caption() const { return caption_; }
    QMenu* new_menu() const { return new_menu_; }
    // The current library's name (as the chooser shows it).
    std::string current_library() const;
    // The side of the thumbnails now.
    int thumbnail_side() const { return side_; }
    // The path an item stands for.
    static std::string item_path(const QListWidgetItem* item);

    // What the panel's controls do.
    void select_library(const std::string& name);
    void refresh();
    void choose_library();
    void new_library();
    void remove_library();
    void rename_library();
    void change_content();
    // Hands the item's path to the input context as a text, or, when the
    // context does not take it, runs the command with the path.
    void run_command(int id, QListWidgetItem* item);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initialise();
    void fit_thumbnails();
    void load_thumbnails();
    void select_first_library();

    Document* doc_;
    bool initialised_ = false;
    QToolButton* new_button_ = nullptr;
    QToolButton* chooser_ = nullptr;
    QMenu* new_menu_ = nullptr;
    CLibraryList* list_ = nullptr;
    QLineEdit* rename_edit_ = nullptr;
    CTransparentStatic* caption_ = nullptr;
    int side_ = 0;
    std::vector<std::vector<ProjectPreview>> previews_;  // per item, in list order
    InputContext rename_context_{};
};
