// The plot pen dialog as the user edits the pens: the list's columns, the
// highlighted current pen, widths typed in place, colours from the colour
// dialog, and what OK and Cancel leave in the Document's pen tables.
#include "plot/pen_dialog.h"

#include <gtest/gtest.h>

#include <QColorDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include <cstring>

#include "model/document.h"
#include "model/pens.h"
#include "platform/message_box.h"
#include "tests/dialogs/dialog_driver.h"
#include "tests/support/fake_view.h"
#include "tests/support/test_document.h"
#include "views/view_registry.h"

namespace KV_FILE_ID {
using namespace kvtest;

// The constructor lets message boxes really show while the dialog runs and registers the fake
// frame's view, whose redraw count one test reads. The destructor undoes both in reverse order and
// leaves message boxes scripted again.
class PenDialog : public ::testing::Test {
protected:
    PenDialog() {
        platform_message_box_set_scripted(false);
        view_register_window(&frame.view);
    }
    ~PenDialog() override {
        view_unregister_window(&frame.view);
        platform_message_box_set_scripted(true);
    }

    // Types a width into the row's width cell through its in-place editor.
    static void type_width(CStift2Dialog* d, int row, const char* typed) {
        // The click opens the in-place editor. Processing events lets it appear before findChild
        // looks for the list's first QLineEdit child, and Return commits the typed text.
        d->cell_clicked(row, CStift2Dialog::kWidth);
        QApplication::processEvents();
        auto* editor = d->list()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    // Picks a colour in the row's column through the colour dialog.
    static void pick_colour(CStift2Dialog* d, int row, int column, QColor colour) {
        // The colour dialog blocks inside cell_clicked, so the timer must be set before the click.
        // It fires 20 ms later inside the dialog's event loop, sets the colour on the visible
        // QColorDialog and accepts it.
        QTimer::singleShot(20, [colour] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* c = qobject_cast<QColorDialog*>(w); c && c->isVisible()) {
                    c->setCurrentColor(colour);
                    c->accept();
                }
        });
        d->cell_clicked(row, column);
    }

    StartedDocument doc;
    FakeFrame frame;
};

TEST_F(PenDialog, ColumnsShowThePenNumberFirstAndTheCurrentPenHighlighted) {
    int chosen = 0;
    when_open<CStift2Dialog>(
        [](CStift2Dialog* d) {
            QHeaderView* h = d->list()->horizontalHeader();
            // logicalIndex maps a visual position to a column, so the pen number is shown first
            // and the width fourth.
            EXPECT_EQ(h->logicalIndex(0), CStift2Dialog::kPenNumber);
            EXPECT_EQ(h->logicalIndex(3), CStift2Dialog::kWidth);
            EXPECT_EQ(d->list()->rowCount(), 20);
            EXPECT_EQ(d->list()->item(4, CStift2Dialog::kPenNumber)->text(), "5");
            d->list()->clearFocus();
            const QColor highlight =
                d->list()->palette().color(QPalette::Active, QPalette::Highlight);
            // The dialog opens with current pen 3 (the last run argument), so row 2 is
            // highlighted. Clicking row 4 moves the highlight to pen 5.
            EXPECT_EQ(d->list()->item(2, CStift2Dialog::kPenNumber)->background().color(),
                      highlight);
            EXPECT_NE(d->list()->item(4, CStift2Dialog::kPenNumber)->background().color(),
                      highlight);
            d->cell_clicked(4, CStift2Dialog::kPenNumber);
            EXPECT_EQ(d->list()->item(4, CStift2Dialog::kPenNumber)->background().color(),
                      highlight);
            EXPECT_NE(d->list()->item(2, CStift2Dialog::kPenNumber)->background().color(),
                      highlight);
        },
        "ok");
    // OK returns 1 and reports the pen last clicked, here 5.
    EXPECT_EQ(dlg_pen_dialog_run(doc.d, 0, 3, &chosen), 1);
    EXPECT_EQ(chosen, 5);
}

TEST_F(PenDialog, CancelRestoresEveryPenExactly) {
    const PenTable before = doc->pens;
    int chosen = 0;
    when_open<CStift2Dialog>(
        [](CStift2Dialog* d) {
            // Uses a comma decimal, then the last of the 20 rows, and changes both colour kinds,
            // so Cancel must undo edits in every column.
            type_width(d, 0, "0,7");
            type_width(d, 19, "2.25");
            pick_colour(d, 3, CStift2Dialog::kPlotterColour, QColor(10, 200, 30));
            pick_colour(d, 7, CStift2Dialog::kScreenColour, QColor(250, 0, 99));
        },
        "cancel");
    EXPECT_EQ(dlg_pen_dialog_run(doc.d, 0, 1, &chosen), 2);
    // memcmp checks every byte of the pen table, not just the fields that were edited.
    EXPECT_EQ(std::memcmp(&doc->pens, &before, sizeof before), 0);
}

TEST_F(PenDialog, TypedWidthsAndPickedColoursStayAfterOk) {
    struct Case {
        const char* typed;
        double width;
    };
    // A comma, a point and a leading space must all read as a number. Row 1 is pen 2, whose width
    // is reset to 9 before each case so a value left over from an earlier case cannot pass.
    const Case cases[] = {{"0,35", 0.35}, {"0.35", 0.35}, {" 1.5", 1.5}};
    for (const Case& c : cases) {
        doc_set_pen_width(doc.d, 2, 9);
        int chosen = 0;
        when_open<CStift2Dialog>([&c](CStift2Dialog* d) { type_width(d, 1, c.typed); }, "ok");
        EXPECT_EQ(dlg_pen_dialog_run(doc.d, 0, 1, &chosen), 1);
        EXPECT_DOUBLE_EQ(doc_pen_width(*doc, 2), c.width) << c.typed;
    }

    // The colour dialog offers the pen's colour among its custom colours.
    double r = 0, g = 0, b = 0;
    // Pen 4's old colour is read before the edit so that it can be looked for among the colour
    // dialog's custom colours afterwards.
    doc_pen_colour(*doc, 4, 2, &r, &g, &b);
    const QColor old_colour = QColor::fromRgbF(float(r), float(g), float(b));
    int chosen = 0;
    const int redraws = frame.view.redraws;
    when_open<CStift2Dialog>(
        [](CStift2Dialog* d) {
            pick_colour(d, 3, CStift2Dialog::kPlotterColour, QColor(255, 0, 0));
        },
        "ok");
    EXPECT_EQ(dlg_pen_dialog_run(doc.d, 0, 1, &chosen), 1);
    // Clicking row 3 also makes pen 4 the current pen, so OK reports 4.
    EXPECT_EQ(chosen, 4);
    doc_pen_colour(*doc, 4, 2, &r, &g, &b);  // the plotter colour in use
    // The picked QColor(255, 0, 0) is read back on a 0 to 1 scale as r = 1 and g = 0.
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0);
    EXPECT_GT(frame.view.redraws, redraws);
    bool offered = false;
    for (int i = 0; i < 16; ++i)
        offered = offered || QColorDialog::customColor(i).rgb() == old_colour.rgb();
    EXPECT_TRUE(offered);
}

TEST_F(PenDialog, OkWithoutAChangeLeavesThePenTablesUntouched) {
    // An edited plotter colour not yet in use stays unused after an OK
    // that changed nothing.
    doc_set_pen_colour(doc.d, 5, 2, 0.5, 0.5, 0.5);
    const PenTable before = doc->pens;
    int chosen = 0;
    when_open<CStift2Dialog>([](CStift2Dialog*) {}, "ok");
    // Nothing is clicked, so the chosen pen stays 2, the current pen passed in.
    EXPECT_EQ(dlg_pen_dialog_run(doc.d, 0, 2, &chosen), 1);
    EXPECT_EQ(chosen, 2);
    EXPECT_EQ(std::memcmp(&doc->pens, &before, sizeof before), 0);
}

}  // namespace KV_FILE_ID
