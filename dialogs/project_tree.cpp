// The project tree (see project_tree.h).
#include "dialogs/project_tree.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "app/command_exec.h"
#include "app/input_context.h"
#include "app/selection_state.h"
#include "app/semi_modal_dialog.h"
#include "dialogs/dialog_bar_close.h"
#include "dialogs/services_used.h"
#include "dialogs/text_sort_keys.h"
#include "dialogs/transparent_static.h"
#include "foundation/command_ids.h"
#include "foundation/grow_array.h"
#include "foundation/services_used.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "input/selection_set.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_assignments.h"
#include "model/part_table.h"
#include "platform/window_message.h"
#include "platform/window_message_qt.h"
#include "views/view_registry.h"
#include "views/view_services.h"

namespace {

// The masks the three observers ask for.
constexpr uint32_t kPartObserverMask = 0x3F50;
constexpr uint32_t kGroupObserverMask = 0x36;
constexpr uint32_t kDocObserverMask = 0x5;
// All five masks 0: everything about the part may have changed.
constexpr uint32_t kPartMaskUnknown = 0x350;

// Bits of a part node's first announcement mask (pending[0]) that process_pending acts on.
constexpr uint32_t kPartSelection = 0x10;
constexpr uint32_t kPartGroupMembership = 0x100;
constexpr uint32_t kPartNameMasks = 0x200 | 0x400;
constexpr uint32_t kPartGone = 0x800;
// Bits of the group mask (pending[1]); kThirdGone is a bit of pending[2]. Any of the three "gone"
// bits makes process_pending remove the node.
constexpr uint32_t kGroupParent = 0x2;
constexpr uint32_t kGroupName = 0x4;
constexpr uint32_t kGroupGone = 0x10;
constexpr uint32_t kThirdGone = 0x8;

// Longest file name the project item shows, in bytes (cut at a whole character).
constexpr int kFileNameLength = 260;

// Orders the node set by key, then kind, so a part and a group that share a key stay separate
// nodes. A part (kind 4) sorts before a group (kind 6) with the same key, which the rebuild's
// merge of parts and groups depends on.
int compare_nodes(const TreeNode* a, const TreeNode* b, void*) {
    const auto* x = reinterpret_cast<const GroupTreeNode*>(a);
    const auto* y = reinterpret_cast<const GroupTreeNode*>(b);
    if (x->key != y->key) return x->key < y->key ? -1 : 1;
    return x->kind < y->kind ? -1 : (x->kind > y->kind ? 1 : 0);
}

// The collator of the sort: the user's locale, case ignored.
QCollator& collator() {
    // Made once, on first use, from the locale current at that moment; a later change of locale
    // does not reach it.
    static QCollator c = [] {
        QCollator k{QLocale()};
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

// Declared early because GroupTreeItem keeps a pointer to the SortKeys that lends it a key.
class SortKeys;

// An item that sorts by its text's collation key, then by its node's key.
// It holds its node and state image itself: item data would cost a variant
// each, for every item of the tree. The keys exist only while a level is
// sorted (see SortKeys): kept in every item, they made each item several
// blocks heavier to make and to delete, for a sort that needs them once.
class GroupTreeItem : public QTreeWidgetItem {
public:
    // The text set here, as QTreeWidgetItem's list constructor sets it,
    // without a list to make.
    GroupTreeItem(GroupTreeNode* node, const QString& text)
        : QTreeWidgetItem(QTreeWidgetItem::UserType), node_(node) {
        setText(0, text);
    }
    GroupTreeNode* node() const { return node_; }
    int state() const { return state_; }
    void set_state(int state) { state_ = state; }
    void set_label(const QString& text) { setText(0, text); }
    // Set by SortKeys for the span of one sort: `slot` is this item's index among that SortKeys'
    // keys. SortKeys' destructor resets both to null and 0.
    void lend_key(const SortKeys* keys, size_t slot) {
        keys_ = keys;
        slot_ = slot;
    }
    bool operator<(const QTreeWidgetItem& other) const override;
    // An item without a node sorts as key 0 on ties.
    uint32_t node_key() const { return node_ ? node_->key : 0; }

private:
    GroupTreeNode* node_;
    int state_ = 0;
    // Null outside a level's sort; operator< then falls back to making both keys itself.
    const SortKeys* keys_ = nullptr;
    size_t slot_ = 0;
};

// The collation keys of one level of items (case-folded texts, the user's
// locale), lent to the items while the level is sorted and taken back when
// it goes.
class SortKeys {
public:
    // Only GroupTreeItems (type UserType) get a key. The k-th item pushed receives slot k, which
    // matches the k-th key added, so compare(a, b) compares the texts of items_[a] and items_[b].
    template <class Items>
    explicit SortKeys(const Items& items) : keys_(collator()) {
        items_.reserve(static_cast<size_t>(items.size()));
        for (QTreeWidgetItem* item : items)
            if (item->type() == QTreeWidgetItem::UserType)
                items_.push_back(static_cast<GroupTreeItem*>(item));
        keys_.reserve(items_.size());
        for (size_t k = 0; k < items_.size(); ++k) {
            keys_.add(items_[k]->text(0));
            items_[k]->lend_key(this, k);
        }
    }
    // Takes the keys back from every item, so no item keeps a pointer to a destroyed SortKeys
    // after the sort.
    ~SortKeys() {
        for (GroupTreeItem* item : items_) item->lend_key(nullptr, 0);
    }
    SortKeys(const SortKeys&) = delete;
    SortKeys& operator=(const SortKeys&) = delete;
    int compare(size_t a, size_t b) const { return keys_.compare(a, b); }

private:
    TextSortKeys keys_;
    std::vector<GroupTreeItem*> items_;
};

// Text first, by collation key, then node key as the tie-break. For example, two parts both named
// "Bolt" with ids 7 and 3 sort with id 3 first, whatever order they arrived in. `other` is cast
// without a check, so both items must be GroupTreeItems.
bool GroupTreeItem::operator<(const QTreeWidgetItem& other) const {
    const auto& o = static_cast<const GroupTreeItem&>(other);
    int c = 0;
    // The fast path applies only when both items were given keys by the same SortKeys, that is,
    // inside one level's sort.
    if (keys_ && keys_ == o.keys_) {
        c = keys_->compare(slot_, o.slot_);
    } else {
        // Outside a level's sort: both keys made here (same order, slower).
        TextSortKeys two(collator());
        two.add(text(0));
        two.add(o.text(0));
        c = two.compare(0, 1);
    }
    if (c != 0) return c < 0;
    return node_key() < o.node_key();
}

// A name as an item text: bounded as every text of the tree, cut at a whole
// character.
QString bounded_text(const char* name) {
    // A name shorter than kDlgTextLength bytes is converted as it is. A longer one is cut by
    // string_copy_bounded into a kDlgTextLength buffer. A null name gives an empty text.
    const size_t length = name ? std::strlen(name) : 0;
    if (length < static_cast<size_t>(kDlgTextLength))
        return QString::fromUtf8(name ? name : "", static_cast<qsizetype>(length));
    char text[kDlgTextLength];
    text[0] = '\0';
    string_copy_bounded(text, name ? name : "", kDlgTextLength);
    return QString::fromUtf8(text);
}

QString text_of(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

// A negative or out-of-range index, as when a command has no image, gives an empty icon rather
// than a failed lookup.
QIcon icon_at(int index) {
    const std::vector<QPixmap>& list = ui2_command_image_list();
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return QIcon();
    return QIcon(list[static_cast<size_t>(index)]);
}

}  // namespace

// =============================================================================
// CGroupTreeCtrl: nodes
// =============================================================================

CGroupTreeCtrl::CGroupTreeCtrl(Document* doc, QWidget* parent) : QTreeWidget(parent), doc_(doc) {
    setObjectName("KAVRO_GroupTreeCtrl");
    // Read by other code through the property system; the value here is a control id constant.
    setProperty("kv_control", kGroupTreeControl);
    setHeaderHidden(true);
    // The project item is the only top-level item and always open: no
    // button to close it.
    setRootIsDecorated(false);
    setColumnCount(1);
    // All rows are one height, so the view does not measure each row of a large tree.
    setUniformRowHeights(true);
    // A double click opens a part or the project header (item_double_clicked), so it must not also
    // fold the item.
    setExpandsOnDoubleClick(false);
    // The order comes from sort_children and build_level. The view's own sorting would re-sort on
    // every change.
    setSortingEnabled(false);
    // F2 asks for a label edit; a click on the selected item picks, it does
    // not edit.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setAutoScroll(true);
    // The column grows to the longest text, so long names scroll sideways instead of being elided.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    // project_ is a member, not part of the node set: find_node answers it directly, and
    // remove_node and free_nodes never free it.
    project_.kind = kTreeNodeProject;

    part_icon_ = ui2_command_icon_index(kCmdPartIcon);
    group_icon_ = ui2_command_icon_index(kCmdGroupIcon);
    project_icon_ = ui2_command_icon_index(kCmdMainMenu);

    // The flagged nodes are brought up to date once, before the next paint:
    // one zero timer however many announcements come before it runs.
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    // The flag is cleared before processing, so an announcement that arrives during processing
    // schedules a new pass.
    QObject::connect(&flush_, &QTimer::timeout, this, [this] {
        scheduled_ = false;
        process_pending();
    });

    QObject::connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        if (selection_mode_ != 0) toggle_item(item);
    });
    // The node remembers the state, so insert_group reopens a group whose item is made again
    // (after a move or a parent change).
    QObject::connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        if (GroupTreeNode* n = node_of(item)) n->expanded = 1;
    });
    QObject::connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        GroupTreeNode* n = node_of(item);
        if (!n) return;
        // The project item always stays open.
        if (n->kind == kTreeNodeProject) {
            // Reopened from the event loop, after the collapse's own signal has finished, rather
            // than inside it.
            QTimer::singleShot(0, this, [this] {
                if (project_.item) project_.item->setExpanded(true);
            });
            return;
        }
        n->expanded = 0;
    });

    platform_window_track(static_cast<QObject*>(this));
    view_register_window(static_cast<QObject*>(this));
    // Registration may fail (a negative result). listening_ records success, so the destructor
    // removes only a listener that was added. The current state is applied at once, so the boxes
    // match the picking state from the start.
    if (ui2_add_selection_listener(
            [](int value, void* data) {
                static_cast<CGroupTreeCtrl*>(data)->set_selection_mode(value);
            },
            this) >= 0) {
        listening_ = true;
        set_selection_mode(ui2_selection_state());
    }
}

// detach removes the observers and the items before the nodes are freed. Without it, an
// announcement could reach a half-destroyed control.
CGroupTreeCtrl::~CGroupTreeCtrl() {
    detach();
    if (listening_) ui2_remove_selection_listener(this);
    view_unregister_window(static_cast<QObject*>(this));
    free_nodes();
}

// Only GroupTreeItems are of type UserType. Any other item has no node and gives null.
GroupTreeNode* CGroupTreeCtrl::node_of(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    if (item->type() != QTreeWidgetItem::UserType) return nullptr;
    return static_cast<const GroupTreeItem*>(item)->node();
}

int CGroupTreeCtrl::state_image(const QTreeWidgetItem* item) {
    if (!item || item->type() != QTreeWidgetItem::UserType) return 0;
    return static_cast<const GroupTreeItem*>(item)->state();
}

GroupTreeNode* CGroupTreeCtrl::find_node(int kind, uint32_t key) {
    if (kind == kTreeNodeProject) return &project_;
    return lookup(kind, key, false);
}

// `probe` carries only the fields compare_nodes reads. With `create`, an index below 1 is looked
// up from the key first. A key that names no part or group then gives null, and no node is made
// for it.
GroupTreeNode* CGroupTreeCtrl::lookup(int kind, uint32_t key, bool create, int index) {
    GroupTreeNode probe{};
    probe.kind = kind;
    probe.key = key;
    TreeNode* found = tree_find(nodes_, &probe.link, compare_nodes, nullptr, nullptr);
    if (found) return reinterpret_cast<GroupTreeNode*>(found);
    if (!create) return nullptr;
    if (index < 1) index = kind == kTreeNodePart ? part_index(key) : group_index(key);
    if (index < 1) return nullptr;
    GroupTreeNode* n = make_node(kind, key, index);
    if (n) tree_insert(&nodes_, &n->link, compare_nodes, nullptr, nullptr);
    return n;
}

// With `into`, the node is a slot of the rebuild's pool, already zeroed; otherwise it is calloc'd
// and freed singly by remove_node or free_nodes. Only parts read greyed and ticked from the
// Document here. A group's tick is derived later from its children.
GroupTreeNode* CGroupTreeCtrl::make_node(int kind, uint32_t key, int index, GroupTreeNode* into) {
    auto* n = into ? into : static_cast<GroupTreeNode*>(std::calloc(1, sizeof(GroupTreeNode)));
    if (!n) return nullptr;  // skipped: missing until the next rebuild
    n->kind = kind;
    n->key = key;
    if (kind == kTreeNodePart) {
        n->greyed = doc_part_is_selectable(*doc_, index) ? 0 : 1;
        n->ticked = pick_is_selected(index) ? 1 : 0;
    }
    return n;
}

// std::less gives a total order even for pointers into different blocks, so the range test is well
// defined for calloc'd nodes too.
bool CGroupTreeCtrl::pooled(const GroupTreeNode* node) const {
    const GroupTreeNode* begin = node_pool_.get();
    return begin && std::less_equal<const GroupTreeNode*>()(begin, node) &&
           std::less<const GroupTreeNode*>()(node, begin + node_pool_size_);
}

namespace {

// The lowest number of each id (the Document's own search answers the lowest).
void sorted_ids(const int* ids, int count, std::vector<std::pair<uint32_t, int>>& v) {
    // The ids array is 1-based and id 0 is skipped. Sorting the (id, index) pairs puts the lowest
    // index of a repeated id first. For ids[2] = 9 and ids[5] = 9, the pairs are (9,2),(9,5), and
    // find_sorted(9) gives 2.
    v.clear();
    if (!ids) return;
    v.reserve(static_cast<size_t>(count));
    for (int k = 1; k <= count; ++k)
        if (ids[k] != 0) v.emplace_back(static_cast<uint32_t>(ids[k]), k);
    std::sort(v.begin(), v.end());
}

// lower_bound with (key, 0) lands on the lowest index of that key; 0 means no match.
int find_sorted(const std::vector<std::pair<uint32_t, int>>& v, uint32_t key) {
    const auto it = std::lower_bound(v.begin(), v.end(), std::make_pair(key, 0));
    return it != v.end() && it->first == key ? it->second : 0;
}

}  // namespace

// Between begin_batch and end_batch, index lookups are answered from sorted copies of the
// Document's ids, loaded on the first lookup. Clearing here makes each batch load fresh copies.
void CGroupTreeCtrl::begin_batch() {
    batch_ = true;
    part_ids_.clear();
    group_keys_.clear();
}

// Assigning empty vectors releases their memory, which clear() would keep.
void CGroupTreeCtrl::end_batch() {
    batch_ = false;
    part_ids_ = {};
    group_keys_ = {};
}

void CGroupTreeCtrl::load_part_ids() {
    if (part_ids_.empty()) sorted_ids(doc_->part_attributes.ids, doc_->parts.count, part_ids_);
}

void CGroupTreeCtrl::load_group_keys() {
    // The group count is capped at the array's capacity, so sorted_ids reads no further than the
    // ids array holds.
    if (group_keys_.empty())
        sorted_ids(doc_->groups.attributes.ids, std::min(doc_->groups.count, doc_->groups.capacity),
                   group_keys_);
}

// Id 0 is never a part. Outside a batch, the Document's own search is used, which also answers the
// lowest index.
int CGroupTreeCtrl::part_index(uint32_t id) {
    if (id == 0) return 0;
    if (!batch_) return doc_part_index_by_id(*doc_, static_cast<int>(id));
    load_part_ids();
    return find_sorted(part_ids_, id);
}

int CGroupTreeCtrl::group_index(uint32_t key) {
    if (key == 0) return 0;
    if (!batch_) return doc_group_index_by_key(*doc_, static_cast<int>(key));
    load_group_keys();
    return find_sorted(group_keys_, key);
}

// `pending_` is the head of a circular, doubly linked list; a node is appended before the head,
// that is, at the tail. A non-null pending_next marks a queued node, so queueing it again does
// nothing. For example, A alone links to itself; adding B gives A→B→A.
void CGroupTreeCtrl::queue(GroupTreeNode* node) {
    if (node->pending_next) return;
    if (!pending_) {
        node->pending_next = node->pending_prev = node;
        pending_ = node;
        return;
    }
    GroupTreeNode* tail = pending_->pending_prev;
    node->pending_prev = tail;
    node->pending_next = pending_;
    tail->pending_next = node;
    pending_->pending_prev = node;
}

// A node that links to itself is the only one, so the list becomes empty. Removing the head moves
// the head to the next node.
void CGroupTreeCtrl::unqueue(GroupTreeNode* node) {
    if (!node->pending_next) return;
    if (node->pending_next == node) {
        pending_ = nullptr;
    } else {
        node->pending_prev->pending_next = node->pending_next;
        node->pending_next->pending_prev = node->pending_prev;
        if (pending_ == node) pending_ = node->pending_next;
    }
    node->pending_next = node->pending_prev = nullptr;
}

int CGroupTreeCtrl::pending_count() const {
    int n = 0;
    if (GroupTreeNode* p = pending_) do {
            ++n;
            p = p->pending_next;
        } while (p != pending_);
    return n;
}

// Queued or listed nodes must leave both lists before they are freed.
void CGroupTreeCtrl::remove_node(GroupTreeNode* node) {
    unqueue(node);
    // Off the re-sort list as well: the list must never name a freed node.
    if (node->resort_next) {
        // The re-sort list is singly linked and circular, with resort_ its tail, so the node's
        // predecessor is found by walking. If the node is alone, p is the node itself and the list
        // empties.
        GroupTreeNode* p = resort_;
        while (p->resort_next != node) p = p->resort_next;
        p->resort_next = node->resort_next == node ? nullptr : node->resort_next;
        // When the tail itself goes, its predecessor becomes the new tail.
        if (resort_ == node) resort_ = p->resort_next ? p : nullptr;
        node->resort_next = nullptr;
    }
    if (node->item) delete_item(node->item);
    // The project node stays: only its item goes.
    if (node == &project_) return;
    tree_remove(&nodes_, &node->link, nullptr);
    // A pooled node's slot stays unused until the pool goes.
    if (!pooled(node)) std::free(node);
}

// Pooled nodes are left to the pool reset below; the others are freed one by one as the set is
// destroyed.
void CGroupTreeCtrl::free_nodes() {
    // The pending and re-sort lists hold nodes of the set: empty them first.
    while (pending_) unqueue(pending_);
    while (resort_) {
        GroupTreeNode* first = resort_->resort_next;
        resort_->resort_next = first == resort_ ? nullptr : first->resort_next;
        first->resort_next = nullptr;
        if (first == resort_) resort_ = nullptr;
    }
    tree_destroy(
        &nodes_,
        [](TreeNode* node, void* self) {
            auto* n = reinterpret_cast<GroupTreeNode*>(node);
            if (!static_cast<const CGroupTreeCtrl*>(self)->pooled(n)) std::free(n);
            return 0;
        },
        this);
    node_pool_.reset();
    node_pool_size_ = 0;
    // project_ lives outside the set, so its flags are cleared here by hand.
    std::memset(project_.pending, 0, sizeof project_.pending);
}

// A repaint is asked for every time; the zero timer starts only once per run of announcements, and
// the slot resets scheduled_.
void CGroupTreeCtrl::schedule() {
    viewport()->update();
    if (scheduled_) return;
    scheduled_ = true;
    flush_.start();
}

// =============================================================================
// Items
// =============================================================================

void CGroupTreeCtrl::detach_subtree(QTreeWidgetItem* item) {
    // Drag state must not keep pointers to items about to be deleted.
    if (item == drop_highlight_) drop_highlight_ = nullptr;
    if (item == hover_item_) hover_item_ = nullptr;
    for (int k = 0; k < item->childCount(); ++k) detach_subtree(item->child(k));
    if (GroupTreeNode* n = node_of(item)) {
        n->item = nullptr;
        // The children go with the item: nothing stays counted under it.
        n->child_count = 0;
        n->ticked_count = 0;
        // A part's tick is its own pick state and survives; a group's tick is derived from its
        // children, which have gone.
        if (n->kind != kTreeNodePart) n->ticked = 0;
    }
}

// The tick is read before detach_subtree clears a group's tick. The parent then loses one child
// and, if it was ticked, one tick. For example, a parent at 3 of 3 ticked that loses a ticked
// child is at 2 of 2, still ticked.
void CGroupTreeCtrl::delete_item(QTreeWidgetItem* item) {
    if (!item) return;
    GroupTreeNode* n = node_of(item);
    const int was_ticked = n && n->ticked ? 1 : 0;
    QTreeWidgetItem* parent = item->parent();
    detach_subtree(item);
    delete item;
    if (parent) propagate(parent, -1, -was_ticked);
}

// clear() deletes every item. project_ survives, so its counts are reset here.
void CGroupTreeCtrl::delete_all_items() {
    // Every node goes with its item: the nodes are freed, not walked.
    drop_highlight_ = hover_item_ = nullptr;
    project_.item = nullptr;
    clear();
    free_nodes();
    project_.child_count = project_.ticked_count = project_.ticked = 0;
}

QTreeWidgetItem* CGroupTreeCtrl::new_item(GroupTreeNode* node, QTreeWidgetItem* parent,
                                          const QString& text, int icon, int state) {
    // Everything is set before the item joins the tree: a shown item tells
    // the view of every change.
    auto* item = new GroupTreeItem(node, text);
    if (icon >= 0) item->setIcon(0, icon_at(icon));
    Qt::ItemFlags flags =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
    // The disabled box: the item takes no clicks.
    if (state == kTreeStateDisabled) flags &= ~Qt::ItemIsEnabled;
    item->setFlags(flags);
    if (node->greyed) item->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    // A new item holds no check state: only a picking command shows one.
    item->set_state(state);
    // Outside picking, no check state is set, so no box shows.
    if (selection_mode_ != 0)
        item->setCheckState(0, state == kTreeStateTicked ? Qt::Checked : Qt::Unchecked);
    if (building_) {
        // A rebuild links each level at once, sorted, as it makes it.
    } else if (parent) {
        // A new child goes first. Its place is corrected when process_pending sorts the parents it
        // listed.
        parent->insertChild(0, item);
    } else {
        insertTopLevelItem(0, item);
    }
    node->item = item;
    return item;
}

// The file name is cut to kFileNameLength bytes. A loaded format without "%s" is replaced by the
// built-in one, so the name always has a place in the text.
QString CGroupTreeCtrl::project_text() const {
    char name[kFileNameLength + 1];
    string_copy_bounded(name, doc_->file_name.c_str(), sizeof name);
    char text[kDlgTextLength];
    // The format comes from our own string table; the name only fills it.
    const char* format = string_load_resource(25429, nullptr, 0);
    if (!format || !std::strstr(format, "%s")) format = "Project (%s)";
    dlg_format_text(text, format, name);
    return QString::fromUtf8(text);
}

QString CGroupTreeCtrl::part_text(int part) const {
    const char* name = doc_part_display_name(*doc_, part);
    char type[256];
    // A part with no display name shows its type name instead.
    if (!name || !*name) name = doc_part_type_name(*doc_, part, type, sizeof type);
    return bounded_text(name);
}

void CGroupTreeCtrl::insert_project() {
    if (project_.item) return;
    QTreeWidgetItem* item =
        new_item(&project_, nullptr, project_text(), project_icon_, kTreeStateEmpty);
    // The project item can be neither renamed nor dragged.
    item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsDragEnabled));
    item->setExpanded(true);
}

// 0 when the item sits under the project item or has no parent: the same value process_pending
// uses for "no group".
uint32_t CGroupTreeCtrl::parent_group_key(const QTreeWidgetItem* item) const {
    const GroupTreeNode* p = item ? node_of(item->parent()) : nullptr;
    return p && p->kind == kTreeNodeGroup ? p->key : 0;
}

// The parent group's item is made first, recursively, with depth counting the chain. For C in B in
// A, insert_group(C, 0) calls B at depth 1 and A at depth 2, and A goes under the project item. A
// group that names itself as its parent, or names a key with no group, goes under the project
// item.
bool CGroupTreeCtrl::insert_group(GroupTreeNode* node, int depth) {
    if (node->item) return true;
    const int g = group_index(node->key);
    // A parent chain longer than the table is a cycle: such groups stay out.
    if (g < 1 || depth > doc_group_count(doc_, -1)) return false;
    // The item is made from the Document's current state, so flags still pending are already met.
    std::memset(node->pending, 0, sizeof node->pending);
    QTreeWidgetItem* parent = nullptr;
    const int parent_key = doc_group_parent_key(*doc_, g);
    if (parent_key != 0 && static_cast<uint32_t>(parent_key) != node->key &&
        group_index(static_cast<uint32_t>(parent_key)) >= 1) {
        GroupTreeNode* p = lookup(kTreeNodeGroup, static_cast<uint32_t>(parent_key), true);
        if (!p || !insert_group(p, depth + 1)) return false;
        parent = p->item;
    } else {
        insert_project();
        parent = project_.item;
    }
    if (!parent) return false;
    QTreeWidgetItem* item = new_item(node, parent, bounded_text(doc_group_display_name(*doc_, g)),
                                     group_icon_, kTreeStateEmpty);
    if (node->expanded) item->setExpanded(true);
    // Opens the parent if the user had it open or it is the project item, then counts the new
    // child up the chain.
    reopen(parent);
    propagate(parent, 1, node->ticked ? 1 : 0);
    if (collecting_resort_) resort_later(parent);
    return true;
}

// A caller-given part number skips the visibility test and the lookup; otherwise the node's key is
// turned into a part number and the part must be visible.
bool CGroupTreeCtrl::insert_part(GroupTreeNode* node, int shown_part) {
    if (node->item) return true;
    const int part = shown_part > 0 ? shown_part : part_index(node->key);
    if (part < 1 || (shown_part < 1 && !view_element_is_visible_part(*doc_, part))) return false;
    // A pending selection change is read now, before the flags are cleared, so the new item shows
    // the current tick.
    if (node->pending[0] & kPartSelection) node->ticked = pick_is_selected(part) ? 1 : 0;
    std::memset(node->pending, 0, sizeof node->pending);
    QTreeWidgetItem* parent = nullptr;
    const int group_key = doc_part_group_key(*doc_, part);
    // A key that names no group (its group was deleted) counts as no group.
    const int group = group_key != 0 ? group_index(static_cast<uint32_t>(group_key)) : 0;
    if (group >= 1) {
        GroupTreeNode* g = lookup(kTreeNodeGroup, static_cast<uint32_t>(group_key), true, group);
        if (!g || !insert_group(g)) return false;
        parent = g->item;
    } else {
        insert_project();
        parent = project_.item;
    }
    if (!parent) return false;
    new_item(node, parent, part_text(part), part_icon_,
             node->ticked ? kTreeStateTicked : kTreeStateEmpty);
    reopen(parent);
    propagate(parent, 1, node->ticked ? 1 : 0);
    if (collecting_resort_) resort_later(parent);
    return true;
}

void CGroupTreeCtrl::reopen(QTreeWidgetItem* parent) {
    // An item opens only once it has children: a group inserted open, and
    // the project item, open when their first child arrives.
    const GroupTreeNode* n = node_of(parent);
    if (n && (n->expanded || n->kind == kTreeNodeProject) && !parent->isExpanded())
        parent->setExpanded(true);
}

// child_count counts direct children only. A count change therefore applies to the first parent
// alone; above it, a parent gains or loses one tick when a child group's all-ticked state flips.
// The walk stops at the first node whose state does not change. For example, a group at 1 of 2
// ticked gets +1 and becomes ticked, so its own parent gets +1 too.
void CGroupTreeCtrl::propagate(QTreeWidgetItem* parent, int count_change, int ticked_change) {
    while (parent && (count_change != 0 || ticked_change != 0)) {
        GroupTreeNode* n = node_of(parent);
        if (!n) return;
        n->child_count = std::max(0, n->child_count + count_change);
        // The clamp keeps the tick count between 0 and the child count, even when a child leaves.
        n->ticked_count = std::clamp(n->ticked_count + ticked_change, 0, n->child_count);
        const int ticked = n->child_count > 0 && n->child_count == n->ticked_count ? 1 : 0;
        if (ticked == n->ticked) return;
        n->ticked = ticked;
        set_state_image(parent, ticked ? kTreeStateTicked : kTreeStateEmpty);
        count_change = 0;
        ticked_change = ticked ? 1 : -1;
        parent = parent->parent();
    }
}

void CGroupTreeCtrl::set_state_image(QTreeWidgetItem* item, int state) {
    if (!item) return;
    if (item->type() != QTreeWidgetItem::UserType) return;
    static_cast<GroupTreeItem*>(item)->set_state(state);
    show_state(item);
}

// The enabled flag and check state are written only when they change, which spares the view a
// change notice per item.
void CGroupTreeCtrl::show_state(QTreeWidgetItem* item) {
    const int state = state_image(item);
    Qt::ItemFlags flags = item->flags();
    // The disabled box: the item takes no clicks.
    flags.setFlag(Qt::ItemIsEnabled, state != kTreeStateDisabled);
    if (flags != item->flags()) item->setFlags(flags);
    if (selection_mode_ == 0) {
        // Leaving picking removes the check-state data altogether, since an unchecked state would
        // still draw a box.
        if (item->data(0, Qt::CheckStateRole).isValid())
            item->setData(0, Qt::CheckStateRole, QVariant());
        return;
    }
    item->setCheckState(0, state == kTreeStateTicked ? Qt::Checked : Qt::Unchecked);
}

void CGroupTreeCtrl::apply_check_states(QTreeWidgetItem* item) {
    show_state(item);
    for (int k = 0; k < item->childCount(); ++k) apply_check_states(item->child(k));
}

// Painting is held during the walk, so the whole tree repaints once.
void CGroupTreeCtrl::set_selection_mode(int mode) {
    if (mode == selection_mode_) return;
    selection_mode_ = mode;
    // The boxes show only while a command picks.
    setUpdatesEnabled(false);
    for (int k = 0; k < topLevelItemCount(); ++k) apply_check_states(topLevelItem(k));
    setUpdatesEnabled(true);
}

// =============================================================================
// Sorting
// =============================================================================

void CGroupTreeCtrl::sort_children(QTreeWidgetItem* parent) {
    if (!parent || parent->childCount() < 2) return;
    // An item in the view is sorted by the view, which keeps open items open. The SortKeys lives
    // for exactly that sort.
    if (parent->treeWidget()) {
        // Shown: the view's own sort keeps open items open.
        QList<QTreeWidgetItem*> children;
        children.reserve(parent->childCount());
        for (int k = 0; k < parent->childCount(); ++k) children.push_back(parent->child(k));
        const SortKeys keys(children);
        parent->sortChildren(0, Qt::AscendingOrder);
        return;
    }
    // An item not yet in the view is sorted by taking its children, sorting them with
    // std::stable_sort, and adding them back. The SortKeys scope ends first, so no item keeps its
    // key.
    QList<QTreeWidgetItem*> children = parent->takeChildren();
    {
        const SortKeys keys(children);
        std::stable_sort(
            children.begin(), children.end(),
            [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return *a < *b; });
    }
    parent->addChildren(children);
}

// One item of a rebuild before it is made: its node, the slot of its parent
// (0 the project item, else the parent's group number), its own slot when
// it is a group (else -1) and its text's bytes in the rebuild's text pool.
struct CGroupTreeCtrl::Staged {
    GroupTreeNode* node;
    int parent;
    int group;
    uint32_t text_begin;
    uint32_t text_end;
};

// order[first[slot]] up to order[first[slot + 1]] are the staged indices of this level, already
// sorted. The items are made, linked in one call, and only then are their own levels built. The
// counts and tick are set directly, not through propagate.
void CGroupTreeCtrl::build_level(QTreeWidgetItem* item, int slot, const std::vector<Staged>& staged,
                                 const std::vector<int>& order, const std::vector<int>& first,
                                 const std::string& texts) {
    GroupTreeNode* n = node_of(item);
    const auto begin = static_cast<size_t>(first[static_cast<size_t>(slot)]);
    const auto end = static_cast<size_t>(first[static_cast<size_t>(slot) + 1]);
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(end - begin));
    for (size_t k = begin; k < end; ++k) {
        const Staged& s = staged[static_cast<size_t>(order[k])];
        const QString text = QString::fromUtf8(texts.data() + s.text_begin,
                                               static_cast<qsizetype>(s.text_end - s.text_begin));
        if (s.group >= 0)
            children.push_back(new_item(s.node, nullptr, text, group_icon_, kTreeStateEmpty));
        else
            children.push_back(new_item(s.node, nullptr, text, part_icon_,
                                        s.node->ticked ? kTreeStateTicked : kTreeStateEmpty));
    }
    // Linked while they have no children yet: the item walks no subtrees.
    item->addChildren(children);
    int ticked = 0;
    for (size_t k = begin; k < end; ++k) {
        const Staged& s = staged[static_cast<size_t>(order[k])];
        // Recurses into each group child, using the group's number as the slot of its own level.
        if (s.group >= 0) build_level(s.node->item, s.group, staged, order, first, texts);
        if (s.node->ticked) ++ticked;
    }
    n->child_count = static_cast<int>(end - begin);
    n->ticked_count = ticked;
    n->ticked = n->child_count > 0 && n->child_count == ticked ? 1 : 0;
    set_state_image(item, n->ticked ? kTreeStateTicked : kTreeStateEmpty);
}

// The re-sort list is a circular singly linked list with resort_ the tail, so resort_->resort_next
// is the oldest entry. A non-null resort_next marks a listed node, so a parent is listed once per
// pass.
void CGroupTreeCtrl::resort_later(QTreeWidgetItem* parent) {
    GroupTreeNode* n = node_of(parent);
    if (!n || n->resort_next) return;
    if (!resort_) {
        n->resort_next = n;
    } else {
        n->resort_next = resort_->resort_next;
        resort_->resort_next = n;
    }
    resort_ = n;
}

// Pops from the front until the list is empty. A node whose item went meanwhile is skipped.
void CGroupTreeCtrl::sort_listed() {
    while (resort_) {
        GroupTreeNode* first = resort_->resort_next;
        if (first == resort_) {
            resort_ = nullptr;
        } else {
            resort_->resort_next = first->resort_next;
        }
        first->resort_next = nullptr;
        if (first->item) sort_children(first->item);
    }
}

// =============================================================================
// Rebuild and pending changes
// =============================================================================

namespace {

// A name as an item text's UTF-8, bounded as bounded_text bounds it.
void append_bounded(std::string& texts, const char* name) {
    // The same bound as bounded_text, so a staged text equals what the item would show when made
    // singly. A null name appends nothing and stages an empty text.
    if (!name) return;
    const size_t length = std::strlen(name);
    if (length < static_cast<size_t>(kDlgTextLength)) {
        texts.append(name, length);
        return;
    }
    char text[kDlgTextLength];
    text[0] = '\0';
    string_copy_bounded(text, name, kDlgTextLength);
    texts.append(text);
}

}  // namespace

void CGroupTreeCtrl::rebuild() {
    setUpdatesEnabled(false);
    begin_batch();
    delete_all_items();
    // The whole tree is made apart from the view and handed to it at once.
    // Everything about an item is gathered first (its node, parent and
    // text); the items are made last, each level sorted, from the top down,
    // so that they lie in memory in the order the next rebuild deletes them.
    building_ = true;
    insert_project();
    Document& doc = *doc_;
    load_part_ids();
    load_group_keys();
    // A negative count from the Document is treated as no groups.
    const int groups = std::max(doc_group_count(doc_, -1), 0);
    const int parts = doc_part_count(doc);

    // Each group's parent slot (0: the project item); -1 for a number that
    // has no node of its own (no key, or a key an earlier group has).
    std::vector<int> parent(static_cast<size_t>(groups) + 1, -1);
    int group_nodes = 0;
    for (int g = 1; g <= groups; ++g) {
        const int key = doc_group_key(doc, g);
        // Only the lowest number of a key gets a node. For example, if groups 3 and 7 both have
        // key 42, group_index(42) is 3, and group 7 keeps −1.
        if (key == 0 || group_index(static_cast<uint32_t>(key)) != g) continue;
        ++group_nodes;
        const int parent_key = doc_group_parent_key(doc, g);
        // A group with no parent key, one naming itself, or a parent key that names no group gets
        // 0, the project item.
        const int p = parent_key != 0 && parent_key != key
                          ? group_index(static_cast<uint32_t>(parent_key))
                          : 0;
        parent[static_cast<size_t>(g)] = std::max(p, 0);
    }
    // Whether a group is shown: its parent chain reaches the project item.
    // Groups on a loop, and everything below them, stay out.
    enum : char { kUnknown, kOnPath, kShown, kLeftOut };
    // Each walk marks the groups it passes as kOnPath. It stops at the project item (shown), at a
    // group already judged, or at a kOnPath group, which means a loop (left out). For parents
    // 1→2→1, both are left out; a group 3 under 1 then stops at 1 and is left out too.
    std::vector<char> reach(static_cast<size_t>(groups) + 1, kUnknown);
    std::vector<int> path;
    for (int g = 1; g <= groups; ++g) {
        int at = g;
        while (at != 0 && parent[static_cast<size_t>(at)] >= 0 &&
               reach[static_cast<size_t>(at)] == kUnknown) {
            reach[static_cast<size_t>(at)] = kOnPath;
            path.push_back(at);
            at = parent[static_cast<size_t>(at)];
        }
        const char found = at == 0 || reach[static_cast<size_t>(at)] == kShown ? kShown : kLeftOut;
        for (const int k : path) reach[static_cast<size_t>(k)] = found;
        path.clear();
    }

    // The shown parts: the first part of each id (the one its id finds).
    std::vector<int> shown;
    shown.reserve(part_ids_.size());
    for (size_t k = 0; k < part_ids_.size(); ++k) {
        // part_ids_ is sorted by (id, index), so the first of a run of equal ids is the lowest
        // part number, the one part_index finds; the rest are skipped.
        if (k > 0 && part_ids_[k - 1].first == part_ids_[k].first) continue;
        const int p = part_ids_[k].second;
        if (p <= parts && view_element_is_visible_part(doc, p))
            shown.push_back(static_cast<int>(k));
    }

    // The nodes, in one block in the node set's order (key, then kind),
    // linked into the set at once.
    node_pool_size_ = shown.size() + static_cast<size_t>(group_nodes);
    // Value-initialised, so every slot is zero before make_node fills it. If the allocation fails,
    // no pool and no nodes are made, and the tree shows only the project item.
    node_pool_.reset(new (std::nothrow) GroupTreeNode[node_pool_size_]());
    if (!node_pool_) node_pool_size_ = 0;
    std::vector<GroupTreeNode*> group_node(static_cast<size_t>(groups) + 1, nullptr);
    std::vector<GroupTreeNode*> part_node(shown.size(), nullptr);
    if (node_pool_) {
        std::vector<TreeNode*> links;
        links.reserve(node_pool_size_);
        size_t next_part = 0;
        size_t next_group = 0;
        GroupTreeNode* slot = node_pool_.get();
        GroupTreeNode* const slots_end = slot + node_pool_size_;
        auto add_part = [&] {
            const auto& [id, p] = part_ids_[static_cast<size_t>(shown[next_part])];
            // When the slots are used up, a part is passed over with no node; part_node keeps null
            // for it, and staging skips it.
            if (slot == slots_end) return void(++next_part);
            part_node[next_part++] = make_node(kTreeNodePart, id, p, slot);
            links.push_back(&slot++->link);
        };
        auto add_group = [&](uint32_t key, int g) {
            if (slot == slots_end) return;
            group_node[static_cast<size_t>(g)] = make_node(kTreeNodeGroup, key, g, slot);
            links.push_back(&slot++->link);
        };
        // group_keys_ and the shown parts are both sorted by key, so merging them lays the links
        // out in the set's order (key, then part before group), as tree_build_sorted needs. For
        // part ids 5 and 9 and group key 9, the order is part 5, part 9, group 9.
        for (; next_group < group_keys_.size(); ++next_group) {
            const auto& [key, g] = group_keys_[next_group];
            // Duplicate numbers of a key, and numbers beyond the count, have parent −1 and get no
            // node.
            if (g > groups || parent[static_cast<size_t>(g)] < 0) continue;
            // A part sorts before a group of the same number (kind 4 < 6).
            while (next_part < shown.size() &&
                   part_ids_[static_cast<size_t>(shown[next_part])].first <= key)
                add_part();
            add_group(key, g);
        }
        while (next_part < shown.size()) add_part();
        tree_build_sorted(&nodes_, links.data(), links.size(), nullptr);
    }

    // What each item will show, with its texts packed in one pool: the
    // groups first (in their numbers' order), then the parts.
    std::vector<Staged> staged;
    staged.reserve(node_pool_size_);
    std::string texts;
    texts.reserve(node_pool_size_ * 16);
    auto stage = [&](GroupTreeNode* node, int parent_slot, int group, const char* name) {
        const auto begin = static_cast<uint32_t>(texts.size());
        append_bounded(texts, name);
        staged.push_back({node, parent_slot, group, begin, static_cast<uint32_t>(texts.size())});
    };
    for (int g = 1; g <= groups; ++g) {
        GroupTreeNode* n = group_node[static_cast<size_t>(g)];
        if (n && reach[static_cast<size_t>(g)] == kShown)
            stage(n, parent[static_cast<size_t>(g)], g, doc_group_display_name(doc, g));
    }
    for (size_t k = 0; k < part_node.size(); ++k) {
        GroupTreeNode* n = part_node[k];
        if (!n) continue;
        const int p = part_ids_[static_cast<size_t>(shown[k])].second;
        // A key that names no group (its group was deleted) counts as no group.
        const int key = doc_part_group_key(doc, p);
        const int g = key != 0 ? group_index(static_cast<uint32_t>(key)) : 0;
        // A part in a group that is left out is left out with it; a part whose key names no group
        // goes under the project item.
        if (g >= 1 && (g > groups || reach[static_cast<size_t>(g)] != kShown)) continue;
        const char* name = doc_part_display_name(doc, p);
        char type[256];
        if (!name || !*name) name = doc_part_type_name(doc, p, type, sizeof type);
        stage(n, std::max(g, 0), -1, name);
    }

    // Each level's entries together (counted by parent slot), sorted by
    // text, then key, a group before a part of the same text and key.
    TextSortKeys keys(collator());
    keys.reserve(staged.size());
    for (const Staged& s : staged)
        keys.add_utf8(std::string_view(texts).substr(s.text_begin, s.text_end - s.text_begin));
    // A counting sort by parent slot; after the prefix sums, slot s's entries are first[s] up to
    // first[s + 1]. With groups = 2 and staged parents {0, 2, 0}, the counts [0,2,0,1] become
    // [0,2,2,3]: slot 0 holds two entries, slot 1 none, and slot 2 one.
    std::vector<int> first(static_cast<size_t>(groups) + 2, 0);
    for (const Staged& s : staged) ++first[static_cast<size_t>(s.parent) + 1];
    for (size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
    std::vector<int> order(staged.size());
    {
        // Each slot's next free place in `order`, taken from the slot starts, so entries keep
        // their staged order inside a slot before sorting.
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (size_t k = 0; k < staged.size(); ++k)
            order[static_cast<size_t>(fill[static_cast<size_t>(staged[k].parent)]++)] =
                static_cast<int>(k);
    }
    // Text, then key, then the larger kind first: a group (6) before a part (4) with the same text
    // and key.
    auto before = [&](int a, int b) {
        if (const int c = keys.compare(static_cast<size_t>(a), static_cast<size_t>(b)); c != 0)
            return c < 0;
        const GroupTreeNode* x = staged[static_cast<size_t>(a)].node;
        const GroupTreeNode* y = staged[static_cast<size_t>(b)].node;
        if (x->key != y->key) return x->key < y->key;
        return x->kind > y->kind;
    };
    for (size_t slot = 0; slot + 1 < first.size(); ++slot)
        std::sort(order.begin() + first[slot], order.begin() + first[slot + 1], before);

    if (project_.item) build_level(project_.item, 0, staged, order, first, texts);
    building_ = false;
    if (project_.item) {
        // The whole finished tree enters the view in one call.
        addTopLevelItem(project_.item);
        project_.item->setExpanded(true);
    }
    end_batch();
    setUpdatesEnabled(true);
    viewport()->update();
    rebuild_pending_ = 0;
}

// Queues every node below the item, so each is made again, under its group, after the item and its
// subtree are deleted.
void CGroupTreeCtrl::queue_descendants(QTreeWidgetItem* item) {
    for (int k = 0; k < item->childCount(); ++k) {
        QTreeWidgetItem* child = item->child(k);
        if (GroupTreeNode* n = node_of(child)) queue(n);
        queue_descendants(child);
    }
}

// A detached control does nothing. A pending rebuild replaces every single update. Otherwise the
// queue is drained head first; each node is removed, inserted or updated from its flags, and the
// parents whose order may have changed are sorted once at the end.
void CGroupTreeCtrl::process_pending() {
    if (!attached_) return;
    if (rebuild_pending_) {
        rebuild();
        return;
    }
    if (!pending_) return;
    setUpdatesEnabled(false);
    collecting_resort_ = true;
    begin_batch();
    Document& doc = *doc_;
    while (GroupTreeNode* node = pending_) {
        unqueue(node);
        if (node == &project_) {
            if ((node->pending[3] & kDocFileNameSet) && project_.item)
                project_.item->setText(0, project_text());
            std::memset(node->pending, 0, sizeof node->pending);
            continue;
        }
        const int part = node->kind == kTreeNodePart ? part_index(node->key) : 0;
        const int group = node->kind == kTreeNodeGroup ? group_index(node->key) : 0;
        if ((node->pending[1] & kGroupGone) || (node->pending[0] & kPartGone) ||
            (node->pending[2] & kThirdGone) || (part < 1 && group < 1)) {
            remove_node(node);
            continue;
        }
        // A node without an item is new, or was queued by queue_descendants. Inserting it reads
        // the current Document, so its other flags need no separate handling.
        if (!node->item) {
            if (node->kind == kTreeNodePart)
                insert_part(node);
            else
                insert_group(node);
            continue;
        }
        QTreeWidgetItem* item = node->item;
        const uint32_t pm = node->pending[0];
        const uint32_t gm = node->pending[1];
        // The flags are cleared before acting, so a re-insertion below starts from clean flags.
        std::memset(node->pending, 0, sizeof node->pending);
        if (node->kind == kTreeNodePart) {
            if (pm & kPartGroupMembership) {
                const int key = doc_part_group_key(doc, part);
                // A group key that names no group is treated as 0, matching where insert_part puts
                // the part; only a real difference moves the item.
                const uint32_t shown_key = key != 0 && group_index(static_cast<uint32_t>(key)) >= 1
                                               ? static_cast<uint32_t>(key)
                                               : 0;
                if (shown_key != parent_group_key(item)) {
                    delete_item(item);
                    insert_part(node);
                    continue;
                }
            }
            if (pm & kPartNameMasks) {
                static_cast<GroupTreeItem*>(item)->set_label(part_text(part));
                if (item->parent()) resort_later(item->parent());
            }
            if (pm & kPartSelection) {
                const int ticked = pick_is_selected(part) ? 1 : 0;
                set_state_image(item, ticked ? kTreeStateTicked : kTreeStateEmpty);
                // The tick counts change only when the tick really flips, so repeated
                // announcements do not skew them.
                if (ticked != node->ticked) {
                    node->ticked = ticked;
                    propagate(item->parent(), 0, ticked ? 1 : -1);
                }
            }
        } else {
            if (gm & kGroupParent) {
                const int key = doc_group_parent_key(doc, group);
                const uint32_t shown_key = key != 0 && group_index(static_cast<uint32_t>(key)) >= 1
                                               ? static_cast<uint32_t>(key)
                                               : 0;
                // A parent key that names no group counts as 0, matching insert_group's choice of
                // the project item.
                if (shown_key != parent_group_key(item)) {
                    // The subtree comes back node by node as its turn comes.
                    queue_descendants(item);
                    delete_item(item);
                    insert_group(node);
                    continue;
                }
            }
            if (gm & kGroupName) {
                static_cast<GroupTreeItem*>(item)->set_label(
                    bounded_text(doc_group_display_name(doc, group)));
                if (item->parent()) resort_later(item->parent());
            }
        }
    }
    sort_listed();
    end_batch();
    collecting_resort_ = false;
    setUpdatesEnabled(true);
    viewport()->update();
}

// =============================================================================
// Observers
// =============================================================================

void CGroupTreeCtrl::attach() {
    // The tree is rebuilt before the observers are added. The masks are given in the callbacks'
    // argument order: parts, groups, the third, the document, the fifth.
    if (attached_) return;
    attached_ = true;
    rebuild();
    doc_observer_add(kPartObserverMask, 0, 0, 0, 0, on_parts, this);
    doc_observer_add(0, kGroupObserverMask, 0, 0, 0, on_groups, this);
    doc_observer_add(0, 0, 0, kDocObserverMask, 0, on_document, this);
}

void CGroupTreeCtrl::detach() {
    if (!attached_) return;
    attached_ = false;
    // The same masks and callbacks as attach, so each registration is matched.
    doc_observer_remove(kPartObserverMask, 0, 0, 0, 0, on_parts, this);
    doc_observer_remove(0, kGroupObserverMask, 0, 0, 0, on_groups, this);
    doc_observer_remove(0, 0, 0, kDocObserverMask, 0, on_document, this);
    delete_all_items();
    rebuild_pending_ = 0;
    // With the items gone, no flush may run while detached.
    flush_.stop();
    scheduled_ = false;
}

// While a rebuild is pending, announcements are dropped, since the rebuild reads everything again.
// Element entries are 1-based and may be negative; their absolute value is the part number. A call
// with every mask 0 is treated as kPartMaskUnknown on the part mask.
void CGroupTreeCtrl::on_parts(const IntList* elements, uint32_t part_mask, uint32_t group_mask,
                              uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask,
                              void* user) {
    auto* self = static_cast<CGroupTreeCtrl*>(user);
    if (!self || !elements || !elements->items || self->rebuild_pending_) return;
    const bool any = (part_mask | group_mask | ngo_mask | doc_mask | fifth_mask) != 0;
    if (!any) part_mask = kPartMaskUnknown;
    Document& doc = *self->doc_;
    for (int k = 1; k <= elements->count; ++k) {
        const int part = std::abs(elements->items[k]);
        const int id = doc_part_id(doc, part);
        if (id == 0) continue;
        const bool gone = (part_mask & kPartGone) != 0;
        const bool visible = doc_part_is_visible(doc, part, 0, 0) != 0;
        // A node is made only for a part that is visible and not gone.
        GroupTreeNode* node =
            self->lookup(kTreeNodePart, static_cast<uint32_t>(id), !gone && visible, part);
        if (!node) continue;
        // An invisible part leaves at once. A gone part with an item stays queued, so
        // process_pending removes the item in its pass.
        if (!visible || (gone && !node->item)) {
            self->remove_node(node);
            continue;
        }
        // A node still flagged gone that is announced again without the flag drops its old flags,
        // so the earlier removal is not carried out.
        if ((node->pending[0] & kPartGone) && !gone)
            std::memset(node->pending, 0, sizeof node->pending);
        node->pending[0] |= part_mask;
        // The other masks are merged only when the call gave some mask.
        if (any) {
            node->pending[1] |= group_mask;
            node->pending[2] |= ngo_mask;
            node->pending[3] |= doc_mask;
            node->pending[4] |= fifth_mask;
        }
        self->queue(node);
    }
    self->schedule();
}

// As on_parts, but for groups: a group's visibility is not checked, and the element values are
// taken as given.
void CGroupTreeCtrl::on_groups(const IntList* elements, uint32_t part_mask, uint32_t group_mask,
                               uint32_t ngo_mask, uint32_t doc_mask, uint32_t fifth_mask,
                               void* user) {
    auto* self = static_cast<CGroupTreeCtrl*>(user);
    if (!self || !elements || !elements->items || self->rebuild_pending_) return;
    Document& doc = *self->doc_;
    for (int k = 1; k <= elements->count; ++k) {
        const int group = elements->items[k];
        const int key = doc_group_key(doc, group);
        if (key == 0) continue;
        const bool gone = (group_mask & kGroupGone) != 0;
        GroupTreeNode* node =
            self->lookup(kTreeNodeGroup, static_cast<uint32_t>(key), !gone, group);
        if (!node) continue;
        if (gone && !node->item) {
            self->remove_node(node);
            continue;
        }
        if ((node->pending[1] & kGroupGone) && !gone)
            std::memset(node->pending, 0, sizeof node->pending);
        node->pending[0] |= part_mask;
        node->pending[1] |= group_mask;
        node->pending[2] |= ngo_mask;
        node->pending[3] |= doc_mask;
        node->pending[4] |= fifth_mask;
        self->queue(node);
    }
    self->schedule();
}

void CGroupTreeCtrl::on_document(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t doc_mask,
                                 uint32_t, void* user) {
    auto* self = static_cast<CGroupTreeCtrl*>(user);
    if (!self || self->rebuild_pending_) return;
    // The items are deleted at once, so nothing stale stands in the view until the rebuild runs at
    // the next pass.
    if (doc_mask & kDocNewContents) {
        // Another Document: nothing shown may stand for it any more.
        self->delete_all_items();
        self->rebuild_pending_ = 1;
        self->schedule();
        return;
    }
    if (doc_mask & kDocFileNameSet) {
        self->project_.pending[3] |= kDocFileNameSet;
        self->queue(&self->project_);
        self->schedule();
    }
}

// =============================================================================
// User input
// =============================================================================

void CGroupTreeCtrl::run_command(int id, const void* data, size_t length) {
    // The arguments are copied into a shared blob; null data sends the command without arguments.
    CommandArgs* args = data ? ui2_new_shared_blob(length, data) : nullptr;
    ui2_execute_command(doc_, id, args);
}

// In mode 4 the list holds part numbers (a group's member parts, the part itself, or every part
// for the project item) and the kind is 4. In mode 5 only a group responds, with its number and
// kind 6. was_ticked tells the receiver the state before the click. An empty list sends nothing.
void CGroupTreeCtrl::toggle_item(QTreeWidgetItem* item) {
    GroupTreeNode* node = node_of(item);
    const int state = state_image(item);
    if (!node || state == kTreeStateDisabled || selection_mode_ == 0) return;
    const int was_ticked = state == kTreeStateTicked ? 1 : 0;
    Document& doc = *doc_;
    // The event carries its own copy of the parts: the tree's memory stays here.
    std::vector<int> list;
    int kind = 0;
    if (selection_mode_ == 4) {
        kind = 4;
        if (node->kind == kTreeNodeGroup) {
            const int g = group_index(node->key);
            if (g < 1) return;
            IntList members{};
            doc_group_collect_member_parts(doc_, g, &members);
            for (int k = 1; k <= members.count; ++k) list.push_back(members.items[k]);
            // The member list belongs to this call and is freed once copied.
            array_free(&members);
            if (list.empty()) return;
        } else if (node->kind == kTreeNodePart) {
            const int p = part_index(node->key);
            if (p < 1) return;
            list.push_back(p);
        } else {
            const int n = doc_part_count(doc);
            if (n < 1) return;
            list.reserve(static_cast<size_t>(n));
            for (int p = 1; p <= n; ++p) list.push_back(p);
        }
    } else if (selection_mode_ == 5) {
        if (node->kind != kTreeNodeGroup) return;
        const int g = group_index(node->key);
        if (g < 1) return;
        kind = 6;
        list.push_back(g);
    } else {
        return;
    }
    // A sink, when set, takes the event directly; otherwise it is posted.
    if (sink_.tree)
        sink_.tree(kind, &list, was_ticked);
    else
        ui2_post_tree_event(kind, &list, was_ticked);
}

// The project item opens the project header. A part opens only if the Document lets it be changed,
// and its number is sent as four bytes. Groups do nothing.
void CGroupTreeCtrl::item_double_clicked(QTreeWidgetItem* item) {
    const GroupTreeNode* node = node_of(item);
    if (!node) return;
    if (node->kind == kTreeNodeProject) {
        run_command(kCmdProjectHeader, nullptr, 0);
        return;
    }
    if (node->kind != kTreeNodePart) return;
    const int32_t part = part_index(node->key);
    if (part >= 1 && doc_part_is_changeable(*doc_, part))
        run_command(kCmdOpenPart, &part, sizeof part);
}

void CGroupTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // A double click never opens or closes an item (expanding on double
    // clicks is off); the base only keeps the release from counting as a click.
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (QTreeWidgetItem* item = itemAt(event->position().toPoint())) item_double_clicked(item);
}

void CGroupTreeCtrl::keyPressEvent(QKeyEvent* event) {
    // F5 rebuilds the whole tree at once, without waiting for the timer.
    if (event->key() == Qt::Key_F5) {
        rebuild();
        event->accept();
        return;
    }
    // While picking, Space toggles the current item as a click would.
    if (event->key() == Qt::Key_Space && selection_mode_ != 0) {
        if (QTreeWidgetItem* item = currentItem()) toggle_item(item);
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// With free editing off, an allowed trigger (one in editTriggers, or AllEditTriggers) runs the
// begin-label-edit command with the control and the item, and no editor opens. NoEditTriggers and
// CurrentChanged, and everything when free editing is on, go to the base.
bool CGroupTreeCtrl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Label edits are refused while free editing is off: the command that
    // renames hears of the request instead.
    if (!free_label_editing_ && trigger != QAbstractItemView::NoEditTriggers &&
        trigger != QAbstractItemView::CurrentChanged && index.isValid()) {
        if (trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger)) {
            QTreeWidgetItem* item = itemFromIndex(index);
            if (!item) return false;
            struct {
                void* control;
                void* item;
            } data{static_cast<void*>(this), static_cast<void*>(item)};
            run_command(kCmdTreeBeginLabelEdit, &data, sizeof data);
            return false;
        }
    }
    return QTreeWidget::edit(index, trigger, event);
}

void CGroupTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    auto* line = qobject_cast<QLineEdit*>(editor);
    // Counts as entered only when the edit was not reverted and left some text.
    const bool entered =
        hint != QAbstractItemDelegate::RevertModelCache && line && !line->text().isEmpty();
    // Read before the base closes the editor.
    QTreeWidgetItem* item = currentItem();
    QTreeWidget::closeEditor(editor, hint);
    // Only when free editing is off, an entered text is sent with the accept code and anything
    // else with the cancel code, the same codes a drop uses.
    if (!free_label_editing_) {
        if (entered) {
            if (sink_.accept)
                sink_.accept(8);
            else
                ui2_post_accept_event(8, 0);
        } else if (sink_.cancel) {
            sink_.cancel(8192);
        } else {
            ui2_post_cancel_event(8192, 0);
        }
    }
    // Nothing renames the part from here: the item shows the Document's
    // name again (a rename comes back through the Document's announcement).
    GroupTreeNode* node = node_of(item);
    if (!node) return;
    Document& doc = *doc_;
    if (node->kind == kTreeNodePart) {
        const int p = part_index(node->key);
        if (p >= 1) static_cast<GroupTreeItem*>(item)->set_label(part_text(p));
    } else if (node->kind == kTreeNodeGroup) {
        const int g = group_index(node->key);
        if (g >= 1)
            static_cast<GroupTreeItem*>(item)->set_label(
                bounded_text(doc_group_display_name(doc, g)));
    } else {
        item->setText(0, project_text());
    }
}

// Qt's own drag is replaced: no drag object is made; the command gets the control and the item.
void CGroupTreeCtrl::startDrag(Qt::DropActions) {
    // The drag itself belongs to the command that hears of it.
    QTreeWidgetItem* item = currentItem();
    if (!node_of(item)) return;
    struct {
        void* control;
        void* item;
    } data{static_cast<void*>(this), static_cast<void*>(item)};
    run_command(kCmdTreeBeginDrag, &data, sizeof data);
}

// Keyboard speed 0..31 to a period in milliseconds. Speed 0 gives 2000 / 5 = 400 ms; speed 31
// gives 2000 / (55 + 5) = 33 ms.
int CGroupTreeCtrl::scroll_period(int keyboard_speed) {
    const int speed = std::clamp(keyboard_speed, 0, 31);
    return 2000 / (speed * 55 / 31 + 5);
}

void CGroupTreeCtrl::stop_timer(int& timer) {
    if (timer) killTimer(timer);
    timer = 0;
}

// Ending a drag stops both timers and removes the highlight, so no stale timer fires later.
void CGroupTreeCtrl::set_dragging(int on) {
    dragging_ = on;
    if (on) return;
    stop_timer(scroll_timer_);
    stop_timer(hover_timer_);
    hover_item_ = nullptr;
    if (drop_highlight_) drop_highlight_->setBackground(0, QBrush());
    drop_highlight_ = nullptr;
}

// Highlights the item that would take a drop: a group or the project item, or a part's parent.
// Outside the viewport, the direction bits (1 up, 2 down, 4 left, 8 right) choose the scroll.
// Resting on an item starts a 100 ms timer that folds or unfolds it.
void CGroupTreeCtrl::drag_move(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    QTreeWidgetItem* target = item;
    if (const GroupTreeNode* n = node_of(item); n && n->kind == kTreeNodePart)
        target = item->parent();
    if (target != drop_highlight_) {
        if (drop_highlight_) drop_highlight_->setBackground(0, QBrush());
        drop_highlight_ = target;
        if (target) target->setBackground(0, palette().brush(QPalette::Highlight));
    }
    const QRect r = viewport()->rect();
    int direction = 0;
    if (pos.y() < r.top()) direction |= 1;
    if (pos.y() > r.bottom()) direction |= 2;
    if (pos.x() < r.left()) direction |= 4;
    if (pos.x() > r.right()) direction |= 8;
    viewport()->setCursor(direction ? Qt::ForbiddenCursor : Qt::ArrowCursor);
    if (direction) {
        scroll_direction_ = direction;
        // The scroll timer starts once; later moves outside only change its direction.
        if (!scroll_timer_) {
            // Keyboard repeat rate in characters a second, as a speed of 0..31.
            const int rate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
            // Maps 2.5..30 characters a second onto 0..31, rounded. For example, 30 gives 31.5, so
            // 31, a period of 33 ms. scroll_period clamps anything outside the range.
            const int speed = static_cast<int>((rate - 2.5) * 31.0 / 27.5 + 0.5);
            scroll_timer_ = startTimer(scroll_period(speed));
        }
    } else {
        stop_timer(scroll_timer_);
    }
    if (item) {
        if (item != hover_item_) {
            stop_timer(hover_timer_);
            hover_item_ = item;
            hover_timer_ = startTimer(100);
        }
    } else {
        stop_timer(hover_timer_);
        hover_item_ = nullptr;
    }
}

// While dragging, the base gets no moves, so it does not start a selection drag of its own.
void CGroupTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    drag_move(event->position().toPoint());
}

// A release over an item ends the drag as accepted, after a last update of the highlight; anywhere
// else, as cancelled.
void CGroupTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    if (itemAt(pos)) {
        drag_move(pos);
        if (sink_.accept)
            sink_.accept(8);
        else
            ui2_post_accept_event(8, 0);
    } else if (sink_.cancel) {
        sink_.cancel(8192);
    } else {
        ui2_post_cancel_event(8192, 0);
    }
}

// One single step per tick in each direction bit set by drag_move.
void CGroupTreeCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() == scroll_timer_ && scroll_timer_) {
        QScrollBar* v = verticalScrollBar();
        QScrollBar* h = horizontalScrollBar();
        if (scroll_direction_ & 1) v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (scroll_direction_ & 2) v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        if (scroll_direction_ & 4) h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        if (scroll_direction_ & 8) h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    // Folds or unfolds the hovered item (never the project item), then repeats drag_move, because
    // rows have moved under the pointer. After the second stop, the hover timer starts again only
    // when a later move finds a different item.
    if (event->timerId() == hover_timer_ && hover_timer_) {
        stop_timer(hover_timer_);
        const GroupTreeNode* n = node_of(hover_item_);
        if (n && n->kind != kTreeNodeProject) hover_item_->setExpanded(!hover_item_->isExpanded());
        drag_move(viewport()->mapFromGlobal(QCursor::pos()));
        stop_timer(hover_timer_);
        return;
    }
    QTreeWidget::timerEvent(event);
}

// Pending updates run before the view's update is handled, so the paint shows the current tree.
bool CGroupTreeCtrl::event(QEvent* event) {
    // A synchronous paint request: the flagged nodes first, never while painting.
    if (event->type() == QEvent::UpdateRequest && (pending_ || rebuild_pending_)) process_pending();
    // A drag that loses the mouse to another window ends as cancelled.
    if (event->type() == QEvent::UngrabMouse && dragging_) {
        if (sink_.cancel)
            sink_.cancel(8192);
        else
            ui2_post_cancel_event(8192, 0);
    }
    // The views' redraw request: bring the tree up to date before it paints.
    if (event->type() == PlatformMessageEvent::event_type()) {
        auto* m = static_cast<PlatformMessageEvent*>(event);
        if (m->message == kWmApp + 4) {
            schedule();
            m->result = 1;
            return true;
        }
    }
    return QTreeWidget::event(event);
}

// Walks every node of the set, since only items whose part was greyed need the new colour.
void CGroupTreeCtrl::changeEvent(QEvent* event) {
    // A new style: the greyed texts take the new palette's grey.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        const QBrush grey = palette().brush(QPalette::Disabled, QPalette::Text);
        for (TreeNode* t = tree_first(nodes_); t; t = tree_next(t)) {
            auto* n = reinterpret_cast<GroupTreeNode*>(t);
            if (n->greyed && n->item) n->item->setForeground(0, grey);
        }
    }
    QTreeWidget::changeEvent(event);
}

// =============================================================================
// CGroupTreeDialog
// =============================================================================

CGroupTreeDialog::CGroupTreeDialog(Document* doc, QWidget* parent) : QDockWidget(parent) {
    setObjectName("KAVRO_GroupTreeDialog");
    setProperty("kv_template", kGroupTreeTemplate);
    setWindowTitle(text_of(25427));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The panel's grey ground, with the caption in the overlay pen's colour.
    const DlgBarBody made =
        dlg_bar_make_body(this, "KAVRO_GroupTree", text_of(25428), kGroupTreeCaption);
    QWidget* body = made.body;
    QVBoxLayout* column = made.column;
    caption_ = made.caption;

    tree_ = new CGroupTreeCtrl(doc, body);
    column->addWidget(tree_, 1);
    setWidget(body);
    setMinimumWidth(160);
    hide();
}

CGroupTreeDialog::~CGroupTreeDialog() = default;

// Each show attaches, and attaching rebuilds the tree from the Document.
void CGroupTreeDialog::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    tree_->attach();
}

// A hide asked for by the program detaches, dropping items and observers; a spontaneous one keeps
// them.
void CGroupTreeDialog::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    // A minimised frame hides it too: it stays attached and current.
    if (!event->spontaneous()) tree_->detach();
}

void CGroupTreeDialog::closeEvent(QCloseEvent* event) {
    // The close is refused; dlg_bar_hide_on_close takes its place.
    event->ignore();
    dlg_bar_hide_on_close(this);
}
