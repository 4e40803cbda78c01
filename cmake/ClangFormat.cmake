# `cmake --build build --target format` rewrites the sources with the committed .clang-format;
# `format-check` fails when a file would change.
find_program(CLANG_FORMAT_EXE NAMES clang-format clang-format-14)
if(CLANG_FORMAT_EXE)
    file(GLOB_RECURSE MORVIK_FORMAT_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/keys/*.[ch]pp ${CMAKE_SOURCE_DIR}/keys/*.h
         ${CMAKE_SOURCE_DIR}/files/*.[ch]pp ${CMAKE_SOURCE_DIR}/files/*.h
         ${CMAKE_SOURCE_DIR}/settings/*.[ch]pp ${CMAKE_SOURCE_DIR}/settings/*.h
         ${CMAKE_SOURCE_DIR}/archiver/*.[ch]pp ${CMAKE_SOURCE_DIR}/archiver/*.h
         ${CMAKE_SOURCE_DIR}/cli/*.[ch]pp ${CMAKE_SOURCE_DIR}/cli/*.h
         ${CMAKE_SOURCE_DIR}/shell/*.[ch]pp ${CMAKE_SOURCE_DIR}/shell/*.h
         ${CMAKE_SOURCE_DIR}/dialogs/*.[ch]pp ${CMAKE_SOURCE_DIR}/dialogs/*.h
         ${CMAKE_SOURCE_DIR}/framework/*.[ch]pp ${CMAKE_SOURCE_DIR}/framework/*.h
         ${CMAKE_SOURCE_DIR}/res/*.[ch]pp ${CMAKE_SOURCE_DIR}/res/*.h
         ${CMAKE_SOURCE_DIR}/tests/*.[ch]pp ${CMAKE_SOURCE_DIR}/tests/*.h
         ${CMAKE_SOURCE_DIR}/bench/*.[ch]pp ${CMAKE_SOURCE_DIR}/bench/*.h
         ${CMAKE_SOURCE_DIR}/fuzz/*.[ch]pp ${CMAKE_SOURCE_DIR}/fuzz/*.h)
    add_custom_target(format COMMAND ${CLANG_FORMAT_EXE} -i ${MORVIK_FORMAT_SOURCES}
                      COMMENT "Formatting sources")
    add_custom_target(format-check
                      COMMAND ${CLANG_FORMAT_EXE} --dry-run --Werror ${MORVIK_FORMAT_SOURCES}
                      COMMENT "Checking source formatting")
endif()
