#pragma once

// The per-sample work of the clocked delay stages, included by one translation unit per
// instruction set. Everything here has internal linkage, so the copies compiled with
// different instruction sets never stand in for each other at link time.

#include "engine/ClockedDelayStage.h"

#if defined (__AVX__)
 #include <immintrin.h>
#endif

// The per-sample functions must melt into their loops: a call would send the filter state
// through memory on every sample.
#define CORVEX_KERNEL_INLINE inline __attribute__ ((always_inline))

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
    CORVEX_KERNEL_INLINE S splat (float value) noexcept
    {
        if constexpr (std::is_same_v<S, float>)
            return value;
        else
            return S {} + value;
    }

    // a < b ? a : b lane by lane, as the processor's minimum instruction computes it
    // (the compiler does not see that for itself).
    template <typename S>
    CORVEX_KERNEL_INLINE S minimum (S a, S b) noexcept
    {
#if defined (__AVX__)
        if constexpr (sizeof (S) == 32)
            return _mm256_min_ps (a, b);
#endif
        return a < b ? a : b;
    }

    // a > b ? a : b lane by lane.
    template <typename S>
    CORVEX_KERNEL_INLINE S maximum (S a, S b) noexcept
    {
#if defined (__AVX__)
        if constexpr (sizeof (S) == 32)
            return _mm256_max_ps (a, b);
#endif
        return a > b ? a : b;
    }

    // atan (x pi/2) 2/pi, with atan from a polynomial on [0, 1] (error below 1e-5) and
    // atan (u) = pi/2 - atan (1/u) beyond.
    template <typename S>
    CORVEX_KERNEL_INLINE S softClip (S x) noexcept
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

    // Registers of one lane count: a float, or a vector of them. The double-precision
    // shelf works on parts of the lanes, each the widest vector of doubles the
    // instruction set has: the compiler handles wider ones through memory.
    template <int lanes>
    struct Registers;

    template <>
    struct Registers<1>
    {
        using S = float;
        using WidePart = double;
        static constexpr int parts = 1;
        static constexpr int partLanes = 1;
    };

    template <>
    struct Registers<8>
    {
        typedef float S __attribute__ ((vector_size (32)));
#if defined (__AVX__)
        typedef float Part __attribute__ ((vector_size (16)));
        typedef double WidePart __attribute__ ((vector_size (32)));
        static constexpr int parts = 2;
        static constexpr int partLanes = 4;
#else
        typedef float Part __attribute__ ((vector_size (8)));
        typedef double WidePart __attribute__ ((vector_size (16)));
        static constexpr int parts = 4;
        static constexpr int partLanes = 2;
#endif
    };

    // One sample of every lane.
    template <int lanes>
    using Value = typename Registers<lanes>::S;

    // Memory is reached by copies: it is aligned only for floats and doubles.
    template <typename V, typename T>
    CORVEX_KERNEL_INLINE V load (const T* p) noexcept
    {
        V v;
        __builtin_memcpy (&v, p, sizeof (V));
        return v;
    }

    template <typename V, typename T>
    CORVEX_KERNEL_INLINE void store (T* p, V v) noexcept
    {
        __builtin_memcpy (p, &v, sizeof (V));
    }

    // A channel's state while its run is processed.
    template <int lanes>
    struct RunState
    {
        using S = Value<lanes>;
        using WidePart = typename Registers<lanes>::WidePart;
        static constexpr int parts = Registers<lanes>::parts;
        static constexpr int partLanes = Registers<lanes>::partLanes;

        explicit RunState (const typename StageKernelData<lanes>::Channel& c) noexcept
            : heldValue (load<S> (c.heldValue)), holdCounter (c.holdCounter)
        {
            for (int k = 0; k < 4; ++k)
            {
                z1[k] = load<S> (c.z1[k]);
                z2[k] = load<S> (c.z2[k]);
            }

            for (int p = 0; p < parts; ++p)
            {
                shelf1[p] = load<WidePart> (c.shelf1 + p * partLanes);
                shelf2[p] = load<WidePart> (c.shelf2 + p * partLanes);
            }
        }

        void storeTo (typename StageKernelData<lanes>::Channel& c) const noexcept
        {
            for (int k = 0; k < 4; ++k)
            {
                store (c.z1[k], z1[k]);
                store (c.z2[k], z2[k]);
            }

            for (int p = 0; p < parts; ++p)
            {
                store (c.shelf1 + p * partLanes, shelf1[p]);
                store (c.shelf2 + p * partLanes, shelf2[p]);
            }

            store (c.heldValue, heldValue);
            c.holdCounter = holdCounter;
        }

        S z1[4], z2[4];
        S heldValue;
        WidePart shelf1[parts], shelf2[parts];
        int holdCounter;
    };

    // How a stage shapes what it reads: chosen once per run, so that the per-sample
    // loops test nothing of it.
    enum class Shaping
    {
        arctangent,
        vintage,
        vintageWithShelf
    };

    template <int lanes>
    inline Shaping shapingOf (const StageKernelData<lanes>& d) noexcept
    {
        if (! d.vintagePath)
            return Shaping::arctangent;

        return d.highQuality ? Shaping::vintageWithShelf : Shaping::vintage;
    }

    // Calls f with the shaping as a compile-time constant.
    template <typename F>
    inline void withShaping (Shaping shaping, F&& f) noexcept
    {
        switch (shaping)
        {
            case Shaping::arctangent:       f (std::integral_constant<Shaping, Shaping::arctangent>()); break;
            case Shaping::vintage:          f (std::integral_constant<Shaping, Shaping::vintage>()); break;
            case Shaping::vintageWithShelf: f (std::integral_constant<Shaping, Shaping::vintageWithShelf>()); break;
        }
    }

    // The four taps (ages base .. base + 3) weighted into the delayed value.
    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> weighTaps (const StageKernelData<lanes>& d,
                                                 const Value<lanes> (&v)[4]) noexcept
    {
        using S = Value<lanes>;
        auto y = v[0] * load<S> (d.tapWeights[0]);

        for (int k = 1; k < 4; ++k)
            y += v[k] * load<S> (d.tapWeights[k]);

        return y;
    }

    // The taps from newest (age base) back to age base + 3, which lie just before it.
    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> readTaps (const StageKernelData<lanes>& d, const float* newest) noexcept
    {
        Value<lanes> v[4];

        for (int k = 0; k < 4; ++k)
            v[k] = load<Value<lanes>> (newest - k * lanes);

        return weighTaps (d, v);
    }

    // Any read of a line, pendingPushes samples into a run.
    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> readLine (const StageKernelData<lanes>& d,
                                                const typename StageKernelData<lanes>::LineView& line,
                                                int pendingPushes) noexcept
    {
        using S = Value<lanes>;

        // The four taps sit at ages base .. base + 3 (age 1 is the last push); samples
        // still to be pushed shift every age down.
        const auto shifted = d.delayBase - pendingPushes;
        const auto base = shifted > 1 ? shifted : 1;
        const auto* data = line.samples;
        auto index = line.writeIndex - base;

        if (index < 0)
            index += line.size;

        S v[4];

        for (int k = 0; k < 4; ++k)
        {
            const auto i = index - k;
            v[k] = load<S> (data + (i < 0 ? i + line.size : i) * lanes);
        }

        // Whatever is older than the last clear reads as silence.
        for (int k = 0; k < 4; ++k)
            if (base + k > line.written)
                v[k] = S {};

        return weighTaps (d, v);
    }

    // Most runs read one unbroken stretch of the line: no tap wraps round its end, none
    // is older than the last clear and no age is held at 1. Then each sample's newest
    // tap is the one after the previous sample's, and this is the first sample's;
    // otherwise nullptr, and each sample must go through readLine().
    template <int lanes>
    inline const float* contiguousTaps (const StageKernelData<lanes>& d,
                                        const typename StageKernelData<lanes>::LineView& line,
                                        int numSamples) noexcept
    {
        if (numSamples > d.delayBase || d.delayBase + 3 > line.written)
            return nullptr;

        auto oldest = line.writeIndex - d.delayBase - 3;

        if (oldest < 0)
            oldest += line.size;

        if (oldest + 3 + numSamples > line.size)
            return nullptr;

        return line.samples + (oldest + 3) * lanes;
    }

    // The lanes of a part of x in double precision, and whole vectors back from parts.
    template <int lanes>
    CORVEX_KERNEL_INLINE typename Registers<lanes>::WidePart widenPart (Value<lanes> x, int part) noexcept
    {
        using R = Registers<lanes>;

        if constexpr (lanes == 1)
            return (double) x;
#if defined (__AVX__)
        else if constexpr (R::parts == 2)
            return _mm256_cvtps_pd (part == 0 ? _mm256_castps256_ps128 (x) : _mm256_extractf128_ps (x, 1));
#endif
        else
            return __builtin_convertvector (load<typename R::Part> ((const float*) &x + part * R::partLanes),
                                            typename R::WidePart);
    }

    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> joinParts (const typename Registers<lanes>::WidePart (&y)[Registers<lanes>::parts]) noexcept
    {
        using R = Registers<lanes>;

        if constexpr (lanes == 1)
        {
            return (float) y[0];
        }
#if defined (__AVX__)
        else if constexpr (R::parts == 2)
        {
            return _mm256_set_m128 (_mm256_cvtpd_ps (y[1]), _mm256_cvtpd_ps (y[0]));
        }
#endif
        else
        {
            typename R::S x;

            for (int p = 0; p < R::parts; ++p)
                store ((float*) &x + p * R::partLanes, __builtin_convertvector (y[p], typename R::Part));

            return x;
        }
    }

    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> lowShelfSample (const StageKernelData<lanes>& d, RunState<lanes>& state,
                                                      Value<lanes> input) noexcept
    {
        using R = Registers<lanes>;
        using WidePart = typename R::WidePart;
        constexpr auto partLanes = R::partLanes;
        WidePart y[R::parts];

        for (int p = 0; p < R::parts; ++p)
        {
            const auto coefficient = [p] (const double* c) { return load<WidePart> (c + p * partLanes); };
            auto& s1 = state.shelf1[p];
            auto& s2 = state.shelf2[p];
            const auto x = widenPart<lanes> (input, p);

            // Transposed direct form II.
            y[p] = coefficient (d.shelfB0) * x + s1;
            s1 = (s2 + coefficient (d.shelfB1) * x) - coefficient (d.shelfA1) * y[p];
            s2 = coefficient (d.shelfB2) * x - coefficient (d.shelfA2) * y[p];
        }

        return joinParts<lanes> (y);
    }

    template <int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> bandLimitSection (const StageKernelData<lanes>& d, RunState<lanes>& state,
                                                        size_t k, Value<lanes> in) noexcept
    {
        using S = Value<lanes>;
        const auto& s = d.bandLimit[k];
        const auto g = load<S> (s.g);
        const auto two = splat<S> (2.0f);
        auto& z1 = state.z1[k];
        auto& z2 = state.z2[k];
        const auto yHP = load<S> (s.h) * (in - load<S> (s.gPlusR2) * z1 - z2);

        // Each integrator's new state in the form that updates it in place.
        const auto yBP = g * yHP + z1;
        z1 = two * yBP - z1;
        const auto yLP = g * yBP + z2;
        z2 = two * yLP - z2;
        return yLP;
    }

    template <Shaping shaping, int lanes>
    CORVEX_KERNEL_INLINE Value<lanes> shape (const StageKernelData<lanes>& d, RunState<lanes>& state,
                                             Value<lanes> x) noexcept
    {
        using S = Value<lanes>;

        if constexpr (shaping == Shaping::arctangent)
        {
            return softClip (x);
        }
        else
        {
            const auto limited = bandLimitSection (d, state, 0, x);

            // "Reached or passed": a hold that shrinks below the counter still ticks.
            if (++state.holdCounter >= d.holdLength)
            {
                state.holdCounter = 0;
                state.heldValue = limited;
            }

            auto y = limited + (state.heldValue - limited) * load<S> (d.aliasing);

            for (size_t k = 1; k < 4; ++k)
                y = bandLimitSection (d, state, k, y);

            if constexpr (shaping == Shaping::vintageWithShelf)
                y = lowShelfSample (d, state, y);

            // The limits second, where the instructions take them from memory.
            return minimum (maximum (y, splat<S> (-clipLevel)), splat<S> (clipLevel));
        }
    }

    // One channel's run; read (i) is the delayed value of its sample i.
    template <Shaping shaping, int lanes, typename Read>
    inline void shapeRun (const StageKernelData<lanes>& d, RunState<lanes>& state, float* outputs,
                          int numSamples, Read&& read) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            store (outputs + i * lanes, shape<shaping> (d, state, read (i)));
    }

    // A run whose samples each go through readLine(): rare, and kept in a function of
    // its own so that its code stays out of the common loops' registers.
    template <int lanes>
    __attribute__ ((noinline)) void popStagesAnywhere (const StageKernelData<lanes>& d,
                                                       const typename StageKernelData<lanes>::LineView& line,
                                                       typename StageKernelData<lanes>::Channel& channel,
                                                       float* outputs, int numSamples) noexcept
    {
        RunState<lanes> state (channel);

        withShaping (shapingOf (d), [&] (auto s)
        {
            shapeRun<decltype (s)::value> (d, state, outputs, numSamples, [&d, &line] (int i) { return readLine (d, line, i); });
        });

        state.storeTo (channel);
    }

    template <int lanes>
    inline void popStages (const StageKernelData<lanes>& d, const typename StageKernelData<lanes>::LineView& line,
                           typename StageKernelData<lanes>::Channel& channel, float* outputs, int numSamples) noexcept
    {
        const auto* taps = contiguousTaps (d, line, numSamples);

        if (taps == nullptr)
        {
            popStagesAnywhere (d, line, channel, outputs, numSamples);
            return;
        }

        // A local copy keeps the filter state in registers.
        RunState<lanes> state (channel);

        withShaping (shapingOf (d), [&] (auto s)
        {
            shapeRun<decltype (s)::value> (d, state, outputs, numSamples, [&d, taps] (int i) { return readTaps (d, taps + i * lanes); });
        });

        state.storeTo (channel);
    }
}
} // namespace corvex

#undef CORVEX_KERNEL_INLINE
