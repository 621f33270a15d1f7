// What Save writes follows what the user chose and what the file holds: a
// row whose only shown field is empty comes back, the options of Save As
// take effect only with the save they were chosen for, Revert and Reopen
// with Encoding bring back every setting of Save as the file has it, and a
// cell ending in a backslash is never written so that it reads back
// otherwise.
// A file opened through the assistant in a real window, the file panels
// and alerts answered as a user answers them, the bytes on disk compared.
#include "OpenedFile.h"
#include "ScreenPress.h"

#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStringEncoder>

using OpenedFileSupport::OpenedFile;

namespace {

QByteArray bytesOf(const QString &path)
{
    return TestSupport::fileContents(path);
}

// The save panel open over the window, waited for.
QFileDialog *shownPanel(const OpenedFile &file)
{
    QFileDialog *shown = nullptr;
    TestSupport::waitFor([&] {
        for (QFileDialog *panel : file.window->findChildren<QFileDialog *>())
            shown = panel->isVisible() ? panel : shown;
        return shown != nullptr;
    }, 3000);
    return shown;
}

struct Options
{
    std::optional<BRTCSVSeparatorType> separator;
    std::optional<StringEncoding> encoding;
    std::optional<bool> titleLine;
};

// Chooses the options in the panel's accessory view as the user does.
void choose(QFileDialog *panel, const Options &options)
{
    auto *view = qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel));
    ASSERT_TRUE(view);
    if (options.separator) {
        ASSERT_TRUE(PresetPopUps::selectItemWithTag(view->separatorPopup(), *options.separator));
        ScreenPress::choose(view->separatorPopup(), view->separatorPopup()->currentIndex());
    }
    if (options.encoding) {
        BRTEncodingPopUpButton *popUp = view->encodingPopup();
        const int index = popUp->findData(QVariant::fromValue<quint64>(*options.encoding));
        ASSERT_GE(index, 0);
        ScreenPress::choose(popUp, index);
    }
    if (options.titleLine && view->firstRowIsHeaderButton()->isChecked() != *options.titleLine)
        QTest::mouseClick(view->firstRowIsHeaderButton(), Qt::LeftButton, {},
                          QPoint(6, view->firstRowIsHeaderButton()->height() / 2));
}

enum class PanelEnd { Save, Cancel, Escape };

// Ends the panel: the file name typed and Return, its Cancel button, or Escape.
void end(QFileDialog *panel, PanelEnd how, const QString &path = QString())
{
    switch (how) {
    case PanelEnd::Save: {
        auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, path);
        QTest::keyClick(name, Qt::Key_Return);
        break;
    }
    case PanelEnd::Cancel:
        QTest::mouseClick(panel->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        break;
    case PanelEnd::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    }
    QApplication::processEvents();
}

// Save As ("saveDocumentAs") or Export ("exportDocument") with these
// options, the panel ended as said; an export is written a moment later.
void usePanel(OpenedFile &file, const char *item, const Options &options, PanelEnd how, const QString &path = QString())
{
    file.choose(QString::fromLatin1(item));
    QFileDialog *panel = shownPanel(file);
    ASSERT_TRUE(panel);
    choose(panel, options);
    end(panel, how, path);
    if (how == PanelEnd::Save)
        TestSupport::waitFor([&path] { return QFile::exists(path); }, 3000);
    file.activate();
}

void saveAs(OpenedFile &file, const Options &options, PanelEnd how, const QString &path = QString())
{
    usePanel(file, "saveDocumentAs", options, how, path);
}

void exportTo(OpenedFile &file, const Options &options, PanelEnd how, const QString &path = QString())
{
    usePanel(file, "exportDocument", options, how, path);
}

void retitle(OpenedFile &file, int column, const QString &title)
{
    QTest::mouseDClick(file.window->headerView()->viewport(), Qt::LeftButton, {}, file.headerCentre(column));
    QApplication::processEvents();
    ASSERT_TRUE(file.window->attachedWindow());
    auto *field = file.window->attachedWindow()->findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    QTest::keyClicks(field, title);
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
}

void typeInto(OpenedFile &file, int row, int column, const QString &text)
{
    file.activate();
    file.clickCell(row, column);
    file.typeText(text);
    file.press(Qt::Key_Return);
    // The edit becomes a step once the turn of the event loop is over.
    QApplication::processEvents();
}

QStringList titles(const OpenedFile &file)
{
    QStringList shown;
    for (int column = 0; column < file.window->tableModel()->columnCount(); ++column) {
        if (!file.window->headerView()->isSectionHidden(column))
            shown << file.window->tableModel()->headerData(column, Qt::Horizontal).toString();
    }
    return shown;
}

// A path in the scratch folder where no file is yet.
QString scratch(const QString &name)
{
    const QString path = QFileInfo(TestSupport::writeScratchFile(name, {})).absoluteFilePath();
    QFile::remove(path);
    return path;
}

// Presses the default button of the alert that comes (Revert, Discard).
void answerYes()
{
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert && alert->defaultButton());
    ScreenPress::click(alert->defaultButton());
    QApplication::processEvents();
}

QByteArray utf16(const QString &text)
{
    QByteArray bytes("\xff\xfe");
    for (const QChar ch : text)
        bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
    return bytes;
}

} // namespace

// "a,b / 1,x / ,y / 3,z" with column b removed: the third row's only shown
// field is empty. Save, Export and Save As in other encodings write it as a
// quoted empty field, and the file opened again has all four rows.
TEST(WhatTheFileHolds, ARowWhoseOnlyShownFieldIsEmptyComesBack)
{
    OpenedFile file(QStringLiteral("lone.csv"), "a,b\r\n1,x\r\n,y\r\n3,z\r\n");
    ASSERT_TRUE(file.document);
    file.clickHeader(1);
    file.clickToolbar(QStringLiteral("RemoveColumn"));
    file.answerAlert("LSyes");
    EXPECT_EQ(file.save(), QStringLiteral("a\n1\n\"\"\n3\n"));

    const QString exported = scratch(QStringLiteral("lone-exported.csv"));
    exportTo(file, {}, PanelEnd::Save, exported);
    EXPECT_EQ(bytesOf(exported), QByteArray("a\r\n1\r\n\"\"\r\n3\r\n"));

    const QString latin = scratch(QStringLiteral("lone-latin.csv"));
    exportTo(file, {std::nullopt, StringEncodings::WindowsCP1252, std::nullopt}, PanelEnd::Save, latin);
    EXPECT_EQ(bytesOf(latin), QByteArray("a\r\n1\r\n\"\"\r\n3\r\n"));

    // Opened again (in UTF-16 through Save As and Revert): four rows, and
    // the next save writes them all.
    const QString wide = scratch(QStringLiteral("lone-utf16.csv"));
    saveAs(file, {std::nullopt, StringEncodings::UTF16, std::nullopt}, PanelEnd::Save, wide);
    EXPECT_EQ(file.document->filePath(), wide);
    EXPECT_EQ(bytesOf(wide), utf16(QStringLiteral("a\r\n1\r\n\"\"\r\n3\r\n")));
    typeInto(file, 0, 0, QStringLiteral("changed"));
    file.choose(QStringLiteral("revertDocumentToSaved"));
    answerYes();
    EXPECT_EQ(file.window->tableModel()->rowCount(), 4);
    EXPECT_EQ(file.window->tableModel()->index(2, 0).data(Qt::EditRole).toString(), QString());
    typeInto(file, 3, 0, QStringLiteral("4"));
    file.choose(QStringLiteral("saveDocument"));
    EXPECT_EQ(bytesOf(wide), utf16(QStringLiteral("a\r\n1\r\n\"\"\r\n4\r\n")));
}

// Options chosen in a panel that is then cancelled (its Cancel button or
// Escape) change nothing; chosen for a Save As that is done, they stay the
// document's; Export's own options likewise.
TEST(WhatTheFileHolds, SaveAsOptionsTakeEffectOnlyWithTheirSave)
{
    for (const PanelEnd how : {PanelEnd::Cancel, PanelEnd::Escape}) {
        SCOPED_TRACE(how == PanelEnd::Cancel ? "Cancel" : "Escape");
        OpenedFile file(QStringLiteral("options.csv"), "Carla,Madrid,30,x\nBen,Rome,25,y\n");
        ASSERT_TRUE(file.document);
        saveAs(file, {BRTCSVSeparatorSemicolon, std::nullopt, true}, how);
        EXPECT_EQ(file.document->filePath(), file.path);
        typeInto(file, 0, 0, QStringLiteral("Carl"));
        file.press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(bytesOf(file.path), QByteArray("Carl,Madrid,30,x\nBen,Rome,25,y\n"));

        const QString first = scratch(QStringLiteral("options-export-1.csv"));
        exportTo(file, {BRTCSVSeparatorTab, std::nullopt, true}, how);
        exportTo(file, {}, PanelEnd::Save, first);
        EXPECT_EQ(bytesOf(first), QByteArray("Carl,Madrid,30,x\nBen,Rome,25,y\n"));
    }

    OpenedFile file(QStringLiteral("options.csv"), "Carla,Madrid,30,x\nBen,Rome,25,y\n");
    ASSERT_TRUE(file.document);
    const QString other = scratch(QStringLiteral("options-saved-as.csv"));
    saveAs(file, {BRTCSVSeparatorSemicolon, std::nullopt, true}, PanelEnd::Save, other);
    EXPECT_EQ(bytesOf(other), QByteArray("1;2;3;4\nCarla;Madrid;30;x\nBen;Rome;25;y\n"));
    typeInto(file, 1, 0, QStringLiteral("Bea"));
    file.press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bytesOf(other), QByteArray("1;2;3;4\nCarla;Madrid;30;x\nBea;Rome;25;y\n"));
    EXPECT_EQ(bytesOf(file.path), QByteArray("Carla,Madrid,30,x\nBen,Rome,25,y\n"));
}

// A title given to a file without a title line turns the line on; Revert,
// and Reopen with Encoding, take it back with the title: the next save
// writes the file as it was. After a Save As they read the file as that
// save wrote it.
TEST(WhatTheFileHolds, RevertAndReopenBringBackWhatTheFileHas)
{
    const QByteArray contents = "Carla,Madrid,30,x\nBen,Rome,25,y\n";
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "Reopen with Encoding" : "Revert");
        OpenedFile file(QStringLiteral("revert.csv"), contents);
        ASSERT_TRUE(file.document);
        retitle(file, 0, QStringLiteral("Name"));
        EXPECT_EQ(titles(file), QStringList({"Name", "2", "3", "4"}));
        if (reopen) {
            file.document->reopenWithEncoding(StringEncodings::UTF8);
        } else {
            file.choose(QStringLiteral("revertDocumentToSaved"));
        }
        answerYes();
        EXPECT_EQ(titles(file), QStringList({"1", "2", "3", "4"}));
        typeInto(file, 0, 2, QStringLiteral("31"));
        file.press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(bytesOf(file.path), QByteArray("Carla,Madrid,31,x\nBen,Rome,25,y\n"));
    }

    OpenedFile file(QStringLiteral("revert.csv"), contents);
    ASSERT_TRUE(file.document);
    const QString other = scratch(QStringLiteral("revert-saved-as.csv"));
    saveAs(file, {BRTCSVSeparatorSemicolon, std::nullopt, true}, PanelEnd::Save, other);
    const QByteArray written = bytesOf(other);
    EXPECT_EQ(written, QByteArray("1;2;3;4\nCarla;Madrid;30;x\nBen;Rome;25;y\n"));
    typeInto(file, 0, 0, QStringLiteral("Carl"));
    file.choose(QStringLiteral("revertDocumentToSaved"));
    answerYes();
    EXPECT_EQ(titles(file), QStringList({"1", "2", "3", "4"}));
    EXPECT_EQ(file.window->tableModel()->rowCount(), 2);
    EXPECT_EQ(file.window->tableModel()->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("Madrid"));
    typeInto(file, 1, 0, QStringLiteral("Ben"));
    file.press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(bytesOf(other), written);
}

namespace {

// The alert of a save that cells ending in an escape would change: it names
// the first (row 2, column 1) and how many (2); Cancel is the default.
void expectEscapesAlert(QMessageBox *alert, const OpenedFile &file)
{
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), localizedString("LSAEscapesTitle").arg(file.document->displayName()));
    EXPECT_TRUE(alert->informativeText().startsWith(localizedString("LSAEscapesCellMsg").arg(2).arg(1)))
        << alert->informativeText().toStdString();
    EXPECT_TRUE(alert->informativeText().contains(localizedString("LSAEscapesCountMsg").arg(2)));
    EXPECT_EQ(alert->defaultButton(), alert->button(QMessageBox::Cancel));
    EXPECT_EQ(alert->escapeButton(), alert->button(QMessageBox::Cancel));
}

// Save As or Export to `path`, up to the alert that comes instead of the file.
QMessageBox *panelUpToAlert(OpenedFile &file, const char *item, const QString &path)
{
    file.choose(QString::fromLatin1(item));
    QFileDialog *panel = shownPanel(file);
    if (!panel)
        return nullptr;
    end(panel, PanelEnd::Save, path);
    return TestSupport::waitForAlert(3000);
}

void pressEscape(QMessageBox *alert)
{
    QTest::keyClick(alert, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(TestSupport::visibleAlert());
}

void pressSavePlain(QMessageBox *alert)
{
    QAbstractButton *button = alert->button(QMessageBox::Save);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), localizedString("LSAEscapesSavePlain"));
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
}

} // namespace

// Typed into a file read with backslash escapes, "C:\temp\" would escape
// the comma after it. Save (Ctrl+S), Save As and Export each say so before
// writing; Escape writes nothing; Save with Plain Backslashes writes the
// file the common way, which opens again with the cells as typed.
TEST(WhatTheFileHolds, ACellEndingInABackslashIsNeverWrittenToReadBackOtherwise)
{
    const QByteArray contents = "path,n\nx,1\ny,2\n";
    const QByteArray plain = "path,n\nC:\\temp\\,1\nD:\\,2\n";
    {
        OpenedFile file(QStringLiteral("paths.csv"), contents);
        ASSERT_TRUE(file.document);
        ASSERT_TRUE(file.document->exportPreset()->backslashEscapes());
        typeInto(file, 1, 0, QStringLiteral("C:\\temp\\"));
        typeInto(file, 2, 0, QStringLiteral("D:\\"));

        file.press(Qt::Key_S, Qt::ControlModifier);
        QMessageBox *alert = TestSupport::waitForAlert(3000);
        expectEscapesAlert(alert, file);
        TestSupport::saveSheetScreenshot(alert, QStringLiteral("save-cell-ending-in-backslash.png"));
        pressEscape(alert);
        EXPECT_EQ(bytesOf(file.path), contents);
        EXPECT_TRUE(file.document->isDocumentEdited());

        file.press(Qt::Key_S, Qt::ControlModifier);
        pressSavePlain(TestSupport::waitForAlert(3000));
        EXPECT_EQ(bytesOf(file.path), plain);
        EXPECT_FALSE(file.document->isDocumentEdited());
        EXPECT_FALSE(file.document->exportPreset()->backslashEscapes());
        // The next save needs no question.
        typeInto(file, 1, 1, QStringLiteral("3"));
        file.press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(TestSupport::visibleAlert());
        EXPECT_EQ(bytesOf(file.path), QByteArray("path,n\nC:\\temp\\,3\nD:\\,2\n"));
    }
    {
        // Another file: the first is now known here to be written the common way.
        OpenedFile file(QStringLiteral("paths-2.csv"), contents);
        ASSERT_TRUE(file.document);
        ASSERT_TRUE(file.document->exportPreset()->backslashEscapes());
        typeInto(file, 1, 0, QStringLiteral("C:\\temp\\"));
        typeInto(file, 2, 0, QStringLiteral("D:\\"));
        const QString exported = scratch(QStringLiteral("paths-exported.csv"));
        QMessageBox *alert = panelUpToAlert(file, "exportDocument", exported);
        expectEscapesAlert(alert, file);
        pressEscape(alert);
        EXPECT_FALSE(QFile::exists(exported));
        pressSavePlain(panelUpToAlert(file, "exportDocument", exported));
        TestSupport::waitFor([&] { return QFile::exists(exported); }, 3000);
        EXPECT_EQ(bytesOf(exported), plain);
        EXPECT_TRUE(file.document->exportPreset()->backslashEscapes()) << "Save's preset is not the export's";

        const QString savedAs = scratch(QStringLiteral("paths-saved-as.csv"));
        alert = panelUpToAlert(file, "saveDocumentAs", savedAs);
        expectEscapesAlert(alert, file);
        pressEscape(alert);
        EXPECT_FALSE(QFile::exists(savedAs));
        EXPECT_EQ(file.document->filePath(), file.path);
        pressSavePlain(panelUpToAlert(file, "saveDocumentAs", savedAs));
        EXPECT_EQ(bytesOf(savedAs), plain);
        EXPECT_EQ(file.document->filePath(), savedAs);
        EXPECT_FALSE(file.document->exportPreset()->backslashEscapes());
        EXPECT_EQ(bytesOf(file.path), contents);
    }
    // Opened again, the assistant sees plain backslashes and the cells are
    // as typed.
    OpenedFile again(QStringLiteral("paths-again.csv"), plain);
    ASSERT_TRUE(again.document);
    EXPECT_FALSE(again.document->importPreset()->backslashEscapes());
    EXPECT_EQ(again.window->tableModel()->index(1, 0).data(Qt::EditRole).toString(), QStringLiteral("C:\\temp\\"));
    EXPECT_EQ(again.window->tableModel()->index(2, 1).data(Qt::EditRole).toString(), QStringLiteral("2"));
}

// A file saved in the encoding it was read in keeps its byte order and its
// byte-order mark, or their absence: opened as a user opens it and saved
// with File > Save, unedited and edited.
TEST(WhatTheFileHolds, AFileKeepsItsByteOrderAndMark)
{
    const QString text = QStringLiteral("name,city\nZo\u00eb,Z\u00fcrich\n\u4e2d\u6587,\U0001F600\n");
    QString edited = text;
    edited.replace(QStringLiteral("Zo\u00eb"), QStringLiteral("Zo\u00e9"));
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        bool mark;
        std::optional<StringEncoding> chosen; // in the assistant, when not the one it proposes
    } cases[] = {
        {"UTF-16 big-endian with a mark", QStringConverter::Utf16BE, true, std::nullopt},
        {"UTF-16 little-endian with a mark", QStringConverter::Utf16LE, true, std::nullopt},
        {"UTF-16 big-endian without a mark", QStringConverter::Utf16BE, false, StringEncodings::UTF16},
        {"UTF-32 big-endian with a mark", QStringConverter::Utf32BE, true, std::nullopt},
        {"UTF-32 little-endian with a mark", QStringConverter::Utf32LE, true, std::nullopt},
        {"UTF-8 with a mark", QStringConverter::Utf8, true, std::nullopt},
        {"UTF-8 without a mark", QStringConverter::Utf8, false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto encoded = [&c](const QString &contents) {
            QStringEncoder encoder(c.encoding, c.mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
            return QByteArray(encoder.encode(contents));
        };
        OpenedFile file(QStringLiteral("ordered.csv"), encoded(text), false, c.chosen);
        ASSERT_TRUE(file.document);
        ASSERT_EQ(file.document->rowArrays().size(), 3);
        EXPECT_EQ(file.document->rowArrays().at(1)->field(0), QStringLiteral("Zo\u00eb"));
        file.choose(QStringLiteral("saveDocument"));
        EXPECT_EQ(bytesOf(file.path).left(8).toHex(' '), encoded(text).left(8).toHex(' '));
        EXPECT_EQ(bytesOf(file.path), encoded(text)) << "saved unedited";

        file.document->setStringValueToRowArrayWithColumn(QStringLiteral("Zo\u00e9"), file.document->rowArrays().at(1), 0);
        file.choose(QStringLiteral("saveDocument"));
        EXPECT_EQ(bytesOf(file.path), encoded(edited)) << "saved edited";
    }
}
