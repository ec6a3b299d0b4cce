#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Creates the plug-in's processor; the caller owns it. */
juce::AudioProcessor* createPluginFilter();
