// The event lists a process or flush call carries: queued input events in
// time order, and the output list that records what the plug-in pushes and
// checks its order and range.

#include "PluginInstanceImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace corvex::host
{

// Input events are copied into a queue by the add functions and shown to the plug-in through an
// InputList, which sorts pointers to the queued copies by time. The queue therefore has to stay as
// it is while such a list is in use. In the other direction, OutputList::push checks what the
// plug-in sends and stores a reduced copy in impl.outputEvents, which takeOutputEvents later
// empties under the same mutex. Two helpers turn a Transport into a CLAP event and move it forward
// by a block.
QueuedEvent::QueuedEvent (const clap_event_header_t& event)
    : storage ((event.size + sizeof (uint64_t) - 1) / sizeof (uint64_t))
{
    // The storage is counted in 8-byte units, rounded up: a 20-byte event takes (20 + 7) / 8 = 3
    // units. The copy covers event.size bytes, so the reference must point at a complete event,
    // not at a header standing alone.
    std::memcpy (storage.data(), &event, event.size);
}

clap_event_transport_t toClapTransport (const Transport& t, uint32_t time)
{
    clap_event_transport_t e {};
    e.header.size = sizeof (e);
    e.header.time = time;
    e.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    e.header.type = CLAP_EVENT_TRANSPORT;
    e.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE
              | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
    if (t.playing)
        e.flags |= CLAP_TRANSPORT_IS_PLAYING;
    if (t.recording)
        e.flags |= CLAP_TRANSPORT_IS_RECORDING;
    if (t.looping)
        e.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    // CLAP positions are fixed point with 31 fractional bits, so 1.5 beats becomes 1.5 * 2^31 =
    // 3221225472. Rounding avoids the downward drift that a plain cast would give.
    const auto beats = [] (double x) { return (clap_beattime) std::llround (x * (double) CLAP_BEATTIME_FACTOR); };
    const auto seconds = [] (double x) { return (clap_sectime) std::llround (x * (double) CLAP_SECTIME_FACTOR); };
    // Loop points are held in beats only, so their seconds come from the current tempo: at 120 bpm
    // a beat lasts 0.5 s and a loop end at beat 8 lands at 4 s. A tempo of zero or less gives 0 s
    // here instead of a division by zero.
    const double secondsPerBeat = t.tempo > 0.0 ? 60.0 / t.tempo : 0.0;
    e.song_pos_beats = beats (t.beatPosition);
    e.song_pos_seconds = seconds (t.secondsPosition);
    e.tempo = t.tempo;
    e.tempo_inc = 0.0;
    e.loop_start_beats = beats (t.loopStartBeats);
    e.loop_end_beats = beats (t.loopEndBeats);
    e.loop_start_seconds = seconds (t.loopStartBeats * secondsPerBeat);
    e.loop_end_seconds = seconds (t.loopEndBeats * secondsPerBeat);
    e.bar_start = beats (t.barStartBeats);
    e.bar_number = t.barNumber;
    e.tsig_num = t.timeSigNumerator;
    e.tsig_denom = t.timeSigDenominator;
    return e;
}

void advanceTransport (Transport& t, uint32_t frames, double sampleRate)
{
    if (! t.playing || sampleRate <= 0.0)
        return;
    const double seconds = frames / sampleRate;
    // 24000 frames at 48000 Hz are 0.5 s, which at 120 bpm adds one beat.
    t.secondsPosition += seconds;
    t.beatPosition += seconds * t.tempo / 60.0;
    if (t.timeSigNumerator > 0 && t.timeSigDenominator > 0)
    {
        // Beats are quarter notes, so a 6/8 bar has 6 * 4 / 8 = 3 of them. Beat 7.5 is then in bar
        // floor (2.5) = 2, which starts at beat 6. Bars count from 0 and the signature is taken to
        // hold from beat 0 on.
        const double beatsPerBar = t.timeSigNumerator * 4.0 / t.timeSigDenominator;
        t.barNumber = (int32_t) std::floor (t.beatPosition / beatsPerBar);
        t.barStartBeats = t.barNumber * beatsPerBar;
    }
}

//==============================================================================
PluginInstance::Impl::InputList::InputList (const std::vector<QueuedEvent>& queued)
{
    for (const auto& e : queued)
        events.push_back (e.header());
    // Events at the same time keep the order in which they were added, so a gesture begin queued
    // before a value at the same offset still comes first.
    std::stable_sort (events.begin(), events.end(),
                      [] (auto* a, auto* b) { return a->time < b->time; });
    // The callbacks find the list through this pointer, so the object must stay at its address
    // while the plug-in holds the list.
    list.ctx = this;
    list.size = [] (const clap_input_events_t* l) -> uint32_t
    { return (uint32_t) static_cast<const InputList*> (l->ctx)->events.size(); };
    list.get = [] (const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto& all = static_cast<const InputList*> (l->ctx)->events;
        return index < all.size() ? all[index] : nullptr;
    };
}

PluginInstance::Impl::OutputList::OutputList (Impl& i, const char* ctx, uint32_t numFrames)
    : impl (i), context (ctx), frames (numFrames)
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events_t* l, const clap_event_header_t* e)
    { return static_cast<OutputList*> (l->ctx)->push (e); };
}

// Only a malformed event is refused. One that is late or out of range is recorded as a violation
// but still stored and accepted.
bool PluginInstance::Impl::OutputList::push (const clap_event_header_t* e)
{
    if (e == nullptr || e->size < sizeof (clap_event_header_t))
    {
        impl.addViolation (std::string ("malformed output event in ") + context);
        return false;
    }
    // Reported once per list, so a single misordered block does not flood the record.
    if (any && e->time < lastTime && ! reportedOrder)
    {
        reportedOrder = true;
        impl.addViolation (std::string ("output events out of time order in ") + context + " (time "
                           + std::to_string (e->time) + " after " + std::to_string (lastTime) + ")");
    }
    // With 64 frames the valid times are 0 to 63. A frame count of 0 turns the range check off.
    if (frames > 0 && e->time >= frames && ! reportedRange)
    {
        reportedRange = true;
        impl.addViolation (std::string ("output event at time ") + std::to_string (e->time) + " in "
                           + context + " of " + std::to_string (frames) + " frames");
    }
    any = true;
    lastTime = std::max (lastTime, e->time);

    OutputEvent out;
    out.type = e->type;
    out.spaceId = e->space_id;
    out.time = e->time;
    // Only events of the core space have a layout known here, and the size is checked before each
    // cast. Others keep just their type, space and time.
    if (e->space_id == CLAP_CORE_EVENT_SPACE_ID)
    {
        if (e->type == CLAP_EVENT_PARAM_VALUE && e->size >= sizeof (clap_event_param_value_t))
        {
            const auto* p = reinterpret_cast<const clap_event_param_value_t*> (e);
            out.paramId = p->param_id;
            out.value = p->value;
        }
        else if ((e->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || e->type == CLAP_EVENT_PARAM_GESTURE_END)
                 && e->size >= sizeof (clap_event_param_gesture_t))
        {
            out.paramId = reinterpret_cast<const clap_event_param_gesture_t*> (e)->param_id;
        }
    }
    // Taken only now because addViolation locks the same mutex; holding it from the start would
    // deadlock.
    std::lock_guard<std::mutex> lock (impl.mutex);
    impl.outputEvents.push_back (out);
    return true;
}

//==============================================================================
void PluginInstance::addParamValue (uint32_t sampleOffset, clap_id paramId, double value)
{
    clap_event_param_value_t e {};
    e.header = { sizeof (e), sampleOffset, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    e.param_id = paramId;
    e.cookie = nullptr;
    // In CLAP, -1 is a wildcard: the value applies to the whole parameter, not to one note, port,
    // channel or key.
    e.note_id = -1;
    e.port_index = -1;
    e.channel = -1;
    e.key = -1;
    e.value = value;
    // Passing the header is enough: it is the first member, and the queue copies header.size bytes
    // from its address.
    addRawEvent (e.header);
}

void PluginInstance::addParamGesture (uint32_t sampleOffset, clap_id paramId, bool begin)
{
    clap_event_param_gesture_t e {};
    e.header = { sizeof (e), sampleOffset, CLAP_CORE_EVENT_SPACE_ID,
                 (uint16_t) (begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END), 0 };
    e.param_id = paramId;
    addRawEvent (e.header);
}

void PluginInstance::addTransportEvent (uint32_t sampleOffset, const Transport& transport)
{
    const auto e = toClapTransport (transport, sampleOffset);
    addRawEvent (e.header);
}

void PluginInstance::addRawEvent (const clap_event_header_t& event)
{
    // An event too short to hold its own header is dropped silently.
    if (event.size < sizeof (clap_event_header_t))
        return;
    impl->inputEvents.emplace_back (event);
}

void PluginInstance::clearInputEvents() { impl->inputEvents.clear(); }

std::vector<OutputEvent> PluginInstance::takeOutputEvents()
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    // The exchange leaves an empty list behind, so each event is handed out once.
    return std::exchange (impl->outputEvents, {});
}

} // namespace corvex::host
