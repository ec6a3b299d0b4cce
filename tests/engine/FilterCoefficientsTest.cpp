// The coefficient designers against JUCE's own designs, and the response evaluation.
#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include "engine/FilterCoefficients.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using corvex::FilterCoefficients;
using JuceDesigns = juce::dsp::IIR::ArrayCoefficients<double>;

// JUCE returns b0..bN, a0..aN unnormalised.
template <size_t size>
std::vector<double> normalised (const std::array<double, size>& raw)
{
    // The array holds N + 1 numerator and N + 1 denominator values: six values give order 2 with
    // a0 at index 3, four give order 1 with a0 at index 2.
    const auto order = size / 2 - 1;
    const auto a0 = raw[order + 1];
    std::vector<double> result;

    // Leaving a0 out after the division gives 2N + 1 values in the same layout as values()
    // returns, so the two vectors can be compared index by index.
    for (size_t i = 0; i < size; ++i)
        if (i != order + 1)
            result.push_back (raw[i] / a0);

    return result;
}

// b0..bN followed by a1..aN.
template <typename T>
std::vector<double> values (const FilterCoefficients<T>& set)
{
    std::vector<double> result;
    // The set keeps no a0, so its denominator starts at a1 and holds one value fewer than the
    // numerator. An order of 0 yields b0 alone.
    const auto order = set.getFilterOrder();

    for (int i = 0; i <= order; ++i)
        result.push_back (double (set.getNumerator()[i]));

    for (int i = 0; i < order; ++i)
        result.push_back (double (set.getDenominator()[i]));

    return result;
}

// One design in both implementations. Both functions take sample rate, frequency, Q and gain
// factor in that order, and a design without Q or gain ignores them, so a single loop can drive
// the whole table.
struct Design
{
    const char* name;
    std::function<FilterCoefficients<double> (double, double, double, double)> ours;
    std::function<std::vector<double> (double, double, double, double)> juce;
};

std::vector<Design> designs()
{
    using C = FilterCoefficients<double>;
    return {
        { "first-order low-pass",  [] (double fs, double f, double, double) { return C::makeFirstOrderLowPass (fs, f); },
                                   [] (double fs, double f, double, double) { return normalised (JuceDesigns::makeFirstOrderLowPass (fs, f)); } },
        { "first-order high-pass", [] (double fs, double f, double, double) { return C::makeFirstOrderHighPass (fs, f); },
                                   [] (double fs, double f, double, double) { return normalised (JuceDesigns::makeFirstOrderHighPass (fs, f)); } },
        { "first-order all-pass",  [] (double fs, double f, double, double) { return C::makeFirstOrderAllPass (fs, f); },
                                   [] (double fs, double f, double, double) { return normalised (JuceDesigns::makeFirstOrderAllPass (fs, f)); } },
        { "low-pass",  [] (double fs, double f, double q, double) { return C::makeLowPass (fs, f, q); },
                       [] (double fs, double f, double q, double) { return normalised (JuceDesigns::makeLowPass (fs, f, q)); } },
        { "high-pass", [] (double fs, double f, double q, double) { return C::makeHighPass (fs, f, q); },
                       [] (double fs, double f, double q, double) { return normalised (JuceDesigns::makeHighPass (fs, f, q)); } },
        { "band-pass", [] (double fs, double f, double q, double) { return C::makeBandPass (fs, f, q); },
                       [] (double fs, double f, double q, double) { return normalised (JuceDesigns::makeBandPass (fs, f, q)); } },
        { "notch",     [] (double fs, double f, double q, double) { return C::makeNotch (fs, f, q); },
                       [] (double fs, double f, double q, double) { return normalised (JuceDesigns::makeNotch (fs, f, q)); } },
        { "all-pass",  [] (double fs, double f, double q, double) { return C::makeAllPass (fs, f, q); },
                       [] (double fs, double f, double q, double) { return normalised (JuceDesigns::makeAllPass (fs, f, q)); } },
        { "peak",      [] (double fs, double f, double q, double g) { return C::makePeakFilter (fs, f, q, g); },
                       [] (double fs, double f, double q, double g) { return normalised (JuceDesigns::makePeakFilter (fs, f, q, g)); } },
        { "low shelf", [] (double fs, double f, double q, double g) { return C::makeLowShelf (fs, f, q, g); },
                       [] (double fs, double f, double q, double g) { return normalised (JuceDesigns::makeLowShelf (fs, f, q, g)); } },
        { "high shelf", [] (double fs, double f, double q, double g) { return C::makeHighShelf (fs, f, q, g); },
                        [] (double fs, double f, double q, double g) { return normalised (JuceDesigns::makeHighShelf (fs, f, q, g)); } },
    };
}

TEST (FilterCoefficients, DesignsEqualJuceOverAGridOfRatesFrequenciesQsAndGains)
{
    // Each design runs through 4 rates, 5 frequencies, 3 Qs and 3 gains, 180 combinations. The
    // highest frequency scales with the rate to stay below half of it: 19845 Hz at 44100 Hz.
    for (const auto& design : designs())
        for (double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
            for (double f : { 0.5, 3.0, 125.0, 2100.0, 0.45 * fs })
                for (double q : { 0.1, 0.70710677, 4.0 })
                    for (double g : { 0.31622777, 1.0, 1.9952624 })
                    {
                        const auto expected = design.juce (fs, f, q, g);
                        const auto actual = values (design.ours (fs, f, q, g));
                        // Has to stop the test on a mismatch, because the loop below indexes
                        // actual by the size of expected.
                        ASSERT_EQ (actual.size(), expected.size()) << design.name;

                        // The tolerance is relative for values above 1 and absolute below: an
                        // expected 2.0 may be off by 2e-9, an expected 0.01 by 1e-9. Coefficients
                        // near zero therefore don't demand an impossible relative match.
                        for (size_t i = 0; i < expected.size(); ++i)
                            EXPECT_NEAR (actual[i], expected[i], 1.0e-9 * std::max (1.0, std::abs (expected[i])))
                                << design.name << " fs " << fs << " f " << f << " q " << q << " g " << g << " value " << i;
                    }
}

TEST (FilterCoefficients, BuildersNormaliseAndFixTheOrder)
{
    // The arguments are the numerator followed by the denominator, so a0 is the third of four
    // here, the fourth of six below and the fifth of eight after that. Here b = (1, 2) and a = (2,
    // 1) become 0.5, 1 and 0.5 after division by a0 = 2.
    const FilterCoefficients<float> first (1.0f, 2.0f, 2.0f, 1.0f);
    const FilterCoefficients<float> second (2.0f, 4.0f, 6.0f, 2.0f, 1.0f, 0.5f);
    const FilterCoefficients<double> third (1.0, 2.0, 3.0, 4.0, 4.0, 2.0, 1.0, 0.5);
    const double b[] { 3.0, 6.0, 9.0, 12.0, 15.0 }, a[] { 3.0, 1.5, 0.75, 0.3, 0.15 };
    // The last argument is the order, not the length: order 4 reads five values from each array.
    const FilterCoefficients<double> fourth (b, a, 4);

    // A default set has order 0 and a zero numerator, so it silences its input; the response test
    // checks the matching magnitude of 0.
    EXPECT_EQ (values (FilterCoefficients<double>()), std::vector<double> { 0.0 });
    EXPECT_EQ (values (first), (std::vector<double> { 0.5, 1.0, 0.5 }));
    EXPECT_EQ (values (second), (std::vector<double> { 1.0, 2.0, 3.0, 0.5, 0.25 }));
    EXPECT_EQ (values (third), (std::vector<double> { 0.25, 0.5, 0.75, 1.0, 0.5, 0.25, 0.125 }));
    EXPECT_EQ (third.getFilterOrder(), 3);
    EXPECT_EQ (fourth.getFilterOrder(), 4);
    // With a0 = 3, b4 becomes 15 / 3 = 5 and a4 becomes 0.15 / 3 = 0.05. Index 3 is a4, since the
    // stored denominator begins at a1.
    EXPECT_DOUBLE_EQ (fourth.getNumerator()[4], 5.0);
    EXPECT_DOUBLE_EQ (fourth.getDenominator()[3], 0.05);

    const auto copy = fourth;
    EXPECT_EQ (values (copy), values (fourth));
    // Rounding to float happens once: a double holds each float exactly, so going back to double
    // and to float again must change nothing.
    EXPECT_EQ (values (FilterCoefficients<float> (fourth)), values (FilterCoefficients<float> (FilterCoefficients<double> (FilterCoefficients<float> (fourth)))));
}

TEST (FilterCoefficients, ResponseAtDcCutoffAndNyquist)
{
    const double fs = 44100.0;
    // No Q is passed, so this also pins the default. A second-order low-pass has a gain equal to
    // its Q at the cutoff, and 1 / sqrt (2) is -3.0103 dB.
    const auto lowPass = FilterCoefficients<double>::makeLowPass (fs, 1000.0);
    EXPECT_NEAR (lowPass.getMagnitudeForFrequency (0.0, fs), 1.0, 1.0e-12);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (lowPass.getMagnitudeForFrequency (1000.0, fs)), -3.0103, 1.0e-3);
    // The numerator has its zeros at z = -1, which is half the sample rate, so only rounding
    // remains there.
    EXPECT_LT (lowPass.getMagnitudeForFrequency (fs / 2, fs), 1.0e-6);

    // At a quarter of the rate the prewarped tangent is tan (pi / 4) = 1, which gives b0 = b1 = 1
    // / (1 + 1) = 0.5 and a1 = (1 - 1) / (1 + 1) = 0.
    const auto quarter = values (FilterCoefficients<float>::makeFirstOrderLowPass (fs, float (fs / 4)));
    ASSERT_EQ (quarter.size(), 3u);
    EXPECT_FLOAT_EQ (float (quarter[0]), 0.5f);
    EXPECT_FLOAT_EQ (float (quarter[1]), 0.5f);
    EXPECT_NEAR (quarter[2], 0.0, 1.0e-7);

    // With a gain of 1 the numerator and denominator of a peak filter coincide, so the response
    // must be flat at whatever frequency is asked for.
    const auto flat = FilterCoefficients<double>::makePeakFilter (fs, 1000.0, 0.7, 1.0);
    const auto boost = FilterCoefficients<float>::makePeakFilter (fs, 1000.0f, 0.7f, 1.9952624f);
    const auto flatValues = values (flat);   // b1 b2 equal a1 a2, and b0 = 1
    EXPECT_DOUBLE_EQ (flatValues[0], 1.0);
    EXPECT_DOUBLE_EQ (flatValues[1], flatValues[3]);
    EXPECT_DOUBLE_EQ (flatValues[2], flatValues[4]);

    for (double f : { 0.0, 100.0, 1000.0, 10000.0, fs / 2 })
        EXPECT_NEAR (flat.getMagnitudeForFrequency (f, fs), 1.0, 1.0e-12) << f;

    // The full gain is reached at the centre frequency: a factor of 1.9952624, or 6 dB. The looser
    // tolerance allows for float coefficients.
    EXPECT_NEAR (boost.getMagnitudeForFrequency (1000.0, fs), 1.9952624, 1.0e-5);

    // Frequencies below 2 Hz design as 2 Hz in the peak and shelf designs.
    EXPECT_EQ (values (FilterCoefficients<double>::makeLowShelf (fs, 0.5, 0.1, 0.5)),
               values (FilterCoefficients<double>::makeLowShelf (fs, 2.0, 0.1, 0.5)));

    EXPECT_EQ (FilterCoefficients<double>().getMagnitudeForFrequency (1000.0, fs), 0.0);

    const double frequencies[] { 0.0, 1000.0 };
    // Start values that no result can equal: a magnitude is not negative, and -9 lies outside -pi
    // to pi. If they survive the calls with a count of 0, nothing was written.
    double magnitudes[] { -1.0, -1.0 }, phases[] { -9.0, -9.0 };
    lowPass.getMagnitudeForFrequencyArray (frequencies, magnitudes, 0, fs);
    lowPass.getPhaseForFrequencyArray (frequencies, phases, 0, fs);
    EXPECT_EQ (magnitudes[0], -1.0);
    EXPECT_EQ (phases[0], -9.0);

    // The same arrays with their real count, which shows that the untouched values above were due
    // to the count of 0.
    lowPass.getMagnitudeForFrequencyArray (frequencies, magnitudes, 2, fs);
    lowPass.getPhaseForFrequencyArray (frequencies, phases, 2, fs);
    EXPECT_NEAR (magnitudes[1], std::sqrt (0.5), 1.0e-9);
    EXPECT_NEAR (phases[0], 0.0, 1.0e-12);
    EXPECT_NEAR (phases[1], -juce::MathConstants<double>::halfPi, 1.0e-9);   // a second-order low-pass is -90 degrees at its cutoff
}

// The 3 Hz shelf of the clocked stage: stable and with the right DC gain at every host
// rate. (Rounded to float its poles land on the unit circle from 96 kHz on, which is why
// the typed filter keeps a double set for both sample types.)
TEST (FilterCoefficients, VeryLowShelfKeepsItsDcGainAndStaysStable)
{
    for (double fs : { 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 })
    {
        // The gain factor 0.5011872 is -6 dB. A low shelf applies it in full at 0 Hz and returns
        // to 1 far above the shelf frequency, which the two magnitude checks confirm.
        const auto set = FilterCoefficients<double>::makeLowShelf (fs, 3.0, 0.1, 0.5011872);

        // The poles lie so close to z = 1 that the coefficient sums at 0 Hz almost cancel, so this
        // is where a small rounding error in a coefficient shows most.
        EXPECT_NEAR (set.getMagnitudeForFrequency (0.0, fs), 0.5011872, 1.0e-6) << fs;
        EXPECT_NEAR (set.getMagnitudeForFrequency (fs / 4, fs), 1.0, 1.0e-5) << fs;

        // Poles of 1 + a1 z^-1 + a2 z^-2 inside the unit circle: |a2| < 1 and |a1| < 1 + a2.
        const auto a1 = set.getDenominator()[0], a2 = set.getDenominator()[1];
        // Both conditions are needed. A double pole at 0.99 gives a1 = -1.98 and a2 = 0.9801, and
        // passes narrowly with 1.98 < 1.9801; a double pole at 1 gives 2 < 2 and fails.
        EXPECT_LT (std::abs (a2), 1.0) << fs;
        EXPECT_LT (std::abs (a1), 1.0 + a2) << fs;
    }
}
} // namespace
