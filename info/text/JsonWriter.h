#pragma once

#include <string>
#include <string_view>
#include <type_traits>

// Writes JSON into a string: each member's key, the commas between members
// and between elements, and every text escaped as appendJsonString escapes
// it (info/text/JsonText.h). The caller writes in order: in an object a key,
// then its value; each object and array begun is ended.
class JsonWriter {
public:
    explicit JsonWriter(std::string& target) : out(target) {}

    void beginObject() { begin('{'); }
    void endObject() { end('}'); }
    void beginArray() { begin('['); }
    void endArray() { end(']'); }

    // The key of the member whose value comes next: a name of the
    // program's own, printable ASCII with no quote or backslash, written as
    // it is.
    JsonWriter& key(std::string_view name);

    template <typename Integer>
    void number(Integer value)
    {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>, "a number is an integer");
        separate();
        out += std::to_string(value);
        afterValue = true;
    }
    void text(std::string_view bytes);
    void boolean(bool value);
    void null();
    // The bytes as a string of hexadecimal pairs, "4282A0".
    void hex(std::string_view bytes);

private:
    void begin(char bracket);
    void end(char bracket);
    // Before a key or a value: the comma after the one before it, if any.
    void separate();

    std::string& out;
    // Whether a whole value was the last thing written: then the next key
    // or element follows a comma. After a bracket that opens, or a key,
    // none does.
    bool afterValue = false;
};
