// The names of the outcomes, steps and findings the tests of saving compare,
// so that a failure names what was missing instead of a number.
#pragma once

#include "tabwright/platform/InterruptedWriteCheck.h"
#include "tabwright/platform/InterruptedWrites.h"
#include "tabwright/platform/PosixFile.h"
#include "tabwright/platform/SafeFileWrite.h"

#include <ostream>

// Prints an enumerator's own name in failure messages; each case returns, so the number after the
// switch appears only for a value no case lists, such as one cast from an integer.
inline void PrintTo(SafeFileWrite::Outcome outcome, std::ostream *out)
{
    switch (outcome) {
    case SafeFileWrite::Outcome::Written: *out << "Written"; return;
    case SafeFileWrite::Outcome::OpenFailed: *out << "OpenFailed"; return;
    case SafeFileWrite::Outcome::ContentsFailed: *out << "ContentsFailed"; return;
    case SafeFileWrite::Outcome::WriteFailed: *out << "WriteFailed"; return;
    case SafeFileWrite::Outcome::LocationChanged: *out << "LocationChanged"; return;
    }
    *out << "Outcome " << int(outcome);
}

// The same pattern for a step of a safe write: a value no case lists prints as "Step" and its
// number.
inline void PrintTo(SafeFileWrite::Step step, std::ostream *out)
{
    switch (step) {
    case SafeFileWrite::Step::TemporaryMade: *out << "TemporaryMade"; return;
    case SafeFileWrite::Step::CopyMade: *out << "CopyMade"; return;
    case SafeFileWrite::Step::CopiedAside: *out << "CopiedAside"; return;
    case SafeFileWrite::Step::ContentsWritten: *out << "ContentsWritten"; return;
    case SafeFileWrite::Step::Synced: *out << "Synced"; return;
    }
    *out << "Step " << int(step);
}

// The same pattern for what a check of an interrupted write found.
inline void PrintTo(InterruptedWrite::Finding finding, std::ostream *out)
{
    switch (finding) {
    case InterruptedWrite::Finding::Interrupted: *out << "Interrupted"; return;
    case InterruptedWrite::Finding::ChangedSince: *out << "ChangedSince"; return;
    case InterruptedWrite::Finding::Unconfirmed: *out << "Unconfirmed"; return;
    case InterruptedWrite::Finding::NotValid: *out << "NotValid"; return;
    case InterruptedWrite::Finding::Unreadable: *out << "Unreadable"; return;
    case InterruptedWrite::Finding::FolderGone: *out << "FolderGone"; return;
    case InterruptedWrite::Finding::FileGone: *out << "FileGone"; return;
    }
    *out << "Finding " << int(finding);
}

namespace InterruptedWriteCheck {

// Declared in the enum's namespace, so argument-dependent lookup finds it from the enum's type.
inline void PrintTo(FileState state, std::ostream *out)
{
    switch (state) {
    case FileState::AsLeft: *out << "AsLeft"; return;
    case FileState::HoldsNewContents: *out << "HoldsNewContents"; return;
    case FileState::HoldsOldContents: *out << "HoldsOldContents"; return;
    case FileState::ChangedSince: *out << "ChangedSince"; return;
    case FileState::Unknown: *out << "Unknown"; return;
    }
    *out << "FileState " << int(state);
}

} // namespace InterruptedWriteCheck

namespace PosixFile {

// Looks the name up in a table instead of switching, so the table's order must match the enum's
// declaration order.
inline void PrintTo(Step step, std::ostream *out)
{
    static const char *const names[] = {"Create", "Write", "Truncate", "Sync", "Name", "Rename", "Remove", "SyncFolder"};
    const int index = int(step);
    // Out-of-range values print as "Step" and their number instead of reading past the table.
    if (index >= 0 && index < int(std::size(names)))
        *out << names[index];
    else
        *out << "Step " << index;
}

} // namespace PosixFile
