# platform/sdl: the SDL2 backend (window, renderer, text, mixer, events, screenshots). Included by the root
# CMakeLists.txt; the app, the tests and the benchmarks link wp_sdl when it exists.
find_package(SDL2 REQUIRED)
find_package(SDL2_image REQUIRED)  # no version: Debian's version file for SDL2_image is broken
find_package(SDL2_mixer REQUIRED)
find_package(SDL2_ttf REQUIRED)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)

file(GLOB WP_SDL_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sdl/*.cpp)
add_library(wp_sdl STATIC ${WP_SDL_SRC})
target_link_libraries(wp_sdl
  PUBLIC wp_runtime
  PRIVATE SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer SDL2_ttf::SDL2_ttf PkgConfig::FRIBIDI wp_warnings)
# Tests and benchmarks drive SDL directly (dummy drivers, software renderer).
target_include_directories(wp_sdl INTERFACE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
set_target_properties(wp_sdl PROPERTIES UNITY_BUILD OFF)

# wp_tests and wp_bench are defined after this file is included: give them SDL once the root file is done.
function(wp_sdl_link_consumers)
  foreach(t wp_tests wp_bench wobblepark)
    if(TARGET ${t})
      target_link_libraries(${t} PRIVATE SDL2::SDL2 SDL2_image::SDL2_image SDL2_mixer::SDL2_mixer)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wp_sdl_link_consumers)

# The app's script player (app/script.cpp) is part of the app and of the tests.
function(wp_sdl_add_script_player)
  foreach(t wobblepark wp_tests)
    if(TARGET ${t})
      target_sources(${t} PRIVATE ${CMAKE_SOURCE_DIR}/app/script.cpp)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wp_sdl_add_script_player)
