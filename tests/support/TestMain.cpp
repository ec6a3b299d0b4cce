#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The product code expects a JUCE message manager, as it has inside a host.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
