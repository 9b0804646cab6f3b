# The Windows test programs: the unit tests of every layer, less those that are POSIX by
# nature, plus their Windows counterparts from tests/windows/<layer>/.

set(PARVEX_POSIX_ONLY_TESTS
    # the Linux desktop-entry lookup of the registered browser, xdg-open, posix_spawn, signals
    unit/platform/RegisteredBrowserTest.cpp
    unit/platform/ShellOpenProcessTest.cpp
    unit/platform/ShellOpenTest.cpp
    unit/actions/DesktopBrowserTest.cpp
)

function(parvex_windows_test_sources layer sources)
    set(kept)
    foreach(source IN LISTS ${sources})
        file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${source})
        if(NOT relative IN_LIST PARVEX_POSIX_ONLY_TESTS)
            list(APPEND kept ${source})
        endif()
    endforeach()
    file(GLOB windows CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/windows/${layer}/*.cpp)
    set(${sources} ${kept} ${windows} PARENT_SCOPE)
endfunction()
