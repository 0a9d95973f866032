/*
 * Parses JSON by recursive descent into a tree of JsonValue, and looks values up in that tree. One
 * offset is shared by the parsing methods: each starts at it and leaves it just after what it
 * took, so the order of calls is the grammar. parseValue chooses by the first byte and is called
 * again by parseObject and parseArray for what they hold. The first fault throws with the current
 * offset, and no partial tree gets out.
 */
#include "tests/support/JsonValue.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace {

class Parser {
public:
    explicit Parser(const std::string& input) : text(input) {}

    JsonValue document()
    {
        skipSpace();
        JsonValue value = parseValue();
        skipSpace();
        if (at != text.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(at));
    }

    // The end of the text reads as 0, which starts no token, so most callers need no bounds check.
    // A real 0 byte reads the same, so where the two must be told apart the offset is compared
    // with the size.
    unsigned char peek() const { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0; }

    void expect(char c)
    {
        if (at >= text.size() || text[at] != c) {
            fail(std::string("expected '") + c + "'");
        }
        ++at;
    }

    void skipSpace()
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) {
            ++at;
        }
    }

    // The offset moves letter by letter, so a failure names the first wrong one: "trux" fails at
    // offset 3. Letters after the word are left to the caller, as in "truex", where document()
    // finds text after the value.
    void literal(const char* word)
    {
        for (const char* p = word; *p != '\0'; ++p) {
            expect(*p);
        }
    }

    JsonValue parseValue()
    {
        JsonValue value;
        switch (peek()) {
        case '{':
            parseObject(value);
            break;
        case '[':
            parseArray(value);
            break;
        case '"':
            value.type = JsonValue::Type::string;
            value.text = parseString();
            break;
        case 't':
            literal("true");
            value.type = JsonValue::Type::boolean;
            value.boolean = true;
            break;
        case 'f':
            literal("false");
            value.type = JsonValue::Type::boolean;
            break;
        // The type needs no setting: a new JsonValue is null already, just as its boolean starts
        // as false for the case above.
        case 'n':
            literal("null");
            break;
        // Any other byte, and the end of the text, is tried as a number, so empty input fails with
        // "expected a digit" at offset 0.
        default:
            value.type = JsonValue::Type::number;
            value.text = parseNumber();
            break;
        }
        return value;
    }

    void parseObject(JsonValue& value)
    {
        value.type = JsonValue::Type::object;
        expect('{');
        skipSpace();
        if (peek() == '}') {
            ++at;
            return;
        }
        for (;;) {
            skipSpace();
            std::string key = parseString();
            if (std::find(value.keys.begin(), value.keys.end(), key) != value.keys.end()) {
                fail("key \"" + key + "\" given twice");
            }
            skipSpace();
            expect(':');
            skipSpace();
            // A key and its value go in at the same index of the two vectors, which operator[]
            // relies on.
            value.keys.push_back(key);
            value.values.push_back(parseValue());
            skipSpace();
            // After a comma the loop wants another key, so a comma before the closing brace fails
            // at the missing quote.
            if (peek() == ',') {
                ++at;
                continue;
            }
            expect('}');
            return;
        }
    }

    void parseArray(JsonValue& value)
    {
        value.type = JsonValue::Type::array;
        expect('[');
        skipSpace();
        if (peek() == ']') {
            ++at;
            return;
        }
        for (;;) {
            skipSpace();
            value.items.push_back(parseValue());
            skipSpace();
            // A comma must be followed by a value: in "[1,]" the bracket reaches parseNumber,
            // which finds no digit and fails.
            if (peek() == ',') {
                ++at;
                continue;
            }
            expect(']');
            return;
        }
    }

    std::string parseNumber()
    {
        const std::size_t start = at;
        const auto digits = [this] {
            const std::size_t first = at;
            while (peek() >= '0' && peek() <= '9') {
                ++at;
            }
            if (at == first) {
                fail("expected a digit");
            }
        };
        if (peek() == '-') {
            ++at;
        }
        // A leading 0 stands alone. In "01" the number ends after the 0, and the 1 is then a fault
        // for whichever caller looks at it next.
        if (peek() == '0') {
            ++at;
        } else {
            digits();
        }
        if (peek() == '.') {
            ++at;
            digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at;
            if (peek() == '+' || peek() == '-') {
                ++at;
            }
            digits();
        }
        // The number is kept as written, not converted, so no precision is lost and integer() can
        // still see a fraction or an exponent.
        return text.substr(start, at - start);
    }

    // Takes exactly four digits of either case: "00e9" runs through 0, 0, 14 and ends at 233,
    // which is 0xE9.
    unsigned hexQuad()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else {
                fail("expected a hex digit");
            }
            value = value * 16 + digit;
            ++at;
        }
        return value;
    }

    // Writes the code point in the shortest form that holds it: 0xE9 is under 0x800, so it becomes
    // 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9. Surrogates must be joined or refused before this
    // call, since they are not checked here.
    static void appendUtf8(std::string& out, std::uint32_t code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One raw UTF-8 character of a string, checked as strictly as a
    // decoder would.
    void copyUtf8(std::string& out)
    {
        const unsigned char first = peek();
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (first < 0x80) {
            length = 1;
            // C0 and C1 are left out because they could only start overlong forms; 80 to BF only
            // continue a character, and F5 upward would pass 0x10FFFF.
            code = first;
        } else if (first >= 0xC2 && first <= 0xDF) {
            length = 2;
            code = first & 0x1FU;
        } else if (first >= 0xE0 && first <= 0xEF) {
            length = 3;
            code = first & 0x0FU;
        } else if (first >= 0xF0 && first <= 0xF4) {
            length = 4;
            code = first & 0x07U;
        } else {
            fail("a byte that starts no UTF-8 character");
        }
        for (std::size_t i = 1; i < length; ++i) {
            // Past the end the byte counts as 0, which fails the test below, so a character cut
            // off by the end of the text is reported and nothing is read out of bounds.
            const unsigned char next = at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0;
            if ((next & 0xC0) != 0x80) {
                fail("an incomplete UTF-8 character");
            }
            code = (code << 6) | (next & 0x3FU);
        }
        // Indexed by the length in bytes: the smallest code point that needs that many. E0 80 80
        // decodes to 0, below 0x800, and so is refused as overlong.
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
            fail("an overlong form, surrogate or code point out of range in UTF-8");
        }
        out.append(text, at, length);
        at += length;
    }

    std::string parseString()
    {
        expect('"');
        std::string out;
        for (;;) {
            // Tested before peek(), whose 0 at the end would otherwise be reported as a raw
            // control character.
            if (at >= text.size()) {
                fail("an unterminated string");
            }
            const unsigned char c = peek();
            if (c == '"') {
                ++at;
                return out;
            }
            if (c < 0x20) {
                fail("a raw control character in a string");
            }
            if (c != '\\') {
                copyUtf8(out);
                continue;
            }
            ++at;
            const unsigned char escape = peek();
            // The offset passes the escape letter before the switch, so that hexQuad starts at the
            // first digit. The default case steps back to make its message point at the letter.
            ++at;
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += static_cast<char>(escape);
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                std::uint32_t code = hexQuad();
                // A low surrogate is valid only as the second half read further down, so one met
                // first has no partner.
                if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail("a lone low surrogate");
                }
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (peek() != '\\') {
                        fail("a lone high surrogate");
                    }
                    ++at;
                    expect('u');
                    const unsigned low = hexQuad();
                    if (low < 0xDC00 || low > 0xDFFF) {
                        fail("a high surrogate without its low one");
                    }
                    // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200,
                    // which is 0x1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                --at;
                fail("an unknown escape");
            }
        }
    }

    // Held by reference, so the input must outlive the parser. In parseJson the Parser is a
    // temporary that is gone before its argument is.
    const std::string& text;
    std::size_t at = 0;
};

}  // namespace

bool JsonValue::has(const std::string& key) const
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

const JsonValue& JsonValue::operator[](const std::string& key) const
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found == keys.end()) {
        throw std::runtime_error("JSON: no key \"" + key + "\"");
    }
    // The reference points into this object, so it must not be kept longer than the tree it came
    // from.
    return values[static_cast<std::size_t>(found - keys.begin())];
}

long long JsonValue::integer() const
{
    // The type is tested too, so a string holding "12" is refused. Digits beyond the range of long
    // long pass here and make stoll throw std::out_of_range.
    if (type != Type::number || text.find_first_of(".eE") != std::string::npos) {
        throw std::runtime_error("JSON: not an integer: " + text);
    }
    return std::stoll(text);
}

JsonValue parseJson(const std::string& text) { return Parser(text).document(); }
