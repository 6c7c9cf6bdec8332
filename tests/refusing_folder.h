#pragma once
// A folder where the system refuses to create a file even to root: the top
// of sysfs (EACCES). Tests run as root in CI, where permissions refuse
// nothing, so a read-only folder of their own would not do.
#include <QString>
#include <linux/magic.h>
#include <sys/vfs.h>

// "/sys" when sysfs is mounted there, empty otherwise.
inline QString RefusingFolder() {
    struct statfs info {};
    if (::statfs("/sys", &info) != 0 || info.f_type != SYSFS_MAGIC)
        return {};
    return QStringLiteral("/sys");
}
