#include "editor/CorvexEditor.h"

CorvexEditor::CorvexEditor (CorvexProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p)
{
    setLookAndFeel (&processor.getLookAndFeel());
    setResizable (true, true);
    setResizeLimits (minimumWidth, minimumHeight, maximumWidth, maximumHeight);
    getConstrainer()->setFixedAspectRatio (aspectRatio);

    const auto scale = juce::jlimit (minimumScale, maximumScale, processor.windowScale);
    setSize (scaledLength (designWidth, scale), scaledLength (designHeight, scale));
    setOpaque (true);

    window = std::make_unique<CorvexPluginWindow> (processor, *this);
    addAndMakeVisible (*window);

    // The panel did not exist during setSize; this also arms the first save.
    resized();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);
    window->addMouseListener (this, true);
}

CorvexEditor::~CorvexEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();

    if (resizableCorner != nullptr)
        resizableCorner->removeMouseListener (this);
    window->removeMouseListener (this);
    window.reset();
}

int CorvexEditor::scaledLength (int designLength, double scale)
{
    // Truncated, as 850 x 1.25 gives 1062; the small tolerance keeps a scale
    // stored as width / 850 from truncating to one pixel less.
    return (int) (designLength * scale + 1.0e-6);
}

void CorvexEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2c2c2d));
}

void CorvexEditor::resized()
{
    if (window == nullptr)
        return;

    const auto scale = juce::jlimit (minimumScale, maximumScale, (double) getWidth() / designWidth);
    window->setTransform (juce::AffineTransform::scale ((float) scale));
    window->setTopLeftPosition (0, 0);

    // A stored scale that already gives this width is kept: 1.25 opens at
    // 1062 pixels, and storing 1062 / 850 instead would open at 1061 next
    // time, one pixel smaller at every opening.
    if (scaledLength (designWidth, processor.windowScale) != getWidth())
        processor.windowScale = scale;

    // The save comes 1.5 s after the first resize of a series, not the last:
    // a running timer (also a pending reset) is left alone.
    if (! isTimerRunning())
        startTimer (saveDelayMs);
}

void CorvexEditor::mouseDown (const juce::MouseEvent& event)
{
    if (resizableCorner != nullptr && event.eventComponent == resizableCorner.get() && event.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void CorvexEditor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
        resetToDesignSize();

    processor.writeProductSettings();
    stopTimer();
}

void CorvexEditor::resetToDesignSize()
{
    processor.windowScale = 1.0;
    setSize (designWidth, designHeight);
    resized();
    repaint();
    window->repaint();
}
