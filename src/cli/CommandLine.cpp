#include "cli/CommandLine.h"

#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <new>
#include <ostream>
#include <string>

#include "cli/CheckCommand.h"
#include "cli/SendCommand.h"
#include "cli/SettingChoices.h"
#include "cli/TapeCommand.h"
#include "conversion/ConversionRun.h"
#include "conversion/StartUp.h"
#include "conversion/VideoName.h"
#include "import/FilmImport.h"
#include "pc1600/VideoPlayback.h"
#include "platform/HeadlessWindow.h"
#include "platform/OutOfMemory.h"
#include "preview/GifWriter.h"
#include "settings/SettingsHandlers.h"

namespace morvex {

namespace {

constexpr const char* kVersion = "morvex1600-cli 1.157";

// The decimal separator of the user's locale, without switching the program's own locale.
std::string UserDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return ".";
  std::string separator = nl_langinfo_l(RADIXCHAR, user);
  freelocale(user);
  return separator.empty() ? "." : separator;
}

struct ConvertOptions {
  std::string folder;
  std::string name;
  RateAndMemoryChoices rateAndMemory;
  bool compress = true;
  int strength = 7;
  bool player = false;
  bool startProgram = false;
  CLI::Option* strengthOption = nullptr;
};

void AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  CLI::App* convert =
      app.add_subcommand("convert", "Convert the pictures B001.bmp, B002.bmp, ... of FOLDER");
  convert->add_option("FOLDER", options.folder, "Folder holding the pictures")->required();
  convert->add_option("--name", options.name, "Video name (up to 7 characters are used)");
  options.rateAndMemory.AddTo(*convert);
  convert->add_flag("--compress,!--no-compress", options.compress,
                    "Merge nearly identical pictures (on by default)");
  options.strengthOption = AddChoice(*convert, "--strength", options.strength, kStrengthIndex,
                                     "Compression strength in percent");
  convert->add_flag("--player", options.player, "Also write VPLAYER.BIN");
  convert->add_flag("--start-program", options.startProgram, "Also write the BASIC start program");
}

// Applies the options as a user's choices in the lists would be, in the window's order.
void ApplyChoices(const ConvertOptions& options, SettingsHandlers& handlers) {
  options.rateAndMemory.ApplyTo(handlers);
  if (options.strengthOption->count() > 0)
    handlers.Select(SelectionList::ComboVKompST, kStrengthIndex.at(options.strength));
}

int RunConvert(const ConvertOptions& options, std::ostream& out) {
  ProgramState state;
  ConsoleWindow window(out);
  StartUpProgramState(state, window);
  SettingsHandlers handlers(state.Settings, state.BankFileHeader, window);
  ApplyChoices(options, handlers);
  state.PictureFolder = options.folder;
  window.videoName = options.name;
  window.SetChecked(CheckBox::CheckVKomp, options.compress);
  window.SetChecked(CheckBox::CheckvPlay, options.player);
  window.SetChecked(CheckBox::CheckStartBas, options.startProgram);
  window.decimalSeparator = UserDecimalSeparator();
  RealFileSystem files;
  RunOutcome outcome = Eingabe_Click(state, window, files);
  if (!state.BackupFolder.empty()) out << "Backup: " << state.BackupFolder << '\n';
  return outcome == RunOutcome::Ready ? 0 : 1;
}

struct PlayOptions {
  std::string folder;
  std::string name;
  std::string gif;
};

void AddPlayCommand(CLI::App& app, PlayOptions& options) {
  CLI::App* play = app.add_subcommand(
      "play", "Play the video NAME of FOLDER through the PC-1600 player and list its screens");
  play->add_option("FOLDER", options.folder, "Folder holding NAME0.VID ...")->required();
  play->add_option("--name", options.name, "Video name, as given to convert")->required();
  play->add_option("--gif", options.gif, "Also write the screens as an animated GIF");
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  PlayerImageBytes player{};
  BuildPlayerImage(player);
  RealFileSystem files;
  PlayedVideo video;
  try {
    video = PlayVideo(files, options.folder, PrepareVideoName(options.name), player);
  } catch (const PlaybackError& error) {
    err << "Error: " << error.what() << '\n';
    return 1;
  }
  char line[64];
  for (std::size_t i = 0; i < video.screens.size(); ++i) {
    std::snprintf(line, sizeof line, "screen %zu: %.3f s\n", i + 1,
                  video.SecondsOf(video.screens[i]));
    out << line;
  }
  std::snprintf(line, sizeof line, "%zu screens, %.3f s\n", video.screens.size(),
                video.TotalSeconds());
  out << line;
  if (options.gif.empty()) return 0;
  try {
    WriteGif(options.gif, video);
  } catch (const std::runtime_error& error) {
    err << "Error: " << error.what() << '\n';
    return 1;
  }
  out << "GIF: " << options.gif << '\n';
  return 0;
}

struct ImportCommand {
  std::string input;
  std::string folder;
  ImportOptions options;
  std::string fit = "fill";
  std::string dither = "ordered";
  std::string sample = "auto";
};

// A number of an import option: finite, within [low, high], whole when asked; the message states
// the range in plain numbers.
CLI::Validator NumberFrom(double low, double high, const std::string& unit, bool whole = false) {
  auto plain = [](double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return std::string(text);
  };
  std::string range = std::string(whole ? "a whole number" : "a number") + " from " + plain(low) +
                      " to " + plain(high) + (unit.empty() ? "" : " " + unit);
  return CLI::Validator(
      [=](std::string& text) -> std::string {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        bool number = !text.empty() && end == text.c_str() + text.size();
        if (!number || !std::isfinite(value) || value < low || value > high ||
            (whole && value != std::floor(value)))
          return "must be " + range + ", not " + text;
        return "";
      },
      range);
}

void AddImportCommand(CLI::App& app, ImportCommand& command) {
  CLI::App* import = app.add_subcommand(
      "import",
      "Turn a film (a video, an animated GIF, numbered images) into the pictures of FOLDER");
  ImportOptions& o = command.options;
  import->add_option("INPUT", command.input, "The film")->required();
  import->add_option("FOLDER", command.folder, "Folder for B001.bmp, B002.bmp, ...")->required();
  import->add_option("--fps", o.framesPerSecond, "Pictures per second of film")
      ->check(CLI::IsMember({4, 5, 6, 8}))
      ->capture_default_str();
  import->add_option("--start", o.startSeconds, "Where to begin, in seconds")
      ->check(NumberFrom(0, kMaxImportSeconds, "seconds"));
  import
      ->add_option("--duration", o.durationSeconds, "How much to take, in seconds (all by default)")
      ->check(NumberFrom(0, kMaxImportSeconds, "seconds"));
  import
      ->add_option("--input-fps", o.inputFramesPerSecond,
                   "Time the film's frames by their order at this rate (for raw streams)")
      ->check(NumberFrom(kMinInputFramesPerSecond, kMaxInputFramesPerSecond, "frames per second"));
  import
      ->add_option("--fit", command.fit, "fit: whole picture with bars; fill: cut to fill; stretch")
      ->check(CLI::IsMember({"fit", "fill", "stretch"}))
      ->capture_default_str();
  import->add_option("--dither", command.dither, "How grey becomes dots")
      ->check(CLI::IsMember({"threshold", "ordered", "floyd-steinberg", "atkinson"}))
      ->capture_default_str();
  import->add_option("--level", o.level, "Grey level between dark and light")
      ->check(NumberFrom(0, 255, "", true))
      ->capture_default_str();
  import->add_option("--brightness", o.brightness, "-100 to 100")
      ->check(NumberFrom(-100, 100, "", true))
      ->capture_default_str();
  import->add_option("--contrast", o.contrast, "-100 to 100")
      ->check(NumberFrom(-100, 100, "", true))
      ->capture_default_str();
  import->add_flag("--invert", o.invert, "Light parts become dots");
  import->add_flag("--overwrite", o.overwrite, "Replace the pictures the folder holds");
  import
      ->add_option("--sample", command.sample,
                   "each: one picture per image; time: a picture every 1/fps s of the film; auto: "
                   "each for numbered images, time for films and animated GIFs")
      ->check(CLI::IsMember({"auto", "each", "time"}))
      ->capture_default_str();
  import->add_flag("--auto-levels,!--no-auto-levels", o.autoLevels,
                   "Stretch the film's dark and light ends to black and white (on by default)");
  import->add_option("--sharpen", o.sharpen, "Lift small detail, 0 to 100")
      ->check(CLI::Range(0, 100))
      ->capture_default_str();
  import->add_flag("--fit-memory", o.fitMemory,
                   "Choose the frame rate and compression strength that keep the most film in "
                   "the memory of --slot1 and --slot2");
  import->add_option("--slot1", o.memory.slot1Kb, "Memory in slot S1 for --fit-memory, in kb")
      ->check(CLI::IsMember({0, 8, 16, 32}))
      ->capture_default_str();
  import->add_option("--slot2", o.memory.slot2Kb, "Memory in slot S2 for --fit-memory, in kb")
      ->check(CLI::IsMember({0, 32}))
      ->capture_default_str();
}

int RunImport(ImportCommand& command, std::ostream& out, std::ostream& err) {
  command.options.fit = *ParseFitMode(command.fit);
  command.options.dither = *ParseDitherMode(command.dither);
  command.options.sampling = *ParseSampling(command.sample);
  bool terminal = &out == &std::cout && ::isatty(STDOUT_FILENO);
  ImportSummary summary;
  try {
    summary =
        ImportFilm(command.input, command.folder, command.options, [&](int pictures, int expected) {
          if (!terminal) return true;
          out << "\rpicture " << pictures;
          if (expected > 0) out << " of " << expected;
          out << std::flush;
          return true;
        });
  } catch (const ImportError& error) {
    if (terminal) out << '\n';
    err << "Error: " << error.what() << '\n';
    return 1;
  }
  if (terminal) out << '\n';
  int rate = summary.framesPerSecond;
  char line[160];
  // The folder goes out whole, however long its path.
  std::snprintf(line, sizeof line, ": %.1f seconds at %d per second, ", summary.seconds, rate);
  out << "Wrote " << summary.pictures << " pictures to " << command.folder << line
      << SamplingText(summary) << ".\n";
  if (!summary.memoryChoice.empty()) out << summary.memoryChoice << '\n';
  if (summary.cutAt299) {
    std::snprintf(
        line, sizeof line,
        "The film goes on: a video takes at most %d pictures, %.1f seconds at %d per second.\n",
        kMaxImportedPictures, static_cast<double>(kMaxImportedPictures) / rate, rate);
    out << line;
  }
  if (std::string report = ShortFilmReport(summary); !report.empty()) out << report << '\n';
  out << MemoryReport(summary.pictures, rate) << '\n';
  out << "Convert with: " << ConvertCommand(command.folder, summary, command.options) << '\n';
  return 0;
}

// The usage of the command the user asked for, or of the program when none was recognised.
std::string UsageOf(const CLI::App& app) {
  const CLI::App* context = &app;
  for (const CLI::App* command : app.get_subcommands()) context = command;
  return context->help();
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"Morvex1600: turns numbered 156 x 32 bitmaps into a video for the Sharp PC-1600",
               "morvex1600-cli"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  ConvertOptions convert;
  AddConvertCommand(app, convert);
  PlayOptions play;
  AddPlayCommand(app, play);
  ImportCommand import;
  AddImportCommand(app, import);
  CheckOptions check;
  AddCheckCommand(app, check);
  TapeOptions tape;
  AddTapeCommand(app, tape);
  SendOptions send;
  AddSendCommand(app, send);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help, out, err);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help, out, err);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version, out, err);
  } catch (const CLI::ParseError& error) {
    err << error.what() << "\n\n" << UsageOf(app);
    return 2;
  }
  try {
    if (app.got_subcommand("convert")) return RunConvert(convert, out);
    if (app.got_subcommand("play")) return RunPlay(play, out, err);
    if (app.got_subcommand("check")) return RunCheck(check, out, err);
    if (app.got_subcommand("import")) return RunImport(import, out, err);
    if (app.got_subcommand("tape")) return RunTape(tape, out, err);
    if (app.got_subcommand("send")) return RunSend(send, std::cin, out, err);
  } catch (const std::bad_alloc&) {
    err << "Error: " << kOutOfMemoryText << '\n';
    return 1;
  }
  return 2;
}

}  // namespace morvex
