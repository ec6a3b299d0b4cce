#pragma once

#include "processor/CorvexProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include <vector>

namespace corvex::test
{
    /** A mouse event on a component, as the windowing layer would make it. */
    inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                     juce::Point<float> downPosition = {}, int clicks = 1)
    {
        static juce::int64 clock = 1000;
        const juce::Time time (clock += 10);
        return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, time, downPosition, time, clicks, position != downPosition };
    }

    inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool reversed = false)
    {
        juce::MouseWheelDetails details {};
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;
        return details;
    }

    /** What the host hears of one parameter: its gestures and values. */
    struct HostLog : juce::AudioProcessorParameter::Listener
    {
        explicit HostLog (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
        ~HostLog() override                                                  { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override
        {
            values.push_back (value);
            if (! inGesture)
                ++valuesOutsideGesture;
        }

        void parameterGestureChanged (int, bool starting) override
        {
            (starting ? begins : ends)++;
            if (starting == inGesture)
                ++badNesting;
            inGesture = starting;
        }

        juce::AudioProcessorParameter& parameter;
        int begins = 0, ends = 0, valuesOutsideGesture = 0, badNesting = 0;
        bool inGesture = false;
        std::vector<float> values;
    };

    /** One processor for a whole suite of widget tests: building one per test
        would cost more than the tests. Tests set the values they rely on. */
    struct ProcessorSuite : ::testing::Test
    {
        static void SetUpTestSuite()       { processor = std::make_unique<CorvexProcessor>(); }
        static void TearDownTestSuite()    { processor.reset(); }

        static juce::RangedAudioParameter& parameter (CorvexProcessor::ParameterIndex index)
        {
            return processor->getParameter (index);
        }

        static inline std::unique_ptr<CorvexProcessor> processor;
    };

    /** A window-sized parent with the product's look-and-feel. */
    struct Panel : juce::Component
    {
        explicit Panel (juce::LookAndFeel& lookAndFeel, int width = 400, int height = 300)
        {
            setLookAndFeel (&lookAndFeel);
            setSize (width, height);
            setVisible (true);
        }
        ~Panel() override   { setLookAndFeel (nullptr); }
    };
}
