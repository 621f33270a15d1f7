/*
 * Gives desktop services through the platform's tools. Mail is handed to xdg-email with a composed
 * argument list, and starting at login is kept as .desktop entries in the user's autostart folder.
 * BRTLoginItems holds only a folder, an executable path and a name; each workspace call builds a
 * fresh one, so every query reads the folder again. Entries are matched to this program through
 * the Exec line, which execValueForProgram writes and programOfExecValue reads back, and the
 * resolved paths are compared.
 */
#include "tabwright/FoundationExtensions/Desktop/BRTNSWorkspaceExtension.h"

#include "tabwright/platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString MailProgram = QStringLiteral("xdg-email");
const QString ExecKey = QStringLiteral("Exec=");

// Characters a quoted Exec argument escapes with a backslash.
bool isExecReserved(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

BRTLoginItems loginItemsOfThisApplication()
{
    return BRTLoginItems(BRTLoginItems::userAutostartFolder(), QCoreApplication::applicationFilePath(),
                         QCoreApplication::applicationName());
}

QString canonicalOrAbsolute(const QString &path)
{
    // canonicalFilePath is empty for a path that does not exist, so the absolute path stands in
    // and a missing program can still be compared.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// Does nothing: the flag is accepted and ignored.
void BRTNSWorkspaceExtension::setShowsDockIcon(bool)
{
}

QStringList BRTNSWorkspaceExtension::emailArguments(const QString &recipient, const QString &subject,
                                                    const QString &body, const QStringList &attachments)
{
    QStringList arguments{QStringLiteral("--utf8")};
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    for (const QString &path : attachments)
        arguments << QStringLiteral("--attach") << path;
    // A bare recipient beginning with "-" would be read as an option, and a
    // "?" in a mailto: address would begin headers of its own.
    if (!recipient.isEmpty())
        arguments << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(recipient, "@"));
    return arguments;
}

bool BRTNSWorkspaceExtension::emailToSubjectBodyAttachments(const QString &recipient, const QString &subject,
                                                            const QString &body, const QStringList &attachments)
{
    ProcessLauncher &launcher = ProcessLauncher::shared();
    const QString program = launcher.findExecutable(MailProgram);
    // An empty path is taken to mean the program is absent, so nothing is launched and NO is
    // answered.
    if (program.isEmpty()) {
        qWarning("Error compiling mail to script: %s is not installed", qPrintable(MailProgram));
        return false;
    }
    const int exitCode = launcher.execute(program, emailArguments(recipient, subject, body, attachments));
    // Only exit code 0 counts as success; any other code is logged and answers NO.
    if (exitCode != 0) {
        qWarning("Error running mail to script: %s ended with code %d", qPrintable(MailProgram), exitCode);
        return false;
    }
    return true;
}

bool BRTNSWorkspaceExtension::isAppRegisteredAsLoginItem()
{
    return loginItemsOfThisApplication().isRegistered();
}

void BRTNSWorkspaceExtension::addAppAsLoginItem()
{
    loginItemsOfThisApplication().add();
}

void BRTNSWorkspaceExtension::removeAppFromLoginItem()
{
    loginItemsOfThisApplication().remove();
}

QString BRTLoginItems::userAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
}

BRTLoginItems::BRTLoginItems(const QString &autostartFolder, const QString &executablePath,
                             const QString &applicationName)
    : m_folder(autostartFolder), m_executablePath(executablePath), m_applicationName(applicationName)
{
}

QString BRTLoginItems::execValueForProgram(const QString &path)
{
    // Quoting rule first, then the string-value escape of the backslash;
    // a percent sign is a field code unless doubled.
    QString quoted(QLatin1Char('"'));
    // For the path /x$y, quoting gives "/x\$y", and the backslash doubling below makes it
    // "/x\\$y", which programOfExecValue reads back as /x$y.
    for (const QChar c : path) {
        if (isExecReserved(c))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return quoted;
}

QString BRTLoginItems::programOfExecValue(const QString &value)
{
    QString line;
    for (qsizetype i = 0; i < value.size(); ++i) {  // undo the string-value escapes
        if (value[i] == u'\\' && i + 1 < value.size()) {
            const QChar next = value[++i];
            line += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t')
                    : next == u'r' ? QChar(u'\r') : next;
        } else {
            line += value[i];
        }
    }
    line.replace(QLatin1String("%%"), QLatin1String("%"));
    line = line.trimmed();
    QString program;
    if (line.startsWith(QLatin1Char('"'))) {
        // Inside the quotes a backslash is dropped only before a reserved character. The closing
        // quote ends the program, so any arguments after it are ignored.
        for (qsizetype i = 1; i < line.size(); ++i) {
            if (line[i] == u'\\' && i + 1 < line.size() && isExecReserved(line[i + 1]))
                program += line[++i];
            else if (line[i] == u'"')
                return program;
            else
                program += line[i];
        }
        return {};  // unterminated quote: not readable
    }
    // Without quotes, the program is the text up to the first space: "/usr/bin/app --flag" gives
    // /usr/bin/app.
    return line.section(QLatin1Char(' '), 0, 0);
}

QStringList BRTLoginItems::entriesOfThisProgram() const
{
    QStringList entries;
    const QString self = canonicalOrAbsolute(m_executablePath);
    const QDir folder(m_folder);
    // Files are read in name order and unreadable ones are skipped. The answers are full paths,
    // for remove() to delete.
    for (const QString &name : folder.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(ExecKey))
                continue;
            const QString program = programOfExecValue(line.mid(ExecKey.size()).trimmed());
            if (!program.isEmpty() && canonicalOrAbsolute(program) == self)
                entries << file.fileName();
            // Only the first Exec line of each file is considered, whether it matches or not.
            break;
        }
    }
    return entries;
}

bool BRTLoginItems::isRegistered() const
{
    return !entriesOfThisProgram().isEmpty();
}

bool BRTLoginItems::add() const
{
    if (!QDir().mkpath(m_folder))
        return false;
    QString name = m_applicationName;
    // Slashes are replaced so the entry lands in the autostart folder itself; an empty name falls
    // back to the executable's file name.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (name.isEmpty())
        name = QFileInfo(m_executablePath).fileName();
    // QSaveFile writes to a temporary file, and commit() puts the entry in place in one step, so a
    // failed write leaves any earlier entry whole.
    QSaveFile file(QDir(m_folder).filePath(name + QStringLiteral(".desktop")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QString displayName = m_applicationName;
    // Backslash and newline are escaped so the Name value stays on one line of the entry.
    displayName.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n%2%3\nX-GNOME-Autostart-enabled=true\n")
                              .arg(displayName, ExecKey, execValueForProgram(m_executablePath));
    file.write(entry.toUtf8());
    return file.commit();
}

void BRTLoginItems::remove() const
{
    // Removes every entry that names this program, whatever its file name, not only the one add()
    // writes.
    for (const QString &entry : entriesOfThisProgram())
        QFile::remove(entry);
}
