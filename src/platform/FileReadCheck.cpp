#include "tabwright/platform/FileReadCheck.h"

#include "tabwright/platform/PosixFile.h"

#include <QFile>

#include <fcntl.h>

namespace tabwright {

FileReadCheck::FileReadCheck(const QString &path)
    : m_path(path)
    , m_file(std::make_unique<PosixFile::Descriptor>())
{
    // Not blocking: a pipe in the file's place has no writer to wait for.
    if (!path.isEmpty())
        m_file->reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    m_atStart = m_file->isOpen() ? FileIdentity::ofOpenFile(m_file->get()) : FileIdentity::ofFile(path);
}

FileReadCheck::~FileReadCheck() = default;

bool FileReadCheck::changedSinceStart() const
{
    return FileIdentity::ofFile(m_path) != m_atStart;
}

} // namespace tabwright
