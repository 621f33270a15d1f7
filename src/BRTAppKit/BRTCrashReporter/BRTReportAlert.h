// Sending a report from its window, and the alerts that tell how it went;
// modal, over `parent` when given.
#pragma once

#include "tabwright/BRTAppKit/BRTCrashReporter/BRTMultipartForm.h"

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

// A report as it is posted, and as the user may keep it instead.
struct Report
{
    QUrl url;
    BRTMultipartForm::Form form;
    QByteArray userAgent;
    // The readable text of the report, for the clipboard or a file.
    QString text;
    // The name a saved report is offered under.
    QString fileName;
};

enum class Outcome {
    Sent,
    Kept,    // not sent, but copied to the clipboard or saved to a file
    NotSent, // the window should stay as it is, for another try
};

// Posts the report's form while `window` takes no input; when it is not
// sent, tells so with `failure` over the window. Without an address to post
// to nothing is posted and the network is not blamed: offerToKeep() runs.
Outcome postFromWindow(QWidget *window, const Report &report, const Texts &failure);

// Says that this copy has no address to send reports to and offers to copy
// the report's text or to save it to a file. Kept when the user did either.
Outcome offerToKeep(QWidget *window, const Report &report);

} // namespace BRTReportAlert
