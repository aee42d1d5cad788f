/*
 * Replaces the process's malloc family, operator new and delete, and four pthread lock functions
 * with versions that count a call and then pass it on to the real implementation. The counters and
 * the switch that enables them are thread-local, so a guard sees only the work of the thread that
 * built it. Its constructor zeroes the counters and starts the counting, counts() reads them at
 * any point in between, and its destructor stops the counting.
 */
#include "AllocationGuard.h"

#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

extern "C"
{
    // glibc's own names for its allocator. The replacements must call these, since calling malloc
    // or free from inside them would come straight back here and recurse.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
    void* __libc_memalign (std::size_t, std::size_t);
}

namespace
{
thread_local bool watching = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;
thread_local std::size_t lockCount = 0;

inline void noteAllocation()
{
    if (watching)
        ++allocationCount;
}

// The real lock functions, looked up on first use (a lock may be taken before static
// initialisation reaches this file); the look-up happens long before any guard is alive.
template <typename Fn> Fn next (Fn& cached, const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one, so it finds the library's function and
    // not the replacement of the same name, which would call itself without end.
    if (cached == nullptr)
        cached = reinterpret_cast<Fn> (dlsym (RTLD_NEXT, name));
    return cached;
}

using MutexFn = int (*) (pthread_mutex_t*);
using RwlockFn = int (*) (pthread_rwlock_t*);
MutexFn realMutexLock = nullptr;
MutexFn realMutexTrylock = nullptr;
RwlockFn realRdlock = nullptr;
RwlockFn realWrlock = nullptr;

inline void noteLock()
{
    if (watching)
        ++lockCount;
}

// Freeing a null pointer releases nothing, so it is not counted.
inline void noteFree (void* p)
{
    if (watching && p != nullptr)
        ++freeCount;
}
} // namespace

namespace testing_support
{
// Keep to one guard at a time on a thread: an inner one would zero the outer one's counts, and its
// destructor would end the counting for both.
ScopedAllocationGuard::ScopedAllocationGuard()
{
    allocationCount = 0;
    freeCount = 0;
    lockCount = 0;
    watching = true;
}

ScopedAllocationGuard::~ScopedAllocationGuard()
{
    watching = false;
}

AllocationCounts ScopedAllocationGuard::counts() const
{
    return {allocationCount, freeCount, lockCount};
}
} // namespace testing_support

// C allocation entry points: the whole process (JUCE, libstdc++) goes through these.
extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // Counts as one allocation and no free, even when the block moves.
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        noteFree (p);
        __libc_free (p);
    }
}

// Lock entry points.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* m)
    {
        noteLock();
        return next (realMutexLock, "pthread_mutex_lock") (m);
    }

    int pthread_mutex_trylock (pthread_mutex_t* m)
    {
        // Counted before the attempt, so a trylock that finds the mutex busy counts too.
        noteLock();
        return next (realMutexTrylock, "pthread_mutex_trylock") (m);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* l)
    {
        noteLock();
        return next (realRdlock, "pthread_rwlock_rdlock") (l);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* l)
    {
        noteLock();
        return next (realWrlock, "pthread_rwlock_wrlock") (l);
    }
}

// C++ entry points, in case a library's operator new does not go through malloc.
void* operator new (std::size_t size)
{
    // __libc_malloc bypasses the malloc above, so the count is made here, once.
    noteAllocation();
    // operator new may not return null, but malloc may for size 0, so new char[0] asks for 1 byte.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // Forwards without counting, as the single-object form already does.
    return operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void* operator new (std::size_t size, std::align_val_t align)
{
    noteAllocation();
    // glibc lets free release memalign blocks, so the aligned deletes below can share the plain
    // one.
    if (void* p = __libc_memalign (static_cast<std::size_t> (align), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t align)
{
    return operator new (size, align);
}

void operator delete (void* p) noexcept
{
    noteFree (p);
    __libc_free (p);
}

void operator delete[] (void* p) noexcept
{
    operator delete (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    operator delete (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    operator delete (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    operator delete (p);
}
