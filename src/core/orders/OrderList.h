#pragma once

#include "Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// One row of the main window's order list, as stored.
struct OrderListRow {
    int id = 0;
    QString date; // the folder's date column as stored ("yyyy-MM-dd HH:mm:ss"), empty when NULL
    Money price;
    int special = 0;
    int idCentra = 0;
    QString point;
    int files = 0;
    qint32 size = 0;
    int type = 0;
    QString note;
};

// The orders of one status with the date column that folder shows (creation,
// confirmation or sending), in the order the database returns them. Read through
// SQLite directly: ten thousand orders must list in a blink.
QList<OrderListRow> ReadOrderList(const QSqlDatabase &db, int status);
