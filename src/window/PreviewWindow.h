#pragma once

#include <QTimer>
#include <QWidget>

#include "pc1600/VideoPlayback.h"

class QLabel;
class QPushButton;

namespace morvex {

class LcdView;
class MessageBoxes;

// Plays a video as the PC-1600 shows it: the screens the player put on the display, each for
// its real time, with play and pause, single steps and an export as an animated GIF.
class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  PreviewWindow(PlayedVideo video, const QString& title, MessageBoxes& boxes);

  int CurrentScreen() const { return current_; }  // from 0
  bool IsPlaying() const { return timer_.isActive(); }
  const PlayedVideo& Video() const { return video_; }

  void PlayOrPause();
  void Step();
  // Returns false, after saying why, when the file cannot be written.
  bool ExportGif(const QString& path);

 private:
  void ShowScreen(int index);
  void AskAndExportGif();

  PlayedVideo video_;
  MessageBoxes& boxes_;
  int current_ = 0;
  QTimer timer_;
  LcdView* lcd_;
  QLabel* position_;
  QPushButton* play_;
};

}  // namespace morvex
