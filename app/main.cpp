// wobblepark: the app's entry point.
#include <CLI/CLI.hpp>

#include "app/registration.h"
#include "platform/headless/headless.h"
#include "platform/runtime/log.h"
#include "platform/runtime/registry.h"

int main(int argc, char** argv) {
  CLI::App cli{"Wobble Park"};
  std::string scene = "Splash";
  double seconds = 5;
  bool headless = false;
  cli.add_option("--scene", scene, "Start on this scene");
  cli.add_flag("--headless", headless, "Run without a window");
  cli.add_option("--seconds", seconds, "With --headless: how long to run");
  CLI11_PARSE(cli, argc, argv);

  rt::Runtime runtime;
  RegisterSystemComponents(runtime.registry());
  runtime.LoadScene(scene);
  rt::HeadlessClock clock(runtime);
  clock.Seconds(seconds);
  return 0;
}
