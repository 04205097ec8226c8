// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// OpenDocument files read from outside the program: their zip entries through unzip, their text
// as LibreOffice converts it. No widgets, so the core's tests can use it too. A missing tool
// fails the test rather than skipping it (scripts/packages.txt installs both).

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>

// The first start of LibreOffice on a busy machine takes minutes.
inline constexpr int kOfficeTimeoutMs = 15 * 60 * 1000;

// One entry of a zip file as unzip extracts it; error says what failed.
inline QByteArray zipEntry(const QString& zip, const QString& entry, QString* error) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0) {
        *error =
            QStringLiteral("unzip -p %1 %2: %3 %4")
                .arg(zip, entry, unzip.errorString(), QString::fromLocal8Bit(unzip.readAllStandardError()));
        return {};
    }
    return unzip.readAllStandardOutput();
}

// The paragraphs of a document's content.xml in order, one for each paragraph, heading and table
// cell's paragraph, as a reader sees them: spaces, tabs and line breaks as the characters.
inline QStringList odtParagraphs(const QByteArray& contentXml) {
    QStringList out;
    QXmlStreamReader xml(contentXml);
    QString current;
    int depth = 0; // inside a text:p or text:h
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == u"p" || name == u"h") {
                if (depth++ == 0) current.clear();
            } else if (depth > 0 && name == u"s") {
                const int n = xml.attributes().value(QLatin1String("text:c")).toInt();
                current += QString(std::max(n, 1), QLatin1Char(' '));
            } else if (depth > 0 && name == u"tab") {
                current += QLatin1Char('\t');
            } else if (depth > 0 && name == u"line-break") {
                current += QLatin1Char('\n');
            }
        } else if (xml.isEndElement() && (name == u"p" || name == u"h")) {
            if (--depth == 0) out << current;
        } else if (xml.isCharacters() && depth > 0) {
            current += xml.text();
        }
    }
    if (xml.hasError()) out << QStringLiteral("XML error: ") + xml.errorString();
    return out;
}

// The picture a document holds, as its manifest lists it (PNG); error says what failed.
inline QImage odtPicture(const QString& zip, QString* error) {
    const QString manifest = QString::fromUtf8(zipEntry(zip, QStringLiteral("META-INF/manifest.xml"), error));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<manifest:file-entry[^>]*full-path=\"(Pictures/[^\"]+)\"[^>]*>"))
            .match(manifest);
    if (!m.hasMatch() || !m.captured(0).contains(QStringLiteral("media-type=\"image/png\""))) {
        if (error->isEmpty()) *error = QStringLiteral("no PNG picture in the manifest: ") + manifest;
        return {};
    }
    return QImage::fromData(zipEntry(zip, m.captured(1), error));
}

// Converts the files with one run of LibreOffice into outDir (format as for --convert-to) in a
// profile of its own, so that parallel tests do not share one. Returns what went wrong, or an
// empty text when it ran through with nothing on its error output.
inline QString convertWithOffice(const QStringList& files, const QString& format, const QString& outDir) {
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (launcher.isEmpty())
        return QStringLiteral("soffice not found: install libreoffice-writer-nogui (scripts/packages.txt)");
    // The program itself rather than its launcher script, which notes on the error output that
    // Java is missing: nothing to do with the document read.
    const QString program =
        QFileInfo(QFileInfo(launcher).canonicalFilePath()).dir().filePath(QStringLiteral("soffice.bin"));
    QTemporaryDir home;
    QProcess office;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    office.setProcessEnvironment(env);
    const QStringList arguments =
        QStringList{QStringLiteral("-env:UserInstallation=") +
                        QUrl::fromLocalFile(home.filePath(QStringLiteral("profile"))).toString(),
                    QStringLiteral("--headless"),
                    QStringLiteral("--norestore"),
                    QStringLiteral("--convert-to"),
                    format,
                    QStringLiteral("--outdir"),
                    outDir} +
        files;
    // A fresh profile is made in a first run that asks to be started again (exit code 81), as the
    // launcher would.
    QString err;
    for (int run = 0; run < 3; ++run) {
        office.start(QFileInfo::exists(program) ? program : launcher, arguments);
        if (!office.waitForFinished(kOfficeTimeoutMs)) {
            office.kill();
            office.waitForFinished();
            return QStringLiteral("soffice did not finish: ") + office.errorString();
        }
        err += QString::fromLocal8Bit(office.readAllStandardError()).trimmed();
        if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 81) break;
    }
    if (office.exitStatus() != QProcess::NormalExit || office.exitCode() != 0 || !err.isEmpty())
        return QStringLiteral("soffice exit %1: %2").arg(office.exitCode()).arg(err);
    return {};
}

// Where the lines hold the expected ones one after another, or -1.
inline qsizetype indexOfRun(const QStringList& lines, const QStringList& expected) {
    for (qsizetype i = 0; i + expected.size() <= lines.size(); ++i)
        if (lines.mid(i, expected.size()) == expected) return i;
    return -1;
}
