# parvex_add_version_resource(TARGET DESCRIPTION): on Windows, gives the program a version
# resource (the version, product and description that Explorer's file properties show), from
# project(VERSION). Elsewhere it does nothing.
function(parvex_add_version_resource target description)
    if(NOT WIN32)
        return()
    endif()
    set(PARVEX_RC_NAME ${target})
    set(PARVEX_RC_FILE_NAME ${target}.exe)
    set(PARVEX_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}-version.rc)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/VersionInfo.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
endfunction()
