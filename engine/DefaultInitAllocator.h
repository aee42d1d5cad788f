#pragma once

#include <memory>
#include <new>
#include <utility>

namespace tiltengine
{
// std::allocator whose resize() leaves new elements of a trivial type as they come from the heap
// (default-initialised, not zeroed), for buffers that are filled before they are read: the
// engine's prepare() sizes them and reset() fills them, once.
template <typename T> struct DefaultInitAllocator : std::allocator<T>
{
    template <typename U> struct rebind
    {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <typename U> DefaultInitAllocator (const DefaultInitAllocator<U>&) noexcept {}

    template <typename U> void construct (U* p) noexcept { ::new (static_cast<void*> (p)) U; }
    template <typename U, typename... Args> void construct (U* p, Args&&... args)
    {
        ::new (static_cast<void*> (p)) U (std::forward<Args> (args)...);
    }
};
} // namespace tiltengine
