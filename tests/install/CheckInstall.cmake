# cmake -DBUILD_DIR=… -DPREFIX=… -DSOURCE_DIR=… -P CheckInstall.cmake
# Installs BUILD_DIR into the empty folder PREFIX and checks the installed files; fails on the first fault.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${output}")
endif()

function(expect_file path)
    if(NOT EXISTS "${PREFIX}/${path}" OR IS_DIRECTORY "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endfunction()

# The program, executable, and the very one that was built.
expect_file(bin/quillet)
execute_process(COMMAND "${PREFIX}/bin/quillet" --help RESULT_VARIABLE status OUTPUT_VARIABLE help
                ERROR_VARIABLE help)
if(NOT status EQUAL 0 OR NOT help MATCHES "generate")
    message(FATAL_ERROR "installed bin/quillet --help failed (${status}):\n${help}")
endif()

# Without arguments the installed program hands over to the installed window program, found from where
# quillet itself is: without a display, the window says so (rather than quillet saying it found none).
if(EXISTS "${BUILD_DIR}/quillet-window")
    expect_file(libexec/quillet/quillet-window)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                            --unset=QT_QPA_PLATFORM "${PREFIX}/bin/quillet"
                    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(status EQUAL 0 OR NOT said MATCHES "没有图形显示")
        message(FATAL_ERROR "installed bin/quillet did not start the window program (${status}):\n${said}")
    endif()
endif()

# The menu entry: one line each, as a desktop reads them.
expect_file(share/applications/quillet.desktop)
file(STRINGS "${PREFIX}/share/applications/quillet.desktop" entry ENCODING UTF-8)
list(GET entry 0 first)
if(NOT first STREQUAL "[Desktop Entry]")
    message(FATAL_ERROR "quillet.desktop does not begin with [Desktop Entry]: ${first}")
endif()
foreach(line "Type=Application" "Name=Quillet" "Exec=quillet" "Icon=quillet" "Terminal=false"
             "Categories=Development;Graphics;")
    list(FIND entry "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "quillet.desktop has no line ${line}")
    endif()
endforeach()
# The comment is Chinese: at least one character of the CJK block.
list(FILTER entry INCLUDE REGEX "^Comment=")
string(REGEX MATCH "[一-鿿]" chinese "${entry}")
if(NOT chinese)
    message(FATAL_ERROR "quillet.desktop has no Chinese Comment: ${entry}")
endif()

# The icon in the hicolor theme, as a PNG of the size its folder names.
file(GLOB icons RELATIVE "${PREFIX}" "${PREFIX}/share/icons/hicolor/*/apps/quillet.png")
if(NOT icons)
    message(FATAL_ERROR "no share/icons/hicolor/<size>/apps/quillet.png")
endif()
foreach(icon IN LISTS icons)
    file(READ "${PREFIX}/${icon}" head LIMIT 24 HEX)
    string(SUBSTRING "${head}" 0 16 magic)
    string(SUBSTRING "${head}" 32 8 width)
    string(SUBSTRING "${head}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT magic STREQUAL "89504e470d0a1a0a" OR NOT icon MATCHES "/${width}x${height}/")
        message(FATAL_ERROR "${icon} is not a ${width}x${height} PNG where its folder says")
    endif()
endforeach()

# The README, unchanged.
expect_file(share/doc/quillet/README.md)
file(SHA256 "${PREFIX}/share/doc/quillet/README.md" installed)
file(SHA256 "${SOURCE_DIR}/README.md" original)
if(NOT installed STREQUAL original)
    message(FATAL_ERROR "share/doc/quillet/README.md differs from the README")
endif()

file(REMOVE_RECURSE "${PREFIX}")
