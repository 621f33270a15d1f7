/*
 * Checks what the open and import assistant proposes for a CSV file, how its preview follows each
 * control, and what the modal runs in OpenAssistant answer and store. Most tests build an
 * OpenAssistantWindow directly on a scratch file (one uses a named pipe) and read its pop-ups,
 * check boxes and preview model right after construction, so any default a test relies on is set
 * before the window is built. The tests of the modal runs go through whileAssistantRuns: it queues
 * the user's actions on a zero-delay timer, then starts the run, whose dialog loop fires the timer
 * while the assistant is the active modal widget. User defaults and the encoding manager are
 * process-wide, so the fixture resets both before each test.
 */
#include "tabwright/application/OpenAssistant/OpenAssistant.h"
#include "ScreenPress.h"
#include "tabwright/application/OpenAssistant/OpenAssistantWindow.h"

#include "tabwright/application/Defaults/ApplicationDefaults.h"
#include "tabwright/FoundationExtensions/Encodings/BRTEncodingManager.h"
#include "tabwright/BRTAppKit/BRTEncodingPopUpButton/BRTEncodingPopUpButton.h"
#include "tabwright/BRTAppKit/BRTLineNumberRuler/BRTLineNumberRulerWithMarker.h"
#include "tabwright/application/Document/CSVDocument.h"
#include "tabwright/application/Window/CSVDocumentWindow.h"
#include "tabwright/application/OpenAssistant/CSVPreviewModel.h"
#include "tabwright/FoundationExtensions/Encodings/EncodingGuess.h"
#include "tabwright/application/Presets/PresetPopUps.h"
#include "tabwright/platform/StringEncodings.h"
#include "tabwright/platform/StringsTable.h"
#include "TestSupport.h"
#include "tabwright/platform/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <sys/stat.h>

using namespace tabwright;

namespace {

// The six keys an OK in the open assistant writes; CancelAndImportStoreNothing checks that none of
// them holds a value after cancelling or importing.
const QStringList SixKeys = {TBWDefaultEcodingKey,          TBWDefaultSeparatorKey,  TBWDefaultLineEndingKey,
                             TBWDefaultFirstRowIsHeaderKey, TBWDefaultTrimSpacesKey, TBWDefaultForceQuotesKey};

// Every test starts from the registered application defaults with nothing stored on top of them.
class OpenAssistantTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting also drops the registered values (CancelAndImportStoreNothing relies on that),
        // so registerApplicationDefaults must come after it, never before.
        UserDefaults::standardUserDefaults()->resetAll();
        // Keeps a list of encodings built by an earlier test from carrying over into this one.
        BRTEncodingManager::sharedInstance()->discardCachedEncodings();
        registerApplicationDefaults();
    }

    static UserDefaults *defaults() { return UserDefaults::standardUserDefaults(); }
};

// Chooses the pop-up item tagged `encoding` as a user would.
void chooseEncoding(BRTEncodingPopUpButton *popUp, StringEncoding encoding)
{
    // The item data is looked up as a quint64, so an item is found only if it holds the encoding
    // in that form. On -1, ASSERT_GE returns from this helper only, and the calling test goes on.
    const int index = popUp->findData(QVariant::fromValue<quint64>(encoding));
    ASSERT_GE(index, 0) << "encoding " << encoding << " is not in the pop-up";
    // The user sees the window they choose in.
    popUp->window()->show();
    // The choice is made only once the pop-up's window is shown and exposed, as a user's would be.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popUp->window()));
    ScreenPress::choose(popUp, index);
}

// Takes the first QDialogButtonBox found among the window's children and asks it for the standard
// button; the box answers null if it has no such button.
QPushButton *button(OpenAssistantWindow *window, QDialogButtonBox::StandardButton which)
{
    return window->findChild<QDialogButtonBox *>()->button(which);
}

// Runs `run` while `act` works the assistant it opens, then answers what
// `run` answered.
template <typename Result>
Result whileAssistantRuns(const std::function<void(OpenAssistantWindow *)> &act,
                          const std::function<Result()> &run)
{
    // A zero-delay timer fires only once an event loop runs, which here is the loop of the modal
    // dialog that run() opens, so activeModalWidget() is the assistant by then. If it is not, the
    // ASSERT leaves only this lambda, and act never runs.
    QTimer::singleShot(0, [act] {
        auto *window = qobject_cast<OpenAssistantWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(window);
    });
    // run() returns only when the dialog closes, so act must end it itself, with OK, Cancel or
    // reject().
    return run();
}

// Semicolon-separated with CR LF line ends: a header and five rows, UTF-8 umlauts in the fourth
// row, and a last row with only two of the three fields. With the header row counted, the preview
// has 6 rows and 3 columns.
const QByteArray PeopleCSV = "Name;Town;Born\r\n"
                             "Ada Lovelace;London;1815\r\n"
                             "Grace Hopper;New York;1906\r\n"
                             "Alan Turing;London;1912\r\n"
                             "Kurt G\xC3\xB6" "del;Br\xC3\xBCnn;1906\r\n"
                             "Emmy Noether;Erlangen\r\n";

} // namespace

// ---------------------------------------------------------------------------
// Proposing

TEST_F(OpenAssistantTest, ProposesTheDefaultsAndTheSeparatorFoundInTheFile)
{
    defaults()->setBoolForKey(true, TBWDefaultFirstRowIsHeaderKey);
    defaults()->setIntegerForKey(BRTCSVLineEndLF, TBWDefaultLineEndingKey);
    // A quoted field holding CR LF stays one field, so this adds a single row: 5 data rows plus
    // Marie Curie gives the 6 rows expected below, with the header taken out.
    const QByteArray quotedLineBreak = "\"Marie Curie\";\"Warsaw\r\nParis\";1867\r\n";
    OpenAssistantWindow window(TestSupport::writeScratchFile("people.csv", PeopleCSV + quotedLineBreak),
                               OpenAssistantWindow::Purpose::Open);

    EXPECT_EQ(window.windowTitle(), localizedString("LSOpenAssistant") + " (people.csv)");
    EXPECT_EQ(window.encodingPopUp()->selectedEncoding(), StringEncodings::UTF8);
    EXPECT_EQ(PresetPopUps::selectedTag(window.separatorPopUp()), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(PresetPopUps::selectedTag(window.lineEndingPopUp()), BRTCSVLineEndCRLF) << "the file's";
    EXPECT_TRUE(window.firstRowIsHeaderButton()->isChecked());
    EXPECT_FALSE(window.trimSpacesButton()->isChecked());
    EXPECT_FALSE(window.forceQuotesButton()->isChecked());

    const CSVPreviewModel *model = window.previewModel();
    EXPECT_EQ(model->rowCount(), 6);
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Town");
    // Row 5 is the Marie Curie row (rows 0 to 4 come from PeopleCSV), and the quoted line break is
    // kept inside the field.
    EXPECT_EQ(model->field(5, 1), "Warsaw\r\nParis");
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), QStringLiteral("Kurt Gödel"));
    EXPECT_FALSE(window.isWarningShown());
    TestSupport::saveWindowScreenshot(&window, "open-assistant.png");
}

// The file has no separator character, so the stored default, tab, is what the pop-up shows.
TEST_F(OpenAssistantTest, KeepsTheDefaultSeparatorWhenTheFileShowsNone)
{
    defaults()->setIntegerForKey(BRTCSVSeparatorTab, TBWDefaultSeparatorKey);
    OpenAssistantWindow window(TestSupport::writeScratchFile("one-column.csv", "alpha\nbeta\n"),
                               OpenAssistantWindow::Purpose::Import);
    // The purpose alone picks the title string; the file name follows in parentheses.
    EXPECT_EQ(window.windowTitle(), localizedString("LSImportAssistant") + " (one-column.csv)");
    EXPECT_EQ(PresetPopUps::selectedTag(window.separatorPopUp()), BRTCSVSeparatorTab);
}

// Even with the header default stored as true, importing disables the switch, clears it and leaves
// it out of the preset, while opening shows it checked.
TEST_F(OpenAssistantTest, ImportingOffersNoHeaderSwitch)
{
    defaults()->setBoolForKey(true, TBWDefaultFirstRowIsHeaderKey);
    const QString path = TestSupport::writeScratchFile("rows.csv", "a,b\n1,2\n");
    for (const auto purpose : {OpenAssistantWindow::Purpose::Open, OpenAssistantWindow::Purpose::Import}) {
        OpenAssistantWindow window(path, purpose);
        const bool importing = purpose == OpenAssistantWindow::Purpose::Import;
        EXPECT_EQ(window.firstRowIsHeaderButton()->isEnabled(), !importing);
        EXPECT_EQ(window.firstRowIsHeaderButton()->isChecked(), !importing);
        EXPECT_EQ(window.preset().firstRowIsHeader(), !importing);
    }
}

TEST_F(OpenAssistantTest, ProposesFromTheOneReadOfAPipe)
{
    // A pipe answers its bytes once: every guess must come from that read.
    const QString pipe = TestSupport::scratchDirectory() + "/people-pipe.csv";
    QFile::remove(pipe);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer thread waits until
    // the window's constructor reads the pipe.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QByteArray latin1 = "Name;Town\nKurt G\xF6" "del;Br\xFCnn\nEmmy Noether;Erlangen\n";
    std::atomic<bool> written = false;
    std::thread writer([&] {
        QFile out(pipe);
        if (out.open(QIODevice::WriteOnly))
            out.write(latin1);
        written = true;
    });
    OpenAssistantWindow window(pipe, OpenAssistantWindow::Purpose::Open);
    // If the window never read the pipe, the writer is still blocked in open(); reading it here
    // lets the writer finish, so join() cannot hang.
    if (!TestSupport::waitFor([&] { return written.load(); })) {
        ADD_FAILURE() << "the window never opened the pipe";
        QFile reader(pipe); // lets the writer go on
        reader.open(QIODevice::ReadOnly);
        reader.readAll();
    }
    writer.join();
    QFile::remove(pipe);

    EXPECT_EQ(PresetPopUps::selectedTag(window.separatorPopUp()), BRTCSVSeparatorSemicolon);
    // The expected encoding is worked out by the same guesser from the same bytes, so this checks
    // that the guess was made from the one read and not from a second, empty read.
    EXPECT_EQ(window.encodingPopUp()->selectedEncoding(), EncodingGuess::encodingOfSample(latin1, false));
    EXPECT_EQ(window.previewModel()->rowCount(), 3);
}

TEST_F(OpenAssistantTest, ThePreviewsRowNumbersLookAsTheDocumentWindowsDo)
{
    // The ruler beside the preview is set up as the one beside a document's
    // table: the same background behind the row numbers.
    OpenAssistantWindow assistant(TestSupport::writeScratchFile("people.csv", PeopleCSV),
                                  OpenAssistantWindow::Purpose::Open);
    auto *previewRuler = assistant.findChild<BRTLineNumberRulerWithMarker *>();
    ASSERT_TRUE(previewRuler);
    CSVDocument document;
    CSVDocumentWindow *window = CSVDocumentWindow::makeWindowForDocument(&document);
    assistant.show();
    window->show();
    QApplication::processEvents();
    // Below the last number, where only the background is drawn.
    const auto background = [](QWidget *ruler) {
        const QImage picture = ruler->grab().toImage();
        // Two pixels in from the left and three up from the bottom of the grabbed ruler, below
        // every number of the short preview.
        return picture.pixelColor(2, picture.height() - 3);
    };
    EXPECT_EQ(background(previewRuler), background(window->ruler()));
    // The pixel also equals the colour the document's ruler reports, so both rulers paint that
    // background.
    EXPECT_EQ(background(window->ruler()).rgb(), window->ruler()->backgroundColor().rgb());
    window->hide();
}

TEST_F(OpenAssistantTest, AnEditInThePreviewChangesNothing)
{
    // The preview's cells can be edited, as the table's can, but the preview
    // takes no value: the rows stay as the file has them.
    OpenAssistantWindow window(TestSupport::writeScratchFile("people.csv", PeopleCSV),
                               OpenAssistantWindow::Purpose::Open);
    window.show();
    QApplication::processEvents();
    QTableView *table = window.previewTableView();
    // Row 1, column 0 holds "Ada Lovelace"; the double click lands at the centre of that cell in
    // viewport coordinates.
    const QModelIndex cell = table->model()->index(1, 0);
    const QPoint point = table->visualRect(cell).center();
    ScreenPress::doubleClickAt(table->viewport(), point);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << "an editor opens on the cell";
    EXPECT_EQ(editor->text(), QStringLiteral("Ada Lovelace"));
    QTest::keyClicks(editor, QStringLiteral("Nobody"));
    // Return commits the editor; the model must still answer the file's text afterwards.
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(window.previewModel()->data(cell).toString(), QStringLiteral("Ada Lovelace"));
    window.hide();
}

// ---------------------------------------------------------------------------
// Following the choices

TEST_F(OpenAssistantTest, ReadsThePreviewAgainOnEveryChange)
{
    OpenAssistantWindow window(TestSupport::writeScratchFile("people.csv", PeopleCSV),
                               OpenAssistantWindow::Purpose::Open);
    const CSVPreviewModel *model = window.previewModel();
    ASSERT_EQ(model->columnCount(), 3);

    // PeopleCSV has no comma, so every line becomes a single field: 1 column, and still 6 rows
    // with the header row counted.
    PresetPopUps::selectItemWithTag(window.separatorPopUp(), BRTCSVSeparatorComma);
    EXPECT_EQ(model->columnCount(), 1);
    EXPECT_EQ(model->rowCount(), 6);

    window.firstRowIsHeaderButton()->setChecked(true);
    // Ticking the header turns the first line into the header: 6 − 1 = 5 rows, and the header of
    // the one column is the whole first line.
    EXPECT_EQ(model->rowCount(), 5);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Name;Town;Born");

    // Read as Windows Latin 1, the UTF-8 "ö" is two characters.
    chooseEncoding(window.encodingPopUp(), StringEncodings::WindowsCP1252);
    // With the header taken out, row 3 is the Gödel line, read whole because the separator is
    // still comma.
    EXPECT_EQ(model->data(model->index(3, 0)).toString(), QStringLiteral("Kurt GÃ¶del;BrÃ¼nn;1906"));
}

// JSON in a cell, as Python's csv module writes it: a backslash before a
// doubled quote. Read with backslash escapes, the escaped quote would leave
// a quoted stretch open over the next line.
const QByteArray JsonCSV = "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n"
                           "\"{\"\"k\"\":\"\"x\\\"\"y\"\"}\"\n"
                           "\"{\"\"k\"\":\"\"z\"\"}\"\n"
                           "\"{\"\"k\"\":\"\"v\\\"\"w\"\"}\"\n";

TEST_F(OpenAssistantTest, GuessesWhetherABackslashEscapesAndThePreviewFollowsTheBox)
{
    // Each case gives the file, the guess the window must make about backslash escapes, and the
    // row count the preview reads under that guess.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool escapes;
        qsizetype rows;
    };
    const Case cases[] = {
        {"json.csv", JsonCSV, false, 4},
        // Rows that agree only where the backslash escapes the comma.
        {"escaped.csv", "name,note\nx,a\\,b\ny,c\n", true, 3},
        // Rows that agree only where it does not: a path before the comma.
        {"paths.csv", "path,n\nC:\\temp\\,1\nD:\\,2\n", false, 3},
        {"plain.csv", PeopleCSV, true, 6},
    };
    // A fresh window for each file, so each guess starts from the file alone.
    for (const Case &c : cases) {
        OpenAssistantWindow window(TestSupport::writeScratchFile(c.name, c.bytes), OpenAssistantWindow::Purpose::Open);
        EXPECT_EQ(window.backslashEscapesButton()->isChecked(), c.escapes) << c.name;
        EXPECT_EQ(window.backslashEscapesButton()->text(), localizedString("LSOpenAssistantBackslashEscapes"));
        EXPECT_EQ(window.previewModel()->rowCount(), c.rows) << c.name;
        EXPECT_EQ(window.preset().backslashEscapes(), c.escapes) << c.name;
    }

    // The box, pressed where it is drawn, reads the preview again.
    OpenAssistantWindow window(TestSupport::writeScratchFile("json.csv", JsonCSV), OpenAssistantWindow::Purpose::Open);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCheckBox *box = window.backslashEscapesButton();
    TestSupport::saveWindowScreenshot(&window, "open-assistant-backslash-escapes.png");
    // The box's centre is mapped into window coordinates; the childAt check makes sure nothing
    // covers the box before the click goes to the window handle.
    const QPoint centre = box->mapTo(&window, box->rect().center());
    ASSERT_EQ(window.childAt(centre), box);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(box->isChecked());
    // Escapes on: of the 4 JSON rows, one escaped quote joins two lines, leaving 3.
    EXPECT_EQ(window.previewModel()->rowCount(), 3) << "an escaped quote runs two lines together";
    EXPECT_TRUE(window.preset().backslashEscapes());
}

TEST_F(OpenAssistantTest, WarnsWhileBytesCannotBeDecoded)
{
    const QString path =
        TestSupport::writeScratchFile("latin1.csv", "Name,Town\nJ\xFCrgen,M\xFCnchen\nZo\xEB,Li\xE8ge\n");
    OpenAssistantWindow window(path, OpenAssistantWindow::Purpose::Open);
    // The guess already avoids UTF-8 for this file; read it as UTF-8 anyway.
    chooseEncoding(window.encodingPopUp(), StringEncodings::UTF8);
    EXPECT_TRUE(window.isWarningShown());
    // The preview ends where the bytes stop making sense.
    EXPECT_EQ(window.previewModel()->rowCount(), 2);
    // Row 0 is the header line; row 1 stops at the first byte that is not valid UTF-8, so only "J"
    // of "Jürgen" is left, and nothing after it is read: 2 rows.
    EXPECT_EQ(window.previewModel()->field(1, 0), "J");
    TestSupport::saveWindowScreenshot(&window, "open-assistant-warning.png");

    // Under Windows Latin 1 every byte decodes, so the warning goes and all 3 lines come back.
    chooseEncoding(window.encodingPopUp(), StringEncodings::WindowsCP1252);
    EXPECT_FALSE(window.isWarningShown());
    EXPECT_EQ(window.previewModel()->rowCount(), 3);
}

// ---------------------------------------------------------------------------
// Ending

TEST_F(OpenAssistantTest, OkStoresTheSixChoicesAndAnswersThePresetWithTheLineEndChosen)
{
    const QString path = TestSupport::writeScratchFile("people.csv", PeopleCSV); // CR LF
    Error error;
    // The actions change four controls and leave separator and trim spaces as proposed, then press
    // OK.
    const auto preset = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
        [](OpenAssistantWindow *window) {
            chooseEncoding(window->encodingPopUp(), StringEncodings::WindowsCP1252);
            PresetPopUps::selectItemWithTag(window->lineEndingPopUp(), BRTCSVLineEndLF);
            window->firstRowIsHeaderButton()->setChecked(true);
            window->forceQuotesButton()->setChecked(true);
            ScreenPress::click(button(window, QDialogButtonBox::Ok));
        },
        [&] { return OpenAssistant::runOpenAssistant(path, nullptr, &error); });

    ASSERT_TRUE(preset.has_value());
    EXPECT_FALSE(preset->onlyInitilized());
    EXPECT_EQ(preset->stringEncoding(), StringEncodings::WindowsCP1252);
    // Not touched by the actions: the semicolon found in the file.
    EXPECT_EQ(preset->separatorType(), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(preset->lineEndingType(), BRTCSVLineEndLF) << "the user's choice over the file's";
    EXPECT_TRUE(preset->firstRowIsHeader());
    EXPECT_FALSE(preset->trimSpaces());
    EXPECT_TRUE(preset->forceQuotes());

    // The stored defaults match the answered preset, key for key, over all six keys.
    EXPECT_EQ(defaults()->unsignedIntegerForKey(TBWDefaultEcodingKey), StringEncodings::WindowsCP1252);
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultSeparatorKey), BRTCSVSeparatorSemicolon);
    EXPECT_EQ(defaults()->integerForKey(TBWDefaultLineEndingKey), BRTCSVLineEndLF) << "the pop-up's";
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultFirstRowIsHeaderKey));
    EXPECT_FALSE(defaults()->boolForKey(TBWDefaultTrimSpacesKey));
    EXPECT_TRUE(defaults()->boolForKey(TBWDefaultForceQuotesKey));
}

// The pop-up shows the line ending of the file, not the stored default; the
// document then saves with it, or with another one the user picked there.
TEST_F(OpenAssistantTest, TheDocumentSavesWithTheLineEndingThePopUpShows)
{
    // CR LF is stored, but the file uses LF; shown must be LF in both cases.
    defaults()->setIntegerForKey(BRTCSVLineEndCRLF, TBWDefaultLineEndingKey);
    const QString path = TestSupport::writeScratchFile("lf.csv", "a,b\nc,d\n");
    const struct
    {
        const char *name;
        std::optional<BRTCSVLineEndType> chosen;
        QByteArray saved;
    } cases[] = {
        {"left as shown", std::nullopt, "a,b\nc,d\n"},
        {"changed to CR", BRTCSVLineEndCR, "a,b\rc,d\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at NotFound, so a run whose actions never happened fails the check below.
        BRTCSVLineEndType shown = NotFound;
        Error error;
        const auto preset = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
            [&](OpenAssistantWindow *window) {
                shown = PresetPopUps::selectedTag(window->lineEndingPopUp(), NotFound);
                if (c.chosen)
                    PresetPopUps::selectItemWithTag(window->lineEndingPopUp(), *c.chosen);
                // Another change reads the preview again and keeps the choice.
                window->trimSpacesButton()->setChecked(true);
                ScreenPress::click(button(window, QDialogButtonBox::Ok));
            },
            [&] { return OpenAssistant::runOpenAssistant(path, nullptr, &error); });
        EXPECT_EQ(shown, BRTCSVLineEndLF);
        ASSERT_TRUE(preset.has_value());
        // The document is read with the answered preset, then written with its own export preset,
        // so the line ending chosen in the assistant reaches the saved bytes: LF when left alone,
        // CR when changed.
        auto document = CSVDocument::initWithContentsOfURLOfTypeWithPresetError(path, CSVDocument::DocumentType,
                                                                                 *preset, &error);
        ASSERT_TRUE(document);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(document->writeToDeviceWithExportPreset(buffer, *document->exportPreset(), nullptr));
        EXPECT_EQ(buffer.data(), c.saved);
    }
}

TEST_F(OpenAssistantTest, LineEndOfAFileWithoutLineBreaksIsNotFound)
{
    // No line break at all, so there is no line ending to find.
    const QString path = TestSupport::writeScratchFile("one-line.csv", "a,b,c");
    const auto preset = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
        [](OpenAssistantWindow *window) { ScreenPress::click(button(window, QDialogButtonBox::Ok)); },
        [&] { return OpenAssistant::runImportAssistant(path, nullptr); });
    ASSERT_TRUE(preset.has_value());
    EXPECT_EQ(preset->lineEndingType(), NotFound);
}

TEST_F(OpenAssistantTest, CancelAndImportStoreNothing)
{
    // Unlike the fixture, nothing is registered again here, so objectForKey gives a valid value
    // only for a key that was stored.
    UserDefaults::standardUserDefaults()->resetAll(); // nothing registered: any stored key shows
    const QString path = TestSupport::writeScratchFile("people.csv", PeopleCSV);
    const auto changeEverything = [](OpenAssistantWindow *window) {
        chooseEncoding(window->encodingPopUp(), StringEncodings::WindowsCP1252);
        PresetPopUps::selectItemWithTag(window->lineEndingPopUp(), BRTCSVLineEndCR);
        window->trimSpacesButton()->setChecked(true);
    };

    Error error;
    // Cancel answers no preset and fills the error with the cancelled error.
    const auto cancelled = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
        [&](OpenAssistantWindow *window) {
            changeEverything(window);
            ScreenPress::click(button(window, QDialogButtonBox::Cancel));
        },
        [&] { return OpenAssistant::runOpenAssistant(path, nullptr, &error); });
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_TRUE(OpenAssistant::isCancelledError(error));

    // reject() closes the dialog as Escape would; a null error pointer is accepted and nothing is
    // answered.
    const auto escaped = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
        [](OpenAssistantWindow *window) { window->reject(); },
        [&] { return OpenAssistant::runOpenAssistant(path, nullptr, nullptr); });
    EXPECT_FALSE(escaped.has_value());

    // Import answers a preset carrying the changes, yet, like both cancels, stores none of the six
    // keys.
    const auto imported = whileAssistantRuns<std::optional<CSVImportExportPreset>>(
        [&](OpenAssistantWindow *window) {
            changeEverything(window);
            ScreenPress::click(button(window, QDialogButtonBox::Ok));
        },
        [&] { return OpenAssistant::runImportAssistant(path, nullptr); });
    ASSERT_TRUE(imported.has_value());
    EXPECT_TRUE(imported->trimSpaces());

    for (const QString &key : SixKeys)
        EXPECT_FALSE(defaults()->objectForKey(key).isValid()) << key.toStdString();
}
