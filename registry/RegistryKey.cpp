// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RegistryKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Creates and loads the registry key file, and seals and opens single values with that key through
// libsodium. Load has to succeed first: without a valid key Seal returns an empty array and Open
// returns false. A new key file is read back through the same path as an old one, so the key in
// use is the one on disk. Errors of system calls are reported from errno, which has to be read
// before another call changes it.
QString Errno() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// sodium_init runs once, on the first call, and its outcome is kept; it returns a negative number
// only on failure, and 1 when the library was already initialised.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Makes each missing level from the top down: for "/a/b/c" it tries "/a", "/a/b" and "/a/b/c".
// Starting at 1 skips the leading slash. Levels that exist give EEXIST and keep their permissions.
bool MakeFolder(const QString& dir, QString& error) {
    const std::string d = QDir::cleanPath(dir).toStdString();
    for (std::size_t at = 1; at <= d.size(); ++at) {
        if (at != d.size() && d[at] != '/')
            continue;
        if (::mkdir(d.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) {
            error = QStringLiteral("cannot make the folder %1: %2")
                        .arg(QString::fromStdString(d.substr(0, at)), Errno());
            return false;
        }
    }
    return true;
}

// A new key written whole into a temporary file, then linked into place:
// link() fails when another program was first, and then its key is the one.
bool CreateKeyFile(const QString& path, QString& error) {
    if (!MakeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    unsigned char key[TRegistryKey::KeySize];
    randombytes_buf(key, sizeof key);
    const QByteArray line =
        QByteArray(reinterpret_cast<const char*>(key), sizeof key).toBase64() + '\n';
    sodium_memzero(key, sizeof key);
    // mkstemp replaces the six X's. The file sits beside its target because link() cannot cross
    // file systems.
    std::string temp = (path + QStringLiteral(".XXXXXX")).toStdString();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = QStringLiteral("cannot create %1: %2").arg(path, Errno());
        return false;
    }
    ::fchmod(fd, 0600);
    // A short write counts as a failure, and fsync comes before the link, so that the final name
    // is not given to a key still on its way to the disk.
    const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) ==
                             static_cast<ssize_t>(line.size()) &&
                         ::fsync(fd) == 0;
    // close and unlink may overwrite errno, so it is saved here and restored for the message.
    const int writeErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(temp.c_str());
        errno = writeErrno;
        error = QStringLiteral("cannot write %1: %2").arg(path, Errno());
        return false;
    }
    // EEXIST counts as success: another program's key is in place, and Load reads that one instead
    // of the key made here.
    const bool linked = ::link(temp.c_str(), path.toStdString().c_str()) == 0 || errno == EEXIST;
    const int linkErrno = errno;
    ::unlink(temp.c_str());
    if (!linked) {
        errno = linkErrno;
        error = QStringLiteral("cannot create %1: %2").arg(path, Errno());
        return false;
    }
    return true;
}

}  // namespace

QString TRegistryKey::DefaultPath(const QString& configDir) {
    return configDir + QStringLiteral("/registry.key");
}

bool TRegistryKey::Load(const QString& path, bool create, QString& error) {
    // Cleared first, so after a failed load Valid() is false and no earlier key stays in use.
    key_.clear();
    error.clear();
    if (!SodiumReady()) {
        error = QStringLiteral("libsodium could not be initialised");
        return false;
    }
    if (path.isEmpty()) {
        error = QStringLiteral("no key file");
        return false;
    }
    if (create && !QFileInfo::exists(path) && !CreateKeyFile(path, error))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray key = QByteArray::fromBase64(file.read(4096).trimmed());
    // By default fromBase64 skips characters that are not base64 instead of failing, so the
    // decoded length is what tells a key from other content.
    if (key.size() != KeySize) {
        error = QStringLiteral("%1 is not a registry key (one line of base64, 32 bytes)").arg(path);
        return false;
    }
    key_ = key;
    return true;
}

// Looks at the prefix only; whether the rest can be opened is for Open to find out.
bool TRegistryKey::IsSealed(const QByteArray& value) {
    return value.startsWith(Tag);
}

QByteArray TRegistryKey::Seal(const QByteArray& plain) const {
    if (!Valid())
        return {};
    // The layout is nonce (24 bytes), authentication tag (16), then cipher text: a password of 10
    // bytes gives 50, which is 68 characters of base64 after the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // A nonce must not be used twice with one key; a random one also makes equal passwords seal to
    // different values.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          static_cast<unsigned long long>(plain.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key_.constData()));
    return QByteArray(Tag) + box.toBase64();
}

bool TRegistryKey::Open(const QByteArray& sealed, QByteArray& plain) const {
    plain.clear();
    if (!Valid() || !IsSealed(sealed))
        return false;
    const QByteArray box = QByteArray::fromBase64(sealed.mid(static_cast<int>(std::strlen(Tag))));
    const int overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Keeps the size below from going negative. Exactly 40 bytes is allowed: it is a sealed empty
    // value.
    if (box.size() < overhead)
        return false;
    QByteArray out(box.size() - overhead, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    // Fails when the key is another one or any byte was changed; `plain` then stays empty, as it
    // is set only after this check.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(out.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(box.size()) - crypto_secretbox_NONCEBYTES, nonce,
            reinterpret_cast<const unsigned char*>(key_.constData())) != 0)
        return false;
    plain = out;
    return true;
}
