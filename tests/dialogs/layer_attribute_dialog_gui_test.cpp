// The layer attributes dialog shown: sorting, clicks that reach the layer
// of their row, the work layer, the tri-state buttons, the take-over of
// pens onto edges, the results of the two modes, Cancel, and the layer
// states with their files.
#include "dialogs/layer_attribute_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/grow_array.h"
#include "foundation/paths.h"
#include "input/prompts.h"
#include "model/layer_files.h"
#include "model/layers.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "plot/services_used.h"
#include "projectfile/undo.h"
#include "tests/dialogs/layer_fixture.h"

namespace fs = std::filesystem;

namespace KV_FILE_ID {
using namespace kvtest;

using Act = std::function<void(CLayerAttributeDlg*)>;

// Clicks a dialog button found by its object name.
void press(CLayerAttributeDlg* dialog, const char* name) {
    dialog->button(name)->click();
}

// The layers of the list from the top.
std::vector<int> shown(CLayerAttributeDlg* dialog, int n) {
    std::vector<int> layers;
    for (int r = 0; r < n; ++r) layers.push_back(dialog->layer_at(r));
    return layers;
}

// The row is scrolled into view first and its rectangle taken again, because a row out of view
// lies outside the viewport. Without x the click lands in the cell's centre; with x it lands x
// pixels in from the cell's left edge.
void click_list(CLayerAttributeDlg* dialog, int view_row, int column, int x = -1) {
    QTableView* list = dialog->list();
    const QRect cell = list->visualRect(list->model()->index(view_row, column));
    list->scrollTo(list->model()->index(view_row, column));
    const QRect now = list->visualRect(list->model()->index(view_row, column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(x < 0 ? now.center().x() : now.left() + x, now.center().y()));
    (void)cell;
}

// Types a name into the state combo and moves the focus away.
void type_state_name(CLayerAttributeDlg* dialog, const QString& name) {
    QLineEdit* edit = dialog->state_combo()->lineEdit();
    // The window is activated first so the edit can take the focus and the typed keys reach it.
    dialog->activateWindow();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    dialog->list()->setFocus();
    // processEvents delivers the focus change before the explicit FocusOut below.
    QApplication::processEvents();
    // Without a window manager the focus may not move: tell the edit itself.
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(edit, &out);
}

// Everything Cancel must restore: the three flag strings of the 256 layers, their names, pens and
// line types, each state's name and visible flags, and the current state. The defaulted ==
// compares every field.
struct Snapshot {
    std::string visible, selectable, changeable;
    std::vector<std::string> names;
    std::vector<int> pens, linetypes;
    std::vector<std::string> state_names;
    std::vector<std::string> state_visible;
    int current_state;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Document& d) {
    Snapshot s;
    // Copies 256 flags starting at index 1, since the layer arrays are one-based.
    s.visible.assign(d.layers.flags.visible + 1, 256);
    s.selectable.assign(d.layers.flags.selectable + 1, 256);
    s.changeable.assign(d.layers.flags.changeable + 1, 256);
    for (int l = 1; l <= 256; ++l) {
        s.names.push_back(d.layers.names[l]);
        s.pens.push_back(d.layers.pens[l]);
        s.linetypes.push_back(d.layers.linetypes[l]);
    }
    // Layer sets are one-based too and run from 1 to count.
    for (int k = 1; k <= d.layer_sets.count; ++k) {
        s.state_names.push_back(d.layer_sets.sets[k].name);
        s.state_visible.push_back(std::string(d.layer_sets.sets[k].flags.visible + 1, 256));
    }
    s.current_state = d.layer_sets.current;
    return s;
}

class LayerDialog : public ::testing::Test {
protected:
    LayerDialog() {
        platform_message_box_set_scripted(false);
        platform_file_dialog_set_scripted(true);
        // The sort keys are static, so each test starts from this fixed set and no test's sorting
        // reaches the next.
        CLayerAttributeDlg::sort_keys() =
            LayerSortKeys{{0}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 1};
        // The sample's own setting folder stays untouched.
        home_ = fs::temp_directory_path() / ("kv_layer_dialog_" + std::to_string(getpid()));
        fs::create_directories(home_ / "config");
        // Both variables are saved, set or unset, so the destructor can put back exactly what was
        // there, including their absence.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* v = std::getenv(name);
            saved_env_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
        setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        // Called after the variables change, and again in the destructor after they are restored.
        paths_cleanup();
    }
    ~LayerDialog() override {
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(false);
        for (const auto& [name, value] : saved_env_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        paths_cleanup();
        std::error_code ec;
        // remove_all needs write permission on the folders it empties, so the owner's permissions
        // are added back first. The error_code overloads keep teardown from throwing.
        fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(home_, ec);
    }
    // Runs the dialog directly: `act` on it once shown, then `button`.
    int run(int mode, const Act& act, const char* button, int state = 1) {
        // The dialog gets pointers into the document's settings, so it writes the load-default
        // flag and the import start back to them even when cancelled, as the import test shows.
        CLayerAttributeDlg dialog(d.d, state, mode, "Parts into layer", doc_current_layer(*d),
                                  &d->settings.Layer_Vorgabedatei_immer_laden,
                                  &d->settings.Layer_Import_Startindex);
        // A null button leaves closing to the action.
        when_shown<CLayerAttributeDlg>([act, button](CLayerAttributeDlg* dlg) {
            act(dlg);
            if (button) press(dlg, button);
        });
        const int code = dialog.DoModal();
        last_chosen_.clear();
        // The chosen layers are gathered after DoModal into last_chosen_, replacing the previous
        // run's.
        dialog.chosen_layers(&last_chosen_);
        return code;
    }
    LayerDocument d;
    fs::path home_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
    std::vector<int> last_chosen_;
};

// ---- the list -------------------------------------------------------------------------------

TEST_F(LayerDialog, SortingByHeadingsWithEmptyLayersAtTheBottom) {
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            auto& keys = CLayerAttributeDlg::sort_keys();
            // Key 0 name, ascending: a letter before a digit.
            dlg->sort_by(CLayerAttributeDlg::kNumber);
            // Number then name: name becomes key 0 with direction -1, ascending, and number drops
            // to key 1. The layers in use come first ("Alpha" before "002"), then the empty ones
            // from layer 5.
            dlg->sort_by(CLayerAttributeDlg::kName);
            EXPECT_EQ(keys.column[0], 0);
            EXPECT_EQ(keys.direction[0], -1);
            EXPECT_EQ(keys.column[1], 1);
            EXPECT_EQ(shown(dlg, 5), (std::vector<int>{1, 2, 3, 4, 12}));  // "Alpha", "002" ...
            EXPECT_EQ(dlg->layer_at(5), 5);                                // empty ones after
            // A second click on the same heading flips to direction 1. This reverses both groups:
            // used layers 12, 4, 3, 2, 1, then the empty layers from 256.
            dlg->sort_by(CLayerAttributeDlg::kName);
            EXPECT_EQ(keys.direction[0], 1);
            EXPECT_EQ(shown(dlg, 5), (std::vector<int>{12, 4, 3, 2, 1}));
            EXPECT_EQ(dlg->layer_at(5), 256);
            // Every key keeps the layers in use on top.
            for (int c : {5, 6, 7, 2, 8, 9}) {
                dlg->sort_by(c);
                std::vector<int> top = shown(dlg, 5);
                std::sort(top.begin(), top.end());
                EXPECT_EQ(top, (std::vector<int>{1, 2, 3, 4, 12})) << "column " << c;
            }
            // Without the flag, descending part counts lead with layer 2.
            dlg->empty_to_bottom_box()->click();
            dlg->sort_by(CLayerAttributeDlg::kParts);
            dlg->sort_by(CLayerAttributeDlg::kParts);
            EXPECT_EQ(shown(dlg, 3), (std::vector<int>{2, 12, 1}));
            dlg->sort_by(CLayerAttributeDlg::kParts);
            EXPECT_EQ(dlg->layer_at(255), 2);
        },
        "cancel");
}

TEST_F(LayerDialog, ClicksActOnTheLayerOfTheirRow) {
    doc_set_current_layer(d.d, 1);
    run(
        -1,
        [this](CLayerAttributeDlg* dlg) {
            // Descending part counts put layer 12 in row 1.
            dlg->sort_by(CLayerAttributeDlg::kParts);
            dlg->sort_by(CLayerAttributeDlg::kParts);  // descending: 2, 12, 1 ...
            ASSERT_EQ(dlg->layer_at(1), 12);
            // A click on Visible clears all three flags of layer 12 and reaches the document at
            // once, before OK.
            click_list(dlg, 1, CLayerAttributeDlg::kVisible);
            EXPECT_EQ(dlg->row(12).visible, 0);
            EXPECT_EQ(dlg->row(12).selectable, 0);
            EXPECT_EQ(dlg->row(12).changeable, 0);
            EXPECT_EQ(doc_layer_is_visible(*d, 12, 0, 0), 0);  // applied at once
            EXPECT_EQ(doc_layer_is_selectable(*d, 12), 0);
            // Changeable on sets the other two again.
            click_list(dlg, 1, CLayerAttributeDlg::kChangeable);
            EXPECT_EQ(dlg->row(12).visible, 1);
            EXPECT_EQ(dlg->row(12).selectable, 1);
            EXPECT_EQ(doc_layer_is_changeable(*d, 12), 1);

            // The work layer (1) cannot be switched off by a click.
            const int work_row = dlg->view_row_of(1);
            click_list(dlg, work_row, CLayerAttributeDlg::kVisible);
            EXPECT_EQ(dlg->row(1).visible, 1);
            // A click on the marker's place moves the work layer; beyond it, not.
            click_list(dlg, 0, CLayerAttributeDlg::kName, 40);
            EXPECT_EQ(dlg->work_layer(), 1);
            click_list(dlg, 0, CLayerAttributeDlg::kName, 5);
            EXPECT_EQ(dlg->work_layer(), 2);
            EXPECT_EQ(doc_current_layer(*d), 2);
        },
        "ok");
}

TEST_F(LayerDialog, TriStateButtonsAndTheWorkLayer) {
    doc_set_current_layer(d.d, 2);
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            QTableView* list = dlg->list();
            const auto select = [&](std::vector<int> layers) {
                list->clearSelection();
                for (int l : layers)
                    list->selectionModel()->select(
                        list->model()->index(dlg->view_row_of(l), 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
            };
            select({1, 2, 3});
            // tri_state uses 1 when all selected rows are set, 0 when none are and 2 when they
            // differ; 2 shows as PartiallyChecked.
            EXPECT_EQ(dlg->tri_state(0), 1);
            dlg->tri_button(0)->click();  // Visible 0: the other two follow
            EXPECT_EQ(dlg->tri_state(0), 0);
            EXPECT_EQ(dlg->tri_state(1), 0);
            EXPECT_EQ(dlg->tri_state(2), 0);
            EXPECT_EQ(dlg->row(1).visible + dlg->row(1).selectable + dlg->row(1).changeable, 0);
            EXPECT_EQ(dlg->row(3).visible, 0);
            // The work layer keeps its flags.
            EXPECT_EQ(dlg->row(2).visible + dlg->row(2).selectable + dlg->row(2).changeable, 3);
            select({1});
            dlg->tri_button(2)->click();  // Changeable 1 sets Selectable and Visible
            EXPECT_EQ(dlg->row(1).visible + dlg->row(1).selectable + dlg->row(1).changeable, 3);

            // Mixed: 2 leaves every row's own flag.
            select({1, 3});
            // Layer 1 is visible again and layer 3 is not, so Visible reads mixed.
            EXPECT_EQ(dlg->tri_state(0), 2);
            EXPECT_EQ(dlg->tri_button(0)->checkState(), Qt::PartiallyChecked);
            dlg->tri_button(1)
                ->click();  // Selectable 2 -> 0: clears Changeable, Visible stays mixed
            EXPECT_EQ(dlg->row(1).visible, 1);
            EXPECT_EQ(dlg->row(3).visible, 0);
            EXPECT_EQ(dlg->row(1).selectable, 0);
            EXPECT_EQ(dlg->row(1).changeable, 0);
        },
        "ok");
    // After OK the document holds layer 1 visible but not selectable, and the work layer 2 stays
    // visible.
    EXPECT_EQ(doc_layer_is_visible(*d, 1, 0, 0), 1);
    EXPECT_EQ(doc_layer_is_selectable(*d, 1), 0);
    EXPECT_EQ(doc_layer_is_visible(*d, 2, 0, 0), 1);
}

TEST_F(LayerDialog, TakeOverRepensTheEdgesAfterOneCheckpoint) {
    // Checkpoints count in the ring; no snapshot file is written.
    projfile_undo_snapshots_armed(1);
    projfile_fresh_document_flag(0);
    d->settings.Undo_flag = 1;
    d->settings.Undo_tiefe = 10;
    d->settings.Undo_pfad_20[0] = '\0';
    d->undo_ring = UndoRing{};
    const int steps = d->undo_ring.step;
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            // With take-over on, a click in a pen cell pops a pen combo over the row. Index 6
            // gives pen 7 for layer 2, and the combo hides after the choice.
            dlg->take_over_box()->click();
            ASSERT_EQ(dlg->take_over(), 1);
            click_list(dlg, dlg->view_row_of(2), CLayerAttributeDlg::kPen);
            CPenComboBox_kvd* pens = dlg->pen_combo();
            ASSERT_TRUE(pens->isVisible());
            pens->hidePopup();
            pens->setCurrentIndex(6);
            Q_EMIT pens->activated(6);  // pen 7 for layer 2
            EXPECT_EQ(dlg->row(2).pen, 7);
            EXPECT_FALSE(pens->isVisible());
            // Clicking another row's number cell ends the pen edit.
            click_list(dlg, dlg->view_row_of(200), CLayerAttributeDlg::kNumber);
            // Another change later takes no second checkpoint.
            click_list(dlg, dlg->view_row_of(12), CLayerAttributeDlg::kPen);
            pens->hidePopup();
            pens->setCurrentIndex(2);
            Q_EMIT pens->activated(2);
            click_list(dlg, dlg->view_row_of(200), CLayerAttributeDlg::kNumber);
        },
        "cancel");
    // Two pen changes made exactly one checkpoint, and Cancel does not undo the new edge pens.
    EXPECT_EQ(d->undo_ring.step, steps + 1);
    for (int part = 1; part <= d->parts.count; ++part) {
        const int layer = doc_part_layer(d.d, part);
        // Layer 2 parts must carry pen 7 and layer 12 parts pen 3 (index 2); parts on other layers
        // are not checked.
        const int want = layer == 2 ? 7 : layer == 12 ? 3 : -1;
        if (want < 0) continue;
        // Every edge of the part carries the new pen (kept after Cancel).
        ASSERT_GT(doc_part_edge_count(*d, part), 0);
        for (int e = doc_part_first_edge(*d, part); e <= doc_part_last_edge(*d, part); ++e) {
            int linetype = 0, pen = 0;
            doc_edge_pen_linetype(*d, 0, e, &linetype, &pen);
            EXPECT_EQ(pen, want) << "part " << part << " edge " << e;
        }
    }
}

TEST_F(LayerDialog, ResultsOfBothModesAndCancel) {
    // Single mode: the selected row's layer.
    IntList layers{};
    when_shown<CLayerAttributeDlg>([](CLayerAttributeDlg* dlg) {
        dlg->list()->selectRow(dlg->view_row_of(12));
        press(dlg, "ok");
    });
    // Mode 3 returns the one selected layer, 12.
    EXPECT_EQ(doc_layer_attributes_dialog(d.d, 3, "Layer", &layers), 12);

    // Choosing mode: the selected layers in list order.
    when_shown<CLayerAttributeDlg>([](CLayerAttributeDlg* dlg) {
        dlg->sort_by(CLayerAttributeDlg::kNumber);
        dlg->sort_by(CLayerAttributeDlg::kNumber);  // descending
        QTableView* list = dlg->list();
        for (int l : {2, 12, 4})
            list->selectionModel()->select(list->model()->index(dlg->view_row_of(l), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        press(dlg, "ok");
    });
    // Mode -1 returns how many layers were chosen. The list is sorted by descending number, so the
    // one-based items come in list order 12, 4, 2, not in selection order.
    EXPECT_EQ(doc_layer_attributes_dialog(d.d, -1, "Layer", &layers), 3);
    ASSERT_EQ(layers.count, 3);
    EXPECT_EQ(layers.items[1], 12);
    EXPECT_EQ(layers.items[2], 4);
    EXPECT_EQ(layers.items[3], 2);
    array_free(&layers);

    // Cancel puts every field back.
    const Snapshot start = snapshot(*d);
    when_shown<CLayerAttributeDlg>([](CLayerAttributeDlg* dlg) {
        click_list(dlg, dlg->view_row_of(3), CLayerAttributeDlg::kVisible);
        dlg->list()->selectRow(dlg->view_row_of(4));
        dlg->tri_button(1)->click();
        press(dlg, "clean_names");
        dlg->state_combo()->setCurrentIndex(1);
        Q_EMIT dlg->state_combo()->activated(1);  // a new state
        EXPECT_EQ(dlg->states().count, 2);
        press(dlg, "cancel");
    });
    // Cancel returns -1. The snapshot shows a flag click, a tri-state change, cleaned names and a
    // new state all undone.
    EXPECT_EQ(doc_layer_attributes_dialog(d.d, -1, "Layer", &layers), -1);
    EXPECT_TRUE(snapshot(*d) == start);
    array_free(&layers);
}

// ---- layer states ---------------------------------------------------------------------------

TEST_F(LayerDialog, NewStatesRenamingAndDeleting) {
    std::strcpy(d->layer_sets.sets[1].name, "unnamed");
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            QComboBox* combo = dlg->state_combo();
            ASSERT_EQ(combo->count(), 2);  // the state and the new entry
            // The combo lists the one state and then "<New entry>"; choosing it copies the current
            // state, with layer 3 hidden, as "unnamed;1".
            EXPECT_EQ(combo->itemText(1).toStdString(), "<New entry>");
            click_list(dlg, dlg->view_row_of(3), CLayerAttributeDlg::kVisible);  // hides layer 3
            combo->setCurrentIndex(1);
            Q_EMIT combo->activated(1);
            ASSERT_EQ(dlg->states().count, 2);
            EXPECT_EQ(dlg->current_state(), 2);
            EXPECT_STREQ(dlg->states().sets[2].name, "unnamed;1");
            EXPECT_EQ(dlg->states().sets[2].flags.visible[3], '0');  // a copy of the current one
            EXPECT_EQ(combo->currentText().toStdString(), "unnamed;1");

            // A name another state has gets ";1" when the combo loses the focus.
            type_state_name(dlg, "Fronts");
            EXPECT_STREQ(dlg->states().sets[2].name, "Fronts");
            // Renaming to "unnamed" clashes with state 1 on focus loss and gets ";1"; "Fronts" is
            // free and is taken as typed.
            type_state_name(dlg, "unnamed");
            EXPECT_STREQ(dlg->states().sets[2].name, "unnamed;1");
            QLineEdit* edit = combo->lineEdit();
            // A 200-character name is cut to 63 characters, both in the state and in the combo
            // item.
            Q_EMIT edit->textEdited(QString(200, 'x'));
            QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(edit, &out);
            EXPECT_EQ(std::string(dlg->states().sets[2].name), std::string(63, 'x'));
            EXPECT_EQ(combo->itemText(1).toStdString(), std::string(63, 'x'));

            // Deleting state 1 keeps index 1 current (the former state 2).
            dlg->state_combo()->setCurrentIndex(0);
            Q_EMIT dlg->state_combo()->activated(0);
            platform_message_box_set_scripted(true);
            // 6 is the scripted Yes. After state 1 goes, the former state 2 becomes index 1 and
            // stays current.
            platform_message_box_queue_answer(6);  // Yes
            press(dlg, "delete");
            ASSERT_EQ(dlg->states().count, 1);
            EXPECT_EQ(dlg->current_state(), 1);
            EXPECT_EQ(std::string(dlg->states().sets[1].name), std::string(63, 'x'));
            // The only state left cannot go.
            platform_message_box_queue_answer(6);
            // With one state left, delete does nothing even though Yes is queued.
            press(dlg, "delete");
            EXPECT_EQ(dlg->states().count, 1);
            platform_message_box_set_scripted(false);
        },
        "ok");
    ASSERT_EQ(d->layer_sets.count, 1);
    EXPECT_EQ(std::string(d->layer_sets.sets[1].name), std::string(63, 'x'));
}

TEST_F(LayerDialog, AProtectedStateRefusesChangesButItsBox) {
    // Status 1 marks the state protected and checks its box. Flag clicks, the pen combo, renaming,
    // editing names, cleaning names, resetting pens (no question asked) and the tri-state buttons
    // then leave everything as it was.
    d->layer_sets.sets[1].status = 1;
    doc_set_current_layer(d.d, 1);
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            ASSERT_TRUE(dlg->protected_box()->isChecked());
            const std::string name = dlg->states().sets[1].name;
            for (int c : {2, 3, 4}) {
                click_list(dlg, dlg->view_row_of(3), c);
                EXPECT_EQ(dlg->row(3).visible + dlg->row(3).selectable + dlg->row(3).changeable, 3);
            }
            click_list(dlg, dlg->view_row_of(3), CLayerAttributeDlg::kPen);
            EXPECT_FALSE(dlg->pen_combo()->isVisible());
            QTest::keyClicks(dlg->state_combo()->lineEdit(), "Other");
            EXPECT_EQ(dlg->state_combo()->currentText().toStdString(), name);
            type_state_name(dlg, "Other");
            EXPECT_EQ(std::string(dlg->states().sets[1].name), name);
            EXPECT_FALSE(dlg->list()->model()->flags(dlg->list()->model()->index(0, 0)) &
                         Qt::ItemIsEditable);
            press(dlg, "clean_names");
            EXPECT_STREQ(dlg->row(1).name, "Alpha");
            platform_message_box_set_scripted(true);
            press(dlg, "reset_pens");
            EXPECT_TRUE(platform_message_box_shown().empty());  // not even asked
            platform_message_box_set_scripted(false);
            dlg->tri_button(0)->click();
            EXPECT_EQ(dlg->row(3).visible, 1);
            // The box still lifts the protection.
            dlg->protected_box()->click();
            EXPECT_EQ(dlg->states().sets[1].status, 0);
            click_list(dlg, dlg->view_row_of(3), CLayerAttributeDlg::kVisible);
            EXPECT_EQ(dlg->row(3).visible, 0);
        },
        "ok");
}

TEST_F(LayerDialog, LoadAndSaveStateFiles) {
    // A file of two states written by the model's own writer.
    LayerSetList file{};
    // Both states start as copies of the document's state 1 with status 0; the first then hides
    // layer 12.
    ASSERT_EQ(doc_layer_sets_resize(&file, 2), 0);
    for (int k = 1; k <= 2; ++k) {
        doc_layer_set_copy(&file.sets[k], &d->layer_sets.sets[1]);
        file.sets[k].status = 0;
    }
    std::strcpy(file.sets[1].name, "Fronts hidden");
    file.sets[1].flags.visible[12] = '0';
    std::strcpy(file.sets[2].name, "All");
    const std::string good = (home_ / "states.txt").string();
    ASSERT_EQ(doc_layer_states_write(&file, good.c_str()), 0);
    doc_layer_sets_free(&file);
    const std::string old_version = (home_ / "old.txt").string();
    {
        std::ofstream f(old_version);
        // A file whose only content is version 1, which the load test expects the model to reject.
        f << "[Allgemein]\nVersion=1\n";
    }

    run(
        -1,
        [&](CLayerAttributeDlg* dlg) {
            // A file the model rejects changes nothing.
            platform_file_dialog_queue_answer(old_version);
            press(dlg, "load");
            EXPECT_EQ(dlg->states().count, 1);
            EXPECT_EQ(dlg->row(12).visible, 1);

            // The .kvo answer loads states.txt. State 1 becomes current, and its hidden layer 12
            // reaches the document at once.
            platform_file_dialog_queue_answer((home_ / "states.kvo").string());  // becomes .txt
            press(dlg, "load");
            ASSERT_EQ(dlg->states().count, 2);
            EXPECT_EQ(dlg->current_state(), 1);
            EXPECT_EQ(dlg->state_combo()->currentText().toStdString(), "Fronts hidden");
            EXPECT_EQ(dlg->row(12).visible, 0);
            EXPECT_EQ(doc_layer_is_visible(*d, 12, 0, 0), 0);

            platform_file_dialog_queue_answer((home_ / "saved.txt").string());
            press(dlg, "save");
            // A good save reports "File saved.txt saved" in prompt 2, and the file reads back with
            // both states. Clearing the prompt afterwards means a later "saved" message would
            // show.
            EXPECT_EQ(std::string(input_prompt_text(2)), "File saved.txt saved");
            LayerSetList back{};
            ASSERT_EQ(doc_layer_states_read(&back, (home_ / "saved.txt").c_str()), 0);
            EXPECT_EQ(back.count, 2);
            doc_layer_sets_free(&back);
            input_prompt2_set("");

            // A save whose write fails halfway: a file-size limit, which binds root
            // too, stops the new file early. An error naming the file, no "saved"
            // prompt, the old file as it was and no temporary file left beside it.
            const fs::path folder = home_ / "full";
            fs::create_directories(folder);
            const std::string target = (folder / "mine.txt").string();
            {
                std::ofstream f(target);
                f << "old content\n";
            }
            platform_file_dialog_queue_answer(target);
            platform_message_box_set_scripted(true);
            platform_message_box_queue_answer(6);  // overwrite: Yes
            {
                rlimit old_limit{};
                ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
                rlimit small = old_limit;
                // A 512-byte limit ends the write early. SIGXFSZ is ignored so the process gets a
                // failed write instead of being stopped, and both are restored right after the
                // save, before any assertion.
                small.rlim_cur = 512;
                const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
                ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
                press(dlg, "save");
                setrlimit(RLIMIT_FSIZE, &old_limit);
                std::signal(SIGXFSZ, old_handler);
            }
            std::vector<std::string> shown_texts;
            for (const ShownMessageBox& box : platform_message_box_shown())
                shown_texts.push_back(box.text);
            platform_message_box_set_scripted(false);
            // Exactly one entry may remain in the folder: the old file unchanged, with no
            // temporary file beside it.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
            std::ifstream in(target);
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content, "old content\n");
            bool told = false;
            // One of the recorded messages must say "could not be saved" and name the target path.
            for (const std::string& t : shown_texts)
                told |= t.find("could not be saved") != std::string::npos &&
                        t.find(target) != std::string::npos;
            EXPECT_TRUE(told);
            EXPECT_EQ(std::string(input_prompt_text(2)), "");
        },
        "ok");
}

TEST_F(LayerDialog, SaveAsDefaultAsksOnlyOverAnExistingFile) {
    // The default file must lie in the fixture's data folder, under the version folder the path
    // call creates.
    const fs::path file =
        fs::path(path_home_folder(KnownFolder::RoamingData, false)) / "kavro_layer_default.txt";
    // Written in the test's own user folder (its version folder made on the
    // way), never where other programs look.
    ASSERT_EQ(file.parent_path(), home_ / "data" / "KAVRO22.0");
    // Removed first, so the first save finds no file and asks nothing.
    fs::remove(file);
    run(
        -1,
        [](CLayerAttributeDlg* dlg) {
            platform_message_box_set_scripted(true);
            press(dlg, "save_default");            // nothing asked: nothing queued is needed
            platform_message_box_queue_answer(0);  // No: the file stays
            press(dlg, "save_default");
            int left = 0;
            // An empty queue after the second save shows that the question over the existing file
            // took the queued No.
            EXPECT_FALSE(platform_scripted_answer_take(&left));  // the No was taken
            platform_message_box_set_scripted(false);
        },
        "cancel");
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(LayerDialog, ImportStartTakesItsSignFromTheBox) {
    struct Case {
        int start;
        const char* typed;
        int want;
    } cases[] = {{5, "0", 1}, {5, "-4", 1}, {-5, "0", -1}, {-5, "12", -12}, {3, "300", 256}};
    for (const Case& c : cases) {
        d->settings.Layer_Import_Startindex = c.start;
        run(
            -1,
            [&c](CLayerAttributeDlg* dlg) {
                EXPECT_EQ(dlg->import_box()->isChecked(), c.start > 0);
                dlg->import_edit()->setText(c.typed);
            },
            "cancel");
        EXPECT_EQ(d->settings.Layer_Import_Startindex, c.want) << c.typed;
    }
    d->settings.Layer_Import_Startindex = 7;
    run(
        -1, [](CLayerAttributeDlg* dlg) { dlg->import_box()->click(); }, "cancel");
    EXPECT_EQ(d->settings.Layer_Import_Startindex, -7);
}

TEST_F(LayerDialog, PenSwatchesShowEachPensColour) {
    // Pen 20's screen colour 1.0, 0.5, 0.0 shows as 255, 127, 0 in the swatch centre. The points
    // at x 1, y 3 and y 12 around it stay white.
    d->pens.screen[20][0] = 1.0, d->pens.screen[20][1] = 0.5, d->pens.screen[20][2] = 0.0;
    const QImage swatch = CLayerAttributeDlg::pen_swatch(*d, 20);
    EXPECT_EQ(swatch.pixelColor(8, 8), QColor(255, 127, 0));
    EXPECT_EQ(swatch.pixelColor(1, 8), QColor(Qt::white));
    EXPECT_EQ(swatch.pixelColor(8, 3), QColor(Qt::white));
    EXPECT_EQ(swatch.pixelColor(8, 12), QColor(Qt::white));
}

}  // namespace KV_FILE_ID
