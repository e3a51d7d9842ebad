// Change announcements: which derived data each part mask drops, who is told
// (only theDocument notifies), the observer list, and which announcements
// drop the project preview images.
#include <cstdlib>
#include <vector>

#include "model/bvh.h"
#include "model/edge_chains.h"
#include "model/face_centres.h"
#include "model/normals.h"
#include "model/part_boxes.h"
#include "model/part_slots.h"
#include "model/part_thickness.h"
#include "tests/model/model_fixture.h"
#include "tests/model/part_fixture.h"

namespace KV_FILE_ID {
using namespace kvtest;

// Each test here works on the global theDocument. Members are built in declaration order, so guard
// exists before log and doc. Every ObserverLog::record call registered with &log lands in
// log.calls.
class Announcements : public ModelTest {
protected:
    TheDocumentGuard guard;
    ObserverLog log;
    // Only theDocument announces changes, so tests that must stay silent build an OwnedDocument
    // instead of using this pointer.
    Document* doc = &theDocument;

    // Parts 1..n in theDocument.
    void add_parts(int n) {
        // add_part returns the new part's number; asserting it equals k checks that parts land as
        // 1..n with no gap. An ASSERT inside a void helper only leaves the helper, not the test.
        for (int k = 1; k <= n; ++k) ASSERT_EQ(add_part(doc, 1, k, k, k, k, k, k), k);
        // The GPU caches are made after every part exists, so gpu_caches[p] can be read and set
        // for each part 1..n.
        ASSERT_EQ(doc_part_gpu_caches_make(doc), 0);
    }
    void give_thumbnail(int slot) {
        // Sixteen bytes with a matching png_bytes make a preview that counts as present. Tests
        // then check whether png has become nullptr after an announcement.
        doc->thumbnails[slot].png = static_cast<uint8_t*>(std::malloc(16));
        doc->thumbnails[slot].png_bytes = 16;
    }
};

// ---- derived data by mask -------------------------------------------------------------

// Part 1 with every derived cache built (owning memory) and thickness in use.
void build_caches(Document* doc) {
    // The GPU caches are made first so that gpu_caches[1] exists before its dominant_linetype is
    // set at the end.
    ASSERT_EQ(doc_part_gpu_caches_make(doc), 0);
    // Both box caches get flags 1 and model_extents_valid is set, because what_was_dropped counts
    // boxes as dropped only when all three read zero.
    doc->box_cache[1] = BoxCacheEntry{0, 0, 0, 1, 1, 1, 1};
    doc->box_cache_2[1] = BoxCacheEntry{0, 0, 0, 1, 1, 1, 1};
    doc->model_extents_valid = 1;
    // Each old entry is freed before it is overwritten. The fresh calloc buffers below then belong
    // to the document, and the drop under test must release them.
    doc_part_normal_cache_free(&doc->normals[1]);
    // Flags 3 sets both bits: what_was_dropped reads bit 1 as face normals and bit 2 as corner
    // normals.
    doc->normals[1].flags = 3;
    doc_part_face_centres_free_entry(&doc->face_centres[1]);
    doc->face_centres[1] = FaceCentreCache{1, static_cast<double*>(std::calloc(6, sizeof(double)))};
    doc_part_edge_lengths_free_entry(&doc->edge_lengths[1]);
    doc->edge_lengths[1] = EdgeLengthCache{1, static_cast<double*>(std::calloc(4, sizeof(double)))};
    doc_adjacency_free(&doc->adjacency[1]);
    // A non-null hash is all what_was_dropped looks at for adjacency; the other two pointers stay
    // null.
    doc->adjacency[1] = EdgeAdjacencyTable{7, static_cast<uint32_t*>(std::calloc(8, sizeof(int))),
                                           nullptr, nullptr};
    doc_part_bvh_entry_free(&doc->part_bvhs[1]);
    doc->part_bvhs[1] =
        PartBvh{1, static_cast<BvhNode*>(std::calloc(1, sizeof(BvhNode))), nullptr, 1, 1};
    doc->part_bvhs_built = 1;  // as the hierarchy build marks it
    doc_model_bvh_free(doc);
    doc->model_bvh = static_cast<ModelBvh*>(std::calloc(1, sizeof(ModelBvh)));
    // Only triangles' valid and thickness_valid are read back. The areas and pair flags are set so
    // that a mask clearing only those cannot pass for a full thickness drop.
    doc->triangles[1].valid = 1;
    doc->thickness[1].areas_valid = 1;
    doc->thickness[1].pair_searched = 1;
    doc->thickness[1].thickness_valid = 1;
    // A nonzero dominant_linetype stands for GPU edge data being present; zero is read as dropped.
    doc->gpu_caches[1].dominant_linetype = 4;
}

// One flag per derived cache, each true when that cache is gone. Field order matches the columns
// of the case table below.
struct Dropped {
    bool boxes, face_normals, corner_normals, centres, model_bvh, part_bvh, thickness, triangles,
        adjacency, edge_lengths, gpu_edges;
};

// Only part 1 is read. A cache counts as dropped when its flag is zero or its pointer is null.
Dropped what_was_dropped(const Document& doc) {
    return Dropped{doc.box_cache[1].flags == 0 && doc.box_cache_2[1].flags == 0 &&
                       doc.model_extents_valid == 0,
                   (doc.normals[1].flags & 1) == 0,
                   (doc.normals[1].flags & 2) == 0,
                   doc.face_centres[1].centres == nullptr,
                   doc.model_bvh == nullptr,
                   doc.part_bvhs[1].nodes == nullptr,
                   doc.thickness[1].thickness_valid == 0,
                   doc.triangles[1].valid == 0,
                   doc.adjacency[1].hash == nullptr,
                   doc.edge_lengths[1].lengths == nullptr,
                   doc.gpu_caches[1].dominant_linetype == 0};
}

TEST_F(ModelTest, EachPartMaskDropsItsDerivedData) {
    struct Case {
        uint32_t mask;
        // Passed as the last argument of doc_part_update_and_notify. Compare the two 0x8 rows:
        // with 1 the GPU edge data survives, with 0 it is dropped.
        int skip_gpu;
        Dropped expected;
    };
    //                    boxes  fnorm  cnorm  centr  mbvh   pbvh   thick  tris   adj    elen   gpu
    const Case cases[] = {
        {0x0, 0, {true, true, true, true, true, true, true, true, true, true, true}},
        {0x1, 0, {true, true, true, true, true, true, false, false, false, true, true}},
        {0x2, 0, {false, true, false, false, false, false, true, false, false, true, true}},
        {0x4, 0, {false, false, true, false, false, false, false, true, false, true, false}},
        {0x8, 0, {false, false, false, false, false, false, false, false, true, false, true}},
        {0x10, 0, {false, false, false, false, false, false, false, false, false, true, true}},
        {0x20, 0, {false, false, false, false, false, false, false, false, false, true, true}},
        {0x40, 0, {false, false, false, false, false, false, false, false, false, false, false}},
        {0x800, 0, {false, false, false, false, true, true, false, false, false, false, false}},
        {0x1000, 0, {false, false, false, false, false, false, false, false, false, false, false}},
        {0x8, 1, {false, false, false, false, false, false, false, false, true, false, false}},
    };
    // Each case starts from a fresh OwnedDocument, so what one mask drops cannot show up as a drop
    // for the next case.
    for (const Case& c : cases) {
        OwnedDocument owned;
        Document* doc = owned.doc;
        ASSERT_EQ(add_part(doc, 1, 1, 1, 1, 1, 1, 1), 1);
        // A zeroed thickness array of capacity+4 entries makes thickness[1] a valid slot for
        // build_caches to fill.
        doc->thickness = static_cast<PartThicknessCache*>(
            std::calloc(static_cast<size_t>(doc->parts.capacity) + 4, sizeof(PartThicknessCache)));
        build_caches(doc);
        // Mask 0 drops every cache (first row). Mask 0x2 drops boxes, face normals, thickness,
        // edge lengths and GPU edges. Mask 0x40 and 0x1000 drop nothing.
        doc_part_update_and_notify(doc, 1, c.mask, 0, 0, 0, 0, 0, c.skip_gpu);
        const Dropped got = what_was_dropped(*doc);
        const Dropped& e = c.expected;
        // The message is built once and streamed into every failure, so each one names its mask in
        // hex and its skip value.
        const auto where = ::testing::Message()
                           << "mask 0x" << std::hex << c.mask << " skip " << c.skip_gpu;
        EXPECT_EQ(got.boxes, e.boxes) << where << " boxes";
        EXPECT_EQ(got.face_normals, e.face_normals) << where << " face normals";
        EXPECT_EQ(got.corner_normals, e.corner_normals) << where << " corner normals";
        EXPECT_EQ(got.centres, e.centres) << where << " centres";
        EXPECT_EQ(got.model_bvh, e.model_bvh) << where << " model hierarchy";
        EXPECT_EQ(got.part_bvh, e.part_bvh) << where << " part hierarchy";
        EXPECT_EQ(got.thickness, e.thickness) << where << " thickness";
        EXPECT_EQ(got.triangles, e.triangles) << where << " triangles";
        EXPECT_EQ(got.adjacency, e.adjacency) << where << " adjacency";
        EXPECT_EQ(got.edge_lengths, e.edge_lengths) << where << " edge lengths";
        EXPECT_EQ(got.gpu_edges, e.gpu_edges) << where << " GPU edge data";
    }
}

// ---- who is told ---------------------------------------------------------------------------

TEST_F(Announcements, AllMasksZeroReachesPartObserversOnly) {
    add_parts(1);
    ObserverLog document_only;
    // The first observer has only part mask 0x10. The second has part mask 0 and fourth mask 0x5,
    // so it hears only document announcements.
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    ASSERT_EQ(doc_observer_add(0, 0, 0, 0x5, 0, ObserverLog::record, &document_only), 0);
    // Every mask is zero, yet the observer with part mask 0x10 is still told about part 1. The
    // document-only observer is not called at all.
    doc_part_update_and_notify(doc, 1, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, std::vector<int>{1});
    EXPECT_TRUE(document_only.calls.empty());
}

TEST_F(Announcements, FileNameAndResetReachDocumentObserversInOrder) {
    // Each observer appends its name and the document mask it was told.
    struct Seen {
        // Each callback adds its own hundred to the fourth mask it received. One number thus
        // records both who was called and with which bits: 101 is a told with 0x1.
        static void a(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t m4, uint32_t,
                      void* user) {
            static_cast<std::vector<int>*>(user)->push_back(100 + static_cast<int>(m4));
        }
        static void b(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t m4, uint32_t,
                      void* user) {
            static_cast<std::vector<int>*>(user)->push_back(200 + static_cast<int>(m4));
        }
        static void c(const IntList* list, uint32_t, uint32_t, uint32_t, uint32_t m4, uint32_t,
                      void* user) {
            // Document announcements carry an empty element list.
            EXPECT_EQ(list->count, 0);
            static_cast<std::vector<int>*>(user)->push_back(300 + static_cast<int>(m4));
        }
    };
    std::vector<int> order;
    ASSERT_EQ(doc_observer_add(0, 0, 0, 0x1, 0, Seen::a, &order), 0);
    ASSERT_EQ(doc_observer_add(0, 0, 0, 0x4, 0, Seen::b, &order), 0);
    ASSERT_EQ(doc_observer_add(0, 0, 0, 0x5, 0, Seen::c, &order), 0);
    // Setting the file name announces document bit 0x1. a and c get 101 and 301; b, registered for
    // 0x4 only, is skipped.
    doc_set_file_name(doc, "/home/u/Kitchen.kvo", nullptr);
    EXPECT_EQ(order, (std::vector<int>{101, 301}));
    order.clear();
    // Reset announces 0x1 and then 0x4, each in registration order: 101 and 301, then 204 and 304.
    doc_reset(doc);
    EXPECT_EQ(order, (std::vector<int>{101, 301, 204, 304}));
}

TEST_F(Announcements, AScratchDocumentCallsNobody) {
    // All-ones masks match any announcement, so an empty log proves the scratch document reached
    // nobody at all.
    ASSERT_EQ(doc_observer_add(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                               ObserverLog::record, &log),
              0);
    OwnedDocument scratch;
    add_part(scratch.doc, 1, 1, 1, 1, 1, 1, 1);
    doc_part_update_and_notify(scratch.doc, 1, 0, 0, 0, 0, 0, 0, 0);
    doc_changed(scratch.doc, 0, 0, 0, 0x4, 0);
    doc_set_file_name(scratch.doc, "/tmp/a.kvo", nullptr);
    IntList one{};
    array_int_append(1, &one);
    // Even a direct call to doc_notify_observers on a scratch document returns 0 and calls no one.
    EXPECT_EQ(doc_notify_observers(scratch.doc, &one, 0x10, 0, 0, 0, 0), 0);
    array_free(&one);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(Announcements, DocumentChangesWithAnEmptyList) {
    ASSERT_EQ(doc_observer_add(0, 0, 0, 0x1, 0x1, ObserverLog::record, &log), 0);
    // Only the fifth mask is set and no element is given. Nothing is delivered, even though this
    // observer's fifth mask is 0x1.
    doc_changed(doc, 0, 0, 0, 0, 0x1);
    EXPECT_TRUE(log.calls.empty()) << "only the fifth mask and no element: nobody";
    doc_changed(doc, 0, 0, 0, 0x1, 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(log.calls[0].elements.empty());
    // masks[3] holds the fourth mask, the bit the observer was told.
    EXPECT_EQ(log.calls[0].masks[3], 0x1u);
}

TEST_F(Announcements, AListOfPartsIsToldOnceAndUnchanged) {
    add_parts(5);
    // A dominant_linetype of 4 marks GPU edge data; an update with 0x10 sets it back to 0.
    for (int p = 1; p <= 5; ++p) doc->gpu_caches[p].dominant_linetype = 4;
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    IntList parts{};
    // The list holds a duplicate 3 and a negative -3 to show that neither is removed, merged or
    // sorted before delivery.
    for (int p : {3, -3, 5, 3}) array_int_append(p, &parts);
    doc_parts_update_and_notify(doc, &parts, 0x10, 0, 0, 0, 0, 0);
    ASSERT_EQ(log.calls.size(), 1u);
    // The observer receives the very IntList the caller passed, not a copy.
    EXPECT_EQ(log.calls[0].list, &parts);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{3, -3, 5, 3}));
    EXPECT_EQ(list_values(parts), (std::vector<int>{3, -3, 5, 3}));
    // Parts 3 and 5 were updated (their GPU edge data dropped), the rest not.
    EXPECT_EQ(doc->gpu_caches[3].dominant_linetype, 0);
    EXPECT_EQ(doc->gpu_caches[5].dominant_linetype, 0);
    EXPECT_EQ(doc->gpu_caches[4].dominant_linetype, 4);
    array_free(&parts);

    log.calls.clear();
    // Announcing every part yields one call listing parts 1..5 in order.
    doc_all_parts_update_and_notify(doc, 0x10, 0, 0, 0, 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{1, 2, 3, 4, 5}));

    log.calls.clear();
    const int members[] = {0, 2, -4};
    // With count 2 the observer is told members[1] and members[2]. members[0] is not among them.
    doc_selection_update_and_notify(doc, 2, members, 0x10, 0, 0, 0, 0);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, (std::vector<int>{2, -4}));
}

// ---- the observer list ----------------------------------------------------------------

void callback_a(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, void*) {}
// A second function, so that the (callback, user) pair differs from callback_a with the same user.
void callback_b(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, void*) {}

TEST_F(Announcements, ObserverRegistrationAndRemoval) {
    int user = 0;
    struct Step {
        const char* what;
        bool add;
        uint32_t part_mask;
        DocObserverCallback callback;
        void* user;
        int result;
        int count_after;
    };
    // An observer is keyed by its callback and user pair. Adding the same pair again merges the
    // mask and returns 1; a null callback returns -2. Removing only some of its bits keeps the
    // observer and returns 1, removing the last bits deletes it with 0, and an unknown pair
    // returns 1.
    const Step steps[] = {
        {"first registration", true, 0x10, callback_a, &user, 0, 1},
        {"same pair again", true, 0x40, callback_a, &user, 1, 1},
        {"other user object", true, 0x10, callback_a, nullptr, 0, 2},
        {"other callback", true, 0x10, callback_b, &user, 0, 3},
        {"null callback", true, 0x10, nullptr, &user, -2, 3},
        {"remove 0x10 keeps 0x40", false, 0x10, callback_a, &user, 1, 3},
        {"remove 0x40 removes it", false, 0x40, callback_a, &user, 0, 2},
        {"unknown pair", false, 0x40, callback_a, &user, 1, 2},
        {"remove other user", false, 0x10, callback_a, nullptr, 0, 1},
        {"remove the last", false, 0x10, callback_b, &user, 0, 0},
        {"empty list", false, 0x10, callback_b, &user, 1, 0},
    };
    for (const Step& s : steps) {
        const int result = s.add ? doc_observer_add(s.part_mask, 0, 0, 0, 0, s.callback, s.user)
                                 : doc_observer_remove(s.part_mask, 0, 0, 0, 0, s.callback, s.user);
        EXPECT_EQ(result, s.result) << s.what;
        EXPECT_EQ(doc_observer_count(), s.count_after) << s.what;
    }
}

TEST_F(Announcements, MergedMasksReachTheObserverOnce) {
    add_parts(1);
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    // Same pair, so 0x40 is merged into the existing entry (result 1) rather than added as a
    // second one.
    ASSERT_EQ(doc_observer_add(0x40, 0, 0, 0, 0, ObserverLog::record, &log), 1);
    doc_part_update_and_notify(doc, 1, 0x40, 0, 0, 0, 0, 0, 0);
    doc_part_update_and_notify(doc, 1, 0x10, 0, 0, 0, 0, 0, 0);
    // Two announcements give two calls, so the merged entry is told once per announcement.
    EXPECT_EQ(log.calls.size(), 2u);
    // Returns 1 because 0x40 is still held, so the entry stays registered.
    ASSERT_EQ(doc_observer_remove(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 1);
    doc_part_update_and_notify(doc, 1, 0x10, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(log.calls.size(), 2u) << "0x10 was taken away";
}

TEST_F(Announcements, TheSeventeenthRegistrationDoublesTheList) {
    // Seventeen distinct user addresses make every registration a new pair, never a merge.
    std::vector<int> users(17);
    // Capacity starts at 0, becomes 16 with the first registration and doubles to 32 with the
    // seventeenth. doc_observers_free sets both count and capacity back to 0.
    EXPECT_EQ(doc_observer_capacity(), 0);
    for (int i = 0; i < 16; ++i) {
        ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, callback_a, &users[i]), 0);
    }
    EXPECT_EQ(doc_observer_capacity(), 16);
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, callback_a, &users[16]), 0);
    EXPECT_EQ(doc_observer_capacity(), 32);
    EXPECT_EQ(doc_observer_count(), 17);
    doc_observers_free();
    EXPECT_EQ(doc_observer_count(), 0);
    EXPECT_EQ(doc_observer_capacity(), 0);
}

// An observer that registers another one (moving the list) when it is told.
struct Chain {
    ObserverLog* late_log;
    // Counts the calls to first, so the late observer is registered only on the first call.
    int registered = 0;
    static void first(const IntList*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                      void* user) {
        auto* chain = static_cast<Chain*>(user);
        // The post-increment tests the old value, so only the first call registers.
        if (chain->registered++ == 0) {
            EXPECT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, chain->late_log), 0);
        }
    }
};

TEST_F(Announcements, AnObserverRegisteredDuringAnAnnouncementIsReachedByIt) {
    add_parts(1);
    // Fifteen fillers plus Chain fill all 16 slots, so the registration made inside the callback
    // has to grow the list to 32.
    std::vector<int> fillers(15);
    for (int& f : fillers) ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, callback_a, &f), 0);
    Chain chain{&log};
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, Chain::first, &chain), 0);
    ASSERT_EQ(doc_observer_capacity(), 16) << "the next registration moves the list";
    // Chain::first registers the logging observer in the middle of this announcement. The log
    // still receives part 1 exactly once from the same announcement.
    doc_part_update_and_notify(doc, 1, 0x10, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(doc_observer_capacity(), 32);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].elements, std::vector<int>{1});
}

// ---- preview images ---------------------------------------------------------------------

TEST_F(Announcements, PartZeroDropsNoDerivedDataButThePreviews) {
    add_parts(1);
    doc->gpu_caches[1].dominant_linetype = 4;
    doc->box_cache[1].flags = 1;
    give_thumbnail(0);
    give_thumbnail(4);
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    // Part 0 leaves the per-part caches alone but frees previews 0 and 4. Observers are still
    // told, with element 0.
    doc_part_update_and_notify(doc, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(doc->gpu_caches[1].dominant_linetype, 4);
    EXPECT_EQ(doc->box_cache[1].flags, 1);
    EXPECT_EQ(doc->thumbnails[0].png, nullptr);
    EXPECT_EQ(doc->thumbnails[4].png, nullptr);
    ASSERT_EQ(log.calls.size(), 1u) << "observers are still told, with part 0";
    EXPECT_EQ(log.calls[0].elements, std::vector<int>{0});
}

TEST_F(Announcements, WhichGroupAndObjectAnnouncementsDropThePreviews) {
    struct Case {
        const char* what;
        void (*announce)(Document*);
        bool drops;
    };
    // Only a single group and document bit 0x4 drop the previews. A list of groups, an object and
    // document bit 0x1 do not.
    const Case cases[] = {
        {"one group", [](Document* d) { doc_group_changed(d, 2, 0, 0x20, 0, 0, 0); }, true},
        {"a list of groups",
         [](Document* d) {
             IntList groups{};
             array_int_append(2, &groups);
             doc_groups_changed(d, &groups, 0, 0x20, 0, 0, 0);
             array_free(&groups);
         },
         false},
        {"an object", [](Document* d) { doc_ngo_changed(d, 3, 0, 0, 0x40, 0, 0); }, false},
        {"document bit 0x1", [](Document* d) { doc_changed(d, 0, 0, 0, 0x1, 0); }, false},
        {"document bit 0x4", [](Document* d) { doc_changed(d, 0, 0, 0, 0x4, 0); }, true},
    };
    // The observer holds group mask 0x20 and object mask 0x40 and a zero fourth mask. Of the five
    // cases, only the three group and object announcements reach it.
    ASSERT_EQ(doc_observer_add(0, 0x20, 0x40, 0, 0, ObserverLog::record, &log), 0);
    for (const Case& c : cases) {
        // The preview and model_extents_valid are reset before each case. projfile_free_thumbnails
        // then frees whatever the announcement left, so cases do not affect one another.
        give_thumbnail(1);
        doc->model_extents_valid = 1;
        c.announce(doc);
        EXPECT_EQ(doc->thumbnails[1].png == nullptr, c.drops) << c.what;
        projfile_free_thumbnails(doc);
    }
    EXPECT_EQ(log.calls.size(), 3u) << "the group and object observers";
    EXPECT_EQ(doc->model_extents_valid, 1) << "last case announced no group";
}

TEST_F(Announcements, ANewGroupDropsTheModelExtents) {
    doc->model_extents_valid = 1;
    // Announcing any group change, here group 1 with 0x20, clears model_extents_valid.
    doc_group_changed(doc, 1, 0, 0x20, 0, 0, 0);
    EXPECT_EQ(doc->model_extents_valid, 0);
}

// ---- translations -----------------------------------------------------------------------

TEST_F(Announcements, APureTranslationMovesBoxesAndTellsNobody) {
    add_parts(2);
    for (int p = 1; p <= 2; ++p) {
        doc->box_cache[p] = BoxCacheEntry{0, 0, 0, 1, 1, 1, 1};
        doc->box_cache_2[p] = BoxCacheEntry{0, 0, 0, 1, 1, 1, 1};
    }
    give_thumbnail(2);
    ASSERT_EQ(doc_observer_add(0x10, 0, 0, 0, 0, ObserverLog::record, &log), 0);
    IntList parts{};
    array_int_append(2, &parts);
    // Parts listed with offsets 5, 0, -1 and mode 4 shift both box caches: min_x goes 0→5 and
    // max_z goes 1→0. Part 2's preview is dropped and no observer is called.
    doc_parts_update_derived(doc, &parts, 5, 0, -1, 4);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(doc->box_cache[2].min_x, 5.0);
    EXPECT_EQ(doc->box_cache[2].max_z, 0.0);
    EXPECT_EQ(doc->box_cache_2[2].min_x, 5.0);
    EXPECT_EQ(doc->box_cache[1].min_x, 0.0) << "an unlisted part stays";
    EXPECT_EQ(doc->thumbnails[2].png, nullptr);

    // With the user coordinate system on, the parts are announced instead.
    input_ucs_enabled(doc, 1);
    // With the user coordinate system on, the same mode 4 drops the boxes (flags 0) instead of
    // moving them, and announces once with every mask zero.
    doc_parts_update_derived(doc, &parts, 5, 0, 0, 4);
    ASSERT_EQ(log.calls.size(), 1u);
    for (uint32_t mask : log.calls[0].masks) EXPECT_EQ(mask, 0u);
    EXPECT_EQ(doc->box_cache[2].flags, 0) << "dropped, not moved";
    // Turned off again, so the next call tests mode 3 alone, which announces as well.
    input_ucs_enabled(doc, 0);
    // Any other mode announces too.
    doc_parts_update_derived(doc, &parts, 5, 0, 0, 3);
    EXPECT_EQ(log.calls.size(), 2u);
    array_free(&parts);
}

}  // namespace KV_FILE_ID
