// wp_monkey: random play over the whole app on the headless backend (see monkey.h). Exit status 0 when every
// check held, 1 when one failed (the failure and the command that replays it are printed), 2 on bad arguments.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <random>

#include "tests/monkey/monkey.h"

int main(int argc, char** argv) {
  monkey::Options o;
  // Set before the options are bound, so --seed replaces it and a run without the option gets a
  // seed from the clock. The remainder keeps it at ten digits or fewer, short enough to retype.
  o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) % 1000000007ull;
  std::string dataDir;
  CLI::App cli{"wp_monkey: seeded random play over every scene of the app, headless"};
  cli.add_option("--seed", o.seed, "Seed of the event stream (default: from the clock; printed)");
  cli.add_option("--events", o.events, "Number of events to play")->capture_default_str();
  cli.add_option("--data-dir", dataDir, "Keep the store here (default: a temporary folder, removed afterwards)");
  cli.add_option("--start-scene", o.startScene, "First scene")->capture_default_str();
  cli.add_option("--max-frame-ms", o.maxFrameMs, "Most CPU time one frame may take")->capture_default_str();
  cli.add_option("--scene-every", o.sceneChangeEvery, "Mean events between direct scene loads (0: none)")
      ->capture_default_str();
  cli.add_option("--relaunch-every", o.relaunchEvery, "Mean events between cold restarts (0: none)")
      ->capture_default_str();
  cli.add_option("--idle-scale", o.idleScale, "Scale of the idle frames between events at a child's pace")
      ->capture_default_str();
  cli.add_option("--report-every", o.reportEvery, "Print a progress line every this many events (0: none)");
  std::string trace;
  cli.add_option("--trace", trace, "Append one line per event to this file (to compare two runs)");
  // Returns from main right here on --help or a bad argument, so nothing below runs with half-read
  // options.
  CLI11_PARSE(cli, argc, argv);
  // Copied only now because parsing fills the plain strings. Left empty, they make Run use a
  // temporary folder and write no trace.
  o.dataDir = dataDir;
  o.traceFile = trace;

  std::printf("wp_monkey: seed %llu, %lld events (replay: %s)\n", static_cast<unsigned long long>(o.seed),
              static_cast<long long>(o.events), monkey::ReplayCommand(o, o.events).c_str());
  // Output to a pipe or file is buffered, and a crash would lose the seed needed for the replay.
  std::fflush(stdout);
  monkey::Result r = monkey::Run(o);
  std::fputs(monkey::Summary(o, r).c_str(), stdout);
  // A failed check is an ordinary result by now, already printed in the summary, and only sets the
  // exit status.
  return r.ok ? 0 : 1;
}
