#pragma once

#include "ConnectionSettings.h"
#include "Updates.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class TDM;
class TArchiv;
class LabFtp;
class LabHttp;

// What a run or a connection test shows while it works. The transfer window and
// the command-line companion implement it; every call comes from the thread that
// runs the engine.
class TransferObserver
{
public:
    virtual ~TransferObserver() = default;
    virtual void operation(const QString &text) { Q_UNUSED(text) }    // "Operace :"
    virtual void object(const QString &text) { Q_UNUSED(text) }       // "Soubor :"
    // The current file: bytes done of its size.
    virtual void fileProgress(qint64 done, qint64 maximum) { Q_UNUSED(done) Q_UNUSED(maximum) }
    // The whole run: bytes done of the total.
    virtual void totalProgress(qint64 done, qint64 maximum) { Q_UNUSED(done) Q_UNUSED(maximum) }
    // Kilobytes per second of the current transfer; the last value stays meaningful.
    virtual void speed(double kilobytesPerSecond) { Q_UNUSED(kilobytesPerSecond) }
    // A progress notification of the transfer in flight: the bytes of the file
    // done so far and its size, the run's bytes done and its total, the last
    // speed. Only these carry the byte texts of both bars; the default passes
    // them on as the single values above.
    virtual void transferProgress(qint64 done, qint64 maximum, qint64 totalDone, qint64 totalMaximum,
                                  double kilobytesPerSecond)
    {
        speed(kilobytesPerSecond);
        fileProgress(done, maximum);
        totalProgress(totalDone, totalMaximum);
    }
    // A transfer ended: the byte texts of both bars are cleared.
    virtual void transferEnded() {}
    // The run became active or ended (the window's buttons follow it).
    virtual void runActive(bool active) { Q_UNUSED(active) }
};

// The connection test and the run that sends every confirmed order to the
// laboratory: numbers from its HTTP service, files over FTP. No widgets; the
// messages go through the data module's interaction.
class TransferEngine
{
public:
    TransferEngine(TDM &dm, TArchiv &archiv, TransferObserver *observer = nullptr);
    ~TransferEngine();
    TransferEngine(const TransferEngine &) = delete;
    TransferEngine &operator=(const TransferEngine &) = delete;

    // Reads the connection settings (again). Throws PixlaneError on a port that
    // is not a number; the settings loaded before stay then.
    void loadSettings();
    const ConnectionSettings &settings() const { return m_settings; }

    // Given the body of a successful "offline/test_connection": the update check.
    using UpdateCheck = std::function<void(const QString &body)>;
    void setUpdateCheck(UpdateCheck check) { m_updateCheck = std::move(check); }
    // The client's own update check (Updates.h) with this engine's settings and
    // observer; replaces a check set before. The downloads report through the
    // observer like a transfer, and requestStop(true) ends them.
    Updates &enableUpdates(const Updates::Options &options = {});
    // After testConnection(): the user accepted the client update and the updater
    // has been started, so the client must end now (no other question follows).
    bool clientMustEnd() const { return m_updates && m_updates->clientMustEnd(); }
    bool takeMasterReplaced() { return m_updates && m_updates->takeMasterReplaced(); }

    // The connection test; true when it passed. Every outcome has been shown.
    bool testConnection();

    enum class RunResult {
        Succeeded, // every order of the run is sent
        Failed,    // ran to the end, but some order was not finished
        Stopped,   // stopped by the user or by a refused step; no closing message
        Error,     // ended by an error, shown through the interaction
    };
    RunResult run();

    // Safe from any thread. Takes effect before the next order; with
    // abortTransfer the file in flight is abandoned too (the order resumes
    // with the next run).
    void requestStop(bool abortTransfer = false);

    // Marks a confirmed order sent and removes its package and its archive
    // pictures. Without a number, the order the run is sending. False when no
    // confirmed order has that number.
    bool MarkOrderSent(std::optional<int> orderId = std::nullopt);

    static QString speedText(double kilobytesPerSecond);

    // The texts of the messages, for the windows and the tests.
    static QString ftpTestFailedText()
    {
        return QCoreApplication::translate("TransferEngine", "Test ftp byl neúspěšný !");
    }
    static QString httpTestFailedText()
    {
        return QCoreApplication::translate("TransferEngine", "Test http byl neúspěšný !");
    }
    static QString testPassedText()
    {
        return QCoreApplication::translate("TransferEngine", "Test proběhl úspěšně !");
    }
    static QString pointRefusedText(const QString &point);
    static QString runSucceededText()
    {
        return QCoreApplication::translate("TransferEngine", "Přenos proběhl úspěšně");
    }
    static QString runFailedText()
    {
        return QCoreApplication::translate("TransferEngine", "Přenos bohužel nebyl úspěšný");
    }

private:
    struct Order {
        int id = 0;
        int idCentra = 0;
        QString point;
    };
    struct Item {
        int souborId = 0;
        int archivId = 0;
        QString name;      // archiv.Nazev
        QString extension; // archiv.Pripona
    };

    LabFtp &ftp();
    LabHttp &http();
    bool testFtp();
    bool testHttp();
    QByteArray request(const QString &path, const QList<QPair<QString, QString>> &query, long *status,
                       bool freshConnection = false, bool allow406 = false);

    QList<Order> confirmedOrders() const;
    QList<Item> orderItems(int orderId) const;
    QString orderFolder(int orderId) const;

    void createServerOrder(Order &order);
    void enterOrderDirectory(const Order &order);
    void sendOrderXml(const Order &order);
    void sendOrderItem(const Order &order, const Item &item);
    void finishServerOrder(const Order &order);
    void upload(const QString &localFile, const QString &name, qint64 size);
    void stop();
    void failStep(const std::optional<QString> &body = std::nullopt);

    void storeIdCentraDurably(int orderId, int idCentra);
    void insertIdIntoOrderXml(const QString &file, int idCentra);

    TDM &m_dm;
    TArchiv &m_archiv;
    TransferObserver m_silent;
    TransferObserver *m_observer;
    ConnectionSettings m_settings;
    std::unique_ptr<LabFtp> m_ftp;
    // The same session for requestStop from another thread.
    std::atomic<LabFtp *> m_ftpForStop{nullptr};
    std::unique_ptr<LabHttp> m_http;
    UpdateCheck m_updateCheck;
    std::unique_ptr<Updates> m_updates;
    std::atomic<Updates *> m_updatesForStop{nullptr};

    bool m_active = false;
    std::atomic<bool> m_stopRequested{false};
    int m_currentOrder = 0;
    qint64 m_completed = 0;
    qint64 m_total = 0;
    qint64 m_fileSize = 0;
    QElapsedTimer m_transferStart;
    double m_lastSpeed = 0;
};
