#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QTemporaryDir>

#include <memory>

class TDM;
class ScriptedInteraction;

// Inserts one row with the given columns, all bound as parameters; returns its key.
int insertRow(const QSqlDatabase &db, const QString &table, const QVariantMap &values);

// A fresh home folder made by scripts/make-home: the delivered User.mdb and the
// demo Master.mdb in a temporary folder that disappears with the object.
class TestHome
{
public:
    // With databases=false the folder stays empty (for start-up failure cases).
    explicit TestHome(bool databases = true);
    QString path() const; // ends with "/"
    QString file(const QString &relative) const { return path() + relative; }
    // A started data module on this home (databases open, settings seeded, folders made).
    std::unique_ptr<TDM> startDm(ScriptedInteraction &ui) const;

    static QString sourceDir();
    static QString binaryDir();

private:
    QTemporaryDir m_dir;
};
