#pragma once
// A private Firebird 3 server on loopback for the tests that need several processes' worth of
// connections: its own folder, configuration, security database and free TCP port, started as a
// child of the test program and stopped with it. The machine's own server, if any, is not touched.
//
// Databases are reached through it as prefix() + "/absolute/path.fdb". The test program keeps
// opening plain paths with the embedded engine at the same time; a file held by the server cannot
// be opened by the embedded engine meanwhile (Firebird refuses it), so each file is used one way.
// The server runs as the test program's user, so it reaches files in the program's temporary folders.
#include "db/Firebird.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Makes the folder and the security database and starts the server; returns once the server
    // listens on its port. Throws std::runtime_error with the reason, the server's output and log.
    void start();
    // Stops the server (terminate, then kill) and removes its folder. Safe to call twice.
    void stop();
    bool isRunning() const;

    // "127.0.0.1/PORT:", to put before an absolute database path.
    QString prefix() const;
    quint16 port() const { return port_; }
    qint64 pid() const;
    // The server's folder (ends with "/"): firebird.conf, security3.fdb, lock/.
    QString folder() const;

    // The ordinary user of the security database besides SYSDBA (whose password is the program's
    // own, TdmGenerale::connectParams()).
    static db::ConnectParams ordinaryUser();
    // Gives the ordinary user every right on the tables, views, procedures and sequences of the
    // database at path (a plain absolute path): Firebird 3 lets any user of the security database
    // attach, but only the owner (SYSDBA here) may touch the objects without grants.
    void grantOrdinaryUser(const QString &path) const;

private:
    void prepareFolder();
    void writeConfig();
    void createSecurityDatabase();
    bool launch(QString *why);
    QProcessEnvironment environment() const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QProcess> proc_;
    quint16 port_ = 0;
};
