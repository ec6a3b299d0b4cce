/*
 * Replaces the global new and delete operators with versions over malloc and free, so that a test
 * can assert that a stretch of code leaves the heap alone. The new operators here go through
 * allocate, which counts only while a ScopedAllocationCount has switched counting on for its
 * thread. The scope notes the counter at its start and reports the difference.
 */
#include "EngineTestSupport.h"

#include <cstdlib>
#include <new>

// Every allocation of the test program passes through here; the count is kept per
// thread so other threads (JUCE's) never disturb a measurement.
namespace
{
thread_local int allocationCount = 0;
thread_local bool counting = false;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocationCount;

    // malloc may return null for zero bytes, but new must not, so an empty request takes one byte.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)                               { return allocate (size); }
void* operator new[] (std::size_t size)                             { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void operator delete (void* p) noexcept                             { std::free (p); }
void operator delete[] (void* p) noexcept                           { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept              { std::free (p); }

namespace corvex::test
{
ScopedAllocationCount::ScopedAllocationCount()
    : startCount (allocationCount), wasCounting (counting)
{
    counting = true;
}

// Putting the earlier flag back, rather than clearing it, lets scopes nest: an outer one keeps
// counting after an inner one ends.
ScopedAllocationCount::~ScopedAllocationCount()     { counting = wasCounting; }

int ScopedAllocationCount::getCount() const         { return allocationCount - startCount; }
} // namespace corvex::test
