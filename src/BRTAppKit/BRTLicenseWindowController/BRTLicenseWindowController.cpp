/*
 * Builds one license window, never destroyed: a text view filling a dialog above a Close button.
 * The constructor lays out the dialog and calls awakeFromNib, which loads the license HTML, turns
 * its URLs into blue links and sets the title from the bundle name. showLicenseWindow centres the
 * window on its screen and brings it to the front, and each call reuses the same window.
 */
#include "tabwright/BRTAppKit/BRTLicenseWindowController/BRTLicenseWindowController.h"

#include "tabwright/FoundationExtensions/AttributedStrings/BRTNSMutableAttributedStringExtensions.h"
#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"
#include "tabwright/platform/TextStorage.h"
#include "tabwright/BRTAppKit/BRTLicenseWindowController/URLTextView.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace tabwright;

BRTLicenseWindowController *BRTLicenseWindowController::sharedLicenseWindow()
{
    // Made once, under the lock a function-local static holds; never destroyed.
    static BRTLicenseWindowController *const shared = new BRTLicenseWindowController;
    return shared;
}

BRTLicenseWindowController::BRTLicenseWindowController()
    : m_window(new QDialog)
    , m_textView(new URLTextView)
{
    m_window->setObjectName(QStringLiteral("BRTLicense"));
    // A dialog, not modal: Escape closes it as the Close button does.
    m_window->setModal(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)
        ->setText(StringsTable::localizedString(QStringLiteral("BRTLicenseWindowController"), QStringLiteral("BRTLWCClose")));
    // Close rejects the dialog, which hides it without deleting it, so showLicenseWindow can show
    // it again.
    QObject::connect(buttons, &QDialogButtonBox::rejected, m_window, &QDialog::reject);
    auto *layout = new QVBoxLayout(m_window);
    // No outer margins, so the text reaches the window's edges; the button row below gets margins
    // of its own.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_textView, 1);
    auto *buttonRow = new QVBoxLayout;
    buttonRow->setContentsMargins(12, 8, 12, 12);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    m_window->resize(560, 480);
    awakeFromNib();
}

void BRTLicenseWindowController::awakeFromNib()
{
    // Parented to the text view, which therefore owns it.
    auto *document = new QTextDocument(m_textView);
    document->setDocumentMargin(14);
    QFile file(LicenseResource);
    // A resource that fails to open leaves the document empty, and the window still shows.
    if (file.open(QIODevice::ReadOnly))
        document->setHtml(QString::fromUtf8(file.readAll()));
    TextStorage storage(document);
    BRTNSMutableAttributedStringExtensions::detectURLs(storage, QColor(Qt::blue));
    m_textView->setDocument(document);

    const QString title = StringsTable::localizedString(QStringLiteral("BRTLicenseWindowController"),
                                                        QStringLiteral("BRTLWCWindowTitle"));
    // The localized title's lowest-numbered placeholder takes the bundle name.
    m_window->setWindowTitle(title.arg(InfoDictionary::stringForKey(InfoDictionary::BundleName)));
}

void BRTLicenseWindowController::showLicenseWindow()
{
    // Uses the window's own screen, or the primary one when it has none yet; with neither, the
    // window keeps its position.
    if (const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        // The frame geometry includes the window decoration, so the whole window, title bar
        // included, is centred.
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
