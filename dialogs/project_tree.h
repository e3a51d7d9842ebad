// The project tree: a docked panel that shows the open Document as a tree:
// the project item on top, the object groups nested by their parent groups
// under it, and the visible parts under their group (or under the project
// item when they have none). It follows the Document through three
// observers while it is shown; they only flag nodes, and the flagged nodes
// are brought up to date once, before the next paint. While a command asks
// for parts the items carry check boxes, and a click hands the item's parts
// (or its group) to that command as a tree event. Prefix dlg_ / C.
#pragma once

#include <QDockWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/rb_tree.h"

struct Document;
struct IntList;
class CTransparentStatic;
class QTreeWidgetItem;

// Ids of the panel's template and its two controls.
inline constexpr int kGroupTreeTemplate = 43461;
inline constexpr int kGroupTreeControl = 43462;
inline constexpr int kGroupTreeCaption = 43463;

// Node kinds.
inline constexpr int kTreeNodeProject = 0;
inline constexpr int kTreeNodePart = 4;
inline constexpr int kTreeNodeGroup = 6;

// State images of the check boxes: empty, ticked, disabled.
inline constexpr int kTreeStateEmpty = 1;
inline constexpr int kTreeStateTicked = 2;
inline constexpr int kTreeStateDisabled = 4;

// One node per part, group and the project, kept in the control's node set
// ordered by key (unsigned), then kind.
struct GroupTreeNode {
    TreeNode link;
    int32_t kind;                 // 0 project, 4 part, 6 group
    uint32_t key;                 // part id, group key, 0 for the project
    QTreeWidgetItem* item;        // null while not shown
    int32_t greyed;               // the part was not selectable when made
    int32_t expanded;             // a group's last expanded state
    int32_t ticked;               // part: selected; group/project: all counted children ticked
    int32_t child_count;          // counted child items
    int32_t ticked_count;         // of which ticked
    uint32_t pending[5];          // part, group, third, document, fifth masks
    GroupTreeNode* pending_next;  // circular pending list; null when not queued
    GroupTreeNode* pending_prev;
    GroupTreeNode* resort_next;  // circular list of items to sort again; null when not listed
};

// Where the tree's events go: tree events (kind 4 a list of parts, kind 6
// one group) with the was-ticked flag, and the accept and cancel events that
// end a label edit or a drag. The defaults post to the current input context.
struct GroupTreeEventSink {
    std::function<int(int kind, std::vector<int>* list, int was_ticked)> tree;
    std::function<int(int code)> accept;
    std::function<int(int code)> cancel;
};

class CGroupTreeCtrl : public QTreeWidget {
public:
    explicit CGroupTreeCtrl(Document* doc, QWidget* parent = nullptr);
    ~CGroupTreeCtrl() override;

    // Showing attaches (full rebuild, observers registered); hiding detaches
    // (items deleted, nodes freed, observers removed). Both are idempotent.
    void attach();
    void detach();
    bool attached() const { return attached_; }

    // Rebuilds every item now.
    void rebuild();
    // Brings the flagged nodes up to date (a pending rebuild first); what the
    // coalesced timer runs before the next paint.
    void process_pending();
    bool rebuild_pending() const { return rebuild_pending_ != 0; }
    int pending_count() const;

    // 0 none, 4 parts are picked, 5 groups are picked.
    int selection_mode() const { return selection_mode_; }
    void set_selection_mode(int mode);

    int free_label_editing() const { return free_label_editing_; }
    void set_free_label_editing(int on) { free_label_editing_ = on; }
    int dragging() const { return dragging_; }
    void set_dragging(int on);

    QTreeWidgetItem* project_item() const { return project_.item; }
    // The node an item shows; null for none.
    static GroupTreeNode* node_of(const QTreeWidgetItem* item);
    // The node of a kind and key; null when there is none.
    GroupTreeNode* find_node(int kind, uint32_t key);
    // The state image an item shows (1, 2 or 4).
    static int state_image(const QTreeWidgetItem* item);
    void set_state_image(QTreeWidgetItem* item, int state);

    // A click on an item in selection mode (also the space key).
    void toggle_item(QTreeWidgetItem* item);
    // A double click on an item.
    void item_double_clicked(QTreeWidgetItem* item);

    void set_event_sink(GroupTreeEventSink sink) { sink_ = std::move(sink); }

    // The scroll timer's period for a keyboard repeat speed 0..31.
    static int scroll_period(int keyboard_speed);
    int scroll_timer() const { return scroll_timer_; }
    int hover_timer() const { return hover_timer_; }
    QTreeWidgetItem* drop_highlight() const { return drop_highlight_; }

    // The observers (public for registration by address).
    static void on_parts(const IntList* elements, uint32_t part_mask, uint32_t group_mask,
                         uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask, void* user);
    static void on_groups(const IntList* elements, uint32_t part_mask, uint32_t group_mask,
                          uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask, void* user);
    static void on_document(const IntList* elements, uint32_t part_mask, uint32_t group_mask,
                            uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask, void* user);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void startDrag(Qt::DropActions actions) override;
    void changeEvent(QEvent* event) override;

private:
    // With create, a missing node is made when its element exists; `index`
    // is the element's number when the caller knows it (0: looked up).
    GroupTreeNode* lookup(int kind, uint32_t key, bool create, int index = 0);
    // A new node of the element numbered `index`, not yet in the node set;
    // `into` is the rebuild's pooled slot to fill (null: a block of its own).
    GroupTreeNode* make_node(int kind, uint32_t key, int index, GroupTreeNode* into = nullptr);
    bool pooled(const GroupTreeNode* node) const;
    // Part number of an id and group number of a key (0: none); within a
    // batch from a table made once, since the Document only searches linearly.
    int part_index(uint32_t id);
    void load_part_ids();
    void load_group_keys();
    int group_index(uint32_t key);
    void begin_batch();
    void end_batch();
    void remove_node(GroupTreeNode* node);
    void free_nodes();
    void queue(GroupTreeNode* node);
    void unqueue(GroupTreeNode* node);
    void schedule();
    void delete_item(QTreeWidgetItem* item);
    // Deletes every item and frees every node.
    void delete_all_items();
    void detach_subtree(QTreeWidgetItem* item);
    QTreeWidgetItem* new_item(GroupTreeNode* node, QTreeWidgetItem* parent, const QString& text,
                              int icon, int state);
    // `shown_part`: the part's number, known to be visible (0: looked up).
    bool insert_part(GroupTreeNode* node, int shown_part = 0);
    bool insert_group(GroupTreeNode* node, int depth = 0);
    void insert_project();
    void propagate(QTreeWidgetItem* parent, int count_change, int ticked_change);
    void reopen(QTreeWidgetItem* parent);
    void sort_children(QTreeWidgetItem* parent);
    struct Staged;
    // Makes a rebuild's items below `item` from the staged, sorted levels,
    // level by level from the top down, and counts them.
    void build_level(QTreeWidgetItem* item, int slot, const std::vector<Staged>& staged,
                     const std::vector<int>& order, const std::vector<int>& first,
                     const std::string& texts);
    void resort_later(QTreeWidgetItem* parent);
    void sort_listed();
    void queue_descendants(QTreeWidgetItem* item);
    QString part_text(int part) const;
    QString project_text() const;
    uint32_t parent_group_key(const QTreeWidgetItem* item) const;
    void apply_check_states(QTreeWidgetItem* item);
    void show_state(QTreeWidgetItem* item);
    void run_command(int id, const void* data, size_t length);
    void drag_move(const QPoint& pos);
    void stop_timer(int& timer);

    Document* doc_;
    int part_icon_ = -1;
    int group_icon_ = -1;
    int project_icon_ = -1;
    int drag_image_shown_ = 0;
    int scroll_timer_ = 0;
    int scroll_direction_ = 0;
    int hover_timer_ = 0;
    QTreeWidgetItem* hover_item_ = nullptr;
    int free_label_editing_ = 0;
    int selection_mode_ = 0;
    int dragging_ = 0;
    TreeNode* nodes_ = nullptr;
    int rebuild_pending_ = 0;
    GroupTreeNode* pending_ = nullptr;
    GroupTreeNode project_{};
    GroupTreeNode* resort_ = nullptr;  // the list's last entry (circular)
    bool collecting_resort_ = false;
    bool building_ = false;  // a rebuild makes the items apart from the view
    // The nodes a rebuild makes, in one block in the node set's order; nodes
    // made later have blocks of their own.
    std::unique_ptr<GroupTreeNode[]> node_pool_;
    size_t node_pool_size_ = 0;
    bool attached_ = false;
    bool scheduled_ = false;
    bool listening_ = false;
    QTreeWidgetItem* drop_highlight_ = nullptr;
    QTimer flush_;
    bool batch_ = false;
    std::vector<std::pair<uint32_t, int>> part_ids_;    // sorted (id, part) within a batch
    std::vector<std::pair<uint32_t, int>> group_keys_;  // sorted (key, group) within a batch
    GroupTreeEventSink sink_;
};

// The panel: a dock on the frame's left side, hidden at start, with the bold
// caption "TREE" over the tree. Closing hides it.
class CGroupTreeDialog : public QDockWidget {
public:
    explicit CGroupTreeDialog(Document* doc, QWidget* parent = nullptr);
    ~CGroupTreeDialog() override;

    CGroupTreeCtrl* tree() const { return tree_; }
    CTransparentStatic* caption() const { return caption_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    CGroupTreeCtrl* tree_ = nullptr;
    CTransparentStatic* caption_ = nullptr;
};
