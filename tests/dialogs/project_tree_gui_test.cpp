// The project tree over theDocument (the only Document that announces its
// changes): what it shows after a rebuild, how it follows announced changes
// at the next flush, the check boxes and tree events of a picking command,
// double clicks, F5 and label edits.
#include "dialogs/project_tree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "app/app_settings.h"
#include "app/command_exec.h"
#include "app/selection_state.h"
#include "foundation/command_ids.h"
#include "foundation/grow_array.h"
#include "input/selection_set.h"
#include "model/attribute_columns.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/groups.h"
#include "model/layers.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "platform/message_box.h"
#include "tests/support/fake_view.h"

namespace KV_FILE_ID {
using namespace kvtest;

struct TreeEvent {
    int kind;
    std::vector<int> parts;
    int was_ticked;
};

class ProjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform_message_box_set_scripted(true);
        doc_observers_free();
        pick_selection_free();
        ui2_set_selection_state(0);
        doc_clear(&theDocument);
        doc_set_defaults(doc);
        ui2_read_settings(nullptr, doc);
        doc_reset(doc);
        doc_set_file_name(doc, "/projects/x.kvo", nullptr);
    }
    void TearDown() override {
        tree.reset();
        pick_selection_free();
        ui2_set_selection_state(0);
        doc_observers_free();
        doc_clear(&theDocument);
    }

    // The tree, shown and attached.
    CGroupTreeCtrl* open() {
        tree = std::make_unique<CGroupTreeCtrl>(doc);
        tree->resize(300, 500);
        tree->show();
        tree->attach();
        tree->set_event_sink({[this](int kind, std::vector<int>* list, int was) {
                                  events.push_back({kind, *list, was});
                                  return 1;
                              },
                              [](int) { return 1; }, [](int) { return 1; }});
        return tree.get();
    }
    static void flush() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // A part with a name and a fresh id, on a layer, in a group (key), announced.
    int add_part(const char* name, int group_key = 0, int layer = 1) {
        const int p = doc_add_part_with_entry(doc, 0, 1, 1, 0, 1, 0, 1, 0);
        doc_part_set_id(doc, p, ++next_id);
        doc_part_set_name(doc, p, name);
        doc_part_set_layer(doc, p, layer);
        if (group_key) doc_part_set_group_key(doc, p, group_key);
        doc_part_update_and_notify(doc, p, kPartAdded, 0, 0, 0, 0, 0, 1);
        return p;
    }
    // A group with a name under a parent group (key); answers its key.
    int add_group(const char* name, int parent_key = 0) {
        const int g = doc_group_new_empty(doc);
        doc_group_set_name(doc, g, name);
        if (parent_key) doc_group_set_parent_key(doc, g, parent_key);
        return doc_group_key(*doc, g);
    }
    void rename(int part, const char* name, uint32_t mask = 0x400) {
        doc_part_set_name(doc, part, name);
        doc_part_update_and_notify(doc, part, mask, 0, 0, 0, 0, 0, 1);
    }

    QTreeWidgetItem* project() const { return tree->project_item(); }
    // The item of a part or group; null when it has none.
    QTreeWidgetItem* item_of_part(int part) {
        GroupTreeNode* n = tree->find_node(kTreeNodePart, doc_part_id(*doc, part));
        return n ? n->item : nullptr;
    }
    QTreeWidgetItem* item_of_group(int key) {
        GroupTreeNode* n = tree->find_node(kTreeNodeGroup, static_cast<uint32_t>(key));
        return n ? n->item : nullptr;
    }
    static std::vector<std::string> children(const QTreeWidgetItem* item) {
        std::vector<std::string> out;
        for (int k = 0; item && k < item->childCount(); ++k)
            out.push_back(item->child(k)->text(0).toStdString());
        return out;
    }
    // A single click: far enough from the last one that it never makes a double click.
    void click(QTreeWidgetItem* item) {
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center(),
                          QApplication::doubleClickInterval() + 20);
    }

    Document* doc = &theDocument;
    std::unique_ptr<CGroupTreeCtrl> tree;
    std::vector<TreeEvent> events;
    int next_id = 100;
};

using Strings = std::vector<std::string>;

TEST_F(ProjectTreeTest, EmptyDocumentShowsOnlyTheProjectItemWhichStaysOpen) {
    open();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(project()->text(0).toStdString(), "Project (x.kvo)");
    EXPECT_EQ(project()->childCount(), 0);
    EXPECT_TRUE(project()->isExpanded());
    EXPECT_FALSE(tree->rootIsDecorated()) << "no button to close the project item";
    project()->setExpanded(false);
    flush();
    EXPECT_TRUE(project()->isExpanded());

    // A new file name reaches the project item at the next flush.
    doc_set_file_name(doc, "/projects/kitchen.kvo", nullptr);
    flush();
    EXPECT_EQ(project()->text(0).toStdString(), "Project (kitchen.kvo)");
}

TEST_F(ProjectTreeTest, ProjectItemCutsALongFileNameAtAWholeCharacter) {
    // 259 ASCII bytes, then a two-byte character that would end past 260.
    std::string name(259, 'a');
    name += "\xC3\xA9.kvo";
    doc_set_file_name(doc, ("/p/" + name).c_str(), nullptr);
    open();
    EXPECT_EQ(project()->text(0).toStdString(), "Project (" + std::string(259, 'a') + ")");
}

TEST_F(ProjectTreeTest, GroupsAndPartsNestSortedAndFollowLayersAndNames) {
    const int cabinet = add_group("Cabinet");
    const int side = add_part("side", cabinet, 2);
    add_part("Door", cabinet, 3);
    const int plinth = add_part("Plinth");
    open();

    EXPECT_EQ(children(project()), (Strings{"Cabinet", "Plinth"}));
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Door", "side"}));
    // Laid out under the open project item, not only held by it.
    EXPECT_FALSE(tree->visualItemRect(item_of_part(plinth)).isEmpty());
    EXPECT_EQ(item_of_part(plinth)->parent(), project());

    // A hidden layer removes its parts; shown again, they come back in place.
    doc_layer_set_visible(doc, 3, 0);
    doc_layer_parts_changed(doc, 3);
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"side"}));
    doc_layer_set_visible(doc, 3, 1);
    doc_layer_parts_changed(doc, 3);
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Door", "side"}));
    // The same through the switch of the quick layer selection.
    doc_layer_set_visible_callback(doc, 3, 0);
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"side"}));
    doc_layer_set_visible_callback(doc, 3, 1);
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Door", "side"}));

    // A renamed part moves to its sorted place at the next flush.
    rename(side, "Back");
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Door", "side"}));
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Back", "Door"}));

    // All five masks 0: the name is read again as well.
    doc_part_set_name(doc, side, "Zocle");
    doc_part_update_and_notify(doc, side, 0, 0, 0, 0, 0, 0, 1);
    flush();
    EXPECT_EQ(children(item_of_group(cabinet)), (Strings{"Door", "Zocle"}));
}

TEST_F(ProjectTreeTest, EqualTextsKeepTheOrderOfTheirKeys) {
    // Made with the higher id first, so insertion order alone would differ.
    const int a = add_part("Shelf");
    const int b = add_part("Shelf");
    doc_part_set_id(doc, a, 900);
    doc_part_set_id(doc, b, 7);
    add_part("shelf");
    open();
    ASSERT_EQ(project()->childCount(), 3);
    std::vector<uint32_t> keys;
    for (int k = 0; k < 3; ++k) keys.push_back(CGroupTreeCtrl::node_of(project()->child(k))->key);
    // Case is ignored: the three texts are equal, ordered by key.
    EXPECT_EQ(keys, (std::vector<uint32_t>{7, 103, 900}));
}

TEST_F(ProjectTreeTest, GroupMovedUnderAnotherTakesItsSubtreeAlongSorted) {
    const int a = add_group("A drawers");
    const int b = add_group("B tall");
    add_part("Front", a);
    add_part("Bottom", a);
    add_part("Side", b);
    open();
    EXPECT_EQ(children(project()), (Strings{"A drawers", "B tall"}));

    const int ga = doc_group_index_by_key(*doc, a);
    doc_group_set_parent_key(doc, ga, b);
    doc_group_changed(doc, ga, 0, 0x2, 0, 0, 0);
    flush();
    EXPECT_EQ(children(project()), (Strings{"B tall"}));
    EXPECT_EQ(children(item_of_group(b)), (Strings{"A drawers", "Side"}));
    EXPECT_EQ(children(item_of_group(a)), (Strings{"Bottom", "Front"}));
}

TEST_F(ProjectTreeTest, GroupsTickWhenAllTheirPartsAreSelected) {
    const int outer = add_group("Outer");
    const int inner = add_group("Inner", outer);
    const int p1 = add_part("P1", inner);
    const int p2 = add_part("P2", inner);
    add_part("Loose");
    open();
    EXPECT_FALSE(project()->data(0, Qt::CheckStateRole).isValid()) << "no boxes outside picking";

    IntList both{};
    array_int_append(p1, &both);
    array_int_append(p2, &both);
    pick_select_list(doc, &both, 0);
    array_free(&both);
    EXPECT_EQ(tree->selection_mode(), 4);
    flush();
    EXPECT_EQ(item_of_part(p1)->checkState(0), Qt::Checked);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(inner)), kTreeStateTicked);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(outer)), kTreeStateTicked);
    EXPECT_EQ(CGroupTreeCtrl::state_image(project()), kTreeStateEmpty);  // "Loose" is not

    pick_deselect_one(doc, p2);
    flush();
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_part(p2)), kTreeStateEmpty);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(inner)), kTreeStateEmpty);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(outer)), kTreeStateEmpty);
    EXPECT_EQ(item_of_group(outer)->checkState(0), Qt::Unchecked);
}

TEST_F(ProjectTreeTest, ClicksWhilePickingPostTheItemsParts) {
    const int outer = add_group("Outer");
    const int inner = add_group("Inner", outer);
    const int p1 = add_part("P1", outer);
    const int p2 = add_part("P2", inner);
    const int p3 = add_part("P3");
    open();
    item_of_group(outer)->setExpanded(true);
    pick_select_one(doc, p1);
    pick_select_one(doc, p2);
    flush();
    ASSERT_EQ(tree->selection_mode(), 4);

    click(item_of_group(outer));
    click(item_of_part(p3));
    click(project());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, 4);
    EXPECT_EQ(events[0].parts, (std::vector<int>{p1, p2}));  // direct members, then the subgroup's
    EXPECT_EQ(events[0].was_ticked, 1);
    EXPECT_EQ(events[1].parts, (std::vector<int>{p3}));
    EXPECT_EQ(events[1].was_ticked, 0);
    EXPECT_EQ(events[2].parts, (std::vector<int>{p1, p2, p3}));

    // Groups are picked: only group items answer, with the group's number.
    events.clear();
    tree->set_selection_mode(5);
    click(item_of_part(p3));
    click(item_of_group(inner));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, 6);
    EXPECT_EQ(events[0].parts, (std::vector<int>{doc_group_index_by_key(*doc, inner)}));

    // A disabled box takes no click.
    events.clear();
    tree->set_state_image(item_of_group(inner), kTreeStateDisabled);
    click(item_of_group(inner));
    tree->toggle_item(item_of_group(inner));
    EXPECT_TRUE(events.empty());
}

TEST_F(ProjectTreeTest, NewDocumentEmptiesAtOnceAndRebuildsAtTheNextFlush) {
    add_part("Board");
    open();
    ASSERT_EQ(project()->childCount(), 1);
    doc_changed(doc, 0, 0, 0, kDocNewContents, 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->rebuild_pending());
    flush();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(children(project()), (Strings{"Board"}));
}

TEST_F(ProjectTreeTest, PartIdsEqualToGroupKeysKeepNodesOfTheirOwnThroughRebuilds) {
    // A rebuild links all its nodes at once: part and group nodes of the same
    // number must each still be found, and a repeated id shows its first part.
    const int g1 = add_group("Cabinet A");
    const int g2 = add_group("Cabinet B");
    const int a = add_part("Door", g2);
    const int b = add_part("Side", g1);
    const int c = add_part("Copy");
    doc_part_set_id(doc, a, g1);
    doc_part_set_id(doc, b, g2);
    doc_part_set_id(doc, c, g1);
    open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first build" : "F5");
        EXPECT_EQ(children(project()), (Strings{"Cabinet A", "Cabinet B"}));
        EXPECT_EQ(children(item_of_group(g1)), (Strings{"Side"}));
        EXPECT_EQ(children(item_of_group(g2)), (Strings{"Door"}));
        ASSERT_NE(item_of_part(a), nullptr);
        EXPECT_EQ(item_of_part(a)->text(0).toStdString(), "Door");
        ASSERT_NE(item_of_part(b), nullptr);
        EXPECT_EQ(item_of_part(b)->text(0).toStdString(), "Side");
        QTest::keyClick(tree.get(), Qt::Key_F5);
    }
    // Announcements still reach the nodes.
    rename(b, "Back");
    flush();
    EXPECT_EQ(children(item_of_group(g1)), (Strings{"Back"}));
}

TEST_F(ProjectTreeTest, RebuildNestsGroupsAndLeavesOutGroupsOnAParentLoop) {
    // Made in an order unlike the sorted one, three levels deep.
    const int top = add_group("tall unit");
    const int mid = add_group("Drawers", top);
    const int low = add_group("box", mid);
    const int self = add_group("Own parent");
    doc_group_set_parent_key(doc, doc_group_index_by_key(*doc, self), self);
    const int b = add_group("B loop");
    const int c = add_group("C loop", b);
    doc_group_set_parent_key(doc, doc_group_index_by_key(*doc, b), c);
    const int d = add_group("D under the loop", c);
    add_part("Side", low);
    add_part("back", low);
    add_part("Front", mid);
    add_part("Shelf", top);
    const int in_loop = add_part("Lost", c);
    const int below_loop = add_part("Lost too", d);
    add_part("Orphan", 9999);  // its group key names no group
    add_part("Plinth", self);
    open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first build" : "F5");
        EXPECT_EQ(children(project()), (Strings{"Orphan", "Own parent", "tall unit"}));
        EXPECT_EQ(children(item_of_group(top)), (Strings{"Drawers", "Shelf"}));
        EXPECT_EQ(children(item_of_group(mid)), (Strings{"box", "Front"}));
        EXPECT_EQ(children(item_of_group(low)), (Strings{"back", "Side"}));
        EXPECT_EQ(children(item_of_group(self)), (Strings{"Plinth"}));
        for (const int key : {b, c, d}) EXPECT_EQ(item_of_group(key), nullptr) << key;
        EXPECT_EQ(item_of_part(in_loop), nullptr);
        EXPECT_EQ(item_of_part(below_loop), nullptr);
        QTest::keyClick(tree.get(), Qt::Key_F5);
    }
    // Breaking the loop brings its groups and parts in at the next flush.
    const int gb = doc_group_index_by_key(*doc, b);
    doc_group_set_parent_key(doc, gb, 0);
    doc_group_changed(doc, gb, 0, 0x2, 0, 0, 0);
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(children(project()), (Strings{"B loop", "Orphan", "Own parent", "tall unit"}));
    EXPECT_EQ(children(item_of_group(c)), (Strings{"D under the loop", "Lost"}));
    EXPECT_EQ(children(item_of_group(d)), (Strings{"Lost too"}));
}

TEST_F(ProjectTreeTest, RebuildWhilePickingCountsTheTicksItShows) {
    const int outer = add_group("Outer");
    const int inner = add_group("Inner", outer);
    const int p1 = add_part("P1", inner);
    const int p2 = add_part("P2", inner);
    const int p3 = add_part("P3", outer);
    add_part("Loose");
    IntList picked{};
    for (const int p : {p1, p2, p3}) array_int_append(p, &picked);
    pick_select_list(doc, &picked, 0);
    array_free(&picked);
    open();
    ASSERT_EQ(tree->selection_mode(), 4);
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(item_of_part(p1)->checkState(0), Qt::Checked);
    EXPECT_EQ(item_of_group(inner)->checkState(0), Qt::Checked);
    EXPECT_EQ(item_of_group(outer)->checkState(0), Qt::Checked);
    EXPECT_EQ(project()->checkState(0), Qt::Unchecked);  // "Loose" is not

    // The counts the rebuild left are the ones later changes start from.
    pick_deselect_one(doc, p1);
    flush();
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(inner)), kTreeStateEmpty);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(outer)), kTreeStateEmpty);
    IntList again{};
    array_int_append(p1, &again);
    pick_select_list(doc, &again, 0);
    array_free(&again);
    flush();
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(inner)), kTreeStateTicked);
    EXPECT_EQ(CGroupTreeCtrl::state_image(item_of_group(outer)), kTreeStateTicked);
    EXPECT_EQ(CGroupTreeCtrl::state_image(project()), kTreeStateEmpty);
}

TEST_F(ProjectTreeTest, F5RebuildsFromTheDocument) {
    const int p = add_part("Old");
    open();
    doc_part_set_name(doc, p, "New");  // not announced
    flush();
    EXPECT_EQ(children(project()), (Strings{"Old"}));
    QTest::keyClick(tree.get(), Qt::Key_F5);
    EXPECT_EQ(children(project()), (Strings{"New"}));
}

class ProjectTreeCommands : public ProjectTreeTest {
protected:
    FakeFrame frame;
    int last_command() const { return ui2_command_history_at(ui2_command_history_index()); }
};

TEST_F(ProjectTreeCommands, DoubleClicksRunCommandsAndNeverExpand) {
    const int g = add_group("Cabinet");
    const int p = add_part("Side", g);
    open();
    QTreeWidgetItem* group = item_of_group(g);
    ASSERT_FALSE(group->isExpanded());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
    EXPECT_FALSE(group->isExpanded());

    const int count = ui2_command_history_count();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                       tree->visualItemRect(project()).center());
    EXPECT_EQ(ui2_command_history_count(), count + 1);
    EXPECT_EQ(last_command(), 41607);
    EXPECT_TRUE(project()->isExpanded());

    group->setExpanded(true);
    tree->item_double_clicked(item_of_part(p));
    EXPECT_EQ(last_command(), kCmdOpenPart);
    EXPECT_TRUE(group->isExpanded());

    // A part whose layer may not be changed runs nothing.
    doc->layers.flags.changeable[1] = '0';
    const int before = ui2_command_history_count();
    tree->item_double_clicked(item_of_part(p));
    EXPECT_EQ(ui2_command_history_count(), before);
}

TEST_F(ProjectTreeCommands, LabelEditsAreHandedOnAndEndWithTheDocumentsName) {
    const int p = add_part("Side");
    open();
    QTreeWidgetItem* item = item_of_part(p);
    tree->setCurrentItem(item);

    // Free editing off: no editor, the command hears of it.
    QTest::keyClick(tree.get(), Qt::Key_F2);
    EXPECT_EQ(last_command(), 43465);
    EXPECT_EQ(tree->findChild<QLineEdit*>(), nullptr);

    // Free editing on: the edit runs, but the name stays the Document's.
    tree->set_free_label_editing(1);
    tree->editItem(item);
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    flush();
    EXPECT_EQ(item->text(0).toStdString(), "Side");
}

}  // namespace KV_FILE_ID
