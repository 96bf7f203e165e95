# kestrik_warnings: the warning set every target of ours builds with.
add_library(kestrik_warnings INTERFACE)
if(MSVC)
  target_compile_options(kestrik_warnings INTERFACE /W4 $<$<BOOL:${KESTRIK_WERROR}>:/WX>)
else()
  target_compile_options(kestrik_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${KESTRIK_WERROR}>:-Werror>)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Every field a lock guards is marked; the analysis checks each use.
    target_compile_options(kestrik_warnings INTERFACE -Wthread-safety
      $<$<BOOL:${KESTRIK_WERROR}>:-Werror=thread-safety>)
  endif()
endif()
