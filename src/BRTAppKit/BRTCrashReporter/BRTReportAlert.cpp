#include "BRTReportAlert.h"

#include "BRTFormPoster.h"

#include <QMessageBox>
#include <QPushButton>

void BRTReportAlert::run(QWidget *parent, const Texts &texts, bool isError)
{
    QMessageBox alert(isError ? QMessageBox::Warning : QMessageBox::Information, texts.title, texts.title,
                      QMessageBox::NoButton, parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(texts.message);
    QPushButton *ok = alert.addButton(texts.button, QMessageBox::AcceptRole);
    alert.setDefaultButton(ok);
    alert.setEscapeButton(ok);
    alert.exec();
}

bool BRTReportAlert::postFromWindow(QWidget *window, const QUrl &url, const BRTMultipartForm::Form &form,
                                    const QByteArray &userAgent, const Texts &failure)
{
    window->setEnabled(false);
    const bool sent = BRTFormPoster::postSync(url, form, userAgent).succeeded();
    window->setEnabled(true);
    if (!sent)
        run(window, failure, true);
    return sent;
}
