// The strip above the panel: name and logo with the maker's pages, the
// preset bar (previous, box, next, save, delete), the randomizer, the bell
// with its badge, the options button and the bypass switch.
//
// Built again by every graphics rebuild, so each step can be repeated: it
// replaces images and actions, and adds nothing twice. Its question and
// alert boxes close with the window; the file chooser and the menus may
// still answer after it, so their callbacks check it first.

#include "editor/CorvexEditor.h"
#include "editor/CorvexOptionsMenu.h"
#include "editor/CorvexPluginWindow.h"
#include "editor/CorvexPresetFiles.h"
#include "kit/QuartzTrash.h"

#include "BinaryData.h"

namespace
{
    // The image cache recognises an image by the address of its data, so a rebuild can reuse a
    // decoded icon while it is still cached.
    juce::Image iconImage (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    constexpr int presetBarY = 34;
    constexpr int iconRowY = 37, iconStep = 28;
}

// The logo button reaches from x = 16 to 156 and so covers the left part of the name, which starts
// at 64. Logo and name let clicks through, so both open the logo menu there.
const CorvexPluginWindow::TopBarBounds CorvexPluginWindow::topBarBounds {
    { 16, 26, 140, 46 },    // logo button
    { 64, 26, 150, 46 },    // name
    { 279, 33, 322, 29 },   // preset area
    { 722, 33, 92, 29 },    // notifications area
    { 787, iconRowY }       // bypass
};

// Runs at the start of every build and needs the window to have its size already. Stacking follows
// the order of the first build: adding a component that is already a child does not move it.
void CorvexPluginWindow::initTopBar()
{
    // initUI fills both lists again after this.
    knobList.clear();
    // The lists hold plain pointers to member widgets. Without clearing them, a rebuild would
    // enter each control twice and randomizeSound would set it twice.
    buttonList.clear();

    initBackgroundAndName();
    initPresetBar();
    initNoticeAndOptionButtons();

    addAndMakeVisible (bypassButton);
    bypassButton.setTitle ("Bypass");
    bypassButton.setScale (2);
    bypassButton.placeButton (&processor.getParameter (CorvexProcessor::bypass),
                              iconImage (BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize),
                              iconImage (BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize),
                              topBarBounds.bypass.x, topBarBounds.bypass.y);
    // The only top bar button that is bound to a parameter, and so the only one entered in this
    // list; the others just run their action.
    buttonList.push_back (&bypassButton);
}

void CorvexPluginWindow::initBackgroundAndName()
{
    // The background takes no clicks: they belong to the window, which
    // closes the knobs' value bubbles.
    background.setImage (skins[(size_t) quartz::SharedData::backgroundSkin], juce::RectanglePlacement::stretchToFit);
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (background);
    // Adding puts a new child in front, so the background is sent behind whatever the panel
    // already holds.
    background.toBack();

    const juce::Colour grey (0xffd2d2d2);
    if (auto* drawable = processor.getLookAndFeel().getDrawable (BinaryData::harborlinelogo_svg,
                                                                BinaryData::harborlinelogo_svgSize, grey))
    {
        // The window owns its copy, so giving it a parent and a transform leaves the
        // look-and-feel's drawable alone. On a rebuild the assignment destroys the former copy,
        // which takes itself out of the window, so logos do not pile up.
        logo = drawable->createCopy();
        logo->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*logo);
        logo->setTransformToFit ({ 18.0f, 31.0f, 36.0f, 36.0f }, juce::RectanglePlacement::centred);
    }

    nameLabel.setText (processor.getName(), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, grey);
    nameLabel.setBounds (topBarBounds.name);
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    logoButton.setTitle ("Logo");
    logoButton.setBounds (topBarBounds.logoButton);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.onClick = [this] { showLogoMenu(); };
    addAndMakeVisible (logoButton);
}

// Callers give a position but no size: that is left to the image and the scale. Neighbours are
// placed from the finished bounds, so a button has to go through here before anything that reads
// its edges. Assigning onClick replaces the former action, so a rebuilt button still acts once per
// click.
void CorvexPluginWindow::placeTopBarButton (quartz::QuartzButton& button, const juce::String& title,
                                            const juce::Image& off, const juce::Image& on, int x, int y,
                                            std::function<void()> action)
{
    addAndMakeVisible (button);
    button.setTitle (title);
    button.setTooltip (title);
    button.placeButton (off, on, x, y, nullptr);
    // The icons are drawn at twice the screen resolution: half-size images.
    button.setScale (2);
    button.onClick = std::move (action);
}

// The dark boxes behind the top bar's groups of buttons; clicks go to the buttons.
void CorvexPluginWindow::placeTopBarBox (quartz::QuartzTopBox& box, juce::Rectangle<int> bounds)
{
    box.setColours (juce::Colour (0xff333535), juce::Colour (0xff232323), juce::Colour (0xff0a0a0b));
    box.setAlpha (0.9f);
    box.setInterceptsMouseClicks (false, false);
    box.setBounds (bounds);
    addAndMakeVisible (box);
}

void CorvexPluginWindow::initPresetBar()
{
    // The box is added before its buttons, so that they are drawn on top of it.
    placeTopBarBox (presetArea, topBarBounds.presetArea);

    // Previous and next stand one above the other at the left edge: with the area at x = 279 both
    // start at 281, at heights 34 and 48.
    const auto x = topBarBounds.presetArea.getX() + 2;
    placeTopBarButton (previousButton, "Prev Preset",
                       iconImage (BinaryData::prev_off_2x_png, BinaryData::prev_off_2x_pngSize),
                       iconImage (BinaryData::prev_on_2x_png, BinaryData::prev_on_2x_pngSize),
                       x, presetBarY, [this] { presetBox.previousPreset(); });
    placeTopBarButton (nextButton, "Next Preset",
                       iconImage (BinaryData::next_off_2x_png, BinaryData::next_off_2x_pngSize),
                       iconImage (BinaryData::next_on_2x_png, BinaryData::next_on_2x_pngSize),
                       x, presetBarY + 14, [this] { presetBox.nextPreset(); });

    presetBox.setTitle ("Preset Box");
    presetBox.setMenuLookAndFeel (&processor.getLookAndFeel());
    // Starts where the next button ends, so that button must be placed first; save, delete and
    // randomizer follow from the box's right edge in steps of 32.
    presetBox.setBounds (nextButton.getRight(), presetBarY, 202, 25);
    // Removing first keeps the window registered once, however often the bar is built; on the
    // first build there is nothing to remove, which does no harm.
    presetBox.removeChangeListener (this);
    presetBox.addChangeListener (this);
    addAndMakeVisible (presetBox);
    // The processor keeps the path while editors come and go, so a newly opened window shows the
    // preset that was current before.
    presetBox.selectPreset (processor.getCurrentPresetPath(), false, false);

    const auto saveX = presetBox.getRight() + 1;
    placeTopBarButton (saveButton, "Save Preset",
                       iconImage (BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize),
                       iconImage (BinaryData::save_on_2x_png, BinaryData::save_on_2x_pngSize),
                       saveX, presetBarY, [this] { chooseFileAndSavePreset(); });
    placeTopBarButton (deleteButton, "Delete Preset",
                       iconImage (BinaryData::delete_off_2x_png, BinaryData::delete_off_2x_pngSize),
                       iconImage (BinaryData::delete_on_2x_png, BinaryData::delete_on_2x_pngSize),
                       saveX + 32, presetBarY, [this] { askToDeleteSelectedPreset(); });
    placeTopBarButton (randomizerButton, "Randomizer",
                       iconImage (BinaryData::random_off_2x_png, BinaryData::random_off_2x_pngSize),
                       iconImage (BinaryData::random_on_2x_png, BinaryData::random_on_2x_pngSize),
                       saveX + 64, presetBarY, [this] { randomizeSound(); });
}

void CorvexPluginWindow::initNoticeAndOptionButtons()
{
    placeTopBarBox (notificationsArea, topBarBounds.notificationsArea);

    // Bell, options and bypass stand in one row inside the area.
    const auto bypassX = topBarBounds.bypass.x;
    // With bypass at 787 and a step of 28, the bell stands at 731 and options at 759, within the
    // area's 722 to 814.
    placeTopBarButton (notificationsButton, "Notifications",
                       iconImage (BinaryData::bell_off_2x_png, BinaryData::bell_off_2x_pngSize),
                       iconImage (BinaryData::bell_on_2x_png, BinaryData::bell_on_2x_pngSize),
                       bypassX - 2 * iconStep, iconRowY, [this] { openNotifications(); });
    placeTopBarButton (optionsButton, "Options",
                       iconImage (BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize),
                       iconImage (BinaryData::more_on_2x_png, BinaryData::more_on_2x_pngSize),
                       bypassX - iconStep, iconRowY, [this] { showOptionsMenu(); });

    // Placed relative to the bell, so it has to come after the bell has its position; being added
    // later, it is drawn over the icon.
    newNoticeBadge.setBounds (notificationsButton.getX() + 12, notificationsButton.getY() - 3, 10, 20);
    addAndMakeVisible (newNoticeBadge);
    // The news is fetched only once someone looks: an open editor.
    processor.getNotifications().startDownloadForEditor();
    refreshNoticeBadge();
}

//==============================================================================
void CorvexPluginWindow::showLogoMenu()
{
    // Built at each click, so the menu uses whatever openInBrowser holds at that moment, including
    // a replacement set after construction.
    logoMenu = CorvexOptionsMenu::buildLogoMenu (desktop.openInBrowser);
    // Has to follow the assignment, which also replaces the menu's look-and-feel.
    logoMenu.setLookAndFeel (&processor.getLookAndFeel());
    logoMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&logoButton).withStandardItemHeight (24));
}

void CorvexPluginWindow::showOptionsMenu()
{
    initMorePopupMenu();
    morePopupMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton));
}

//==============================================================================
void CorvexPluginWindow::chooseFileAndSavePreset()
{
    const juce::File presets (processor.getSettingsStore().getPresetsFolder());
    // Kept as a member because the chooser must live on after this method returns; destroying it
    // would end the dialog. A second click replaces the earlier chooser.
    fileChooser = std::make_unique<juce::FileChooser> ("Save Preset", presets, "*.hbp");

    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [safeWindow] (const juce::FileChooser& chooser)
                              {
                                  if (auto* window = safeWindow.getComponent())
                                      window->savePresetAs (chooser.getResult());
                              });
}

void CorvexPluginWindow::savePresetAs (const juce::File& chosen)
{
    // A cancelled chooser answers with an empty file.
    if (chosen.getFullPathName().isEmpty())
        return;

    // The chooser warns about the name typed; a name without the extension would
    // otherwise replace a preset of that name unasked.
    const auto file = CorvexPresetFiles::withPresetExtension (chosen);

    // "foo" becomes "foo.hbp", a file the chooser has not asked about, so an existing one needs
    // its own question. "foo.hbp" comes back unchanged and is not asked about twice. Where the
    // system's file names ignore case, "foo.HBP" also counts as the same file.
    if (file != chosen && file.exists())
    {
        juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
        desktop.confirm ("There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                         "File already exists",
                         [safeWindow, file]
                         {
                             if (auto* window = safeWindow.getComponent())
                                 window->writePreset (file);
                         });
        // From here on only the callback may write; falling through would overwrite the file
        // whatever the answer.
        return;
    }

    writePreset (file);
}

// Reached directly or from the overwrite question, with the extension already in place; save
// checks it again, which changes nothing. After a failure the box keeps its selection.
void CorvexPluginWindow::writePreset (const juce::File& file)
{
    const auto result = CorvexPresetFiles::save (processor, file);

    if (! result.succeeded())
    {
        desktop.showAlert ("Save Preset", result.error);
        return;
    }

    presetBox.selectPreset (result.file.getFullPathName(), false, true);
}

void CorvexPluginWindow::askToDeleteSelectedPreset()
{
    // Despite its name, the text is used as the preset's full path, both for the question and for
    // the deletion.
    const auto path = presetBox.currentPresetText();

    // Nothing selected: nothing to ask about.
    if (path.isEmpty())
        return;

    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    // The path is captured by value, so the preset named in the question is the one deleted, even
    // if the selection changes while the box is open.
    desktop.confirm ("Are you sure you want to delete " + CorvexPresetFiles::nameOf (path) + "?", "Delete Preset",
                     [safeWindow, path]
                     {
                         if (auto* window = safeWindow.getComponent())
                             window->deletePreset (path);
                     });
}

void CorvexPluginWindow::deletePreset (const juce::String& path)
{
    const auto moved = quartz::QuartzTrash::moveToTrash (juce::File (path));

    // On failure the list is not rescanned, since the file is still there.
    if (moved.failed())
    {
        desktop.showAlert ("Delete Preset", "The preset was kept: " + moved.getErrorMessage());
        return;
    }

    presetBox.rescanPresets (true);
}

// Collects the controls and their locks afresh at each click, in list order, which is also the
// order of the draws. A knob that is not lockable counts as unlocked whatever its lock flag says.
void CorvexPluginWindow::randomizeSound()
{
    std::vector<CorvexRandomizer::Control> knobs, switches;

    for (auto* knob : knobList)
        knobs.push_back ({ knob->getParameter(), knob->isLockable() && knob->isLocked() });

    for (auto* button : buttonList)
        switches.push_back ({ button->getParameter(), button->isLocked() });

    randomizer.randomize (processor, knobs, switches);
    // Shows the new values at once instead of waiting for the panel's next timed re-read.
    refreshControls();
}

//==============================================================================
void CorvexPluginWindow::openNotifications()
{
    auto& feed = processor.getNotifications();
    // Notices and anchor are set before the list is shown, so it opens with its content at the
    // right place. Coming to the front does not take the keyboard focus.
    notificationWindow.setNotices (feed.getNotices());
    notificationWindow.setAnchor (notificationsButton.getRight(), notificationsButton.getY());
    notificationWindow.toFront (false);
    notificationWindow.showNotifications (1);

    // Cleared before the refresh, which reads this flag; the other way round the badge would stay
    // lit.
    feed.clearNewNotice();
    refreshNoticeBadge();
}

// The badge shows 1 or 0, not a count of notices, and is set only when that changes. The bell's
// toggle state is changed without a notification, so lighting it does not run its click action and
// open the list again.
void CorvexPluginWindow::refreshNoticeBadge()
{
    const auto amount = processor.getNotifications().hasNewNotice() ? 1 : 0;

    if (amount != newNoticeBadge.amount)
        newNoticeBadge.setAmount (amount);

    // The bell stays lit while its list is open.
    notificationsButton.setToggleState (notificationWindow.isVisible() && notificationWindow.getAlpha() > 0.0f,
                                        juce::dontSendNotification);
}

//==============================================================================
CorvexPluginWindow::DesktopServices CorvexPluginWindow::makeDesktopServices()
{
    // Runs as the initialiser of the member desktop, before the members declared after it, such as
    // openBoxes, exist. So it may only build the functions here; they touch the window's members
    // when called later.
    DesktopServices services;
    services.openInBrowser = [] (const juce::URL& page) { page.launchInDefaultBrowser(); };

    // The boxes close with the window.
    juce::Component::SafePointer<CorvexPluginWindow> safeWindow (this);
    services.showAlert = [safeWindow] (const juce::String& title, const juce::String& message)
    {
        if (auto* window = safeWindow.getComponent())
            window->openBoxes.add (quartz::Dialogs::alert (window, title, message));
    };
    // Takes the message first and the title second, the reverse of showAlert. Both are strings, so
    // swapped arguments would still compile.
    services.confirm = [safeWindow] (const juce::String& message, const juce::String& title, std::function<void()> onOk)
    {
        if (auto* window = safeWindow.getComponent())
            window->openBoxes.add (quartz::Dialogs::confirm (window, message, title, std::move (onOk)));
    };
    return services;
}
