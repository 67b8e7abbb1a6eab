#pragma once

#include <QFont>

namespace morvex {

// Arial 9.75 point, bold or regular, for the captions and buttons of the windows.
inline QFont ArialFont(bool bold) {
  QFont font("Arial");
  font.setPointSizeF(9.75);
  font.setBold(bold);
  return font;
}

// The font of the lists, check boxes and selection lists: small enough for "6 Frames/sec" to fit
// its list.
inline QFont DefaultFont() {
  QFont font("Arial");
  font.setPointSizeF(8.25);
  return font;
}

}  // namespace morvex
