#include "CorvexProcessor.h"

void CorvexProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = sampleRate;
    currentBlockSize = maximumExpectedSamplesPerBlock;

    for (auto* parameter : parameterTable)
    {
        if (auto* floatParameter = dynamic_cast<quartz::QuartzParameterFloat*> (parameter))
            floatParameter->prepareSmoothers (sampleRate);
        else if (auto* boolParameter = dynamic_cast<quartz::QuartzParameterBool*> (parameter))
            boolParameter->prepareSmoothers (sampleRate);
    }

    reset();
}

void CorvexProcessor::reset()
{
}

void CorvexProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // Mono in, stereo out: the input channel feeds both outputs.
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();

    for (int channel = inputs; channel < outputs; ++channel)
    {
        if (inputs > 0)
            buffer.copyFrom (channel, 0, buffer, 0, 0, buffer.getNumSamples());
        else
            buffer.clear (channel, 0, buffer.getNumSamples());
    }
}
