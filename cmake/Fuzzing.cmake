# The fuzz targets (-DMORVIK_FUZZ=ON): everything is built with libFuzzer's coverage
# instrumentation and with AddressSanitizer and UndefinedBehaviorSanitizer, so that the core's
# code is what the fuzzer explores and any memory error or undefined behaviour is a finding.
option(MORVIK_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

if(MORVIK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MORVIK_FUZZ needs clang and its runtime (libclang-rt-14-dev): "
                            "configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
