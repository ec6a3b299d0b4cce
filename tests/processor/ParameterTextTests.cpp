#include "processor/CorvexProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using Index = CorvexProcessor::ParameterIndex;

    // Exact steps, values a hair either side of them and an irregular walk,
    // so texts that sit on a rounding edge are met as well as plain ones.
    std::vector<float> sweepValues()
    {
        std::vector<float> values;

        for (int i = 0; i <= 1000; ++i)
        {
            const auto exact = (float) i / 1000.0f;
            values.push_back (exact);
            values.push_back (std::nextafter (exact, 0.0f));
            values.push_back (std::nextafter (exact, 1.0f));
        }

        juce::Random random (9);

        for (int i = 0; i < 1000; ++i)
            values.push_back (random.nextFloat());

        for (auto tiny : { 1.0e-7f, 1.0e-5f, 1.0e-4f, 0.0012f, 0.0031f, 0.0032f })
            values.push_back (tiny);

        return values;
    }

    struct TextContext { const char* name; float mode, sync; };
}

// The text a value shows parses back to a value that shows the same text,
// for every parameter and every display context of "Base Delay".
TEST (ParameterTexts, EveryTextReadsBackAsItself)
{
    CorvexProcessor processor;
    const auto values = sweepValues();

    const TextContext contexts[] = { { "Vintage", 1.0f, 0.0f }, { "Modern", 0.0f, 0.0f }, { "Modern synced", 0.0f, 1.0f } };

    for (const auto& context : contexts)
    {
        processor.getParameter (CorvexProcessor::mode).setValueNotifyingHost (context.mode);
        processor.getParameter (CorvexProcessor::delaySync).setValueNotifyingHost (context.sync);

        for (int i = 0; i < CorvexProcessor::numParameters; ++i)
        {
            const auto index = (Index) i;

            // Changing these would change the context itself, and only
            // "Base Delay" reads the context.
            if (index == CorvexProcessor::mode || index == CorvexProcessor::delaySync
                || (index != CorvexProcessor::baseDelay && &context != contexts))
                continue;

            auto& parameter = processor.getParameter (index);
            int failures = 0;

            for (auto v : values)
            {
                parameter.setValueNotifyingHost (v);
                const auto shown = parameter.getCurrentValueAsText();

                // As the host and an editor's text box do it: type the text, read the value's text.
                parameter.setValueNotifyingHost (parameter.getValueForText (shown));
                const auto again = parameter.getCurrentValueAsText();
                const auto direct = parameter.getText (parameter.getValueForText (shown), 1024);

                if ((again != shown || direct != shown) && ++failures <= 3)
                    ADD_FAILURE() << context.name << ": " << parameter.getName (50) << " at " << v << " shows '"
                                  << shown << "', which reads back as '" << again << "' / '" << direct << "'";
            }

            EXPECT_EQ (failures, 0) << context.name << ": " << parameter.getName (50);
        }
    }

    // The context switches themselves.
    for (auto index : { CorvexProcessor::mode, CorvexProcessor::delaySync })
    {
        auto& parameter = processor.getParameter (index);

        for (auto v : { 0.0f, 0.3f, 0.7f, 1.0f })
        {
            parameter.setValueNotifyingHost (v);
            const auto shown = parameter.getCurrentValueAsText();
            EXPECT_EQ (parameter.getText (parameter.getValueForText (shown), 1024), shown);
        }
    }
}

TEST (ParameterTexts, TypedWholePercentagesShowThemselves)
{
    CorvexProcessor processor;

    for (auto index : { CorvexProcessor::tone, CorvexProcessor::swell, CorvexProcessor::gyrofaneDepth,
                        CorvexProcessor::darkFactor, CorvexProcessor::aliasing })
    {
        auto& parameter = processor.getParameter (index);

        for (int percent = 0; percent <= 100; ++percent)
        {
            const auto typed = juce::String (percent) + "%";
            parameter.setValueNotifyingHost (parameter.getValueForText (typed));
            EXPECT_EQ (parameter.getCurrentValueAsText(), typed) << parameter.getName (50);
        }
    }
}
