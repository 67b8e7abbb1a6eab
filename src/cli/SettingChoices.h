#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/HeadlessWindow.h"
#include "settings/SettingsHandlers.h"

namespace morvex {

// The list entry that a value of the command line stands for.
inline const std::map<int, int> kFrameRateIndex = {{4, 0}, {5, 1}, {6, 2}, {8, 3}};
inline const std::map<int, int> kSlot1Index = {{0, 0}, {8, 1}, {16, 2}, {32, 3}};
inline const std::map<int, int> kSlot2Index = {{0, 0}, {32, 1}};
inline const std::map<int, int> kStrengthIndex = {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {9, 4}};

// An option that takes only the values a selection list offers.
inline CLI::Option* AddChoice(CLI::App& command, const std::string& name, int& value,
                              const std::map<int, int>& choices, const std::string& help) {
  std::vector<int> allowed;
  for (const auto& [choice, index] : choices) allowed.push_back(choice);
  return command.add_option(name, value, help)
      ->check(CLI::IsMember(allowed))
      ->capture_default_str();
}

// The frame rate and the memory slots, which `convert` and `check` both take.
struct RateAndMemoryChoices {
  int fps = 6;
  int slot1 = 0;
  int slot2 = 0;
  CLI::Option* fpsOption = nullptr;
  CLI::Option* slot1Option = nullptr;
  CLI::Option* slot2Option = nullptr;

  void AddTo(CLI::App& command) {
    fpsOption = AddChoice(command, "--fps", fps, kFrameRateIndex, "Frames per second");
    slot1Option = AddChoice(command, "--slot1", slot1, kSlot1Index, "Memory in slot S1, in kb");
    slot2Option = AddChoice(command, "--slot2", slot2, kSlot2Index, "Memory in slot S2, in kb");
  }

  // The options given, as a user's choices in the lists would be, in the window's order.
  void ApplyTo(SettingsHandlers& handlers) const {
    if (fpsOption->count() > 0) handlers.Select(SelectionList::Combo1, kFrameRateIndex.at(fps));
    if (slot1Option->count() > 0) handlers.Select(SelectionList::Combo2, kSlot1Index.at(slot1));
    if (slot2Option->count() > 0) handlers.Select(SelectionList::Combo3, kSlot2Index.at(slot2));
  }
};

// Message boxes become lines on standard output, a box's detail as a line of its own.
class ConsoleWindow : public HeadlessWindow {
 public:
  explicit ConsoleWindow(std::ostream& out) : out_(out) {}

 protected:
  void OnMessage(MessageKind, std::string_view title, std::string_view text) override {
    out_ << MessageLine(title, text) << '\n';
  }
  void OnDetail(std::string_view detail) override { out_ << detail << '\n'; }

 private:
  std::ostream& out_;
};

}  // namespace morvex
