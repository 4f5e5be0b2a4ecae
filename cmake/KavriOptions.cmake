# Compile options shared by every target of the project. The installed package carries the
# sanitizer options (a host must link the sanitizer runtime of a sanitized build), not our warnings.
add_library(kavri_options INTERFACE)
target_compile_options(kavri_options INTERFACE "$<BUILD_INTERFACE:-Wall;-Wextra;-Wpedantic>")
if(KAVRI_WERROR)
  target_compile_options(kavri_options INTERFACE $<BUILD_INTERFACE:-Werror>)
endif()
# Under a sanitizer the framework is built with -O1, and the targets whose property
# KAVRI_UNOPTIMISED is true (the test programs, the benchmarks) without optimisation: optimising the
# tests' own code doubles their compile time and buys little, the pixels and protocols they drive
# run in the framework. A target property rather than per-source options, so that the sources
# still join the target's unity build.
set(kavri_sanitizer_optimisation -O$<IF:$<BOOL:$<TARGET_PROPERTY:KAVRI_UNOPTIMISED>>,0,1>)
if(KAVRI_SANITIZE)
  # -O1 keeps the sanitizer build's image-heavy tests fast without hiding what the sanitizers find.
  # GCC's uninitialised-use analysis gives false alarms in library headers under ASan.
  target_compile_options(kavri_options INTERFACE ${kavri_sanitizer_optimisation} -Wno-maybe-uninitialized
                                                 -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
  target_link_options(kavri_options INTERFACE -fsanitize=address,undefined)
endif()
if(KAVRI_SANITIZE_THREAD)
  if(KAVRI_SANITIZE)
    message(FATAL_ERROR "The thread sanitizer cannot be combined with the address sanitizer")
  endif()
  target_compile_options(kavri_options INTERFACE ${kavri_sanitizer_optimisation} -Wno-maybe-uninitialized
                                                 -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(kavri_options INTERFACE -fsanitize=thread)
endif()
if(KAVRI_FUZZ)
  target_compile_options(kavri_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(kavri_options INTERFACE -fsanitize=address,undefined)
endif()
target_link_libraries(kavri_options INTERFACE Threads::Threads)

# LLVM's linker where it is installed (scripts/bootstrap installs it): it links a sanitized test
# program in half the time of the default linker. The installed package does not carry it.
find_program(KAVRI_LLD ld.lld)
if(KAVRI_LLD AND NOT KAVRI_FUZZ)
  target_link_options(kavri_options INTERFACE $<BUILD_INTERFACE:-fuse-ld=lld>)
endif()

# kavri_include_root(NAME BASE DIR ENTRIES PATH...): an interface target NAME whose one include
# folder, made in the build tree at configure time, holds symbolic links to the given paths below
# DIR and nothing else. A library sees only the headers its roots hold, so an include of a header
# it must not use fails to build while every include keeps its usual spelling.
function(kavri_include_root name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BASE" "ENTRIES")
  set(root ${CMAKE_BINARY_DIR}/include_roots/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(entry IN LISTS arg_ENTRIES)
    cmake_path(GET entry PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${arg_BASE}/${entry} ${root}/${entry} SYMBOLIC)
  endforeach()
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${root}>)
endfunction()

# The platform layer's headers, spelled "platform/...": a root that holds platform/ alone.
kavri_include_root(kavri_platform_headers BASE ${PROJECT_SOURCE_DIR} ENTRIES platform)
target_include_directories(kavri_platform_headers INTERFACE $<INSTALL_INTERFACE:include>)

# Everything private to the framework (the repository root, src/ and the public headers), for
# what is not the framework: tests, tools, benchmarks, examples and fuzz targets.
add_library(kavri_private_headers INTERFACE)
target_include_directories(kavri_private_headers INTERFACE
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/include)

# kavri_uses_asio(SOURCE...): sources that include Boost.Asio. Its handlers run inside
# std::atomic_thread_fence blocks, which the thread sanitizer does not model and GCC warns about
# under -fsanitize=thread; the sanitizer still sees the ordering that Asio's own mutexes give.
# Optimising Beast's and Asio's templates under a sanitizer costs minutes per file (the
# WebSocket connection alone took five on one core) and buys nothing: these files move bytes
# between sockets and zlib, so the sanitizer builds compile them without optimisation.
function(kavri_uses_asio)
  if(KAVRI_SANITIZE_THREAD)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -Wno-tsan)
  endif()
  if(KAVRI_SANITIZE OR KAVRI_SANITIZE_THREAD)
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -O0)
  endif()
endfunction()

# kavri_add_library(NAME DIR [EXCLUDING SUBDIR] [DEPS ...]): a static library of every .cpp
# below DIR, except those below SUBDIR (relative to DIR).
function(kavri_add_library name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "EXCLUDING" "")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(arg_EXCLUDING)
    cmake_path(ABSOLUTE_PATH arg_EXCLUDING BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} NORMALIZE
               OUTPUT_VARIABLE excluded)
    list(FILTER sources EXCLUDE REGEX "^${excluded}/")
  endif()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC kavri_options ${arg_UNPARSED_ARGUMENTS})
endfunction()
