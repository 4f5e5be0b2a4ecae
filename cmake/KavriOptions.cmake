# Compile options shared by every target of the project.
add_library(kavri_options INTERFACE)
target_compile_options(kavri_options INTERFACE -Wall -Wextra -Wpedantic)
if(KAVRI_WERROR)
  target_compile_options(kavri_options INTERFACE -Werror)
endif()
if(KAVRI_SANITIZE)
  # -O1 keeps the sanitizer build's image-heavy tests fast without hiding what the sanitizers find.
  # GCC's uninitialised-use analysis gives false alarms in library headers under ASan.
  target_compile_options(kavri_options INTERFACE -O1 -Wno-maybe-uninitialized -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
  target_link_options(kavri_options INTERFACE -fsanitize=address,undefined)
endif()
if(KAVRI_FUZZ)
  target_compile_options(kavri_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined)
  target_link_options(kavri_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(kavri_options INTERFACE
  ${PROJECT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/src
  ${PROJECT_SOURCE_DIR}/include)
target_link_libraries(kavri_options INTERFACE Threads::Threads)

# kavri_add_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR.
function(kavri_add_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC kavri_options ${ARGN})
endfunction()
