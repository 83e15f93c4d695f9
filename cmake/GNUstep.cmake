# The Objective-C interface is built on GNUstep Base with GCC's Objective-C runtime, only where
# GNUstep is installed (scripts/install-deps.sh installs it). LUMO_OBJC: AUTO builds it when
# GNUstep is found, ON fails without it, OFF leaves it out. Sets LUMO_HAVE_OBJC and, when true,
# the interface target GNUstep::Base with GNUstep's compile flags and libraries.
set(LUMO_OBJC "AUTO" CACHE STRING "Build the Objective-C interface: AUTO, ON or OFF")
set_property(CACHE LUMO_OBJC PROPERTY STRINGS AUTO ON OFF)
set(LUMO_HAVE_OBJC OFF)
include(${CMAKE_CURRENT_LIST_DIR}/GNUstepBaseFlags.cmake)

function(lumo_objc_unavailable why)
  if(LUMO_OBJC STREQUAL "ON")
    message(FATAL_ERROR "Objective-C interface requested (LUMO_OBJC=ON) but ${why}: run scripts/install-deps.sh")
  endif()
  message(STATUS "Objective-C interface not built: ${why}")
endfunction()

if(NOT LUMO_OBJC STREQUAL "OFF")
  find_program(GNUSTEP_CONFIG gnustep-config)
  if(NOT GNUSTEP_CONFIG)
    lumo_objc_unavailable("gnustep-config was not found (libgnustep-base-dev, gnustep-make)")
  else()
    # Objective-C++ goes through the C++ compiler, which then needs its Objective-C front end
    # (gobjc++ for GCC).
    if(NOT CMAKE_OBJCXX_COMPILER)
      set(CMAKE_OBJCXX_COMPILER "${CMAKE_CXX_COMPILER}")
    endif()
    include(CheckLanguage)
    check_language(OBJCXX)
    if(NOT CMAKE_OBJCXX_COMPILER)
      lumo_objc_unavailable("${CMAKE_CXX_COMPILER} compiles no Objective-C++ (gobjc++)")
    else()
      set(LUMO_HAVE_OBJC ON)
    endif()
  endif()
endif()

if(LUMO_HAVE_OBJC)
  enable_language(OBJCXX)
  set(CMAKE_OBJCXX_STANDARD 17)
  set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
  gnustep_base_flags(${GNUSTEP_CONFIG})
  add_library(gnustep_base INTERFACE)
  add_library(GNUstep::Base ALIAS gnustep_base)
  # GNUstep's own headers warn under -Wall (they are not ours to change): system headers here.
  target_include_directories(gnustep_base SYSTEM INTERFACE ${GNUSTEP_BASE_INCLUDES})
  target_compile_options(gnustep_base INTERFACE $<$<COMPILE_LANGUAGE:OBJCXX>:${GNUSTEP_BASE_OPTIONS}>)
  target_link_libraries(gnustep_base INTERFACE ${GNUSTEP_BASE_LIBS})
  message(STATUS "Objective-C interface built with GNUstep Base (${GNUSTEP_CONFIG})")
endif()
