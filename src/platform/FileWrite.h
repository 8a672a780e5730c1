#pragma once

#include <QByteArrayView>
#include <QString>

// Replaces the file at path by bytes, whole or not at all. The bytes go to a new file beside it,
// which is written to the end, synced to the disk (fsync) and then renamed over the old one; each
// step is checked, so a full disk, a quota or a failing device is reported, not left as a short
// or empty file. A link is followed: the file it names is replaced and the link stays. The new
// file keeps the old one's permissions.
//
// On failure returns false with the operating system's reason in *error (such as "No space left on
// device"); the new file is removed and the old file, if any, is as it was. Each call reports its
// own failure: nothing is remembered between calls.
bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error = nullptr);
