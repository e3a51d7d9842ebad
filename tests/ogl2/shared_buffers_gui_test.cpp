// The shared vertex stores in a GL context: ranges hold the bytes given,
// stores are opened at twice the size of the one before when full, a
// range given back is reused, an emptied store other than the newest is
// filled again before a new one is made and deleted by a trim, a range
// mapped for writing holds what was written into it (also when a write batch maps its store once
// for many ranges, and when the batch's writers write them), and ranges of stores that went with
// their context are never given back into the stores of a new one.
#include "platform/gl_headers.h"

#include "ogl2/shared_buffers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "ogl2/gl_buffers.h"
#include "ogl2/shared_context.h"
#include "platform/process.h"

namespace KV_FILE_ID {

class Stores : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(CreateDummyContext(), 0);
        ogl2_make_shared_context_current();
    }
    void TearDown() override {
        ogl2_buffer_force_missing_entry_points(0);
        ogl2_shared_buffers_use(1);
        ogl2_destroy_dummy_context();
    }
    static std::vector<unsigned char> read_back(const GlBufferObject& b) {
        std::vector<unsigned char> out(std::size_t(b.size));
        glBindBuffer(GL_ARRAY_BUFFER, b.name);
        glGetBufferSubData(GL_ARRAY_BUFFER, ogl2_shared_buffer_offset(b), b.size, out.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return out;
    }
};

TEST_F(Stores, RangesHoldTheirBytesAndGoBackToTheirStore) {
    std::vector<unsigned char> a(96, 7), b(64, 9);
    GlBufferObject ra{}, rb{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &ra, a.data(), 96), 0);
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &rb, b.data(), 64), 0);
    EXPECT_TRUE(ogl2_shared_buffer_is_range(ra));
    EXPECT_EQ(ra.name, rb.name) << "one store for both";
    EXPECT_EQ(ogl2_shared_buffer_offset(ra), 0);
    EXPECT_EQ(ogl2_shared_buffer_offset(rb), 96);
    EXPECT_EQ(ogl2_shared_buffer_offset(rb) % 32, 0) << "face ranges start at whole vertices";
    EXPECT_EQ(read_back(ra), a);
    EXPECT_EQ(read_back(rb), b);
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    const GLuint store = ra.name;
    ogl2_buffer_free(&ra);  // the ordinary free gives a range back
    EXPECT_FALSE(ogl2_shared_buffer_is_range(ra));
    EXPECT_EQ(ra.name, 0u);
    EXPECT_TRUE(glIsBuffer(store)) << "the store stays";
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 64);
    GlBufferObject rc{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &rc, a.data(), 64), 0);
    EXPECT_EQ(ogl2_shared_buffer_offset(rc), 0) << "the given-back range is reused";
    ogl2_buffer_free(&rb);
    ogl2_buffer_free(&rc);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 0);
}

TEST_F(Stores, FullStoresAreFollowedByOnesTwiceAsLarge) {
    const SharedBufferStats before = ogl2_shared_buffer_stats(SharedBufferKind::Points);
    ASSERT_EQ(before.stores, 0);
    std::vector<unsigned char> chunk(1 << 16, 3);
    std::vector<GlBufferObject> ranges(16);
    // 16 x 64 KiB: a first store of 256 KiB, then 512 KiB, then 1 MiB.
    for (GlBufferObject& r : ranges)
        ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Points, &r, chunk.data(),
                                            int(chunk.size())),
                  0);
    SharedBufferStats s = ogl2_shared_buffer_stats(SharedBufferKind::Points);
    EXPECT_EQ(s.stores, 3);
    EXPECT_EQ(s.capacity, (256 + 512 + 1024) * 1024);
    EXPECT_EQ(read_back(ranges[15]), chunk);
    // The first store emptied: it stays for the builds that follow, and is
    // filled again before a new store is made; a trim deletes it.
    const GLuint first = ranges[0].name;
    for (int i = 0; i < 4; ++i) ogl2_buffer_free(&ranges[std::size_t(i)]);
    EXPECT_TRUE(glIsBuffer(first));
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Points).stores, 3);
    // 12 chunks fill the newest store; the 13th goes to the emptied one.
    std::vector<GlBufferObject> again(13);
    for (GlBufferObject& r : again)
        ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Points, &r, chunk.data(),
                                            int(chunk.size())),
                  0);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Points).stores, 3) << "no new store";
    EXPECT_EQ(again.back().name, first) << "the emptied store takes the range";
    EXPECT_EQ(read_back(again.back()), chunk);
    for (GlBufferObject& r : again) ogl2_buffer_free(&r);
    ogl2_shared_buffers_trim();
    EXPECT_FALSE(glIsBuffer(first));
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Points).stores, 2);
    // The newest stays even when empty.
    for (int i = 4; i < 16; ++i) ogl2_buffer_free(&ranges[std::size_t(i)]);
    ogl2_shared_buffers_trim();
    s = ogl2_shared_buffer_stats(SharedBufferKind::Points);
    EXPECT_EQ(s.stores, 1);
    EXPECT_EQ(s.used, 0);
    // A range larger than the next store would be gets a store of its own size.
    std::vector<unsigned char> big(3 << 20, 5);
    GlBufferObject r{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Points, &r, big.data(), int(big.size())),
              0);
    EXPECT_EQ(read_back(r), big);
    ogl2_buffer_free(&r);
}

TEST_F(Stores, AMappedRangeHoldsWhatWasWrittenOrGoesBackWhenTheWritingFailed) {
    std::vector<unsigned char> a(96, 7), b(64, 9);
    GlBufferObject ra{}, rb{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &ra, a.data(), 96), 0);
    void* at = ogl2_shared_buffer_map(SharedBufferKind::Faces, &rb, 64);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, b.data(), b.size());
    EXPECT_EQ(ogl2_shared_buffer_unmap(&rb, 1), 0);
    EXPECT_TRUE(ogl2_shared_buffer_is_range(rb));
    EXPECT_EQ(rb.name, ra.name);
    EXPECT_EQ(ogl2_shared_buffer_offset(rb), 96);
    EXPECT_EQ(read_back(rb), b);
    EXPECT_EQ(read_back(ra), a) << "the range before is untouched";
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    GlBufferObject failed{};
    ASSERT_NE(ogl2_shared_buffer_map(SharedBufferKind::Faces, &failed, 32), nullptr);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 96 + 64 + 32);
    EXPECT_EQ(ogl2_shared_buffer_unmap(&failed, 0), 0);
    EXPECT_EQ(failed.name, 0u) << "the record is emptied";
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 96 + 64);

    ogl2_shared_buffers_use(0);
    GlBufferObject off{};
    EXPECT_EQ(ogl2_shared_buffer_map(SharedBufferKind::Faces, &off, 32), nullptr);
    EXPECT_EQ(off.name, 0u);
    ogl2_shared_buffers_use(1);
    ogl2_buffer_free(&ra);
    ogl2_buffer_free(&rb);
}

TEST_F(Stores, ABatchWritesItsRangesThroughOneMappingAndKeepsTheOthers) {
    std::vector<unsigned char> a(96, 7), b(64, 9), c(32, 5), d(160, 3);
    GlBufferObject ra{}, rb{}, rc{}, rd{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &ra, a.data(), 96), 0);
    const auto mapped = [](GLuint name) {
        GLint m = 0;
        glBindBuffer(GL_ARRAY_BUFFER, name);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED, &m);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return m != 0;
    };

    ogl2_shared_buffers_batch_begin();
    void* at = ogl2_shared_buffer_map(SharedBufferKind::Faces, &rb, 64);
    ASSERT_NE(at, nullptr);
    std::memcpy(at, b.data(), b.size());
    EXPECT_EQ(ogl2_shared_buffer_unmap(&rb, 1), 0);
    EXPECT_TRUE(mapped(rb.name)) << "the store stays mapped for the batch's next ranges";
    ASSERT_NE(ogl2_shared_buffer_map(SharedBufferKind::Faces, &rc, 32), nullptr);
    EXPECT_EQ(ogl2_shared_buffer_unmap(&rc, 0), 0);
    EXPECT_EQ(rc.name, 0u) << "a failed writing gives its range back";
    // An upload into a store mapped for the batch goes through the mapping.
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &rd, d.data(), 160), 0);
    EXPECT_EQ(ogl2_shared_buffer_offset(rd), 96 + 64) << "the given-back range is reused";
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(ogl2_shared_buffers_batch_end(), 0);

    EXPECT_FALSE(mapped(ra.name));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(rb.name, ra.name);
    EXPECT_EQ(read_back(ra), a) << "a range written before the batch is kept";
    EXPECT_EQ(read_back(rb), b);
    EXPECT_EQ(read_back(rd), d);
    EXPECT_EQ(ogl2_shared_buffers_batch_end(), 0) << "no batch open: nothing to end";

    // A store made for one large range goes when that range is given back
    // inside the batch; the batch's end leaves it alone.
    ogl2_shared_buffers_batch_begin();
    GlBufferObject large{};
    ASSERT_NE(ogl2_shared_buffer_map(SharedBufferKind::Faces, &large, 9 << 20), nullptr);
    const GLuint large_store = large.name;
    EXPECT_NE(large_store, ra.name);
    EXPECT_EQ(ogl2_shared_buffer_unmap(&large, 0), 0);
    EXPECT_FALSE(glIsBuffer(large_store));
    EXPECT_EQ(ogl2_shared_buffers_batch_end(), 0);
    EXPECT_FALSE(glIsBuffer(large_store));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // After the batch, a range is mapped on its own again.
    GlBufferObject re{};
    ASSERT_NE(ogl2_shared_buffer_map(SharedBufferKind::Faces, &re, 32), nullptr);
    EXPECT_TRUE(mapped(re.name));
    EXPECT_EQ(ogl2_shared_buffer_unmap(&re, 1), 0);
    EXPECT_FALSE(mapped(re.name));
    for (GlBufferObject* r : {&ra, &rb, &rd, &re}) ogl2_buffer_free(r);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 0);
}

// Writes handed to the batch's writers: many small ones, more than the
// writers take at a time, each fill their range; a range given back while
// its write may still run is written before it goes (a late write would
// overwrite the range handed out in its place); the batch's end waits for
// the last of them.
TEST_F(Stores, HandedWritesFinishBeforeTheirRangeGoesAndBeforeTheBatchEnds) {
    constexpr int kRanges = 3000;
    constexpr int kBytes = 1024;  // more than the writers' groups in all
    std::vector<GlBufferObject> ranges(kRanges);
    ogl2_shared_buffers_batch_begin();
    for (int k = 0; k < kRanges; ++k) {
        auto* at = static_cast<unsigned char*>(
            ogl2_shared_buffer_map(SharedBufferKind::Faces, &ranges[std::size_t(k)], kBytes));
        ASSERT_NE(at, nullptr) << k;
        const auto fill = static_cast<unsigned char>(1 + k % 251);
        ogl2_shared_buffers_batch_write([at, fill] { std::memset(at, fill, kBytes); }, kBytes);
        ASSERT_EQ(ogl2_shared_buffer_unmap(&ranges[std::size_t(k)], 1), 0) << k;
    }
    EXPECT_TRUE(ogl2_shared_buffers_batch_writers() || platform_usable_processors() < 2)
        << "a batch with a mapped store has writers where more than one processor runs";

    // A slow write into a range given back at once: the span is handed out
    // again and written directly.
    GlBufferObject slow{}, again{};
    auto* at = static_cast<unsigned char*>(
        ogl2_shared_buffer_map(SharedBufferKind::Points, &slow, kBytes));
    ASSERT_NE(at, nullptr);
    const int offset = ogl2_shared_buffer_offset(slow);
    ogl2_shared_buffers_batch_write(
        [at] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::memset(at, 0xEE, kBytes);
        },
        std::int64_t(1) << 30);  // sent to a writer at once
    ASSERT_EQ(ogl2_shared_buffer_unmap(&slow, 1), 0);
    ogl2_shared_buffer_release(&slow);
    auto* direct = static_cast<unsigned char*>(
        ogl2_shared_buffer_map(SharedBufferKind::Points, &again, kBytes));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(ogl2_shared_buffer_offset(again), offset) << "the span is handed out again";
    std::memset(direct, 0x11, kBytes);
    ASSERT_EQ(ogl2_shared_buffer_unmap(&again, 1), 0);
    EXPECT_EQ(ogl2_shared_buffers_batch_end(), 0);

    EXPECT_EQ(read_back(again), std::vector<unsigned char>(kBytes, 0x11));
    for (int k = 0; k < kRanges; ++k) {
        const auto fill = static_cast<unsigned char>(1 + k % 251);
        ASSERT_EQ(read_back(ranges[std::size_t(k)]), std::vector<unsigned char>(kBytes, fill)) << k;
    }
    EXPECT_FALSE(ogl2_shared_buffers_batch_writers()) << "no batch open";
    // Without a batch a handed write runs at once.
    int ran = 0;
    ogl2_shared_buffers_batch_write([&ran] { ++ran; }, 1);
    EXPECT_EQ(ran, 1);
    ogl2_buffer_free(&again);
    for (GlBufferObject& r : ranges) ogl2_buffer_free(&r);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 0);
}

TEST_F(Stores, NothingIsPlacedWithoutBufferObjectsOrWhenSwitchedOff) {
    std::vector<unsigned char> a(32, 1);
    GlBufferObject r{};
    ogl2_buffer_force_missing_entry_points(1);
    EXPECT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &r, a.data(), 32), 1);
    ogl2_buffer_force_missing_entry_points(0);
    ogl2_shared_buffers_use(0);
    EXPECT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &r, a.data(), 32), 1);
    ogl2_shared_buffers_use(1);
    EXPECT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &r, a.data(), 0), 1);
    EXPECT_EQ(r.name, 0u) << "the record is untouched";
    EXPECT_EQ(r.capacity, 0);
}

// A range recorded before its context went must not free a range of a store
// that a new context opened (and may have given the same name).
TEST_F(Stores, RangesOfAGoneContextAreNeverGivenBack) {
    std::vector<unsigned char> a(64, 1);
    GlBufferObject stale{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &stale, a.data(), 64), 0);
    ogl2_destroy_dummy_context();
    ASSERT_GE(CreateDummyContext(), 0);
    ogl2_make_shared_context_current();
    GlBufferObject fresh{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &fresh, a.data(), 64), 0);
    ogl2_buffer_free(&stale);
    EXPECT_EQ(stale.name, 0u);
    EXPECT_EQ(ogl2_shared_buffer_stats(SharedBufferKind::Faces).used, 64)
        << "the fresh range is still handed out";
    GlBufferObject next{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &next, a.data(), 64), 0);
    EXPECT_NE(ogl2_shared_buffer_offset(next), ogl2_shared_buffer_offset(fresh));
    ogl2_buffer_free(&fresh);
    ogl2_buffer_free(&next);
}

// Each vertex slot of a face range reads itself when the range is handed out,
// also when the range was another part's before and its builder had pointed
// slots elsewhere; the element buffer follows what the builder sets.
TEST_F(Stores, FaceRangesReadTheirOwnSlotsUntilTheirBuilderSaysOtherwise) {
    const auto elements = [](GLuint store, int first, int count) {
        const GLuint name = ogl2_shared_buffer_position_elements(store);
        std::vector<std::uint32_t> out(std::size_t(count), 0xFFFFFFFFu);
        if (name == 0) return out;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 4 * first, 4 * count, out.data());
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return out;
    };
    std::vector<unsigned char> a(96, 7);
    GlBufferObject ra{}, rb{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &ra, a.data(), 64), 0);
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Faces, &rb, a.data(), 96), 0);
    std::uint32_t* reads = ogl2_shared_buffer_position_indices(rb);
    ASSERT_NE(reads, nullptr);
    EXPECT_EQ(std::vector<std::uint32_t>(reads, reads + 3), (std::vector<std::uint32_t>{2, 3, 4}));
    reads[2] = reads[0];
    EXPECT_EQ(elements(rb.name, 0, 5), (std::vector<std::uint32_t>{0, 1, 2, 3, 2}));

    // Given back and handed out again: no slot keeps reading the vertex of
    // the part that was there.
    ogl2_buffer_free(&rb);
    GlBufferObject rc{};
    ASSERT_NE(ogl2_shared_buffer_map(SharedBufferKind::Faces, &rc, 96), nullptr);
    ASSERT_EQ(ogl2_shared_buffer_unmap(&rc, 1), 0);
    ASSERT_EQ(ogl2_shared_buffer_offset(rc), 64);
    EXPECT_EQ(elements(rc.name, 2, 3), (std::vector<std::uint32_t>{2, 3, 4}));

    // During a batch the stores are not drawn from: no element buffer then.
    ogl2_shared_buffers_batch_begin();
    EXPECT_EQ(ogl2_shared_buffer_position_elements(rc.name), 0u);
    EXPECT_EQ(ogl2_shared_buffers_batch_end(), 0);
    GLint bound = -1;
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);

    // Only face ranges have position indices.
    GlBufferObject points{};
    ASSERT_EQ(ogl2_shared_buffer_upload(SharedBufferKind::Points, &points, a.data(), 32), 0);
    EXPECT_EQ(ogl2_shared_buffer_position_indices(points), nullptr);
    EXPECT_EQ(ogl2_shared_buffer_position_elements(points.name), 0u);
    EXPECT_EQ(ogl2_shared_buffer_position_indices(GlBufferObject{}), nullptr);
    for (GlBufferObject* r : {&ra, &rc, &points}) ogl2_buffer_free(r);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace KV_FILE_ID
