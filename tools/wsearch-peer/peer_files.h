// The two files a test gives the Windows Search peer, both UTF-8 text:
//
// listing.txt, one indexed item a line:  PATH [TAB FLAGS]
//   FLAGS is a comma-separated list of: folder, null-name, null-folder, cant-convert.
//   Blank lines and lines starting with # are skipped.
//
// mode.txt, one setting a line:  KEY=VALUE
//   fail=create|initialize|session|command|text|execute|accessor|rows|getdata
//       the step that fails (rows: the GetNextRows call numbered fail_at, from 0; getdata: every
//       GetData of the rowset);
//   fail_at=N; hr=0x80004005 (the failure's HRESULT; each step has a documented default);
//   execute_delay_ms=N, rows_delay_ms=N: a slow provider (before Execute answers, before each batch);
//   max_open_rows=N: at most N rows held at once (more asked for: DB_S_ROWLIMITEXCEEDED).
// Unknown keys and malformed lines are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "peer_sql.h"

namespace wsp {

enum class Step : uint8_t { None, Create, Initialize, Session, Command, Text, Execute, Accessor, Rows, GetData };

struct Mode {
    Step fail = Step::None;
    int32_t fail_at = 0;
    uint32_t hr = 0;  // 0: the step's default failure
    int32_t execute_delay_ms = 0;
    int32_t rows_delay_ms = 0;
    int32_t max_open_rows = 0;  // 0: no limit
};

std::u16string utf8_to_u16(std::string_view s);
std::string u16_to_utf8(std::u16string_view s);

std::vector<Item> parse_listing(std::string_view utf8);
Mode parse_mode(std::string_view utf8);
const char* step_name(Step s);

}  // namespace wsp
