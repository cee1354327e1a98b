# libFuzzer targets, built by clang with -DWP_FUZZ=ON (scripts/fuzz.sh). Each fuzz/fuzz_<name>.cpp becomes a
# target fuzz_<name> with its seed corpus in fuzz/corpus/<name>/.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "WP_FUZZ needs clang (CXX=clang++)")
endif()
file(GLOB WP_FUZZ_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/fuzz_*.cpp)
foreach(src ${WP_FUZZ_SRC})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  target_link_libraries(${name} PRIVATE wp_system wp_headless)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endforeach()
