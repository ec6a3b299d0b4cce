#pragma once

#include "editor/CorvexEditor.h"
#include "support/TestEnvironment.h"

#include <memory>

namespace corvex::test
{
    /** A processor and its editor in a temporary home, on the message thread. */
    struct EditorRig
    {
        explicit EditorRig (double storedScale = 1.0);
        ~EditorRig();

        CorvexPluginWindow& window()        { return editor->getPluginWindow(); }
        juce::RangedAudioParameter& parameter (CorvexProcessor::ParameterIndex index)
        {
            return processor->getParameter (index);
        }
        /** Sets a parameter as a host would (no gesture). */
        void set (CorvexProcessor::ParameterIndex index, float value)
        {
            parameter (index).setValueNotifyingHost (value);
        }

        juce::File settingsFile() const;

        ScopedTemporaryHome home;
        std::unique_ptr<CorvexProcessor> processor;
        std::unique_ptr<CorvexEditor> editor;
    };

    /** Counts the host gestures and value changes of parameters. */
    struct GestureCounter : public juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override          { values.add (index); }
        void parameterGestureChanged (int index, bool starting) override { (starting ? begins : ends).add (index); }

        juce::Array<int> begins, ends, values;
    };
}
