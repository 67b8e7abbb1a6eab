// The floor of the main window's start: the same kinds and number of Qt controls in the same
// fonts, with none of the program's work (no folders read, no settings, no start-up handlers).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  auto* client = new QWidget(&window);
  client->setFixedSize(554, 445);
  window.setCentralWidget(client);
  QFont bold("Arial");
  bold.setPointSizeF(9.75);
  bold.setBold(true);
  QFont regular("Arial");
  regular.setPointSizeF(9.75);
  QFont small("Arial");
  small.setPointSizeF(8.25);
  client->setFont(small);
  const char* captions[] = {"Choose Picture Folder:",
                            "Frames per second:",
                            "Memory Extention PC-1600 :",
                            "Slot S1:",
                            "Slot S2:",
                            "Video lenght without kompression:",
                            "Video Name:",
                            "Kompression:",
                            "Value:",
                            "Video lenght PC-1600 (sec.) :",
                            "Create Videoplayer for PC-1600:",
                            "Create Basic Startprogramm:"};
  int y = 10;
  for (const char* c : captions) {
    auto* l = new QLabel(c, client);
    l->setFont(bold);
    l->setGeometry(240, y, 200, 17);
    y += 30;
  }
  for (int i = 0; i < 5; ++i) {
    auto* c = new QComboBox(client);
    c->addItems({"4 Frames/sec", "5 Frames/sec", "6 Frames/sec", "8 Frames/sec"});
    c->setGeometry(440, 10 + 40 * i, 90, 21);
  }
  auto* dirs = new QListWidget(client);
  dirs->setGeometry(16, 71, 192, 186);
  for (const char* d : {"/", "work", "main", "build", "CMakeFiles", "Testing", "bench", "tests"})
    dirs->addItem(d);
  auto* files = new QListWidget(client);
  files->setGeometry(16, 256, 192, 162);
  for (int i = 0; i < 3; ++i) {
    auto* e = new QLineEdit(client);
    e->setFont(i ? bold : regular);
    e->setGeometry(480, 170 + 60 * i, 49, 24);
  }
  for (int i = 0; i < 3; ++i) {
    auto* b = new QCheckBox(client);
    b->setGeometry(510, 260 + 30 * i, 17, 17);
  }
  for (const char* t : {"Start", "Exit", "Help"}) {
    auto* b = new QPushButton(t, client);
    b->setFont(regular);
    b->setGeometry(232 + 110 * (t[0] == 'E') + 220 * (t[0] == 'H'), 400, 89, 25);
  }
  for (int i = 0; i < 2; ++i) {
    auto* f = new QFrame(client);
    f->setFrameShape(QFrame::HLine);
    f->setGeometry(240, 192 + 126 * i, 288, 2);
  }
  for (const char* m : {"&File", "&Video", "&Help"})
    window.menuBar()->addMenu(m)->addAction("Item");
  window.show();
  return QApplication::exec();
}
