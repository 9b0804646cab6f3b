# Third-party pieces, all from Debian's packages. A cross build for Windows cannot use the
# host's include folder as a whole (its C library headers would shadow the target's), so there
# the header-only libraries are staged on their own and GoogleTest is built from its sources.

if(CMAKE_CROSSCOMPILING AND WIN32)
    set(staged ${CMAKE_BINARY_DIR}/host-headers)
    foreach(folder nlohmann CLI)
        file(COPY /usr/include/${folder} DESTINATION ${staged})
    endforeach()
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES ${staged})
    add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
    set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${staged})

    if(PARVEX_BUILD_TESTS)
        set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
        set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
        # Its build defines the GTest:: names that the native package has.
        add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
else()
    find_package(nlohmann_json 3 REQUIRED)
    find_package(CLI11 CONFIG REQUIRED)
    if(PARVEX_BUILD_TESTS)
        find_package(GTest REQUIRED)
    endif()
endif()
