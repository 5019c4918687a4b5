# Compile options shared by every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow)

# The builds that CI runs (the default, asan and tsan presets) turn warnings
# into errors, so that none slips in.
option(NORVANE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
if(NORVANE_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

if(NORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(NORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NORVANE_SANITIZE STREQUAL "fuzzer")
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT NORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "NORVANE_SANITIZE must be empty, address, thread or fuzzer, not '${NORVANE_SANITIZE}'")
endif()

# GCC collects its garbage as soon as its heap grows by a third; with room
# to grow (half a gigabyte a compile) it spends about 15 % less time on a
# test's translation unit, and the build's result is the same.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-expand=200 --param=ggc-min-heapsize=524288)
endif()

# Everything the user sees is Shift_JIS inside the system: narrow literals are
# compiled into code page 932. Protocol literals are ASCII and unchanged by it.
# clang knows no execution character set but UTF-8; its builds (the fuzz
# targets) keep UTF-8 literals, which only changes texts shown to the user.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(NORVANE_CP932_LITERALS ON)
else()
  set(NORVANE_CP932_LITERALS OFF)
endif()

# A target of the project. Its own sources include by paths from the source
# root ("platform/win/win.h"), so the root is on its include path, but only
# privately: what a target may use of other folders comes from the libraries
# it links, never from an include path it hands on. The generated settings
# headers (norvane/settings.h) are public, since every layer may read them.
function(norvane_system_target target)
  if(NORVANE_CP932_LITERALS)
    target_compile_options(${target} PRIVATE -fexec-charset=CP932)
  endif()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_include_directories(${target} PUBLIC ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC Threads::Threads)
endfunction()

# libstdc++'s <chrono> holds a literal ("\u00b5s") that code page 932 cannot
# encode, so a translation unit that includes it cannot be compiled into
# Shift_JIS. Such files (the clock, a few tests) hold no user-visible text and
# are compiled with UTF-8 literals; list them here. A header precompiled for
# code page 932 does not fit them, so they parse GoogleTest's headers anew.
function(norvane_utf8_sources)
  set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS -fexec-charset=UTF-8)
  set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTY SKIP_PRECOMPILE_HEADERS ON)
endfunction()
