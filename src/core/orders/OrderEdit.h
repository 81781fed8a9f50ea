#pragma once

#include <QString>

class TDM;

// Field changes of an order and of its items, each written at once as one
// statement, the way the order editor saves its inputs. Callers decide when the
// price is recomputed (Orders::RecalcPrice).
namespace OrderEdit
{
// What the editor's note memo accepts.
constexpr int NoteLimit = 250;
// The quantity box's range.
constexpr int MaxQuantity = 500;

// Bits of zakazka.Special.
enum SpecialFlag { CdBurning = 1, CalibrationPicture = 2 };

// Throws the editor's Czech notice for a confirmed or sent order (and for a
// missing one): only an order in progress may change.
void ensureEditable(const TDM &dm, int orderId);

// The length n a column of the user database declares as VARCHAR(n), read from
// the database itself; 0 for a column without one.
int columnLimit(const TDM &dm, const char *table, const char *column);

// Empty texts are stored as NULL, as a cleared input box leaves them. A text
// longer than its column is refused with a message naming the field and the
// most it takes; nothing is written then.
void setCustomer(TDM &dm, int orderId, const QString &text);
void setEmail(TDM &dm, int orderId, const QString &text);
void setSms(TDM &dm, int orderId, const QString &text);
// Keeps the first NoteLimit characters; returns what was stored.
QString setNote(TDM &dm, int orderId, const QString &text);
// The customer's data become the defaults of new orders (ZAKAZNIK, EMAIL, SMS).
void rememberCustomer(TDM &dm, int orderId);

// 0 stores NULL: an order without work.
void setWork(TDM &dm, int orderId, int work);
// Every item of the order gets the work.
void setWorkOfAllItems(TDM &dm, int orderId, int work);
void setPoint(TDM &dm, int orderId, const QString &code);
// Sets or clears one bit of Special; the other bits stay.
void setSpecialFlag(TDM &dm, int orderId, SpecialFlag flag, bool on);

// Whether the order editor offers the work for an order of this type: an
// enabled work with a Czech description, Express works for Express orders,
// Hobby works for Hobby orders, neither for Normal ones.
bool workOffered(const TDM &dm, int orderType, int work);

// A negative quantity counts by its absolute value; the result lies in 0..MaxQuantity.
int clampQuantity(qint64 quantity);
// Stores clampQuantity(quantity) and returns it.
int setItemQuantity(TDM &dm, int itemId, qint64 quantity);
void setItemWork(TDM &dm, int itemId, int work);
// surface + 8 × format + 32 × placement.
void setItemModifier(TDM &dm, int itemId, int surface, int format, int placement);
} // namespace OrderEdit
