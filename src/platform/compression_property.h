// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// btrfs compresses per file as well as per mount: a file or folder whose
// compression property is set (btrfs property set ... compression, or
// chattr +c) compresses what is written to it, and new files in a folder
// take the folder's property.

#include <string>

namespace zv {

// Whether `path` (a file or folder on btrfs) has compression set: the
// "btrfs.compression" attribute names an algorithm, or its inode flags hold
// FS_COMPR_FL. False when it can't be read, and for "none"/"no", which turn
// compression off even where the mount option turns it on.
bool CompressionPropertySet(const std::string& path);

}  // namespace zv
