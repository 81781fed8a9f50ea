#pragma once

#include "DriverCheck.h"

#include <QColor>
#include <QDialog>
#include <QList>

#include <array>
#include <memory>

class QLabel;
class QPushButton;

// The driver check window: five rows of caption and result, the version note and OK.
// It holds the check for its whole life, so the user database stays open until the
// program ends, as it always did.
class TTestMainF : public QDialog
{
    Q_OBJECT

public:
    explicit TTestMainF(const QString &homeFolder, QWidget *parent = nullptr);
    ~TTestMainF() override;

    // Fills the result labels; the constructor calls it with the real check.
    void showRows(const QList<DriverCheck::Row> &rows);

    static QColor goodColour() { return QColor(0x00, 0x80, 0x00); }
    static QColor badColour() { return QColor(0xFF, 0x00, 0x00); }

private:
    static constexpr int kRows = 5;

    std::array<QLabel *, kRows> m_captions{};
    std::array<QLabel *, kRows> m_results{};
    QLabel *m_note = nullptr;
    QPushButton *m_ok = nullptr;
    std::unique_ptr<DriverCheck> m_check;
};
