/*
 * Builds a list's entries from XML as expat walks it. read feeds the bytes to the parser, which
 * calls start, characters and end in document order. The stack of open names tells the handlers
 * where an element stands, and entries wait in partEntries or gameEntries until the element
 * holding them closes, since details they need may come after them. The first failure stops the
 * parser, and read then returns a reason and a position in place of a list.
 */
#include "info/dat/XmlDatReader.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The elements a list is read from, by what holds them. Anything else is
// passed over, so that a list with more in it still reads.
//
//   softwarelist name=         datafile
//     software name= cloneof=    header
//       description                name
//       part name=               game|machine name= cloneof=
//         feature name= value=     description
//         dataarea                 rom name= size= crc= sha1= md5=
//           rom name= size= crc= sha1=
class XmlDatReader {
public:
    // The parser is borrowed: the caller frees it once read has returned. An instance reads one
    // list, because nothing is reset and read moves the result out.
    XmlDatReader(XML_Parser expat, std::string fallbackName) : parser(expat), fallback(std::move(fallbackName)) {}

    DatRead read(std::string_view bytes);

    static void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<XmlDatReader*>(data)->start(name, attributes);
    }
    static void XMLCALL endElement(void* data, const XML_Char* name)
    {
        (void)name;
        // The name is not needed: expat reports an end only for the element opened last, which is
        // the back of open.
        static_cast<XmlDatReader*>(data)->end();
    }
    static void XMLCALL characters(void* data, const XML_Char* text, int length)
    {
        auto* reader = static_cast<XmlDatReader*>(data);
        // expat may deliver one run of text in several calls, so the pieces are appended. With
        // text null the characters belong to no wanted element and are dropped.
        if (reader->text != nullptr && length > 0) {
            reader->text->append(text, static_cast<std::size_t>(length));
        }
    }

private:
    enum class Root { none, softwareList, datafile };

    void start(const char* name, const char** attributes);
    void end();
    void startSoftwareList(const std::string& name, const char** attributes);
    void startDatafile(const std::string& name, const char** attributes);
    void readRom(const char** attributes, std::vector<DatEntry>& into);
    void fail(std::string reason);

    XML_Parser parser;
    std::string fallback;
    Root root = Root::none;
    // The names of the open elements, the root first.
    std::vector<std::string> open;
    std::string listName;
    std::vector<DatEntry> entries;
    // The software or game open, with its entries so far, and the part.
    DatEntry game;
    std::vector<DatEntry> gameEntries;
    std::string part;
    std::string partId;
    std::vector<DatEntry> partEntries;
    // Where the open element's text goes, if anywhere.
    std::string* text = nullptr;
    // Tells read that result already holds a reason of this reader's own, which expat's message
    // about the stopped parse must not replace.
    bool failed = false;
    DatRead result;
};

// expat passes names and values in turn, ended by a null: name, value, name, value, null. The
// pointer returned is good only during the callback, so callers copy it.
const char* attribute(const char** attributes, const char* name)
{
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0) {
            return attributes[i + 1];
        }
    }
    return nullptr;
}

// An absent attribute and an empty one both give an empty string.
std::string attributeText(const char** attributes, const char* name)
{
    const char* value = attribute(attributes, name);
    return value != nullptr ? value : "";
}

// Keeps the first failure only. Stopping makes the XML_Parse call under way return an error, which
// ends the loop in read.
void XmlDatReader::fail(std::string reason)
{
    if (failed) {
        return;
    }
    failed = true;
    result.reason = std::move(reason);
    result.line = static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser));
    // expat counts columns from 0.
    result.column = static_cast<std::int64_t>(XML_GetCurrentColumnNumber(parser)) + 1;
    (void)XML_StopParser(parser, XML_FALSE);
}

void XmlDatReader::readRom(const char** attributes, std::vector<DatEntry>& into)
{
    // The copy brings the name and cloneOf of the software or game; its description may not have
    // been read yet and is filled in by end.
    DatEntry entry = game;
    entry.file = attributeText(attributes, "name");
    for (std::size_t i = 0; attributes[i] != nullptr; i += 2) {
        std::string reason;
        // The file's name was taken above; each other attribute goes to readRomField, and one it
        // refuses fails the whole list, not just this entry.
        if (std::strcmp(attributes[i], "name") != 0 &&
            !readRomField(entry, attributes[i], attributes[i + 1], reason)) {
            fail(reason);
            return;
        }
    }
    into.push_back(std::move(entry));
}

void XmlDatReader::startSoftwareList(const std::string& name, const char** attributes)
{
    // The element starting is not on the stack yet, so depth counts its parents: a rom inside
    // softwarelist, software, part and dataarea comes at depth 4, with open[3] its dataarea.
    const std::size_t depth = open.size();
    if (depth == 1 && name == "software") {
        game = DatEntry();
        game.name = attributeText(attributes, "name");
        game.cloneOf = attributeText(attributes, "cloneof");
        gameEntries.clear();
    } else if (depth == 2 && open[1] == "software" && name == "description") {
        text = &game.description;
    } else if (depth == 2 && open[1] == "software" && name == "part") {
        part = attributeText(attributes, "name");
        // Cleared so that a part without a part_id feature does not take the one of the part
        // before it.
        partId.clear();
        partEntries.clear();
    } else if (depth == 3 && open[2] == "part" && name == "feature" &&
               attributeText(attributes, "name") == "part_id") {
        partId = attributeText(attributes, "value");
    } else if (depth == 4 && open[2] == "part" && open[3] == "dataarea" && name == "rom") {
        readRom(attributes, partEntries);
    }
}

void XmlDatReader::startDatafile(const std::string& name, const char** attributes)
{
    const std::size_t depth = open.size();
    if (depth == 1 && (name == "game" || name == "machine")) {
        game = DatEntry();
        game.name = attributeText(attributes, "name");
        game.cloneOf = attributeText(attributes, "cloneof");
        gameEntries.clear();
    } else if (depth == 2 && open[1] == "header" && name == "name") {
        // A datafile's name is the text of an element in its header, where a software list has it
        // as an attribute of the root.
        text = &listName;
    } else if (depth == 2 && (open[1] == "game" || open[1] == "machine") && name == "description") {
        text = &game.description;
    } else if (depth == 2 && (open[1] == "game" || open[1] == "machine") && name == "rom") {
        readRom(attributes, gameEntries);
    }
}

void XmlDatReader::start(const char* name, const char** attributes)
{
    const std::string element = name;
    if (open.empty()) {
        if (element == "softwarelist") {
            root = Root::softwareList;
            listName = attributeText(attributes, "name");
        } else if (element == "datafile") {
            root = Root::datafile;
        } else {
            fail("the root element <" + element + "> is neither <softwarelist> nor <datafile>");
            return;
        }
    } else if (root == Root::softwareList) {
        startSoftwareList(element, attributes);
    } else {
        startDatafile(element, attributes);
    }
    // Pushed after the handlers have run, since they count on seeing only the parents. An element
    // passed over is pushed too, because end pops one name for each.
    open.push_back(element);
}

void XmlDatReader::end()
{
    text = nullptr;
    // A refused root is never pushed, yet expat may still report its end after the stop when it is
    // an empty element.
    if (open.empty()) {
        return;
    }
    // Here the depth includes the element closing: a part that started at depth 2 ends at depth 3.
    const std::size_t depth = open.size();
    const std::string& element = open.back();
    if (root == Root::softwareList && depth == 3 && element == "part") {
        // Its feature may come before its data areas or after them.
        for (DatEntry& entry : partEntries) {
            entry.part = part;
            entry.partId = partId;
            gameEntries.push_back(std::move(entry));
        }
        partEntries.clear();
    }
    // A description may follow the files: every entry takes the software's
    // or the game's as it ends.
    if (depth == 2 && (element == "software" || element == "game" || element == "machine")) {
        for (DatEntry& entry : gameEntries) {
            entry.description = game.description;
            entries.push_back(std::move(entry));
        }
        gameEntries.clear();
    }
    // element refers to this last name, so the pop has to come after its last use.
    open.pop_back();
}

DatRead XmlDatReader::read(std::string_view bytes)
{
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, startElement, endElement);
    XML_SetCharacterDataHandler(parser, characters);
    // expat takes its input as int counts: a large file goes in pieces.
    constexpr std::size_t piece = std::size_t{1} << 24;
    std::size_t at = 0;
    // The body runs once even for empty input, so that expat gets a final call and reports the
    // missing root. Input of 40 MiB goes as 16, 16 and 8 MiB, with last true for the third piece
    // only.
    do {
        const std::size_t count = std::min(piece, bytes.size() - at);
        const bool last = at + count == bytes.size();
        if (XML_Parse(parser, bytes.data() + at, static_cast<int>(count), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            if (!failed) {
                result.reason = std::string("not well-formed XML: ") + XML_ErrorString(XML_GetErrorCode(parser));
                result.line = static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser));
                result.column = static_cast<std::int64_t>(XML_GetCurrentColumnNumber(parser)) + 1;
            }
            return std::move(result);
        }
        at += count;
    } while (at < bytes.size());
    // A parse that succeeded had a root that start accepted, so root is not none here and whatever
    // is not a software list is a datafile.
    result.list = DatList(listName.empty() ? fallback : listName,
                          root == Root::softwareList ? DatFormat::softwareList : DatFormat::logiqx, std::move(entries));
    return std::move(result);
}

}  // namespace

DatRead readXmlDat(std::string_view text, const std::string& fallbackName)
{
    // With no encoding given, expat goes by the document's own declaration or byte order mark,
    // else UTF-8, and hands its text over in UTF-8.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr) {
        DatRead result;
        result.reason = "too large for the memory at hand";
        return result;
    }
    DatRead result = XmlDatReader(parser, fallbackName).read(text);
    XML_ParserFree(parser);
    return result;
}
