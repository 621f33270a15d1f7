// The process-wide keeper of text encodings: the sorted list of every
// encoding this build can convert, the user's shorter list of enabled ones
// (kept under the defaults key "Encodings"), the filling of encoding pop-ups,
// the panel in which the user picks the enabled encodings, and the guess of
// a file's encoding. One instance, created on first use and never destroyed;
// main thread only, except encodingForFile(), which any thread may call.
#pragma once

#include "tabwright/platform/Foundation.h"

#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class BRTSelectEncodingsPanel;
class QComboBox;
class QWidget;

// Orders two Core Foundation encoding values for encoding menus: Unicode
// forms first, by value; then by most compatible Mac script group, then by
// value. Answers -1, 0 or 1. Values the table does not know sort last.
int BRTEncodingCompare(quint32 first, quint32 second);

class BRTEncodingManager : public QObject
{
    Q_OBJECT
public:
    static constexpr char EncodingsListChangedNotification[] = "EncodingsListChanged";
    static constexpr char EncodingsDefaultsKey[] = "Encodings";
    static constexpr char StringsTableName[] = "BRTEncodingManager";

    // Pop-up items keep their tag (the encoding, or NoEncoding for items
    // without one) as quint64 in Qt::UserRole; the customise item is also
    // marked with `true` in CustomizeItemRole.
    static constexpr int CustomizeItemRole = Qt::UserRole + 1;

    static BRTEncodingManager *sharedInstance();

    // Every encoding that has a converter and a display name, in
    // BRTEncodingCompare order. Built once.
    static const QList<StringEncoding> &allAvailableStringEncodings();

    // The enabled encodings in the user's order: the list in memory, else
    // the one stored under "Encodings", else the default list (not stored).
    QList<StringEncoding> enabledEncodings();

    // The default enabled list: UTF-16, UTF-8, Mac OS Roman, Windows Latin 1,
    // Shift JIS, GB 18030 (the Mac CJK encodings of the classic list have no
    // converter here), then the system's 8-bit encoding when not among them.
    static QList<StringEncoding> defaultEncodings();

    // Refills `popUp`: ["Automatic"], the enabled encodings (plus
    // `selectedEncoding` for this pop-up only when it is not enabled and no
    // default entry is asked for), a separator, "Customize Encodings List…".
    // Selects `selectedEncoding`, else the first item, and sets the pop-up's
    // "hasDefaultEntry" property to `withDefaultEntry`.
    void setupPopUpSelectedEncodingWithDefaultEntry(QComboBox *popUp, StringEncoding selectedEncoding,
                                                    bool withDefaultEntry);

    // Stores the list under "Encodings" / ticks the panel's check boxes to
    // match it / posts "EncodingsListChanged", each when its flag is set.
    void noteEncodingListChangeUpdateListPostNotification(bool noteEncodingListChange, bool updateList,
                                                          bool postNotification);

    // Opens the panel (built on first use), above any modal dialog that is
    // running, so it works inside the open assistant. `sender` is the control
    // that asked; the panel stays in front of its window.
    void showPanel(QWidget *sender = nullptr);

    // The panel, or null until it was first shown.
    BRTSelectEncodingsPanel *panel() const { return m_panel; }

    // Fills the panel with one check box per available encoding and ticks
    // the enabled ones.
    void setupEncodingsList();

    // Panel actions.
    void encodingListChanged(); // the ticked boxes, in panel order, become the list
    void clearAll();
    void selectAll();
    void revertToDefault(); // also removes the defaults key

    // Forgets the list in memory so the next read goes to the defaults again,
    // for when the defaults were replaced underneath (tests).
    void discardCachedEncodings() { m_encodings.reset(); }

    // The tag of a pop-up item: its encoding, or NoEncoding for items that
    // carry none (or an index out of range).
    static StringEncoding encodingOfItem(const QComboBox *popUp, int index);

    // Guesses the encoding of a file from its first 1,000,000 bytes: a byte
    // order mark gives UTF16 or UTF32 (so the reader drops the mark), valid
    // UTF-8 gives UTF8, else ICU's charset detection when it is confident.
    // UTF8 on any doubt or failure.
    static StringEncoding encodingForFile(const QString &path);
    // Logs what ICU's charset detection proposes for the bytes ("encoding:"
    // for each candidate by name, then "result:" with all of them, or that
    // the detection failed) and answers UTF8 whatever it found: no caller
    // takes an encoding from it; encodingForFile() is the guess that counts.
    static StringEncoding autoDetectedStringEncodingOfData(QByteArrayView data);

    // IANA charset names ("utf-8", "windows-1252", any case): the encoding,
    // or 0 for an empty or unknown name; and the preferred MIME name of an
    // encoding, or an empty string.
    static StringEncoding stringEncodingForMIMEEncoding(const QString &charsetName);
    static QString MIMEEncodingForStringEncoding(StringEncoding encoding);

private:
    BRTEncodingManager();
    ~BRTEncodingManager() override;
    Q_DISABLE_COPY_MOVE(BRTEncodingManager)

    QList<StringEncoding> &encodings();
    void loadPanel();

    BRTSelectEncodingsPanel *m_panel = nullptr; // top-level, lives as long as the manager
    std::optional<QList<StringEncoding>> m_encodings;
};
