#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The product code expects a JUCE message manager, as it has inside a host,
// and reads and writes settings below the user's data folder: every test runs
// with a temporary HOME and XDG_DATA_HOME.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    corvex::test::ScopedTemporaryHome temporaryHome;
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
