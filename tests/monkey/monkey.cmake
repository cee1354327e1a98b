# wp_monkey: the random-play tester (tests/monkey/monkey.h). Its engine (monkey.cpp) is also part of wp_tests,
# whose tests prove that each of its checks catches what it is meant to catch.
#
# The CTest run "monkey_short" fits about two minutes: 50,000 events at a child's pace in an optimised build;
# under the sanitizers (a Debug build, some 20 times slower a frame) 8,000 events with a fifth of the idle frames.
# scripts/monkey.sh runs the long version on demand.
# -DWP_MONKEY_EVENTS=N and -DWP_MONKEY_IDLE_SCALE=X change them.
if(NOT DEFINED WP_MONKEY_EVENTS)
  if(WP_SANITIZE)
    set(WP_MONKEY_EVENTS 8000)
  else()
    set(WP_MONKEY_EVENTS 50000)
  endif()
endif()
if(NOT DEFINED WP_MONKEY_IDLE_SCALE)
  if(WP_SANITIZE)
    set(WP_MONKEY_IDLE_SCALE 0.2)
  else()
    set(WP_MONKEY_IDLE_SCALE 1)
  endif()
endif()
add_executable(wp_monkey ${CMAKE_SOURCE_DIR}/tests/monkey/monkey_main.cpp ${CMAKE_SOURCE_DIR}/tests/monkey/monkey.cpp)
target_link_libraries(wp_monkey PRIVATE wp_system wp_headless GTest::gtest wp_warnings)
add_test(NAME monkey_short COMMAND wp_monkey --seed 20261223 --events ${WP_MONKEY_EVENTS}
                                   --idle-scale ${WP_MONKEY_IDLE_SCALE})
set_tests_properties(monkey_short PROPERTIES TIMEOUT 900
  ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
