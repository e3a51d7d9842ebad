// The viewport properties dialog shown: the switches reach the viewports
// while it is open, the Edges/Shaded pair that never both go off, "all
// details", the scale field (a perspective view's factor), the layer
// settings through the quick layer selection and the mouse shortcuts.
#include "plot/viewport_properties_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

#include "dialogs/quick_layer_selection.h"
#include "foundation/grow_array.h"
#include "platform/message_box.h"
#include "plot/plot_sheets.h"
#include "tests/plot/plot_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

constexpr int kEdges = 43186, kShaded = 43184, kSolid = 42562, kInvisible = 42576,
              kMaterials = 43185, kShadow = 43187, kAllDetails = 43188, kHatching = 43427,
              kIslands = 43428;

template <class T>
void when_shown(std::function<void(T*)> act, int tries = 200) {
    QTimer::singleShot(20, [act, tries] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<T*>(w);
            if (dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
        }
        if (tries > 0) when_shown<T>(act, tries - 1);
    });
}

class ViewportDialog : public ::testing::Test {
protected:
    ViewportDialog() {
        platform_message_box_set_scripted(false);
        a = f.add(1);
        b = f.add(1);
        plot_viewport_set_flags(f.d, 1, a, 0x4 | 0x40);
        plot_viewport_set_flags(f.d, 1, b, 0x100);
        plot_viewport_set_scale(f.d, 1, a, 0.1);
    }
    ~ViewportDialog() override {
        platform_message_box_set_scripted(true);
        array_pair_free(&pairs);
    }
    // Runs the dialog over viewports `cols` of sheet 1; `act` works on it
    // while it is open, then OK is pressed unless `act` ended it.
    int run(std::vector<int> cols, int factor, double scale, int kind,
            std::function<void(CPlotSectionProp*)> act) {
        pairs.count = 0;
        for (int c : cols) array_int_pair_append(1, c, &pairs);
        when_shown<CPlotSectionProp>([act](CPlotSectionProp* dlg) {
            act(dlg);
            if (dlg->in_modal_loop()) dlg->findChild<QPushButton*>("ok")->click();
        });
        CPlotSectionProp dialog(f.d, nullptr, &pairs, factor, scale,
                                plot_viewport_flags(*f.d, 1, cols[0]), kind);
        return dialog.DoModal();
    }
    int flags(int col) const { return plot_viewport_flags(*f.d, 1, col); }
    PlotFixture f;
    int a = 0, b = 0;
    IntPairTable pairs{};
};

TEST_F(ViewportDialog, EverySwitchReachesTheListedViewportsAtOnce) {
    struct Case {
        int id;
        int bit;
    };
    const Case cases[] = {{kSolid, 0x40},   {kInvisible, 0x80},  {kMaterials, 0x10000},
                          {kShadow, 0x200}, {kHatching, 0x2000}, {kIslands, 0x4000},
                          {kShaded, 0x100}};
    plot_viewport_set_flags(f.d, 1, a, 0x4 | 0x40 | 0x2000 | 0x100);
    run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            const bool was = (flags(a) & c.bit) != 0;
            ASSERT_TRUE(dlg->box(c.id)->isEnabled());
            dlg->box(c.id)->click();
            EXPECT_EQ((flags(a) & c.bit) != 0, !was);
            EXPECT_EQ(dlg->box(c.id)->isChecked(), !was);
            EXPECT_EQ(flags(b), 0x100);  // not listed
            dlg->box(c.id)->click();
            EXPECT_EQ((flags(a) & c.bit) != 0, was);
        }
    });
    EXPECT_EQ(flags(a), 0x4 | 0x40 | 0x2000 | 0x100);
}

TEST_F(ViewportDialog, EdgesAndShadedNeverBothOff) {
    run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        EXPECT_FALSE(dlg->box(kShaded)->isChecked());
        EXPECT_TRUE(dlg->box(kInvisible)->isEnabled());  // Solid is on
        EXPECT_FALSE(dlg->box(kIslands)->isEnabled());
        dlg->box(kEdges)->click();
        EXPECT_TRUE(dlg->box(kEdges)->isChecked());
        EXPECT_EQ(flags(a) & 0x4, 0x4);
        dlg->box(kShaded)->click();  // on
        dlg->box(kEdges)->click();   // now it may go
        EXPECT_FALSE(dlg->box(kEdges)->isChecked());
        EXPECT_FALSE(dlg->box(kSolid)->isEnabled());
        EXPECT_FALSE(dlg->box(kInvisible)->isEnabled());
        dlg->box(kShaded)->click();  // the last one stays
        EXPECT_TRUE(dlg->box(kShaded)->isChecked());
        EXPECT_EQ(flags(a) & (0x4 | 0x100), 0x100);
        dlg->box(kHatching)->click();
        EXPECT_TRUE(dlg->box(kIslands)->isEnabled());
    });
    EXPECT_EQ(flags(a), 0x40 | 0x100 | 0x2000);
    EXPECT_EQ(flags(b), 0x100);  // not listed
}

TEST_F(ViewportDialog, StartStatesFollowTheFlagsAndKind) {
    plot_viewport_set_flags(f.d, 1, a, 0x4 | 0x2000);
    run({a}, 0, 0.1, -4, [](CPlotSectionProp* dlg) {
        EXPECT_FALSE(dlg->box(kSolid)->isEnabled());  // a section view
        EXPECT_FALSE(dlg->box(kInvisible)->isEnabled());
        EXPECT_TRUE(dlg->box(kIslands)->isEnabled());
        EXPECT_TRUE(dlg->box(kHatching)->isChecked());
        EXPECT_FALSE(dlg->box(kAllDetails)->isChecked());
        EXPECT_EQ(dlg->windowTitle().toStdString(), "Detail");
        // Ticking Edges again keeps Solid off for a section view.
        dlg->box(kShaded)->click();
        dlg->box(kEdges)->click();
        dlg->box(kEdges)->click();
        EXPECT_FALSE(dlg->box(kSolid)->isEnabled());
    });
}

TEST_F(ViewportDialog, AllDetailsReachesEveryViewportOfTheSheet) {
    const int c = f.add(2);
    plot_viewport_set_flags(f.d, 1, c, 0x100 | 0x200);
    run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        dlg->box(kAllDetails)->click();  // copies the first viewport's flags
        EXPECT_EQ(flags(b), 0x4 | 0x40);
        EXPECT_EQ(flags(c), 0x4 | 0x40);
        dlg->box(kHatching)->click();
        EXPECT_EQ(flags(c), 0x4 | 0x40 | 0x2000);
        dlg->box(kAllDetails)->click();  // clearing it copies nothing back
        dlg->box(kShadow)->click();
        EXPECT_EQ(flags(c), 0x4 | 0x40 | 0x2000);
    });
    EXPECT_EQ(flags(a), 0x4 | 0x40 | 0x2000 | 0x200);
    EXPECT_EQ(flags(b), 0x4 | 0x40 | 0x2000);
}

TEST_F(ViewportDialog, ScaleFieldAndThePerspectiveFactor) {
    plot_viewport_set_kind(f.d, 1, b, 6);
    plot_viewport_set_scale(f.d, 1, b, 0.25);
    std::string label, shown;
    double while_open = 0;
    run({b}, 1, 4.0, 6, [&](CPlotSectionProp* dlg) {
        label = dlg->scale_label()->text().toStdString();
        shown = dlg->scale_edit()->text().toStdString();
        dlg->scale_edit()->setText("0.5");
        while_open = plot_viewport_scale(*f.d, 1, b);
    });
    EXPECT_EQ(label, "Scaling factor");
    EXPECT_EQ(shown.rfind("4", 0), 0u) << shown;
    EXPECT_DOUBLE_EQ(while_open, 2.0);
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, b), 2.0);

    // Below the tolerance: nothing changes; unreadable: the initial scale.
    run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        EXPECT_EQ(dlg->scale_label()->text().toStdString(), "Scale 1:");
        dlg->scale_edit()->setText("0.0000001");
        EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, a), 0.1);
        dlg->scale_edit()->setText("20");
        EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, a), 20.0);
        dlg->scale_edit()->setText("x?");
        EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, a), 0.1);
        dlg->scale_edit()->setText("0.1");
    });
    EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, a), 0.1);
}

// Typed key by key, a scale the sheet cannot show leaves the viewport at its
// first scale: not at one typed before it, nor at one on the way to it
// ("1e3" of "1e300", a viewport a few millimetres wide).
TEST_F(ViewportDialog, ATypedScaleTheSheetCannotShowLeavesTheFirstScale) {
    struct Step {
        const char* typed;
        double scale;
    };
    const Step steps[] = {
        {"0.001", 0.001},  // the smallest scale: magnified a hundredfold
        {"0.0001", 0.1},  {"1e3", 1000.0}, {"1e300", 0.1}, {"0.0011", 0.0011}, {"0.00001", 0.1},
    };
    run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        for (const Step& s : steps) {
            dlg->scale_edit()->setFocus();
            dlg->scale_edit()->selectAll();
            QTest::keyClicks(dlg->scale_edit(), s.typed);
            EXPECT_DOUBLE_EQ(plot_viewport_scale(*f.d, 1, a), s.scale) << s.typed;
        }
        dlg->findChild<QPushButton*>("cancel")->click();
    });
}

// A scale that is no number, or one that is zero, negative, too small or
// too large for the sheet, is refused at OK with a message naming the field
// and the range: the dialog stays open, and a number out of range never
// reaches the viewport.
TEST_F(ViewportDialog, BadScalesAreRefusedAtOk) {
    platform_message_box_set_scripted(true);
    const std::string scale = "Scale: please enter a number from 0.001 to 1000000.";
    const std::string factor = "Scaling factor: please enter a number from 0.001 to 1000000.";
    for (int is_factor : {0, 1}) {
        for (const char* value : {"abc", "-5", "0", "99999999", "0.0001", "1e300"}) {
            SCOPED_TRACE(std::string(is_factor ? "factor" : "scale") + " = \"" + value + "\"");
            platform_message_box_clear_shown();
            bool stayed_open = false;
            double while_open = 0;
            const int code = run({a}, is_factor, 0.1, 1, [&](CPlotSectionProp* dlg) {
                dlg->scale_edit()->setText("20");
                dlg->scale_edit()->setText(value);
                while_open = plot_viewport_scale(*f.d, 1, a);
                dlg->findChild<QPushButton*>("ok")->click();
                stayed_open = dlg->isVisible();
                dlg->findChild<QPushButton*>("cancel")->click();
            });
            EXPECT_EQ(code, 2);
            EXPECT_TRUE(stayed_open);
            // Text and a number out of range fall back to the initial
            // scale; zero or less changes nothing.
            const bool nothing = std::string(value) == "-5" || std::string(value) == "0";
            EXPECT_DOUBLE_EQ(while_open, nothing ? 20.0 : 0.1);
            ASSERT_EQ(platform_message_box_shown().size(), 1u);
            EXPECT_EQ(platform_message_box_shown()[0].text, is_factor ? factor : scale);
        }
    }
    platform_message_box_set_scripted(false);
}

TEST_F(ViewportDialog, LayerSettingsAnswerMixedForTwoViewports) {
    plot_viewport_set_layer_visible(f.d, 1, a, 5, 1);
    plot_viewport_set_layer_visible(f.d, 1, b, 5, 0);
    plot_viewport_set_layer_visible(f.d, 1, a, 6, 0);
    plot_viewport_set_layer_visible(f.d, 1, b, 6, 0);
    int five = -1, six = -1, seven = -1;
    run({a, b}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
        when_shown<QuickLayerSelectionDlg>([&](QuickLayerSelectionDlg* quick) {
            five = quick->state_of(5);
            six = quick->state_of(6);
            seven = quick->state_of(7);
            EXPECT_EQ(quick->list()->rowCount(), 256);
            quick->findChild<QPushButton*>("ok")->click();
        });
        dlg->layer_button()->click();
    });
    EXPECT_EQ(five, 2);
    EXPECT_EQ(six, 0);
    EXPECT_EQ(seven, 1);
}

TEST_F(ViewportDialog, MiddleButtonIsOkAndRightButtonCancelKeepingChanges) {
    struct Case {
        Qt::MouseButton button;
        int result;
    };
    for (const Case& c : {Case{Qt::MiddleButton, 1}, Case{Qt::RightButton, 2}}) {
        SCOPED_TRACE(c.result);
        plot_viewport_set_flags(f.d, 1, a, 0x4);
        const int result = run({a}, 0, 0.1, 1, [&](CPlotSectionProp* dlg) {
            dlg->box(kShadow)->click();
            QTest::mouseClick(dlg, c.button, Qt::NoModifier, QPoint(2, 2));
        });
        EXPECT_EQ(result, c.result);
        // The dialog keeps no copy: the command that runs it restores on Cancel.
        EXPECT_EQ(flags(a), 0x4 | 0x200);
    }
}

}  // namespace KV_FILE_ID
