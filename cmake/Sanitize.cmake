# TESSALY_SANITIZE: every target of the project built and linked with AddressSanitizer and
# UndefinedBehaviorSanitizer; undefined behaviour stops the program at the first report.
option(TESSALY_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(TESSALY_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})

    # The runtime the executables load: a library preloaded into one of them must come after it.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
        OUTPUT_VARIABLE TESSALY_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${TESSALY_ASAN_RUNTIME}" OR NOT EXISTS "${TESSALY_ASAN_RUNTIME}")
        message(FATAL_ERROR "TESSALY_SANITIZE: ${CMAKE_CXX_COMPILER} does not name its "
                            "AddressSanitizer runtime (got '${TESSALY_ASAN_RUNTIME}')")
    endif()
endif()
