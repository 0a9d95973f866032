// d88info's options are told in four places: the help, made from the table
// in info/CommandLine.cpp, the manual page and the two READMEs. These tests
// read the manual page and the READMEs from the source tree and hold each
// option's forms and meaning to the help's, word for word, and each
// synopsis to the usage line.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "info/CommandLine.h"

namespace {

struct OptionText {
    std::string forms;
    std::string meaning;
};

std::string sourcePath(const char* relative)
{
    return std::string(D88CUT_SOURCE_DIR) + "/" + relative;
}

// The file's lines; none when it cannot be read, which the tests then say.
std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A meaning as one line of words. The help's start in lower case and end
// without a full stop, the manual page's as sentences: the first letter's
// case and a closing full stop are no difference.
std::string normalised(const std::string& text)
{
    std::string words;
    for (const char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            if (!words.empty() && words.back() != ' ') {
                words += ' ';
            }
        } else {
            words += c;
        }
    }
    while (!words.empty() && (words.back() == ' ' || words.back() == '.')) {
        words.pop_back();
    }
    if (!words.empty()) {
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    }
    return words;
}

std::vector<OptionText> helpOptions()
{
    const std::vector<OptionHelp>& help = optionHelp();
    std::vector<OptionText> options(help.size());
    std::transform(help.begin(), help.end(), options.begin(), [](const OptionHelp& option) {
        return OptionText{option.forms, normalised(option.meaning)};
    });
    return options;
}

std::string formsOf(const std::vector<OptionText>& options)
{
    std::string forms;
    for (const OptionText& option : options) {
        forms += option.forms + "\n";
    }
    return forms;
}

// ---- The manual page ---------------------------------------------------------

// Marks a line that ends in \c, which joins the next to it without a space.
constexpr char joinNext = '\x01';

// Roff's escapes as the page shows them: \- a hyphen, \e a backslash, \(aq
// a quote, "\ " a space; \& and the font changes show nothing.
std::string unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char escape = text[++i];
        if (escape == '-' || escape == ' ') {
            out += escape;
        } else if (escape == 'e') {
            out += '\\';
        } else if (escape == 'f') {
            ++i;  // the font's letter
        } else if (escape == 'c') {
            out += joinNext;
        } else if (escape == '(' && text.compare(i + 1, 2, "aq") == 0) {
            out += '\'';
            i += 2;
        } else if (escape != '&') {
            out += '\\';
            out += escape;
        }
    }
    return out;
}

// A macro line's arguments: words apart, a "quoted" one whole.
std::vector<std::string> macroArguments(const std::string& rest)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == ' ') {
            ++i;
        } else if (rest[i] == '"') {
            const std::size_t end = rest.find('"', i + 1);
            arguments.push_back(rest.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1));
            i = end == std::string::npos ? rest.size() : end + 1;
        } else {
            const std::size_t end = rest.find(' ', i);
            arguments.push_back(rest.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? rest.size() : end;
        }
    }
    return arguments;
}

std::string macroName(const std::string& line)
{
    return line.substr(1, line.find(' ') == std::string::npos ? std::string::npos : line.find(' ') - 1);
}

// The text a line of the page shows: a text line itself, a font macro its
// arguments (.B and .I a space apart, the alternating ones such as .BR
// run together); nothing for any other request or a comment.
std::string lineText(const std::string& line)
{
    if (line.empty() || line[0] != '.') {
        return unescaped(line);
    }
    const std::string name = macroName(line);
    const std::vector<std::string> arguments =
        macroArguments(line.size() > name.size() + 1 ? line.substr(name.size() + 2) : std::string());
    const bool spaced = name == "B" || name == "I";
    const bool alternating = name == "BR" || name == "RB" || name == "IR" || name == "RI" || name == "BI" ||
                             name == "IB";
    std::string text;
    if (spaced || alternating) {
        for (const std::string& argument : arguments) {
            if (spaced && !text.empty()) {
                text += ' ';
            }
            text += argument;
        }
    }
    return unescaped(text);
}

// Lines of text as the page runs them together: a space between two, none
// after a \c.
void appendLine(std::string& text, const std::string& line)
{
    if (!text.empty() && text.back() == joinNext) {
        text.pop_back();
    } else if (!text.empty()) {
        text += ' ';
    }
    text += line;
}

// A request that ends a paragraph.
bool endsParagraph(const std::string& line)
{
    if (line.empty() || line[0] != '.') {
        return false;
    }
    const std::string name = macroName(line);
    return name == "TP" || name == "IP" || name == "PP" || name == "P" || name == "LP" || name == "RS" ||
           name == "RE" || name == "SH" || name == "SS" || name == "br" || name == "sp";
}

// The lines of a section, from its .SH to the next.
std::vector<std::string> section(const std::vector<std::string>& lines, const std::string& heading)
{
    std::vector<std::string> inside;
    bool in = false;
    for (const std::string& line : lines) {
        if (line.rfind(".SH", 0) == 0) {
            in = line == ".SH " + heading;
        } else if (in) {
            inside.push_back(line);
        }
    }
    return inside;
}

// Each option of the page's OPTIONS: the tag of a .TP outside any .RS
// (the summary's entries are a list inside one), and the first paragraph
// under it.
std::vector<OptionText> manualPageOptions(const std::vector<std::string>& lines)
{
    std::vector<OptionText> options;
    const std::vector<std::string> inside = section(lines, "OPTIONS");
    int depth = 0;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const std::string& line = inside[i];
        if (line.rfind(".RS", 0) == 0) {
            ++depth;
        } else if (line.rfind(".RE", 0) == 0) {
            --depth;
        } else if (depth == 0 && line.rfind(".TP", 0) == 0 && i + 1 < inside.size()) {
            OptionText option{lineText(inside[++i]), std::string()};
            while (i + 1 < inside.size() && !endsParagraph(inside[i + 1])) {
                const std::string text = lineText(inside[++i]);
                if (!text.empty()) {
                    appendLine(option.meaning, text);
                }
            }
            option.meaning = normalised(option.meaning);
            options.push_back(option);
        }
    }
    return options;
}

// The SYNOPSIS's first form, up to its .br.
std::vector<std::string> manualPageSynopses(const std::vector<std::string>& lines)
{
    std::string synopsis;
    for (const std::string& line : section(lines, "SYNOPSIS")) {
        if (endsParagraph(line)) {
            break;
        }
        appendLine(synopsis, lineText(line));
    }
    return {synopsis};
}

// ---- The READMEs ------------------------------------------------------------

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A cell's words: the backticks that mark code show nothing.
std::string cellText(const std::string& cell)
{
    std::string text;
    for (const char c : trimmed(cell)) {
        if (c != '`') {
            text += c;
        }
    }
    return text;
}

// The rows of the table headed "| option | meaning |".
std::vector<OptionText> readmeOptions(const std::vector<std::string>& lines)
{
    std::vector<OptionText> options;
    std::size_t i = 0;
    while (i < lines.size() && lines[i] != "| option | meaning |") {
        ++i;
    }
    for (i += 2; i < lines.size() && !lines[i].empty() && lines[i][0] == '|'; ++i) {
        const std::string& row = lines[i];
        const std::size_t middle = row.find(" | ");
        const std::size_t end = row.rfind(" |");
        if (middle == std::string::npos || end <= middle) {
            options.push_back({cellText(row.substr(1)), std::string()});
            continue;
        }
        const std::string meaning = cellText(row.substr(middle + 3, end - middle - 3));
        options.push_back({cellText(row.substr(1, middle - 1)), normalised(meaning)});
    }
    return options;
}

// Every line that shows the command's form.
std::vector<std::string> readmeSynopses(const std::vector<std::string>& lines)
{
    std::vector<std::string> synopses;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(synopses),
                 [](const std::string& line) { return line.rfind("d88info [", 0) == 0; });
    return synopses;
}

struct Copy {
    const char* name;
    const char* path;
    std::vector<OptionText> (*options)(const std::vector<std::string>&);
    std::vector<std::string> (*synopses)(const std::vector<std::string>&);
    bool showsSynopsis;
};

const Copy copies[] = {
    {"manual page", "man/d88info.1", manualPageOptions, manualPageSynopses, true},
    {"README", "README.md", readmeOptions, readmeSynopses, false},
    {"d88info's guide", "info/README.md", readmeOptions, readmeSynopses, true},
};

}  // namespace

// Each copy lists the help's options in the help's order, each with the
// help's forms and meaning; where they differ, both are shown.
TEST(OptionText, EveryCopyGivesTheOptionsOfTheHelpWordForWord)
{
    const std::vector<OptionText> help = helpOptions();
    for (const Copy& copy : copies) {
        SCOPED_TRACE(std::string(copy.name) + ", " + copy.path);
        const std::vector<std::string> lines = readLines(sourcePath(copy.path));
        ASSERT_FALSE(lines.empty()) << "cannot read " << sourcePath(copy.path);
        const std::vector<OptionText> options = copy.options(lines);
        EXPECT_EQ(formsOf(options), formsOf(help));
        for (const OptionText& wanted : help) {
            SCOPED_TRACE(wanted.forms);
            for (const OptionText& option : options) {
                if (option.forms == wanted.forms) {
                    EXPECT_EQ(option.meaning, wanted.meaning);
                }
            }
        }
    }
}

// The synopsis of the manual page and the command's form in d88info's
// guide are the usage line that the help and every command-line error
// start with.
TEST(OptionText, EverySynopsisIsTheUsageLine)
{
    std::string usage = usageLine();
    ASSERT_EQ(usage.rfind("Usage: ", 0), 0U);
    usage = usage.substr(7, usage.size() - 8);
    for (const Copy& copy : copies) {
        SCOPED_TRACE(std::string(copy.name) + ", " + copy.path);
        const std::vector<std::string> lines = readLines(sourcePath(copy.path));
        ASSERT_FALSE(lines.empty()) << "cannot read " << sourcePath(copy.path);
        const std::vector<std::string> synopses = copy.synopses(lines);
        EXPECT_EQ(!synopses.empty(), copy.showsSynopsis);
        for (const std::string& synopsis : synopses) {
            EXPECT_EQ(synopsis, usage);
        }
    }
}

// Every form the help gives is one the command line knows.
TEST(OptionText, EveryFormOfTheHelpIsAnOptionOfTheCommandLine)
{
    for (const OptionHelp& option : optionHelp()) {
        const std::string forms = option.forms;
        for (std::size_t start = 0; start < forms.size();) {
            const std::size_t comma = forms.find(", ", start);
            const std::size_t length = comma == std::string::npos ? std::string::npos : comma - start;
            const std::string form = forms.substr(start, length);
            start = comma == std::string::npos ? forms.size() : comma + 2;
            SCOPED_TRACE(form);
            const std::size_t space = form.find(' ');
            const std::string name = form.substr(0, space);
            std::vector<const char*> arguments = {"d88info", name.c_str()};
            if (space != std::string::npos) {
                arguments.push_back("1");  // the number it takes
            }
            arguments.push_back("image.d88");
            const CommandLine line = parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
            EXPECT_EQ(line.problem.find("unknown option"), std::string::npos) << line.problem;
            EXPECT_EQ(line.paths.size(), 1U);
        }
    }
}

// The help fits a terminal of 80 columns, so no line of it wraps.
TEST(OptionText, EveryLineOfTheHelpFitsEightyColumns)
{
    const std::string help = std::string(usageLine()) + helpText();
    std::size_t start = 0;
    while (start < help.size()) {
        const std::size_t end = help.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the help ends without a line break";
        EXPECT_LE(end - start, 79U) << help.substr(start, end - start);
        start = end + 1;
    }
}
