// The two counters that carry freshness instead of locks, kept here at the bottom so that every
// module that changes what a search returns, or that searches, can reach them.
//
// The cache generation moves on whenever something that can change search results happens (pins,
// history, the indexer, folders-only mode, the app index, a hide); query-cache entries stored
// under an older one are never returned.
//
// The search generation numbers the requests of the search box: every request takes a fresh one,
// and a result is shown only while its generation is the newest. A source that runs long asks
// is_stale now and then and stops early once its request has been overtaken.
#pragma once
#include <cstdint>

uint32_t cache_generation();
void cache_generation_bump();

// The newest search generation, a fresh one, and an increment that makes every pending result
// useless (the window does that when it opens a menu or switches views).
int32_t search_generation_newest();
int32_t search_generation_next();
// 1 when generation is non-zero and is not the newest, or the searches are closed. Generation 0
// (a search run directly, outside the lanes) is never stale.
int is_stale(int32_t generation);
// Shutdown of the search lanes: from close on, every non-zero generation is stale, so a source
// still running ends as soon as it looks; open undoes that when the lanes start.
void search_generations_close();
void search_generations_open();
