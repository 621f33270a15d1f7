/*
 * Drives CSVDocument's save and export paths end to end and checks the bytes that reach disk.
 * open() reads each document from a scratch file with a UTF-8 comma preset. A
 * RecordingDocumentDisplay supplies the row selection the writer consults. linesOf() splits what
 * was written on CR LF so rows compare as strings. The tests cover which columns and rows are
 * written, how each encoding is streamed, what a failed write leaves behind, and how the save
 * panel and the export command keep their choices apart from the document's own preset.
 */
#include "tabwright/application/Document/CSVDocument.h"
#include "ScreenPress.h"

#include "tabwright/FoundationExtensions/CSV/BRTCSVExport.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "CapturedStandardError.h"
#include "tabwright/platform/ConsoleLog.h"
#include "tabwright/application/Saving/CSVExportCommand.h"
#include "tabwright/application/Saving/CSVPresetAccessoryView.h"
#include "tabwright/application/Saving/CSVSavePanel.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/application/RestorableStore/CSVRestorableDBManager.h"
#include "tabwright/application/RestorableStore/CSVRestorableRecord.h"
#include "../Document/RecordingDocumentDisplay.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UndoManager.h"

#include <QTest>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QLineEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// UTF-8 and commas are the baseline for reading and writing here; `header` decides whether the
// first row is taken as column titles, and tests override single settings on the returned copy.
CSVImportExportPreset commaPreset(bool header = false)
{
    CSVImportExportPreset preset;
    preset.setStringEncoding(StringEncodings::UTF8);
    preset.setSeparatorType(BRTCSVSeparatorComma);
    preset.setFirstRowIsHeader(header);
    return preset;
}

// A failed read becomes a non-fatal test failure carrying the error's description, and the empty
// pointer is still returned to the caller.
std::unique_ptr<CSVDocument> open(const QString &name, const QByteArray &bytes, bool header = false)
{
    const QString path = TestSupport::writeScratchFile(name, bytes);
    Error error;
    auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                           commaPreset(header), &error);
    EXPECT_TRUE(document) << error.localizedDescription().toStdString();
    return document;
}

// The lines of `bytes` read as UTF-8 with CR LF line ends.
QStringList linesOf(const QByteArray &bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // A file ending in CR LF splits into a trailing empty string, so without this "a\r\nb\r\n"
    // would give three lines instead of {"a", "b"}.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The user sees the window of the control they press.
void showWindowOf(QWidget *control)
{
    control->window()->show();
    // The wait makes the press that follows land on a window that is really on screen.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(control->window()));
}

// The user picks the item tagged `tag`.
void chooseTag(QComboBox *popUp, qint64 tag)
{
    // The lookup has to make the tagged item current, because the press then chooses whatever
    // popUp->currentIndex() holds.
    ASSERT_TRUE(PresetPopUps::selectItemWithTag(popUp, tag));
    showWindowOf(popUp);
    ScreenPress::choose(popUp, popUp->currentIndex());
}

// The first item whose data equals `encoding` is pressed; if no item matches, the test records a
// failure naming the encoding and goes on.
void chooseEncoding(BRTEncodingPopUpButton *popUp, StringEncoding encoding)
{
    for (int i = 0; i < popUp->count(); ++i) {
        if (popUp->itemData(i).value<StringEncoding>() == encoding) {
            showWindowOf(popUp);
            ScreenPress::choose(popUp, i);
            return;
        }
    }
    ADD_FAILURE() << "no item for encoding " << encoding;
}

// Closing alerts in TearDown means an alert a failing test leaves open does not reach the next
// test.
class SavingTest : public ::testing::Test
{
protected:
    void TearDown() override { TestSupport::closeAlerts(); }
    // Only builds a path under the scratch directory; nothing exists there until a write creates
    // it.
    QString path(const QString &name) const { return TestSupport::scratchDirectory() + "/" + name; }
};

// A device whose writes fail as on a full disk.
class FullDevice : public QIODevice
{
public:
    // The device is opened for writing here because QIODevice refuses writes on an unopened device
    // before writeData is ever called.
    FullDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override
    {
        // This text is what the test later expects to find inside the document's error
        // description, showing the device's reason is passed through.
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
};

} // namespace

TEST_F(SavingTest, WritesShownColumnsInVisibleOrderAndTitlesOnlyWhenAsked)
{
    auto document = open("order.csv", "t0,t1,t2\nf0,f1,f2\ng0,g1,g2\n", true);
    RecordingDocumentDisplay display(document.get());
    // The move gives visible order 2,0,1; the column now at visible index 2 is storage column 1,
    // so after its removal the shown columns are 2 and 0.
    document->moveTableColumnFromIndexToIndex(2, 0);
    document->removeTableColumn(document->tableColumns().at(2)); // storage index 1
    Error error;

    // Save follows the document's own export preset, so turning its header flag off writes only
    // data rows although the file was read with a title row.
    document->exportPreset()->setFirstRowIsHeader(false);
    ASSERT_TRUE(document->saveToPath(path("order-plain.csv"), CSVDocument::DocumentType, &error));
    EXPECT_EQ(linesOf(TestSupport::fileContents(path("order-plain.csv"))), QStringList({"f2,f0", "g2,g0"}));

    // The preset given to this write asks for titles, so t2,t0 comes first, in the same visible
    // order as the data.
    CSVImportExportPreset withTitles = commaPreset(true);
    ASSERT_TRUE(document->writeToURLOfTypeErrorWithExportPreset(path("order-titles.csv"), CSVDocument::DocumentType,
                                                                &error, withTitles));
    EXPECT_EQ(linesOf(TestSupport::fileContents(path("order-titles.csv"))), QStringList({"t2,t0", "f2,f0", "g2,g0"}));
    // The removed column's fields stay in the rows.
    EXPECT_EQ(document->rowArrays().at(0)->fields(), QStringList({"f0", "f1", "f2"}));
}

TEST_F(SavingTest, ChoosesRowsBySelectionSwitchAndIgnoresTheFilter)
{
    auto document = open("rows.csv", "r0,a\nr1,b\nr2,c\nr3,d\nr4,e\n");
    RecordingDocumentDisplay display(document.get());
    CSVImportExportPreset selectedOnly = commaPreset();
    selectedOnly.setExportSelectedRowsOnly(true);
    // Every call writes to the same path and reads it back, so each result reflects only the
    // preset it was given.
    const auto write = [&](const CSVImportExportPreset &preset) {
        Error error;
        EXPECT_TRUE(document->writeToURLOfTypeErrorWithExportPreset(path("rows-out.csv"), CSVDocument::DocumentType,
                                                                    &error, preset));
        return linesOf(TestSupport::fileContents(path("rows-out.csv")));
    };

    // With nothing selected the selected-rows switch has nothing to pick, and all five rows are
    // written.
    display.rowSelection = IndexSet();
    EXPECT_EQ(write(selectedOnly).size(), 5) << "no selection: every row, whatever the switch";
    display.rowSelection.addIndex(3);
    display.rowSelection.addIndex(1);
    // Indexes 3 and 1 are added out of order, yet the rows come out in file order: r1 before r3.
    EXPECT_EQ(write(selectedOnly), QStringList({"r1,b", "r3,d"}));
    EXPECT_EQ(write(commaPreset()).size(), 5) << "switch off: every row";

    // A filter shows rows 4 and 0 (in that order); Save still writes all
    // rows in file order, the selection counts among the shown rows.
    const CSVRowArray &all = document->rowArrays();
    document->setFilteredRowArrays(CSVRowArray{all.at(4), all.at(0)});
    document->setDisplayMode(CSVDisplayModeFilteredRows);
    display.rowSelection = IndexSet();
    display.rowSelection.addIndex(0);
    display.rowSelection.addIndex(1);
    // Selected positions 0 and 1 are counted in the filtered list {r4, r0}, so they pick r4 and r0
    // and keep that order.
    EXPECT_EQ(write(selectedOnly), QStringList({"r4,e", "r0,a"}));
    Error error;
    ASSERT_TRUE(document->saveToPath(path("rows-saved.csv"), CSVDocument::DocumentType, &error));
    EXPECT_EQ(linesOf(TestSupport::fileContents(path("rows-saved.csv"))), QStringList({"r0,a", "r1,b", "r2,c", "r3,d", "r4,e"}));
}

// The store keeps the export preset with its selected-rows switch; Save
// follows the rest of it, but only an export leaves rows out.
TEST_F(SavingTest, SaveWritesEveryRowWhenTheStoredPresetAsksForTheSelectedOnes)
{
    const QString own = TestSupport::writeScratchFile("stored-selected.csv", "r0,a\r\nr1,b\r\nr2,c\r\n");
    CSVImportExportPreset stored = commaPreset();
    stored.setExportSelectedRowsOnly(true);
    // The record is stored against the file's URL before the read, so readFromFile takes this
    // preset as the document's export preset, which the assertion below confirms.
    CSVRestorableDBManager::sharedRestorableDBManager()->setDataForURL(
        CSVRestorableRecord::archivedRecordWithExportPreset(stored), QUrl::fromLocalFile(own));
    CSVDocument document;
    Error error;
    ASSERT_TRUE(document.readFromFile(own, CSVDocument::DocumentType, &error));
    ASSERT_TRUE(document.exportPreset()->exportSelectedRowsOnly());
    RecordingDocumentDisplay display(&document);
    display.rowSelection.addIndex(1);

    // Row 1 is selected and the stored preset asks for selected rows, yet saving over the
    // document's own file writes all three rows.
    ASSERT_TRUE(document.saveToPath(own, CSVDocument::DocumentType, &error));
    EXPECT_EQ(linesOf(TestSupport::fileContents(own)), QStringList({"r0,a", "r1,b", "r2,c"}));
    // The same preset given to an explicit write does honour the switch and writes only r1.
    ASSERT_TRUE(document.writeToURLOfTypeErrorWithExportPreset(path("stored-export.csv"), CSVDocument::DocumentType,
                                                               &error, *document.exportPreset()));
    EXPECT_EQ(linesOf(TestSupport::fileContents(path("stored-export.csv"))), QStringList({"r1,b"}));
}

TEST_F(SavingTest, WritesEveryEncodingAsOneStream)
{
    // Enough rows that the bytes reach the file in several pieces, and that
    // UTF-8 is formatted in pieces on every core (over a megabyte).
    QByteArray source = "name,city\n";
    // Each row is about eighteen bytes, so seventy thousand of them pass the megabyte the test
    // needs.
    for (int i = 0; i < 70000; ++i)
        source += "Zoë-" + QByteArray::number(i) + ",Zürich\n";
    auto document = open("encodings.csv", source, true);
    // The writer ends every line with CR LF, so the expected text is the source with each LF
    // widened.
    const QString expected = QString::fromUtf8(source).replace("\n", "\r\n");

    // One encoding to write, the decoder that reads the bytes back, and the prefix the file must
    // start with; an empty prefix skips the prefix check.
    struct Case
    {
        StringEncoding encoding;
        QStringDecoder::Encoding decoder;
        QByteArray start; // the bytes the file must begin with
    };
    const Case cases[] = {
        {StringEncodings::UTF8, QStringDecoder::Utf8, "name"},
        {StringEncodings::UTF16, QStringDecoder::Utf16, {}},
        // Every character here has the same byte in both.
        {StringEncodings::WindowsCP1252, QStringDecoder::Latin1, "name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.encoding);
        CSVImportExportPreset preset = commaPreset(true);
        preset.setStringEncoding(c.encoding);
        Error error;
        // All cases overwrite encoded.csv, and the assertion stops the test at the first encoding
        // that cannot be written.
        ASSERT_TRUE(document->writeToURLOfTypeErrorWithExportPreset(path("encoded.csv"), CSVDocument::DocumentType,
                                                                    &error, preset))
            << error.localizedDescription().toStdString();
        const QByteArray bytes = TestSupport::fileContents(path("encoded.csv"));
        if (!c.start.isEmpty()) {
            EXPECT_TRUE(bytes.startsWith(c.start));
        }
        // Stateless decoding keeps nothing between calls, which suffices because the whole file is
        // decoded in one call.
        QStringDecoder decoder(c.decoder, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(bytes);
        if (c.encoding == StringEncodings::UTF16) {
            // A UTF-16 file must open with a byte-order mark, in either byte order.
            ASSERT_TRUE(bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE"));
            // One byte-order mark, at the start; the decoder may keep it.
            if (text.startsWith(QChar(0xFEFF)))
                text.remove(0, 1);
            // A mark left anywhere after the first, in either byte order, would mean the file was
            // assembled from separately marked pieces instead of one stream.
            EXPECT_FALSE(text.contains(QChar(0xFEFF)));
            EXPECT_FALSE(text.contains(QChar(0xFFFE)));
        }
        EXPECT_EQ(text, expected);
    }
}

TEST_F(SavingTest, FailedSaveKeepsFileAndEditedStateAndNamesRowAndEncoding)
{
    const QByteArray original = "a,b\nc,d\n";
    auto document = open("roman.csv", original);
    RecordingDocumentDisplay display(document.get());
    // Mac OS Roman has no character for 中, so writing the edited row cannot succeed.
    document->exportPreset()->setStringEncoding(StringEncodings::MacOSRoman);
    document->setStringValueToRowArrayWithColumn(QStringLiteral("中"), document->rowArrays().at(1), 0);
    // Closing the undo group makes the edit count, so the document reports itself edited before
    // the save is tried.
    document->undoManager()->closeEventGroup();
    ASSERT_TRUE(document->isDocumentEdited());

    Error error;
    // The failed save targets the document's own file, which keeps its original bytes, and the
    // edited state survives.
    EXPECT_FALSE(document->saveToPath(document->filePath(), CSVDocument::DocumentType, &error));
    EXPECT_EQ(TestSupport::fileContents(document->filePath()), original);
    EXPECT_TRUE(document->isDocumentEdited());
    const QString message = error.localizedDescription();
    // The message numbers rows from one: the edit went into rowArrays().at(1), so the message says
    // "2", with the character and the encoding's display name.
    EXPECT_TRUE(message.contains(localizedString("SaveUnencodableRowMessage")
                                     .arg("2", QStringLiteral("中"), StringEncodings::displayName(StringEncodings::MacOSRoman))))
        << message.toStdString();

    // Through the File menu's Save, the failure shows window-modal over the
    // document's window.
    QMainWindow window;
    // Attaching the window gives saveDocument a window to put its alert over.
    document->addWindow(&window);
    window.show();
    // saveDocument reports its failure through an alert, not a return value, so the test waits for
    // that alert.
    document->saveDocument();
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_TRUE((alert->text() + alert->informativeText()).contains(QStringLiteral("中")));
    EXPECT_EQ(TestSupport::fileContents(document->filePath()), original);
    EXPECT_TRUE(document->isDocumentEdited());
    TestSupport::closeAlerts();
    // The window is a local declared after the document and is destroyed first, so it is detached
    // before the scope ends.
    document->removeWindow(&window);
}

TEST_F(SavingTest, FailuresOfTitlesAndOfTheDeviceNameTheirCause)
{
    auto document = open("causes.csv", "a,b\n");
    RecordingDocumentDisplay display(document.get());
    // The euro sign has no place in ISO Latin-1, so the title row cannot be written once titles
    // are asked for.
    document->tableColumnSetTitle(document->tableColumns().at(1), QStringLiteral("€uro"));

    CSVImportExportPreset latin = commaPreset(true);
    latin.setStringEncoding(StringEncodings::ISOLatin1);
    Error error;
    EXPECT_FALSE(document->writeToURLOfTypeErrorWithExportPreset(path("causes-out.csv"), CSVDocument::DocumentType,
                                                                 &error, latin));
    // For titles the message names only the character and the encoding, since no row is involved.
    EXPECT_EQ(error.localizedDescription(),
              localizedString("SaveUnencodableTitlesMessage")
                  .arg(QStringLiteral("€"), StringEncodings::displayName(StringEncodings::ISOLatin1)));
    // A title that cannot be encoded stops the write before any file exists at the target path.
    EXPECT_FALSE(QFile::exists(path("causes-out.csv")));

    FullDevice device;
    // The same Error object is reused: this write fills it with the write error code, and its
    // description carries the device's own reason.
    EXPECT_FALSE(document->writeToDeviceWithExportPreset(device, commaPreset(), &error));
    EXPECT_EQ(error.code(), BRTCSVExportWriteError);
    EXPECT_TRUE(error.localizedDescription().contains("No space left on device")) << error.localizedDescription().toStdString();
}

TEST_F(SavingTest, ShortRowsAreWrittenWithEmptyFieldsAndStayShort)
{
    auto document = open("short.csv", "a,b,c\nd\ne,f\n");
    // Rows of three, one and two fields leave the document flagged with a column mismatch.
    ASSERT_TRUE(document->columnMismatch());
    document->setIsEditable(false); // the read-only choice: no repair
    Error error;
    ASSERT_TRUE(document->writeToURLOfTypeErrorWithExportPreset(path("short-out.csv"), CSVDocument::DocumentType,
                                                                &error, commaPreset()));
    // On output each short row is padded with empty fields up to three columns: "d" becomes "d,,"
    // and "e,f" becomes "e,f,".
    EXPECT_EQ(linesOf(TestSupport::fileContents(path("short-out.csv"))), QStringList({"a,b,c", "d,,", "e,f,"}));
    // The padding exists only in the output; the rows keep their one and two fields.
    EXPECT_EQ(document->rowArrays().at(1)->size(), 1);
    EXPECT_EQ(document->rowArrays().at(2)->size(), 2);
}

// A read-only document never counts as edited, yet changes made before it
// became read-only are not dropped without a question on closing.
TEST_F(SavingTest, ReadOnlyDocumentIsNeverEditedButItsChangesAreAskedAbout)
{
    auto document = open("readonly.csv", "a,b\nc\n");
    bool asked = false, shouldClose = false;
    document->setIsEditable(false);
    // With nothing changed the callback runs before canCloseDocument returns, with the answer to
    // close, and no alert is shown.
    document->canCloseDocument([&](bool answer) { asked = true, shouldClose = answer; });
    EXPECT_TRUE(asked && shouldClose) << "nothing changed: closes without a question";
    EXPECT_EQ(TestSupport::visibleAlert(), nullptr);

    auto edited = open("readonly-edited.csv", "a,b\nc\n");
    edited->setStringValueToRowArrayWithColumn(QStringLiteral("x"), edited->rowArrays().at(0), 0);
    edited->undoManager()->closeEventGroup();
    ASSERT_TRUE(edited->isDocumentEdited());
    // Becoming read-only clears the edited flag here, yet the close below still asks about the
    // earlier change.
    edited->setIsEditable(false);
    EXPECT_FALSE(edited->isDocumentEdited());
    asked = false;
    edited->canCloseDocument([&](bool answer) { asked = true, shouldClose = answer; });
    QMessageBox *alert = TestSupport::waitForAlert();
    ASSERT_NE(alert, nullptr);
    // Discard answers the question with close; the callback may run later, so the test waits for
    // it before checking the answer.
    TestSupport::clickAlertButton(alert, QMessageBox::Discard);
    TestSupport::waitFor([&] { return asked; });
    EXPECT_TRUE(asked && shouldClose);
}

TEST_F(SavingTest, SaveAccessoryShowsAndEditsTheExportPreset)
{
    auto document = open("accessory.csv", "a;b\n");
    CSVImportExportPreset &exportPreset = *document->exportPreset();
    // Semicolon, LF and forced quotes differ from the defaults, so the accessory must show the
    // preset's own values, not its defaults.
    exportPreset.setSeparatorType(BRTCSVSeparatorSemicolon);
    exportPreset.setLineEndingType(BRTCSVLineEndLF);
    exportPreset.setForceQuotes(true);

    QMainWindow window;
    window.resize(700, 300);
    window.show();
    QFileDialog panel(&window);
    // Qt's own dialog is a widget tree, which lets the test find the accessory among the panel's
    // descendants.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    ASSERT_TRUE(document->prepareSavePanel(&panel));
    CSVPresetAccessoryView *view = document->saveAccessorView();
    ASSERT_TRUE(view);
    EXPECT_EQ(CSVSavePanel::accessoryView(&panel), view);
    EXPECT_TRUE(panel.isAncestorOf(view));
    // A plain save panel has no selected-rows box; the export panel checked later has one.
    EXPECT_EQ(view->onlySelectedRowsButton(), nullptr);
    EXPECT_EQ(view->encodingPopup()->selectedEncoding(), StringEncodings::UTF8);
    EXPECT_EQ(PresetPopUps::selectedTag(view->separatorPopup()), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(PresetPopUps::selectedTag(view->lineEndingPopup()), BRTCSVLineEndLF);
    EXPECT_FALSE(view->firstRowIsHeaderButton()->isChecked());
    EXPECT_TRUE(view->forceQuotesButton()->isChecked());
    EXPECT_EQ(panel.nameFilters().size(), 2);

    // Each choice is made as a user would, by pressing the control on screen.
    chooseEncoding(view->encodingPopup(), StringEncodings::UTF16);
    chooseTag(view->separatorPopup(), BRTCSVSeparatorTab);
    chooseTag(view->lineEndingPopup(), BRTCSVLineEndCR);
    view->firstRowIsHeaderButton()->setChecked(true);
    view->forceQuotesButton()->setChecked(false);
    // The choice is for the save the panel is open for: the export preset
    // takes it once that save is done.
    EXPECT_EQ(exportPreset.stringEncoding(), StringEncodings::UTF8);
    EXPECT_EQ(exportPreset.separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_FALSE(exportPreset.firstRowIsHeader());
    // Preparing the save panel leaves doExportPreset empty; the export command's test shows that
    // preset appearing with the first export.
    EXPECT_FALSE(document->doExportPreset());

    panel.resize(760, 520);
    panel.show();
    QApplication::processEvents();
    // The picture is saved for people to look at; no assertion reads it.
    TestSupport::saveScreenshot(panel.grab(), QStringLiteral("save-panel.png"));
}

TEST_F(SavingTest, ExportCommandHasItsOwnPresetAndLeavesTheDocumentAlone)
{
    auto document = open("export.csv", "r0\nr1\nr2\n");
    RecordingDocumentDisplay display(document.get());
    // These two settings are set on Save's preset so the test can see the export preset copy them
    // when it is first made.
    document->exportPreset()->setLineEndingType(BRTCSVLineEndLF);
    document->exportPreset()->setForceQuotes(true);
    // The edit makes the document edited, a state the export must leave untouched.
    document->setStringValueToRowArrayWithColumn(QStringLiteral("x0"), document->rowArrays().at(0), 0);
    document->undoManager()->closeEventGroup();
    const QString ownPath = document->filePath();
    const QByteArray ownBytes = TestSupport::fileContents(ownPath);

    QMainWindow window;
    window.resize(700, 300);
    window.show();

    // Without a selection the selected-rows box is off and disabled.
    QFileDialog *panel = CSVExportCommand::exportDocument(document.get(), &window);
    // The first export creates doExportPreset, taking the line ending and forced quotes from the
    // document's preset as the next two checks show.
    ASSERT_TRUE(document->doExportPreset());
    EXPECT_EQ(document->doExportPreset()->lineEndingType(), BRTCSVLineEndLF);
    EXPECT_TRUE(document->doExportPreset()->forceQuotes());
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), localizedString("ExportButtonTitle"));
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    auto *view = qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->onlySelectedRowsButton());
    EXPECT_FALSE(view->onlySelectedRowsButton()->isEnabled());
    EXPECT_FALSE(view->onlySelectedRowsButton()->isChecked());
    // No name is proposed.
    const auto *emptyName = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(emptyName);
    EXPECT_EQ(emptyName->text(), QString());
    panel->reject(); // cancelling writes nothing
    // A condition that never holds makes waitFor turn the event loop for its full limit of 200,
    // time for a write to appear if cancelling had started one.
    TestSupport::waitFor([] { return false; }, 200);
    EXPECT_FALSE(QFile::exists(path("export.txt")));

    // With row 2 selected the next panel enables the selected-rows box.
    display.rowSelection.addIndex(2);
    panel = CSVExportCommand::exportDocument(document.get(), &window);
    view = qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel));
    EXPECT_TRUE(view->onlySelectedRowsButton()->isEnabled());
    view->onlySelectedRowsButton()->setChecked(true);
    view->forceQuotesButton()->setChecked(false);
    // Taken up only by the export they are chosen for.
    EXPECT_FALSE(document->doExportPreset()->exportSelectedRowsOnly());
    EXPECT_TRUE(document->doExportPreset()->forceQuotes());
    EXPECT_TRUE(document->exportPreset()->forceQuotes()) << "Save's preset is not the export's";
    panel->resize(760, 520);
    QApplication::processEvents();
    TestSupport::saveScreenshot(panel->grab(), QStringLiteral("export-panel.png"));

    // Typed into the name field, which has the focus.
    auto *nameField = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(nameField);
    nameField->setText(path("export.txt"));
    static_cast<QDialog *>(panel)->accept(); // as the Export button does
    TestSupport::waitFor([&] { return QFile::exists(path("export.txt")); });
    // Only the selected row r2 is written, ending in LF and without quotes, as the choices made in
    // the panel ask.
    EXPECT_EQ(TestSupport::fileContents(path("export.txt")), QByteArray("r2\n"));
    // Export is not a save: the document keeps its path, its file's bytes and its edited state.
    EXPECT_EQ(document->filePath(), ownPath);
    EXPECT_EQ(TestSupport::fileContents(ownPath), ownBytes);
    EXPECT_TRUE(document->isDocumentEdited());
    // Once the export is done its preset holds the panel's choices, unlike while the panel was
    // open.
    EXPECT_TRUE(document->doExportPreset()->exportSelectedRowsOnly());
    EXPECT_FALSE(document->doExportPreset()->forceQuotes());

    // The next export starts from the switches the user left.
    panel = CSVExportCommand::exportDocument(document.get(), &window);
    view = qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel));
    EXPECT_TRUE(view->onlySelectedRowsButton()->isChecked());
    EXPECT_FALSE(view->forceQuotesButton()->isChecked());
    panel->reject();
    QApplication::processEvents();
}

TEST_F(SavingTest, TheExportAccessoryWritesItsDiagnosticsToTheLogOnly)
{
    auto document = open("export-log.csv", "a,b\n");
    QMainWindow window;
    window.show();
    QTemporaryDir logs;
    const QString log = logs.path() + "/console.log";
    // Capture starts before the log is installed, so anything the panel writes to standard error
    // is caught and must stay empty.
    CapturedStandardError standardError;
    // install returns the handler it replaced, which is put back after the panel closes so later
    // tests log as before.
    const QtMessageHandler previous = ConsoleLog::install(log);
    QFileDialog *panel = CSVExportCommand::exportDocument(document.get(), &window);
    auto *view = qobject_cast<CSVPresetAccessoryView *>(CSVSavePanel::accessoryView(panel));
    ASSERT_TRUE(view);
    view->forceQuotesButton()->setChecked(true);
    panel->reject();
    QApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(standardError.written(), QByteArray());
    // The accessory's change reaches the log file under this prefix.
    EXPECT_TRUE(TestSupport::fileContents(log).contains("exportAccessoryViewChanged: "));
}
