#pragma once

#include "MaskFolder.h"
#include "MaskInstall.h"
#include "TransferFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

// Masks against the real FTP server of the transfer tests: its anonymous area is
// the server's home, so Download/Masky/<ID>/ is laid out there.
class MaskFixture : public TransferFixture
{
protected:
    // Bytes of a given length that differ from file to file.
    static QByteArray bytes(qint64 size, char seed = 'a')
    {
        QByteArray b(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            b[i] = char(seed + (i * 7) % 23);
        return b;
    }

    static void write(const QString &file, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
        ASSERT_EQ(f.write(data), data.size());
    }

    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString maskFolder(int id) const { return MaskFolder::forMaskIn(home.path(), id); }
    QString serverFile(int id, const QString &name) const
    {
        return ftp.home() + QStringLiteral("Download/Masky/") + QString::number(id) + QLatin1Char('/') + name;
    }

    // Puts a mask row in place of any with that ID (no translation, no windows).
    void setMask(int id, const QString &podklad, qint64 size, int installed = 0)
    {
        Sql::run(dm->masterDb(), QStringLiteral("delete from maska where ID=:id"), {{"id", id}});
        Sql::run(
            dm->masterDb(),
            QStringLiteral("insert into maska (ID, WIDTH, HEIGHT, PODKLAD, PODKLAD_VELIKOST, INSTALOVANO, "
                           "JAZYK_MASKY) values (:id, 100, 100, :p, :s, :i, 'CZ')"),
            {{"id", id}, {"p", podklad}, {"s", size}, {"i", installed}});
    }
    void setName(int id, const QString &name, const QString &language = QStringLiteral("CZ"))
    {
        Sql::run(dm->masterDb(),
                 QStringLiteral(
                     "insert into maska_preklad (ID_MASKA, JAZYK, NAZEV, POPIS) values (:id, :j, :n, '')"),
                 {{"id", id}, {"j", language}, {"n", name}});
    }
    QVariant flag(int id) const
    {
        return Sql::scalar(dm->masterDb(), QStringLiteral("select INSTALOVANO from maska where ID=:id"),
                           {{"id", id}});
    }

    // The entries of a mask's folder, hidden ones included.
    QStringList entries(int id) const
    {
        return QDir(maskFolder(id))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The commands the server received whose verb is one of these.
    QStringList commands(const QStringList &verbs) const
    {
        QStringList out;
        for (const QString &line : ftp.log())
            if (verbs.contains(line.section(QLatin1Char(' '), 0, 0).toUpper()))
                out << line;
        return out;
    }
};
