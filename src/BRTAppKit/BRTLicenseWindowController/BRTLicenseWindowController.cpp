#include "BRTLicenseWindowController.h"

#include "BRTNSMutableAttributedStringExtensions.h"
#include "InfoDictionary.h"
#include "StringsTable.h"
#include "TextStorage.h"
#include "URLTextView.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

BRTLicenseWindowController *BRTLicenseWindowController::sharedLicenseWindow()
{
    // Made once, under the lock a function-local static holds; never destroyed.
    static BRTLicenseWindowController *const shared = new BRTLicenseWindowController;
    return shared;
}

BRTLicenseWindowController::BRTLicenseWindowController()
    : m_window(new QWidget(nullptr, Qt::Window))
    , m_textView(new URLTextView)
{
    m_window->setObjectName(QStringLiteral("BRTLicense"));
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_textView);
    m_window->resize(560, 480);
    awakeFromNib();
}

void BRTLicenseWindowController::awakeFromNib()
{
    auto *document = new QTextDocument(m_textView);
    document->setDocumentMargin(14);
    QFile file(LicenseResource);
    if (file.open(QIODevice::ReadOnly))
        document->setHtml(QString::fromUtf8(file.readAll()));
    TextStorage storage(document);
    BRTNSMutableAttributedStringExtensions::detectURLs(storage, QColor(Qt::blue));
    m_textView->setDocument(document);

    const QString title = StringsTable::localizedString(QStringLiteral("BRTLicenseWindowController"),
                                                        QStringLiteral("BRTLWCWindowTitle"));
    m_window->setWindowTitle(title.arg(InfoDictionary::stringForKey(InfoDictionary::BundleName)));
}

void BRTLicenseWindowController::showLicenseWindow()
{
    if (const QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = m_window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
