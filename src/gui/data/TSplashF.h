#pragma once

#include <QDialog>

// The about box "O aplikaci", which the start-up also shows as the splash screen.
class TSplashF : public QDialog
{
    Q_OBJECT
public:
    explicit TSplashF(QWidget *parent = nullptr);

    // Shows the box as a frameless splash screen without taking input and returns after
    // at least minimumMs, painting all the while; it stays on screen until hidden.
    void showAsSplash(int minimumMs = 2000);

    // "Verze 2.0" and "Build 2.13" for the version 2.0.2.13.
    static QString versionLine(const QString &version);
    static QString buildLine(const QString &version);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
