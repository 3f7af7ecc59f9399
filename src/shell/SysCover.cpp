/*
 * A frameless 535×350 splash window that shows splash.jpg scaled to fill it and is centred on the
 * primary screen. If the picture fails to load, the label stays empty.
 */
#include "shell/SysCover.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/Jpeg.h"

TsysCover::TsysCover(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen) {
    setFixedSize(535, 350);
    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 535, 350);
    Image1->setScaledContents(true);
    const QPixmap picture = ui::JpegPixmap(":/pictures/splash.jpg");
    if (!picture.isNull()) Image1->setPixmap(picture);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
