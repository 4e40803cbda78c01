# Warnings are errors everywhere in the project's own code.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror)

if(MORVIK_SANITIZE)
    add_compile_options(-fsanitize=${MORVIK_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${MORVIK_SANITIZE})
endif()
