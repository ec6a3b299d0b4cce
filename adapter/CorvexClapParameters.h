#pragma once

#include "CorvexClapHost.h"

#include <clap/events.h>
#include <clap/ext/params.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <utility>
#include <vector>

/** The processor's parameters as CLAP parameters.

    Host order is the processor's getParameters() order. The CLAP id of a
    parameter is the 32-bit FNV-1a hash of its JUCE parameter ID, so saved
    automation keeps working whatever the order or number of parameters of a
    later version. Values are JUCE's normalised 0 ... 1.

    Changes that the product makes itself (its editor, preset loads) are
    picked up from the parameters' listeners and queued, lock-free and of
    fixed size, as gesture and value events for the host. Host changes are
    applied with setValue, which calls no listener, so they never echo back.
*/
class CorvexClapParameters : private juce::AudioProcessorParameter::Listener
{
public:
    explicit CorvexClapParameters (const CorvexClapHost& hostToUse) : host (hostToUse) {}
    ~CorvexClapParameters() override;

    // Main thread. False when two parameter IDs hash to the same CLAP id.
    bool attach (juce::AudioProcessor& processor);
    void detach();

    static clap_id makeId (const juce::String& parameterId) noexcept;

    uint32_t count() const noexcept { return (uint32_t) parameters.size(); }
    bool getInfo (uint32_t index, clap_param_info_t& info) const;
    bool getValue (clap_id id, double& value) const;
    bool valueToText (clap_id id, double value, char* display, uint32_t size) const;
    bool textToValue (clap_id id, const char* display, double& value) const;

    // A core event from the host: parameter values are applied, anything
    // else is ignored. Audio or main thread (never both at once).
    void applyEvent (const clap_event_header_t& event);
    // Sends the queued product changes to the host, oldest first.
    void sendQueuedChanges (const clap_output_events_t* out);

    // While processing, queued changes leave with the next block; otherwise
    // the host is asked to flush.
    void setProcessing (bool isProcessing) noexcept { processing = isProcessing; }
    // Main thread, from the message loop's timer: changes left behind when
    // the host stopped processing still reach it.
    void requestFlushIfPending();

    // Main thread: changes made while the host itself is loading a state
    // are the host's, not the product's.
    struct ScopedHostChange
    {
        explicit ScopedHostChange (CorvexClapParameters& p) : owner (p) { owner.hostChangeDepth++; }
        ~ScopedHostChange() { owner.hostChangeDepth--; }
        CorvexClapParameters& owner;
    };

private:
    struct Change
    {
        uint16_t type = 0; // CLAP_EVENT_PARAM_VALUE / _GESTURE_BEGIN / _GESTURE_END
        uint32_t index = 0;
        double value = 0.0;
    };

    juce::AudioProcessorParameter* find (clap_id id) const noexcept;
    void queue (const Change& change);

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    const CorvexClapHost& host;
    std::vector<juce::AudioProcessorParameter*> parameters;
    std::vector<clap_id> ids;                          // by host index
    std::vector<std::pair<clap_id, uint32_t>> byId;    // sorted, for lookups

    static constexpr int queueSize = 2048;
    juce::AbstractFifo fifo { queueSize };
    std::array<Change, queueSize> changes;
    juce::SpinLock writerLock; // producers only: the reader never waits
    std::atomic<bool> processing { false };
    std::atomic<bool> flushRequested { false };
    std::atomic<int> hostChangeDepth { 0 };
};
