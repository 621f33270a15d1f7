/*
 * Shows the modal alerts of report sending and runs the send itself. postFromWindow posts a
 * report's form through BRTFormPoster while its window is disabled, and shows the caller's failure
 * texts when the post does not succeed. A report without a postable address goes to offerToKeep
 * instead, which lets the user copy the text to the clipboard or save it through a file dialog.
 * saveReport shows its own alert on a failed write, so callers only see Kept or NotSent.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTReportAlert.h"

#include "tabwright/platform/AlertWidth.h"
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTFormPoster.h"
#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

using namespace tabwright;

namespace {

QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("BRTCrashReporter"), QString::fromLatin1(key));
}

// False with the alert already shown when the file could not be written.
bool saveReport(QWidget *window, const BRTReportAlert::Report &report)
{
    // The dialog opens in the home folder, with the report's offered file name already filled in.
    QFileDialog panel(window, text("REPORT_SAVE_PANEL_TITLE"), QDir::home().filePath(report.fileName),
                      text("REPORT_SAVE_PANEL_FILTER"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setDefaultSuffix(QStringLiteral("txt"));
    // A cancelled dialog returns false without any alert, so offerToKeep answers NotSent and the
    // report window stays.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return false;
    const QString path = panel.selectedFiles().constFirst();
    // QSaveFile writes to a temporary file and replaces the chosen path only on commit(), so a
    // failed write leaves an existing file as it was.
    QSaveFile file(path);
    const QByteArray bytes = report.text.toUtf8();
    // A short write also counts as failure; without commit(), the temporary file is discarded when
    // file goes out of scope.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    // The alert is shown from here, with the path in native separators and QSaveFile's error text,
    // so the caller need not tell the user again.
    BRTReportAlert::run(window,
                        {text("REPORT_SAVE_FAILED_TITLE"),
                         text("REPORT_SAVE_FAILED_MESSAGE").arg(QDir::toNativeSeparators(path), file.errorString()),
                         text("CRASH_REPORT_OK")},
                        true);
    return false;
}

} // namespace

void BRTReportAlert::run(QWidget *parent, const Texts &texts, bool isError)
{
    // The title also serves as the main text, with message as the informative text; plain text
    // format keeps the title from being read as rich text.
    QMessageBox alert(isError ? QMessageBox::Warning : QMessageBox::Information, texts.title, texts.title,
                      QMessageBox::NoButton, parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(texts.message);
    QPushButton *ok = alert.addButton(texts.button, QMessageBox::AcceptRole);
    alert.setDefaultButton(ok);
    // The single button is both default and escape, so Return and Escape both dismiss the alert.
    alert.setEscapeButton(ok);
    AlertWidth::fitToTitle(alert);
    alert.exec();
}

BRTReportAlert::Outcome BRTReportAlert::offerToKeep(QWidget *window, const Report &report)
{
    // The bundle name fills the placeholder in the title.
    const QString title = text("REPORT_NO_ADDRESS_TITLE").arg(InfoDictionary::stringForKey(InfoDictionary::BundleName));
    QMessageBox alert(QMessageBox::Information, title, title, QMessageBox::NoButton, window);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(text("REPORT_NO_ADDRESS_MESSAGE"));
    QPushButton *copy = alert.addButton(text("REPORT_COPY"), QMessageBox::AcceptRole);
    QPushButton *save = alert.addButton(text("REPORT_SAVE"), QMessageBox::ActionRole);
    QPushButton *cancel = alert.addButton(text("REPORT_KEEP_EDITING"), QMessageBox::RejectRole);
    alert.setDefaultButton(copy);
    // Escape, like the keep editing button, ends in NotSent.
    alert.setEscapeButton(cancel);
    AlertWidth::fitToTitle(alert);
    alert.exec();
    if (alert.clickedButton() == copy) {
        QGuiApplication::clipboard()->setText(report.text);
        return Outcome::Kept;
    }
    // A save that is cancelled or fails also falls through to NotSent.
    if (alert.clickedButton() == save && saveReport(window, report))
        return Outcome::Kept;
    return Outcome::NotSent;
}

BRTReportAlert::Outcome BRTReportAlert::postFromWindow(QWidget *window, const Report &report, const Texts &failure)
{
    if (!BRTFormPoster::isPostableAddress(report.url))
        return offerToKeep(window, report);
    // The window is disabled for the whole synchronous post, so a second Send cannot be pressed
    // while the event loop runs; it is enabled again before any alert.
    window->setEnabled(false);
    // Uses the poster's default timeout of 30000 ms.
    const bool sent = BRTFormPoster::postSync(report.url, report.form, report.userAgent).succeeded();
    window->setEnabled(true);
    if (sent)
        return Outcome::Sent;
    run(window, failure, true);
    return Outcome::NotSent;
}
