#include "conversion/Compression.h"

namespace morvex {

bool CompressSimilarPictures(ProgramState&, WindowPort&, FileSystem&) {
  return false;
}

}  // namespace morvex
