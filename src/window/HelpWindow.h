#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace morvex {

// Form1: the help text in a window of its own, destroyed when the user closes it.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  HelpWindow();

  QPlainTextEdit* Text1() const { return text1_; }

 private:
  QPlainTextEdit* text1_;
};

}  // namespace morvex
