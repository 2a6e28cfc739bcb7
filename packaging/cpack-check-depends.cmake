# Run by cpack after it made the package: its Depends must name the Qt and PulseAudio
# libraries the game links, or the package would install without them.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    if(NOT package MATCHES "\\.deb$")
        continue()
    endif()
    execute_process(COMMAND dpkg-deb --field ${package} Depends
                    OUTPUT_VARIABLE depends RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "cpack: cannot read the Depends of ${package}")
    endif()
    foreach(library libqt6core6 libqt6gui6 libqt6widgets6 libpulse0)
        if(NOT depends MATCHES "(^|[ ,])${library}([ (,]|$)")
            message(FATAL_ERROR "cpack: ${package} does not depend on ${library}; Depends: ${depends}")
        endif()
    endforeach()
endforeach()
