# Flags and helpers shared by every target of our own.
set(VEXA_WARNINGS -Wall -Wextra -Werror -Wimplicit-fallthrough -Wno-missing-field-initializers)

# vexa_target(<target>): our warning set; static runtime on Windows.
function(vexa_target t)
  target_compile_options(${t} PRIVATE ${VEXA_WARNINGS})
  if(WIN32)
    target_link_options(${t} PRIVATE -static -static-libgcc -static-libstdc++)
  endif()
endfunction()

# vexa_gtest(<name> SOURCES ... LIBS ... [ARGS ...] [LABELS ...])
# One GoogleTest executable. Natively every case is its own ctest entry;
# under Wine the whole executable is one entry, since each Wine start costs time.
function(vexa_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;ARGS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  vexa_target(${name})
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${A_LABELS}")
  else()
    gtest_discover_tests(${name} EXTRA_ARGS ${A_ARGS} PROPERTIES LABELS "native;${A_LABELS}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# vexa_app_manifest(<target> [DPI_AWARE]): the manifest every program of ours carries: the
# user's own rights (asInvoker, never virtualized), the Windows versions it knows, and UTF-8
# as its ANSI code page where the system honours that, as before where it does not.
# DPI_AWARE: the program draws its windows itself at each monitor's DPI (PerMonitorV2, with
# the per-monitor "true/pm" of Windows 8.1 as the fallback), so the system neither
# stretches them as bitmaps nor hands it coordinates of 96 DPI.
set(VEXA_MANIFEST_DPI_LINES [=[
      <dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>
      <dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>]=])
function(vexa_app_manifest t)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(A "DPI_AWARE" "" "" ${ARGN})
  if(A_DPI_AWARE)
    set(kind dpi-aware)
    set(VEXA_MANIFEST_DPI "\n${VEXA_MANIFEST_DPI_LINES}")
  else()
    set(kind plain)
    set(VEXA_MANIFEST_DPI "")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/manifest/${kind})
  set(VEXA_MANIFEST_FILE ${dir}/app.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/app.manifest ${VEXA_MANIFEST_FILE} @ONLY)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/app.rc ${dir}/app.rc @ONLY)
  target_sources(${t} PRIVATE ${dir}/app.rc)
  # windres does not see the manifest as a dependency of the script.
  set_property(SOURCE ${dir}/app.rc APPEND PROPERTY OBJECT_DEPENDS ${VEXA_MANIFEST_FILE})
endfunction()
