// The Windows Search SQL that our stand-in provider answers: a parser for the part of the
// provider's documented syntax a file launcher uses, and an evaluator over a fixture listing of
// files and folders. Portable, so that the peer DLL uses it under wine and the unit tests and a
// fuzzer use it natively.
//
//   SELECT [TOP n] column {, column} FROM [machine.]SYSTEMINDEX
//     [WHERE condition] [ORDER BY column [ASC | DESC] {, ...}] [;]
//
// Conditions: AND, OR, NOT and parentheses over
//   column = | <> | != | < | > | <= | >= literal,  column [NOT] LIKE 'pattern',
//   column IS [NOT] NULL,  CONTAINS([column,] 'words'),  FREETEXT([column,] 'words'),
//   SCOPE = 'file:path' (the folder and everything below), DIRECTORY = 'file:path' (its children).
// LIKE patterns know %, _ and [set] (ranges, ^ to negate; [%] is a plain %). CONTAINS terms are
// words or "phrases", a trailing * making every word of the term a prefix, joined by AND, OR,
// AND NOT (also & and |) and parentheses. Text comparisons ignore the case of A-Z.
// Anything else (GROUP ON, WITH ... AS, RANKBY, an unknown column) is an error, never a guess.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wsp {

// One file or folder in the index.
struct Item {
    std::u16string path;         // "C:\dir\name.ext": backslashes, no trailing separator
    bool folder = false;
    bool null_name = false;      // its name columns come back NULL
    bool null_folder = false;    // its folder column comes back NULL
    bool cant_convert = false;   // none of its columns converts: reading the row fails
};

// The properties the peer knows, by their Windows Search names.
enum class Prop : uint8_t {
    ItemName,               // System.ItemName: "name.ext"
    FileName,               // System.FileName: the same for files and folders
    ItemNameDisplay,        // System.ItemNameDisplay: the name without its extension
    ItemFolderPathDisplay,  // System.ItemFolderPathDisplay: "C:\dir" ("C:\" for a drive's items)
    ItemPathDisplay,        // System.ItemPathDisplay: the full path
    ItemUrl,                // System.ItemUrl: "file:C:/dir/name.ext"
    FileExtension,          // System.FileExtension: ".ext", NULL for folders and plain names
    Kind,                   // System.Kind: "folder", "document", "picture", ... or NULL
    ItemType,               // System.ItemType: "Directory" for folders, else the extension
    FileAttributes,         // System.FileAttributes: 16 for folders, 32 for files
    SearchRank,             // System.Search.Rank: 0 to 1000, how well the full-text terms match
};

// The Windows Search name of a property.
const char* prop_name(Prop p);
// The property of a column name (case ignored), or none.
std::optional<Prop> prop_of(std::u16string_view name);

struct Order {
    Prop prop;
    bool descending = false;
};

// A parsed statement. Conditions are kept as a flat table of nodes (children by index).
struct Statement {
    int64_t top = -1;  // -1: no TOP
    std::vector<Prop> columns;
    std::vector<Order> order;

    struct Node;
    struct Term;
    std::vector<Node> nodes;
    std::vector<Term> terms;
    int32_t where = -1;  // the root node, -1 without WHERE
};

struct Statement::Node {
    enum Kind : uint8_t { And, Or, Not, Compare, Like, IsNull, FullText, Scope, Directory } kind;
    uint8_t op = 0;       // Compare: 0 =, 1 <>, 2 <, 3 >, 4 <=, 5 >=; Like, IsNull: 1 when negated
    Prop prop = Prop::ItemName;
    int32_t a = -1, b = -1;  // operands of And, Or, Not; FullText: the root term
    std::u16string text;     // the literal, the pattern or the path
    bool is_number = false;
    int64_t number = 0;
    std::vector<Prop> props;  // FullText: the columns searched
    bool freetext = false;    // FullText: any word matches, no operators
};

// A full-text condition: a term, or terms joined.
struct Statement::Term {
    enum Kind : uint8_t { Words, And, Or, AndNot, Not } kind;
    int32_t a = -1, b = -1;
    std::vector<std::u16string> words;  // folded to lower case
    bool prefix = false;
};

struct ParseError {
    std::string message;  // empty when the statement parsed
    size_t at = 0;        // offset in the statement
};

// Parses a statement. False with the reason in error; statement is then unusable.
bool parse_statement(std::u16string_view sql, Statement& statement, ParseError& error);

// One answer: the item and its value for every selected column (none: NULL).
struct ResultRow {
    size_t item;
    int32_t rank;
    std::vector<std::optional<std::u16string>> values;
};

// The rows of a parsed statement over items: filtered, ordered (a stable sort, NULLs first when
// ascending), cut to TOP, each with the selected columns' values.
std::vector<ResultRow> evaluate(const Statement& statement, const std::vector<Item>& items);

// A column's value for one item (NULL flags of the item applied); the rank is given.
std::optional<std::u16string> column_value(Prop p, const Item& item, int32_t rank);

}  // namespace wsp
