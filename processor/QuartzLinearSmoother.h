#pragma once

namespace quartz
{
/** A linear ramp towards the latest target, advanced one step per sample by
    the audio thread. A new target restarts the ramp from wherever it is, so
    the ramp always takes stepsToTarget samples (10 ms once prepared, or the
    length given to setRampLength); the present target changes nothing.
*/
struct QuartzLinearSmoother
{
    double sampleRate = 44100.0;
    float current = 0.01f;
    float target = 0.01f;
    float step = 0.0f;
    int countdown = -1;
    int stepsToTarget = 441;

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target)
            return;

        target = newTarget;
        countdown = stepsToTarget;

        if (stepsToTarget < 1)
            current = newTarget;
        else
            step = (newTarget - current) / (float) stepsToTarget;
    }

    static QuartzLinearSmoother startingAt (float value) noexcept
    {
        QuartzLinearSmoother smoother;
        smoother.jumpTo (value);
        return smoother;
    }

    /** Sets the ramp length to 10 ms at the given rate and jumps to the target. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        setRampLength ((int) (0.01 * newSampleRate));
    }

    /** Sets the ramp length in samples and jumps to the target. */
    void setRampLength (int samples) noexcept
    {
        stepsToTarget = samples;
        countdown = -1;
        current = target;
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        countdown = -1;
    }

    bool isSmoothing() const noexcept  { return countdown > 0; }

    float getNextValue() noexcept
    {
        if (countdown <= 0)
            return target;

        if (--countdown == 0)
            current = target;
        else
            current += step;

        return current;
    }
};
}
