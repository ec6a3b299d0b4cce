#pragma once

#include "editor/CorvexRandomizer.h"
#include "kit/AboutWindow.h"
#include "kit/ComboboxSubmenu.h"
#include "kit/NotificationWindow.h"
#include "kit/QuartzButton.h"
#include "kit/QuartzKnob.h"
#include "kit/QuartzSmallWidgets.h"
#include "processor/CorvexProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <vector>

class CorvexEditor;

/** The editor's main panel: an 850 x 670 component (scaled as a whole by the
    editor) that owns every widget, binds knobs and switches to the
    processor's parameters, re-reads them every 55 ms and carries out the
    parameter-lock mode.

    The knobs and switches write their parameters themselves, each change in
    one host gesture; the window only listens for what it has to act on.
    Message thread only, apart from the skin recolouring of updateGraphics,
    which runs on the shared graphics thread and hands the rebuild back to
    the message thread.
*/
class CorvexPluginWindow : public juce::Component,
                           public juce::MultiTimer,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::ChangeListener,
                           public juce::ActionListener,
                           public juce::OpenGLRenderer
{
public:
    enum TimerId { refreshTimer = 0, lockBadgeTimer = 1 };
    static constexpr int refreshIntervalMs = 55, lockBadgeDelayMs = 1000;

    static constexpr juce::uint32 onColour = 0xffba6b36, offColour = 0xff202020;
    static constexpr juce::uint32 selectedColour = 0xffba6b36, unselectedColour = 0xffd2d2d2;

    CorvexPluginWindow (CorvexProcessor&, CorvexEditor&);
    ~CorvexPluginWindow() override;

    //==============================================================================
    void sliderValueChanged (juce::Slider*) override           {}
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void timerCallback (int timerId) override;

    void newOpenGLContextCreated() override                    {}
    void renderOpenGL() override                               {}
    void openGLContextClosing() override                       {}

    /** Rebuilds the processor's locked-parameter list from the widgets. */
    void updateLockedParameterList();

    /** Recolours the skins for the processor's brightness and contrast off
        the message thread, then rebuilds the panel behind the loading
        overlay. Closing the editor meanwhile is safe. */
    void updateGraphics();

    //==============================================================================
    const std::vector<quartz::QuartzKnob*>& getKnobList() const noexcept     { return knobList; }
    const std::vector<quartz::QuartzButton*>& getButtonList() const noexcept { return buttonList; }
    quartz::ComboboxSubmenu& getPresetBox() noexcept                          { return presetBox; }
    quartz::LoadingOverlay& getLoadingOverlay() noexcept                      { return loadingOverlay; }
    AboutWindow& getAboutWindow() noexcept                                    { return aboutWindow; }
    juce::OpenGLContext& getOpenGLContext() noexcept                          { return openGLContext; }

    //==============================================================================
    /** What the top bar hands to the desktop: the browser and the two
        dialogs. Tests replace them, so no test opens a page or a box. */
    struct DesktopServices
    {
        std::function<void (const juce::URL&)> openInBrowser;
        std::function<void (const juce::String& title, const juce::String& message)> showAlert;
        std::function<void (const juce::String& message, const juce::String& title, std::function<void()> onOk)> confirm;
    };
    DesktopServices desktop = makeDesktopServices();

    /** The top bar's fixed places; the buttons between them follow from
        their neighbours. */
    struct TopBarBounds
    {
        juce::Rectangle<int> logoButton, name, presetArea, notificationsArea;
        juce::Point<int> bypass;
    };
    static const TopBarBounds topBarBounds;

    /** Save after the file chooser: ".hbp" added when missing (asking first when
        that names a file which exists); the preset is selected in the box and
        remembered, or the failure is shown. */
    void savePresetAs (const juce::File& chosen);
    /** The delete button: asks about the selected preset (nothing selected,
        nothing asked), then moves it to the trash or says why it was kept. */
    void askToDeleteSelectedPreset();
    void randomizeSound();
    /** The bell: the feed's notices in the list, shown under the bell; the
        badge goes out. */
    void openNotifications();
    /** Builds the options menu from the present settings; the Options
        button does so before every showing. */
    void initMorePopupMenu();

    quartz::NotificationWindow& getNotificationWindow() noexcept              { return notificationWindow; }
    const quartz::QuartzTopNotificationAmount& getNoticeBadge() const noexcept { return newNoticeBadge; }
    const juce::PopupMenu& getOptionsMenu() const noexcept                    { return morePopupMenu; }
    const juce::PopupMenu& getLogoMenu() const noexcept                       { return logoMenu; }

    /** The label showing a text of the panel, or null. */
    quartz::QuartzLabel* findLabel (const juce::String& text) const;

    /** The "-" and "+" beside "Tone". */
    class Glyph : public juce::Component
    {
    public:
        explicit Glyph (bool withVertical);
        void paint (juce::Graphics&) override;
        void resized() override                                { repaint(); }
        bool hover = false;

    private:
        const bool vertical;
    };

private:
    void loadImages();
    void initTopBar();

    // initTopBar, step by step, and the top bar's actions.
    void initBackgroundAndName();
    void initPresetBar();
    void initNoticeAndOptionButtons();
    void placeTopBarBox (quartz::QuartzTopBox&, juce::Rectangle<int> bounds);
    void placeTopBarButton (quartz::QuartzButton&, const juce::String& title, const juce::Image& off,
                            const juce::Image& on, int x, int y, std::function<void()> action);
    void showLogoMenu();
    void showOptionsMenu();
    void chooseFileAndSavePreset();
    void writePreset (const juce::File& file);
    void deletePreset (const juce::String& path);
    void refreshNoticeBadge();
    DesktopServices makeDesktopServices();

    void initUI();
    void rebuildPanel();

    // initUI, step by step.
    void placeTapSwitches();
    void attachFaders();
    void placeDelayRow();
    void setUpKnobs();
    void setUpButtons();
    void createLabels();
    quartz::QuartzLabel& addLabel (const juce::String& text, juce::Rectangle<int> bounds, const juce::Font&,
                                   juce::Colour, juce::OwnedArray<quartz::QuartzLabel>& owner);
    void addSelector (const juce::String& text, juce::Rectangle<int> bounds, CorvexProcessor::ParameterIndex, float value);
    void placeSwitch (quartz::QuartzButton&, CorvexProcessor::ParameterIndex, int offSkin, int onSkin, juce::Rectangle<int> box);
    void attachKnob (quartz::QuartzKnob&, CorvexProcessor::ParameterIndex, int skin, juce::Rectangle<int> box,
                     juce::Slider::SliderStyle);

    void refreshControls();
    void updateDelaySyncVisibility();
    void updateLabelColours();
    void setLabelColour (int slot, juce::Label* label, bool on, juce::Colour whenOn, juce::Colour whenOff);
    void applyLockList();
    void lockAll (bool shouldLock);

    // Members in the order the panel needs them destroyed: the widgets go
    // before the images and the processor-side state they use.
    quartz::LoadingOverlay loadingOverlay;
    juce::OpenGLContext openGLContext;
    AboutWindow aboutWindow;
    quartz::NotificationWindow notificationWindow { 300 };
    juce::ImageComponent background;
    std::array<juce::Image, quartz::SharedData::numSkins> skins;

    quartz::QuartzLabel nameLabel { "pluginName" };
    std::unique_ptr<juce::Drawable> logo;
    quartz::QuartzButton logoButton { "Logo" };
    quartz::QuartzTopBox presetArea, notificationsArea;
    quartz::QuartzTopNotificationAmount newNoticeBadge;
    quartz::ComboboxSubmenu presetBox;
    quartz::QuartzButton previousButton { "Prev Preset" }, nextButton { "Next Preset" },
                         saveButton { "Save Preset" }, deleteButton { "Delete Preset" },
                         randomizerButton { "Randomizer" }, notificationsButton { "Notifications" },
                         optionsButton { "Options" };
    quartz::QuartzButton bypassButton { "Bypass" };
    juce::PopupMenu morePopupMenu, logoMenu;

    std::vector<quartz::QuartzKnob*> knobList;
    std::array<quartz::QuartzKnob, 13> knobs;
    std::vector<quartz::QuartzButton*> buttonList;
    std::array<quartz::QuartzButton, 4> echoSwitches, swellSwitches;
    quartz::QuartzButton modeSwitch { "Mode" }, delaySyncSwitch { "Delay Sync" },
                         noiseEnvelopeSwitch { "Noise Envelope" }, stereoSwitch { "Stereo" }, sendSwitch { "Send" };

    // The labels initUI creates, emptied by every rebuild.
    juce::OwnedArray<quartz::QuartzLabel> headingLabels, numeralLabels, nameLabels, scaleLabels, selectorLabels;

    // Labels whose colour follows a parameter: the eight tap numerals, then
    // "MODERN", "VINTAGE", "MONO", "STEREO" and "SEND".
    std::array<juce::Label*, 13> colourLabels {};
    Glyph minus { false }, plus { true };
    // The last state each colour slot was drawn for (-1: none yet).
    std::array<int, 11> rememberedStates;

    juce::ImageComponent productImage;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::FileChooser> fileChooser;
    quartz::Dialogs::OpenBoxes openBoxes;
    CorvexRandomizer randomizer;

    CorvexProcessor& processor;
    CorvexEditor& editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvexPluginWindow)
};
