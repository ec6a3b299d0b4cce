# The CLAP C headers as shipped by Debian's dpf-source package.
find_path(CLAP_INCLUDE_DIR clap/entry.h
    HINTS /usr/share/dpf/distrho/src
    DOC "Folder holding clap/entry.h")
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(CLAP REQUIRED_VARS CLAP_INCLUDE_DIR)
if(CLAP_FOUND AND NOT TARGET clap::headers)
    add_library(clap::headers INTERFACE IMPORTED)
    set_target_properties(clap::headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CLAP_INCLUDE_DIR}")
endif()
