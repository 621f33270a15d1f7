// What every sheet of the document commands shares: it is begun on the
// document window with that window's content dimmed, and the dimming goes
// when it ends, before the command acts on the code it ended with. Also the
// pieces the sheets are built of: a radio group whose ids are the tags, and
// the Cancel (tag 0) and default (tag 1) buttons. Stateless helpers.
#pragma once

#include "SheetPresenter.h"

#include <QString>

class QButtonGroup;
class QDialog;
class QDialogButtonBox;
class QLayout;
class QWidget;

namespace CommandSheets {

// Dims `window`, then begins `sheet` on it; `didEnd` runs once the dimming
// is cleaned up, with the tag of the button that ended the sheet (0 for
// Escape).
void beginDimmedSheet(QDialog *sheet, QWidget *window, SheetPresenter::DidEnd didEnd);

// A button box with Cancel (tag 0) and `okKey`'s text (tag 1, the default),
// both ending `sheet`.
QDialogButtonBox *makeEndingButtons(QDialog *sheet, const QString &okKey);

// Radio buttons titled by the keys, with ids 0, 1, ... as their tags, added
// to `layout` one under the other; the first is checked.
QButtonGroup *makeRadioGroup(QWidget *owner, QLayout *layout, const QStringList &titleKeys);

} // namespace CommandSheets
