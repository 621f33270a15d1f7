// What every sheet of the document commands shares: it is begun on the
// document window with that window's content dimmed, and the dimming goes
// when it ends, before the command acts on the code it ended with. Also the
// pieces the sheets are built of: a radio group whose ids are the tags, and
// the Cancel (tag 0) and default (tag 1) buttons. Stateless helpers.
#pragma once

#include "tabwright/platform/SheetPresenter.h"

#include <QPointer>
#include <QString>

class QBoxLayout;
class CountField;
class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QGroupBox;
class QLayout;
class QWidget;

namespace CommandSheets {

// Dims `window`, then begins `sheet` on it; `didEnd` runs once the dimming
// is cleaned up, with the tag of the button that ended the sheet (0 for
// Escape).
void beginDimmedSheet(QDialog *sheet, QWidget *window, tabwright::SheetPresenter::DidEnd didEnd);

// The same, handing the code to `owner`'s end action while the owner lives.
template <typename Owner>
void beginDimmedSheet(QDialog *sheet, QWidget *window, Owner *owner, void (Owner::*endAction)(qint64))
{
    beginDimmedSheet(sheet, window, [guard = QPointer<Owner>(owner), endAction](qint64 code) {
        if (guard)
            (guard.data()->*endAction)(code);
    });
}

// An end action called while its sheet still shows (a caller that did not
// press a button) ends the sheet, which calls the action again once it is
// gone: true then, and the first call does nothing more.
bool endSheetIfShown(QDialog *sheet, qint64 tag);

// A button box with Cancel (tag 0) and `okKey`'s text (tag 1, the default),
// both ending `sheet`.
QDialogButtonBox *makeEndingButtons(QDialog *sheet, const QString &okKey);

// Radio buttons titled by the keys, with ids 0, 1, ... as their tags, added
// to `layout` one under the other; the first is checked.
QButtonGroup *makeRadioGroup(QWidget *owner, QLayout *layout, const QStringList &titleKeys);
// The same radio buttons in a box titled by `boxKey`.
QGroupBox *makeRadioBox(QWidget *owner, const QString &boxKey, const QStringList &titleKeys, QButtonGroup **group);

// A labelled count field, with the line for its refusals under it, added to
// `layout`.
CountField *addCountField(QWidget *owner, QBoxLayout *layout, const QString &labelKey);

} // namespace CommandSheets
