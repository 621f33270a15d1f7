/*
 * Keeps an address string beside the label's own shown text, saves and restores it in a CBOR map
 * under URLStringKey, and opens it on a left press through a static opener that can be replaced.
 * Both constructors end in initCell, so a decoded field looks and behaves like a new one.
 */
#include "tabwright/BRTAppKit/BRTURLClickField/BRTURLClickField.h"

#include <QDesktopServices>
#include <QMouseEvent>

BRTURLClickField::BRTURLClickField(QWidget *parent) : QLabel(parent)
{
    initCell();
}

BRTURLClickField::BRTURLClickField(const QCborMap &coder, QWidget *parent) : QLabel(parent)
{
    m_URLString = coder.value(URLStringKey).toString();
    initCell();
}

void BRTURLClickField::encodeWithCoder(QCborMap &coder) const
{
    coder.insert(URLStringKey, m_URLString);
}

void BRTURLClickField::initCell()
{
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    colours.setColor(QPalette::Text, Qt::blue);
    setPalette(colours);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

std::function<void(const QUrl &)> &BRTURLClickField::opener()
{
    // A function-local static: one opener shared by every field and built on first use, so
    // assigning to the returned reference changes how all fields open addresses.
    static std::function<void(const QUrl &)> open = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return open;
}

void BRTURLClickField::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    // The press is accepted even when nothing opens, so it does not go on to the parent. An empty,
    // malformed or relative address (one with no scheme) opens nothing.
    event->accept();
    const QUrl url(m_URLString, QUrl::StrictMode);
    if (m_URLString.isEmpty() || !url.isValid() || url.isRelative())
        return;
    opener()(url);
}
