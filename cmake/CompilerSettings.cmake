# Warnings are errors everywhere in the project's own code.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror)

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
