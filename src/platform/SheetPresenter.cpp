#include "tabwright/platform/SheetPresenter.h"

#include "tabwright/platform/SheetQueue.h"
#include "tabwright/platform/Tag.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRect>

#include <algorithm>
#include <climits>
#include <utility>

namespace tabwright {

namespace {

// Set by endSheet() just before the dialog closes, so a code wider than
// QDialog's int result survives the trip through finished().
constexpr char ReturnCodeProperty[] = "tw_sheetReturnCode";
const QString SessionName = QStringLiteral("tw_sheetSession");

// The completion of one begun sheet; a child of the sheet while it shows.
class SheetSession : public QObject
{
public:
    explicit SheetSession(QDialog *sheet, SheetPresenter::DidEnd didEnd)
        : QObject(sheet)
        , m_didEnd(std::move(didEnd))
    {
        setObjectName(SessionName);
        m_connection = connect(sheet, &QDialog::finished, this, [this, sheet](int result) { end(sheet, result); });
    }

private:
    void end(QDialog *sheet, int result);

    SheetPresenter::DidEnd m_didEnd;
    QMetaObject::Connection m_connection;
};

qint64 returnCodeOf(QDialog *dialog, int result)
{
    const QVariant code = dialog->property(ReturnCodeProperty);
    dialog->setProperty(ReturnCodeProperty, QVariant());
    if (code.isValid())
        return code.toLongLong();
    // A message box closes itself; the button that closed it carries the
    // code. Closing its window finishes before any button is recorded, and
    // stands for the Escape button.
    if (auto *alert = qobject_cast<QMessageBox *>(dialog)) {
        if (QAbstractButton *button = alert->clickedButton() ? alert->clickedButton() : alert->escapeButton())
            return Tag::tag(button, result);
    }
    return result;
}

void SheetSession::end(QDialog *sheet, int result)
{
    // A message box may report finished() twice; only the first ends the
    // sheet. Detached at once, so the completion may begin the sheet again.
    disconnect(m_connection);
    setParent(nullptr);
    deleteLater();
    const qint64 code = returnCodeOf(sheet, result);
    if (m_didEnd)
        std::exchange(m_didEnd, {})(code);
}

} // namespace

void SheetPresenter::beginSheet(QDialog *sheet, QWidget *window, DidEnd didEnd)
{
    if (sheet->findChild<QObject *>(SessionName, Qt::FindDirectChildrenOnly)) {
        qWarning("SheetPresenter: the sheet \"%s\" is already shown", qPrintable(sheet->windowTitle()));
        return;
    }
    QWidget *parentWindow = window ? window->window() : nullptr;
    if (parentWindow && sheet->parentWidget() != parentWindow)
        sheet->setParent(parentWindow, sheet->windowFlags() | Qt::Dialog);
    sheet->setProperty(ReturnCodeProperty, QVariant());
    if (!parentWindow) {
        new SheetSession(sheet, std::move(didEnd));
        sheet->setWindowModality(Qt::ApplicationModal);
        sheet->show();
        return;
    }
    // The queue hears the end before the completion runs, so a sheet the
    // completion begins shows at once when nothing else waits.
    SheetQueue::present(sheet, parentWindow, [sheet, parentWindow = QPointer<QWidget>(parentWindow)] {
        if (!parentWindow)
            return;
        sheet->open(); // window-modal
        // Hang it from the top edge of the window's content, centred, so it
        // reads as part of that window.
        sheet->adjustSize();
        const QRect content = parentWindow->geometry();
        sheet->move(content.x() + (content.width() - sheet->width()) / 2, content.y());
    });
    new SheetSession(sheet, std::move(didEnd));
}

void SheetPresenter::endSheet(QDialog *sheet, qint64 returnCode)
{
    sheet->setProperty(ReturnCodeProperty, QVariant::fromValue(returnCode));
    sheet->done(static_cast<int>(std::clamp<qint64>(returnCode, INT_MIN, INT_MAX)));
    // A sheet may refuse to end (OK with a field it cannot take): the code
    // was for this attempt only, not for the Escape or Cancel that follows.
    // One that ended keeps it for a modal run, read once its loop is left.
    if (sheet->isVisible())
        sheet->setProperty(ReturnCodeProperty, QVariant());
}

void SheetPresenter::connectEndingButton(QDialog *sheet, QAbstractButton *button)
{
    QObject::connect(button, &QAbstractButton::clicked, sheet,
                     [sheet, button] { endSheet(sheet, Tag::tag(button)); });
}

QPushButton *SheetPresenter::addEndingButton(QDialog *sheet, QDialogButtonBox *box, const QString &title,
                                             qint64 tag, QDialogButtonBox::ButtonRole role)
{
    QPushButton *button = box->addButton(title, role);
    Tag::setTag(button, tag);
    connectEndingButton(sheet, button);
    return button;
}

QMessageBox *SheetPresenter::makeAlert(const QString &messageText, const QString &informativeText,
                                       const QList<AlertButton> &buttons, QWidget *parent)
{
    auto *alert = new QMessageBox(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(messageText);
    alert->setInformativeText(informativeText);
    const bool escapeMarked =
        std::any_of(buttons.cbegin(), buttons.cend(), [](const AlertButton &spec) { return spec.escape; });
    int position = 0;
    for (const AlertButton &spec : buttons) {
        const auto role = position == 0 ? QMessageBox::AcceptRole
                        : position == 1 ? QMessageBox::RejectRole
                                        : QMessageBox::ActionRole;
        QPushButton *button = alert->addButton(spec.title, role);
        Tag::setTag(button, spec.tag);
        if (position == 0)
            alert->setDefaultButton(button);
        if (escapeMarked ? spec.escape : position == 1 || buttons.size() == 1)
            alert->setEscapeButton(button);
        ++position;
    }
    return alert;
}

void SheetPresenter::beginAlertSheet(QMessageBox *alert, QWidget *window, DidEnd didEnd)
{
    beginSheet(alert, window, [alert, didEnd = std::move(didEnd)](qint64 code) {
        if (didEnd)
            didEnd(code);
        alert->deleteLater();
    });
}

qint64 SheetPresenter::runModal(QDialog *dialog)
{
    dialog->setProperty(ReturnCodeProperty, QVariant());
    const int result = dialog->exec();
    return returnCodeOf(dialog, result);
}

} // namespace tabwright
