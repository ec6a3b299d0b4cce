/*
 * Turns attack and release times into per-sample factors and steps for the envelope updates, and
 * arms the output gain's glide. The factors and steps derive from the stored rate, so prepare()
 * stores a new rate before computing them. The gain setter only sets the glide up; later gained
 * readings advance it.
 */
#include "EnvelopeFollower.h"

#include <cmath>

namespace corvex
{

template <typename SampleType>
void EnvelopeFollower<SampleType>::prepare (int newSampleRate, double newAttackMs, double newReleaseMs, double gain) noexcept
{
    sampleRate = newSampleRate;
    rampSampleRate = newSampleRate;
    attackMs = validTime (newAttackMs);
    releaseMs = validTime (newReleaseMs);
    attackCoefficient = coefficientFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
    attackIncrement = incrementFor (attackMs);
    releaseIncrement = incrementFor (releaseMs);

    // Whole samples in 1 ms: 44100 Hz gives floor (44.1) = 44. Below 1000 Hz this is 0 and gain
    // changes jump.
    rampLength = newSampleRate > 0 ? (int) std::floor (0.001 * rampSampleRate) : 0;
    // Ends a running glide at its old target, so setTargetGain() measures the new step from there.
    current = target;
    countdown = 0;
    setTargetGain (gain);
}

template <typename SampleType>
void EnvelopeFollower<SampleType>::recalculate() noexcept
{
    envelope[0] = envelope[1] = 0.0;
    attackMs = validTime (attackMs);
    releaseMs = validTime (releaseMs);
    attackCoefficient = coefficientFor (attackMs);
    releaseCoefficient = coefficientFor (releaseMs);
    attackIncrement = incrementFor (attackMs);
    releaseIncrement = incrementFor (releaseMs);
}

template <typename SampleType>
void EnvelopeFollower<SampleType>::setAttack (double milliseconds) noexcept
{
    attackMs = validTime (milliseconds);
    attackCoefficient = coefficientFor (attackMs);
    attackIncrement = incrementFor (attackMs);
}

template <typename SampleType>
void EnvelopeFollower<SampleType>::setRelease (double milliseconds) noexcept
{
    releaseMs = validTime (milliseconds);
    releaseCoefficient = coefficientFor (releaseMs);
    releaseIncrement = incrementFor (releaseMs);
}

template <typename SampleType>
void EnvelopeFollower<SampleType>::setTargetGain (double gain) noexcept
{
    const auto newTarget = SampleType (gain);

    if (newTarget == target)
        return;

    target = newTarget;
    countdown = rampLength;

    // Starting from current avoids a jump when a glide is retargeted midway: 0.5 to 1 over 44
    // samples gives a step of about 0.0114.
    if (rampLength > 0)
        step = (newTarget - current) / SampleType (rampLength);
    else
        current = newTarget;
}

// The factor that leaves 1 % of a step after the given time.
template <typename SampleType>
double EnvelopeFollower<SampleType>::coefficientFor (double milliseconds) const noexcept
{
    // 5 ms at 44100 Hz is 220.5 samples, so the factor is 0.01^(1 / 220.5), about 0.97933.
    return sampleRate > 0.0 ? std::pow (0.01, 1.0 / (milliseconds * sampleRate * 0.001)) : 0.0;
}

// The per-sample step that covers a change of 1 in the given time.
template <typename SampleType>
double EnvelopeFollower<SampleType>::incrementFor (double milliseconds) const noexcept
{
    return sampleRate > 0.0 ? 1.0 / (milliseconds * 0.001 * sampleRate) : 1.0;
}

// The member bodies above are visible only here, so another sample type would not link.
template class EnvelopeFollower<float>;
template class EnvelopeFollower<double>;
template class ExpEnvelopeFollower<float>;
template class ExpEnvelopeFollower<double>;

} // namespace corvex
