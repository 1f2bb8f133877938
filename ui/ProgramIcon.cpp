// The program's own icon.
#include "ui/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

QIcon ProgramIcon() {
  // Drawn here, so that no icon engine plugin of the system is needed for it.
  static const QIcon icon = [] {
    QIcon drawn;
    QSvgRenderer renderer(QStringLiteral(":/icons/dbf-derbalon.svg"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      QPixmap pixmap(size, size);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      renderer.render(&painter);
      painter.end();
      drawn.addPixmap(pixmap);
    }
    return drawn;
  }();
  return icon;
}
