// State save and load through byte streams that can act like a slow or
// failing file.

#include "PluginInstanceImpl.h"

#include <algorithm>
#include <cstring>

namespace corvex::host
{

namespace
{
// Feeds the plug-in's state save and load from a byte vector, in pieces that StreamOptions can
// shorten or make fail. allow decides how many bytes a call may move, and the write or read
// callback moves them and advances done. Each stream serves one save or load from the stack; it
// refers to the caller's options and data and stores its own address in ctx, so it must not be
// copied or moved.
struct Stream
{
    const StreamOptions& options;
    uint64_t done = 0;

    // How many of `size` bytes this call moves; -1 for an error.
    int64_t allow (uint64_t size) const
    {
        // With maxBytesPerCall 16 and failAfterBytes 40, requests for 100 bytes yield 16, 16, 8
        // and then -1. A maximum of 0 and a negative failure point switch the limits off.
        uint64_t n = size;
        if (options.maxBytesPerCall > 0)
            n = std::min (n, options.maxBytesPerCall);
        if (options.failAfterBytes >= 0)
        {
            const auto limit = (uint64_t) options.failAfterBytes;
            if (done >= limit)
                return -1;
            n = std::min (n, limit - done);
        }
        return (int64_t) n;
    }
};

struct OutStream : Stream
{
    std::vector<uint8_t>& data;
    clap_ostream_t stream {};

    OutStream (const StreamOptions& o, std::vector<uint8_t>& d) : Stream { o }, data (d)
    {
        stream.ctx = this;
        stream.write = [] (const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<OutStream*> (s->ctx);
            // A null buffer is an error only when bytes are to be moved.
            if (buffer == nullptr && size > 0)
                return -1;
            const auto n = self.allow (size);
            if (n > 0)
            {
                const auto* bytes = static_cast<const uint8_t*> (buffer);
                self.data.insert (self.data.end(), bytes, bytes + n);
                self.done += (uint64_t) n;
            }
            return n;
        };
    }
};

struct InStream : Stream
{
    const std::vector<uint8_t>& data;
    clap_istream_t stream {};

    InStream (const StreamOptions& o, const std::vector<uint8_t>& d) : Stream { o }, data (d)
    {
        stream.ctx = this;
        stream.read = [] (const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<InStream*> (s->ctx);
            if (buffer == nullptr && size > 0)
                return -1;
            // The request is first cut to what is left, so done cannot pass the end and the
            // subtraction cannot wrap. At the end this gives 0, the end-of-stream answer, unless
            // the failure point has been reached, which gives -1.
            auto n = self.allow (std::min<uint64_t> (size, self.data.size() - self.done));
            if (n > 0)
            {
                std::memcpy (buffer, self.data.data() + self.done, (size_t) n);
                self.done += (uint64_t) n;
            }
            return n;
        };
    }
};
} // namespace

bool PluginInstance::saveState (std::vector<uint8_t>& data, const StreamOptions& options) const
{
    // Cleared before the lookup, so old bytes do not survive a failed save. A save that breaks off
    // midway leaves the part already written.
    data.clear();
    const auto* state = impl->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    OutStream stream (options, data);
    return state->save (impl->plugin, &stream.stream);
}

bool PluginInstance::loadState (const std::vector<uint8_t>& data, const StreamOptions& options)
{
    // Reset first, so a plug-in without state support shows 0 and not the count of an earlier
    // load.
    impl->lastLoadBytesRead = 0;
    const auto* state = impl->ext<clap_plugin_state_t> (CLAP_EXT_STATE);
    if (state == nullptr)
        return false;
    InStream stream (options, data);
    const bool ok = state->load (impl->plugin, &stream.stream);
    // Stored for failed loads too, to show how far the plug-in read.
    impl->lastLoadBytesRead = stream.done;
    return ok;
}

uint64_t PluginInstance::getLastLoadBytesRead() const { return impl->lastLoadBytesRead; }

} // namespace corvex::host
