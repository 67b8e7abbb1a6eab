#include "window/StartStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleOption>

namespace morvex {

namespace {

// An arrow drawn by the application's style at the size asked for.
class ArrowIconEngine : public QIconEngine {
 public:
  explicit ArrowIconEngine(QStyle::PrimitiveElement arrow) : arrow_(arrow) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
    QStyleOption option;
    option.rect = rect;
    option.palette = QApplication::palette();
    option.state = mode == QIcon::Disabled ? QStyle::State_None : QStyle::State_Enabled;
    QApplication::style()->drawPrimitive(arrow_, &option, painter);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new ArrowIconEngine(arrow_); }

 private:
  QStyle::PrimitiveElement arrow_;
};

}  // namespace

StartStyle::StartStyle(const QString& baseStyle) : QProxyStyle(baseStyle) {}

QIcon StartStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                               const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton)
    return QIcon(new ArrowIconEngine(PE_IndicatorArrowRight));
  if (icon == SP_ToolBarVerticalExtensionButton)
    return QIcon(new ArrowIconEngine(PE_IndicatorArrowDown));
  return QProxyStyle::standardIcon(icon, option, widget);
}

}  // namespace morvex
