# Warnings are errors in the project's own builds: scripts/build.sh (and so scripts/test.sh
# and CI) and scripts/fuzz.sh turn MORVIK_WERROR on. A packager's plain `cmake` build leaves it
# off, so that a newer compiler's new warnings do not stop a release from building.
option(MORVIK_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)
if(MORVIK_WERROR)
    add_compile_options(-Werror)
endif()

# GCC 12 reports std::string concatenation inside libstdc++ as overlapping memcpy at -O2/-O3
# (GCC bug 105651), a false positive that fires on ordinary `a + "b"` code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

if(MORVIK_SANITIZE)
    add_compile_options(-fsanitize=${MORVIK_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${MORVIK_SANITIZE})
endif()

# Hardening, as Debian builds its packages: position-independent executables, checked buffer
# functions and a read-only relocation table resolved at start. The checked functions need
# optimisation and get in the sanitizers' and fuzzers' way, so those builds go without them.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT MORVIK_SANITIZE AND NOT MORVIK_FUZZ)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE>
                        $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
