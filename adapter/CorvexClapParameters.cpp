/*
 * Presents a JUCE processor's parameters to a CLAP host as values from 0 to 1 and carries changes
 * both ways. attach() builds the id tables and starts listening; the host's queries and events
 * then find their parameter through the sorted byId table. Changes and gestures that JUCE reports
 * go through queue() into a fixed-size fifo, which sendQueuedChanges() empties into the host's
 * event list. Outside processing, the first queued change also asks the host for a flush.
 */
#include "CorvexClapParameters.h"

#include <algorithm>
#include <cstring>

namespace
{
void copyText (const juce::String& text, char* destination, size_t size)
{
    // Without this, size - 1 below would wrap around and write far outside the buffer.
    if (size == 0)
        return;

    text.copyToUTF8 (destination, size);
    destination[size - 1] = '\0';
}

bool isStepped (const juce::AudioProcessorParameter& parameter)
{
    // A CLAP stepped parameter takes whole numbers only, and the range here is 0 to 1, so just
    // two-state parameters qualify. Three steps would need 0.5.
    return parameter.isBoolean() || parameter.getNumSteps() == 2;
}
} // namespace

CorvexClapParameters::~CorvexClapParameters()
{
    detach();
}

// 32-bit FNV-1a over the UTF-8 bytes: "a" gives 3826002220. The id depends on the text alone, so
// reordering parameters keeps ids, while changing an ID string breaks the host's saved automation
// for it.
clap_id CorvexClapParameters::makeId (const juce::String& parameterId) noexcept
{
    uint32_t hash = 2166136261u;
    for (auto* p = parameterId.toRawUTF8(); *p != 0; ++p)
    {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the hash.
        hash ^= (uint8_t) *p;
        hash *= 16777619u;
    }

    // CLAP reserves the all-ones id.
    return hash == CLAP_INVALID_ID ? hash - 1 : hash;
}

bool CorvexClapParameters::attach (juce::AudioProcessor& processor)
{
    // Attaching again starts from empty tables, and no parameter keeps a listener from the earlier
    // round.
    detach();

    for (auto* parameter : processor.getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter);
        // A parameter without an ID string is hashed by its name, so renaming it changes its CLAP
        // id.
        const auto name = withId != nullptr ? withId->paramID : parameter->getName (1024);

        // The size before push_back is this parameter's own index. ids and parameters stay in
        // processor order; only byId gets sorted.
        byId.emplace_back (makeId (name), (uint32_t) parameters.size());
        ids.push_back (byId.back().first);
        parameters.push_back (parameter);
    }

    // Sorting puts equal ids side by side for the duplicate test, and find() relies on the same
    // order. Two parameters with one id could not be told apart, so attach() then fails with empty
    // tables.
    std::sort (byId.begin(), byId.end());
    const bool unique = std::adjacent_find (byId.begin(), byId.end(), [] (auto& a, auto& b) { return a.first == b.first; })
                        == byId.end();
    if (! unique)
    {
        detach();
        return false;
    }

    for (auto* parameter : parameters)
        parameter->addListener (this);

    return true;
}

void CorvexClapParameters::detach()
{
    // Must run before the clear below, which drops the only list of what is being listened to.
    for (auto* parameter : parameters)
        parameter->removeListener (this);

    parameters.clear();
    ids.clear();
    byId.clear();
}

juce::AudioProcessorParameter* CorvexClapParameters::find (clap_id id) const noexcept
{
    // Index 0 makes this the smallest pair with the given id. With (5, 1) and (9, 0) stored, 9
    // finds its own entry, while 7 also lands on (9, 0) and is rejected by the id comparison.
    const auto it = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, (uint32_t) 0));
    return it != byId.end() && it->first == id ? parameters[it->second] : nullptr;
}

bool CorvexClapParameters::getInfo (uint32_t index, clap_param_info_t& info) const
{
    if (index >= parameters.size())
        return false;

    const auto& parameter = *parameters[index];
    info = {};
    info.id = ids[index];
    // Every parameter, "Bypass" too, is a plain automatable value: a JUCE
    // parameter's sense need not match CLAP's bypass flag.
    info.flags = (clap_param_info_flags) CLAP_PARAM_IS_AUTOMATABLE
                 | (isStepped (parameter) ? (clap_param_info_flags) CLAP_PARAM_IS_STEPPED : 0u);
    info.cookie = nullptr;
    // getName() limits characters but the field is counted in bytes, so copyText() may still
    // shorten a name with multi-byte characters.
    copyText (parameter.getName (CLAP_NAME_SIZE - 1), info.name, sizeof (info.name));
    info.module[0] = '\0';
    info.min_value = 0.0;
    info.max_value = 1.0;
    info.default_value = parameter.getDefaultValue();
    return true;
}

bool CorvexClapParameters::getValue (clap_id id, double& value) const
{
    if (auto* parameter = find (id))
    {
        value = parameter->getValue();
        return true;
    }
    return false;
}

bool CorvexClapParameters::valueToText (clap_id id, double value, char* display, uint32_t size) const
{
    auto* parameter = find (id);
    if (parameter == nullptr || display == nullptr || size == 0)
        return false;

    // One byte of the buffer is reserved for the terminator.
    copyText (parameter->getText ((float) juce::jlimit (0.0, 1.0, value), (int) size - 1), display, size);
    return true;
}

bool CorvexClapParameters::textToValue (clap_id id, const char* display, double& value) const
{
    auto* parameter = find (id);
    if (parameter == nullptr || display == nullptr || *display == '\0')
        return false;

    value = juce::jlimit (0.0, 1.0, (double) parameter->getValueForText (juce::String::fromUTF8 (display)));
    return true;
}

void CorvexClapParameters::applyEvent (const clap_event_header_t& event)
{
    // The size test makes sure that the whole value event is there before the header is cast to
    // it.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE
        || event.size < sizeof (clap_event_param_value_t))
        return;

    const auto& change = reinterpret_cast<const clap_event_param_value_t&> (event);
    if (auto* parameter = find (change.param_id))
        parameter->setValue ((float) juce::jlimit (0.0, 1.0, change.value));
}

void CorvexClapParameters::sendQueuedChanges (const clap_output_events_t* out)
{
    // Cleared before reading, so that a change queued while this loop runs can ask for another
    // flush.
    flushRequested = false;

    while (fifo.getNumReady() > 0)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (1, start1, size1, start2, size2);
        // The entry is read in place; its slot cannot be overwritten until finishedRead() releases
        // it.
        const auto& change = changes[(size_t) start1];

        // Stays true when there is no output list, so the queue is then emptied and its changes
        // are dropped.
        bool sent = true;
        if (out != nullptr && out->try_push != nullptr)
        {
            if (change.type == CLAP_EVENT_PARAM_VALUE)
            {
                clap_event_param_value_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                event.param_id = ids[change.index];
                // In CLAP, -1 is the wildcard: the change applies to the whole parameter and not
                // to one note, port, channel or key.
                event.note_id = -1;
                event.port_index = -1;
                event.channel = -1;
                event.key = -1;
                event.value = change.value;
                sent = out->try_push (out, &event.header);
            }
            else
            {
                clap_event_param_gesture_t event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, change.type, 0 };
                event.param_id = ids[change.index];
                sent = out->try_push (out, &event.header);
            }
        }

        // A full host list keeps the rest for the next block.
        if (! sent)
            break;

        // Released only after a successful push, so a refused change stays at the front and the
        // order is kept.
        fifo.finishedRead (1);
    }
}

void CorvexClapParameters::queue (const Change& change)
{
    // Nothing is queued while hostChangeDepth is above zero. The index test protects the unchecked
    // ids lookup in sendQueuedChanges().
    if (hostChangeDepth.load() > 0 || change.index >= ids.size())
        return;

    {
        // The fifo allows one writer at a time, and listeners may be called from several threads.
        // The reader takes no lock, and the lock is released before the host is called.
        const juce::SpinLock::ScopedLockType lock (writerLock);
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 == 0)
            return; // the host stopped reading: drop rather than grow
        changes[(size_t) start1] = change;
        fifo.finishedWrite (1);
    }

    // The exchange lets one request through until sendQueuedChanges() clears the flag: three
    // changes in a row ask once.
    if (! processing.load() && ! flushRequested.exchange (true))
        host.requestParamsFlush();
}

void CorvexClapParameters::requestFlushIfPending()
{
    // Picks up changes that were queued during processing, when queue() asks for no flush, or that
    // a full host list left behind.
    if (fifo.getNumReady() > 0 && ! processing.load() && ! flushRequested.exchange (true))
        host.requestParamsFlush();
}

void CorvexClapParameters::parameterValueChanged (int parameterIndex, float newValue)
{
    // A negative index becomes a huge unsigned one here, which queue() rejects.
    queue ({ (uint16_t) CLAP_EVENT_PARAM_VALUE, (uint32_t) parameterIndex, (double) newValue });
}

void CorvexClapParameters::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // The 0.0 only fills the field: gesture events are sent without a value.
    queue ({ (uint16_t) (gestureIsStarting ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END),
             (uint32_t) parameterIndex,
             0.0 });
}
