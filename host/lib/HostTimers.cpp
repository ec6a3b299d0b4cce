// The host's timers: registration by the plug-in and firing them from
// the main loop.

#include "PluginInstanceImpl.h"

#include <algorithm>

namespace corvex::host
{

// Keeps the plug-in's timers and calls its on_timer for them. fireTimers picks the timers and
// moves their due times under the mutex, then calls back without it, since on_timer may register
// or unregister timers. millisecondsToNextTimer tells how long a wait may last before one is due.
const clap_host_timer_support_t PluginInstance::Impl::hostTimerSupport {
    [] (const clap_host_t* h, uint32_t periodMs, clap_id* timerId)
    {
        auto& self = from (h);
        if (! self.checkCall ("timer-support.register_timer", true) || timerId == nullptr
            || self.refusedInInit ("timer-support.register_timer"))
            return false;
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto id = self.nextTimerId++;
        self.timers.push_back ({ id, periodMs, Clock::now() + std::chrono::milliseconds (periodMs) });
        *timerId = id;
        return true;
    },
    [] (const clap_host_t* h, clap_id timerId)
    {
        auto& self = from (h);
        // The result is ignored: a call off the main thread is recorded, yet the timer is still
        // removed.
        self.checkCall ("timer-support.unregister_timer", true);
        std::lock_guard<std::mutex> lock (self.mutex);
        const auto it = std::find_if (self.timers.begin(), self.timers.end(),
                                      [timerId] (const Timer& t) { return t.id == timerId; });
        if (it == self.timers.end())
            return false;
        self.timers.erase (it);
        return true;
    }
};

int PluginInstance::Impl::fireTimers (bool onlyDue)
{
    const auto* support = ext<clap_plugin_timer_support_t> (CLAP_EXT_TIMER_SUPPORT);
    std::vector<clap_id> ids;
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto now = Clock::now();
        for (auto& t : timers)
        {
            // With onlyDue false every timer fires now, and its due time still moves on.
            if (onlyDue && t.due > now)
                continue;
            ids.push_back (t.id);
            // A period of 0 counts as 1 ms, so the due time always moves forward.
            const auto period = std::chrono::milliseconds (std::max<uint32_t> (t.periodMs, 1));
            t.due += period;
            // With period 10 and due time 100, firing at 103 sets 110 and keeps the rhythm. Firing
            // at 135 would leave 110 in the past, so the next is 145.
            if (t.due <= now)
                t.due = now + period; // no burst after a long stall
        }
    }
    // Checked after the due times have moved; otherwise a plug-in without on_timer would leave its
    // timers due for good and the computed wait would stay 0.
    if (support == nullptr || support->on_timer == nullptr)
        return 0;

    int calls = 0;
    for (const auto id : ids)
    {
        // A callback may have unregistered a later timer.
        bool stillRegistered;
        {
            std::lock_guard<std::mutex> lock (mutex);
            stillRegistered = std::any_of (timers.begin(), timers.end(), [id] (const Timer& t) { return t.id == id; });
        }
        if (stillRegistered && plugin != nullptr)
        {
            support->on_timer (plugin, id);
            ++calls;
        }
    }
    return calls;
}

// Gives -1 without timers, which poll takes as no limit, and 0 when one is overdue.
int PluginInstance::Impl::millisecondsToNextTimer() const
{
    std::lock_guard<std::mutex> lock (mutex);
    if (timers.empty())
        return -1;
    auto due = timers.front().due;
    for (const auto& t : timers)
        due = std::min (due, t.due);
    // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and wake the
    // loop before the timer is due.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds> (due - Clock::now()).count();
    return (int) std::max<int64_t> (wait, 0);
}

// Fires every registered timer at once, due or not, and returns the number of calls made.
int PluginInstance::fireTimers() { return impl->fireTimers (false); }

std::vector<TimerInfo> PluginInstance::getRegisteredTimers() const
{
    std::lock_guard<std::mutex> lock (impl->mutex);
    std::vector<TimerInfo> result;
    for (const auto& t : impl->timers)
        result.push_back ({ t.id, t.periodMs });
    return result;
}

} // namespace corvex::host
