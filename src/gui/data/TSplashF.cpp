#include "TSplashF.h"

#include "AboutSettings.h"
#include "PixlaneVersion.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include <algorithm>

namespace
{

QStringList versionParts(const QString &version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts;
}

// Arial where it is installed; the metric-compatible or the common sans otherwise.
QFont aboutFont(const QString &family, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QLabel *whiteLabel(const char *objectName, const QFont &font, const QRect &geometry, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setFont(font);
    label->setGeometry(geometry);
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Clicks go through to the box, which closes on any of them.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A link label as wide as its text: it acts on its own clicks while it shows a text;
// an empty one lets them through to the box, like every other label.
void showLink(QLabel *label, const QString &text, bool opensPage)
{
    label->setText(text);
    label->resize(std::min(label->sizeHint().width(), 560), label->height());
    label->setAttribute(Qt::WA_TransparentForMouseEvents, text.isEmpty());
    label->setCursor(opensPage ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace

QString TSplashF::versionLine(const QString &version)
{
    const QStringList p = versionParts(version);
    return tr("Verze") + QLatin1Char(' ') + p[0] + QLatin1Char('.') + p[1];
}

QString TSplashF::buildLine(const QString &version)
{
    const QStringList p = versionParts(version);
    return tr("Build") + QLatin1Char(' ') + p[2] + QLatin1Char('.') + p[3];
}

QStringList TSplashF::featureLines()
{
    // One text, so that a translation can break its lines where its language needs.
    return tr("- připravte si zakázku na Vašem domácím PC\n"
              "- použijte nástroje pro úpravy jasu, kontrastu a barev\n"
              "- proveďte výřezy z vlastních snímků\n"
              "- vložte snímek do připravené šablony s rámečkem\n"
              "- vyberte sběrnu Lumora, na které \n"
              "  si hotové fotografie vyzvednete\n"
              "- zkontrolujte cenu zakázky\n"
              "…a teď už se pouze připojte k internetu \n"
              "  a odešlete zakázku ke zpracování",
              "the about box's feature list; keep one item per line")
        .split(QLatin1Char('\n'));
}

QUrl TSplashF::webUrl(const QString &address)
{
    // The addresses come with the service's database: nothing but a web page may open.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

TSplashF::TSplashF(QWidget *parent) : QDialog(parent), m_background(QStringLiteral(":/pixlane/about.png"))
{
    setObjectName(QStringLiteral("SplashF"));
    setWindowTitle(tr("O aplikaci"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 401);

    const QString version = QStringLiteral(PIXLANE_VERSION);
    const QString arial = QStringLiteral("Arial");
    auto *lbVersion = whiteLabel("lbVersion", aboutFont(arial, 16, true), QRect(300, 10, 282, 22), this);
    lbVersion->setText(versionLine(version));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *lbBuild = whiteLabel("lbBuild", aboutFont(arial, 11, true), QRect(300, 33, 282, 16), this);
    lbBuild->setText(buildLine(version));
    lbBuild->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    QFont titleFont;
    titleFont.setPixelSize(20);
    auto *lbTitle = whiteLabel("lbTitle", titleFont, QRect(20, 78, 560, 52), this);
    lbTitle->setText(tr("Aplikace pro přípravu zakázek na výrobu digitálních fotografií"));
    lbTitle->setWordWrap(true);
    lbTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *lbFeatures = whiteLabel("lbFeatures", aboutFont(arial, 15, false), QRect(24, 136, 420, 172), this);
    lbFeatures->setText(featureLines().join(QLatin1Char('\n')));
    lbFeatures->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    QFont webFont = aboutFont(QStringLiteral("Arial Black"), 35, true);
    webFont.setWeight(QFont::Black);
    webFont.setUnderline(true);
    m_lbWeb = whiteLabel("lbWeb", webFont, QRect(20, 308, 560, 52), this);
    m_lbWeb->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lbWeb->installEventFilter(this);

    m_lbMaker = whiteLabel("lbMaker", aboutFont(arial, 16, true), QRect(20, 368, 560, 24), this);
    m_lbMaker->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lbMaker->installEventFilter(this);
}

void TSplashF::readSettings(const TDM &dm)
{
    setSettings(AboutSettings::read(dm));
}

void TSplashF::setSettings(const AboutSettings &settings)
{
    const QString maker = settings.makerName.trimmed();
    m_makerUrl = webUrl(settings.makerUrl);
    showLink(m_lbMaker,
             maker.isEmpty() ? QString() : tr("Copyright © %1. Všechna práva vyhrazena.").arg(maker),
             m_makerUrl.isValid());
    m_webUrl = webUrl(settings.webAddress);
    showLink(m_lbWeb, settings.webAddress.trimmed(), m_webUrl.isValid());
}

void TSplashF::showAsSplash(int minimumMs)
{
    // At start the box is a splash screen: no frame, no title bar, no buttons.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    m_shown.start();
    show();
    raise();
    repaint();
    keepShownFor(minimumMs);
}

void TSplashF::keepShownFor(int minimumMs)
{
    if (!m_shown.isValid())
        m_shown.start();
    // Painting and window-system events go on; clicks and keys wait until the splash is gone.
    while (m_shown.elapsed() < minimumMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

bool TSplashF::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_lbMaker && watched != m_lbWeb)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Pressed on a link: the box must not close on the press, the release decides.
        return true;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        auto *label = static_cast<QLabel *>(watched);
        if (mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint())) {
            if (watched == m_lbMaker)
                lbMakerClick();
            else
                lbWebClick();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TSplashF::lbMakerClick()
{
    if (m_makerUrl.isValid())
        QDesktopServices::openUrl(m_makerUrl);
}

void TSplashF::lbWebClick()
{
    close();
    if (m_webUrl.isValid())
        QDesktopServices::openUrl(m_webUrl);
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
    if (!m_background.isNull()) {
        painter.drawPixmap(rect(), m_background);
        return;
    }
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0.0, QColor(0x0b, 0x3d, 0x6e));
    gradient.setColorAt(1.0, QColor(0x1f, 0x7a, 0x8c));
    painter.fillRect(rect(), gradient);
}
