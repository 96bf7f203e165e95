# What the tools and tests use, for the Windows cross build: the header-only
# libraries and GoogleTest's sources from the build machine's Debian packages
# (nlohmann-json3-dev, libcli11-dev, libstb-dev, libgtest-dev).
set(KESTRIK_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${KESTRIK_CROSS_INCLUDE})
foreach(dir CLI nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: install the Debian package that has it")
  endif()
  if(NOT EXISTS ${KESTRIK_CROSS_INCLUDE}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${KESTRIK_CROSS_INCLUDE}/${dir} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${KESTRIK_CROSS_INCLUDE})
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${KESTRIK_CROSS_INCLUDE})

# stb is header-only there: its implementation is compiled into the tool.
add_library(kestrik_stb INTERFACE)
target_include_directories(kestrik_stb SYSTEM INTERFACE ${KESTRIK_CROSS_INCLUDE})
target_sources(kestrik_stb INTERFACE ${PROJECT_SOURCE_DIR}/cmake/StbImplementation.cpp)

if(KESTRIK_BUILD_TESTS)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
