#pragma once

#include "DM.h"
#include "ScriptedInteraction.h"
#include "TestHome.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// A started data module on a fresh demo home (site LUM, points LUM-101 … LUM-130).
class DemoHome
{
public:
    TestHome home;
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm = home.startDm(ui);
};

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}
