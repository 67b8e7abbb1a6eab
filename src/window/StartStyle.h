#pragma once

#include <QProxyStyle>

namespace morvex {

// The application's style as it is, but for the icon of the overflow button that every menu bar
// and tool bar makes for itself. The style's own icon is a picture file whose reading loads all
// image plugins, while the main window is being built and before it can be shown; this one draws
// the style's arrow when it is painted, and a fixed-size window never shows it at all.
class StartStyle : public QProxyStyle {
 public:
  // `baseStyle` is the name of the style to keep, such as QApplication::style()->name().
  explicit StartStyle(const QString& baseStyle);

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override;
};

}  // namespace morvex
