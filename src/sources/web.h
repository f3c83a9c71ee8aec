// The web rows of the search: a typed address ("github.com/x", "https://…", "localhost:8080")
// gives an "Open" row first, and any text of two or more characters ends with a "Search the web"
// row for the search address the user chose. Nothing is looked up and nothing leaves the machine
// until the user presses Enter on one of them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct RowList;

// The address a text names, with its scheme ("https://github.com/x", "http://localhost:8080"), or
// "" when the text is no address. Local hosts (localhost, IPv4 numbers) get http, others https.
std::u16string web_address_of(std::u16string_view text);

// The text as UTF-8 with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) written as %XX.
std::u16string web_percent_encode(std::u16string_view text);

// The search address with every "%s" replaced by the encoded query (appended when it has none).
std::u16string web_search_url(std::u16string_view address, std::u16string_view query);

// A search address is usable when it is an http or https address; anything else (a program, a
// file) must never be started by a search.
bool web_search_address_valid(std::u16string_view address);

// The known search engines the options view steps through.
struct WebEngine {
    const char16_t* name;
    const char16_t* address;
};
constexpr WebEngine kWebEngines[] = {
    {u"Bing", u"https://www.bing.com/search?q=%s"},
    {u"Google", u"https://www.google.com/search?q=%s"},
    {u"DuckDuckGo", u"https://duckduckgo.com/?q=%s"},
    {u"Startpage", u"https://www.startpage.com/do/search?q=%s"},
    {u"Ecosia", u"https://www.ecosia.org/search?q=%s"},
};
constexpr int32_t kWebEngineCount = static_cast<int32_t>(sizeof kWebEngines / sizeof kWebEngines[0]);
// The engine of an address, or -1 for an address of the user's own.
int32_t web_engine_of(std::u16string_view address);
// The name shown for an address: the engine's, else the address's host ("search.example.org").
std::u16string web_engine_name(std::u16string_view address);

// The "Open" row for a typed address (tag 'B'); returns how many rows were added.
int32_t web_address_rows(const char16_t* text, RowList* out);
// The "Search the web" row that ends the list (tag 'B'); none for less than two characters.
// stored: the web search address as the options keep it (empty or null: the default engine).
int32_t web_search_rows(const char16_t* text, const char16_t* stored, RowList* out);
