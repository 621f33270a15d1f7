/*
 * Builds multipart/form-data bodies from named text parts and gives their Content-Type header.
 * build encodes every value to UTF-8 once and picks a boundary that none of those bytes contain.
 * It then joins the parts with that boundary. crashForm and feedbackForm fix the part names and
 * whether the content type preamble comes first. Form keeps the boundary it used, so contentType()
 * always names the one in the body.
 */
#include "tabwright/BRTAppKit/BRTCrashReporter/BRTMultipartForm.h"

#include <QRandomGenerator>

namespace BRTMultipartForm {

QByteArray Form::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + boundary;
}

QByteArray boundaryForParts(const QList<QByteArray> &values)
{
    const auto heldByAny = [&](const QByteArray &boundary) {
        return std::any_of(values.cbegin(), values.cend(), [&](const QByteArray &v) { return v.contains(boundary); });
    };
    QByteArray boundary = FixedBoundary;
    // Retried until no value holds the candidate; each try appends two random 64-bit numbers in
    // hex, at most 32 hex digits.
    while (heldByAny(boundary)) {
        boundary = FixedBoundary + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    }
    return boundary;
}

Form build(const QList<Part> &parts, bool withContentTypePreamble)
{
    QList<QByteArray> values;
    // Encoded once, so the boundary is checked against exactly the bytes that go into the body.
    for (const Part &part : parts)
        values.append(part.value.toUtf8());
    Form form;
    form.boundary = boundaryForParts(values);
    const QByteArray separator = "\r\n--" + form.boundary + "\r\n";
    if (withContentTypePreamble)
        form.body += "Content-Type: " + form.contentType() + "\r\n\r\n";
    form.body += "--" + form.boundary + "\r\n";
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The separator begins with CR LF, which ends the previous value; the first part follows
        // the opening boundary line directly.
        if (i > 0)
            form.body += separator;
        // Names go in unescaped, so a name must hold no quote or CR LF; the names passed here are
        // all literals.
        form.body += "Content-Disposition: form-data; name=\"" + parts[i].name + "\"\r\n\r\n";
        form.body += values[i];
    }
    form.body += "\r\n--" + form.boundary + "--\r\n";
    return form;
}

Form crashForm(const QString &report, const QString &description)
{
    return build({{"crashlog", report}, {"description", description}}, false);
}

Form feedbackForm(const QString &subject, const QString &from, const QString &message, bool sendMeACopy,
                  const QString &appVersion)
{
    return build({{"subject", subject},
                  {"from", from},
                  {"message", message},
                  {"sendmeacopy", sendMeACopy ? QStringLiteral("YES") : QStringLiteral("NO")},
                  {"appversion", appVersion}},
                 true);
}

} // namespace BRTMultipartForm
