// Part info columns: the layer read with its repair, resets, sparse setters,
// persistent parts-list numbers, row copies that keep ids, the hand-out of
// new parts, and the column-usage flags of the project writer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "drawing2d/hatch_styles.h"
#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/deletion.h"
#include "model/layers.h"
#include "model/part_copies.h"
#include "model/part_info_columns.h"
#include "model/part_slots.h"
#include "model/part_table.h"
#include "model/part_thickness.h"
#include "model/scales_images.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"
#include "tests/model/solid_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

using PartInfo = ModelTest;

// Count and capacity are set by hand and no columns are allocated, so the first layer read takes
// the path without a layer column and answers 1. After doc_part_info_defaults the row reads the
// current layer, 7, and the smoothing angle reads 40. A part number past the count, 3 with a count
// of 2, answers 1 again.
TEST_F(PartInfo, LayerReadsOneWithoutAColumnAndTheCurrentLayerAfterAReset) {
    d->parts.count = 2;
    d->parts.capacity = 4;
    doc_set_current_layer_number(d.doc, 7);
    EXPECT_EQ(doc_part_layer(d.doc, 1), 1);
    EXPECT_EQ(d->part_info.layer, nullptr);
    doc_part_info_defaults(d.doc, 1);
    EXPECT_EQ(doc_part_layer(d.doc, 1), 7);
    EXPECT_EQ(doc_part_smoothing_angle(*d, 1), 40.0);
    EXPECT_EQ(doc_part_layer(d.doc, 3), 1) << "beyond the count";
}

TEST_F(PartInfo, StoredLayersOutsideTheTableAreRepairedAndAnnounced) {
    struct Case {
        int stored;
        int want;
        bool repaired;
    };
    // Stored layers from 1 to 256 stay as they are, as 12 and 256 show, and -5 is read as 5 but
    // kept as -5. The values 0, 300, -300 and 257 are replaced by the current layer, 9, in the
    // column itself.
    const Case cases[] = {{-5, 5, false},  {12, 12, false},   {0, 9, true},  {300, 9, true},
                          {-300, 9, true}, {256, 256, false}, {257, 9, true}};
    TheDocumentGuard guard;
    Document* doc = &theDocument;
    // The part is added to the global theDocument, so the observer registered below sees what the
    // layer read announces.
    ASSERT_EQ(doc_add_part(doc, 0), 1);
    doc_set_current_layer_number(doc, 9);
    ObserverLog log;
    // The observer is registered for mask 0x40 and ObserverLog::record appends each notification
    // to log.calls. The log is cleared before each case, so the size check counts only that case's
    // repair.
    ASSERT_EQ(doc_observer_add(0x40, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    for (const Case& c : cases) {
        log.calls.clear();
        doc_part_set_layer(doc, 1, c.stored);
        EXPECT_EQ(doc_part_layer(doc, 1), c.want) << c.stored;
        // Reading the column word directly shows that a repair is written back into the row, not
        // only applied to the answer.
        EXPECT_EQ(doc->part_info.layer[1], c.repaired ? 9 : c.stored) << c.stored;
        ASSERT_EQ(log.calls.size(), c.repaired ? 1u : 0u) << c.stored;
        if (c.repaired) {
            EXPECT_EQ(log.calls[0].masks[0], 0x40u);
        }
    }
}

TEST_F(PartInfo, LinkSlotAndGammaFollowTheirColumns) {
    for (int k = 1; k <= 2; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    // Without a link-slot column the read answers 1. Setting part 2 creates the column, and after
    // that the reset of part 1 stores 0 rather than 1.
    EXPECT_EQ(doc_part_link_slot(*d, 1), 1) << "absent column";
    ASSERT_EQ(doc_part_set_link_slot(d.doc, 2, 5, 0), 0);
    doc_part_info_defaults(d.doc, 1);
    EXPECT_EQ(doc_part_link_slot(*d, 1), 0) << "reset once the column exists";

    // With its last argument 1 the gamma setter does not create a missing column: the call still
    // returns 0 but gamma stays null. With 0 the column is made and the value stored.
    EXPECT_EQ(doc_part_set_gamma(d.doc, 1, 0.5, 1), 0);
    EXPECT_EQ(d->part_info.gamma, nullptr);
    EXPECT_EQ(doc_part_set_gamma(d.doc, 1, 0.5, 0), 0);
    ASSERT_NE(d->part_info.gamma, nullptr);
    EXPECT_EQ(doc_part_gamma(*d, 1), 0.5);
    // Index capacity + 1 is the last of capacity + 2 doubles, so a zero there shows the new column
    // is cleared to its end.
    EXPECT_EQ(d->part_info.gamma[d->parts.capacity + 1], 0.0) << "capacity + 2 doubles";
    EXPECT_EQ(doc_part_set_gamma(d.doc, 3, 0.5, 0), -1) << "beyond the count";
}

TEST_F(PartInfo, PersistentNumbersComeFromTheCounterWhichOnlyAnUpdateMoves) {
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    doc_set_persistent_counter(d.doc, 10);
    doc_set_persistent_increment(d.doc, 2);
    // Assigning stores the counter as it stands and does not move it, so parts 1 and 2 both get
    // 10. Only doc_persistent_counter_update adds the increment, 10 + 2 = 12, and returns the new
    // value, which part 3 then takes.
    EXPECT_EQ(doc_part_assign_persistent_number(d.doc, 1), 0);
    EXPECT_EQ(doc_part_assign_persistent_number(d.doc, 2), 0);
    EXPECT_EQ(doc_part_persistent_number(*d, 1), 10);
    EXPECT_EQ(doc_part_persistent_number(*d, 2), 10);
    EXPECT_EQ(doc_persistent_counter_update(d.doc), 12);
    EXPECT_EQ(doc_part_assign_persistent_number(d.doc, 3), 0);
    EXPECT_EQ(doc_part_persistent_number(*d, 3), 12);
    // Part 4 is past the count of 3, so the call fails with -1.
    EXPECT_EQ(doc_part_assign_persistent_number(d.doc, 4), -1);
    // The maximum is unsigned: a stored -1 is the largest number.
    doc_part_set_persistent_number(d.doc, 2, -1);
    EXPECT_EQ(doc_part_persistent_number_max(*d), -1);
    // From 20 with an increment of 2 the call answers 22.
    EXPECT_EQ(doc_persistent_counter_after(d.doc, 20), 22);
}

TEST_F(PartInfo, CopyingARowWithKeepIdsLeavesTheNumberingColumns) {
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    doc_part_set_material(d.doc, 1, "oak.jpg", 0);
    doc_part_set_persistent_number(d.doc, 1, 11);
    doc_part_set_linked_id(d.doc, 1, 21);
    doc_part_set_persistent_id2(d.doc, 1, 31, 0);
    doc_part_set_link_slot(d.doc, 1, 41, 0);
    doc_part_set_history(d.doc, 1, "made", 0);
    doc_part_set_layer(d.doc, 1, 4);
    doc_part_set_persistent_number(d.doc, 3, 13);
    doc_part_set_linked_id(d.doc, 3, 23);
    doc_part_set_persistent_id2(d.doc, 3, 33, 0);
    doc_part_set_link_slot(d.doc, 3, 43, 0);

    // Row 1 is copied onto row 3 with keep-ids set and history not asked for. Material and layer
    // arrive, while the persistent number, linked id, second persistent id and link slot of row 3
    // keep 13, 23, 33 and 43.
    doc_info_copy_item(1, 0, &d->part_info, 3, &d->part_info, 1, 1, 0);
    EXPECT_STREQ(doc_part_material(*d, 3), "oak.jpg");
    EXPECT_EQ(doc_part_layer(d.doc, 3), 4);
    EXPECT_STREQ(doc_part_history(*d, 3), "") << "history not asked for";
    EXPECT_EQ(doc_part_persistent_number(*d, 3), 13);
    EXPECT_EQ(d->part_info.linked_id[3], 23);
    EXPECT_EQ(d->part_info.persistent_id2[3], 33);
    EXPECT_EQ(doc_part_link_slot(*d, 3), 43);

    // Copying onto row 2 without keep-ids and with history brings all four numbering values of row
    // 1 (11, 21, 31 and 41) and its history text "made".
    doc_info_copy_item(1, 0, &d->part_info, 2, &d->part_info, 1, 0, 1);
    EXPECT_EQ(doc_part_persistent_number(*d, 2), 11);
    EXPECT_EQ(d->part_info.linked_id[2], 21);
    EXPECT_EQ(doc_part_link_slot(*d, 2), 41);
    EXPECT_STREQ(doc_part_history(*d, 2), "made");
}

// Clearing a range of rows a column at a time leaves the columns as
// clearing them row by row does: defaults where a column exists, the
// columns made that the row reset makes, the others left absent, rows
// outside the range untouched, the highest number still counted.
TEST_F(PartInfo, RangeResetsMatchRowResets) {
    // Both documents are built identically. Rows 2 to 4 of one are reset one at a time and those
    // of the other through the range calls, and then all five rows are compared.
    OwnedDocument row, range;
    for (Document* doc : {row.doc, range.doc}) {
        doc_set_current_layer(doc, 3);
        for (int k = 1; k <= 5; ++k) ASSERT_EQ(doc_add_part(doc, 0), k);
        for (int k = 1; k <= 5; ++k) {
            doc_part_set_material(doc, k, "oak.jpg", 0);
            doc_part_set_persistent_number(doc, k, 10 + k);
            doc_part_set_gamma(doc, k, 0.5 * k, 0);
            doc_part_set_layer(doc, k, 7);
            // The attribute setters take the parts capacity as the length of their columns.
            doc_attr_set_multiplier(&doc->part_attributes, doc->parts.capacity, k, 3.0);
            doc_attr_set_name(&doc->part_attributes, doc->parts.capacity, k, "board", 0);
            doc_attr_set_id(&doc->part_attributes, doc->parts.capacity, k, 100 + k);
        }
        // The smoothing-angle column is removed in both documents, so the comparison checks that
        // the range reset creates it just as the row reset does.
        std::free(doc->part_info.smoothing_angle);
        doc->part_info.smoothing_angle = nullptr;
    }
    for (int k = 2; k <= 4; ++k) {
        doc_part_info_defaults(row.doc, k);
        doc_attr_defaults(k, row->parts.capacity, &row->part_attributes);
    }
    ASSERT_EQ(doc_part_info_defaults_range(range.doc, 2, 4), 0);
    doc_attr_defaults_range(2, 4, range->parts.capacity, &range->part_attributes);
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_STREQ(doc_part_material(*range, k), doc_part_material(*row, k));
        EXPECT_EQ(doc_part_persistent_number(*range, k), doc_part_persistent_number(*row, k));
        EXPECT_EQ(range->part_info.gamma[k], row->part_info.gamma[k]);
        EXPECT_EQ(doc_part_layer(range.doc, k), doc_part_layer(row.doc, k));
        ASSERT_NE(range->part_info.smoothing_angle, nullptr);
        EXPECT_EQ(range->part_info.smoothing_angle[k], row->part_info.smoothing_angle[k]);
        EXPECT_EQ(range->part_attributes.multiplier[k], row->part_attributes.multiplier[k]);
        EXPECT_STREQ(range->part_attributes.name[k], row->part_attributes.name[k]);
        EXPECT_EQ(range->part_attributes.ids[k], row->part_attributes.ids[k]);
    }
    // No row ever had a history or a weight, so neither reset may create those columns.
    EXPECT_EQ(range->part_info.history, nullptr) << "a column no row had";
    EXPECT_EQ(range->part_attributes.weight, nullptr);
    // A reset row takes the current layer, 3, in place of the 7 stored before.
    EXPECT_EQ(doc_part_layer(range.doc, 3), 3) << "the current layer";
    EXPECT_EQ(doc_part_persistent_number_max(*range), doc_part_persistent_number_max(*row));
    // Rows 1 and 5 keep 11 and 15, so a maximum of 15 shows that the reset rows hold nothing
    // higher and that the range reset updates the maximum as row resets do.
    EXPECT_EQ(doc_part_persistent_number_max(*range), 15);
}

// A run of values read for every part becomes the column it fills when
// there is none (nothing beyond the parts is left unset); over a column
// that exists, or for fewer parts, the values are stored into the column.
TEST_F(PartInfo, TakenRunsBecomeTheColumnOnlyWhenTheyFillOne) {
    struct Case {
        const char* name;
        bool column_before;
        int n;
        bool taken;
    } cases[] = {
        {"no column, every part", false, 3, true},
        {"a column, every part", true, 3, false},
        {"no column, fewer parts", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedDocument m;
        Document* doc = m.doc;
        // Three parts in a capacity of 4: a column taken whole holds words 0 to 5, which is one
        // more than the capacity plus one.
        doc->parts.count = 3;
        doc->parts.capacity = 4;
        if (c.column_before) {
            // Setting part 3 to 7.0 creates both columns, so in this case the runs are written
            // over existing columns.
            ASSERT_EQ(doc_part_set_smoothing_angle(doc, 3, 7.0), 0);
            ASSERT_EQ(doc_part_set_multiplier(doc, 3, 7.0), 0);
        }
        const double* smoothing_before = doc->part_info.smoothing_angle;
        auto run = [&] {
            auto* v = static_cast<double*>(std::malloc(sizeof(double) * 6));
            for (int k = 0; k < 6; ++k) v[k] = -1.0;  // words the call must not leave
            for (int p = 1; p <= c.n; ++p) v[p] = 10.0 * p;
            return v;
        };
        double* angles = run();
        // The take calls own the block they are given. It is either kept as the column or its
        // values are stored and the block released, and the caller never frees it.
        ASSERT_EQ(doc_parts_take_smoothing_angles(doc, angles, c.n), 0);
        double* multipliers = run();
        ASSERT_EQ(doc_parts_take_multipliers(doc, multipliers, c.n), 0);
        auto* layers = static_cast<int16_t*>(std::malloc(sizeof(int16_t) * 6));
        // Layers come as 16-bit words: part p gets p + 1, and the words past the run are -1 so
        // that any of them left in the column would show.
        for (int p = 0; p < 6; ++p) layers[p] = static_cast<int16_t>(p <= c.n ? p + 1 : -1);
        ASSERT_EQ(doc_parts_take_layers(doc, layers, c.n), 0);

        const double* const columns[] = {doc->part_info.smoothing_angle,
                                         doc->part_attributes.multiplier};
        // A block not taken is freed: only a taken one is compared by address.
        if (c.taken) {
            EXPECT_EQ(columns[0], angles);
            EXPECT_EQ(columns[1], multipliers);
        } else if (c.column_before) {
            EXPECT_EQ(columns[0], smoothing_before);
        }
        for (const double* column : columns) {
            for (int p = 1; p <= 3; ++p)
                EXPECT_EQ(column[p], p <= c.n ? 10.0 * p : c.column_before ? 7.0 : 0.0) << p;
            if (c.taken) {
                // A taken block becomes the column only after words 0, 4 and 5, filled with -1 by
                // the run, are set to 0.
                EXPECT_EQ(column[0], 0.0);
                EXPECT_EQ(column[4], 0.0);
                EXPECT_EQ(column[5], 0.0);
            }
        }
        // The layer column always ends up holding the run's values, with part 3 at 0 when only two
        // values were read.
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(doc->part_info.layer[p], p <= c.n ? p + 1 : 0) << p;
    }
}

TEST_F(PartInfo, LinkedPartAndMaterialNameAreLookedUp) {
    for (int k = 1; k <= 2; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    doc_part_set_id(d.doc, 2, 77);
    doc_part_set_linked_id(d.doc, 1, 77);
    // The linked part is the one whose id equals the linked id: 77 finds part 2, and 78 matches no
    // part, so the answer is 0.
    EXPECT_EQ(doc_part_linked_part(*d, 1), 2);
    doc_part_set_linked_id(d.doc, 1, 78);
    EXPECT_EQ(doc_part_linked_part(*d, 1), 0);
    doc_part_set_material(d.doc, 1, "C:\\lib\\woods\\oak.jpg", 0);
    // The material name is the part of the path after its last backslash.
    EXPECT_STREQ(doc_part_material_name(*d, 1), "oak.jpg");
    // A material path keeps its 512-byte width, cut at a whole character.
    const std::string long_path(600, 'm');
    doc_part_set_material(d.doc, 1, long_path.c_str(), 0);
    // 600 bytes of one-byte characters are cut to 511, leaving room for the terminating zero.
    EXPECT_EQ(std::strlen(doc_part_material(*d, 1)), 511u);
}

TEST_F(PartInfo, NewPartsWithDefaultsGetConsecutiveIdsWorkshopFlagsAndTheCounter) {
    doc_set_persistent_counter(d.doc, 10);
    doc_set_persistent_increment(d.doc, 2);
    // Ids for new parts count up from this maximum, 101 and then 102.
    doc_set_part_id_max(d.doc, 100);
    // An argument of 1 gives the new part its defaults: a fresh id, workshop flags 1 and a
    // persistent number. With counter 10 and increment 2 the numbers are 12 and then 14.
    ASSERT_EQ(doc_add_part(d.doc, 1), 1);
    ASSERT_EQ(doc_add_part(d.doc, 1), 2);
    EXPECT_EQ(doc_part_id(*d, 1), 101);
    EXPECT_EQ(doc_part_id(*d, 2), 102);
    EXPECT_EQ(doc_part_workshop_flags(*d, 1), 1);
    EXPECT_EQ(doc_part_workshop_flags(*d, 2), 1);
    // Each new part takes the counter brought up to date before it.
    EXPECT_EQ(doc_part_persistent_number(*d, 1), 12);
    EXPECT_EQ(doc_part_persistent_number(*d, 2), 14);
}

// The highest number of parts 1..count as a count of every part finds it.
uint32_t counted_highest(const Document& doc) {
    uint32_t highest = 0;
    for (int p = 1; p <= doc.parts.count; ++p)
        highest = std::max(highest, static_cast<uint32_t>(doc_part_persistent_number(doc, p)));
    return highest;
}

// The maximum is asked after every step, so that each step starts from what
// the one before left counted; the counter is held at 0 for the question,
// so that only the parts' numbers decide the answer.
TEST_F(PartInfo, TheHighestPersistentNumberStaysWhatAFullCountFinds) {
    Document* doc = d.doc;
    // The global counter and increment are saved here and put back at the end, because the steps
    // change both.
    const int counter = doc_persistent_counter();
    const int increment = doc_persistent_increment();
    doc_set_persistent_increment(doc, 2);
    for (int k = 0; k < 5; ++k) {
        const int part = add_solid(doc, box_spec(10, 10, 10, 20.0 * k));
        ASSERT_EQ(part, k + 1);
        // The five boxes get 10, 20, 30, 40 and 50, so part 5 starts out holding the highest
        // number.
        doc_part_set_persistent_number(doc, part, 10 * (k + 1));
    }
    auto copy_parts = [](Document* doc, std::initializer_list<int> which, int copies) {
        IntList parts{};
        for (int p : which) array_int_append(p, &parts);
        IntList texts{};
        doc_parts_copy_multiple(doc, &parts, nullptr, &texts, copies, 0, 0, 0, 100, 0);
        array_free(&parts);
        array_free(&texts);
    };
    struct Step {
        const char* name;
        std::function<void(Document*)> run;
    };
    const Step steps[] = {
        {"counted first", [](Document*) {}},
        {"new parts with defaults",
         [](Document* doc) {
             doc_set_persistent_counter(doc, 60);
             for (int k = 0; k < 3; ++k) doc_add_part(doc, 1);
         }},
        {"the highest lowered", [](Document* doc) { doc_part_set_persistent_number(doc, 8, 3); }},
        {"lowered and given back",
         [](Document* doc) {
             doc_part_set_persistent_number(doc, 7, 1);
             doc_part_set_persistent_number(doc, 7, 64);
         }},
        {"the two highest lowered",
         [](Document* doc) {
             // With parts 6 and 7 both at 2 the maximum falls back to 50, the number of part 5.
             doc_part_set_persistent_number(doc, 7, 2);
             doc_part_set_persistent_number(doc, 6, 2);
         }},
        {"a middle part raised above all",
         [](Document* doc) { doc_part_set_persistent_number(doc, 3, 500); }},
        {"-1 is the largest", [](Document* doc) { doc_part_set_persistent_number(doc, 2, -1); }},
        {"-1 taken back", [](Document* doc) { doc_part_set_persistent_number(doc, 2, 7); }},
        {"a low row copied over the highest",
         [](Document* doc) {
             // Row 1, numbered 10, is copied without keep-ids over row 3. Row 3 held 500 from the
             // step before, so the maximum must drop.
             doc_info_copy_item(1, 0, &doc->part_info, 3, &doc->part_info, 1, 0, 0);
         }},
        {"a row reset", [](Document* doc) { doc_part_info_defaults(doc, 5); }},
        {"a run copied and numbered below the highest",
         [](Document* doc) {
             doc_part_set_persistent_number(doc, 2, 700);
             doc_parts_number_from(doc, 2, &doc->part_info, 2, 5);
         }},
        {"a run copied and numbered above all",
         [](Document* doc) { doc_parts_number_from(doc, 4, &doc->part_info, 3, 1000); }},
        {"parts copied in a line",
         [&](Document* doc) {
             copy_parts(doc, {1, 4}, 3);
         }},
        {"the last part removed", [](Document* doc) { doc_remove_last_part(doc); }},
        {"a part moved down over the highest",
         [](Document* doc) {
             doc_part_set_persistent_number(doc, 4, 900);
             // Part 4, now the highest at 900, is moved to the last slot and removed, so the 900
             // leaves the counted parts.
             doc_part_move(doc, 4, doc->parts.count);
             doc_remove_last_part(doc);
         }},
        {"parts deleted", [](Document* doc) { doc_part_delete(doc, 4, 0); }},
        {"the count lowered over the highest",
         [](Document* doc) {
             const int last = doc->parts.count;
             doc_part_set_persistent_number(doc, last, 800);
             doc_part_set_persistent_number(doc, 1, 300);
             // Lowering the count by one drops the part numbered 800, and part 1's 300 must become
             // the maximum.
             doc_part_count(doc, last - 1);
         }},
        {"slots taken again",
         [](Document* doc) {
             // New parts reuse the slots that the lowered count and the removals freed.
             for (int k = 0; k < 4; ++k) doc_add_part(doc, 1);
         }},
        {"all parts removed",
         [](Document* doc) {
             while (doc->parts.count > 0) doc_remove_last_part(doc);
         }},
        {"new parts after all were removed",
         [](Document* doc) {
             // After every part is gone the maximum must follow only the two new parts, numbered
             // 42 and 44 from counter 40.
             doc_set_persistent_counter(doc, 40);
             for (int k = 0; k < 2; ++k) doc_add_part(doc, 1);
         }},
    };
    for (const Step& step : steps) {
        step.run(doc);
        doc_set_persistent_counter(doc, 0);
        EXPECT_EQ(static_cast<uint32_t>(doc_part_persistent_number_max(*doc)),
                  counted_highest(*doc))
            << step.name << ", " << doc->parts.count << " parts";
    }
    doc_set_persistent_counter(doc, counter);
    doc_set_persistent_increment(doc, increment);
}

TEST_F(PartInfo, APartIdHandedOutIsNeverZero) {
    // With a maximum of -1 the next id would be 0; the part gets 1 instead.
    doc_set_part_id_max(d.doc, -1);
    ASSERT_EQ(doc_add_part(d.doc, 1), 1);
    EXPECT_NE(doc_part_id(*d, 1), 0);
    EXPECT_EQ(doc_part_id(*d, 1), 1) << "one above the highest other id";
}

// ---- column usage --------------------------------------------------------------------------

std::vector<int> set_flags(const Document& doc) {
    int flags[kPartColumnFlagCount];
    // The call fills every flag from the columns over parts 1 to count. set_flags returns the
    // 1-based numbers of the flags that are on.
    doc_part_columns_used(flags, doc.parts.count, &doc.part_info, &doc.part_attributes);
    std::vector<int> on;
    for (int i = 0; i < kPartColumnFlagCount; ++i)
        if (flags[i]) on.push_back(i + 1);
    return on;
}

TEST_F(PartInfo, ColumnUsageFlagsNameTheColumnsWithValues) {
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    // Reset rows: layer, smoothing angle and zeros only.
    EXPECT_EQ(set_flags(*d), (std::vector<int>{15, 22}));
    doc_part_set_designation(d.doc, 2, "Door");
    // A designation on part 2 turns on flag 5, and setting it back to empty turns it off again.
    EXPECT_EQ(set_flags(*d), (std::vector<int>{5, 15, 22}));
    doc_part_set_designation(d.doc, 2, "");
    doc_part_set_custom_text2(d.doc, 3, "x");
    // A second custom text turns on two flags, 8 and 13.
    EXPECT_EQ(set_flags(*d), (std::vector<int>{8, 13, 15, 22}));
    doc_part_set_custom_text2(d.doc, 3, "");
    doc_part_set_link_slot(d.doc, 1, 2, 0);
    doc_part_set_new_material_id(d.doc, 1, -4, 0);  // only ids above 0 count
    doc_part_set_weight(d.doc, 1, 1e-9);            // within the tolerance
    // Of the three values set on part 1, only the link slot adds flags, 25 and 34. The negative
    // new material id and the tiny weight add none.
    EXPECT_EQ(set_flags(*d), (std::vector<int>{15, 22, 25, 34}));

    int flags[kPartColumnFlagCount];
    // Every flag starts at 7, so all of them reading 0 after a count of 0 shows the call writes
    // every flag rather than only setting some.
    doc_column_flags_init(flags, 7);
    doc_part_columns_used(flags, 0, &d->part_info, &d->part_attributes);
    for (int f : flags) EXPECT_EQ(f, 0) << "a part count of 0";
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(PartInfo, APairRecordMovesAndItsPartnerPointsAtTheNewSlot) {
    for (int k = 1; k <= 9; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    const size_t room = static_cast<size_t>(d->parts.capacity) + 4;
    // Each part has a record of four ints at 4 * part, and the block is sized and cleared with
    // room past the capacity.
    d->part_pair_links = static_cast<int*>(std::calloc(4 * room, sizeof(int)));
    int* links = d->part_pair_links;
    auto record = [links](int part) {
        return std::vector<int>(links + 4 * part, links + 4 * part + 4);
    };
    // Without any pair nothing moves.
    links[4 * 7] = 1;
    links[4 * 7 + 1] = 9;
    // The move goes from part 7 to part 3. With a pair count of 0 nothing is copied, and record 3
    // stays zero.
    doc_part_pair_move(d.doc, 3, 7);
    EXPECT_EQ(record(3), (std::vector<int>{0, 0, 0, 0}));
    doc_part_pair_count(d.doc, 1);
    links[4 * 7 + 2] = 5;
    links[4 * 9] = 2;
    links[4 * 9 + 1] = 7;
    // With one pair, record 7, {1, 9, 5, 0}, is moved to 3 and cleared. Its partner, part 9, has
    // its second word changed from 7 to 3.
    doc_part_pair_move(d.doc, 3, 7);
    EXPECT_EQ(record(3), (std::vector<int>{1, 9, 5, 0}));
    EXPECT_EQ(record(7), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(links[4 * 9 + 1], 3);
    // A record without a partner: the part that named the source is found.
    links[4 * 3 + 1] = 0;
    links[4 * 9 + 1] = 3;
    // Record 3 names no partner, so the part whose record names 3, part 9, is found and pointed at
    // 6.
    doc_part_pair_move(d.doc, 6, 3);
    EXPECT_EQ(links[4 * 9 + 1], 6);
    // Moving a record onto its own slot leaves it as it is.
    doc_part_pair_move(d.doc, 6, 6);
    EXPECT_EQ(record(6), (std::vector<int>{1, 0, 5, 0}));
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(PartInfo, TheHistoryOfTheFirstListedPartIsAsked) {
    for (int k = 1; k <= 2; ++k) ASSERT_EQ(doc_add_part(d.doc, 0), k);
    doc_part_set_history(d.doc, 2, "moved", 0);
    IntList parts{};
    EXPECT_EQ(doc_part_history_not_empty(*d, &parts), 0) << "an empty list";
    array_int_append(1, &parts);
    array_int_append(2, &parts);
    // List items start at index 1. The first listed part, 1, has no history, so the answer is 0
    // although part 2 has one.
    EXPECT_EQ(doc_part_history_not_empty(*d, &parts), 0);
    // Replacing the first item with 2 puts the part with history at the head of the list, and the
    // answer becomes 1.
    parts.items[1] = 2;
    EXPECT_EQ(doc_part_history_not_empty(*d, &parts), 1);
    array_free(&parts);
}

}  // namespace KV_FILE_ID

namespace KV_FILE_ID {

TEST_F(PartInfo, ABoardIsCoatedWhenBothMainFacesCarryACovering) {
    const int board = add_solid(d.doc, box_spec(600, 400, 19));
    int top = 0, bottom = 0;
    // doc_part_thickness_faces returns the board's two main faces, top and bottom, and both must
    // be found.
    doc_part_thickness_faces(d.doc, board, &top, &bottom);
    ASSERT_NE(top, 0);
    ASSERT_NE(bottom, 0);
    EXPECT_EQ(doc_part_has_face_coating(d.doc, board), 0);
    hatch_set_face_covering_id(d.doc, top, 3);
    EXPECT_EQ(doc_part_has_face_coating(d.doc, board), 0) << "one face only";
    hatch_set_face_covering_id(d.doc, bottom, 4);
    // The coating is reported only once both main faces carry a covering id, 3 on the top and 4 on
    // the bottom.
    EXPECT_EQ(doc_part_has_face_coating(d.doc, board), 1);
}

}  // namespace KV_FILE_ID
