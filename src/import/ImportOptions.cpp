#include "import/ImportOptions.h"

namespace morvex {

std::optional<FitMode> ParseFitMode(const std::string& text) {
  if (text == "fit") return FitMode::Fit;
  if (text == "fill") return FitMode::Fill;
  if (text == "stretch") return FitMode::Stretch;
  return std::nullopt;
}

std::optional<DitherMode> ParseDitherMode(const std::string& text) {
  if (text == "threshold") return DitherMode::Threshold;
  if (text == "ordered") return DitherMode::Ordered;
  if (text == "floyd-steinberg") return DitherMode::FloydSteinberg;
  if (text == "atkinson") return DitherMode::Atkinson;
  return std::nullopt;
}

}  // namespace morvex
