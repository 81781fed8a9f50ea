#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QUrl>

class QLabel;
class TDM;
struct AboutSettings;

// The about box "O aplikaci", which the start-up also shows as the splash screen.
// The maker's line and the service's web address come from the master database
// (MAKERNAME, MAKERURL, WEBURL); before it is open they are left empty.
class TSplashF : public QDialog
{
    Q_OBJECT
public:
    explicit TSplashF(QWidget *parent = nullptr);

    // Shows the box as a frameless splash screen without taking input and returns after
    // at least minimumMs, painting all the while; it stays on screen until hidden.
    void showAsSplash(int minimumMs = 2000);
    // Keeps a splash on screen, painting, until it has been shown for minimumMs.
    void keepShownFor(int minimumMs);

    // The maker's line and the web address from the service's settings.
    void readSettings(const TDM &dm);
    void setSettings(const AboutSettings &settings);

    // "Verze 2.0" and "Build 2.13" for the version 2.0.2.13.
    static QString versionLine(const QString &version);
    static QString buildLine(const QString &version);
    // The nine lines of the feature list.
    static QStringList featureLines();
    // The address as the browser gets it: http or https only, anything else none.
    static QUrl webUrl(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void lbMakerClick();
    void lbWebClick();

    QLabel *m_lbMaker = nullptr;
    QLabel *m_lbWeb = nullptr;
    QUrl m_makerUrl;
    QUrl m_webUrl;
    QPixmap m_background;
    QElapsedTimer m_shown;
};
