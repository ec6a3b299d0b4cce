#pragma once

#include <cxxabi.h>
#include <utility>

/** Where the host's calls enter the plug-in. An exception must never unwind
    into the host (a C program, or C++ that expects none from a plug-in): it
    fails the call instead, with the call's own failure value. A thread the
    host cancels while it is inside the plug-in still unwinds through here,
    as cancelling needs.
*/
namespace CorvexClapBoundary
{
    template <typename Call>
    auto call (decltype (std::declval<Call>()()) failure, Call&& callToMake) -> decltype (callToMake())
    {
        try
        {
            return callToMake();
        }
        catch (abi::__forced_unwind&)
        {
            throw;
        }
        catch (...)
        {
            return failure;
        }
    }

    template <typename Call>
    void call (Call&& callToMake)
    {
        try
        {
            callToMake();
        }
        catch (abi::__forced_unwind&)
        {
            throw;
        }
        catch (...)
        {
        }
    }
}
