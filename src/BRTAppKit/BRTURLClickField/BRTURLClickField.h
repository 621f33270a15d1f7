// A link label: blue text, no frame, neither selectable nor editable, with
// the pointing-hand cursor; a mouse press opens its address once. An address
// that forms no valid URL opens nothing.
#pragma once

#include <QCborMap>
#include <QLabel>
#include <QUrl>

#include <functional>

class BRTURLClickField : public QLabel
{
    Q_OBJECT
public:
    static inline const QString URLStringKey = QStringLiteral("URLString");

    explicit BRTURLClickField(QWidget *parent = nullptr);
    BRTURLClickField(const QCborMap &coder, QWidget *parent = nullptr);

    void encodeWithCoder(QCborMap &coder) const;

    QString URLString() const { return m_URLString; }
    // No redisplay: the shown text is the label's own.
    void setURLString(const QString &address) { m_URLString = address; }

    // How addresses are opened; the desktop's handler by default.
    static std::function<void(const QUrl &)> &opener();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void initCell();

    QString m_URLString;
};
