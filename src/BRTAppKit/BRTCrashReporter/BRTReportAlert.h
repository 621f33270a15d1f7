// Sending a report from its window, and the one-button alert that tells
// how it went; modal, over `parent` when given.
#pragma once

#include "BRTMultipartForm.h"

#include <QString>
#include <QUrl>

class QWidget;

namespace BRTReportAlert {

struct Texts
{
    QString title;
    QString message;
    QString button;
};

void run(QWidget *parent, const Texts &texts, bool isError);

// Posts `form` while `window` takes no input; when it is not sent, tells so
// with `failure` over the window, which stays as it is. True when sent.
bool postFromWindow(QWidget *window, const QUrl &url, const BRTMultipartForm::Form &form, const QByteArray &userAgent,
                    const Texts &failure);

} // namespace BRTReportAlert
