#pragma once

// Ways to break a well-formed document of ours (a state, preset or settings
// file) so that it is no longer XML. A lenient reader stops at each fault and
// keeps the attributes read before it: a reader that keeps any of them applies
// half a document. Header only, without JUCE, for the product's and the
// plug-in file's suites alike.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvex::test
{
struct MalformedDocument
{
    const char* name;
    std::string text;
    bool badEncoding; // bytes that no decoded text (the clipboard's) can hold
};

namespace malformed
{
    inline bool isSpace (char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    // Where the attribute `key` starts, and where its value's quotes stand.
    struct Attribute
    {
        size_t name, open, close;
    };

    inline Attribute find (const std::string& text, const std::string& key)
    {
        for (auto at = text.find (key + "=\""); at != std::string::npos; at = text.find (key + "=\"", at + 1))
        {
            if (at > 0 && isSpace (text[at - 1]))
            {
                const auto open = at + key.size() + 1;
                return { at, open, text.find ('"', open + 1) };
            }
        }
        throw std::invalid_argument ("no attribute " + key);
    }

    inline std::string replaced (std::string text, size_t at, size_t length, const std::string& with)
    {
        return text.replace (at, length, with);
    }

    // The document without its XML declaration, if it has one.
    inline std::string body (const std::string& text)
    {
        if (text.compare (0, 5, "<?xml") != 0)
            return text;
        return text.substr (text.find_first_not_of ("\r\n \t", text.find ("?>") + 2));
    }

    inline std::string rootTag (const std::string& text)
    {
        const auto b = body (text);
        return b.substr (1, b.find_first_of (" \t\r\n/>") - 1);
    }
}

/** Each kind of fault, placed in or around the attribute `key`, which should
    stand in the middle of the document so that attributes come after it. */
inline std::vector<MalformedDocument> malformedDocuments (const std::string& text, const std::string& key)
{
    using namespace malformed;
    const auto a = find (text, key);
    const auto value = text.substr (a.open + 1, a.close - a.open - 1);
    const auto middle = a.open + 1 + value.size() / 2;
    auto spaceStart = a.name;
    while (spaceStart > 0 && isSpace (text[spaceStart - 1]))
        --spaceStart;
    const auto end = text.rfind ("/>");

    return {
        { "ampersand ending a value", replaced (text, a.close, 0, "&"), false },
        { "value without quotes", replaced (replaced (text, a.close, 1, ""), a.open, 1, ""), false },
        { "letter before the quote", replaced (text, a.open, 0, "S"), false },
        { "quote inserted in a value", replaced (text, middle, 0, "\""), false },
        { "'<' inserted in a value", replaced (text, middle, 0, "<"), false },
        { "closing quote deleted", replaced (text, a.close, 1, ""), false },
        { "equals sign deleted", replaced (text, a.open - 1, 1, ""), false },
        { "no space between attributes", replaced (text, spaceStart, a.name - spaceStart, ""), false },
        { "duplicate attribute", replaced (text, a.close + 1, 0, " " + key + "=\"0\""), false },
        { "wrong closing tag", replaced (text, end, 2, "></" + rootTag (text) + "X>"), false },
        { "broken XML declaration", "<?xml version=1.0 encoding=\"UTF-8\"?>\n" + body (text), false },
        { "XML declaration not closed", "<?xml version=\"1.0\" encoding=\"UTF-8\">\n" + body (text), false },
        { "byte 0xFF in a value", replaced (text, middle, 0, "\xff"), true },
        { "UTF-8 sequence cut short", replaced (text, middle, 0, "\xe2\x82"), true },
        { "overlong UTF-8 for '/'", replaced (text, middle, 0, "\xc0\xaf"), true },
        { "UTF-8 of a surrogate", replaced (text, middle, 0, "\xed\xa0\x80"), true },
    };
}
} // namespace corvex::test
