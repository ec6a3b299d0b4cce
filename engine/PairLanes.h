#pragma once

#include "engine/ClockedDelayStage.h"
#include "engine/OnePoleTPTFilter.h"

#include <emmintrin.h>
#include <type_traits>
#include <xmmintrin.h>

namespace corvex
{

/** Four floats, one SSE register: two channels of a pair side by side (channel k in
    lane k, lanes 2 and 3 unused), four taps of a chain, or half of a chain's lanes. Each
    lane sees exactly the arithmetic a lone channel would.
*/
using QuadLanes = float __attribute__ ((vector_size (16)));
/** Two doubles: the two channels of a pair in double precision. */
using WidePairLanes = double __attribute__ ((vector_size (16)));

/** A chain's eight lanes as its lower and upper four, each in a register of its own. */
struct ChainHalves
{
    QuadLanes low, high;

    static ChainHalves load (const ChainLanes& lanes) noexcept
    {
        ChainHalves h;
        __builtin_memcpy (&h.low, &lanes, sizeof (QuadLanes));
        __builtin_memcpy (&h.high, reinterpret_cast<const char*> (&lanes) + sizeof (QuadLanes), sizeof (QuadLanes));
        return h;
    }

    void store (ChainLanes& lanes) const noexcept
    {
        __builtin_memcpy (&lanes, &low, sizeof (QuadLanes));
        __builtin_memcpy (reinterpret_cast<char*> (&lanes) + sizeof (QuadLanes), &high, sizeof (QuadLanes));
    }

    /** Stages 2, 4, 6 and 8: the taps. */
    QuadLanes taps() const noexcept     { return _mm_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)); }

    /** Every lane moved up one, the first taking lane k of the inputs (each stage takes
        the one before it). SSE2 moves lanes across registers two shuffles at a time.
    */
    template <int k>
    ChainHalves shiftedIn (QuadLanes inputs) const noexcept
    {
        const auto firstPart = _mm_shuffle_ps (inputs, low, _MM_SHUFFLE (0, 0, k, k));   // in, in, l0, l0
        const auto secondPart = _mm_shuffle_ps (low, high, _MM_SHUFFLE (0, 0, 3, 3));   // l3, l3, h0, h0
        return { _mm_shuffle_ps (firstPart, low, _MM_SHUFFLE (2, 1, 2, 0)),              // in, l0, l1, l2
                 _mm_shuffle_ps (secondPart, high, _MM_SHUFFLE (2, 1, 2, 0)) };          // l3, h0, h1, h2
    }
};

/** A second-order section in transposed direct form II, on every lane at once. */
template <typename Lanes>
struct LaneBiquad
{
    Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {};

    struct State
    {
        Lanes s1 {}, s2 {};
    };

    template <typename Value>
    void setCoefficients (Value newB0, Value newB1, Value newB2, Value newA1, Value newA2) noexcept
    {
        b0 = Lanes {} + newB0;
        b1 = Lanes {} + newB1;
        b2 = Lanes {} + newB2;
        a1 = Lanes {} + newA1;
        a2 = Lanes {} + newA2;
    }

    /** Numerator b0 .. b2 and denominator a1, a2 of a normalised design. */
    void setCoefficients (const double* b, const double* a) noexcept
    {
        setCoefficients (b[0], b[1], b[2], a[0], a[1]);
    }

    /** The coefficients a fraction f of the way from one set to another. */
    static LaneBiquad between (const LaneBiquad& from, const LaneBiquad& to, double f) noexcept
    {
        const auto step = [f] (Lanes a, Lanes b) { return a + (b - a) * f; };
        return { step (from.b0, to.b0), step (from.b1, to.b1), step (from.b2, to.b2),
                 step (from.a1, to.a1), step (from.a2, to.a2) };
    }

    Lanes process (State& s, Lanes x) const noexcept
    {
        // Each keeps the order of the filter it stands for (float sections: the matched
        // lowpass), so rounding stays as it was.
        const auto y = b0 * x + s.s1;

        if constexpr (std::is_same_v<Lanes, QuadLanes>)
            s.s1 = b1 * x + s.s2 - a1 * y;
        else
            s.s1 = b1 * x - a1 * y + s.s2;

        s.s2 = b2 * x - a2 * y;
        return y;
    }
};

using WideBiquad = LaneBiquad<WidePairLanes>;
using QuadBiquad = LaneBiquad<QuadLanes>;

inline WidePairLanes widen (QuadLanes x) noexcept      { return _mm_cvtps_pd (x); }
inline QuadLanes narrow (WidePairLanes x) noexcept     { return _mm_cvtpd_ps (x); }

/** The state of a channel pair's feedback loop: the input's peak and lowpass, the
    envelope that shapes the noise, and the Modern tap lowpass of each chain.
*/
struct FeedbackPairState
{
    WideBiquad::State peak;
    QuadBiquad::State lowpass[3];
    WidePairLanes envelope {};
    ChainHalves taps[2] {};
};

/** The fixed filters of the feedback loop, their coefficients copied from the designs
    into every lane.
*/
struct FeedbackFilters
{
    static constexpr int lowpassSections = 3;

    // The input peak in double precision, then a sixth-order lowpass of three float sections.
    WideBiquad peak;
    QuadBiquad lowpass[lowpassSections];
    // The envelope's attack and release coefficients.
    WidePairLanes attack {}, release {};
    // The tap lowpass's integrator gain on the tap lanes (1 and 3 of each half), 0 on the others.
    QuadLanes tapGain {};
    float inputLimit = 1.0f;

    static QuadLanes quad (float value) noexcept           { return QuadLanes {} + value; }
    static WidePairLanes widePair (double value) noexcept  { return WidePairLanes {} + value; }


    /** The input on its way into the first stage: peak, lowpass, then held within the
        limit (a not-a-number becomes 0).
    */
    QuadLanes condition (FeedbackPairState& s, QuadLanes input) const noexcept
    {
        auto v = narrow (peak.process (s.peak, widen (input)));

        for (int k = 0; k < lowpassSections; ++k)
            v = lowpass[k].process (s.lowpass[k], v);

        const auto high = quad (inputLimit);
        const auto held = v < -high ? -high : (high < v ? high : v);
        return v == v ? held : QuadLanes {};
    }

    /** The peak envelope of the conditioned input. */
    QuadLanes envelope (FeedbackPairState& s, QuadLanes input) const noexcept
    {
        const auto x = widen (input);
        const auto a = x < 0.0 ? -x : x;
        s.envelope = a + (s.envelope - a) * (a > s.envelope ? attack : release);
        return narrow (s.envelope);
    }

    /** Modern's lowpass of the four taps; the other lanes pass. */
    ChainHalves lowpassTaps (ChainHalves& state, ChainHalves x) const noexcept
    {
        return { lowpassTaps (state.low, x.low), lowpassTaps (state.high, x.high) };
    }

private:
    QuadLanes lowpassTaps (QuadLanes& state, QuadLanes x) const noexcept
    {
        const auto y = tptLowpassStep (state, x, tapGain);
        return tapGain != 0.0f ? y : x;
    }
};

/** The wet sum's filters after the delay, for a channel pair: a peak and the tone shelf
    in double precision around a sixth-order lowpass of three float sections.
*/
struct OutputPairState
{
    WideBiquad::State peak, tone;
    QuadBiquad::State lowpass[3];
};

/** The weighted sums of the taps of a pair's two chains: lanes 0 and 1 carry the sums
    with the first weights of channels 0 and 1, lanes 2 and 3 those with the second. Each
    sum adds its four products in tap order, as a lone channel would.
*/
inline QuadLanes sumTaps (QuadLanes firstTaps, QuadLanes secondTaps, const QuadLanes* weightsA, const QuadLanes* weightsB) noexcept
{
    __m128 tap0 = firstTaps * weightsA[0], tap1 = secondTaps * weightsA[1];
    __m128 tap2 = firstTaps * weightsB[0], tap3 = secondTaps * weightsB[1];

    // Rows of products to columns of taps: lane k of tap j is now tap j of sum k.
    _MM_TRANSPOSE4_PS (tap0, tap1, tap2, tap3);
    return ((QuadLanes (tap0) + tap1) + tap2) + tap3;
}

} // namespace corvex
