# Read by cpack before it packages: the Debian package's library dependencies are computed by
# dpkg-shlibdeps, which CPack finds with `file`; without either it would only warn.
if(CPACK_GENERATOR STREQUAL "DEB")
    foreach(tool file dpkg-shlibdeps)
        find_program(tool_path_${tool} ${tool})
        if(NOT tool_path_${tool})
            message(FATAL_ERROR "cpack: '${tool}' is missing, so the package's library "
                    "dependencies cannot be computed; install the Debian packages 'file' and "
                    "'dpkg-dev' (scripts/setup package does)")
        endif()
    endforeach()
endif()
