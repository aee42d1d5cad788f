# Flags every target of the project agrees on.

# Warnings for the project's own sources (not for third-party code).
add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wunused -Wconversion-null
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>)

# JUCE configuration shared by the plug-in, the kit and every test that builds JUCE modules.
add_library(project_juce_flags INTERFACE)
target_compile_definitions(project_juce_flags INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

# Portable x86-64 code only: no -march=native in anything that ships.
# -ffast-math / -Ofast are never used: the engine's non-finite checks depend on IEEE semantics.

# JUCE 7.0.5 declares a constructor template (AudioPluginInstance from a channel-layout array) that
# clang 22 rejects on sight, although nothing instantiates it; parsing template bodies only when
# they are used lets the clang 22 builds (RealtimeSanitizer) through.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 22)
    add_compile_options(-fdelayed-template-parsing)
endif()
