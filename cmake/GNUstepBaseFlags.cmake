# GNUstep Base's flags as gnustep-config gives them, split the way a CMake target takes them:
# GNUSTEP_BASE_OPTIONS (the definitions and runtime switches of Objective-C compiles; the build
# type sets optimisation and debug information, and CMake writes the dependency files itself),
# GNUSTEP_BASE_INCLUDES (the include directories that exist) and GNUSTEP_BASE_LIBS (link flags and libraries).
# Used by the build and by the installed package's Objective-C component.
function(gnustep_base_flags gnustep_config)
  execute_process(COMMAND ${gnustep_config} --objc-flags OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${gnustep_config} --base-libs OUTPUT_VARIABLE libs OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  separate_arguments(libs UNIX_COMMAND "${libs}")
  set(options "")
  set(includes "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-I(.+)$")
      # gnustep-config also names directories that need not exist (a user's own GNUstep tree).
      if(NOT CMAKE_MATCH_1 STREQUAL "." AND IS_DIRECTORY "${CMAKE_MATCH_1}")
        list(APPEND includes "${CMAKE_MATCH_1}")
      endif()
    elseif(flag MATCHES "^-(D.+|fconstant-string-class=.+|fobjc-exceptions|fexceptions|fno-strict-aliasing|pthread)$")
      list(APPEND options "${flag}")
    endif()
  endforeach()
  set(GNUSTEP_BASE_OPTIONS "${options}" PARENT_SCOPE)
  set(GNUSTEP_BASE_INCLUDES "${includes}" PARENT_SCOPE)
  set(GNUSTEP_BASE_LIBS "${libs}" PARENT_SCOPE)
endfunction()
