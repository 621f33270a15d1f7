#include "tabwright/platform/WholeWriteDevice.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace tabwright;

namespace {

// A file on a nearly full disk: takes what fits without an error, and fails
// with the cause only when asked for more.
class NearlyFullDisk : public QBuffer
{
public:
    explicit NearlyFullDisk(qint64 room) : m_room(room) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_room == 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 taken = std::min(length, m_room);
        m_room -= taken;
        return QBuffer::writeData(data, taken);
    }

private:
    qint64 m_room;
};

} // namespace

TEST(WholeWriteDevice, AShortWriteGoesOnUntilTheTargetNamesItsFailure)
{
    NearlyFullDisk roomy(100);
    WholeWriteDevice whole(&roomy);
    EXPECT_EQ(whole.write("0123456789"), 10);

    NearlyFullDisk full(4);
    WholeWriteDevice failing(&full);
    EXPECT_EQ(failing.write("0123456789"), -1);
    EXPECT_EQ(failing.errorString(), "No space left on device");
    EXPECT_EQ(full.data(), "0123");
}
