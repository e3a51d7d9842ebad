// The thumbnail picker driven as the user drives it: pages of twenty items
// with their names, paging that wraps around, clicks that choose an item or
// do nothing, the red frame that follows the pointer, and the bitmap that
// pads a picture to a width of whole groups of four pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/material_picker.h"
#include "model/material_picker_source.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace KV_FILE_ID {

// A source of `n` items named "Item k"; odd items have a picture of one
// colour, even ones are drawn by the source (and counted).
class FakeSource : public CMiniImage {
public:
    // Fills the inherited item count and name table. The table is allocated with at least one row,
    // so a source of zero items still has a table. snprintf cuts each name to kPickerNameRoom
    // bytes. The one shared picture is a single cell of kPickerCellWidth by kPickerCellHeight, at
    // three bytes per pixel.
    explicit FakeSource(int n) {
        count_ = static_cast<int16_t>(n);
        names_ = static_cast<char(*)[kPickerNameRoom]>(std::calloc(n ? n : 1, kPickerNameRoom));
        for (int k = 0; k < n; ++k) std::snprintf(names_[k], kPickerNameRoom, "Item %d", k);
        pixels_.assign(static_cast<size_t>(kPickerCellWidth) * kPickerCellHeight * 3, 0);
        // The bytes go in blue, green, red order. Each pixel stores 200, 100, 0, and the grid test
        // later reads that pixel back as QColor(0, 100, 200).
        for (size_t k = 0; k < pixels_.size(); k += 3) {
            pixels_[k] = 200;  // blue
            pixels_[k + 1] = 100;
            pixels_[k + 2] = 0;
        }
    }
    // Odd indexes share the one buffer. Even indexes return nullptr, which makes the picker call
    // draw_item instead. With ten items, 0, 2, 4, 6 and 8 go through draw_item and the rest use
    // the picture.
    const uint8_t* item_pixels(int index) override { return index % 2 ? pixels_.data() : nullptr; }
    // The comma expression counts the call in `drawn` and then returns 0.
    int draw_item(void*, int, int, int, int, int) override { return ++drawn, 0; }
    int drawn = 0;

private:
    std::vector<uint8_t> pixels_;
};

// Runs the material picker on the source; `act` runs once its window shows.
int run_picker(CMiniImage* source, std::function<void(CMiniUIWindow*)> act, int* chosen) {
    platform_message_box_set_scripted(false);
    QTimer::singleShot(0, [act] {
        std::function<void()> look;
        look = [act, &look] {
            // The first visible picker window among the top-level widgets gets the action. If no
            // such window is found, `act` never runs, which is why the tests check a `looked`
            // flag.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = dynamic_cast<CMiniUIWindow*>(w); p && p->isVisible()) {
                    act(p);
                    // An action that left it open ends it, so the test cannot hang.
                    QTimer::singleShot(0, p, [p] {
                        // The timer has `p` as its context object, so Qt drops the call if the
                        // window is gone. Calling done(2) only while the loop still runs leaves
                        // windows that the action already closed alone.
                        if (p->in_modal_loop()) p->done(2);
                    });
                    return;
                }
        };
        look();
    });
    CKugelMat picker(0, nullptr);
    picker.set_image_source(source);
    const int rc = picker.DoModal();
    // This is read after the loop ends, so it reflects the last choice. Hovering also sets it, as
    // TheRedFrameFollowsThePointer shows.
    if (chosen) *chosen = picker.selected_index();
    platform_message_box_set_scripted(true);
    return rc;
}

void move_to(QWidget* w, QPoint at) {
    // The move event has no button pressed and is sent synchronously. The grid's hover handling
    // has therefore finished before the caller's next line runs.
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

std::vector<std::string> shown_labels(CMiniUIWindow* p) {
    // Pending events are processed and the grid is repainted first, so the labels match the
    // current page. Only the non-hidden labels among the page's slots are collected, in slot
    // order.
    QApplication::processEvents();
    p->grid()->repaint();
    std::vector<std::string> out;
    for (int s = 0; s < p->items_per_page(); ++s)
        if (!p->grid()->label(s)->isHidden())
            out.push_back(p->grid()->label(s)->text().toStdString());
    return out;
}

TEST(MaterialPicker, PagesOfTwentyWithTheirControls) {
    struct Case {
        int items;
        int pages;
        size_t on_last_page;
    };
    // The page count is items divided by 20, rounded up, and the last page holds the rest. For 45
    // items that gives 3 pages, with 45 − 40 = 5 on the last. Zero items give zero pages, no
    // labels and every paging control disabled.
    for (const Case c : {Case{0, 0, 0}, Case{20, 1, 20}, Case{21, 2, 1}, Case{45, 3, 5}}) {
        SCOPED_TRACE(c.items);
        FakeSource source(c.items);
        bool looked = false;
        run_picker(
            &source,
            [&](CMiniUIWindow* p) {
                looked = true;
                EXPECT_EQ(p->windowTitle().toStdString(), "Pick material");
                EXPECT_EQ(p->items_per_page(), 20);
                EXPECT_EQ(p->page_count(), c.pages);
                // Next, previous, go-to and the spin box are all enabled only when there is more
                // than one page.
                const bool paging = c.pages > 1;
                EXPECT_EQ(p->next_button()->isEnabled(), paging);
                EXPECT_EQ(p->previous_button()->isEnabled(), paging);
                EXPECT_EQ(p->goto_button()->isEnabled(), paging);
                EXPECT_EQ(p->page_spin()->isEnabled(), paging);
                const std::vector<std::string> first = shown_labels(p);
                EXPECT_EQ(first.size(), std::min<size_t>(c.items, 20));
                if (!first.empty()) {
                    EXPECT_EQ(first.front(), "Item 0");
                }
                if (c.pages > 1) {
                    p->previous_page();  // the first wraps to the last
                    // page() counts from zero and the spin box counts from one. The third of three
                    // pages is page 2 with a spin value of 3.
                    EXPECT_EQ(p->page(), c.pages - 1);
                    EXPECT_EQ(p->page_spin()->value(), c.pages);
                    const std::vector<std::string> last = shown_labels(p);
                    EXPECT_EQ(last.size(), c.on_last_page);
                    // The last page starts at item 20 × (pages − 1). With 45 items that is "Item
                    // 40".
                    EXPECT_EQ(last.front(), "Item " + std::to_string(20 * (c.pages - 1)));
                    p->next_page();  // the last wraps to the first
                    EXPECT_EQ(p->page(), 0);
                    EXPECT_EQ(shown_labels(p).size(), 20u);
                }
                p->findChild<QPushButton*>("cancel")->click();
            },
            nullptr);
        EXPECT_TRUE(looked);
    }
}

TEST(MaterialPicker, GotoTakesTheSpinsPage) {
    FakeSource source(45);
    run_picker(
        &source,
        [](CMiniUIWindow* p) {
            // A spin value of 2 stands for page index 1. A value of 99 is clamped by the spin box
            // to its maximum of 3, so go-to lands on index 2.
            p->page_spin()->setValue(2);
            p->goto_button()->click();
            EXPECT_EQ(p->page(), 1);
            p->page_spin()->setValue(99);  // the spin keeps to its range
            p->goto_button()->click();
            EXPECT_EQ(p->page(), 2);
            p->findChild<QPushButton*>("cancel")->click();
        },
        nullptr);
}

TEST(MaterialPicker, ClicksOnItemsChooseClicksElsewhereDoNothing) {
    // With 23 items, the second page shows items 20, 21 and 22 in slots 0 to 2, and slot 4 is
    // empty. A left click on slot 2 therefore closes the picker with code 1 and choice 22. The
    // value −7 only shows that the choice was overwritten.
    FakeSource source(23);
    int chosen = -7;
    const int rc = run_picker(
        &source,
        [](CMiniUIWindow* p) {
            p->next_page();  // 3 items on the second page
            CPickerGrid* grid = p->grid();
            // An empty cell, and the gap between two cells.
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cell_rect(4).center());
            const QRect a = grid->cell_rect(0), b = grid->cell_rect(1);
            // This point sits halfway between cell 0's right edge and cell 1's left edge, at cell
            // 0's vertical centre.
            QTest::mouseClick(grid, Qt::LeftButton, {},
                              QPoint((a.right() + b.left()) / 2, a.center().y()));
            EXPECT_TRUE(p->in_modal_loop());
            // A right click does not close it either.
            QTest::mouseClick(grid, Qt::RightButton, {}, grid->cell_rect(1).center());
            EXPECT_TRUE(p->in_modal_loop());
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cell_rect(2).center());
        },
        &chosen);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(chosen, 22);
}

TEST(MaterialPicker, TheRedFrameFollowsThePointer) {
    FakeSource source(10);
    run_picker(
        &source,
        [](CMiniUIWindow* p) {
            CPickerGrid* grid = p->grid();
            const auto frame_is_red = [grid](int slot) {
                const QImage shot = grid->grab().toImage();
                // The frame is drawn one pixel outside the cell's left and top edges. The check
                // samples the middle of that left column and the middle of that top row.
                const QRect r = grid->cell_rect(slot).adjusted(-1, -1, 0, 0);
                return shot.pixelColor(r.left(), r.center().y()) == QColor(255, 0, 0) &&
                       shot.pixelColor(r.center().x(), r.top()) == QColor(255, 0, 0);
            };
            move_to(grid, grid->cell_rect(0).center());
            EXPECT_EQ(p->selected_index(), 0);
            EXPECT_TRUE(frame_is_red(0));
            EXPECT_FALSE(frame_is_red(1));
            move_to(grid, grid->cell_rect(1).center());
            EXPECT_EQ(p->selected_index(), 1);
            EXPECT_TRUE(frame_is_red(1));
            EXPECT_FALSE(frame_is_red(0));
            // Pictures are drawn as given; the others by the source.
            const QImage shot = grid->grab().toImage();
            // Slot 1 holds item 1, which is odd and has a picture. Its blue-first bytes (200, 100,
            // 0) show on screen as red 0, green 100, blue 200.
            EXPECT_EQ(shot.pixelColor(grid->cell_rect(1).center()), QColor(0, 100, 200));
            // Item 0 is even and has no picture, so drawing it went through the source's
            // draw_item.
            EXPECT_GT(static_cast<FakeSource*>(p->source())->drawn, 0);
            p->findChild<QPushButton*>("ok")->click();
        },
        nullptr);
}

TEST(MaterialPicker, BitmapPadsToWholeGroupsOfFourPixels) {
    const QRgb fill = qRgb(1, 2, 3);
    // The picture is 170 pixels wide and 2 rows high, at three bytes per pixel. The bytes are in
    // blue, green, red order, so setting the third byte of each pixel makes it red.
    std::vector<uint8_t> pixels(170 * 2 * 3, 0);
    for (size_t k = 0; k < pixels.size(); k += 3) pixels[k + 2] = 255;  // red
    // A width of 170 is not a whole number of groups of four, so it is padded to 172. The new
    // columns 170 and 171 take the fill colour. The height is passed as −2 and the image comes out
    // 2 rows high.
    const CDIBitmap padded(pixels.data(), 170, -2, fill);
    EXPECT_TRUE(padded.owns_copy());
    ASSERT_EQ(padded.width(), 172);
    EXPECT_EQ(padded.height(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(padded.image().pixel(169, y), qRgb(255, 0, 0));
        EXPECT_EQ(padded.image().pixel(170, y), fill);
        EXPECT_EQ(padded.image().pixel(171, y), fill);
    }
    std::vector<uint8_t> whole(172 * 3, 9);
    // A width of 172 needs no padding. The bitmap then uses the caller's buffer directly instead
    // of copying it, so `whole` must outlive `as_is`.
    const CDIBitmap as_is(whole.data(), 172, 1, fill);
    EXPECT_FALSE(as_is.owns_copy());
    EXPECT_EQ(as_is.image().constBits(), whole.data());
}

}  // namespace KV_FILE_ID
