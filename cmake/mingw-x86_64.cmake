# The same sources for 64-bit Windows: what the tests run where the kernel cannot
# execute 32-bit code (and so 32-bit Wine cannot start).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VEXA_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
