#pragma once

#include <juce_graphics/juce_graphics.h>

/** The drawings of the product's skins and icons. Every function draws one
    image at its final pixel size; film strips stack their frames vertically. */
namespace artwork
{
    /** Typefaces used for the engraved texts; set once before drawing. */
    void setTypefaces (juce::Typeface::Ptr bold, juce::Typeface::Ptr regular);

    /** Draws the PNG resource of the given file name ("background.png"...);
        returns an invalid image for a name it does not know. */
    juce::Image draw (const juce::String& fileName);

}
