#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <type_traits>

#include <juce_core/juce_core.h>

namespace corvex
{

/** The normalised coefficients of one IIR transfer function

        H(z) = (b0 + b1 z^-1 + ... + bN z^-N) / (1 + a1 z^-1 + ... + aN z^-N)

    with its magnitude and phase response and the designers that build it.

    Storage has a fixed capacity (maxOrder), so building, designing and copying a set
    never allocates: a filter may redesign on every sample of the audio thread.

    Every designer computes in double precision and rounds only the final, normalised
    values to the sample type. Single precision turns cos(w) into 1 for very low
    frequencies (a 3 Hz shelf at 192 kHz), which breaks both the DC gain and stability.
    Even the rounded float values of such a design sit on the edge of stability, so
    TypedIIRFilter keeps a double set for both sample types.
*/
template <typename SampleType>
class FilterCoefficients
{
    static_assert (std::is_floating_point_v<SampleType>, "FilterCoefficients needs float or double");

public:
    /** Highest order a set can hold. */
    static constexpr int maxOrder = 16;

    //==============================================================================
    /** An empty set: order 0, H = 0. */
    FilterCoefficients() noexcept = default;

    /** First order from raw values; everything is divided by a0. */
    FilterCoefficients (SampleType b0, SampleType b1, SampleType a0, SampleType a1) noexcept
    {
        const double b[] { double (b0), double (b1) };
        const double a[] { double (a0), double (a1) };
        assignNormalised (b, a, 1);
    }

    /** Second order from raw values; everything is divided by a0. */
    FilterCoefficients (SampleType b0, SampleType b1, SampleType b2,
                        SampleType a0, SampleType a1, SampleType a2) noexcept
    {
        const double b[] { double (b0), double (b1), double (b2) };
        const double a[] { double (a0), double (a1), double (a2) };
        assignNormalised (b, a, 2);
    }

    /** Third order from raw values; everything is divided by a0. */
    FilterCoefficients (SampleType b0, SampleType b1, SampleType b2, SampleType b3,
                        SampleType a0, SampleType a1, SampleType a2, SampleType a3) noexcept
    {
        const double b[] { double (b0), double (b1), double (b2), double (b3) };
        const double a[] { double (a0), double (a1), double (a2), double (a3) };
        assignNormalised (b, a, 3);
    }

    /** Any order from arrays: numeratorValues holds b0..bN, denominatorValues a0..aN.
        Everything is divided by a0. An order outside 0..maxOrder (or null arrays) gives
        the empty set.
    */
    FilterCoefficients (const SampleType* numeratorValues, const SampleType* denominatorValues, int filterOrder) noexcept
    {
        if (numeratorValues == nullptr || denominatorValues == nullptr || filterOrder < 0 || filterOrder > maxOrder)
        {
            jassertfalse;
            return;
        }

        std::array<double, maxOrder + 1> b {}, a {};

        for (int i = 0; i <= filterOrder; ++i)
        {
            b[(size_t) i] = double (numeratorValues[i]);
            a[(size_t) i] = double (denominatorValues[i]);
        }

        assignNormalised (b.data(), a.data(), filterOrder);
    }

    /** A set of the other precision, converted value by value. */
    template <typename OtherType, typename = std::enable_if_t<! std::is_same_v<OtherType, SampleType>>>
    explicit FilterCoefficients (const FilterCoefficients<OtherType>& other) noexcept
        : order (other.getFilterOrder())
    {
        copyValues (other.getNumerator(), other.getDenominator());
    }

    FilterCoefficients (const FilterCoefficients& other) noexcept
        : order (other.order)
    {
        copyValues (other.numerator.data(), other.denominator.data());
    }

    FilterCoefficients& operator= (const FilterCoefficients& other) noexcept
    {
        if (this != &other)
        {
            order = other.order;
            copyValues (other.numerator.data(), other.denominator.data());
        }

        return *this;
    }

    //==============================================================================
    /** N: the number of denominator values a1..aN. */
    int getFilterOrder() const noexcept                 { return order; }

    /** b0..bN (N + 1 values). */
    const SampleType* getNumerator() const noexcept     { return numerator.data(); }

    /** a1..aN (N values; a0 is 1). */
    const SampleType* getDenominator() const noexcept   { return denominator.data(); }

    //==============================================================================
    /** |H| at a frequency in Hz. */
    double getMagnitudeForFrequency (double frequency, double sampleRate) const noexcept
    {
        return std::abs (getResponse (frequency, sampleRate));
    }

    /** |H| for count frequencies; count <= 0 writes nothing. */
    void getMagnitudeForFrequencyArray (const double* frequencies, double* magnitudes,
                                        int count, double sampleRate) const noexcept
    {
        for (int i = 0; i < count; ++i)
            magnitudes[i] = getMagnitudeForFrequency (frequencies[i], sampleRate);
    }

    /** arg H in radians at a frequency in Hz. */
    double getPhaseForFrequency (double frequency, double sampleRate) const noexcept
    {
        const auto h = getResponse (frequency, sampleRate);
        return std::atan2 (h.imag(), h.real());
    }

    /** arg H for count frequencies; count <= 0 writes nothing. */
    void getPhaseForFrequencyArray (const double* frequencies, double* phases,
                                    int count, double sampleRate) const noexcept
    {
        for (int i = 0; i < count; ++i)
            phases[i] = getPhaseForFrequency (frequencies[i], sampleRate);
    }

    //==============================================================================
    // Designers. Callers keep 0 < frequency < sampleRate / 2, Q > 0 and gain > 0; the
    // peak and shelf designs raise frequencies below 2 Hz to 2 Hz. Gains are linear.

    static FilterCoefficients makeFirstOrderLowPass (double sampleRate, SampleType frequency) noexcept
    {
        const auto n = std::tan (pi * double (frequency) / sampleRate);
        return fromRaw ({ n, n }, { n + 1.0, n - 1.0 });
    }

    static FilterCoefficients makeFirstOrderHighPass (double sampleRate, SampleType frequency) noexcept
    {
        const auto n = std::tan (pi * double (frequency) / sampleRate);
        return fromRaw ({ 1.0, -1.0 }, { n + 1.0, n - 1.0 });
    }

    static FilterCoefficients makeFirstOrderAllPass (double sampleRate, SampleType frequency) noexcept
    {
        const auto n = std::tan (pi * double (frequency) / sampleRate);
        return fromRaw ({ n - 1.0, n + 1.0 }, { n + 1.0, n - 1.0 });
    }

    static FilterCoefficients makeLowPass (double sampleRate, SampleType frequency) noexcept
    {
        return makeLowPass (sampleRate, frequency, inverseRootTwo());
    }

    static FilterCoefficients makeLowPass (double sampleRate, SampleType frequency, SampleType Q) noexcept
    {
        const SecondOrderTerms t (sampleRate, frequency, Q);
        return fromRaw ({ t.c1, 2.0 * t.c1, t.c1 }, { 1.0, t.a1(), t.a2() });
    }

    static FilterCoefficients makeHighPass (double sampleRate, SampleType frequency) noexcept
    {
        return makeHighPass (sampleRate, frequency, inverseRootTwo());
    }

    static FilterCoefficients makeHighPass (double sampleRate, SampleType frequency, SampleType Q) noexcept
    {
        const auto n = std::tan (pi * double (frequency) / sampleRate);
        const auto q = double (Q);
        const auto c1 = 1.0 / (1.0 + n / q + n * n);
        return fromRaw ({ c1, -2.0 * c1, c1 },
                        { 1.0, 2.0 * c1 * (n * n - 1.0), c1 * (1.0 - n / q + n * n) });
    }

    /** Band-pass with 0 dB at the centre frequency. */
    static FilterCoefficients makeBandPass (double sampleRate, SampleType frequency) noexcept
    {
        return makeBandPass (sampleRate, frequency, inverseRootTwo());
    }

    static FilterCoefficients makeBandPass (double sampleRate, SampleType frequency, SampleType Q) noexcept
    {
        const SecondOrderTerms t (sampleRate, frequency, Q);
        return fromRaw ({ t.c1 * t.m / t.q, 0.0, -t.c1 * t.m / t.q }, { 1.0, t.a1(), t.a2() });
    }

    static FilterCoefficients makeNotch (double sampleRate, SampleType frequency) noexcept
    {
        return makeNotch (sampleRate, frequency, inverseRootTwo());
    }

    static FilterCoefficients makeNotch (double sampleRate, SampleType frequency, SampleType Q) noexcept
    {
        const SecondOrderTerms t (sampleRate, frequency, Q);
        const auto b0 = t.c1 * (1.0 + t.m * t.m);
        return fromRaw ({ b0, t.a1(), b0 }, { 1.0, t.a1(), t.a2() });
    }

    static FilterCoefficients makeAllPass (double sampleRate, SampleType frequency) noexcept
    {
        return makeAllPass (sampleRate, frequency, inverseRootTwo());
    }

    static FilterCoefficients makeAllPass (double sampleRate, SampleType frequency, SampleType Q) noexcept
    {
        const SecondOrderTerms t (sampleRate, frequency, Q);
        return fromRaw ({ t.a2(), t.a1(), 1.0 }, { 1.0, t.a1(), t.a2() });
    }

    static FilterCoefficients makePeakFilter (double sampleRate, SampleType frequency,
                                              SampleType Q, SampleType gainFactor) noexcept
    {
        const auto A = shelfAmplitude (gainFactor);
        const auto omega = 2.0 * pi * std::max (double (frequency), 2.0) / sampleRate;
        const auto alpha = std::sin (omega) / (2.0 * double (Q));
        const auto c2 = -2.0 * std::cos (omega);
        return fromRaw ({ 1.0 + alpha * A, c2, 1.0 - alpha * A },
                        { 1.0 + alpha / A, c2, 1.0 - alpha / A });
    }

    /** The cosine and sine of a shelf's corner at a rate: what a shelf whose gain alone
        changes (a ramp) can keep from one design to the next.
    */
    struct ShelfAngle
    {
        ShelfAngle (double sampleRate, SampleType frequency) noexcept
            : omega (2.0 * pi * std::max (double (frequency), 2.0) / sampleRate),
              cosOmega (std::cos (omega)),
              sinOmega (std::sin (omega))
        {
        }

        double omega, cosOmega, sinOmega;
    };

    static FilterCoefficients makeLowShelf (double sampleRate, SampleType frequency,
                                            SampleType Q, SampleType gainFactor) noexcept
    {
        return makeLowShelf (ShelfAngle (sampleRate, frequency), Q, gainFactor);
    }

    static FilterCoefficients makeHighShelf (double sampleRate, SampleType frequency,
                                             SampleType Q, SampleType gainFactor) noexcept
    {
        return makeHighShelf (ShelfAngle (sampleRate, frequency), Q, gainFactor);
    }

    static FilterCoefficients makeLowShelf (const ShelfAngle& angle, SampleType Q, SampleType gainFactor) noexcept
    {
        FilterCoefficients result;
        result.assignShelf (false, angle, Q, gainFactor);
        return result;
    }

    static FilterCoefficients makeHighShelf (const ShelfAngle& angle, SampleType Q, SampleType gainFactor) noexcept
    {
        FilterCoefficients result;
        result.assignShelf (true, angle, Q, gainFactor);
        return result;
    }

    /** Redesigns this set in place as a high (or low) shelf: a gain ramp needs no copy. */
    void assignShelf (bool high, const ShelfAngle& angle, SampleType Q, SampleType gainFactor) noexcept
    {
        const ShelfTerms t (angle, Q, gainFactor);
        const auto cosTerm = high ? t.cosOmega : -t.cosOmega;
        const double b[] { t.A * (t.aPlus1 + t.aMinus1 * cosTerm + t.beta),
                           (high ? -2.0 : 2.0) * t.A * (t.aMinus1 + t.aPlus1 * cosTerm),
                           t.A * (t.aPlus1 + t.aMinus1 * cosTerm - t.beta) };
        const double a[] { t.aPlus1 - t.aMinus1 * cosTerm + t.beta,
                           (high ? 2.0 : -2.0) * (t.aMinus1 - t.aPlus1 * cosTerm),
                           t.aPlus1 - t.aMinus1 * cosTerm - t.beta };
        assignNormalised (b, a, 2);
    }

private:
    // The bilinear-transform terms of the second-order designs: m = cot (pi f / fs),
    // c1 = 1 / (1 + m / Q + m^2), and the feedback coefficients they all share.
    struct SecondOrderTerms
    {
        SecondOrderTerms (double sampleRate, SampleType frequency, SampleType Q) noexcept
            : m (1.0 / std::tan (pi * double (frequency) / sampleRate)),
              q (double (Q)),
              c1 (1.0 / (1.0 + m / q + m * m))
        {
        }

        double a1() const noexcept  { return 2.0 * c1 * (1.0 - m * m); }
        double a2() const noexcept  { return c1 * (1.0 - m / q + m * m); }

        const double m, q, c1;
    };

    // The terms shared by the low and the high shelf (frequencies below 2 Hz design at 2 Hz).
    struct ShelfTerms
    {
        ShelfTerms (const ShelfAngle& angle, SampleType Q, SampleType gainFactor) noexcept
            : A (shelfAmplitude (gainFactor)),
              cosOmega (angle.cosOmega),
              beta (angle.sinOmega * std::sqrt (A) / double (Q)),
              aMinus1 (A - 1.0),
              aPlus1 (A + 1.0)
        {
        }

        const double A, cosOmega, beta, aMinus1, aPlus1;
    };

    static constexpr double pi = 3.141592653589793238;

    static constexpr SampleType inverseRootTwo() noexcept
    {
        return static_cast<SampleType> (0.70710678118654752440L);
    }

    // A = sqrt (g), 0 when that is not positive (the design then divides by zero,
    // which callers avoid by keeping g > 0).
    static double shelfAmplitude (SampleType gainFactor) noexcept
    {
        const auto root = std::sqrt (double (gainFactor));
        return root > 0.0 ? root : 0.0;
    }

    template <size_t numValues>
    static FilterCoefficients fromRaw (const double (&b)[numValues], const double (&a)[numValues]) noexcept
    {
        static_assert (numValues >= 2 && numValues <= maxOrder + 1, "unsupported order");
        FilterCoefficients result;
        result.assignNormalised (b, a, int (numValues) - 1);
        return result;
    }

    void assignNormalised (const double* b, const double* a, int filterOrder) noexcept
    {
        const auto a0 = a[0];
        order = filterOrder;

        for (int i = 0; i <= filterOrder; ++i)
            numerator[(size_t) i] = static_cast<SampleType> (b[i] / a0);

        for (int i = 1; i <= filterOrder; ++i)
            denominator[(size_t) i - 1] = static_cast<SampleType> (a[i] / a0);
    }

    template <typename OtherType>
    void copyValues (const OtherType* b, const OtherType* a) noexcept
    {
        for (int i = 0; i <= order; ++i)
            numerator[(size_t) i] = static_cast<SampleType> (b[i]);

        for (int i = 0; i < order; ++i)
            denominator[(size_t) i] = static_cast<SampleType> (a[i]);
    }

    std::complex<double> getResponse (double frequency, double sampleRate) const noexcept
    {
        const auto w = std::polar (1.0, -2.0 * pi * frequency / sampleRate);

        std::complex<double> numeratorSum {}, denominatorSum { 1.0, 0.0 }, power { 1.0, 0.0 };

        for (int k = 0; k <= order; ++k)
        {
            numeratorSum += double (numerator[(size_t) k]) * power;
            power *= w;
        }

        power = w;

        for (int k = 0; k < order; ++k)
        {
            denominatorSum += double (denominator[(size_t) k]) * power;
            power *= w;
        }

        return numeratorSum / denominatorSum;
    }

    // Only the first order (denominator) and order + 1 (numerator) values are in use.
    std::array<SampleType, maxOrder> denominator {};
    std::array<SampleType, maxOrder + 1> numerator {};
    int order = 0;
};

extern template class FilterCoefficients<float>;
extern template class FilterCoefficients<double>;

} // namespace corvex
