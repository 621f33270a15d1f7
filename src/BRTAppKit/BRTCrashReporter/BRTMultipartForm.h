// The multipart form that crash reports and feedback are posted as: parts
// without content types, UTF-8 text, CR LF line ends, the fixed boundary
// "0xKhTmLbOuNdArY". When a part's own text holds the boundary (a log line
// could), a random boundary that no part holds is used instead, so no text
// can end its part early; the request header carries whichever was used.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace BRTMultipartForm {

inline const QByteArray FixedBoundary = QByteArrayLiteral("0xKhTmLbOuNdArY");

struct Part
{
    QByteArray name;
    QString value;
};

struct Form
{
    QByteArray boundary;
    QByteArray body;
    // "multipart/form-data; boundary=<boundary>"
    QByteArray contentType() const;
};

// The fixed boundary, unless one of `values` holds it.
QByteArray boundaryForParts(const QList<QByteArray> &values);

// "--B\r\n" + each part's heading and value, separated by "\r\n--B\r\n",
// ended by "\r\n--B--\r\n"; `withContentTypePreamble` puts the content type
// line and an empty line before the first boundary.
Form build(const QList<Part> &parts, bool withContentTypePreamble);

// The crash report form: "crashlog" and "description".
Form crashForm(const QString &report, const QString &description);
// The feedback form: "subject", "from", "message", "sendmeacopy" (YES or
// NO) and "appversion", after the content type preamble.
Form feedbackForm(const QString &subject, const QString &from, const QString &message, bool sendMeACopy,
                  const QString &appVersion);

} // namespace BRTMultipartForm
