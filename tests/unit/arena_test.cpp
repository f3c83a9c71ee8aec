#include <gtest/gtest.h>

#include <thread>

#include "core/arena.h"

namespace {

void expect_stats_consistent() {
    ArenaStats s = arena_stats();
    EXPECT_GE(s.peak, s.used);
    EXPECT_GE(s.reserved, s.used);
    EXPECT_GE(s.blocks, 0);
}

TEST(Arena, MarkRewindResetRelease) {
    ArenaStats base = arena_stats();
    Arena* a = arena_create(4096);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(arena_stats().arenas, base.arenas + 1);
    void* p = arena_alloc(a, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(arena_used(a), 100u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    uint64_t used_at_mark = arena_used(a);
    uint64_t reserved_before = arena_reserved(a);
    ArenaMark m = arena_mark(a);
    ASSERT_NE(arena_alloc(a, 65536), nullptr);
    EXPECT_GE(arena_reserved(a), reserved_before + 65536);
    expect_stats_consistent();
    arena_rewind(a, m);
    EXPECT_EQ(arena_used(a), used_at_mark);
    // The big block went to the free list and is reused for the next big request.
    uint64_t reserved_after_rewind = arena_reserved(a);
    ASSERT_NE(arena_alloc(a, 60000), nullptr);
    EXPECT_EQ(arena_reserved(a), reserved_after_rewind);
    arena_reset(a);
    EXPECT_EQ(arena_used(a), 0u);
    EXPECT_NE(arena_reserved(a), 0u);
    arena_release(a);
    EXPECT_EQ(arena_used(a), 0u);
    EXPECT_EQ(arena_reserved(a), 0u);
    EXPECT_EQ(a->block_size, 4096u);
    arena_destroy(a);
    ArenaStats end = arena_stats();
    EXPECT_EQ(end.used, base.used);
    EXPECT_EQ(end.reserved, base.reserved);
    EXPECT_EQ(end.blocks, base.blocks);
    EXPECT_EQ(end.arenas, base.arenas);
    EXPECT_GE(end.allocations, base.allocations + 3);
    expect_stats_consistent();
}

TEST(Arena, AlignmentZeroSizeAndDefaults) {
    Arena* a = arena_create(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->block_size, 65536u);
    void* p1 = arena_alloc(a, 1);
    void* p2 = arena_alloc(a, 0);
    void* p3 = arena_alloc(a, 3);
    EXPECT_EQ(static_cast<char*>(p3) - static_cast<char*>(p1), 8);  // a request of 0 takes no room
    EXPECT_EQ(p2, p3);
    EXPECT_EQ(arena_used(a), 16u);
    EXPECT_EQ(a->allocations, 3u);
    EXPECT_EQ(arena_alloc(a, UINT64_MAX), nullptr);
    EXPECT_EQ(arena_alloc(nullptr, 8), nullptr);
    arena_destroy(a);
    arena_destroy(nullptr);
}

TEST(Arena, RewindToEmptyMarkReturnsEverything) {
    Arena* a = arena_create(1024);
    ArenaMark empty = arena_mark(a);
    for (int i = 0; i < 10; ++i) arena_alloc(a, 900);
    arena_rewind(a, empty);
    EXPECT_EQ(arena_used(a), 0u);
    EXPECT_EQ(a->chain, nullptr);
    EXPECT_NE(a->free_list, nullptr);
    arena_destroy(a);
}

TEST(Arena, ScratchIsPerThreadAndScopesRewind) {
    Arena* mine = scratch_arena();
    Arena* other = nullptr;
    std::thread t([&] { other = scratch_arena(); });
    t.join();
    EXPECT_NE(mine, other);
    uint64_t before = arena_used(mine);
    {
        ScratchScope scope;
        arena_alloc(scope.arena(), 5000);
        EXPECT_GT(arena_used(mine), before);
    }
    EXPECT_EQ(arena_used(mine), before);
}

// A caller writing into an arena asks for scratch space with that arena as the conflict: it gets
// the thread's other scratch arena, never the one it writes into.
TEST(Arena, ScratchNeverHandsBackTheConflictingArena) {
    Arena* first = scratch_arena();
    ASSERT_NE(first, nullptr);
    Arena* second = scratch_arena(first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    Arena* own = arena_create(0);
    struct Case {
        const char* what;
        const Arena* conflict;
        Arena* expected;
    } cases[] = {
        {"no conflict", nullptr, first},
        {"the first scratch arena", first, second},
        {"the second scratch arena", second, first},
        {"an arena of its own", own, first},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scratch_arena(c.conflict), c.expected) << c.what;
        ScratchScope scope(c.conflict);
        EXPECT_EQ(scope.arena(), c.expected) << c.what;
    }
    arena_destroy(own);
}

// A list kept in scratch memory grows while the code filling it takes scratch space of its own;
// each scope gives back exactly what was taken since it opened, in both arenas.
TEST(Arena, NestedScopesOverAConflictRewindOnlyTheirOwn) {
    uint64_t first_before = arena_used(scratch_arena());
    uint64_t second_before = arena_used(scratch_arena(scratch_arena()));
    {
        ScratchScope list_scope;
        Arena* list = list_scope.arena();
        auto* head = static_cast<unsigned char*>(arena_alloc(list, 64));
        ASSERT_NE(head, nullptr);
        head[0] = 0x5a;
        const uint64_t list_used = arena_used(list);
        unsigned char* grown = nullptr;
        uint64_t other_used = 0;
        {
            ScratchScope writer(list);  // writes into the list's arena while this is open
            ASSERT_NE(writer.arena(), list);
            ASSERT_NE(arena_alloc(writer.arena(), 4000), nullptr);
            {
                ScratchScope inner(list);
                ASSERT_EQ(inner.arena(), writer.arena());
                other_used = arena_used(inner.arena());
                ASSERT_NE(arena_alloc(inner.arena(), 70000), nullptr);  // past the block
                grown = static_cast<unsigned char*>(arena_alloc(list, 100));
                ASSERT_NE(grown, nullptr);
                grown[99] = 0xa5;
            }
            EXPECT_EQ(arena_used(writer.arena()), other_used) << "the inner scope rewinds its own arena";
            // A plain scope opened now takes the list's arena and gives back only what it took.
            {
                ScratchScope plain;
                ASSERT_EQ(plain.arena(), list);
                ASSERT_NE(arena_alloc(plain.arena(), 300), nullptr);
            }
        }
        EXPECT_EQ(arena_used(list), list_used + 104) << "the rows written stay";
        EXPECT_EQ(head[0], 0x5a);
        EXPECT_EQ(grown[99], 0xa5);
        // What is allocated next comes after the rows, not over them.
        auto* next = static_cast<unsigned char*>(arena_alloc(list, 8));
        EXPECT_TRUE(next < grown || next >= grown + 104);
        EXPECT_EQ(arena_used(scratch_arena(list)), second_before);
    }
    EXPECT_EQ(arena_used(scratch_arena()), first_before);
    EXPECT_EQ(arena_used(scratch_arena(scratch_arena())), second_before);
}

// A thread's scratch arenas are its own, and a thread that ends gives both back.
TEST(Arena, EachThreadHasTwoScratchArenasAndReleasesBoth) {
    Arena* mine[2] = {scratch_arena(), scratch_arena(scratch_arena())};
    bool distinct = false, released = false;
    std::thread t([&] {
        Arena* first = scratch_arena();
        Arena* second = scratch_arena(first);
        distinct = first && second && first != second && first != mine[0] && first != mine[1] && second != mine[0] &&
                   second != mine[1];
        arena_alloc(first, 100);
        arena_alloc(second, 100);
        scratch_release();
        // Fresh arenas after the release: nothing of what was taken before is left in either.
        released = arena_used(scratch_arena()) == 0 && arena_used(scratch_arena(scratch_arena())) == 0;
        scratch_release();
    });
    t.join();
    EXPECT_TRUE(distinct);
    EXPECT_TRUE(released);
}

}  // namespace
