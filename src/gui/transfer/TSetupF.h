#pragma once

#include "SetupSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TDM;

// "Nastavení": the local folders, the quality warning, the HTTP proxy of the
// control requests and the way the FTP connection goes out (directly or through
// SOCKS). Everything lives in the user's settings; OK writes all of it at once
// and lets the data module check the folders, Cancel and Esc write nothing.
class TSetupF : public QDialog
{
    Q_OBJECT
public:
    explicit TSetupF(TDM &dm, QWidget *parent = nullptr);

    // Fills every field from the settings (done again each time the window is shown).
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildPages();
    QWidget *folderEdit(QLineEdit *&edit, const char *name, const QString &caption);
    void browseFolder(QLineEdit *edit, const QString &caption);
    void cbHttpProxyClick();
    void cbFTPChange();
    void BitBtn1Click();

    TDM &m_dm;
    SetupSettings m_loaded;

    QTabWidget *m_pc = nullptr;
    QLineEdit *m_deArchiv = nullptr;
    QLineEdit *m_deVystup = nullptr;
    QLineEdit *m_deMedium = nullptr;
    QCheckBox *m_cbQualityWarning = nullptr;
    QCheckBox *m_cbHttpProxy = nullptr;
    QGroupBox *m_gbHttpProxy = nullptr;
    QLineEdit *m_edHttpProxy = nullptr;
    QLineEdit *m_edHttpPort = nullptr;
    QLineEdit *m_edHttpUserName = nullptr;
    QLineEdit *m_edHttpPassword = nullptr;
    QComboBox *m_cbFTP = nullptr;
    QTabWidget *m_pcFTP = nullptr;
    QLineEdit *m_edFtpSocks = nullptr;
    QLineEdit *m_edFTPSocksPort = nullptr;
    QLineEdit *m_edFTPSocksUser = nullptr;
    QLineEdit *m_edFTPSocksPassword = nullptr;
    QPushButton *m_btOK = nullptr;
};
