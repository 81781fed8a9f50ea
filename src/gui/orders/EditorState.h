#pragma once

#include "Money.h"
#include "OrderEditorData.h"
#include "WaitCursor.h"

#include <QApplication>

class Orders;
class TArchiv;
class TDM;

// What the order editor window and its pieces share: the data they work on, the
// open order and the flags that keep one piece's programmatic changes from being
// taken for the user's.
struct EditorState {
    EditorState(TDM &dm, TArchiv &archiv, Orders &orders) : dm(dm), archiv(archiv), orders(orders) {}

    TDM &dm;
    TArchiv &archiv;
    Orders &orders;

    int orderId = 0;
    EditorData::Order order;
    bool orderOpen = false;
    // From the start to the end of opening.
    bool loading = false;
    // While the settings panel and the list are filled by the program.
    bool syncing = false;
    // While the work boxes are set by the program.
    bool holdWorkChanges = false;
    bool readOnly = false;
    // Pictures being added; the window may not close meanwhile.
    int busy = 0;
};

// Sets a flag for a scope and puts the old value back on every way out.
class FlagScope
{
public:
    FlagScope(bool &flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};
