#pragma once

#include <QWidget>

#include "pc1600/PictureFile.h"

namespace morvex {

// The PC-1600's 156 x 32 dot display, drawn large in the colours of its LCD.
class LcdView : public QWidget {
  Q_OBJECT

 public:
  explicit LcdView(QWidget* parent = nullptr);

  void Show(const ScreenImage& dots);
  const ScreenImage& Dots() const { return dots_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ScreenImage dots_{};
};

}  // namespace morvex
