#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A JSON value read back from a program's output, with a parser strict
// enough to fail on what would break a reader: text that is not UTF-8, a
// raw control character or a lone surrogate in a string, anything after the
// value, a key given twice.
struct JsonValue {
    enum class Type { null, boolean, number, string, array, object };

    Type type = Type::null;
    bool boolean = false;
    std::string text;  // a string's content as UTF-8, or a number as written
    std::vector<JsonValue> items;      // an array's items
    std::vector<std::string> keys;     // an object's keys, in their order
    std::vector<JsonValue> values;     // and their values

    bool has(const std::string& key) const;
    // The value of key; throws when the object has none.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](std::size_t index) const { return items.at(index); }
    // A number without fraction or exponent; throws for anything else.
    long long integer() const;
    bool isNull() const { return type == Type::null; }
};

// Parses text that holds exactly one JSON value, with white space around it
// allowed; throws std::runtime_error naming the offset of the first fault.
JsonValue parseJson(const std::string& text);
