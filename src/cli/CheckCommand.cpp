#include "cli/CheckCommand.h"

#include "cli/SettingChoices.h"
#include "conversion/FolderCheck.h"
#include "conversion/PictureRepair.h"
#include "conversion/StartUp.h"
#include "platform/HeadlessWindow.h"
#include "settings/SettingsHandlers.h"

namespace morvex {

namespace {

void PrintReport(const FolderReport& report, const ProgramState& state, std::ostream& out,
                 bool& everyPictureUsed) {
  for (const std::string& line : DescribeFolder(report, state.Settings.PictureCapacity,
                                                state.FramesPerSecond(), everyPictureUsed))
    out << line << '\n';
}

}  // namespace

void AddCheckCommand(CLI::App& app, CheckOptions& options) {
  CLI::App* check = app.add_subcommand(
      "check", "List, without changing anything, what a conversion of FOLDER would meet");
  check->add_option("FOLDER", options.folder, "Folder holding the pictures")->required();
  options.rateAndMemory.AddTo(*check);
  check->add_flag("--repair", options.repair,
                  "Rewrite 156 x 32 one-bit bitmaps of another layout into the converter's "
                  "704-byte form, after a backup of the originals");
}

int RunCheck(const CheckOptions& options, std::ostream& out, std::ostream& err) {
  ProgramState state;
  ConsoleWindow window(out);
  StartUpProgramState(state, window);
  SettingsHandlers handlers(state.Settings, state.BankFileHeader, window);
  options.rateAndMemory.ApplyTo(handlers);

  RealFileSystem files;
  FolderReport report =
      InspectFolder(files, options.folder, state.PictureFiles, state.PictureReads);
  bool everyPictureUsed = false;
  PrintReport(report, state, out, everyPictureUsed);
  if (!options.repair) return everyPictureUsed ? 0 : 1;

  RepairResult repair;
  try {
    repair = RepairPictures(files, options.folder, report, state.PictureFiles);
  } catch (const FileOperationError& error) {
    err << "Error: Could not " << error.Operation() << ' ' << error.Path() << ": " << error.Reason()
        << ". " << error.Consequence() << '\n';
    return 1;
  }
  for (const std::string& line : repair.leftAlone) out << "Not repaired: " << line << '\n';
  if (repair.repaired.empty()) {
    out << "Nothing was repaired.\n";
    return everyPictureUsed ? 0 : 1;
  }
  out << "Backup: " << repair.backupFolder << '\n';
  for (const std::string& name : repair.repaired) out << "Repaired: " << name << '\n';
  out << "After the repair:\n";
  report = InspectFolder(files, options.folder, state.PictureFiles, state.PictureReads);
  PrintReport(report, state, out, everyPictureUsed);
  return everyPictureUsed ? 0 : 1;
}

}  // namespace morvex
