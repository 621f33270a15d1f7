#include "tabwright/application/Controller/AboutBox.h"

#include "tabwright/platform/InfoDictionary.h"
#include "tabwright/platform/StringsTable.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

AboutBox::AboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBoxWindow"));
    setWindowTitle(localizedString(QStringLiteral("LSAboutTitle")));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    setMinimumWidth(420);
    auto *name = new QLabel(InfoDictionary::stringForKey(InfoDictionary::BundleName));
    QFont nameFont = name->font();
    // The name's point size is scaled up; for example, a 10 pt font becomes 18 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.8);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    versionString = new QLabel(versionText());
    versionString->setAlignment(Qt::AlignCenter);
    // Selectable with the mouse so the version can be copied.
    versionString->setTextInteractionFlags(Qt::TextSelectableByMouse);
    copyrightString = new QLabel(localizedString(QStringLiteral("VScopyright")));
    copyrightString->setAlignment(Qt::AlignCenter);
    copyrightString->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(versionString);
    layout->addSpacing(12);
    layout->addWidget(copyrightString);
    auto *buttons = new QDialogButtonBox;
    QPushButton *close = buttons->addButton(localizedString(QStringLiteral("LSAboutClose")),
                                            QDialogButtonBox::RejectRole);
    close->setDefault(true);
    // The box's rejected signal is not connected, so Close works only through this explicit
    // connection.
    connect(close, &QPushButton::clicked, this, &AboutBox::closeDialog);
    layout->addWidget(buttons);
}

QString AboutBox::versionText()
{
    // For example, with "VSversion" as "Version", a short version "1.2" and a build "57", this
    // gives "Version 1.2 (57)".
    return QStringLiteral("%1 %2 (%3)")
        .arg(localizedString(QStringLiteral("VSversion")),
             InfoDictionary::stringForKey(InfoDictionary::BundleShortVersionString),
             InfoDictionary::stringForKey(InfoDictionary::BundleVersion));
}

void AboutBox::closeDialog()
{
    // close() only hides the dialog, because WA_DeleteOnClose is not set here. The same object can
    // therefore be shown again.
    close();
}
