/*
 * Reads ClrMamePro's text by recursive descent in a single forward pass: next() cuts one token at
 * a time from the bytes, read() handles the top-level blocks and readBlock() what is inside them,
 * calling itself for nested ones. They share the position at, its line and column, and the entries
 * gathered so far. The first failure goes through fail(), which puts the reason and place into the
 * result, and false returns then unwind every level. The result gets its list at the very end, so
 * a text that fails midway gives no list at all.
 */
#include "info/dat/ClrMameProReader.h"

#include <utility>
#include <vector>

namespace {

// The line and column are where the token starts, so that a message points at its first byte. A
// quoted text is kept without its quotes, so kind alone tells a quoted parenthesis from a real
// one.
struct Token {
    enum class Kind { open, close, word, quoted, end };
    Kind kind = Kind::end;
    std::string text;
    std::int64_t line = 0;
    std::int64_t column = 0;
};

// Blocks inside blocks deeper than this are no list's.
constexpr int deepestBlock = 32;

// Serves one read(): the position is never set back, and the entries and result are moved out at
// the end. It holds a view of the text, which must outlive it.
class ClrMameProReader {
public:
    ClrMameProReader(std::string_view text, std::string fallbackName) : bytes(text), fallback(std::move(fallbackName)) {}

    DatRead read();

private:
    bool next(Token& token);
    // At most one of game and rom is given, and it takes the block's fields. With both null the
    // block is read just to get past it, though it must still be well formed.
    bool readBlock(const Token& opened, int depth, DatEntry* game, DatEntry* rom);
    bool fail(const Token& where, std::string reason);
    void skipBlank();

    std::string_view bytes;
    std::string fallback;
    std::size_t at = 0;
    std::int64_t line = 1;
    std::int64_t column = 1;
    std::string listName;
    std::vector<DatEntry> entries;
    DatRead result;
};

// Returns false in every case, so that a caller can record the failure and leave in one statement.
bool ClrMameProReader::fail(const Token& where, std::string reason)
{
    result.line = where.line;
    result.column = where.column;
    result.reason = std::move(reason);
    return false;
}

// Keeps line and column in step with at. A column counts bytes, so a tab is one column and a
// character of three UTF-8 bytes is three.
void ClrMameProReader::skipBlank()
{
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++column;
        } else {
            return;
        }
        ++at;
    }
}

// A parenthesis, a quoted text (to the next quote on its line) or a word
// (to the next blank or parenthesis).
bool ClrMameProReader::next(Token& token)
{
    skipBlank();
    token = Token();
    token.line = line;
    token.column = column;
    if (at == bytes.size()) {
        token.kind = Token::Kind::end;
        return true;
    }
    const char first = bytes[at];
    if (first == '(' || first == ')') {
        token.kind = first == '(' ? Token::Kind::open : Token::Kind::close;
        token.text = std::string(1, first);
        ++at;
        ++column;
        return true;
    }
    if (first == '"') {
        // Looking for the newline too stops an unclosed quote at its own line, instead of letting
        // it swallow the text up to some later quote. There are no escapes: a backslash is an
        // ordinary byte.
        const std::size_t close = bytes.find_first_of("\"\n", at + 1);
        if (close == std::string_view::npos || bytes[close] != '"') {
            return fail(token, "a quoted text is not closed on its line");
        }
        token.kind = Token::Kind::quoted;
        token.text = std::string(bytes.substr(at + 1, close - at - 1));
        // Both quotes count: for "abc" at column 5, close - at is 4, so the column goes on by 5 to
        // 10.
        column += static_cast<std::int64_t>(close + 1 - at);
        at = close + 1;
        return true;
    }
    std::size_t end = at;
    // A quote ends a word as well, so name"Title" is a word and then a quoted text. The first byte
    // is none of these, so a word has at least one byte and the reading always moves on.
    while (end < bytes.size() && bytes[end] != '(' && bytes[end] != ')' && bytes[end] != '"' && bytes[end] != ' ' &&
           bytes[end] != '\t' && bytes[end] != '\r' && bytes[end] != '\n' && bytes[end] != '\f' && bytes[end] != '\v') {
        ++end;
    }
    token.kind = Token::Kind::word;
    token.text = std::string(bytes.substr(at, end - at));
    column += static_cast<std::int64_t>(end - at);
    at = end;
    return true;
}

std::string shown(const Token& token)
{
    switch (token.kind) {
    case Token::Kind::end:
        return "the end of the file";
    case Token::Kind::quoted:
        return "\"" + token.text + "\"";
    default:
        return "'" + token.text + "'";
    }
}

// The fields of the block that opened with the name opened, to its closing
// parenthesis. In a game the fields name it and each rom block is an
// entry; in a rom they are the file's.
bool ClrMameProReader::readBlock(const Token& opened, int depth, DatEntry* game, DatEntry* rom)
{
    // Bounds the recursion, so that a long run of nested blocks cannot exhaust the stack.
    // Top-level blocks have depth 1: depth 32 is still read, 33 is refused.
    if (depth > deepestBlock) {
        return fail(opened, "blocks are nested too deep");
    }
    for (;;) {
        Token field;
        if (!next(field)) {
            return false;
        }
        if (field.kind == Token::Kind::close) {
            return true;
        }
        if (field.kind == Token::Kind::end) {
            return fail(field, "the block '" + opened.text + "' of line " + std::to_string(opened.line) +
                                   " is not closed");
        }
        if (field.kind != Token::Kind::word) {
            return fail(field, "a field's name was expected, not " + shown(field));
        }
        Token value;
        if (!next(value)) {
            return false;
        }
        if (value.kind == Token::Kind::open) {
            if (game != nullptr && field.text == "rom") {
                DatEntry entry = *game;
                // The rom's block is given no game, so a rom block nested inside it is skipped and
                // makes no entry.
                if (!readBlock(field, depth + 1, nullptr, &entry)) {
                    return false;
                }
                entries.push_back(std::move(entry));
            } else if (!readBlock(field, depth + 1, nullptr, nullptr)) {
                return false;
            }
            continue;
        }
        if (value.kind != Token::Kind::word && value.kind != Token::Kind::quoted) {
            return fail(value, "the field '" + field.text + "' has no value");
        }
        std::string reason;
        // Fields that readRomField does not know pass, so a failure here is a bad value, and the
        // place told is the value's, not the field's.
        if (rom != nullptr && !readRomField(*rom, field.text, value.text, reason)) {
            return fail(value, reason);
        }
        if (game != nullptr && field.text == "name") {
            // A field given twice keeps its last value.
            game->name = value.text;
        } else if (game != nullptr && field.text == "description") {
            game->description = value.text;
        } else if (game != nullptr && field.text == "cloneof") {
            game->cloneOf = value.text;
        }
    }
}

DatRead ClrMameProReader::read()
{
    for (;;) {
        Token name;
        if (!next(name)) {
            return std::move(result);
        }
        if (name.kind == Token::Kind::end) {
            break;
        }
        if (name.kind != Token::Kind::word) {
            fail(name, "a block's name was expected, not " + shown(name));
            return std::move(result);
        }
        Token open;
        if (!next(open)) {
            return std::move(result);
        }
        if (open.kind != Token::Kind::open) {
            fail(open, "'(' was expected after '" + name.text + "', not " + shown(open));
            return std::move(result);
        }
        if (name.text == "clrmamepro") {
            DatEntry header;
            if (!readBlock(name, 1, &header, nullptr)) {
                return std::move(result);
            }
            listName = header.name;
        } else if (name.text == "game" || name.text == "machine" || name.text == "resource") {
            // Its fields may come in any order: the roms take the game's
            // names as they stand when the game closes.
            const std::size_t first = entries.size();
            DatEntry game;
            if (!readBlock(name, 1, &game, nullptr)) {
                return std::move(result);
            }
            // The entries from first on are this game's, appended while its block was read.
            for (std::size_t i = first; i < entries.size(); ++i) {
                entries[i].name = game.name;
                entries[i].description = game.description;
                entries[i].cloneOf = game.cloneOf;
            }
        } else if (!readBlock(name, 1, nullptr, nullptr)) {
            return std::move(result);
        }
    }
    // Reached when the text ends between blocks. A text without blocks gives an empty list, which
    // still counts as read.
    result.list = DatList(listName.empty() ? fallback : listName, DatFormat::clrMamePro, std::move(entries));
    return std::move(result);
}

}  // namespace

DatRead readClrMameProDat(std::string_view text, const std::string& fallbackName)
{
    return ClrMameProReader(text, fallbackName).read();
}
