// The window of the picture taker: a preview of the picture it holds, a
// button that chooses a picture file, and OK and Cancel. A picture file can
// also be dropped on it. A file that does not decode leaves the picture as it
// was and says so under the preview. OK stays off while there is no picture.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class BRTPictureTakerDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewSide = 240;

    explicit BRTPictureTakerDialog(const QImage &inputImage, QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    // Reads the picture at `path`; false, with the message shown, when it
    // cannot be read, and the picture held stays.
    bool loadFile(const QString &path);
    QString errorText() const;
    QPushButton *okButton() const { return m_ok; }

    // The picture in `path`, or a null image with `error` set: a file that is
    // no picture, is damaged or cut short, has no width or height, or is
    // larger than Qt's image allocation limit.
    static QImage readPicture(const QString &path, QString *error);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void chooseFile();
    void showImage(const QImage &image);

    QImage m_image;
    QLabel *m_preview;
    QLabel *m_error;
    QPushButton *m_ok;
};
