#pragma once

namespace quartz
{
/** A gain that moves linearly to its target over a fixed number of samples
    (or jumps when the length is below 1). Audio thread only. */
struct QuartzGainRamp
{
    float current = 1.0f;
    float target = 1.0f;
    float step = 0.0f;
    int remaining = 0;
    int length = 0;

    void setLength (int samples) noexcept
    {
        length = samples;
        current = target;
        remaining = 0;
    }

    void setTarget (float newTarget) noexcept
    {
        if (newTarget == target && remaining == 0 && current == target)
            return;

        target = newTarget;

        if (length < 1)
        {
            current = newTarget;
            remaining = 0;
            return;
        }

        remaining = length;
        step = (newTarget - current) / (float) length;
    }

    void jumpTo (float value) noexcept
    {
        current = target = value;
        remaining = 0;
    }

    bool isRamping() const noexcept  { return remaining > 0; }

    float getNext() noexcept
    {
        if (remaining > 0)
        {
            current = --remaining == 0 ? target : current + step;
        }

        return current;
    }
};
}
