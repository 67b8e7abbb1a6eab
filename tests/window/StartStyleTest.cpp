#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include "RecordingBoxes.h"
#include "window/MainWindow.h"
#include "window/StartStyle.h"

namespace morvex {

namespace {

bool ImagePluginLoaded() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

bool HasPaintedDots(const QIcon& icon) {
  QImage image = icon.pixmap(QSize(16, 16)).toImage();
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

}  // namespace

class StartStyleTest : public QObject {
  Q_OBJECT

 private slots:
  // First, while no image plugin can have been loaded by another test of this program.
  void theMainWindowIsBuiltWithoutLoadingImagePlugins() {
    QVERIFY(!ImagePluginLoaded());
    const QString base = QApplication::style()->name();
    QApplication::setStyle(new StartStyle(base));
    QCOMPARE(qobject_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name(), base);
    RecordingBoxes boxes;
    Drive window(boxes);
    window.adjustSize();
    QVERIFY(!ImagePluginLoaded());
  }

  void theOverflowButtonsStillShowAnArrowAndOtherIconsAreTheStyles() {
    StartStyle start(QApplication::style()->name());
    const QStyle& style = start;  // as the widgets ask it
    QVERIFY(HasPaintedDots(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)));
    QVERIFY(HasPaintedDots(style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton)));
    QVERIFY(!style.standardIcon(QStyle::SP_DirOpenIcon).isNull());
  }
};

}  // namespace morvex

QTEST_MAIN(morvex::StartStyleTest)
#include "StartStyleTest.moc"
