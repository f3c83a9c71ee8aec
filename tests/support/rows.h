// A row list with its own arena, for tests that call a source and look at what it appended.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/arena.h"
#include "core/row.h"
#include "support/u16.h"

class Rows {
public:
    Rows() : arena_(arena_create(64 * 1024)) { rowlist_init(&list, arena_); }
    ~Rows() { arena_destroy(arena_); }
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    const Row& operator[](int32_t i) const { return list.items[i]; }
    int32_t count() const { return list.count; }
    // The first row with that title (UTF-16 or UTF-8), or null.
    const Row* find(std::u16string_view title) const {
        for (int32_t i = 0; i < list.count; ++i)
            if (std::u16string_view(list.items[i].title ? list.items[i].title : u"") == title) return &list.items[i];
        return nullptr;
    }
    const Row* find(std::string_view title) const { return find(std::u16string_view(u16(title))); }
    std::vector<std::string> titles() const {
        std::vector<std::string> t;
        for (int32_t i = 0; i < list.count; ++i) t.push_back(u8(list.items[i].title ? list.items[i].title : u""));
        return t;
    }

    RowList list{};

private:
    Arena* arena_;
};
