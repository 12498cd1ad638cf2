// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A PostgreSQL server of the test's own: initdb and pg_ctl from Debian's
// postgresql package, in a temporary folder, listening on a Unix socket in
// that folder only (no TCP port to clash with anyone), with a password that
// reaches libpq through a password file (PGPASSFILE), as a workshop's would.
// Started by the test and stopped at its end. PostgreSQL refuses to run as
// root: as root the server runs as the user "nobody".

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <string>

class TPgServer {
  public:
    // The folder of initdb and pg_ctl; empty when PostgreSQL is not installed.
    static QString BinDir() {
#ifdef T3_PG_BINDIR
        return QStringLiteral(T3_PG_BINDIR);
#else
        return {};
#endif
    }

    TPgServer() {
        if (BinDir().isEmpty()) {
            error_ = QStringLiteral(
                "PostgreSQL's initdb was not found (scripts/setup installs "
                "postgresql)");
            return;
        }
        StopLeftovers();
        char tmpl[] = "/tmp/t3-pg.XXXXXX";
        if (!::mkdtemp(tmpl)) {
            error_ = QStringLiteral("mkdtemp failed");
            return;
        }
        dir_ = QString::fromLocal8Bit(tmpl);
        ::chmod(tmpl, 0755);
        WriteFile(dir_ + QStringLiteral("/owner"), QByteArray::number(::getpid()), 0644);
        password_ = QUuid::createUuid().toString(QUuid::Id128);
        const QString pwfile = dir_ + QStringLiteral("/pw");
        WriteFile(pwfile, password_.toUtf8() + '\n', 0600);
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody) {
                error_ = QStringLiteral("no user nobody to run PostgreSQL as");
                return;
            }
            asNobody_ = true;
            const int rc1 = ::chown(tmpl, nobody->pw_uid, nobody->pw_gid);
            const int rc2 =
                ::chown(pwfile.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid);
            (void)rc1;
            (void)rc2;
        }
        if (!Run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), DataDir(), QStringLiteral("-U"), User(),
                  QStringLiteral("--auth=scram-sha-256"), QStringLiteral("--pwfile=") + pwfile,
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")})) {
            error_ = QStringLiteral("initdb failed: ") + output_;
            return;
        }
        QFile::remove(pwfile);
        // The client's side: the password where libpq looks for it.
        passFile_ = dir_ + QStringLiteral("/client.pgpass");
        WriteFile(passFile_, ("*:*:*:" + User() + ":" + password_ + "\n").toUtf8(), 0600);
        qputenv("PGPASSFILE", passFile_.toLocal8Bit());
        if (!Start())
            error_ = QStringLiteral("the server did not start: ") + output_;
    }

    ~TPgServer() {
        if (running_)
            Stop();
        if (!dir_.isEmpty())
            QDir(dir_).removeRecursively();
    }
    TPgServer(const TPgServer&) = delete;
    TPgServer& operator=(const TPgServer&) = delete;

    bool Ready() const {
        return error_.isEmpty();
    }
    const QString& Error() const {
        return error_;
    }

    bool Start() {
        running_ = Run(
            QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), DataDir(), QStringLiteral("-l"),
             dir_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-o"),
             QStringLiteral("-c listen_addresses='' -k ") + dir_ + QStringLiteral(" -c fsync=off"),
             QStringLiteral("start")});
        return running_;
    }
    // A server that goes away as a crashed or unplugged one does: at once,
    // its connections cut.
    bool Stop() {
        const bool ok =
            Run(QStringLiteral("pg_ctl"),
                {QStringLiteral("-D"), DataDir(), QStringLiteral("-m"), QStringLiteral("immediate"),
                 QStringLiteral("-w"), QStringLiteral("stop")});
        running_ = !ok;
        return ok;
    }

    QString User() const {
        return QStringLiteral("t3");
    }
    QString SocketDir() const {
        return dir_;
    }
    // The registry URL of the server's default database; no password in it.
    QString Url(const QString& database = QStringLiteral("postgres")) const {
        return QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(database, dir_, User());
    }
    QString PassFile() const {
        return passFile_;
    }

  private:
    QString DataDir() const {
        return dir_ + QStringLiteral("/data");
    }

    // A test that crashed (or a sanitizer that aborted it) could not stop its
    // server: the servers of test processes that are gone are stopped here.
    void StopLeftovers() {
        const QDir tmp(QStringLiteral("/tmp"));
        for (const QString& name :
             tmp.entryList({QStringLiteral("t3-pg.*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString dir = tmp.filePath(name);
            QFile owner(dir + QStringLiteral("/owner"));
            if (!owner.open(QIODevice::ReadOnly))
                continue;
            const pid_t pid = static_cast<pid_t>(owner.readAll().trimmed().toLong());
            if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH)
                continue;
            const QString saved = dir_;
            dir_ = dir;
            asNobody_ = ::geteuid() == 0;
            Stop();
            QDir(dir).removeRecursively();
            dir_ = saved;
        }
    }

    static void WriteFile(const QString& path, const QByteArray& bytes, int mode) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        f.close();
        ::chmod(path.toLocal8Bit().constData(), static_cast<mode_t>(mode));
    }

    bool Run(const QString& tool, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString path = BinDir() + QLatin1Char('/') + tool;
        if (asNobody_)
            p.start(QStringLiteral("runuser"),
                    QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                QStringLiteral("--"), path} +
                        args);
        else
            p.start(path, args);
        if (!p.waitForFinished(120000)) {
            output_ = QStringLiteral("%1 did not finish").arg(tool);
            p.kill();
            p.waitForFinished();
            return false;
        }
        output_ = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString dir_;
    QString password_;
    QString passFile_;
    QString output_;
    QString error_;
    bool asNobody_ = false;
    bool running_ = false;
};
