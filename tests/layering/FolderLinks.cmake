# Writes the links between the project's folders, as target_link_libraries declared them, for the test
# of README.md's diagram (ReadmeDiagram.cmake). Called once every target is declared, at the end of the
# top-level CMakeLists.txt. Each line of the file is one of
#   folder <folder>                          a folder with a target of its own, in the order it is added
#   link <from>|<to>|<target> → <target>    a target of one folder links a target of another
#   unread <target>|<item>                  a link item this reading cannot resolve to a target
# Tests, benchmarks and fuzz targets are not the program's folders and are left out.

# The folder of a directory or target, relative to the source tree; empty for the top and for the folders
# left out.
function(quillet_project_folder dir result)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
    if(folder STREQUAL "" OR folder MATCHES "^(tests|bench|fuzz)(/|$)")
        set(folder "")
    endif()
    set(${result} "${folder}" PARENT_SCOPE)
endfunction()

# Appends dir and every directory under it, each before its own subdirectories, in the order added.
function(quillet_collect_directories dir result)
    set(dirs ${${result}} ${dir})
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        quillet_collect_directories(${sub} dirs)
    endforeach()
    set(${result} ${dirs} PARENT_SCOPE)
endfunction()

function(quillet_write_folder_links output)
    set(records "")
    set(dirs "")
    quillet_collect_directories(${CMAKE_SOURCE_DIR} dirs)
    foreach(dir IN LISTS dirs)
        quillet_project_folder(${dir} folder)
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        if(folder STREQUAL "" OR NOT targets)
            continue()
        endif()
        list(APPEND records "folder ${folder}")
        foreach(target IN LISTS targets)
            get_property(direct TARGET ${target} PROPERTY LINK_LIBRARIES)
            get_property(usage TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES)
            foreach(item IN LISTS direct usage)
                # A static library passes its private links on as $<LINK_ONLY:…>.
                if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
                    set(item "${CMAKE_MATCH_1}")
                endif()
                if(item MATCHES "\\$<")
                    list(APPEND records "unread ${target}|${item}")
                    continue()
                endif()
                if(NOT TARGET "${item}")
                    continue()
                endif()
                get_property(imported TARGET ${item} PROPERTY IMPORTED)
                get_property(aliased TARGET ${item} PROPERTY ALIASED_TARGET)
                if(imported)
                    continue()
                endif()
                if(aliased)
                    set(item ${aliased})
                endif()
                get_property(item_dir TARGET ${item} PROPERTY SOURCE_DIR)
                quillet_project_folder(${item_dir} to)
                if(NOT to STREQUAL "" AND NOT to STREQUAL folder)
                    list(APPEND records "link ${folder}|${to}|${target} → ${item}")
                endif()
            endforeach()
        endforeach()
    endforeach()
    # A static library's public links are both its own and its users'.
    list(REMOVE_DUPLICATES records)
    list(JOIN records "\n" text)
    file(WRITE ${output} "${text}\n")
endfunction()
