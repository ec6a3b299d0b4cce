#include "EditorTestSupport.h"

namespace corvex::test
{
EditorRig::EditorRig (double storedScale)
{
    // The stored size comes from the product settings file, as on a user's machine.
    {
        CorvexProcessor writer;
        auto& store = writer.getSettingsStore();
        store.loadProductSettings (true);
        store.setProductDouble ("WindowSize", storedScale, true);
    }

    processor = std::make_unique<CorvexProcessor>();
    editor = std::make_unique<CorvexEditor> (*processor);
}

EditorRig::~EditorRig()
{
    editor.reset();
    processor.reset();
}

juce::File EditorRig::settingsFile() const
{
    return juce::File (processor->getSettingsStore().getProductSettingsFile());
}
}
