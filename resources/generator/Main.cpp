// Builds the embedded resource table: draws the PNG skins, copies the fonts
// and the SVG icons, and writes BinaryData.h with BinaryData*.cpp.
//
//   corvex_resource_generator --icons <dir> --fonts <dir> --out <dir>

#include "Artwork.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <vector>

namespace
{
// The table order; the resource name is the file name without hyphens and
// with the dot before the extension replaced by an underscore.
const char* const resourceFiles[] = {
    "lock.png", "unlock.png", "OpenSans-Bold.ttf", "OpenSans-Regular.ttf",
    "discord.svg", "facebook.svg", "instagram.svg", "twitter.svg", "youtube.svg",
    "harborline-logo.svg", "chevron-left.svg", "chevron-right.svg", "corner.svg",
    "download.svg", "envelope.svg", "key.svg", "lock-solid.svg", "meh-blank.svg",
    "newspaper.svg", "settings.svg", "unlock-solid.svg",
    "envelope_off.png", "envelope_on.png", "switch_off.png", "switch_on.png",
    "bell_off_2x.png", "bell_on_2x.png", "bypass_off_2x.png", "bypass_on_2x.png",
    "more_off_2x.png", "more_on_2x.png", "delete_off_2x.png", "delete_on_2x.png",
    "next_off_2x.png", "next_on_2x.png", "prev_off_2x.png", "prev_on_2x.png",
    "random_off_2x.png", "random_on_2x.png", "save_off_2x.png", "save_on_2x.png",
    "background.png", "big_knob.png", "bubbles_knob.png", "meter_box.png",
    "corvex.png", "sync_off.png", "tiny_knob.png", "sync_on.png", "small_knob.png",
    "button_off.png", "button_on.png", "button_on2.png", "bypass_off.png",
    "bypass_on.png", "mono.png", "stereo.png", "slider.png", "bare_knob.png"
};

constexpr int numDataFiles = 4;

struct Resource
{
    juce::String name, fileName;
    juce::MemoryBlock data;
    int dataFile = 1;
};

juce::String resourceNameFor (const juce::String& fileName)
{
    return fileName.removeCharacters ("-").replaceCharacter ('.', '_');
}

juce::uint32 hashOf (const juce::String& name)
{
    juce::uint32 h = 0;
    for (auto* p = name.toRawUTF8(); *p != 0; ++p)
        h = 31 * h + (juce::uint32) (juce::int32) (signed char) *p;
    return h;
}

bool readFile (const juce::File& file, juce::MemoryBlock& data)
{
    if (! file.loadFileAsData (data) || data.getSize() == 0)
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}

bool drawPng (const juce::String& fileName, juce::MemoryBlock& data)
{
    auto image = artwork::draw (fileName);
    if (! image.isValid())
    {
        std::cerr << "no drawing for " << fileName << "\n";
        return false;
    }

    juce::MemoryOutputStream out (data, false);
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}

// A string literal is much cheaper for the compiler than a list of numbers.
// Bytes outside printable ASCII become three-digit octal escapes, which never
// swallow a following digit.
void writeLiteral (juce::MemoryOutputStream& out, const juce::MemoryBlock& data)
{
    auto* bytes = static_cast<const unsigned char*> (data.getData());
    const auto size = data.getSize();
    int column = 0;

    out << "    \"";
    for (size_t i = 0; i < size; ++i)
    {
        const auto c = bytes[i];
        if (c >= 32 && c < 127 && c != '"' && c != '\\' && c != '?')
        {
            out.writeByte ((char) c);
            ++column;
        }
        else
        {
            char escape[5];
            std::snprintf (escape, sizeof (escape), "\\%03o", (unsigned) c);
            out << escape;
            column += 4;
        }

        if (column >= 120 && i + 1 < size)
        {
            out << "\"\n    \"";
            column = 0;
        }
    }
    out << "\"";
}

// Writes only when the content differs, so an unchanged table is not rebuilt.
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& content)
{
    juce::MemoryBlock existing;
    if (file.existsAsFile() && file.loadFileAsData (existing)
        && existing.getSize() == content.getSize()
        && std::memcmp (existing.getData(), content.getData(), content.getSize()) == 0)
        return true;

    if (! file.replaceWithData (content.getData(), content.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    return true;
}

void spreadOverDataFiles (std::vector<Resource>& resources)
{
    std::vector<size_t> order (resources.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort (order.begin(), order.end(), [&] (size_t a, size_t b)
                      { return resources[a].data.getSize() > resources[b].data.getSize(); });

    std::array<size_t, numDataFiles> load {};
    for (auto index : order)
    {
        auto lightest = (size_t) (std::min_element (load.begin(), load.end()) - load.begin());
        resources[index].dataFile = (int) lightest + 1;
        load[lightest] += resources[index].data.getSize();
    }
}

juce::MemoryBlock makeHeader (const std::vector<Resource>& resources)
{
    juce::MemoryOutputStream out;
    out << "// Generated by corvex_resource_generator: do not edit.\n\n"
           "#pragma once\n\n"
           "namespace BinaryData\n{\n";
    for (auto& r : resources)
        out << "    extern const char* " << r.name << ";\n"
            << "    const int " << r.name << "Size = " << (int) r.data.getSize() << ";\n\n";

    out << "    // Number of entries in namedResourceList and originalFilenames.\n"
           "    const int namedResourceListSize = " << (int) resources.size() << ";\n\n"
           "    // The resource names, in table order.\n"
           "    extern const char* namedResourceList[];\n\n"
           "    // The source file names, at the same indexes.\n"
           "    extern const char* originalFilenames[];\n\n"
           "    // The bytes of a named resource and their count; null and 0 for an unknown name.\n"
           "    const char* getNamedResource (const char* resourceNameUTF8, int& dataSizeInBytes);\n\n"
           "    // The source file name of a named resource, or null.\n"
           "    const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8);\n"
           "}\n";
    return out.getMemoryBlock();
}

juce::MemoryBlock makeTable (const std::vector<Resource>& resources)
{
    juce::MemoryOutputStream out;
    out << "// Generated by corvex_resource_generator: do not edit.\n\n"
           "#include \"BinaryData.h\"\n\n"
           "#include <cstring>\n\n"
           "namespace BinaryData\n{\n"
           "const char* getNamedResource (const char* resourceNameUTF8, int& numBytes)\n{\n"
           "    numBytes = 0;\n"
           "    if (resourceNameUTF8 == nullptr || *resourceNameUTF8 == 0)\n"
           "        return nullptr;\n\n"
           "    unsigned int hash = 0;\n"
           "    for (auto* p = resourceNameUTF8; *p != 0; ++p)\n"
           "        hash = 31 * hash + (unsigned int) (signed char) *p;\n\n"
           "    // The hash picks the candidate; the name must match as well.\n"
           "    switch (hash)\n    {\n";

    std::vector<size_t> done;
    for (size_t i = 0; i < resources.size(); ++i)
    {
        if (std::find (done.begin(), done.end(), i) != done.end())
            continue;

        const auto hash = hashOf (resources[i].name);
        out << "        case 0x" << juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 8) << ":\n";
        for (size_t j = i; j < resources.size(); ++j)
        {
            if (hashOf (resources[j].name) != hash)
                continue;
            done.push_back (j);
            auto& r = resources[j];
            out << "            if (std::strcmp (resourceNameUTF8, \"" << r.name << "\") == 0)"
                << " { numBytes = " << r.name << "Size; return " << r.name << "; }\n";
        }
        out << "            break;\n";
    }
    out << "        default: break;\n    }\n    return nullptr;\n}\n\n";

    out << "const char* namedResourceList[] =\n{\n";
    for (auto& r : resources)
        out << "    \"" << r.name << "\",\n";
    out << "};\n\nconst char* originalFilenames[] =\n{\n";
    for (auto& r : resources)
        out << "    \"" << r.fileName << "\",\n";
    out << "};\n\n"
           "const char* getNamedResourceOriginalFilename (const char* resourceNameUTF8)\n{\n"
           "    if (resourceNameUTF8 == nullptr)\n        return nullptr;\n"
           "    for (int i = 0; i < namedResourceListSize; ++i)\n"
           "        if (std::strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n"
           "            return originalFilenames[i];\n"
           "    return nullptr;\n}\n}\n";
    return out.getMemoryBlock();
}

juce::MemoryBlock makeDataFile (const std::vector<Resource>& resources, int dataFile)
{
    juce::MemoryOutputStream out;
    out << "// Generated by corvex_resource_generator: do not edit.\n\n"
           "#include \"BinaryData.h\"\n\n"
           "namespace BinaryData\n{\n";
    for (auto& r : resources)
    {
        if (r.dataFile != dataFile)
            continue;
        out << "static const char " << r.name << "_data[] =\n";
        writeLiteral (out, r.data);
        out << ";\n\nconst char* " << r.name << " = " << r.name << "_data;\n\n";
    }
    out << "}\n";
    return out.getMemoryBlock();
}

juce::String argument (const juce::StringArray& args, const char* option)
{
    auto index = args.indexOf (option);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! readFile (file, data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto iconDir = argument (args, "--icons");
    const auto fontDir = argument (args, "--fonts");
    const auto outDir = argument (args, "--out");
    if (iconDir.isEmpty() || fontDir.isEmpty() || outDir.isEmpty())
    {
        std::cerr << "usage: corvex_resource_generator --icons <dir> --fonts <dir> --out <dir>\n";
        return 2;
    }

    const juce::File icons (iconDir), fonts (fontDir), out (outDir);
    auto bold = loadTypeface (fonts.getChildFile ("OpenSans-Bold.ttf"));
    auto regular = loadTypeface (fonts.getChildFile ("OpenSans-Regular.ttf"));
    if (bold == nullptr || regular == nullptr)
        return 1;
    artwork::setTypefaces (bold, regular);

    std::vector<Resource> resources;
    for (auto* file : resourceFiles)
    {
        Resource r;
        r.fileName = file;
        r.name = resourceNameFor (r.fileName);

        bool ok = false;
        if (r.fileName.endsWith (".ttf"))
            ok = readFile (fonts.getChildFile (r.fileName), r.data);
        else if (r.fileName.endsWith (".svg"))
            ok = readFile (icons.getChildFile (r.fileName), r.data);
        else
            ok = drawPng (r.fileName, r.data);

        if (! ok)
            return 1;
        resources.push_back (std::move (r));
    }

    spreadOverDataFiles (resources);

    if (! out.createDirectory())
    {
        std::cerr << "cannot create " << out.getFullPathName() << "\n";
        return 1;
    }

    bool ok = writeIfChanged (out.getChildFile ("BinaryData.h"), makeHeader (resources))
           && writeIfChanged (out.getChildFile ("BinaryData.cpp"), makeTable (resources));
    for (int i = 1; i <= numDataFiles && ok; ++i)
        ok = writeIfChanged (out.getChildFile ("BinaryData" + juce::String (i) + ".cpp"),
                             makeDataFile (resources, i));
    return ok ? 0 : 1;
}
