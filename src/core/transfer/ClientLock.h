#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Every running client holds its own lock file in the home folder for as long as
// it runs, so the updater can wait until no client uses the program files before
// it replaces them. Distinct from the RunLock, which serialises transfers: a
// client that only shows its windows holds this one and not that one.
namespace ClientLock {

// Held until the returned object goes; nullptr when the lock file cannot be
// written (the client still starts: the updater then cannot see it).
std::unique_ptr<QLockFile> hold(const QString &homeFolder);

// True while some client of this home folder still runs. Lock files whose
// holder has died are removed on the way.
bool anyRunning(const QString &homeFolder);

} // namespace ClientLock
