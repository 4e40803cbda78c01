# The layers of the program: each folder below is one library (or, for a folder of programs, no
# library), and its sources may include the headers of, and its library links, only the folders
# named after it. The rows go from the bottom layer up, and a row may name only folders of
# earlier rows, so dependencies point one way and neither the core nor cli reaches the Qt
# layers.
#
# Every build checks each folder's #include lines against its row before compiling it
# (cmake/check_layer_includes.cmake): an include of a folder not named in the row, of a layer
# above, or of something outside the layers (tests/, bench/, fuzz/) fails the build, naming the
# file, the line and the rule. A new dependency is a deliberate edit of this table.
#
# folder           library             may use
set(MORVIK_LAYER_TABLE
    "base             morvik_base"
    "keys             morvik_keys         base"
    "settings         morvik_settings     base"
    "archiver/lh5     morvik_lh5          base"
    "archiver         morvik_archiver     base keys archiver/lh5"
    "files            morvik_files        base keys settings archiver"
    "cli              morvik_cli          base keys settings files"
    "res              morvik_resources    base files"
    "framework        morvik_framework    base res"
    "dialogs          morvik_dialogs      base keys settings files res framework"
    "shell            morvik_shell        base keys settings files res framework dialogs"
    "desktop          -                   framework"
    "screenshot_tool  -                   base settings files res framework dialogs shell")

set(MORVIK_LAYER_FOLDERS "")
foreach(row IN LISTS MORVIK_LAYER_TABLE)
    string(STRIP "${row}" row)
    string(REGEX REPLACE "[ ]+" ";" row "${row}")
    list(POP_FRONT row folder library)
    foreach(used IN LISTS row)
        if(NOT used IN_LIST MORVIK_LAYER_FOLDERS)
            message(FATAL_ERROR "cmake/Layers.cmake: ${folder} may use only folders of earlier "
                                "rows, and ${used} is not one of them")
        endif()
    endforeach()
    list(APPEND MORVIK_LAYER_FOLDERS ${folder})
    set(MORVIK_LAYER_LIBRARY_${folder} ${library})
    set(MORVIK_LAYER_USES_${folder} ${row})
    # What the folder reaches through the folders it uses, for naming the layers above one.
    set(reached ${row})
    foreach(used IN LISTS row)
        list(APPEND reached ${MORVIK_LAYER_REACHES_${used}})
    endforeach()
    list(REMOVE_DUPLICATES reached)
    set(MORVIK_LAYER_REACHES_${folder} ${reached})
endforeach()

set(MORVIK_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layer_includes.cmake)

# morvik_check_layer_includes(FOLDER) checks FOLDER's includes against its row before anything
# of the folder builds: the libraries and programs made from it depend on the check.
function(morvik_check_layer_includes folder)
    set(dir ${CMAKE_SOURCE_DIR}/${folder})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp)
    # A deeper folder with a row of its own is checked against that row.
    foreach(other IN LISTS MORVIK_LAYER_FOLDERS)
        string(FIND "${other}" "${folder}/" at)
        if(at EQUAL 0)
            list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${other}/")
        endif()
    endforeach()
    set(above "")
    foreach(other IN LISTS MORVIK_LAYER_FOLDERS)
        if(folder IN_LIST MORVIK_LAYER_REACHES_${other})
            list(APPEND above ${other})
        endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "${folder}" name)
    set(settings ${CMAKE_BINARY_DIR}/layer_checks/${name}.cmake)
    set(stamp ${CMAKE_BINARY_DIR}/layer_checks/${name}.checked)
    file(CONFIGURE OUTPUT ${settings} CONTENT
"set(FOLDER \"${folder}\")
set(USES \"${MORVIK_LAYER_USES_${folder}}\")
set(ABOVE \"${above}\")
set(LAYER_FOLDERS \"${MORVIK_LAYER_FOLDERS}\")
set(SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")
set(SOURCES \"${sources}\")
set(STAMP \"${stamp}\")
")
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -P ${MORVIK_LAYER_CHECK_SCRIPT}
        DEPENDS ${sources} ${settings} ${MORVIK_LAYER_CHECK_SCRIPT}
        COMMENT "Checking the includes of ${folder}/ against its layer"
        VERBATIM)
    add_custom_target(morvik_layer_check_${name} DEPENDS ${stamp})
    set(MORVIK_LAYER_CHECK_TARGET morvik_layer_check_${name} PARENT_SCOPE)
endfunction()

# morvik_layer_library(FOLDER) makes FOLDER's library, named in its row, linking the libraries
# of the folders its row names. The folder's CMakeLists.txt adds the sources and the outside
# libraries it needs.
function(morvik_layer_library folder)
    set(library ${MORVIK_LAYER_LIBRARY_${folder}})
    if(NOT library OR library STREQUAL "-")
        message(FATAL_ERROR "cmake/Layers.cmake has no library for ${folder}")
    endif()
    add_library(${library} STATIC)
    target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR}
                                                 ${CMAKE_BINARY_DIR}/generated)
    foreach(used IN LISTS MORVIK_LAYER_USES_${folder})
        if(NOT MORVIK_LAYER_LIBRARY_${used} STREQUAL "-")
            target_link_libraries(${library} PUBLIC ${MORVIK_LAYER_LIBRARY_${used}})
        endif()
    endforeach()
    morvik_check_layer_includes(${folder})
    add_dependencies(${library} ${MORVIK_LAYER_CHECK_TARGET})
    set(MORVIK_LAYER_CHECK_TARGET ${MORVIK_LAYER_CHECK_TARGET} PARENT_SCOPE)
endfunction()

# morvik_layer_program(FOLDER TARGET) links the program TARGET, made from a folder of programs,
# with the libraries of the folders its row names.
function(morvik_layer_program folder target)
    foreach(used IN LISTS MORVIK_LAYER_USES_${folder})
        if(NOT MORVIK_LAYER_LIBRARY_${used} STREQUAL "-")
            target_link_libraries(${target} PRIVATE ${MORVIK_LAYER_LIBRARY_${used}})
        endif()
    endforeach()
    morvik_check_layer_includes(${folder})
    add_dependencies(${target} ${MORVIK_LAYER_CHECK_TARGET})
endfunction()
