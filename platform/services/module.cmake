# platform/services: the remote-configuration service (HTTP fetch with libcurl on a worker thread), the
# crash-report queue and the push-message hooks. Included by the root CMakeLists.txt.
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)

file(GLOB WP_SERVICES_SRC CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/services/*.cpp)
add_library(wp_services STATIC ${WP_SERVICES_SRC})
target_link_libraries(wp_services PUBLIC wp_runtime CURL::libcurl Threads::Threads PRIVATE wp_warnings)
set_target_properties(wp_services PROPERTIES UNITY_BUILD OFF)

# The tests run a local HTTP server (cpp-httplib; Debian's build is a shared library with TLS support).
if(WP_BUILD_TESTS)
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()

# wp_system and wp_tests are defined after this file is included: link them once the root file is done.
function(wp_services_link_consumers)
  if(TARGET wp_system)
    target_link_libraries(wp_system PUBLIC wp_services)
  endif()
  if(TARGET wp_tests AND TARGET PkgConfig::CPPHTTPLIB)
    target_link_libraries(wp_tests PRIVATE PkgConfig::CPPHTTPLIB)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL wp_services_link_consumers)
