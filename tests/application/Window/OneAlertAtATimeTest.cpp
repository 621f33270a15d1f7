// A read that finds ragged rows in a file written to while it was read brings
// two questions: they come one after the other over the window, and each is
// answered by its own buttons, pressed where they are drawn.
#include "OpenedFile.h"

#include "ScreenPress.h"
#include "tabwright/application/Document/CSVReadProgress.h"

#include <QFile>

#include <atomic>

using namespace tabwright;

using OpenedFileSupport::OpenedFile;

namespace {

QList<QMessageBox *> visibleAlerts()
{
    QList<QMessageBox *> alerts;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            alerts.append(box);
    return alerts;
}

QAbstractButton *buttonTitled(QMessageBox *alert, const QString &title)
{
    for (QAbstractButton *button : alert->buttons())
        if (button->text() == title)
            return button;
    return nullptr;
}

} // namespace

TEST(OneAlertAtATime, TheTwoQuestionsOfOneReadComeOneAfterTheOther)
{
    // Large enough to be read on a pool thread, with one short row.
    QByteArray table = "name,city,n\nshort\n";
    for (int row = 0; row < 200000; ++row)
        table += "row " + QByteArray::number(row) + ",some text of the row,3\n";
    const CSVReadProgress::Timing saved = CSVReadProgress::timing();
    CSVReadProgress::setTiming({0, 600000});
    const QString name = QStringLiteral("written while read.csv");
    const QString path = TestSupport::writeScratchFile(name, table);
    // Another program writes to the file while it is read.
    std::atomic<bool> written{false};
    CSVReadProgress::setProgressHook([&written, path](qint64) {
        if (written.exchange(true))
            return;
        QFile file(path);
        if (file.open(QIODevice::Append))
            file.write("appended,x,y\n");
    });
    OpenedFile file(name, table);
    CSVReadProgress::setProgressHook({});
    CSVReadProgress::setTiming(saved);
    ASSERT_TRUE(file.document);
    ASSERT_TRUE(written.load());

    const QString mismatch = localizedString(QStringLiteral("LSADataErrorTitle"));
    QStringList answered;
    for (int question = 0; question < 2; ++question) {
        file.window->activateWindow();
        QMessageBox *alert = TestSupport::waitForAlert();
        ASSERT_TRUE(alert) << "question " << question + 1;
        const QPointer<QMessageBox> asked(alert);
        // Both have had their time to come: still only one is up.
        TestSupport::waitFor([] { return false; }, 300);
        EXPECT_EQ(visibleAlerts().size(), 1) << "question " << question + 1;
        if (alert->text() == mismatch) {
            answered.append(QStringLiteral("mismatch"));
            ScreenPress::click(buttonTitled(alert, localizedString(QStringLiteral("LSAOpenReadOnly"))));
            EXPECT_FALSE(file.document->isEditable());
        } else {
            EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("while Tabwright was reading it")))
                << alert->informativeText().toStdString();
            answered.append(QStringLiteral("changed"));
            ScreenPress::click(alert->button(QMessageBox::Cancel));
        }
        EXPECT_TRUE(TestSupport::waitFor([asked] { return !asked || !asked->isVisible(); }, 2000))
            << "answered by its own button";
    }
    answered.sort();
    EXPECT_EQ(answered, (QStringList{QStringLiteral("changed"), QStringLiteral("mismatch")}));
    EXPECT_EQ(TestSupport::closeAlerts(), 0);
}
