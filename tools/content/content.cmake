# Content generation (issue 4): pictures and clips made from Debian packages into <build>/content.
# Included by the root CMakeLists.txt. Defines the target `content` (part of ALL) and the tests
# `content_manifest` and `content_recipes`.
#
# The generator keeps its own up-to-date state (a hash per output file), so the target runs on
# every build and takes about a second when nothing changed.
#   -DWP_CONTENT_JOBS=N    parallel jobs (default: env WOBBLEPARK_CONTENT_JOBS, else all cores)
#   -DWP_CONTENT_LANGS=en,es   reduced set (default: env WOBBLEPARK_CONTENT_LANGS, else all eleven)
#   -DWP_BUILD_CONTENT=OFF     no target and no tests (a build that reuses another build's content)

option(WP_BUILD_CONTENT "Generate the content (pictures, voices, effects, music) in this build" ON)
if(WP_BUILD_CONTENT)

set(WP_CONTENT_PYTHON /usr/bin/python3 CACHE FILEPATH "Debian's Python 3, which python3-pil and python3-numpy install for")
set(WP_CONTENT_JOBS "" CACHE STRING "Jobs for content generation (empty: env WOBBLEPARK_CONTENT_JOBS or all cores)")
set(WP_CONTENT_LANGS "" CACHE STRING "Languages to generate, comma list (empty: env WOBBLEPARK_CONTENT_LANGS or all eleven)")

if(NOT EXISTS ${WP_CONTENT_PYTHON})
  message(WARNING "content: ${WP_CONTENT_PYTHON} not found; run scripts/install-deps.sh")
endif()

set(WP_CONTENT_TOOL_DIR ${CMAKE_CURRENT_LIST_DIR})
if(NOT DEFINED WP_CONTENT_DIR)
  set(WP_CONTENT_DIR ${CMAKE_BINARY_DIR}/content)
endif()

set(_wp_content_args --out ${WP_CONTENT_DIR} --assets ${CMAKE_SOURCE_DIR}/assets)
if(WP_CONTENT_JOBS)
  list(APPEND _wp_content_args -j ${WP_CONTENT_JOBS})
endif()
if(WP_CONTENT_LANGS)
  list(APPEND _wp_content_args --langs ${WP_CONTENT_LANGS})
endif()

add_custom_target(content ALL
  COMMAND ${WP_CONTENT_PYTHON} ${WP_CONTENT_TOOL_DIR}/generate.py ${_wp_content_args} --quiet
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Generating content (pictures, voices, effects, music) into ${WP_CONTENT_DIR}"
  USES_TERMINAL
  VERBATIM)

# Contact sheet of the generated pictures (not part of ALL): cmake --build build --target content_sheet
add_custom_target(content_sheet
  COMMAND ${WP_CONTENT_PYTHON} ${WP_CONTENT_TOOL_DIR}/contact_sheet.py --content ${WP_CONTENT_DIR}
          --assets ${CMAKE_SOURCE_DIR}/assets --out ${CMAKE_BINARY_DIR}/contact_sheet.png
  DEPENDS content
  VERBATIM)

if(NOT DEFINED WP_BUILD_TESTS OR WP_BUILD_TESTS)
  enable_testing()
  add_test(NAME content_manifest
    COMMAND ${WP_CONTENT_PYTHON} ${WP_CONTENT_TOOL_DIR}/check.py --content ${WP_CONTENT_DIR} --assets ${CMAKE_SOURCE_DIR}/assets)
  set_tests_properties(content_manifest PROPERTIES LABELS content TIMEOUT 300)
  add_test(NAME content_recipes
    COMMAND ${WP_CONTENT_PYTHON} -m unittest discover -s ${CMAKE_SOURCE_DIR}/tests/content -p "test_*.py" -v)
  set_tests_properties(content_recipes PROPERTIES LABELS content TIMEOUT 300)
endif()
endif()
