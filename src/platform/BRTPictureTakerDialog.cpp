/*
 * Builds the picture-taker dialog and loads pictures into it from a chosen or dropped local file.
 * Every picture, the first one included, goes through showImage, which stores it, scales the
 * preview and turns OK on or off. A file that fails to decode only shows a message, and the
 * picture already held stays. The Cancel and OK buttons come from SheetPresenter with the codes 0
 * and 1.
 */
#include "tabwright/platform/BRTPictureTakerDialog.h"

#include "tabwright/platform/SheetPresenter.h"
#include "tabwright/platform/StringsTable.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tabwright;

namespace {

// Looks up the dialog's texts by key in the BRTPictureTaker strings table.
QString text(const char *key)
{
    return StringsTable::localizedString(QStringLiteral("BRTPictureTaker"), QString::fromLatin1(key));
}

// Returns the path of the first local-file URL in the drag data and skips any other URLs. It is
// empty when there is none, so drags of links or plain text are refused.
QString firstLocalFile(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

} // namespace

BRTPictureTakerDialog::BRTPictureTakerDialog(const QImage &inputImage, QWidget *parent)
    : QDialog(parent), m_preview(new QLabel(this)), m_error(new QLabel(this))
{
    setWindowTitle(text("Title"));
    setAcceptDrops(true);
    m_preview->setFixedSize(PreviewSide, PreviewSide);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    auto *hint = new QLabel(text("Hint"), this);
    hint->setWordWrap(true);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->hide();
    auto *choose = new QPushButton(text("ChooseFile"), this);
    // Turning off auto-default keeps Return from pressing this button when it has focus, so Return
    // goes to OK.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &BRTPictureTakerDialog::chooseFile);

    auto *buttons = new QDialogButtonBox(this);
    SheetPresenter::addEndingButton(this, buttons, text("Cancel"), 0, QDialogButtonBox::RejectRole);
    m_ok = SheetPresenter::addEndingButton(this, buttons, text("OK"), 1, QDialogButtonBox::AcceptRole);
    m_ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 0, Qt::AlignHCenter);
    layout->addWidget(hint);
    layout->addWidget(m_error);
    layout->addWidget(choose, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    // This has to run after m_ok exists, because showImage enables or disables it. A null input
    // image shows the no-picture text and leaves OK off.
    showImage(inputImage);
}

QImage BRTPictureTakerDialog::readPicture(const QString &path, QString *error)
{
    QImageReader reader(path);
    // The format is decided by the content, so a picture with a wrong extension still reads.
    // Auto-transform applies the orientation stored in the file.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // Qt's allocation limit turns a huge picture into a read failure.
    QImage image = reader.read();
    if (image.isNull() || image.width() == 0 || image.height() == 0) {
        if (error)
            *error = text("Unreadable").arg(QFileInfo(path).fileName());
        return {};
    }
    return image;
}

bool BRTPictureTakerDialog::loadFile(const QString &path)
{
    QString error;
    const QImage image = readPicture(path, &error);
    if (image.isNull()) {
        m_error->setText(error);
        m_error->show();
        return false;
    }
    // Clears and hides the message so errorText is empty after a good load.
    m_error->clear();
    m_error->hide();
    showImage(image);
    return true;
}

QString BRTPictureTakerDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void BRTPictureTakerDialog::showImage(const QImage &image)
{
    m_image = image;
    m_ok->setEnabled(!image.isNull());
    if (image.isNull()) {
        m_preview->setPixmap({});
        m_preview->setText(text("NoPicture"));
        return;
    }
    // The picture must fit 8 pixels inside the label. With PreviewSide 240, a 1000×500 picture
    // scales to 232×116, while a 200×100 picture is shown unscaled.
    const QSize side(PreviewSide - 8, PreviewSide - 8);
    m_preview->setPixmap(QPixmap::fromImage(image.size().boundedTo(side) == image.size()
                                                ? image
                                                : image.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void BRTPictureTakerDialog::chooseFile()
{
    QStringList patterns;
    // Builds one *.ext pattern for each format this Qt build can read, joined by spaces into the
    // filter text.
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString path = QFileDialog::getOpenFileName(this, text("FileDialogTitle"), QString(),
                                                      text("ImageFilter").arg(patterns.join(u' ')));
    if (!path.isEmpty())
        loadFile(path);
}

void BRTPictureTakerDialog::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that carry a local file are accepted, and only those can then reach dropEvent.
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void BRTPictureTakerDialog::dropEvent(QDropEvent *event)
{
    const QString path = firstLocalFile(event->mimeData());
    if (path.isEmpty())
        return;
    // The drop is accepted even if the file then fails to decode; loadFile reports that failure in
    // the dialog.
    event->acceptProposedAction();
    loadFile(path);
}
