# The product code: one static library ("Corvex", JUCE's shared-code target)
# linked by the CLAP module, the unit tests and the benchmarks.
#
# juce_add_plugin insists on at least one format; the VST3 target it makes is
# never built. Corvex.clap is our own MODULE target (adapter/CMakeLists.txt).
include(Resources)

juce_add_plugin(Corvex
    PRODUCT_NAME "Corvex"
    COMPANY_NAME "Harborline"
    BUNDLE_ID "com.Harborline.Corvex"
    VERSION ${CORVEX_VERSION}
    PLUGIN_MANUFACTURER_CODE Hbln
    PLUGIN_CODE Crvx
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)
set_target_properties(Corvex_VST3 PROPERTIES EXCLUDE_FROM_ALL TRUE)

file(GLOB_RECURSE CORVEX_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/processor/*.cpp
    ${CMAKE_SOURCE_DIR}/engine/*.cpp
    ${CMAKE_SOURCE_DIR}/kit/*.cpp
    ${CMAKE_SOURCE_DIR}/editor/*.cpp)
target_sources(Corvex PRIVATE ${CORVEX_SOURCES})
# The stages' AVX2 kernel; chosen at run time only on processors that have it.
set_source_files_properties(${CMAKE_SOURCE_DIR}/engine/ClockedDelayKernelAvx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;-mfma;-ffp-contract=fast")

# Every JUCE option is set once here: a change to these rebuilds all of JUCE.
target_compile_definitions(Corvex PUBLIC
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_LOAD_CURL_SYMBOLS_LAZILY=1
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0)

set(CORVEX_JUCE_MODULES
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra juce::juce_opengl
    juce::juce_audio_basics juce::juce_audio_processors juce::juce_audio_formats
    juce::juce_dsp juce::juce_cryptography)

# Expat judges whether a settings file, preset or state is well-formed XML.
find_package(EXPAT REQUIRED)

target_link_libraries(Corvex
    PRIVATE ${CORVEX_JUCE_MODULES} EXPAT::EXPAT
    PUBLIC corvex_resources
    PUBLIC juce::juce_recommended_config_flags juce::juce_recommended_lto_flags)

# JUCE's modules are linked privately (their sources compile once, into this
# library); consumers still need the module headers.
target_include_directories(Corvex PUBLIC
    $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>
    ${CMAKE_SOURCE_DIR})
target_compile_options(Corvex PRIVATE -Wall -Wextra)
# The stages' eight-lane vectors are passed by value only inside the product, where
# the calling convention without AVX is the same on both sides; the warning also
# comes from the link-time optimiser, so it is silenced for every consumer.
target_compile_options(Corvex PUBLIC -Wno-psabi)
target_link_options(Corvex PUBLIC -Wno-psabi)
