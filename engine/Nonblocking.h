#pragma once

// Marks a function that must not allocate, lock or call a blocking system service: clang checks it
// at compile time (-Wfunction-effects) and RealtimeSanitizer at run time. Empty for other compilers.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::nonblocking)
#define SLANTWELL_NONBLOCKING [[clang::nonblocking]]
#endif
#endif
#ifndef SLANTWELL_NONBLOCKING
#define SLANTWELL_NONBLOCKING
#endif
