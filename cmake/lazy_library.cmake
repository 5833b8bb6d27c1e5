# ksr_lazy_library(TARGET PKG): TARGET calls the library of the pkg-config imported target
# PkgConfig::PKG through forwarders that open it on first use (model/lazy_library.h); it
# takes only its headers, and the library's SONAME as KSR_<PKG>_SONAME. The Debian package
# holding the library goes to the global property KSR_LAZY_PACKAGES: the program does not
# name it among the libraries it links, so the package's dependencies must.
function(ksr_lazy_library target pkg)
  set(lib "")
  foreach(candidate IN LISTS ${pkg}_LINK_LIBRARIES)
    if(candidate MATCHES "\\.so")
      set(lib ${candidate})
      break()
    endif()
  endforeach()
  if(NOT lib)
    message(FATAL_ERROR "${pkg}: no shared library among ${${pkg}_LINK_LIBRARIES}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${lib} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(NOT rc EQUAL 0 OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "${pkg}: cannot read the SONAME of ${lib}")
  endif()
  target_compile_definitions(${target} PRIVATE KSR_${pkg}_SONAME="${CMAKE_MATCH_1}")
  file(REAL_PATH ${lib} real)
  execute_process(COMMAND dpkg -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND owner MATCHES "^([^:]+):")
    set_property(GLOBAL APPEND PROPERTY KSR_LAZY_PACKAGES ${CMAKE_MATCH_1})
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${${pkg}_INCLUDE_DIRS})
endfunction()
