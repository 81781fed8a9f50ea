#pragma once

#include "Money.h"

#include <QString>
#include <functional>

class TDM;
class TArchiv;
class ArchiveImport;

// The order lifecycle: create, confirm (with the package), return to in-progress,
// delete; and the item rows that pictures become.
class Orders
{
public:
    enum Status { InProgress = 0, Confirmed = 1, Sent = 2 };
    enum Type { Normal = 0, Express = 1, Hobby = 2 };

    Orders(TDM &dm, TArchiv &archiv);

    // Asked while no collection point is known; gets the current code and
    // returns the chosen one (the given one when cancelled).
    using PointChooser = std::function<QString(const QString &current)>;

    // Inserts the order with the remembered defaults and returns its number.
    // Without a chooser an unknown collection point is refused.
    int CreateOrder(int type, const PointChooser &choose);
    void ConfirmOrder(int orderId);
    void UnconfirmOrder(int orderId);
    // False when the question was not answered Yes.
    bool DeleteOrder(int orderId);

    // Whether AddPicture first asks about a picture whose bytes the order already holds
    // as an item. Items made deliberately ("Duplikovat") are not questioned.
    enum class Duplicates { Allow, Ask };
    // AddPicture's result when the customer chose not to add the picture again.
    static constexpr int Skipped = 0;

    // One picture as a new item: imports it (from a file, or as a copy of an
    // archive picture) and appends the row after the last by Poradi.
    // Returns the new SouborID, -1 when the picture was refused, or Skipped.
    int AddPicture(int orderId, const QString &fileName, int archiveId, int work, int quantity, int modifier,
                   Duplicates duplicates = Duplicates::Allow);
    // The question asked before a picture that the order holds is added again.
    static QString duplicateQuestion(const QString &name);

    // Price, size and count of the order's items for the given business group.
    void RecalcPrice(int orderId, int businessGroup, Money cdPrice);
    // The business group of a collection point; 0 when it is unknown.
    int BusinessGroup(const QString &point) const;
    // The CD burning charge: Rezie of the CD work's price row for the group.
    Money CDPrice(int businessGroup) const;

    // The start-up clean-up of the client's own leftovers: hidden work folders in
    // the transfer folder, packages of orders that are not confirmed (left by an
    // interrupted confirmation, return or deletion) when they are provably the
    // client's own, and archive files of a deletion cut short. Other folders in a
    // package's place stay; they and whatever could not be removed are named in
    // one warning.
    void RemoveStalePackages();

    // Whether the last UnconfirmOrder or DeleteOrder left files or folders behind
    // (the database change stands; the error has been shown).
    bool lastRemovalFailed() const { return m_removalFailed; }

    QString packageFolder(int orderId) const;

    static int modifier(int surface, int format, int placement) { return surface + 8 * format + 32 * placement; }
    // "Normal", "Express", "Hobby"; "???" for any other value.
    static QString typeText(int type);

    // Removes an order's package when it is provably the client's own (none there
    // counts as removed); otherwise *problem names what stayed and why.
    bool removePackage(int orderId, QString *problem);

private:
    bool holdsPicture(int orderId, const ArchiveImport &picture);

    TDM &m_dm;
    TArchiv &m_archiv;
    bool m_removalFailed = false;
};
