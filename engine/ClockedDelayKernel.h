#pragma once

// The per-sample work of the clocked delay stages, included by one translation unit per
// instruction set. Everything here has internal linkage, so the copies compiled with
// different instruction sets never stand in for each other at link time.

#include "engine/ClockedDelayStage.h"

namespace corvex
{
namespace
{
    constexpr float clipLevel = 0.7f;
    constexpr float arctangentInputGain = 1.5707964f;    // pi / 2
    constexpr float arctangentOutputGain = 0.63661975f;  // 2 / pi

    // The same code serves one stage (float) and eight (ChainLanes): comparisons and
    // selections below work lane by lane on vectors.
    template <typename S>
    inline S splat (float value) noexcept
    {
        if constexpr (std::is_same_v<S, float>)
            return value;
        else
            return S {} + value;
    }

    template <typename S>
    inline S minimum (S a, S b) noexcept       { return a < b ? a : b; }

    template <typename S>
    inline S maximum (S a, S b) noexcept       { return a > b ? a : b; }

    // atan (x pi/2) 2/pi, with atan from a polynomial on [0, 1] (error below 1e-5) and
    // atan (u) = pi/2 - atan (1/u) beyond.
    template <typename S>
    inline S softClip (S x) noexcept
    {
        const auto zero = splat<S> (0.0f);
        const auto one = splat<S> (1.0f);
        const auto u = (x < zero ? -x : x) * arctangentInputGain;
        const auto r = minimum (u, one) / maximum (u, one);
        const auto r2 = r * r;
        const auto a = r * (0.9998660f + r2 * (-0.3302995f + r2 * (0.1801410f + r2 * (-0.0851330f + r2 * 0.0208351f))));
        const auto y = (u > one ? splat<S> (1.5707964f) - a : a) * arctangentOutputGain;
        return x < zero ? -y : y;
    }

    // Registers of one lane count: a float, or a vector of them.
    template <int lanes>
    struct Registers;

    template <>
    struct Registers<1>
    {
        using S = float;
        using Wide = double;
    };

    template <>
    struct Registers<8>
    {
        typedef float S __attribute__ ((vector_size (32)));
        typedef double Wide __attribute__ ((vector_size (64)));
    };

    // Memory is reached by copies: it is aligned only for floats and doubles.
    template <typename V, typename T>
    inline V load (const T* p) noexcept
    {
        V v;
        __builtin_memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V, typename T>
    inline void store (T* p, V v) noexcept
    {
        __builtin_memcpy (p, &v, sizeof (V));
    }

    // A channel's state while its run is processed.
    template <int lanes>
    struct RunState
    {
        using S = typename Registers<lanes>::S;
        using Wide = typename Registers<lanes>::Wide;

        explicit RunState (const typename StageKernelData<lanes>::Channel& c) noexcept
            : heldValue (load<S> (c.heldValue)),
              shelf1 (load<Wide> (c.shelf1)), shelf2 (load<Wide> (c.shelf2)),
              holdCounter (c.holdCounter)
        {
            for (int k = 0; k < 4; ++k)
            {
                z1[k] = load<S> (c.z1[k]);
                z2[k] = load<S> (c.z2[k]);
            }
        }

        void storeTo (typename StageKernelData<lanes>::Channel& c) const noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                store (c.z1[k], z1[k]);
                store (c.z2[k], z2[k]);
            }

            store (c.heldValue, heldValue);
            store (c.shelf1, shelf1);
            store (c.shelf2, shelf2);
            c.holdCounter = holdCounter;
        }

        S z1[4], z2[4];
        S heldValue;
        Wide shelf1, shelf2;
        int holdCounter;
    };

    template <int lanes>
    inline typename Registers<lanes>::S readLine (const StageKernelData<lanes>& d,
                                                  const typename StageKernelData<lanes>::LineView& line,
                                                  int pendingPushes) noexcept
    {
        using S = typename Registers<lanes>::S;

        // The four taps sit at ages base .. base + 3 (age 1 is the last push); samples
        // still to be pushed shift every age down.
        const auto shifted = d.delayBase - pendingPushes;
        const auto base = shifted > 1 ? shifted : 1;
        const auto* data = line.samples;
        auto index = line.writeIndex - base;

        if (index < 0)
            index += line.size;

        S v[4];

        if (index >= 3)
        {
            for (int k = 0; k < 4; ++k)
                v[k] = load<S> (data + (index - k) * lanes);
        }
        else
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto i = index - k;
                v[k] = load<S> (data + (i < 0 ? i + line.size : i) * lanes);
            }
        }

        // Whatever is older than the last clear reads as silence.
        if (base + 3 > line.written)
            for (int k = 0; k < 4; ++k)
                if (base + k > line.written)
                    v[k] = S {};

        const auto f = d.delayFraction;
        const auto d1 = f - 1.0f;
        const auto d2 = f - 2.0f;
        const auto d3 = f - 3.0f;
        const auto c1 = -d1 * d2 * d3 / 6.0f;
        const auto c2 = d2 * d3 * 0.5f;
        const auto c3 = -d1 * d3 * 0.5f;
        const auto c4 = d1 * d2 / 6.0f;
        return v[0] * c1 + f * (v[1] * c2 + v[2] * c3 + v[3] * c4);
    }

    template <int lanes>
    inline typename Registers<lanes>::S lowShelfSample (const StageKernelData<lanes>& d, RunState<lanes>& state,
                                                        typename Registers<lanes>::S input) noexcept
    {
        using Wide = typename Registers<lanes>::Wide;
        Wide x;

        if constexpr (lanes == 1)
            x = (double) input;
        else
            x = __builtin_convertvector (input, Wide);

        // Transposed direct form II.
        const auto y = d.shelfB0 * x + state.shelf1;
        state.shelf1 = d.shelfB1 * x - d.shelfA1 * y + state.shelf2;
        state.shelf2 = d.shelfB2 * x - d.shelfA2 * y;

        if constexpr (lanes == 1)
            return (float) y;
        else
            return __builtin_convertvector (y, typename Registers<lanes>::S);
    }

    template <int lanes>
    inline typename Registers<lanes>::S shape (const StageKernelData<lanes>& d, RunState<lanes>& state,
                                               typename Registers<lanes>::S x) noexcept
    {
        using S = typename Registers<lanes>::S;

        if (! d.vintagePath)
            return softClip (x);

        const auto lowpass = [&d, &state] (size_t k, S in)
        {
            const auto& s = d.bandLimit[k];
            auto& z1 = state.z1[k];
            auto& z2 = state.z2[k];
            const auto yHP = s.h * (in - s.gPlusR2 * z1 - z2);
            const auto yBP = s.g * yHP + z1;
            z1 = s.g * yHP + yBP;
            const auto yLP = s.g * yBP + z2;
            z2 = s.g * yBP + yLP;
            return yLP;
        };

        const auto limited = lowpass (0, x);

        // "Reached or passed": a hold that shrinks below the counter still ticks.
        if (++state.holdCounter >= d.holdLength)
        {
            state.holdCounter = 0;
            state.heldValue = limited;
        }

        auto y = limited + (state.heldValue - limited) * d.aliasing;
        y = lowpass (1, y);
        y = lowpass (2, y);
        y = lowpass (3, y);

        if (d.highQuality)
            y = lowShelfSample (d, state, y);

        return minimum (splat<S> (clipLevel), maximum (splat<S> (-clipLevel), y));
    }

    template <int lanes>
    inline void popStages (const StageKernelData<lanes>& d, const typename StageKernelData<lanes>::LineView& line,
                           typename StageKernelData<lanes>::Channel& channel, float* outputs, int numSamples) noexcept
    {
        // A local copy keeps the filter state in registers.
        RunState<lanes> state (channel);

        for (int i = 0; i < numSamples; ++i)
            store (outputs + i * lanes, shape (d, state, readLine (d, line, i)));

        state.storeTo (channel);
    }

    template <int lanes>
    inline void popStagePair (const StagePopJob<lanes>& a, const StagePopJob<lanes>& b, int numSamples) noexcept
    {
        RunState<lanes> first (a.channel), second (b.channel);

        for (int i = 0; i < numSamples; ++i)
        {
            store (a.outputs + i * lanes, shape (a.data, first, readLine (a.data, a.line, i)));
            store (b.outputs + i * lanes, shape (b.data, second, readLine (b.data, b.line, i)));
        }

        first.storeTo (a.channel);
        second.storeTo (b.channel);
    }
}
} // namespace corvex
