/*
 * Appends JSON tokens straight to the caller's string; one flag, afterValue, carries from call to
 * call whether a comma is due.
 */
#include "info/text/JsonWriter.h"

#include "info/text/JsonText.h"

JsonWriter& JsonWriter::key(std::string_view name)
{
    separate();
    out += '"';
    out += name;
    out += "\":";
    afterValue = false;
    return *this;
}

void JsonWriter::text(std::string_view bytes)
{
    separate();
    appendJsonString(out, bytes);
    afterValue = true;
}

void JsonWriter::boolean(bool value)
{
    separate();
    out += value ? "true" : "false";
    afterValue = true;
}

void JsonWriter::null()
{
    separate();
    out += "null";
    afterValue = true;
}

void JsonWriter::hex(std::string_view bytes)
{
    separate();
    // Hexadecimal digits need no escaping, so the quotes are added directly.
    out += '"';
    appendHex(out, bytes);
    out += '"';
    afterValue = true;
}

void JsonWriter::begin(char bracket)
{
    separate();
    out += bracket;
    afterValue = false;
}

void JsonWriter::end(char bracket)
{
    // No separate() here, since JSON allows no comma before a closing bracket.
    out += bracket;
    afterValue = true;
}

void JsonWriter::separate()
{
    if (afterValue) {
        out += ',';
    }
}
