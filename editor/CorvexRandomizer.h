#pragma once

#include "processor/CorvexProcessor.h"

#include <vector>

/** The top bar's randomizer: new values for every knob and switch of the
    panel that is not locked.

    Values reach the host the way a user's own changes do, one gesture
    (begin, value, end) per control. "Bypass" and "Send" are never touched:
    a random bypass would silence the effect on every other click, and the
    send switch changes the routing rather than the sound.
*/
class CorvexRandomizer
{
public:
    /** A control of the panel as the randomizer sees it. */
    struct Control
    {
        juce::RangedAudioParameter* parameter = nullptr;
        bool locked = false;
    };

    /** Seeded at random. */
    CorvexRandomizer();
    /** A fixed sequence, for tests. */
    explicit CorvexRandomizer (juce::int64 seed);

    /** Clears both engines, switches soft clip on, then draws a value for
        every knob and a state for every switch, in list order. */
    void randomize (CorvexProcessor& processor,
                    const std::vector<Control>& knobs,
                    const std::vector<Control>& switches);

    /** The normalised knob value for a draw r (0 ... 0.99): the levels stay
        near unity and swell and noise stay low, so a random sound is still
        usable. */
    static float knobValueFor (const juce::String& parameterName, float r);

    /** Controls the randomizer leaves alone whatever their lock. */
    static bool isExcluded (const juce::String& parameterName);

private:
    float nextStep();

    juce::Random random;
};
