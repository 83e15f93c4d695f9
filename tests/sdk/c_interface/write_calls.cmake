# Turns the prototypes that `gcc -aux-info` listed for the C header into a C source that calls
# every function of the header with zero arguments (an unknown handle, null pointers, zeroed
# structs), and a table of those calls by name for c_interface_check.c.
#   cmake -DAUX_INFO=<file> -DHEADER=<quon_effects.h> -DOUT=<generated .c> -P write_calls.cmake
file(STRINGS "${AUX_INFO}" lines)
get_filename_component(header_name "${HEADER}" NAME)
set(calls "")
set(table "")
set(count 0)
foreach(line IN LISTS lines)
  # /* <path>/quon_effects.h:82:NC */ extern const char *quon_effects_get_version (void);
  if(NOT line MATCHES "/\\* [^ ]*${header_name}:[0-9]+:NC \\*/ extern .*[ *]([A-Za-z_][A-Za-z0-9_]*) \\((.*)\\);$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(params "${CMAKE_MATCH_2}")
  set(args "")
  if(NOT params STREQUAL "void")
    string(REPLACE "," ";" param_list "${params}")
    foreach(param IN LISTS param_list)
      string(STRIP "${param}" param)
      if(args)
        string(APPEND args ", ")
      endif()
      string(APPEND args "(${param}){0}")
    endforeach()
  endif()
  string(APPEND calls "static void call_${name}(void) { (void)${name}(${args}); }\n")
  string(APPEND table "    {\"${name}\", call_${name}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no function prototypes of ${header_name} in ${AUX_INFO}")
endif()
file(WRITE "${OUT}.tmp" "/* Generated from ${header_name} by write_calls.cmake. */\n#include \"quon_effects.h\"\n\n"
  "#include \"c_interface_calls.h\"\n\n${calls}\nconst struct c_interface_call c_interface_calls[] = {\n${table}};\n"
  "const int c_interface_call_count = ${count};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
