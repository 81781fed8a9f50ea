#include "TSplashF.h"

#include "PixlaneVersion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QThread>
#include <QVBoxLayout>

namespace
{

QStringList versionParts(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    // Missing parts become "0", so "2.1" gives 2, 1, 0, 0 and the lines "Verze 2.1" and "Build
    // 0.0"; parts beyond the fourth are never read.
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts;
}

QLabel *whiteLabel(const QString &text, int pixelSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Clicks go through to the box, which closes on any of them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

QString TSplashF::versionLine(const QString &version)
{
    const QStringList p = versionParts(version);
    return tr("Verze %1.%2").arg(p[0], p[1]);
}

QString TSplashF::buildLine(const QString &version)
{
    const QStringList p = versionParts(version);
    return tr("Build %1.%2").arg(p[2], p[3]);
}

TSplashF::TSplashF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SplashF"));
    setWindowTitle(tr("O aplikaci"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 401);

    const QString version = QStringLiteral(PIXLANE_VERSION);
    auto *lbVersion = whiteLabel(versionLine(version), 16, true, this);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    auto *lbBuild = whiteLabel(buildLine(version), 11, true, this);
    lbBuild->setObjectName(QStringLiteral("lbBuild"));
    auto *lbName = whiteLabel(tr("Lumora - Offline client"), 34, true, this);
    lbName->setObjectName(QStringLiteral("lbName"));
    auto *lbTitle = whiteLabel(
        tr("Aplikace pro přípravu zakázek na výrobu digitálních fotografií"), 20, false, this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setWordWrap(true);
    auto *lbCopyright =
        whiteLabel(tr("Copyright © ORVANE. Všechna práva vyhrazena."), 13, false, this);
    lbCopyright->setObjectName(QStringLiteral("lbCopyright"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 20, 28, 20);
    layout->addWidget(lbVersion, 0, Qt::AlignRight);
    layout->addWidget(lbBuild, 0, Qt::AlignRight);
    layout->addStretch(2);
    layout->addWidget(lbName);
    layout->addWidget(lbTitle);
    layout->addStretch(3);
    layout->addWidget(lbCopyright);
}

void TSplashF::showAsSplash(int minimumMs)
{
    // At start the box is a splash screen: no frame, no title bar, no buttons.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    QElapsedTimer shown;
    shown.start();
    show();
    raise();
    repaint();
    // Painting and window-system events go on; clicks and keys wait until the splash is gone.
    while (shown.elapsed() < minimumMs) {
        // Each pass processes events for at most 20 ms and then sleeps 10 ms, so the loop ends
        // within about 30 ms after minimumMs; zero or a negative value returns right after the
        // first paint.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

void TSplashF::mousePressEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    close();
}

void TSplashF::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0.0, QColor(0x0b, 0x3d, 0x6e));
    gradient.setColorAt(1.0, QColor(0x1f, 0x7a, 0x8c));
    painter.fillRect(rect(), gradient);
}
