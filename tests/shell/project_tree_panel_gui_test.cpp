// The project tree panel on the started program with the sample kitchen:
// the viewer menu's check item shows it on the left with one group per
// cabinet and the boards under them; it follows the Document at the next
// paint, and closing it clears the check.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTreeWidgetItem>

#include <string>
#include <vector>

#include "dialogs/project_tree.h"
#include "dialogs/transparent_static.h"
#include "model/document.h"
#include "model/layers.h"
#include "shell/cmd_ui_updater.h"
#include "shell/viewer_menu.h"
#include "started_app.h"

namespace KV_FILE_ID {
using namespace kvtest;

class SampleTree : public StartedApp {
protected:
    std::vector<std::string> command_line() const override {
        return {std::string(KV_SOURCE_DIR) + "/examples/sample.kvo"};
    }
    QAction* tree_item() const {
        for (QAction* top : frame_->menuBar()->actions())
            if (top->menu())
                for (QAction* a : top->menu()->actions())
                    if (ui2_action_command(a) == kProjectTreeItem) return a;
        return nullptr;
    }
    static void flush() {
        for (int k = 0; k < 3; ++k) QCoreApplication::processEvents();
    }
    static std::vector<std::string> texts(const QTreeWidgetItem* item) {
        std::vector<std::string> out;
        for (int k = 0; item && k < item->childCount(); ++k)
            out.push_back(item->child(k)->text(0).toStdString());
        return out;
    }
    // Every part item's text anywhere under the item.
    static int count_text(const QTreeWidgetItem* item, const std::string& text) {
        int n = item->text(0).toStdString() == text ? 1 : 0;
        for (int k = 0; k < item->childCount(); ++k) n += count_text(item->child(k), text);
        return n;
    }
};

using Strings = std::vector<std::string>;

TEST_F(SampleTree, MenuItemShowsTheKitchenAndTheTreeFollowsTheFrontsLayer) {
    CGroupTreeDialog* bar = frame_->tree_bar();
    ASSERT_NE(bar, nullptr);
    QAction* item = tree_item();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "Project Tree");
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(bar->isVisible());

    item->trigger();
    flush();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(frame_->dockWidgetArea(bar), Qt::LeftDockWidgetArea);
    EXPECT_EQ(bar->caption()->text().toStdString(), "TREE");
    EXPECT_TRUE(bar->caption()->font().bold());

    CGroupTreeCtrl* tree = bar->tree();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* project = tree->project_item();
    EXPECT_EQ(project->text(0).toStdString(), "Project (sample.kvo)");
    EXPECT_EQ(texts(project), (Strings{"Base cabinet 1", "Base cabinet 2", "Base cabinet 3",
                                       "Plinth", "Wall cabinet 1", "Wall cabinet 2", "Worktop"}));
    EXPECT_EQ(texts(project->child(0)), (Strings{"Back", "Bottom", "Door", "Side", "Side"}));
    EXPECT_EQ(texts(project->child(4)), (Strings{"Bottom", "Door", "Side", "Side", "Top"}));
    EXPECT_EQ(count_text(project, "Door"), 5);

    // The fronts layer hidden through the model: the doors are gone at the
    // next paint.
    doc_layer_set_visible(&theDocument, 3, 0);
    doc_layer_parts_changed(&theDocument, 3);
    flush();
    EXPECT_EQ(count_text(tree->project_item(), "Door"), 0);
    EXPECT_EQ(texts(tree->project_item()->child(0)), (Strings{"Back", "Bottom", "Side", "Side"}));

    // Closing hides the panel (kept, emptied) and clears the check.
    bar->close();
    flush();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(frame_->tree_bar(), bar);

    // Shown again: rebuilt from the Document as it is now.
    item->trigger();
    flush();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(count_text(tree->project_item(), "Door"), 0);
    EXPECT_EQ(count_text(tree->project_item(), "Side"), 10);
}

}  // namespace KV_FILE_ID
