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
    setSize ((int) (designWidth * scale), (int) (designHeight * scale));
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
