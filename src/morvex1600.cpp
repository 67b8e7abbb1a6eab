#include <QApplication>

#include "window/AfterFirstShown.h"
#include "window/MainWindow.h"
#include "window/StartStyle.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Morvex1600");
  QApplication::setOrganizationName("Morvex1600");  // where the dialogs keep their settings
  QApplication::setStyle(new morvex::StartStyle(QApplication::style()->name()));
  morvex::ModalMessageBoxes boxes;
  morvex::Drive window(boxes);
  // Reading the SVG icon loads image plugins: done once the window is up, not before.
  morvex::AfterFirstShown(&window, [] { QApplication::setWindowIcon(QIcon(":/morvex1600.svg")); });
  window.show();
  return QApplication::exec();
}
