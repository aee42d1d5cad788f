# Fixes for faults in JUCE 7.0.5's plug-in wrappers, applied at configure time to copies of the
# framework files; each format target compiles its patched wrapper in place of the original (the
# other formats compile the original to nothing, so it is dropped from all of them). The patches,
# in cmake/juce-patches/:
#   juce_VST3_Wrapper.cpp  a block larger than prepared is processed in prepared-size pieces (it
#                          overran the remapping scratch buffer and corrupted the heap); the
#                          private-data size in a saved state is checked against the data (a forged
#                          size read far out of bounds); includes the patched copy of
#   juce_VST3Common.h      which reads the input channel mapping by reference (the copy allocated
#                          on the audio thread in every process call).
#   juce_LV2_Client.cpp    a block longer than the one before reuses the prepared buffer (it
#                          reallocated on the audio thread); instances are created and destroyed
#                          one at a time (a host doing both at once on two threads corrupted the
#                          framework's shared bookkeeping and crashed).
# Each patch must apply exactly, without fuzz: when JUCE changes, configuring stops here, so the
# fixes are reviewed against the new code instead of silently dropped.

find_program(SLANTWELL_PATCH_PROGRAM patch REQUIRED)

# Copies modules/<relative> into <out> and applies cmake/juce-patches/<name>.patch to the copy.
function(_slantwell_patch_juce_file relative out)
    set(original "${JUCE_MODULES_DIR}/${relative}")
    get_filename_component(name "${relative}" NAME)
    set(patch_file "${PROJECT_SOURCE_DIR}/cmake/juce-patches/${name}.patch")
    if(NOT EXISTS "${original}")
        message(FATAL_ERROR "JUCE patch: ${original} not found (JUCE ${JUCE_VERSION})")
    endif()
    # JUCE's sources have CRLF line ends; the copies and the patches use LF.
    file(READ "${original}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    file(WRITE "${out}/${name}" "${text}")
    execute_process(
        COMMAND "${SLANTWELL_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
                -d "${out}" -i "${patch_file}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "JUCE patch ${name}.patch no longer applies to JUCE ${JUCE_VERSION} "
                            "(${original}):\n${output}\nReview the fix against the new code.")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}" "${patch_file}")
endfunction()

# slantwell_use_patched_juce_wrapper(<target> <unity source> <wrapper source> [<included file>...])
# Paths are relative to JUCE's modules folder. The unity source (which only includes the wrapper)
# is no longer compiled in this directory; the target compiles the patched wrapper, which finds
# the patched included files beside it.
function(slantwell_use_patched_juce_wrapper target unity wrapper)
    set(out "${CMAKE_BINARY_DIR}/juce-patched/${target}")
    file(REMOVE_RECURSE "${out}")
    file(MAKE_DIRECTORY "${out}")
    foreach(relative IN ITEMS ${wrapper} ${ARGN})
        _slantwell_patch_juce_file("${relative}" "${out}")
    endforeach()

    set_source_files_properties("${JUCE_MODULES_DIR}/${unity}" PROPERTIES HEADER_FILE_ONLY TRUE)
    get_filename_component(name "${wrapper}" NAME)
    get_filename_component(folder "${JUCE_MODULES_DIR}/${wrapper}" DIRECTORY)
    target_sources(${target} PRIVATE "${out}/${name}")
    # The wrapper's own relative includes ("../utility/...") resolve against its original folder.
    target_include_directories(${target} PRIVATE "${folder}")
endfunction()
