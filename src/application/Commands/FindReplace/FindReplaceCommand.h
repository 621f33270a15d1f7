// The find and replace commands of one document window: showSearchDialog()
// fills the sheet from the find state and the user defaults and begins it;
// abortSearchDialog() stores the settings (document and user defaults) and
// runs the pressed button's operation; the menu continuations go to the
// finder. Owned by the window (a child QObject); the document must outlive
// it, and so must the presenter.
#pragma once

#include "tabwright/application/Commands/FindReplace/CSVFindReplace.h"

#include <QObject>
#include <QPointer>

class CSVDocument;
class FindReplaceSheet;
class FindResultPresenter;
class QWidget;

class FindReplaceCommand : public QObject
{
    Q_OBJECT
public:
    FindReplaceCommand(CSVDocument *document, QWidget *window, FindResultPresenter *presenter);

    void showSearchDialog();
    void abortSearchDialog(qint64 tag);

    void findNextAction() { m_finder.findNextAction(); }
    void replaceAction() { m_finder.replaceAction(); }
    void replaceAndFindNextAction() { m_finder.replaceAndFindNextAction(); }

    CSVFindReplace &finder() { return m_finder; }
    // Made on first use.
    FindReplaceSheet *searchWindow();

private:
    CSVDocument *m_document;
    QWidget *m_window;
    CSVFindReplace m_finder;
    QPointer<FindReplaceSheet> m_sheet;
};
