// The project header dialog: what its twelve fields show (dates above all),
// that nothing the user does there reaches the header's lines, and that the
// header's field names follow the language the dialog opens in.
#include "dialogs/project_header_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/ui_texts.h"
#include "model/document.h"
#include "platform/message_box.h"
#include "platform/registry.h"
#include "tests/support/test_document.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Once the dialog is open: the action on it (which ends it).
void when_open(std::function<void(CProjektkopfanzeige*)> act) {
    // The callback is tried every 20 ms until a visible header dialog exists, then runs once. The
    // caller's blocking call only returns if `act` closes the dialog.
    QTimer::singleShot(20, [act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CProjektkopfanzeige*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            act(dialog);
            return;
        }
        when_open(act);
    });
}

void set_line(Document* doc, int i, const char* text) {
    // snprintf cuts to the field's size and always terminates, so a field filled to its very end
    // has to be made with memset, as further below.
    std::snprintf(doc->project_header.lines[i].text, sizeof doc->project_header.lines[i].text, "%s",
                  text);
}

class ProjectHeaderDialog : public ::testing::Test {
protected:
    ProjectHeaderDialog() {
        platform_message_box_set_scripted(false);
        // Today is 14 March 2021 (noon, so no time zone moves the day).
        std::tm today{};
        // tm_year counts from 1900 and tm_mon from 0, so 121 and 2 mean March 2021. With tm_isdst
        // set to -1, mktime decides daylight time itself.
        today.tm_year = 121;
        today.tm_mon = 2;
        today.tm_mday = 14;
        today.tm_hour = 12;
        today.tm_isdst = -1;
        clock_set_fixed(std::mktime(&today));
        // The registry value sets the date format, and the language id sets the texts.
        language("9", kLangEnglish);
    }
    ~ProjectHeaderDialog() override {
        // Puts the clock, the registry value, the language and message-box scripting back, so
        // later tests see the system time and English.
        clock_use_system();
        platform_reg_delete_value(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID");
        lang_current_id(kLangEnglish);
        platform_message_box_set_scripted(true);
    }
    static void language(const char* primary, int id) {
        platform_reg_write_string(RegHive::CurrentUser, "SOFTWARE\\Velmora", "LangID", primary);
        lang_current_id(id);
    }
    TestDocument d;
};

TEST_F(ProjectHeaderDialog, DateLinesShowTodayTheTextOrNothing) {
    // Every case keeps the language id English and changes only the registry value. The date
    // format follows that value: "9" and "17" give month/day/year, "7" gives "14. 03. 2021". An
    // empty date line shows today. A text that is no valid date shows nothing. A date before 1900,
    // or any valid date, shows as typed.
    struct Case {
        const char* name;
        const char* primary;  // the configured language
        const char* typed;
        const char* shown;
    } cases[] = {
        {"empty, English", "9", "", "03/14/2021"},
        {"empty, German", "7", "", "14. 03. 2021"},
        {"empty, Japanese", "17", "", "03/14/2021"},
        {"no thirteenth month", "9", "31.13.2020", ""},
        {"no date at all", "9", "soon", ""},
        {"before 1900: as typed", "9", "1.5.1850", "1.5.1850"},
        {"a date: as typed", "7", "12/24/2020", "12/24/2020"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        language(c.primary, kLangEnglish);
        set_line(d.d, 10, c.typed);
        set_line(d.d, 11, c.typed);
        CProjektkopfanzeige dialog(d.d, nullptr, d->project_header.lines);
        EXPECT_EQ(dialog.shown_text(10), c.shown);
        EXPECT_EQ(dialog.shown_text(11), c.shown);
        // The shown text is only for display: the document's line keeps what was typed.
        EXPECT_STREQ(d->project_header.lines[10].text, c.typed);
    }
}

TEST_F(ProjectHeaderDialog, LinesAreCopiedToSixtyFourBytesAtWholeCharacters) {
    // An 'a' and umlauts: byte 64 is the first half of the 32nd umlaut.
    std::string umlauts = "a";
    for (int i = 0; i < 34; ++i) umlauts += "\xC3\xA4";
    set_line(d.d, 0, umlauts.c_str());
    // A line that fills its whole field, without a terminator.
    std::memset(d->project_header.lines[1].text, 'x', sizeof d->project_header.lines[1].text);
    CProjektkopfanzeige dialog(d.d, nullptr, d->project_header.lines);
    EXPECT_EQ(dialog.shown_text(0), umlauts.substr(0, 63));
    // A field filled to its end with no terminator shows all 64 bytes.
    EXPECT_EQ(dialog.shown_text(1), std::string(64, 'x'));
}

TEST_F(ProjectHeaderDialog, ShowsTheLinesReadOnlyAndLeavesThemAsTheyWere) {
    const char* texts[12] = {"Meier GmbH", "Ms Meier", "Hauptstr. 1", "12345",  "Berlin",
                             "DE",         "+49 30 1", "+49 30 2",    "a@b.de", "Kitchen",
                             "",           "1.4.2021"};
    for (int i = 0; i < 12; ++i) set_line(d.d, i, texts[i]);
    // A flag value that can be checked afterwards to show that flags are left alone too.
    d->project_header.lines[3].flags[1] = 7;
    const ProjectHeader before = d->project_header;
    // Compares only texts and flags, because the labels are expected to be written (see below).
    auto same_lines = [&] {
        for (int i = 0; i < 12; ++i) {
            const ProjectHeaderLine& a = before.lines[i];
            const ProjectHeaderLine& b = d->project_header.lines[i];
            if (std::memcmp(a.text, b.text, sizeof a.text) != 0 ||
                std::memcmp(a.flags, b.flags, sizeof a.flags) != 0)
                return false;
        }
        return true;
    };

    std::vector<std::string> labels, shown;
    bool all_read_only = true;
    when_open([&](CProjektkopfanzeige* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "PROJECT HEADER");
        for (int i = 0; i < 12; ++i) {
            labels.push_back(dialog->field_label(i)->text().toStdString());
            shown.push_back(dialog->field_edit(i)->text().toStdString());
            // Read-only, and drawn on the dialog's background: no white
            // field that invites typing.
            const QPalette& p = dialog->field_edit(i)->palette();
            // Read-only alone is not enough here: the field's Base colour must also equal the
            // Window colour.
            all_read_only = all_read_only && dialog->field_edit(i)->isReadOnly() &&
                            p.color(QPalette::Base) == p.color(QPalette::Window);
        }
        QLineEdit* customer = dialog->field_edit(0);
        customer->setFocus();
        // Typed keys and Backspace have no effect on the read-only field.
        QTest::keyClicks(customer, "typed");
        QTest::keyClick(customer, Qt::Key_Backspace);
        EXPECT_EQ(customer->text().toStdString(), "Meier GmbH");
        dialog->findChild<QPushButton*>("ok")->click();
    });
    dlg_show_project_header(d.d);
    EXPECT_TRUE(all_read_only);
    EXPECT_EQ(labels, (std::vector<std::string>{"Customer", "Contact", "Street, Number", "Zip Code",
                                                "City", "Country", "Phone", "Fax", "email",
                                                "Project", "Date", "Delivery date"}));
    std::vector<std::string> expected(texts, texts + 12);
    expected[10] = "03/14/2021";
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(same_lines());
    // The dialog writes its field names into the document's labels, even though the texts stay
    // untouched.
    EXPECT_STREQ(d->project_header.lines[10].label, "Date");

    // Opened in German, the header's field names become German ones; Esc
    // closes it, the lines again untouched.
    language("7", kLangGerman);
    std::string first_label;
    when_open([&](CProjektkopfanzeige* dialog) {
        first_label = dialog->field_label(0)->text().toStdString();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    dlg_show_project_header(d.d);
    EXPECT_EQ(first_label, "Kunde");
    EXPECT_STREQ(d->project_header.lines[0].label, "Kunde");
    EXPECT_STREQ(d->project_header.lines[11].label, "Liefertermin");
    EXPECT_TRUE(same_lines());
}

TEST_F(ProjectHeaderDialog, ScriptedModeShowsNothingAndTakesOneAnswer) {
    platform_message_box_set_scripted(true);
    // Two answers are queued; showing the header in scripted mode takes only the first, so 7
    // remains. The labels stay empty, so no field names are written in this mode.
    platform_message_box_queue_answer(1);
    platform_message_box_queue_answer(7);
    dlg_show_project_header(d.d);
    int next = 0;
    ASSERT_TRUE(platform_scripted_answer_take(&next));
    EXPECT_EQ(next, 7);
    EXPECT_STREQ(d->project_header.lines[0].label, "");
}

}  // namespace KV_FILE_ID
