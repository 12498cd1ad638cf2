// SPDX-FileCopyrightText: 2026 The T3config developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "registry/RegistryEvents.h"

#include <QCryptographicHash>
#include <QJsonArray>

#include "registry/SessionRecorder.h"
#include "session/Controller.h"

namespace {

// Turns what a front end knows of a session, a settings transfer, a flash, a history download or a
// GPS file operation into registry records, and turns a stored event back into one line of text.
// Each event builder sets a kind, a result and a JSON detail object; EventSummary picks its branch
// by the kind and reads the same detail keys. A key renamed in a builder must be renamed there
// too, or the summary loses that part without an error. Optional texts go in as JSON null when
// empty, which reads back as an empty string.
QJsonArray Strings(const QStringList& list) {
    QJsonArray out;
    for (const QString& s : list)
        out.append(s);
    return out;
}

// Pads to four upper-case hexadecimal digits, so 26 becomes "001A".
QString Hex4(int address) {
    return QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper();
}

// Keeps the key in the detail object with a null value, so a reader can tell "nothing to report"
// from a key that this kind of event does not have.
QJsonValue TextOrNull(const QString& s) {
    return s.isEmpty() ? QJsonValue() : QJsonValue(s);
}

}  // namespace

TSessionStart SessionStartOf(const TController& c, const QString& port, const QString& phone,
                             const QString& program, const QDateTime& started) {
    TSessionStart s;
    // Both branches give UTC, so sessions recorded in different time zones compare directly.
    s.started = started.isValid() ? started.toUTC() : QDateTime::currentDateTimeUtc();
    s.imei = QString::fromStdString(c.Imei);
    // The hardware type word tells the kind from build 81 on, the flash from 63.
    const bool typeDecoded = !c.FlashName.empty();
    // Without a flash name, or on a build below 81, the hardware field keeps its default rather
    // than naming a kind the unit did not tell. Variant 0 is "Tarvik3" and every other value
    // "Tarvik3P".
    if (typeDecoded && c.BuildNumber >= 81)
        s.hardware =
            c.HardwareVariant == 0 ? QStringLiteral("Tarvik3") : QStringLiteral("Tarvik3P");
    s.flash = QString::fromStdString(c.FlashName);
    s.version = QString::fromStdString(c.VersionText);
    // The phone number alone decides the link: a session without one counts as a cable session.
    s.link = phone.isEmpty() ? QStringLiteral("cable") : QStringLiteral("gsm");
    s.phone = phone;
    s.port = port;
    s.program = program;
    s.login = RegistryLogin();
    s.host = RegistryHost();
    return s;
}

QString Sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

TRegistryEvent SettingsEvent(const TSettingsRecord& r) {
    TRegistryEvent e;
    e.kind = r.kind;
    e.result = r.result;
    // EventSummary talks of changes only when this is set, so an event without settings is not
    // reported as "no change".
    e.hasSettings = !r.settings.isEmpty();
    e.settings = r.settings;
    e.pages = r.pages;
    e.complete = r.complete;
    QJsonObject d;
    d.insert(QStringLiteral("pages"), Strings(r.pages));
    d.insert(QStringLiteral("failed"), Strings(r.failed));
    d.insert(QStringLiteral("file"), TextOrNull(r.file));
    // Present only when there are such keys, unlike the lists above, which are stored even when
    // empty.
    if (!r.stateKeys.isEmpty())
        d.insert(QStringLiteral("pageState"), Strings(r.stateKeys));
    // Only a write has something to compare, so these keys are missing from reads and backups.
    if (r.kind == QLatin1String(t3event::Write)) {
        d.insert(QStringLiteral("backup"), TextOrNull(r.backup));
        d.insert(QStringLiteral("verified"), r.verified);
        // Stored even when empty. An empty list means equality only together with "verified",
        // which is why EventSummary looks at that flag first.
        QJsonArray diffs;
        for (const auto& x : r.differences)
            diffs.append(QJsonObject{{QStringLiteral("section"), x.section},
                                     {QStringLiteral("key"), x.key},
                                     {QStringLiteral("written"), x.before},
                                     {QStringLiteral("read"), x.after}});
        d.insert(QStringLiteral("differences"), diffs);
        d.insert(QStringLiteral("written"), Strings(r.written));
        d.insert(QStringLiteral("notWritten"), Strings(r.notWritten));
    }
    e.detail = d;
    return e;
}

TRegistryEvent FlashEvent(const TFlashRecord& r) {
    TRegistryEvent e;
    e.kind = QString::fromLatin1(t3event::Flash);
    // The order settles overlapping cases: a confirmed end wins over a cancel, and a cancel wins
    // over the block count. A run cancelled after 40 blocks is Cancelled, one that broke off after
    // 40 is Incomplete, and one that broke off before the first acknowledged block is Failed.
    e.result = QString::fromLatin1(r.done          ? t3result::Done
                                   : r.cancelled   ? t3result::Cancelled
                                   : r.written > 0 ? t3result::Incomplete
                                                   : t3result::Failed);
    QJsonObject d;
    d.insert(QStringLiteral("source"), r.source);
    d.insert(QStringLiteral("image"), r.image);
    d.insert(QStringLiteral("identity"), r.identity);
    if (!r.fileSha256.isEmpty())
        d.insert(QStringLiteral("fileSha256"), r.fileSha256);
    d.insert(QStringLiteral("blocks"), r.blocks);
    d.insert(QStringLiteral("written"), r.written);
    d.insert(QStringLiteral("resumed"), r.resumedAtRow > 1);
    // Rows count from 1 while the stored address counts from 0: a resume at row 27 is stored as
    // "001A". Row 1 is a start from the beginning, so it gives null and "resumed" is false.
    d.insert(QStringLiteral("resumedAt"),
             r.resumedAtRow > 1 ? QJsonValue(Hex4(r.resumedAtRow - 1)) : QJsonValue());
    d.insert(QStringLiteral("lineFailure"), r.lineFailure);
    d.insert(QStringLiteral("failedStep"), TextOrNull(r.failedStep));
    d.insert(QStringLiteral("error"), TextOrNull(r.error));
    e.detail = d;
    return e;
}

TRegistryEvent HistoryEvent(const TDownloadRecord& r) {
    TRegistryEvent e;
    e.kind = QString::fromLatin1(t3event::History);
    // A download that got everything is Done even if a cancel came as well. There is no Failed
    // here: whatever else stops it leaves it Incomplete, even with no records.
    e.result = QString::fromLatin1(r.complete    ? t3result::Done
                                   : r.cancelled ? t3result::Cancelled
                                                 : t3result::Incomplete);
    QJsonObject d;
    // The value is either the string "all" or an object with both ends; EventSummary tells the two
    // apart by the JSON type.
    if (r.wholeRing)
        d.insert(QStringLiteral("range"), QStringLiteral("all"));
    else
        d.insert(QStringLiteral("range"), QJsonObject{{QStringLiteral("from"), Hex4(r.first)},
                                                      {QStringLiteral("to"), Hex4(r.last)}});
    d.insert(QStringLiteral("records"), r.records);
    d.insert(QStringLiteral("flagged"), r.flagged);
    d.insert(QStringLiteral("complete"), r.complete);
    d.insert(QStringLiteral("stoppedAt"), TextOrNull(r.stoppedAt));
    d.insert(QStringLiteral("file"), TextOrNull(r.file));
    e.detail = d;
    return e;
}

// Save and load differ only in the event kind; the failure text is stored whatever `done` says, as
// null when empty.
TRegistryEvent GpsEvent(bool save, const QString& file, bool done, const QString& failure) {
    TRegistryEvent e;
    e.kind = QString::fromLatin1(save ? t3event::GpsSave : t3event::GpsLoad);
    e.result = QString::fromLatin1(done ? t3result::Done : t3result::Failed);
    e.detail = QJsonObject{{QStringLiteral("file"), file},
                           {QStringLiteral("failure"), TextOrNull(failure)}};
    return e;
}

// Collects the parts that apply and joins them with "; ". Missing and null keys read as empty
// strings, empty lists, zero or false, so an event with fewer keys still gives a line.
QString EventSummary(const TTimelineEvent& e) {
    const QJsonObject& d = e.detail;
    QStringList parts;
    auto strings = [&](const char* key) {
        QStringList out;
        for (const auto& v : d.value(QLatin1String(key)).toArray())
            out << v.toString();
        return out;
    };
    const QString file = d.value(QStringLiteral("file")).toString();
    if (e.kind == QLatin1String(t3event::Read) || e.kind == QLatin1String(t3event::Write) ||
        e.kind == QLatin1String(t3event::Backup)) {
        parts << QStringLiteral("pages ") + strings("pages").join(QStringLiteral(", "));
        const QStringList failed = strings("failed");
        if (!failed.isEmpty())
            parts << QStringLiteral("failed: ") + failed.join(QStringLiteral(", "));
        if (e.kind == QLatin1String(t3event::Write)) {
            const int diffs = d.value(QStringLiteral("differences")).toArray().size();
            // Verification comes first, because a write that was not read back has no differences
            // either and would otherwise be shown as "read back equal".
            if (!d.value(QStringLiteral("verified")).toBool())
                parts << QStringLiteral("not read back");
            else if (diffs > 0)
                parts << QStringLiteral("%1 read back otherwise").arg(diffs);
            else
                parts << QStringLiteral("read back equal");
        }
        if (!file.isEmpty())
            parts << QStringLiteral("file ") + file;
        // The first record comes before the count of changes, since there is no earlier record to
        // which a count could refer.
        if (e.hasSettings && e.firstConfiguration)
            parts << QStringLiteral("the unit's first record");
        else if (e.hasSettings && e.changes.empty())
            parts << QStringLiteral("no change");
        else if (e.hasSettings)
            parts << QStringLiteral("%1 changed").arg(e.changes.size());
    } else if (e.kind == QLatin1String(t3event::Flash)) {
        parts << d.value(QStringLiteral("image")).toString();
        // Blocks acknowledged in this run against blocks of the whole image, so a resumed run that
        // finishes can still show fewer than the total.
        parts << QStringLiteral("%1 of %2 blocks")
                     .arg(d.value(QStringLiteral("written")).toInt())
                     .arg(d.value(QStringLiteral("blocks")).toInt());
        if (d.value(QStringLiteral("resumed")).toBool())
            parts << QStringLiteral("resumed at ") +
                         d.value(QStringLiteral("resumedAt")).toString();
        const QString step = d.value(QStringLiteral("failedStep")).toString();
        if (!step.isEmpty())
            parts << step;
        // The first 16 of the hexadecimal digits are enough to tell images apart in a line of
        // text; the detail keeps the full value.
        parts << QStringLiteral("sha256 ") +
                     d.value(QStringLiteral("identity")).toString().left(16);
    } else if (e.kind == QLatin1String(t3event::History)) {
        const QJsonValue range = d.value(QStringLiteral("range"));
        parts << (range.isObject()
                      ? QStringLiteral("%1 to %2")
                            .arg(range.toObject().value(QStringLiteral("from")).toString(),
                                 range.toObject().value(QStringLiteral("to")).toString())
                      : QStringLiteral("whole ring"));
        parts << QStringLiteral("%1 records").arg(d.value(QStringLiteral("records")).toInt());
        const QString stopped = d.value(QStringLiteral("stoppedAt")).toString();
        if (!stopped.isEmpty())
            parts << QStringLiteral("stopped at ") + stopped;
        parts << (file.isEmpty() ? QStringLiteral("no file") : QStringLiteral("file ") + file);
    } else {
        // Takes the GPS events and any kind not named above, so a new kind needs its own branch to
        // show more than a file and a failure.
        parts << QStringLiteral("file ") + file;
        const QString failure = d.value(QStringLiteral("failure")).toString();
        if (!failure.isEmpty())
            parts << failure;
    }
    return parts.join(QStringLiteral("; "));
}
