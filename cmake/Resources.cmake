# Embedded resources: fonts, SVG icons and PNG skins, compiled into the
# static library "corvex_resources" (header "BinaryData.h").
#
# The PNG skins are drawn at build time by our own generator program
# (resources/generator); the same program copies the fonts and icons into
# the build tree and writes the C++ table. Nothing binary is kept in git.

set(CORVEX_FONT_DIR "/usr/share/fonts/truetype/open-sans" CACHE PATH
    "Folder holding OpenSans-Bold.ttf and OpenSans-Regular.ttf (Debian: fonts-open-sans)")

foreach(font OpenSans-Bold.ttf OpenSans-Regular.ttf)
    if(NOT EXISTS "${CORVEX_FONT_DIR}/${font}")
        message(FATAL_ERROR "${CORVEX_FONT_DIR}/${font} is missing: run scripts/install-deps.sh")
    endif()
endforeach()

juce_add_console_app(corvex_resource_generator PRODUCT_NAME "CorvexResourceGenerator")
file(GLOB CORVEX_GENERATOR_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/generator/*.cpp)
target_sources(corvex_resource_generator PRIVATE ${CORVEX_GENERATOR_SOURCES})
# The background is drawn around the panel's own table of positions
# (editor/CorvexPanelLayout.h).
target_include_directories(corvex_resource_generator PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(corvex_resource_generator PRIVATE
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
target_link_libraries(corvex_resource_generator PRIVATE
    juce::juce_core juce::juce_events juce::juce_graphics juce::juce_data_structures
    juce::juce_recommended_config_flags)
target_compile_options(corvex_resource_generator PRIVATE -Wall -Wextra)

file(GLOB CORVEX_ICON_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icons/*.svg)

set(CORVEX_RESOURCE_DIR ${CMAKE_BINARY_DIR}/resources)
# The table is split over a few files so the big arrays compile in parallel.
set(CORVEX_RESOURCE_SOURCES
    ${CORVEX_RESOURCE_DIR}/BinaryData.cpp
    ${CORVEX_RESOURCE_DIR}/BinaryData1.cpp
    ${CORVEX_RESOURCE_DIR}/BinaryData2.cpp
    ${CORVEX_RESOURCE_DIR}/BinaryData3.cpp
    ${CORVEX_RESOURCE_DIR}/BinaryData4.cpp)

add_custom_command(
    OUTPUT ${CORVEX_RESOURCE_DIR}/BinaryData.h ${CORVEX_RESOURCE_SOURCES}
    COMMAND corvex_resource_generator
        --icons ${CMAKE_SOURCE_DIR}/resources/icons
        --fonts ${CORVEX_FONT_DIR}
        --out ${CORVEX_RESOURCE_DIR}
    DEPENDS corvex_resource_generator ${CORVEX_ICON_FILES}
        ${CORVEX_FONT_DIR}/OpenSans-Bold.ttf ${CORVEX_FONT_DIR}/OpenSans-Regular.ttf
    COMMENT "Drawing the skins and writing the resource table"
    VERBATIM)

add_library(corvex_resources STATIC ${CORVEX_RESOURCE_SOURCES})
target_include_directories(corvex_resources PUBLIC ${CORVEX_RESOURCE_DIR})
