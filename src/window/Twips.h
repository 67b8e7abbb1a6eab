#pragma once

#include <QRect>
#include <QtMath>

namespace morvex {

// The window layout is given in twips (1/1440 inch): 15 twips make a pixel at 96 dpi.
class Twips {
 public:
  explicit Twips(double dotsPerInch) : pixelsPerTwip_(dotsPerInch / 1440.0) {}

  int ToPixels(int twips) const { return qRound(twips * pixelsPerTwip_); }
  QRect Rect(int left, int top, int width, int height) const {
    return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
  }

 private:
  double pixelsPerTwip_;
};

}  // namespace morvex
