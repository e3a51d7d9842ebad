// The started program's bars, toolbar, drop target, start and exit: the
// header bars over the 3D view and the plot view, the viewer toolbar with
// the logo, a toolbar docked at the side, a project file dropped on the
// frame, the footer bar and the vertical menu the frame only holds.
// The container header first: Qt defines "slots" as a keyword.
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/command_exec.h"
#include "app/services_used.h"
#include "shell/frame_access.h"
#include "app/input_context.h"
#include "app/script_program.h"
#include "dialogs/library_panel.h"
#include "dialogs/project_tree.h"
#include "dialogs/file_dialogs.h"
#include "foundation/paths.h"
#include "views/plot_display.h"
#include "views/overlay_state.h"
#include "views/view_messages.h"
#include "views/view_overlays.h"
#include "input/pick_menu.h"
#include "input/prompts.h"
#include "input/selection_set.h"
#include "model/document.h"
#include "model/line_types.h"
#include "model/pens.h"
#include "platform/known_folders.h"
#include "platform/message_box.h"
#include "platform/popup_menu.h"
#include "platform/registry.h"
#include "platform/file_dialog.h"
#include "plot/label_codes.h"
#include "plot/plot_sheets.h"
#include "projectfile/services_used.h"
#include "plot/services_used.h"
#include "shell/command_images.h"
#include "shell/dialog_bars.h"
#include "shell/dovud_app.h"
#include "shell/drop_target.h"
#include "shell/main_frame.h"
#include "shell/toolbars.h"
#include "started_app.h"
#include "test_env.h"

namespace KV_FILE_ID {
using namespace kvtest;

std::vector<int> ids_of(const Ui2DialogBar* bar) {
    std::vector<int> ids;
    for (QWidget* w : bar->controls()) ids.push_back(w->property("kv_control").toInt());
    return ids;
}

std::vector<std::string> texts_of(const Ui2DialogBar* bar) {
    std::vector<std::string> texts;
    for (QWidget* w : bar->controls())
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts.push_back(b->text().toStdString());
    return texts;
}

// The commands executed since `count` recorded commands, oldest first.
std::vector<int> commands_since(int count) {
    std::vector<int> ids;
    const int now = ui2_command_history_count();
    for (int k = now - count - 1; k >= 0; --k) {
        const int slot =
            (ui2_command_history_index() - k + kCommandHistorySize) % kCommandHistorySize;
        ids.push_back(ui2_command_history_at(slot));
    }
    return ids;
}

// An empty project written by the writer at `path`.
void write_project(const std::string& path) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    auto doc = std::make_unique<Document>();
    ASSERT_EQ(projfile_write_project_body(doc.get(), path.c_str()), 0);
    doc_clear(doc.get());
}

class Bars : public StartedApp {
protected:
    void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// ---- the header bars ------------------------------------------------------------------

TEST_F(Bars, The3DBarHoldsTheFourteenViewButtonsOfEqualWidth) {
    Ui2ViewerKopfBar* bar = frame_->header_bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->created());
    EXPECT_EQ(bar->bar_id(), 42010);
    EXPECT_EQ(ids_of(bar), (std::vector<int>{1011, 1012, 1013, 43156, 43157, 1014, 1015, 1016, 1019,
                                             1030, 1028, 1029, 1018, 40476}));
    const std::vector<std::string> texts = texts_of(bar);
    ASSERT_EQ(texts.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 9),
              (std::vector<std::string>{"XY view", "XZ view", "YZ view", "-XZ", "-YZ", "4views",
                                        "Axo", "Persp", "Zoom"}));
    // The last five show their state.
    EXPECT_EQ(texts[11], "Shaded+");
    EXPECT_EQ(texts[13], "Material-");
    for (int k : {9, 10, 12}) EXPECT_TRUE(texts[k].back() == '+' || texts[k].back() == '-') << k;

    // One row as high as a button, the width shared out.
    settle();
    EXPECT_EQ(bar->width(), frame_->centralWidget()->width());
    EXPECT_EQ(bar->height(), bar->button(1011)->height());
    int x = 0;
    for (QWidget* w : bar->controls()) {
        EXPECT_EQ(w->x(), x);
        EXPECT_NEAR(w->width(), bar->width() / 14.0, 1.0);
        x = w->x() + w->width();
    }
    EXPECT_EQ(x, bar->width());
}

TEST_F(Bars, ViewButtonsRunTheirCommandsAndShowTheState) {
    Ui2ViewerKopfBar* bar = frame_->header_bar();
    bar->button(1012)->click();  // "XZ view"
    EXPECT_EQ(ui2_single_view_camera_type(), 2);
    bar->button(1011)->click();
    EXPECT_EQ(ui2_single_view_camera_type(), 1);

    ui2_execute_command(&theDocument, 40476, nullptr);
    ui2_refresh_command_ui(frame_);
    EXPECT_EQ(bar->button(40476)->text().toStdString(), "Material+");
    bar->button(40476)->click();
    ui2_refresh_command_ui(frame_);
    EXPECT_EQ(bar->button(40476)->text().toStdString(), "Material-");
}

TEST_F(Bars, PlotModeShowsThePlotBarAndHidesThe3DBar) {
    frame_->ShowMainView(2);
    EXPECT_TRUE(frame_->header_bar_plot()->isVisible());
    EXPECT_FALSE(frame_->header_bar()->isVisible());
    Ui2ViewerKopfBarPlot* plot = frame_->header_bar_plot();
    EXPECT_EQ(plot->bar_id(), 42011);
    EXPECT_EQ(ids_of(plot), (std::vector<int>{40724, 40720, 40718, 42124, 42125, 42126, 42134,
                                              42135, 42136, 42137, 42138, 42139, 42140, 42141}));
    EXPECT_EQ(texts_of(plot),
              (std::vector<std::string>{"Page", "All", "Zoom", "100 %", " 50 %", " 25 %", "Change",
                                        "", "", "", "", "", "", ""}));
    frame_->ShowMainView(3);
    EXPECT_FALSE(frame_->header_bar_plot()->isVisible());
    EXPECT_FALSE(frame_->header_bar()->isVisible());
    frame_->ShowMainView(1);
    EXPECT_TRUE(frame_->header_bar()->isVisible());
}

TEST_F(Bars, PlotBarButtonsRunTheirCommands) {
    Ui2ViewerKopfBarPlot* plot = frame_->header_bar_plot();
    frame_->ShowMainView(2);
    ASSERT_EQ(plot_sheet_count(&theDocument, -1), 0);

    // A sheet button that shows no sheet asks for a new sheet.
    int before = ui2_command_history_count();
    plot->button(42135)->click();
    EXPECT_EQ(commands_since(before), (std::vector<int>{40734}));

    // The zoom steps fit the page with their percentage: half the
    // percentage, twice the window.
    Ogl2PlotDisplay* view = frame_->plot_display();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->GetViewRect(kViewIndexPlot)->width > 0; }, 60000));
    before = ui2_command_history_count();
    std::vector<double> widths;
    for (int id : {42124, 42125, 42126}) {
        plot->button(id)->click();
        widths.push_back(view->state()->x1 - view->state()->x0);
    }
    EXPECT_EQ(commands_since(before), (std::vector<int>{42146, 42146, 42146}));
    ASSERT_GT(widths[0], 0);
    EXPECT_DOUBLE_EQ(widths[1], 2 * widths[0]);
    EXPECT_DOUBLE_EQ(widths[2], 4 * widths[0]);
    EXPECT_EQ(ui2_shared_blob_live_count(), 0);

    // With sheets the buttons show them; a click makes its sheet current.
    for (const char* name : {"Plan", "Front", "Side"})
        ASSERT_EQ(plot_create_sheet(&theDocument, name, 0), 1);
    ui2_plot_bar_refresh(plot);
    EXPECT_EQ(texts_of(plot)[7], "Plan");
    EXPECT_EQ(texts_of(plot)[9], "Side");
    EXPECT_EQ(texts_of(plot)[10], "");
    before = ui2_command_history_count();
    plot->button(42136)->click();
    EXPECT_EQ(commands_since(before), (std::vector<int>{40725}));
    EXPECT_EQ(plot_current_sheet(&theDocument, -1), 2);

    // The sheet menu: the sheets, a separator and "New sheet".
    platform_popup_menus_clear_shown();
    platform_message_box_queue_answer(4);
    before = ui2_command_history_count();
    plot->button(42134)->click();
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    const ShownPopupMenu& menu = platform_popup_menus_shown()[0];
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_EQ(menu.items[0].text, "Plan");
    EXPECT_TRUE(menu.items[3].separator);
    EXPECT_EQ(menu.items[4].text, "New sheet");
    EXPECT_EQ(commands_since(before), (std::vector<int>{40734}));
}

// What a button shows of its label: "&&" stands for "&", a single "&" only
// marks the letter after it.
std::string shown_label(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out.toStdString();
}

// The bar's labels as shown: each fits its button, keeps its state ("+" or
// "-"), reads apart from every other label, and a cut one has the whole label
// as its tooltip. Returns how many were cut.
int expect_labels_readable(const Ui2DialogBar* bar, const char* where) {
    SCOPED_TRACE(where);
    int cut = 0;
    std::vector<QString> shown_so_far;
    for (QWidget* w : bar->controls()) {
        auto* b = dynamic_cast<Ui2BarButton*>(w);
        if (b == nullptr || b->label().trimmed().isEmpty()) continue;
        const QString shown = b->shown_text(), whole = b->label();
        SCOPED_TRACE(whole.toStdString() + " shown as " + shown.toStdString());
        EXPECT_LE(b->fontMetrics().horizontalAdvance(shown), b->width());
        if (whole.endsWith('+') || whole.endsWith('-')) {
            EXPECT_TRUE(shown.endsWith(whole.back()));
        }
        for (const QString& other : shown_so_far) EXPECT_NE(shown, other);
        shown_so_far.push_back(shown);
        if (shown == whole) {
            EXPECT_TRUE(b->cut_tip().isEmpty());
            continue;
        }
        ++cut;
        EXPECT_TRUE(shown.contains(QChar(0x2026)) || shown == whole.trimmed());
        if (shown != whole.trimmed()) {
            EXPECT_EQ(b->cut_tip(), whole);
        }
    }
    return cut;
}

// A picture of the bar for reading by eye, when KV_TEST_SHOTS names a folder.
void keep_shot(QWidget* w, const char* name) {
    if (const char* dir = std::getenv("KV_TEST_SHOTS"))
        w->grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Labels stay readable: wide, every view button shows its whole label; at
// 700 x 500, with both side panels open and at the frame's narrowest width
// the labels of the view bar and of the plot bar are cut in the middle so
// that "Shaded+" and "Shadow+", or "100 %" and " 50 %", still read apart
// with their state, the whole label as tooltip; and a sheet's name with an
// ampersand shows as it stands on its button and in the sheet menu.
TEST_F(Bars, LabelsKeepTheirStateAndStayApartWhenCut) {
    Ui2ViewerKopfBar* bar = frame_->header_bar();
    Ui2ViewerKopfBarPlot* plot = frame_->header_bar_plot();
    frame_->show();
    frame_->resize(1280, 700);
    settle();
    for (QWidget* w : bar->controls()) {
        auto* b = dynamic_cast<Ui2BarButton*>(w);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->shown_text(), b->text()) << "a wide bar cuts no label";
    }
    ASSERT_EQ(plot_create_sheet(&theDocument, "Plan", 0), 1);
    frame_->resize(700, 500);
    settle();
    EXPECT_GT(expect_labels_readable(bar, "700 x 500"), 0) << "the labels need more than 50 px";
    keep_shot(bar, "view_bar_700x500");
    // A cut label's tooltip is the whole label.
    for (QWidget* w : bar->controls()) {
        auto* b = dynamic_cast<Ui2BarButton*>(w);
        if (b->cut_tip().isEmpty()) continue;
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), b->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(b, &help);
        EXPECT_EQ(QToolTip::text(), b->label());
        QToolTip::hideText();
        break;
    }
    frame_->tree_bar()->show();
    frame_->library_bar()->show();
    frame_->resize(1280, 700);
    settle();
    expect_labels_readable(bar, "both panels");
    keep_shot(bar, "view_bar_panels");
    frame_->ShowMainView(2);
    ui2_plot_bar_refresh(plot);
    settle();
    expect_labels_readable(plot, "plot bar, both panels");
    keep_shot(plot, "plot_bar_panels");
    frame_->tree_bar()->hide();
    frame_->library_bar()->hide();
    frame_->resize(700, 500);
    settle();
    expect_labels_readable(plot, "plot bar, 700 x 500");
    keep_shot(plot, "plot_bar_700x500");
    frame_->ShowMainView(1);
    frame_->tree_bar()->show();
    frame_->library_bar()->show();
    frame_->resize(1, 700);  // as narrow as the frame goes
    settle();
    for (QWidget* w : bar->controls()) {
        auto* b = dynamic_cast<Ui2BarButton*>(w);
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->shown_text()), b->width())
            << b->label().toStdString();
    }

    ASSERT_EQ(plot_create_sheet(&theDocument, "R&D", 0), 1);
    frame_->ShowMainView(2);
    ui2_plot_bar_refresh(plot);
    EXPECT_EQ(shown_label(plot->button(42136)->text()), "R&D");
    EXPECT_EQ(static_cast<Ui2BarButton*>(plot->button(42136))->label(), "R&D");
    platform_popup_menus_clear_shown();
    platform_message_box_queue_answer(0);
    plot->button(42134)->click();
    ASSERT_EQ(platform_popup_menus_shown().size(), 1u);
    EXPECT_EQ(shown_label(QString::fromStdString(platform_popup_menus_shown()[0].items[1].text)),
              "R&D");
}

// A plot bar whose first shown sheet can be forgotten, as before its first refresh.
class TestPlotBar : public Ui2ViewerKopfBarPlot {
public:
    using Ui2ViewerKopfBarPlot::Ui2ViewerKopfBarPlot;
    void forget_first() { first_ = 0; }
};

TEST_F(Bars, FocusFollowsItsSheetButNotOnTheFirstRefresh) {
    QWidget window;
    auto* bar = new TestPlotBar(&window);
    ASSERT_TRUE(bar->CreateFromTemplate(&window, 42011, true));
    window.resize(900, 60);
    bar->resize(900, bar->height());
    window.show();
    const auto name = [](int s) { return QString::number(s); };
    const auto focused = [&] { return window.focusWidget(); };

    bar->refresh_items(10, 3, name);
    EXPECT_EQ(bar->first_shown(), 1);
    bar->control(42140)->setFocus();  // shows sheet 6
    bar->refresh_items(10, 9, name);
    EXPECT_EQ(bar->first_shown(), 4);
    EXPECT_EQ(focused(), bar->control(42137));  // sheet 6 is on the third button now
    EXPECT_EQ(bar->button(42137)->text(), "6");
    // The current sheet in bold, the others not.
    EXPECT_TRUE(bar->button(42140)->font().bold());
    EXPECT_FALSE(bar->button(42139)->font().bold());

    bar->forget_first();
    bar->control(42141)->setFocus();
    bar->refresh_items(10, 3, name);
    EXPECT_EQ(bar->first_shown(), 1);
    EXPECT_EQ(focused(), bar->control(42141));  // the first refresh moves no focus
}

TEST_F(Bars, TheOtherBarsExistWithoutWindows) {
    EXPECT_FALSE(frame_->footer_bar()->created());
    EXPECT_FALSE(frame_->modelling_header_bar()->created());
    EXPECT_FALSE(frame_->modelling_header_bar_plot()->created());
    EXPECT_FALSE(frame_->list_header_bar()->created());
    EXPECT_FALSE(frame_->vertical_menu()->created());
    EXPECT_FALSE(frame_->footer_bar()->isVisible());
    EXPECT_FALSE(frame_->vertical_menu()->isVisible());
}

// ---- the toolbar -------------------------------------------------------------------

TEST_F(Bars, TheViewerToolbarSpansTheFrameWithTheLogoAtItsRightEnd) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_, 60000));
    settle();
    Ui2ViewerToolBar* bar = frame_->viewer_toolbar();
    EXPECT_EQ(bar->bar_id(), 113);
    EXPECT_EQ(bar->x(), 0);
    EXPECT_EQ(bar->width(), frame_->width());
    EXPECT_EQ(bar->logo_size(), QSize(170, 46));
    EXPECT_EQ(bar->logo_rect().right(), bar->rect().right());
    EXPECT_EQ(bar->CalcFixedLayout(false, true).width(), 32767);
    // The frame grows: the bar and its logo follow.
    frame_->resize(frame_->width() + 100, frame_->height());
    settle();
    EXPECT_EQ(bar->width(), frame_->width());
    EXPECT_EQ(bar->logo_rect().right(), bar->rect().right());

    // Over the logo, beside the buttons, no button is hit.
    EXPECT_EQ(bar->OnToolHitTest(QPoint(bar->width() - 10, bar->height() / 2), nullptr), -1);
    QWidget* open = bar->widgetForAction(bar->actions()[0]);
    Ui2ToolBar::ToolInfo info;
    EXPECT_EQ(bar->OnToolHitTest(open->geometry().center(), &info), 57601);
    EXPECT_EQ(info.rect, open->geometry());
    EXPECT_EQ(info.text.toStdString(), "Open project");
}

TEST_F(Bars, TooltipsNameTheAccelerator) {
    Ui2ViewerToolBar* bar = frame_->viewer_toolbar();
    const QPoint open = bar->widgetForAction(bar->actions()[0])->geometry().center();
    const QPoint layers = bar->widgetForAction(bar->actions()[3])->geometry().center();
    EXPECT_EQ(bar->tooltip_text(open).toStdString(), "Open project");
    ui2_set_accelerator_list({{kAccelVirtKey | kAccelControl, 'O', 57601}});
    EXPECT_EQ(bar->tooltip_text(open).toStdString(), "Open project (Ctrl+O)");
    EXPECT_EQ(bar->tooltip_text(layers).toStdString(), "Layers");
    EXPECT_EQ(frame_->GetMessageString(57601).toStdString(), "Opens a project (Ctrl+O)");
    ui2_set_accelerator_list({});

    // A fly-by text goes to prompt text 4.
    QStatusTipEvent tip("Opens a project");
    QCoreApplication::sendEvent(frame_, &tip);
    EXPECT_STREQ(input_prompt_text(4), "Opens a project");
}

// A toolbar docked at the side stands one button a row; back at the top it
// is one row again.
TEST(Toolbar, DockedLeftOneButtonPerRow) {
    QMainWindow window;
    auto* bar = new Ui2ToolBar(&window);
    ASSERT_TRUE(bar->Create(&window, 0x50001010u, 200));
    for (int command : {57601, 40329, 40342}) {
        QAction* a = bar->addAction(QString::number(command));
        ui2_set_action_command(a, command);
        if (command == 40329) bar->addSeparator();
    }
    window.resize(500, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 60000));
    const auto buttons = [&] {
        std::vector<QRect> r;
        for (QAction* a : bar->actions())
            if (!a->isSeparator()) r.push_back(bar->widgetForAction(a)->geometry());
        return r;
    };
    EXPECT_EQ(window.toolBarArea(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    std::vector<QRect> r = buttons();
    ASSERT_EQ(r.size(), 3u);
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i].x(), r[0].x());
        EXPECT_GE(r[i].top(), r[i - 1].bottom());
    }
    // Between two buttons (on the separator) no button is hit.
    const QPoint gap((r[1].left() + r[1].right()) / 2, (r[1].bottom() + r[2].top()) / 2);
    EXPECT_EQ(bar->OnToolHitTest(gap, nullptr), -1);
    EXPECT_EQ(bar->OnToolHitTest(r[2].center(), nullptr), 40342);

    window.addToolBar(Qt::TopToolBarArea, bar);
    QTest::qWait(20);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    r = buttons();
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(r[i].y(), r[0].y());
        EXPECT_GE(r[i].left(), r[i - 1].right());
    }
    const QSize row = bar->CalcFixedLayout(false, true);
    const QSize column = bar->CalcFixedLayout(false, false);
    EXPECT_GT(row.width(), row.height());
    EXPECT_GT(column.height(), column.width());
}

// ---- the drop target -----------------------------------------------------------------

class Drops : public Bars {
protected:
    // Sends a drag's enter and its drop; answers whether the drop was taken.
    bool drop(const QList<QUrl>& urls, bool* entered = nullptr) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(40, 40), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(frame_, &enter);
        if (entered) *entered = enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
        QDropEvent d(QPointF(40, 40), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(frame_, &d);
        return d.isAccepted() && d.dropAction() == Qt::CopyAction;
    }
    std::string title() const { return frame_->windowTitle().toStdString(); }
};

TEST_F(Drops, OneProjectFileOpens) {
    EXPECT_TRUE(frame_->acceptDrops());
    const std::string path = kv_test_fresh_dir("drops") + "/A.KVO";
    write_project(path);
    bool entered = false;
    EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(path))}, &entered));
    EXPECT_TRUE(entered);
    EXPECT_EQ(ui2_deferred_command_id(), 43438);
    ui2_run_deferred_command();
    EXPECT_EQ(title(), "A.KVO - KAVRO Viewer");
    EXPECT_EQ(ui2_shared_blob_live_count(), 0);
}

TEST_F(Drops, OtherDragsAreRefused) {
    const std::string folder = kv_test_fresh_dir("drops_refused");
    const std::string a = folder + "/a.kvo", b = folder + "/b.kvo", bak = folder + "/a.kvo.bak";
    for (const std::string& p : {a, b, bak}) write_project(p);
    struct Case {
        const char* what;
        QList<QUrl> urls;
    };
    const Case cases[] = {
        {"two files",
         {QUrl::fromLocalFile(QString::fromStdString(a)),
          QUrl::fromLocalFile(QString::fromStdString(b))}},
        {"another extension", {QUrl::fromLocalFile(QString::fromStdString(bak))}},
        {"a remote file", {QUrl("https://example.com/a.kvo")}},
        {"no file", {}},
    };
    for (const Case& c : cases) {
        bool entered = true;
        EXPECT_FALSE(drop(c.urls, &entered)) << c.what;
        EXPECT_FALSE(entered) << c.what;
        EXPECT_EQ(ui2_deferred_command_id(), 0) << c.what;
        EXPECT_EQ(frame_->drop_target()->state(), 0) << c.what;
    }
    EXPECT_EQ(title(), "NEW.kvo - KAVRO Viewer");
}

TEST_F(Drops, ALongPathArrivesWhole) {
    std::string path = kv_test_fresh_dir("drops_long");
    while (path.size() < 290) path += "/" + std::string(40, 'd');
    path += "/kitchen.kvo";
    ASSERT_GE(path.size(), 300u);
    write_project(path);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(path))}));
    ui2_run_deferred_command();
    EXPECT_EQ(theDocument.file_path, path);
    EXPECT_EQ(title(), "kitchen.kvo - KAVRO Viewer");
}

TEST(DropTarget, AcceptanceTest) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"file:///p/A.KVO", true},
        {"file:///p/b.kvo", true},
        {"file:///p/c.Kvo", true},
        {"file:///p/a.kvo.bak", false},
        {"file:///p/kvo", false},
        {"file:///p.kvo/a", false},
        {"https://example.com/a.kvo", false},
    };
    for (const Case& c : cases) {
        QMimeData data;
        data.setUrls({QUrl(c.url)});
        std::string path;
        EXPECT_EQ(kv_drop_project_path(&data, &path), c.accepted) << c.url;
    }
    QMimeData text;
    text.setText("/p/a.kvo");
    EXPECT_FALSE(kv_drop_project_path(&text, nullptr));
    EXPECT_FALSE(kv_drop_project_path(nullptr, nullptr));
}

// ---- start and exit ----------------------------------------------------------------

TEST(StartAndExit, StartStateAndEveryModulesFreeAtExit) {
    platform_message_box_set_scripted(true);
    platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", "9");
    theDocument.images.current = 3;
    theDocument.images.scale = 2.5;
    theDocument.project_header.shown = 1;
    std::strcpy(theDocument.project_header.lines[4].text, "left over");
    auto app = std::make_unique<CDovudApp>(std::vector<std::string>{});
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(theDocument.images.current, -1);
    EXPECT_EQ(theDocument.images.scale, 1.0);
    EXPECT_EQ(theDocument.project_header.shown, 0);
    EXPECT_STREQ(theDocument.project_header.lines[4].text, "");
    // The current layer is usable.
    const int layer = doc_current_layer(theDocument);
    EXPECT_EQ(theDocument.layers.flags.visible[layer], '1');
    EXPECT_EQ(theDocument.layers.flags.selectable[layer], '1');
    EXPECT_EQ(theDocument.layers.flags.changeable[layer], '1');
    // The drop target holds the one application lock.
    EXPECT_EQ(ui2_app_lock_count(), 1);

    // What the modules keep for the run, each let go at exit: the overlays'
    // label line, pending points and point markers with their buffer, the
    // barcode library's missing note, the rest of a multiple file selection.
    view_temp_label_line_set(1, 2, 30, 1, 5);
    view_pending_points_add(1, 2, 1, 3, 5);
    ASSERT_EQ(pick_add_marker(1, 2, 3, 0), 1);
    ASSERT_NE(view_point_cache_build(&theDocument), nullptr);
    const auto missing_barcode_notes = [] {
        int n = 0;
        for (const ShownMessageBox& box : platform_message_box_shown())
            n += box.text == "File BarVisD.dll not found";
        return n;
    };
    BarcodeLib lib;
    plot_barcode_dll_load(&lib);  // noted once a run
    const int notes = missing_barcode_notes();
    plot_barcode_dll_load(&lib);
    EXPECT_EQ(missing_barcode_notes(), notes);
    const std::string folder = kv_test_fresh_dir("exit_queue");
    std::vector<std::string> chosen;
    for (const char* name : {"/a.mat", "/b.mat"}) {
        chosen.push_back(folder + name);
        std::ofstream(chosen.back()) << "x";
    }
    platform_file_dialog_set_scripted(true);
    platform_file_dialog_queue_answers(chosen);
    char path[kDlgPathBytes] = {};
    ASSERT_EQ(dlg_file_open_queue(8, 9, 0, path, 1), 0) << "one of the two handed out";

    app->ExitInstance();
    EXPECT_EQ(ui2_app_lock_count(), 0);
    EXPECT_EQ(view_temp_label_line().on, 0);
    EXPECT_EQ(view_pending_point_count(), 0);
    EXPECT_EQ(pick_markers()->count, 0);
    EXPECT_EQ(view_point_cache_current(), 0);
    EXPECT_EQ(pick_menu_parts()->capacity, 0);
    EXPECT_EQ(pick_menu_parts()->items, nullptr);
    plot_barcode_dll_load(&lib);
    EXPECT_EQ(missing_barcode_notes(), notes + 1) << "the next run reports it again";
    EXPECT_EQ(dlg_file_open_queue(8, 9, 0, path, 2), -1) << "the chosen files are forgotten";
    platform_file_dialog_set_scripted(false);
    app.reset();
}

// ---- help and the manual from the running program ----------------------------------------

// F1 and the viewer-manual command reach the desktop opener (recorded, never
// run) with the help file of the UI language and the English manual.
TEST_F(Bars, F1OpensTheHelpAndTheManualCommandThePdf) {
    const std::string shared =
        platform_known_folder(KnownFolder::ProgramData) + "/Velmora/KAVRO22.0/";
    std::filesystem::create_directories(shared);
    for (const char* name : {"kv_help_eng.chm", "Manual_VIEWER.pdf"})
        std::ofstream(shared + name) << "x";
    const std::string bin = kv_test_fresh_dir("bars_opener");
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nexit 0\n";
    ::chmod((bin + "/xdg-open").c_str(), 0755);
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", bin.c_str(), 1);
    std::vector<std::string> opened;
    ui2_set_program_runner([&](const std::string&, const std::vector<std::string>& args) {
        opened.insert(opened.end(), args.begin(), args.end());
        return 1;
    });

    // The folders are looked up afresh now that the shared one exists.
    paths_cleanup();
    ASSERT_EQ(std::string(path_home_folder(KnownFolder::ProgramData, false)), shared);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(frame_->header_bar(), &f1);
    ui2_execute_command(&theDocument, 47282, nullptr);
    EXPECT_EQ(opened,
              (std::vector<std::string>{shared + "kv_help_eng.chm", shared + "Manual_VIEWER.pdf"}));

    ui2_set_program_runner(nullptr);
    setenv("PATH", saved.c_str(), 1);
    for (const char* name : {"kv_help_eng.chm", "Manual_VIEWER.pdf"})
        std::filesystem::remove(shared + name);
}

// ---- the bars the frame only holds -----------------------------------------------------

TEST_F(Bars, FooterBarOffersLineTypesAt2323AndPensAt4003) {
    QWidget window;
    auto* bar = new Ui2FussBar(&window);
    ASSERT_TRUE(bar->CreateFromTemplate(&window, 41862, true));
    window.resize(1000, 80);
    bar->resize(1000, bar->height());
    window.show();
    EXPECT_EQ(bar->height(), 2 * bar->row_height());

    QComboBox* types = bar->combo(2323);
    QComboBox* pens = bar->combo(4003);
    ASSERT_NE(types, nullptr);
    ASSERT_NE(pens, nullptr);
    // They draw their items: line types as dashed bars, pens as swatches.
    EXPECT_NE(dynamic_cast<CLinetypeCombo*>(types), nullptr);
    EXPECT_NE(dynamic_cast<CPenComboBox_kvd*>(pens), nullptr);
    EXPECT_NE(dynamic_cast<CLayerComboBox*>(bar->combo(1031)), nullptr);
    EXPECT_EQ(types->count(), std::max(doc_linetype_count(), 1));
    EXPECT_EQ(pens->count(), 20);
    bar->select(2323, 2);
    EXPECT_EQ(doc_current_linetype(theDocument), 3);
    bar->select(4003, 4);
    EXPECT_EQ(doc_current_pen(theDocument), 5);
    // The idle update shows the current values.
    bar->OnUpdateCmdUI(&theDocument);
    EXPECT_EQ(types->currentIndex(), 2);
    EXPECT_EQ(pens->currentIndex(), 4);

    // While an input context refuses the command, the choice changes nothing.
    InputContext refusing;
    ui2_push_input_context(0x80, &refusing);
    bar->select(4003, 9);
    EXPECT_EQ(doc_current_pen(theDocument), 5);
    EXPECT_EQ(pens->currentIndex(), 4);
    ui2_pop_input_context();

    // The lists and the labels.
    QComboBox* units = bar->combo(1022);
    ASSERT_EQ(units->count(), 4);
    EXPECT_EQ(units->itemText(3).toStdString(), "  inch");
    QComboBox* layers = bar->combo(1031);
    ASSERT_EQ(layers->count(), 256);
    EXPECT_EQ(layers->itemText(0).toStdString(), "  Layer 001");
    QComboBox* scales = bar->combo(1092);
    EXPECT_EQ(scales->itemText(scales->count() - 2).toStdString(), "  New scale");
    EXPECT_EQ(scales->itemText(scales->count() - 1).toStdString(), "  Clean");
    bar->OnUpdateCmdUI(&theDocument);
    EXPECT_EQ(qobject_cast<QLabel*>(bar->control(41870))->text(), "0");  // parts

    // Placed by the footer's rule.
    EXPECT_EQ(bar->control(1022)->x(), (bar->width() + 1) / 2);
    EXPECT_EQ(bar->control(41870)->y(), bar->row_height());
}

TEST_F(Bars, VerticalMenuKeepsItsLogo) {
    QWidget window;
    auto* menu = new Ui2VertikalMenue(&window);
    ASSERT_TRUE(menu->CreateFromTemplate(&window, 41883, true));
    EXPECT_TRUE(menu->initialised());
    ASSERT_NE(menu->logo(), nullptr);
    EXPECT_EQ(menu->logo(), menu->control(42095));
    menu->OnDestroy();
    EXPECT_FALSE(menu->initialised());
    EXPECT_EQ(menu->control(42095), menu->logo());
}

TEST(BarColours, GreyAndTheTenthOverlayPen) {
    EXPECT_EQ(ui2_grey_text_colour(), 0x666666u);
    double* rgb = theDocument.pens.screen[theDocument.display_pen[10]];
    const double saved[3] = {rgb[0], rgb[1], rgb[2]};
    rgb[0] = 1.0;
    rgb[1] = 0.5;
    rgb[2] = 0.0;
    EXPECT_EQ(ui2_current_pen_colour(), 0x007FFFu);  // 0x00BBGGRR, truncated
    for (int i = 0; i < 3; ++i) rgb[i] = saved[i];
}

}  // namespace KV_FILE_ID
