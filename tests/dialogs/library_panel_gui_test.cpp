// The drag-and-drop libraries panel in a fresh roaming folder: the projects
// of the current library as thumbnails (their own previews, else the
// application icon), the first library chosen at start, a new library whose
// manager is cancelled, renaming and removing, thumbnails that follow the
// panel's width, and a right double click that offers the path to the
// waiting command before it opens the project.
#include <gtest/gtest.h>

// Before Qt, whose "slots" keyword would take the reader's member of that name.
#include "projectfile/project_reader.h"
#include "projectfile/project_writer.h"
#include "projectfile/section_container.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QKeySequence>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/input_context.h"
#include "dialogs/libraries.h"
#include "dialogs/library_panel.h"
#include "foundation/paths.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "test_env.h"
#include "tests/support/test_document.h"
#include "tools/make_sample/kitchen_model.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

void flush() {
    for (int k = 0; k < 4; ++k) QApplication::processEvents();
}

std::string png_of(int side, QColor colour) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A project of one board with the given previews (side, colour).
void write_project(const std::string& path, const std::vector<std::pair<int, QColor>>& previews) {
    StartedDocument doc;
    ASSERT_GT(kitchen::add_board(doc.d, 0, 0, 0, 600, 19, 720, 1), 0);
    int slot = 0;
    for (const auto& [side, colour] : previews) {
        const std::string png = png_of(side, colour);
        ProjectThumbnail& t = doc->thumbnails[slot++];
        t.png = static_cast<uint8_t*>(std::malloc(png.size()));
        std::memcpy(t.png, png.data(), png.size());
        t.png_bytes = static_cast<int32_t>(png.size());
        t.width = t.height = side;
    }
    ASSERT_EQ(projfile_write_project_body(doc.d, path.c_str()), 0);
}

// Makes the first preview's byte count larger than the data section holds.
void overstate_first_preview(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    auto r = std::make_unique<ProjfileReader>();
    projfile_reader_init(r.get());
    ASSERT_EQ(projfile_read_header(f, r.get()), 0);
    ASSERT_EQ(projfile_seek_section(f, 199, r.get()), 0);
    // The reader stands after the section's name; the stream may not.
    const long at = static_cast<long>(r->slots[199].offset + r->name_len);
    // A little more than the data section holds, so only that check can catch it.
    int32_t bytes = 0;
    ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
    ASSERT_EQ(std::fread(&bytes, 4, 1, f), 1u);
    bytes += 1000;
    ASSERT_EQ(std::fseek(f, at, SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(&bytes, 4, 1, f), 1u);
    std::fclose(f);
}

class LibraryPanel : public testing::Test {
protected:
    void SetUp() override {
        root_ = kv_test_fresh_dir("library_panel");
        fs::create_directories(root_ / "data" / "KAVRO22.0");
        setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        paths_cleanup();
        platform_message_box_set_scripted(true);
        projects_ = root_ / "projects";
        fs::create_directories(projects_);
        frame_ = std::make_unique<QMainWindow>();
        frame_->setCentralWidget(new QWidget);
        frame_->resize(900, 700);
    }
    void TearDown() override {
        panel_ = nullptr;
        frame_.reset();
        paths_cleanup();
    }
    // A library naming the folders, made through the library functions.
    void library(const std::string& name, const std::vector<std::string>& folders) {
        char made[260];
        ASSERT_EQ(library_create(kLibraryFolder, "L", made, sizeof made), 0);
        ASSERT_EQ(library_rename(kLibraryFolder, made, name.c_str()), 0);
        ASSERT_TRUE(library_write_folders(
            library_folder_path(kLibraryFolder) + "/" + name + kLibraryExtension, folders));
    }
    CDragDropLibraryDialog* show_panel(int width = 300) {
        panel_ = new CDragDropLibraryDialog(doc_.d, frame_.get());
        frame_->addDockWidget(Qt::RightDockWidgetArea, panel_);
        panel_->show();
        frame_->show();
        frame_->resizeDocks({panel_}, {width}, Qt::Horizontal);
        flush();
        return panel_;
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (int k = 0; k < panel_->list()->count(); ++k)
            out.push_back(panel_->list()->item(k)->text().toStdString());
        return out;
    }
    // The colour in the middle of an item's icon.
    QColor icon_colour(int row) const {
        const QIcon icon = panel_->list()->item(row)->icon();
        const int side = panel_->thumbnail_side();
        return icon.pixmap(QSize(side, side)).toImage().pixelColor(side / 2, side / 2);
    }
    bool shows_application_icon(int row) const {
        return panel_->list()->item(row)->data(Qt::UserRole + 2).toInt() == 0;
    }

    fs::path root_, projects_;
    StartedDocument doc_;
    std::unique_ptr<QMainWindow> frame_;
    CDragDropLibraryDialog* panel_ = nullptr;
};

TEST_F(LibraryPanel, ShowsTheFirstLibrarysProjectsWithTheirPreviews) {
    write_project((projects_ / "b kitchen.kvo").string(), {{96, Qt::red}, {256, Qt::green}});
    write_project((projects_ / "A bath.kvo").string(), {});
    write_project((projects_ / "c damaged.kvo").string(), {{96, Qt::blue}});
    overstate_first_preview((projects_ / "c damaged.kvo").string());
    library("Second", {(root_ / "empty").string()});
    library("First", {projects_.string()});
    fs::create_directories(root_ / "empty");

    show_panel();
    EXPECT_EQ(panel_->current_library(), "First");
    EXPECT_STREQ(doc_->settings.current_dragdrop_library, "First");
    EXPECT_EQ(panel_->windowTitle().toStdString(), "Drag&Drop from Library");
    EXPECT_EQ(titles(), (std::vector<std::string>{"A bath", "b kitchen", "c damaged"}));
    EXPECT_TRUE(shows_application_icon(0));
    EXPECT_FALSE(shows_application_icon(1));
    EXPECT_TRUE(shows_application_icon(2));
    // A panel of 300 pixels wants more than 96: the 256-pixel preview.
    ASSERT_GT(panel_->thumbnail_side(), 96);
    EXPECT_EQ(icon_colour(1), QColor(Qt::green));

    // The other library shows an empty list.
    panel_->select_library("Second");
    EXPECT_EQ(panel_->list()->count(), 0);
}

// What a button shows of its text: "&&" stands for "&", a single "&" only
// marks the letter after it.
QString shown_label(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') out += '&';
            ++i;
            if (i < text.size() && text[i] != '&') out += text[i];
            continue;
        }
        out += text[i];
    }
    return out;
}

TEST_F(LibraryPanel, ANameWithAnAmpersandShowsAsItStands) {
    library("A&B", {projects_.string()});
    show_panel();
    EXPECT_EQ(panel_->current_library(), "A&B");
    EXPECT_EQ(shown_label(panel_->chooser()->text()).toStdString(), "A&B");
    EXPECT_TRUE(QKeySequence::mnemonic(panel_->chooser()->text()).isEmpty());
    // Chosen again by its name.
    panel_->select_library("A&B");
    EXPECT_EQ(panel_->current_library(), "A&B");
    EXPECT_STREQ(doc_->settings.current_dragdrop_library, "A&B");
}

TEST_F(LibraryPanel, ThumbnailsFollowThePanelsWidthInOneColumn) {
    for (const char* name : {"p1.kvo", "p2.kvo", "p3.kvo", "p4.kvo"})
        write_project((projects_ / name).string(), {{96, Qt::red}, {256, Qt::green}});
    library("Lib", {projects_.string()});
    show_panel(360);
    const auto check_one_column = [this] {
        CLibraryList* list = panel_->list();
        const int side = panel_->thumbnail_side();
        EXPECT_EQ(side % 2, 0);
        // As wide as the list, less the room of a scroll bar.
        EXPECT_GE(side, list->viewport()->width() - 4 -
                            list->verticalScrollBar()->sizeHint().width() - 2);
        EXPECT_LE(side, list->viewport()->width() - 4);
        const QRect first = list->visualItemRect(list->item(0));
        const QRect second = list->visualItemRect(list->item(1));
        EXPECT_EQ(first.left(), second.left());
        EXPECT_GT(second.top(), first.top());
    };
    check_one_column();
    const int wide = panel_->thumbnail_side();
    frame_->resizeDocks({panel_}, {200}, Qt::Horizontal);
    flush();
    EXPECT_LT(panel_->thumbnail_side(), wide);
    check_one_column();
    // Under 128 pixels the smallest preview that is large enough serves.
    frame_->resizeDocks({panel_}, {150}, Qt::Horizontal);
    flush();
    if (panel_->thumbnail_side() <= 96) {
        EXPECT_EQ(icon_colour(0), QColor(Qt::red));
    }
}

TEST_F(LibraryPanel, NewLibraryWhoseManagerIsCancelledIsDeletedAgain) {
    library("Kitchens", {projects_.string()});
    show_panel();
    ASSERT_EQ(panel_->current_library(), "Kitchens");
    platform_message_box_queue_answer(2);  // the manager: Cancel
    panel_->new_library();
    EXPECT_EQ(panel_->current_library(), "Kitchens");
    EXPECT_EQ(library_exists(kLibraryFolder, "Drag&Drop Library"), 0);

    // Accepted: the library stays and its name is asked for at once.
    platform_message_box_queue_answer(1);
    QTimer::singleShot(50, [this] {
        EXPECT_TRUE(panel_->rename_edit()->isVisible());
        EXPECT_EQ(panel_->rename_edit()->text().toStdString(), "Drag&Drop Library");
        panel_->rename_edit()->setText("Baths");
        ui2_post_accept_event(0, 0);
    });
    panel_->new_library();
    EXPECT_EQ(panel_->current_library(), "Drag&Drop Library");
    QTest::qWait(200);
    EXPECT_EQ(panel_->current_library(), "Baths");
    EXPECT_FALSE(panel_->rename_edit()->isVisible());
    EXPECT_EQ(library_exists(kLibraryFolder, "Baths"), 1);
}

TEST_F(LibraryPanel, RenameToAnEmptyNameOrCancelledChangesNothing) {
    library("Kitchens", {projects_.string()});
    show_panel();
    struct Case {
        const char* typed;
        bool accept;
    };
    for (const Case c : {Case{"", true}, Case{"Other", false}, Case{"../up", true}}) {
        SCOPED_TRACE(c.typed);
        QTimer::singleShot(20, [this, c] {
            panel_->rename_edit()->setText(c.typed);
            if (c.accept)
                ui2_post_accept_event(0, 0);
            else
                ui2_post_cancel_event(0, 0);
        });
        panel_->rename_library();
        EXPECT_EQ(panel_->current_library(), "Kitchens");
        EXPECT_FALSE(panel_->rename_edit()->isVisible());
        EXPECT_EQ(library_exists(kLibraryFolder, "Kitchens"), 1);
    }
    EXPECT_EQ(ui2_current_input_context(), nullptr);
}

TEST_F(LibraryPanel, RemoveAsksAndSelectsTheFirstLibraryEitherWay) {
    library("A", {projects_.string()});
    library("B", {projects_.string()});
    show_panel();
    panel_->select_library("B");
    platform_message_box_queue_answer(IDNO);
    panel_->remove_library();
    EXPECT_EQ(library_exists(kLibraryFolder, "B"), 1);
    EXPECT_EQ(panel_->current_library(), "A");
    ASSERT_FALSE(platform_message_box_shown().empty());
    EXPECT_NE(platform_message_box_shown().back().text.find("remove library B?"),
              std::string::npos);

    platform_message_box_queue_answer(IDYES);
    panel_->remove_library();
    EXPECT_EQ(library_exists(kLibraryFolder, "A"), 0);
    EXPECT_EQ(panel_->current_library(), "B");
    // The projects are not touched.
    EXPECT_TRUE(fs::exists(projects_));
}

TEST_F(LibraryPanel, RightDoubleClickOffersThePathToTheWaitingCommandFirst) {
    write_project((projects_ / "k.kvo").string(), {});
    library("Lib", {projects_.string()});
    show_panel();
    ASSERT_EQ(panel_->list()->count(), 1);
    const std::string path = (projects_ / "k.kvo").string();
    CLibraryList* list = panel_->list();
    const QPoint at = list->visualItemRect(list->item(0)).center();

    // A command waiting for a text takes the path: nothing is opened.
    InputContext waiting{};
    ui2_push_input_context(1, &waiting);
    waiting.accept_mask |= kAcceptText;
    QTimer::singleShot(
        10, [list, at] { QTest::mouseDClick(list->viewport(), Qt::RightButton, {}, at); });
    InputEvent event;
    ui2_wait_input_event(&event);
    EXPECT_EQ(event.kind, kInputEventText);
    EXPECT_EQ(event.text, path);
    ui2_free_input_event(&event);
    ui2_pop_input_context();
    EXPECT_NE(doc_->file_name, path);
}

}  // namespace KV_FILE_ID
