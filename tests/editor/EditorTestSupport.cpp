#include "EditorTestSupport.h"

namespace corvex::test
{
EditorRig::EditorRig (double storedScale)
{
    // The skins are decoded once for the whole test process, as they are
    // once per host process.
    static const auto skins = quartz::SharedData::getInstance();

    // The stored size comes from the product settings file, as on a user's machine.
    quartz::SettingsStore store ("Corvex", "Harborline");
    store.loadProductSettings (true);
    store.setProductDouble ("WindowSize", storedScale, true);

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
