# norvane_resource_module(<target> FUNCTION <qualified C++ name> ENTRIES <TYPE=NAME=FILE>...)
#
# Links files into a static library as resources, with .incbin, so that even a
# 20 MB package costs no compile time. TYPE and NAME are numbers (2 for
# RT_BITMAP, 151) or texts ("BIN"). The library defines the C++ function
# `const norvane::platform::ResourceModule& <FUNCTION>()` returning the table.
function(norvane_resource_module target)
  cmake_parse_arguments(ARG "" "FUNCTION" "ENTRIES" ${ARGN})
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${target}_data.S")
  set(cpp "${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp")
  set(asm_text "/* Generated: resource data of ${target}. */\n.section .rodata\n")
  set(decls "")
  set(rows "")
  set(files "")
  set(i 0)
  foreach(entry IN LISTS ARG_ENTRIES)
    string(REPLACE "=" ";" parts "${entry}")
    list(LENGTH parts n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "resource entry '${entry}' is not TYPE=NAME=FILE")
    endif()
    list(GET parts 0 type)
    list(GET parts 1 name)
    list(GET parts 2 file)
    set(sym "norvane_res_${target}_${i}")
    string(APPEND asm_text ".balign 16\n.globl ${sym}_begin\n.globl ${sym}_end\n${sym}_begin:\n.incbin \"${file}\"\n${sym}_end:\n.byte 0\n")
    string(APPEND decls "extern \"C\" const unsigned char ${sym}_begin[];\nextern \"C\" const unsigned char ${sym}_end[];\n")
    if(type MATCHES "^[0-9]+$")
      set(type_cpp "${type}, nullptr")
    else()
      set(type_cpp "0, \"${type}\"")
    endif()
    if(name MATCHES "^[0-9]+$")
      set(name_cpp "${name}, nullptr")
    else()
      set(name_cpp "0, \"${name}\"")
    endif()
    string(APPEND rows "    {${type_cpp}, ${name_cpp}, ${sym}_begin, static_cast<std::size_t>(${sym}_end - ${sym}_begin)},\n")
    list(APPEND files "${file}")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND asm_text ".section .note.GNU-stack,\"\",@progbits\n")
  file(GENERATE OUTPUT "${asm}" CONTENT "${asm_text}")

  string(REPLACE "::" ";" fparts "${ARG_FUNCTION}")
  list(POP_BACK fparts fname)
  list(JOIN fparts "::" fns)
  file(GENERATE OUTPUT "${cpp}" CONTENT
"// Generated: resource table of ${target}.
#include <cstddef>
#include \"platform/res/resource.h\"
${decls}
namespace ${fns} {
const norvane::platform::ResourceModule& ${fname}() {
  static const norvane::platform::ResourceEntry kEntries[] = {
${rows}  };
  static const norvane::platform::ResourceModule kModule{kEntries, sizeof kEntries / sizeof kEntries[0]};
  return kModule;
}
}  // namespace ${fns}
")
  add_library(${target} STATIC "${asm}" "${cpp}")
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${files}")
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC norvane_platform_res)
endfunction()
