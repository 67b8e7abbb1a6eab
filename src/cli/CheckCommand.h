#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "cli/SettingChoices.h"

namespace morvex {

struct CheckOptions {
  std::string folder;
  RateAndMemoryChoices rateAndMemory;
  bool repair = false;
};

// `check FOLDER [--fps N --slot1 N --slot2 N] [--repair]`: lists what a run would meet.
void AddCheckCommand(CLI::App& app, CheckOptions& options);
// 0 when a run would use every picture as it is, 1 otherwise.
int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err);

}  // namespace morvex
