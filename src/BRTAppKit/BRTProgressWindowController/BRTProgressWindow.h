// The progress window's controls: picture, title, info text, bar with the
// Cancel button beside it, and a detail line. It shows what its controller
// puts into the controls and never closes on its own: Escape and the close
// box act as the Cancel button while that is enabled. Owned by its
// BRTProgressWindowController (a sheet is parented to its document window).
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

class BRTProgressWindow : public QDialog
{
    Q_OBJECT

public:
    explicit BRTProgressWindow(QWidget *parent = nullptr);

    QLabel *imageView() const { return m_imageView; }
    QLabel *titleTextField() const { return m_titleTextField; }
    QLabel *infoTextField() const { return m_infoTextField; }
    QLabel *progressDescriptionTextField() const { return m_progressDescriptionTextField; }
    QProgressBar *progressIndicator() const { return m_progressIndicator; }
    QPushButton *cancelButton() const { return m_cancelButton; }

    void reject() override;

private:
    QLabel *m_imageView;
    QLabel *m_titleTextField;
    QLabel *m_infoTextField;
    QLabel *m_progressDescriptionTextField;
    QProgressBar *m_progressIndicator;
    QPushButton *m_cancelButton;
};
